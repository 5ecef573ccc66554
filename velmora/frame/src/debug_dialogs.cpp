/*
 * Turns a document's settings and recorded samples into text lines and lists them in two dialogs.
 * The parameter dialog builds its lines at once and adds the unit's registers when the document
 * has a unit in state 1; its reset button resets that unit and fills the list again. The memory
 * dialog can face a long record, so its model formats a line when the view asks for it. Both work
 * on the document given to SetDocument and keep using it afterwards, so it must stay alive until
 * another one or null is set.
 */
#include "debug_dialogs.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdarg>
#include <cstdio>

#include "io_control.h"
#include "param_class.h"
#include "platform/c_number.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

const std::string kDashLine(61, '-');
constexpr int kChannels = 32;
constexpr int kPorts = 4;
constexpr uint32_t kSecondHalfBit = 0x800000;

QString Tr(const char* text) { return QString::fromStdString(plat::TranslateText(text)); }

// The arguments go through C varargs, so their types must match the format exactly; callers cast
// to int or unsigned for that reason. A line longer than the 160-byte buffer, terminator included,
// needs a larger one.
std::string Format(const char* format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    plat::VsnprintfC(text, sizeof text, format, args);
    va_end(args);
    return text;
}

const char* TrueFalse(bool on) { return on ? "True" : "False"; }

const char* ClockLine(int mode)
{
    switch (mode) {
    case 1: return "Inside clock";
    case 2: return "Outside clock: raise";
    case 3: return "Outside clock: failling";
    default: return "haven't clock";
    }
}

// The lines of a record, made when the list asks for them.
class CMemoryLinesModel : public QAbstractListModel {
public:
    // The document is held by reference, while count and trigger are fixed here. A changed depth
    // or trigger position shows once SetDocument builds a new model.
    CMemoryLinesModel(const CVelmoraDoc& doc, int count, int64_t trigger, QObject* parent)
        : QAbstractListModel(parent), m_doc(doc), m_count(count), m_trigger(trigger)
    {
    }
    // The list is flat: a valid parent is itself a line and has no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count)
            return {};
        return QString::fromStdString(MemoryDataLine(m_doc, index.row(), m_trigger));
    }

private:
    const CVelmoraDoc& m_doc;
    int m_count;
    int64_t m_trigger;
};

// extra may be null. When given, it stands left of the stretch, which pushes OK and Cancel to the
// right edge.
void AddButtons(QDialog& dialog, QVBoxLayout& top, QPushButton* extra)
{
    auto* row = new QHBoxLayout;
    if (extra)
        row->addWidget(extra);
    row->addStretch();
    auto* ok = new QPushButton(Tr("OK"), &dialog);
    ok->setObjectName("Ctrl1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel"), &dialog);
    cancel->setObjectName("Ctrl2");
    row->addWidget(ok);
    row->addWidget(cancel);
    top.addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

}  // namespace

// The document part gives 58 lines, 32 of them filter conditions. A unit in state 1 adds 37 more:
// four addresses, a dash line and 32 trigger states, 95 in total. With a null io or another state
// the list ends after the document part.
std::vector<std::string> ParameterDumpLines(CVelmoraDoc& doc, const CIoControl* io)
{
    const CParamClass& p = doc.GetParam();
    std::vector<std::string> lines;
    lines.push_back(ClockLine(p.GetClockMode()));
    lines.push_back(kDashLine);
    lines.push_back(Format("Frequence number:%f", p.GetSamplingFrequency()));
    lines.push_back(Format("Ramzie:%d", static_cast<int>(doc.GetMemoryDepth())));
    lines.push_back(kDashLine);
    lines.push_back(p.GetCompression() ? "Compression is: True" : "Compression is:\tFalse");
    lines.push_back(Format("Compression Type:%d", static_cast<int>(p.GetCompressionType())));
    lines.push_back(kDashLine);
    lines.push_back(doc.HasUnknowSamples() ? "Unknown is true" : "Unknown is false");
    lines.push_back(Format("Unknown size:%d", static_cast<int>(doc.GetUnknowSize())));
    lines.push_back(Format("TriggerBar:%d", p.GetTriggerBarPos()));
    lines.push_back(kDashLine);
    lines.push_back(Format("TriggerCount:%d", p.GetTriggerCount()));
    lines.push_back(Format("TriggerPage:%d", p.GetTriggerPage()));
    // Ports are read as 0 to 3 but printed as 1 to 4; the channel lines keep their zero-based
    // numbers.
    for (int port = 0; port < kPorts; ++port)
        lines.push_back(Format("TriggerLevel %d:%d", port + 1, p.GetPortThresholdCode(port)));
    lines.push_back(kDashLine);
    lines.push_back(Format("Enable is: %s", TrueFalse(p.IsFilterOn())));
    lines.push_back(Format("Enable Delay is: %s", TrueFalse(p.IsFilterDelayOn())));
    lines.push_back(Format("Enable delay Edge(0:r,1:f,2:h, 3:l): %d", p.GetFilterDelayEdge()));
    lines.push_back(Format("Enable Delay Time: %d", p.GetFilterDelayTime()));
    lines.push_back(Format("Enable insert is: %s", TrueFalse(p.IsFilterBarShown())));
    lines.push_back(kDashLine);
    for (int c = 0; c < kChannels; ++c)
        lines.push_back(Format("Enable State(0:d, 1:h, 2:l), %d->%d", c, p.GetFilterCondition(c)));
    lines.push_back(kDashLine);
    if (!io || io->GetState() != 1)
        return lines;
    const int32_t address = io->GetTriggerAddress();
    lines.push_back(Format("Trigger Now Address:%d", static_cast<int>(io->GetTriggerNowAddress())));
    lines.push_back(Format("Trigger address:%d", static_cast<int>(address)));
    lines.push_back(Format("Trigger Stop address: %d", static_cast<int>(io->GetTriggerStopAddress())));
    // Prints the masked bit in hex: address 0x800010 gives 800000, address 0x10 gives 0.
    lines.push_back(Format("Trigger address & 0x800000: %X", static_cast<unsigned>(address) & kSecondHalfBit));
    lines.push_back(kDashLine);
    for (int c = 0; c < kChannels; ++c)
        lines.push_back(Format("TriggerState(0:d,1:R, 2:F,3:e,4:H, 5:l), %d->%d", c, io->GetChannelTriggerState(c)));
    return lines;
}

// A sample takes four consecutive bytes, so sample 5 is read from bytes 20 to 23 and printed in
// that order as two-digit hex. The trigger mark is appended when both sample numbers are equal.
std::string MemoryDataLine(const CVelmoraDoc& doc, int64_t sample, int64_t triggerSample)
{
    std::string line = Format("No.%d   ", static_cast<int>(sample));
    for (int b = 0; b < 4; ++b)
        line += Format(" %02X", static_cast<unsigned>(doc.GetRawSampleByte(sample * 4 + b)));
    if (sample == triggerSample)
        line += "   Trigger Bar Pos";
    return line;
}

// ---------------------------------------------------------------- Display Parameter

CParameterDumpDlg::CParameterDumpDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("DisplayParameter");
    setWindowTitle(Tr("Display Parameter"));
    resize(420, 460);
    auto* top = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString("Ctrl%1").arg(kIdList));
    top->addWidget(m_list, 1);
    m_reset = new QPushButton(Tr("Reset"), this);
    m_reset->setObjectName(QString("Ctrl%1").arg(kIdReset));
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    AddButtons(*this, *top, m_reset);
}

// Null is allowed and leaves an empty list. The pointer is kept because OnReset reads the document
// again.
bool CParameterDumpDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    Fill();
    return true;
}

CIoControl* CParameterDumpDlg::Unit() const
{
    return m_doc ? m_doc->GetIoControl() : nullptr;
}

void CParameterDumpDlg::Fill()
{
    m_list->clear();
    if (!m_doc)
        return;
    for (const std::string& line : ParameterDumpLines(*m_doc, Unit()))
        m_list->addItem(QString::fromStdString(line));
}

// Without a unit in state 1 the list stays as it is. After the reset, Fill asks for the state
// anew, so the unit's lines are missing if the reset took it out of state 1.
void CParameterDumpDlg::OnReset()
{
    CIoControl* io = Unit();
    if (!io || io->GetState() != 1)
        return;
    m_list->clear();
    io->ResetUnit();
    Fill();
}

// ---------------------------------------------------------------- Display Memory Data

CMemoryDataDlg::CMemoryDataDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("DisplayMemoryData");
    setWindowTitle(Tr("Display Memory Data"));
    resize(360, 460);
    auto* top = new QVBoxLayout(this);
    m_list = new QListView(this);
    m_list->setObjectName(QString("Ctrl%1").arg(kIdList));
    // Equal row heights let the view measure one line; otherwise it would ask the model for the
    // text of each row just to lay them out.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(m_list, 1);
    AddButtons(*this, *top, nullptr);
}

bool CMemoryDataDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    // A view does not own its model, so the replaced one must be deleted here. deleteLater() keeps
    // it alive while setModel() detaches the view from it.
    if (QAbstractItemModel* old = m_list->model())
        old->deleteLater();
    if (!doc) {
        m_list->setModel(nullptr);
        return true;
    }
    const int depth = doc->GetParam().GetRecordDepth();
    const int trigger = doc->GetParam().GetTriggerBarPos();
    // A negative depth becomes an empty list. The list is the model's parent, so a model still in
    // place goes with it.
    m_list->setModel(new CMemoryLinesModel(*doc, depth > 0 ? depth : 0, trigger, m_list));
    // With a depth of 2048, trigger 1024 is selected and centred, while -1 or 2048 selects
    // nothing.
    if (trigger >= 0 && trigger < LineCount()) {
        const QModelIndex line = m_list->model()->index(trigger, 0);
        m_list->setCurrentIndex(line);
        m_list->scrollTo(line, QAbstractItemView::PositionAtCenter);
    }
    return true;
}

int CMemoryDataDlg::LineCount() const
{
    return m_list->model() ? m_list->model()->rowCount() : 0;
}

// A row outside the list gives an invalid index, whose data is empty, so the result is an empty
// string.
QString CMemoryDataDlg::LineText(int row) const
{
    return m_list->model() ? m_list->model()->index(row, 0).data().toString() : QString();
}

// Gives -1 when no line is current, as after SetDocument with a trigger outside the record.
int CMemoryDataDlg::SelectedLine() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

}  // namespace velmora
