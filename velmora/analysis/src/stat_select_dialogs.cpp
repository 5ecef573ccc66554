/*
 * Two dialogs that choose what is shown: channels in a grid of 16 ports by 8 bits, and columns in
 * a list of 14 boxes. Both keep the choice in m_flags beside the check boxes but store it at
 * different times, the channel dialog on accept and the column dialog at each click. The channel
 * dialog expects SetDocument before OnInitDialog, which loads the boxes from the flags and locks
 * channels ruled out by the channel count, the unit family or the compression type. SetAll and
 * accept then pass over the locked boxes.
 */
#include "stat_select_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "device_identity.h"
#include "doc_host.h"
#include "param_class.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Units of sixteen channels.
bool IsSixteenChannelFamily(int family)
{
    return family == 3 || family == 4 || family == 7 || family == 8;
}

QDialogButtonBox* MakeButtons(QDialog& dlg)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    // accept is virtual, so OK reaches the override in CChannelSelectDlg and its flags are stored
    // before the dialog closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return buttons;
}

}  // namespace

// Maps a channel to the number used as its box's object name, or -1 outside the grid. The numbers
// run upwards to channel 31 with an exception at 11, and from 32 on they run downwards within each
// port.
int CChannelSelectDlg::BoxId(int c)
{
    if (c < 0 || c >= kChannels)
        return -1;
    if (c <= 10)
        return 1200 + c;
    if (c == 11)
        return 1144;
    if (c <= 31)
        return 1199 + c;
    // Channel 32 gives 1238 and channel 39 gives 1231; the next port starts at 1246 for channel
    // 40. The ranges do not overlap, as channel 31 ends the earlier one at 1230.
    return 1238 + 8 * ((c - 32) / 8) - c % 8;
}

CChannelSelectDlg::CChannelSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ChannelSelectDlg354");
    setWindowTitle("Channel Selection");
    auto* grid = new QGridLayout;
    for (int bit = 7; bit >= 0; --bit)
        grid->addWidget(new QLabel(QString::number(bit), this), 0, 8 - bit);
    for (int port = 0; port < 16; ++port) {
        grid->addWidget(new QLabel(QString("Port %1").arg(QChar('A' + port)), this), port + 1, 0);
        for (int bit = 0; bit < 8; ++bit) {
            const int c = port * 8 + bit;
            auto* box = new QCheckBox(this);
            box->setObjectName(QString::number(BoxId(c)));
            m_boxes[static_cast<size_t>(c)] = box;
            // Bit 7 stands leftmost, under its heading. Channel 9 is port 1, bit 1, so it lands in
            // row 2, column 7.
            grid->addWidget(box, port + 1, 8 - bit);
        }
    }
    auto* all = new QPushButton("Select all", this);
    all->setObjectName("3");
    auto* none = new QPushButton("Clear all", this);
    none->setObjectName("4");
    connect(all, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(none, &QPushButton::clicked, this, [this] { OnClearAll(); });
    auto* row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addWidget(MakeButtons(*this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
}

// Only stores the pointer; the boxes do not change until OnInitDialog reads the document.
bool CChannelSelectDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return doc != nullptr;
}

// The flag is cleared here along with the box because accept skips disabled boxes and would
// otherwise leave an old 1 in place.
void CChannelSelectDlg::Disable(int c)
{
    QCheckBox* box = m_boxes[static_cast<size_t>(c)];
    box->setEnabled(false);
    box->setChecked(false);
    m_flags[static_cast<size_t>(c)] = 0;
}

void CChannelSelectDlg::OnInitDialog()
{
    m_count = m_doc ? m_doc->GetChannelCount() : 0;
    for (int c = 0; c < kChannels; ++c) {
        // A flag set for a channel beyond the document's count does not check its box.
        m_boxes[static_cast<size_t>(c)]->setChecked(m_flags[static_cast<size_t>(c)] && c < m_count);
        m_boxes[static_cast<size_t>(c)]->setEnabled(true);
    }
    // For these families the count is fixed at 16 whatever the document says, and the compression
    // rules below are not applied.
    if (IsSixteenChannelFamily(CurrentIdentity().GetModelFamily())) {
        m_count = 16;
        for (int c = 16; c < kChannels; ++c)
            Disable(c);
        return;
    }
    const CParamClass* p = m_doc ? &m_doc->GetParam() : nullptr;
    const bool compression = p && p->GetCompression();
    const int type = p ? p->GetCompressionType() : 0;
    for (int c = 0; c < kChannels; ++c) {
        // Compression type 2 leaves channels 0 to 15. Type 1 leaves the first 24 of every 32:
        // channel 55 (55 % 32 = 23) stays, channel 56 (24) is locked.
        if (c >= m_count || (compression && type == 2 && c > 15) || (compression && type == 1 && c % 32 >= 24))
            Disable(c);
    }
}

// Changes the boxes only; the flags follow in accept, so Cancel drops the change.
void CChannelSelectDlg::SetAll(bool on)
{
    for (int c = 0; c < m_count && c < kChannels; ++c)
        if (m_boxes[static_cast<size_t>(c)]->isEnabled())
            m_boxes[static_cast<size_t>(c)]->setChecked(on);
}

void CChannelSelectDlg::accept()
{
    for (int c = 0; c < m_count && c < kChannels; ++c)
        if (m_boxes[static_cast<size_t>(c)]->isEnabled())
            m_flags[static_cast<size_t>(c)] = m_boxes[static_cast<size_t>(c)]->isChecked() ? 1 : 0;
    QDialog::accept();
}

CColumnSelectDlg::CColumnSelectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ColumnSelectDlg353");
    setWindowTitle("Column Selection");
    static const int ids[14] = {1200, 1197, 1198, 1199, 1201, 1202, 1203, 1193, 1194, 1195, 1196, 1204, 1205, 1206};
    static const char* texts[14] = {"Probe",
                                    "Full Period",
                                    "Positive Period",
                                    "Negative Period",
                                    "Conditional Full Period",
                                    "Conditional Positive Period",
                                    "Conditional Negative Period",
                                    "Average period",
                                    "Average frequency",
                                    "Average positive period",
                                    "Average negative period",
                                    "Start Pos",
                                    "End Pos",
                                    "Selected Data"};
    auto* layout = new QVBoxLayout(this);
    for (size_t i = 0; i < 14; ++i) {
        auto* box = new QCheckBox(texts[i], this);
        box->setObjectName(QString::number(ids[i]));
        m_boxes[i] = box;
        // The four averages stay hidden and disabled: their flags pass through unchanged.
        if (i >= 7 && i <= 10) {
            box->setEnabled(false);
            box->hide();
        }
        layout->addWidget(box);
        // The flag changes with the click itself, not on OK. setChecked does not emit clicked, so
        // SetFlags can load the boxes without writing back, and a nonzero flag such as 2 keeps its
        // value until its box is clicked.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) { m_flags[i] = on ? 1 : 0; });
    }
    layout->addWidget(MakeButtons(*this));
}

void CColumnSelectDlg::SetFlags(const std::array<int, 14>& flags)
{
    m_flags = flags;
    for (size_t i = 0; i < 14; ++i)
        m_boxes[i]->setChecked(flags[i] != 0);
}

}  // namespace velmora
