/*
 * Modeless dialog that puts the pulse width search on screen and passes its commands to m_search.
 * Next, Previous and Statistics copy the controls into the search with TakeControls, run it and
 * write the texts back with PutTexts, since the search may have corrected them. m_filling is set
 * while code changes the lists, so that their signals are not taken for user input. OnInitDialog
 * fills everything from scratch, Reinitialize keeps the earlier choices, and Close only hides the
 * window, so the search keeps its place in between.
 */
#include "find_pulse_width_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/number_typing.h"
#include "bar_list.h"
#include "find_dlg.h"
#include "find_search.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "scan_wait_cursor.h"
#include "title_tip_combo.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

constexpr unsigned kIdsTitle = 65033;
constexpr unsigned kIdsPulseWidth = 65029;
constexpr unsigned kIdsMinPulseWidth = 65030;
// Kept in the order of PulseFindMode, because the index in the mode list is used directly as the
// mode.
constexpr unsigned kModeTexts[] = {61573, 65028, 65026, 61571, 65027};

QString Text(unsigned id)
{
    return QString::fromStdString(plat::LoadString(id));
}

}  // namespace

// The lists stay empty until OnInitDialog or Reinitialize runs. The search calls moveBar with the
// position and the bar of a hit.
CFindPulseWidthDlg::CFindPulseWidthDlg(CVelmoraDoc* doc, std::function<void(int, int)> moveBar, QWidget* owner)
    : QDialog(owner), m_doc(doc), m_search(doc)
{
    RegisterFindStrings();
    setObjectName("FindPulseWidthDlg415");
    setModal(false);
    m_search.moveBar = std::move(moveBar);
    BuildControls();
}

void CFindPulseWidthDlg::BuildControls()
{
    setWindowTitle(Text(kIdsTitle));
    auto* grid = new QGridLayout(this);
    m_rows = new CTitleTipComboBox(this);
    m_rows->setObjectName("1064");
    m_mode = new QComboBox(this);
    m_mode->setObjectName("1065");
    m_minLabel = new QLabel(Text(kIdsMinPulseWidth), this);
    m_minLabel->setObjectName("1392");
    m_maxLabel = new QLabel("Max Pulse Width:", this);
    m_maxLabel->setObjectName("1393");
    m_min = new QLineEdit(this);
    m_min->setObjectName("1015");
    m_max = new QLineEdit(this);
    // Widths in samples while the display shows samples, else times.
    const auto kind = [this] {
        return ReadDisplayMode() == CPulseWidthSearch::kSampleDisplay ? plat::NumberKind::Whole : plat::NumberKind::Decimal;
    };
    plat::FollowNumberRule(m_min, kind);
    plat::FollowNumberRule(m_max, kind);
    m_max->setObjectName("1017");
    m_start = new QComboBox(this);
    m_start->setObjectName("1008");
    m_end = new QComboBox(this);
    m_end->setObjectName("1009");
    m_found = new QComboBox(this);
    m_found->setObjectName("1010");
    auto* stats = new QGroupBox("Statistics", this);
    auto* statsLayout = new QHBoxLayout(stats);
    m_statistics = new QPushButton("Statistics", stats);
    m_statistics->setObjectName("1088");
    m_count = new QLineEdit("0", stats);
    m_count->setObjectName("1019");
    m_count->setReadOnly(true);
    statsLayout->addWidget(m_statistics);
    statsLayout->addWidget(m_count);
    m_next = new QPushButton("Next", this);
    m_next->setObjectName("1055");
    m_previous = new QPushButton("Previous", this);
    m_previous->setObjectName("1056");
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("1063");
    m_address = new QLabel(this);
    m_address->setObjectName("1066");

    grid->addWidget(new QLabel("Signal Name:", this), 0, 0);
    grid->addWidget(new QLabel("Find:", this), 0, 1);
    grid->addWidget(m_minLabel, 0, 2);
    grid->addWidget(m_maxLabel, 0, 3);
    grid->addWidget(m_rows, 1, 0);
    grid->addWidget(m_mode, 1, 1);
    grid->addWidget(m_min, 1, 2);
    grid->addWidget(m_max, 1, 3);
    grid->addWidget(new QLabel("Start At:", this), 2, 0);
    grid->addWidget(new QLabel("End At:", this), 2, 1);
    grid->addWidget(new QLabel("When Found:", this), 2, 2);
    grid->addWidget(m_start, 3, 0);
    grid->addWidget(m_end, 3, 1);
    grid->addWidget(m_found, 3, 2);
    grid->addWidget(stats, 2, 3, 2, 1);
    grid->addWidget(m_next, 4, 0);
    grid->addWidget(m_previous, 4, 1);
    grid->addWidget(m_close, 4, 2);
    grid->addWidget(m_address, 5, 0, 1, 4);

    // Filling a combo box from code emits this signal too; m_filling separates that from a choice
    // by the user.
    connect(m_rows, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            OnSignalChanged();
    });
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            OnModeChanged();
    });
    // A new start or end makes the kept place meaningless, so the next search begins again at the
    // chosen entry.
    for (QComboBox* list : {m_start, m_end})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            if (!m_filling)
                m_search.SetPending();
        });
    // Only the bar to move changes, so the search goes on from its place.
    connect(m_found, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            m_search.Controls().movedBar = MovedBarOfEntry();
    });
    // Push buttons in a QDialog are auto-default and would react to Enter, which keyPressEvent
    // uses to close. findChildren also reaches the button inside the group box.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(m_statistics, &QPushButton::clicked, this, [this] { OnStatistics(); });
    connect(m_close, &QPushButton::clicked, this, [this] { Close(); });
}

// Read from the profile at each call, so a change made elsewhere is seen. Without a profile the
// display counts as samples.
int CFindPulseWidthDlg::ReadDisplayMode() const
{
    std::shared_ptr<plat::CProfile> profile = plat::CProfile::Default();
    return profile ? profile->GetInt("AreaDataMode", "IndexMode", CPulseWidthSearch::kSampleDisplay)
                   : CPulseWidthSearch::kSampleDisplay;
}

// Bar 1, also the default in PulseControls, stands in when there is no document or the entry
// belongs to no bar.
int CFindPulseWidthDlg::MovedBarOfEntry() const
{
    const int bar = m_doc ? BarIndexOfEntry(*m_doc, m_found, m_found->currentIndex()) : -1;
    return bar >= 0 ? bar : 1;
}

// The item data holds the row id, because hidden rows, buses without channels and channels beyond
// the channel count are left out, so a list index is not a row index. m_filling is false on
// return; a caller that goes on filling must set it again.
void CFindPulseWidthDlg::FillSignalList()
{
    m_filling = true;
    m_rows->clear();
    for (int k = 0; m_doc && k < m_doc->GetViewItemCount(); ++k) {
        const CViewItem* row = m_doc->GetViewItem(k);
        if (!row || !row->IsShown() || row->GetDataChannel() >= m_doc->GetChannelCount())
            continue;
        QString text = QString::fromLocal8Bit(row->GetName());
        if (row->IsBus()) {
            if (m_doc->GetChildChannelCount(row) <= 0)
                continue;
        } else if (row->GetBusId() != -1) {
            text = "   " + text;
        }
        const int at = m_rows->AddString(text);
        if (at >= 0)
            m_rows->setItemData(at, row->GetId());
    }
    m_rows->setCurrentIndex(m_rows->count() > 0 ? 0 : -1);
    m_filling = false;
}

// Overwrites every field of the search's controls, so texts changed by the search have to be put
// back with PutTexts before the next call or they are lost. An index of -1 from an empty list is
// taken as entry 0, and as row id -1 for the signal.
void CFindPulseWidthDlg::TakeControls()
{
    PulseControls& c = m_search.Controls();
    c.rowId = m_rows->currentIndex() >= 0 ? m_rows->currentData().toInt() : -1;
    c.mode = std::max(m_mode->currentIndex(), 0);
    c.minText = m_min->text().toStdString();
    c.maxText = m_max->text().toStdString();
    c.startEntry = std::max(m_start->currentIndex(), 0);
    c.endEntry = std::max(m_end->currentIndex(), 0);
    c.movedBar = MovedBarOfEntry();
}

void CFindPulseWidthDlg::PutTexts()
{
    m_min->setText(QString::fromStdString(m_search.Controls().minText));
    m_max->setText(QString::fromStdString(m_search.Controls().maxText));
}

// The modes with one limit use the minimum edit under a changed label, and Min Value shows no
// edit. Hidden edits keep their texts, which TakeControls still reads and the search still checks.
void CFindPulseWidthDlg::ShowForMode()
{
    const int mode = m_mode->currentIndex();
    const bool both = mode == kPulseInRange;
    const bool one = mode == kPulseAbove || mode == kPulseEqual || mode == kPulseBelow;
    m_minLabel->setText(Text(both ? kIdsMinPulseWidth : kIdsPulseWidth));
    m_minLabel->setVisible(both || one);
    m_min->setVisible(both || one);
    m_maxLabel->setVisible(both);
    m_max->setVisible(both);
}

void CFindPulseWidthDlg::EnableByMode()
{
    const CViewItem* row = m_doc && m_rows->currentIndex() >= 0 ? m_doc->FindViewItemById(m_rows->currentData().toInt())
                                                                 : nullptr;
    const bool frequency = ReadDisplayMode() == CPulseWidthSearch::kFrequencyDisplay;
    const bool listing = m_listingActive && m_listingActive();
    // A bus has no data channel of its own to measure, and frequency display has no width unit in
    // the search, so both switch the controls off, as does an active listing.
    const bool off = (row && row->IsBus()) || frequency || listing;
    for (QWidget* w : std::initializer_list<QWidget*>{m_mode, m_min, m_max, m_start, m_end, m_found, m_statistics,
                                                      m_next, m_previous})
        w->setEnabled(!off);
    // The signal list stays usable on a bus, since choosing another signal is the way to get the
    // other controls back.
    m_rows->setEnabled(!(frequency || listing));
}

// TakeControls comes first so that the typed texts are the ones converted, and PutTexts then shows
// the result. With 10 ns per sample, "250" turns into "2.500us" when the display changes to time.
void CFindPulseWidthDlg::SyncDisplayMode()
{
    TakeControls();
    const int mode = ReadDisplayMode();
    // In frequency display the search keeps its last mode, so the texts stay valid for the return
    // to samples or times.
    if (mode != CPulseWidthSearch::kFrequencyDisplay)
        m_search.SetDisplayMode(mode);
    m_search.SyncWithDocument();
    m_filling = true;
    PutTexts();
    m_filling = false;
}

// Full reset to the first signal, the first find mode and the widest limits. Returns false with
// nothing changed when there is no document or it has no rows.
bool CFindPulseWidthDlg::OnInitDialog()
{
    if (!m_doc || m_doc->GetViewItemCount() == 0)
        return false;
    setWindowTitle(Text(kIdsTitle));
    FillSignalList();
    m_filling = true;
    m_mode->clear();
    for (unsigned id : kModeTexts)
        m_mode->addItem(Text(id));
    m_mode->setCurrentIndex(kPulseInRange);
    const int display = ReadDisplayMode();
    m_search.SetDisplayMode(display == CPulseWidthSearch::kTimeDisplay ? display : CPulseWidthSearch::kSampleDisplay);
    // Brings the mode, period and bars noted by the search up to date; the texts it may convert
    // are replaced by the full range right after.
    m_search.SyncWithDocument();
    if (display == CPulseWidthSearch::kTimeDisplay) {
        m_search.ComputeLimits();
        m_search.Controls().minText = m_search.LowerLimit();
        m_search.Controls().maxText = m_search.UpperLimit();
    } else {
        m_search.Controls().minText = "1";
        m_search.Controls().maxText = "65535";
    }
    PutTexts();
    FillFindBarLists(*m_doc, m_start, m_end, m_found);
    m_filling = false;
    m_count->setText("0");
    m_address->clear();
    m_address->setEnabled(false);
    // Called directly because m_filling held back the handlers while the lists were filled.
    ShowForMode();
    EnableByMode();
    TakeControls();
    // Has to follow TakeControls, which sets the bar from the When Found list.
    m_search.Controls().movedBar = 1;
    m_search.SetPending();
    return true;
}

// Prepares another showing with the earlier signal, mode, limits and bars. No restart is requested
// here, so Next can go on from the last hit. If the earlier row is no longer listed, everything
// starts over in OnInitDialog.
bool CFindPulseWidthDlg::Reinitialize()
{
    if (!m_doc || m_doc->GetViewItemCount() == 0)
        return false;
    // Taken from the search because refilling the list selects its first row.
    const int32_t saved = m_search.Controls().rowId;
    FillSignalList();
    int at = -1;
    for (int i = 0; i < m_rows->count(); ++i)
        if (m_rows->itemData(i).toInt() == saved)
            at = i;
    if (at < 0)
        return OnInitDialog();
    m_filling = true;
    m_rows->SetCurSel(at);
    FillFindBarLists(*m_doc, m_start, m_end, m_found);
    // The bars noted by Close are selected after the refill, which would otherwise discard the
    // selection.
    if (m_rememberedStart)
        SelectBarEntry(m_start, m_rememberedStart);
    if (m_rememberedEnd)
        SelectBarEntry(m_end, m_rememberedEnd);
    if (m_rememberedFound)
        SelectBarEntry(m_found, m_rememberedFound);
    m_filling = false;
    EnableByMode();
    SyncDisplayMode();
    TakeControls();
    return true;
}

// The restart reads the row and the bar from the search's controls, so TakeControls must come
// before it.
void CFindPulseWidthDlg::OnModeChanged()
{
    ShowForMode();
    TakeControls();
    m_search.RestartAtMovedBar();
}

void CFindPulseWidthDlg::OnSignalChanged()
{
    TakeControls();
    EnableByMode();
    // Count and address belong to the signal shown before.
    m_count->setText("0");
    m_address->clear();
    m_search.RestartAtMovedBar();
}

void CFindPulseWidthDlg::RunSearch(bool forward)
{
    TakeControls();
    const bool found = m_search.Search(forward);
    m_filling = true;
    PutTexts();  // corrected texts go back to the edits
    m_filling = false;
    // After a miss the address of the last hit stays on display.
    if (found) {
        m_address->setText(QString::fromStdString(m_search.GetAddressText()));
        m_address->setEnabled(true);
    }
}

void CFindPulseWidthDlg::OnStatistics()
{
    TakeControls();
    const CScanWaitCursor wait;
    const int count = m_search.Statistics();
    m_filling = true;
    PutTexts();
    m_filling = false;
    // -1 is a refusal and leaves the former count standing, while 0 is a result and is shown.
    if (count >= 0)
        m_count->setText(QString::number(count));
}

// Closing by button, Enter, Escape or the window frame ends here. The window is hidden rather than
// destroyed, and the chosen bars are remembered as bars, not as list indexes, because Reinitialize
// rebuilds the lists.
void CFindPulseWidthDlg::Close()
{
    if (m_doc)
        m_doc->m_bFindOpen[1] = false;
    m_rememberedStart = CurrentBarOf(m_start);
    m_rememberedEnd = CurrentBarOf(m_end);
    m_rememberedFound = CurrentBarOf(m_found);
    hide();
}

// QDialog calls this for Escape; going through Close clears the open flag and notes the bars,
// which the base version would not do.
void CFindPulseWidthDlg::reject()
{
    Close();
}

void CFindPulseWidthDlg::accept()
{
    Close();
}

void CFindPulseWidthDlg::keyPressEvent(QKeyEvent* e)
{
    // Handled before QDialog sees the key, so Enter closes the dialog and presses no button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CFindPulseWidthDlg::closeEvent(QCloseEvent* e)
{
    Close();
    e->accept();
}

bool CFindPulseWidthDlg::event(QEvent* e)
{
    // The dialog is modeless, so a capture, a moved bar or a new display mode can come about while
    // it is open; they are picked up when the pointer enters, before the user can click. The event
    // still goes on to QDialog.
    if (e->type() == QEvent::Enter || e->type() == QEvent::HoverEnter) {
        m_search.TakeRestart();
        EnableByMode();
        SyncDisplayMode();
    }
    return QDialog::event(e);
}

}  // namespace velmora
