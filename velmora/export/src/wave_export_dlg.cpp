#include "platform/number_typing.h"
#include "wave_export_dlg.h"

#include "file_side_panel.h"
#include "export_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "bar_list.h"
#include "bus_data_item.h"
#include "display_index.h"
#include "modal_run.h"
#include "param_class.h"
#include "platform/dialog_folders.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

constexpr const char* kSection = "WaveExoprt";  // so spelled in the profile

enum : unsigned {
    IDS_DATA_ERROR = 65000,    // "The data you input is error!"
    IDS_OVER_RANGE = 61676,    // "The input value is over the range!"
    IDS_VALUE_EMPTY = 65080,   // "The value cannot be empty!"
    IDS_FILE_EXISTS = 65053,   // "The file has existed. Do you want to replace it?"
    IDS_BEGINNING = 61539,
    IDS_END = 61540,
    IDS_USER_DEFINED = 142,
};
const plat::StringEntry kDialogStrings[] = {
    {IDS_DATA_ERROR, "The data you input is error!", nullptr, nullptr},
    {IDS_OVER_RANGE, "The input value is over the range!", nullptr, nullptr},
    {IDS_VALUE_EMPTY, "The value cannot be empty!", nullptr, nullptr},
    {IDS_FILE_EXISTS, "The file has existed. Do you want to replace it?", nullptr, nullptr},
    {IDS_BEGINNING, "Beginning of Data", nullptr, nullptr},
    {IDS_END, "End of Data", nullptr, nullptr},
    {IDS_USER_DEFINED, "User Defined", nullptr, nullptr},
};

constexpr const char* kStyleTexts[4] = {"ALL", "ALL BUS", "PROTOCOL(HAS CHANNELS)", "PROTOCOL(NO CHANNELS)"};
constexpr const char* kModelTexts[3] = {"All Data", "Sampling Changed Dot(Compression)",
                                        "Data Changed Dot(Compression)"};

QString Tr(const char* text)
{
    return ExportTr(text);
}

void Name(QWidget* w, int id)
{
    NameExportControl(w, id);
}

int ProfileInt(const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(kSection, key, def);
}

// Entries without a case of their own end at the User Defined text, so a value added to RangeEntry
// needs a case here to show its own name.
QString EntryText(CWaveExportDlg::RangeEntry e)
{
    switch (e) {
    case CWaveExportDlg::kBeginning: return QString::fromStdString(plat::LoadString(IDS_BEGINNING));
    case CWaveExportDlg::kEnd: return QString::fromStdString(plat::LoadString(IDS_END));
    case CWaveExportDlg::kTBar: return Tr("T Bar");
    case CWaveExportDlg::kABar: return Tr("A Bar");
    case CWaveExportDlg::kBBar: return Tr("B Bar");
    case CWaveExportDlg::kUserDefined: break;
    }
    return QString::fromStdString(plat::LoadString(IDS_USER_DEFINED));
}

// "-" and digits only, not empty.
bool IsIndexText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// Samples truncated to a whole number; a quotient a rounding step below a whole number (21 us
// over 1 us gives 20.999...) counts as that number.
double WholeSamples(double samples)
{
    // The tolerance is a fixed millionth of a sample. 20.9999999 is within it and gives 21, while
    // 20.9999 is a ten-thousandth away and is cut to 20; -3.6 becomes -3, as the cut goes toward
    // zero.
    const double near = std::round(samples);
    return std::fabs(samples - near) < 1e-6 ? near : std::trunc(samples);
}

}  // namespace

QString CWaveExportDlg::TitleForLanguage(int language)
{
    return ExportTitleForLanguage(language, "波形导出", "波形匯出", "Export Waveform");
}

CWaveExportDlg::CWaveExportDlg(const std::string& fileName, const std::string& filter, QWidget* parent)
    : QFileDialog(parent)
{
    // The function-local static registers the texts once, with the first dialog built.
    // RunExportWaveform relies on this for its replace question, which it loads after constructing
    // the dialog.
    static const bool registered = (plat::RegisterStrings(kDialogStrings), true);
    (void)registered;
    // BuildPanel adds its panel to the chooser's own Qt grid layout, and a native system dialog
    // has no such grid to extend.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);  // the command asks
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList names;
    const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    // The filter alternates between a display text and a pattern, divided by '|'.
    // "Text|*.txt|Table|*.csv" gives the names Text and Table and the patterns *.txt and *.csv; a
    // last text without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        names << parts[i];
        m_filterPatterns.push_back(parts[i + 1].toStdString());
    }
    setNameFilters(names);
    setDirectory(QString::fromStdString(plat::DialogStartFolder(kWaveExportFolderKind)));
    if (!fileName.empty())
        selectFile(QString::fromStdString(plat::DialogStartPath(kWaveExportFolderKind, fileName)));
    // An empty title leaves the chooser's own window title in place.
    const QString title = TitleForLanguage(plat::CProfile::Default()->GetInt("Languages", "Language", 0));
    if (!title.isEmpty())
        setWindowTitle(title);
    // RunExportWaveform reads the same key with the same default into request.displayMode. The two
    // must stay alike, or the file would label positions differently from the dialog.
    m_nIndexMode = plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2);
    BuildPanel();
}

void CWaveExportDlg::BuildPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName("WaveExportOptions");
    auto* top = new QGridLayout(panel);
    top->setContentsMargins(0, 0, 0, 0);

    auto* header = new QGroupBox(Tr("Bus Output Parameter"), panel);
    auto* headerLayout = new QHBoxLayout(header);
    m_yes = new QRadioButton(Tr("Yes"), header);
    m_no = new QRadioButton(Tr("No"), header);
    Name(m_yes, kIdYes);
    Name(m_no, kIdNo);
    headerLayout->addWidget(m_yes);
    headerLayout->addWidget(m_no);
    top->addWidget(header, 0, 0);

    auto* layout = new QGroupBox(Tr("Perform Model"), panel);
    auto* layoutLayout = new QHBoxLayout(layout);
    m_vertical = new QRadioButton(Tr("Vertical"), layout);
    m_horizontal = new QRadioButton(Tr("Horizontal"), layout);
    Name(m_vertical, kIdVertical);
    Name(m_horizontal, kIdHorizontal);
    layoutLayout->addWidget(m_vertical);
    layoutLayout->addWidget(m_horizontal);
    top->addWidget(layout, 0, 1);

    auto combo = [panel, top](const char* label, int id, int row) {
        top->addWidget(new QLabel(Tr(label), panel), row, 0);
        auto* c = new QComboBox(panel);
        Name(c, id);
        top->addWidget(c, row, 1);
        return c;
    };
    m_dataStyle = combo("Data Style", kIdDataStyle, 1);
    m_dataModel = combo("Data Model", kIdDataModel, 2);
    m_dataFormat = combo("Data Format", kIdDataFormat, 3);

    auto* buses = new QGroupBox(Tr("Bus Item"), panel);
    auto* busLayout = new QVBoxLayout(buses);
    m_busList = new QListWidget(buses);
    Name(m_busList, kIdBusList);
    busLayout->addWidget(m_busList);
    top->addWidget(buses, 4, 0, 1, 2);

    const ExportRangeControls rangeControls = BuildExportRangeGroup(panel, kIdFrom, kIdTo, kIdFromEdit, kIdToEdit);
    auto* range = rangeControls.group;
    m_from = rangeControls.from;
    m_to = rangeControls.to;
    m_fromEdit = rangeControls.fromEdit;
    // Sample positions in the sample mode, else times.
    for (QLineEdit* edit : {rangeControls.fromEdit, rangeControls.toEdit})
        plat::FollowNumberRule(edit, [this] { return IsIndexMode() ? plat::NumberKind::Whole : plat::NumberKind::Decimal; });
    m_toEdit = rangeControls.toEdit;
    top->addWidget(range, 5, 0, 1, 2);

    auto* linesLabel = new QLabel(Tr("The allowable max number of lines of  each exported file (1000~60000)"), panel);
    linesLabel->setWordWrap(true);
    m_lines = new QLineEdit(panel);
    plat::FollowNumberRule(m_lines, plat::NumberKind::Whole);  // a count
    Name(m_lines, kIdLines);
    top->addWidget(linesLabel, 6, 0);
    top->addWidget(m_lines, 6, 1);
    m_autoOpen = new QCheckBox(Tr("Pop up an export file automatically"), panel);
    Name(m_autoOpen, kIdAutoOpen);
    top->addWidget(m_autoOpen, 7, 0, 1, 2);

    // The panel stands beside the chooser.
    AddFileDialogSidePanel(*this, panel);

    connect(m_yes, &QRadioButton::clicked, this, [this] { m_nHeaderChoice = 1; });
    connect(m_no, &QRadioButton::clicked, this, [this] { m_nHeaderChoice = 2; });
    connect(m_vertical, &QRadioButton::clicked, this, [this] { m_nLayout = 1; });
    connect(m_horizontal, &QRadioButton::clicked, this, [this] { m_nLayout = 2; });
    connect(m_from, &QComboBox::activated, this, [this] { OnFromChanged(); });
    connect(m_to, &QComboBox::activated, this, [this] { OnToChanged(); });
    connect(m_fromEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_strFrom = t.toStdString(); });
    connect(m_toEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_strTo = t.toStdString(); });
    connect(m_dataStyle, &QComboBox::activated, this, [this](int i) { m_nDataStyle = i; });
    connect(m_dataFormat, &QComboBox::activated, this, [this](int i) { m_nDataFormat = i; });
    connect(m_dataModel, &QComboBox::activated, this, [this](int i) { m_nDataModel = i; });
    connect(m_busList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = m_busList->row(item);
        if (i >= 0 && static_cast<size_t>(i) < m_busSelected.size())
            m_busSelected[static_cast<size_t>(i)] = item->checkState() == Qt::Checked ? 1 : 0;
    });
    connect(m_autoOpen, &QCheckBox::toggled, this, [this](bool on) { m_bAutoOpen = on; });
}

// Finds a child by its object name, "Ctrl" followed by the id, so id 5 looks for "Ctrl5". The
// result is null when no child has that name.
QWidget* CWaveExportDlg::Control(int id) const
{
    return findChild<QWidget*>(QString("Ctrl%1").arg(id));
}

// A null document is ignored and the one set before stays. The dialog keeps a plain pointer, so
// the document must outlive it.
void CWaveExportDlg::SetDocument(CVelmoraDoc* doc)
{
    if (doc)
        m_doc = doc;
}

// The three bus setters append and do not replace, so a second call adds rows to the earlier ones.
// Entry i of rows, ids and selection describes the same bus, which means all three have to be
// given in the same order.
void CWaveExportDlg::SetBusRows(const std::vector<CViewItem*>& rows)
{
    m_busRows.insert(m_busRows.end(), rows.begin(), rows.end());
}

void CWaveExportDlg::SetBusIds(const std::vector<int>& ids)
{
    m_busIds.insert(m_busIds.end(), ids.begin(), ids.end());
}

void CWaveExportDlg::SetBusSelection(const std::vector<uint8_t>& selected)
{
    m_busSelected.insert(m_busSelected.end(), selected.begin(), selected.end());
}

// Fills the caller's vector in place without changing its size. Entries beyond the dialog's own
// selection keep their old value, so the caller must size it first.
void CWaveExportDlg::GetBusSelection(std::vector<uint8_t>& selected) const
{
    for (size_t i = 0; i < selected.size() && i < m_busSelected.size(); ++i)
        selected[i] = m_busSelected[i];
}

// Without a document the length is 0, which also makes both position getters return 0, since they
// clamp to 0..length.
int CWaveExportDlg::RecordLength() const
{
    return m_doc ? static_cast<int>(m_doc->GetRecordLength()) : 0;
}

int CWaveExportDlg::GetFromPosition() const
{
    return std::clamp(m_nFromPosition, 0, RecordLength());
}

// The length itself is allowed, one past the last sample, because End of Data stands for that
// position. RunExportWaveform cuts the range back to the record.
int CWaveExportDlg::GetToPosition() const
{
    return std::clamp(m_nToPosition, 0, RecordLength());
}

std::string CWaveExportDlg::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

// Counts from 1: the second filter is found at 1 and gives 2. A filter that is not in the list
// gives -1, which the max turns into 0, so the result is 1.
int CWaveExportDlg::GetFilterIndex() const
{
    return std::max(0, static_cast<int>(nameFilters().indexOf(selectedNameFilter()))) + 1;
}

int CWaveExportDlg::ToDisplayIndex(int position) const
{
    // The qualifier is needed because the member of the same name hides the free function inside
    // the class.
    return velmora::ToDisplayIndex(position, m_doc);
}

// Turns a record position into the text shown in the edit: the display index itself in index mode,
// else that index times the sample period. Index 21 at a period of 1 us is formatted as 21 us;
// without a document the period counts as 0.
std::string CWaveExportDlg::FormatPosition(int position) const
{
    const int index = ToDisplayIndex(position);
    if (IsIndexMode())
        return std::to_string(index);
    std::string text;
    CTimeText::TimeToText(index * (m_doc ? m_doc->ComputeSamplePeriod() : 0.0), text);
    return text;
}

void CWaveExportDlg::showEvent(QShowEvent* event)
{
    // Covers a dialog that is shown without Run. The flag keeps a later show from refilling the
    // controls and losing the user's choices.
    if (!m_bInitialised)
        OnInitDialog();
    QFileDialog::showEvent(event);
}

bool CWaveExportDlg::Run()
{
    if (!m_bInitialised)
        OnInitDialog();
    return RunModal(*this) == QDialog::Accepted;
}

void CWaveExportDlg::FillRangeLists()
{
    // T Bar is offered only with a triggered document whose run trigger page is at most 1 and
    // whose trigger bar is visible. The lists thus have five or six entries, and an index has to
    // be looked up in m_entries to know what it means.
    bool withT = false;
    if (m_doc) {
        const CParamClass& p = m_doc->GetParam();
        withT = p.GetRunTriggerPage() <= 1 && m_doc->IsTriggered() &&
                CBarList::IsTriggerBarVisible(p, static_cast<int32_t>(m_doc->GetMemoryDepth()));
    }
    m_entries.clear();
    m_entries = {kBeginning, kEnd};
    if (withT)
        m_entries.push_back(kTBar);
    // User Defined has to stay last, because OnFileNameOK recognises it by the last index.
    m_entries.insert(m_entries.end(), {kABar, kBBar, kUserDefined});
    for (QComboBox* c : {m_from, m_to}) {
        c->clear();
        for (RangeEntry e : m_entries)
            c->addItem(EntryText(e));
    }
}

void CWaveExportDlg::OnInitDialog()
{
    m_bInitialised = true;
    m_dataModel->clear();
    for (const char* t : kModelTexts)
        m_dataModel->addItem(Tr(t));
    // The member is set by hand next to the combo, as setCurrentIndex does not raise the activated
    // signal that normally updates it.
    m_dataModel->setCurrentIndex(0);
    m_nDataModel = 0;
    m_bAutoOpen = ProfileInt("AUTO", 1) != 0;
    m_autoOpen->setChecked(m_bAutoOpen);
    m_nLinesPerFile = ProfileInt("Max", kMaxLines);
    // A stored limit outside the allowed range is not moved to the nearest bound but replaced by
    // the maximum, so a stored 500 also becomes kMaxLines.
    if (m_nLinesPerFile < kMinLines || m_nLinesPerFile > kMaxLines)
        m_nLinesPerFile = kMaxLines;
    m_lines->setText(QString::number(m_nLinesPerFile));

    m_busList->clear();
    // Each entry of m_busRows gets a line, even a null one, so that list row i and
    // m_busSelected[i] stay the same bus.
    for (size_t i = 0; i < m_busRows.size(); ++i) {
        std::string text = " ";
        text += m_busRows[i] ? m_busRows[i]->GetName() : "";
        const auto* bus =
            m_doc && i < m_busIds.size() ? dynamic_cast<const CBusDataItem*>(m_doc->GetBusById(m_busIds[i])) : nullptr;
        if (bus && bus->HasModule()) {
            // The module text comes in parentheses already; it gets exactly one pair.
            QString module = QString::fromStdString(bus->GetDisplayName(false));
            if (module.startsWith('(') && module.endsWith(')'))
                module = module.mid(1, module.size() - 2);
            // A module text of "(i2c)" has lost its parentheses above and comes out here as
            // "(I2C)"; a bus without a module gets "(Bus)" instead.
            text += "(" + module.toUpper().toStdString() + ")";
        } else {
            text += "(Bus)";
        }
        auto* item = new QListWidgetItem(QString::fromStdString(text));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool on = i < m_busSelected.size() && m_busSelected[i] != 0;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // Signals are held back so that filling the list cannot run the itemChanged handler, which
        // writes to m_busSelected.
        m_busList->blockSignals(true);
        m_busList->addItem(item);
        m_busList->blockSignals(false);
    }
    // Brings the selection to one entry for each row. Missing entries become 0, matching the
    // unchecked state their items were just given.
    m_busSelected.resize(m_busRows.size(), 0);

    m_dataStyle->clear();
    for (const char* t : kStyleTexts)
        m_dataStyle->addItem(Tr(t));
    m_dataStyle->setCurrentIndex(std::clamp(m_nDataStyle, 0, 3));
    m_dataFormat->clear();
    for (const char* t : kExportFormatTexts)
        m_dataFormat->addItem(Tr(t));
    m_dataFormat->setCurrentIndex(std::clamp(m_nDataFormat, 0, 6));
    m_vertical->setChecked(true);
    m_yes->setChecked(true);
    m_nLayout = 1;
    m_nHeaderChoice = 1;

    // The lists must be filled before the stored choices are checked against their length and
    // before ApplyChoice looks entries up.
    FillRangeLists();
    const int count = static_cast<int>(m_entries.size());
    m_nFromChoice = ProfileInt("nIndexOne", 0);
    m_nToChoice = ProfileInt("nIndexTwo", 1);
    // A stored choice past a shorter list starts at the beginning.
    if (m_nFromChoice < 0 || m_nFromChoice >= count)
        m_nFromChoice = 0;
    if (m_nToChoice < 0 || m_nToChoice >= count)
        m_nToChoice = 0;
    m_from->setCurrentIndex(m_nFromChoice);
    m_to->setCurrentIndex(m_nToChoice);
    ApplyChoice(true, true);
    ApplyChoice(false, true);
}

// Takes over the current entry of one range combo: sets its position, shows it as text and lets
// the edit be typed in only for User Defined. The references pick the From or To members, so one
// body serves both ends. The initial flag matters for User Defined alone.
void CWaveExportDlg::ApplyChoice(bool from, bool initial)
{
    QComboBox* combo = from ? m_from : m_to;
    QLineEdit* edit = from ? m_fromEdit : m_toEdit;
    int& choice = from ? m_nFromChoice : m_nToChoice;
    int& position = from ? m_nFromPosition : m_nToPosition;
    // A combo without a selection reports -1, which is treated as the first entry.
    choice = std::max(0, combo->currentIndex());
    const RangeEntry entry = static_cast<size_t>(choice) < m_entries.size() ? m_entries[static_cast<size_t>(choice)]
                                                                            : kBeginning;
    switch (entry) {
    case kBeginning: position = 0; break;
    case kEnd: position = RecordLength(); break;
    case kTBar: position = m_doc ? static_cast<int>(std::trunc(m_doc->GetBarPos(0))) : 0; break;
    case kABar: position = m_doc ? static_cast<int>(m_doc->GetBarPos(1)) : 0; break;
    case kBBar: position = m_doc ? static_cast<int>(m_doc->GetBarPos(2)) : 0; break;
    case kUserDefined:
        edit->setEnabled(true);
        // When the user switches from A Bar to User Defined, the bar's position remains as the
        // starting value to edit. On the first fill there is no earlier position, so the range
        // starts as the whole record.
        if (!initial)
            return;  // position and text stay
        position = from ? 0 : RecordLength();
        edit->setText(QString::fromStdString(FormatPosition(position)));
        return;
    }
    edit->setText(QString::fromStdString(FormatPosition(position)));
    edit->setEnabled(false);
}

void CWaveExportDlg::OnFromChanged()
{
    ApplyChoice(true, false);
}

void CWaveExportDlg::OnToChanged()
{
    ApplyChoice(false, false);
}

// Focus and selection go to the rejected edit so that the next key typed replaces its text. The
// tail follows the message text, as with the permitted range of the line count.
void CWaveExportDlg::Refuse(QLineEdit* edit, unsigned stringId, const std::string& tail)
{
    plat::MessageBox(plat::LoadString(stringId) + tail, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
    edit->setFocus();
    edit->selectAll();
}

bool CWaveExportDlg::Validate(QLineEdit* edit, const std::string& text, int& position)
{
    if (text.empty()) {
        Refuse(edit, IDS_VALUE_EMPTY);
        return false;
    }
    const int length = RecordLength();
    const CParamClass* params = m_doc ? &m_doc->GetParam() : nullptr;
    auto toPosition = [&](double offset) {
        if (!m_doc)
            return 0.0;
        return m_doc->GetBars().TriggerOffsetToPosition(offset, *params, length,
                                                        static_cast<int32_t>(m_doc->GetMemoryDepth()));
    };
    double p = 0.0;
    if (IsIndexMode()) {
        if (!IsIndexText(text)) {
            Refuse(edit, IDS_DATA_ERROR);
            return false;
        }
        errno = 0;
        const long long n = std::strtoll(text.c_str(), nullptr, 10);
        const long long low = ToDisplayIndex(0);
        const long long high = ToDisplayIndex(length);
        if (errno == ERANGE || n < std::min(low, high) || n > std::max(low, high)) {
            Refuse(edit, IDS_OVER_RANGE);
            return false;
        }
        p = std::trunc(toPosition(static_cast<double>(n)));
    } else if (text == FormatPosition(position)) {
        // The text this dialog wrote for its position is that position, whatever digits the time
        // lost to its six decimals.
        p = position;
    } else {
        double seconds = 0.0;
        if (!CTimeText::TextToTime(text, seconds) || !std::isfinite(seconds)) {
            Refuse(edit, IDS_DATA_ERROR);
            return false;
        }
        p = std::trunc(toPosition(WholeSamples(CTimeText::TimeToSamples(seconds, m_doc ? m_doc->ComputeSamplePeriod() : 0.0))));
    }
    // The point entered must lie inside the record.
    if (!(p >= 0.0 && p <= static_cast<double>(length))) {
        Refuse(edit, IDS_OVER_RANGE);
        return false;
    }
    position = static_cast<int>(p);
    return true;
}

bool CWaveExportDlg::ValidateFrom()
{
    return Validate(m_fromEdit, m_strFrom, m_nFromPosition);
}

bool CWaveExportDlg::ValidateTo()
{
    return Validate(m_toEdit, m_strTo, m_nToPosition);
}

// Runs the checks in the order From, To, line count and stops at the first failure, so the user
// sees one message at a time. The line limit is stored only after everything has passed.
bool CWaveExportDlg::OnFileNameOK()
{
    // Without the fill, m_entries would be empty and last would be -1, which equals the current
    // index of an empty combo.
    if (!m_bInitialised)
        OnInitDialog();
    const int last = static_cast<int>(m_entries.size()) - 1;
    // Only a User Defined end needs checking; for the other entries ApplyChoice has already set
    // the position.
    if (m_from->currentIndex() == last && !ValidateFrom())
        return false;
    if (m_to->currentIndex() == last && !ValidateTo())
        return false;
    const std::string text = m_lines->text().toStdString();
    if (text.empty()) {
        Refuse(m_lines, IDS_VALUE_EMPTY);
        return false;
    }
    errno = 0;
    char* endp = nullptr;
    const long long n = std::strtoll(text.c_str(), &endp, 10);
    if (errno == ERANGE || n < kMinLines || n > kMaxLines) {
        Refuse(m_lines, IDS_OVER_RANGE, " " + std::to_string(kMinLines) + " ~ " + std::to_string(kMaxLines));
        return false;
    }
    m_nLinesPerFile = static_cast<int>(n);
    return true;
}

// Returning without the base call is what keeps the dialog open after a refused entry. The
// settings are saved on cancel too; the line count is then the one last loaded or accepted, not
// what happens to stand in the edit.
void CWaveExportDlg::done(int result)
{
    if (result == QDialog::Accepted && !OnFileNameOK())
        return;  // stays open
    const auto profile = plat::CProfile::Default();
    profile->WriteInt(kSection, "nIndexOne", m_nFromChoice);
    profile->WriteInt(kSection, "nIndexTwo", m_nToChoice);
    profile->WriteInt(kSection, "AUTO", m_bAutoOpen ? 1 : 0);
    profile->WriteInt(kSection, "Max", m_nLinesPerFile);
    QFileDialog::done(result);
}

// ---------------------------------------------------------------- the command

int WaveExportRadix(int dataFormat)
{
    switch (dataFormat) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 4;
    case 3: return 2;
    case 4: return 3;
    default: return dataFormat;
    }
}

// Filter 1 means txt and any other csv. "a" with filter 1 becomes "a.txt", "a.txt" stays, and
// "a.csv" becomes "a.csv.txt". The comparison is case-sensitive, so "a.TXT" becomes "a.TXT.txt".
std::string WaveExportPath(const std::string& path, int filterIndex)
{
    const std::string ext = filterIndex == 1 ? "txt" : "csv";
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, ext) == 0)
        return path;
    return path + "." + ext;
}

// Fills the request in stages, so after false it may hold part of the new values. False means no
// document, a cancelled dialog, a declined replacement, no start hook or a start that returned
// false. The request holds plain pointers to the document and its rows, which must stay alive
// while it is used.
bool RunExportWaveform(CVelmoraDoc* doc, CExportRequest& request, const WaveExportCommandHooks& hooks)
{
    if (!doc)
        return false;
    request.document = doc;
    request.displayMode = plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2);
    request.recordLength = static_cast<int>(doc->GetRecordLength());

    CWaveExportDlg dlg("", CWaveExportDlg::kFilter);
    dlg.SetDocument(doc);
    request.busRows.clear();
    request.busIds.clear();
    request.busSelected.clear();
    // The three vectors grow together, so index i means the same bus in each, and every bus starts
    // selected.
    for (int i = 0; i < doc->GetViewItemCount(); ++i) {
        CViewItem* row = doc->GetViewItem(i);
        if (!row || !row->IsBus())
            continue;
        request.busRows.push_back(row);
        request.busIds.push_back(row->GetId());
        request.busSelected.push_back(1);
    }
    dlg.SetBusRows(request.busRows);
    dlg.SetBusIds(request.busIds);
    dlg.SetBusSelection(request.busSelected);
    if (!dlg.Run())
        return false;
    dlg.GetBusSelection(request.busSelected);
    const std::string chosen = dlg.GetPathName();
    plat::RememberDialogFolder(kWaveExportFolderKind, chosen);
    request.linesPerFile = dlg.GetLinesPerFile();

    // The positions arrive as the dialog showed or validated them, typed ones included.
    int from = dlg.GetFromPosition();
    int to = dlg.GetToPosition();
    // The user may choose the ends in either order, for instance From at the B bar and To at an
    // earlier A bar.
    if (from > to)
        std::swap(from, to);
    const int length = request.recordLength;
    request.start = from;
    // From..To inclusive, never past the record.
    request.end = std::min(to + 1, length);
    // With both ends at End of Data in a record of 1000, start and end are both 1000 and the range
    // is empty.
    if (request.end < request.start)
        request.end = request.start;

    const int filterIndex = dlg.GetFilterIndex();
    request.fileType = filterIndex == 1 ? 1 : 2;
    request.path = WaveExportPath(chosen, filterIndex);
    // The error_code overload does not throw for a path that cannot be examined; it returns false
    // and the command goes on without asking.
    std::error_code ec;
    if (std::filesystem::exists(request.path, ec)) {
        if (plat::MessageBox(plat::LoadString(IDS_FILE_EXISTS), plat::kMessageBoxCaption,
                             plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
            return false;
    }
    request.hasWaveData = doc->HasWaveData() ? 1 : 0;
    request.writeHeader = dlg.GetHeaderChoice() == 1 ? 1 : 0;
    // Swaps the dialog's numbering for the request's: horizontal is 2 in the dialog and 1 in the
    // request, vertical 1 and 2.
    request.layout = dlg.GetLayout() == 2 ? 1 : 2;
    request.dataStyle = dlg.GetDataStyle();
    request.dataModel = dlg.GetDataModel();
    request.radix = WaveExportRadix(dlg.GetDataFormat());
    if (!hooks.start)
        return false;
    return hooks.start(request, dlg.GetAutoOpen());
}

}  // namespace velmora
