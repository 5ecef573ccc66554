// HDQ's setup sheet, its pages, the setup dialog, the format dialog and the
// time controls with the timing check they share.
#include "hdq_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "busui/setup_checks.h"

namespace hdq {

namespace {

using busui::DialogText;
using busui::Named;

// Nine rows of a lower and an upper time. The edits, the default texts and the value arrays are
// all indexed as 2 * row + 0 for the lower and + 1 for the upper.
constexpr int kNoTimes = 18;
// Doubles as the highest accepted time. The limit check is strict, so 1000000 passes as "infinite"
// and 1000001 is refused.
constexpr int64_t kInfinite = 1000000;

// Each text is given in English, simplified Chinese and traditional Chinese; In(language) picks
// one when a window is built.
const DialogText kPinAssignment{"Pin Assignment", "引脚分配", "引腳分配"};
const DialogText kChannelLabel{"Channel:", "通道:", "通道:"};
const DialogText kTimeSettings{"Time Settings(us)", "时间设置(us)", "時間設置(us)"};
const DialogText kTo{"to", "至", "至"};
const DialogText kRemark{"Remark:1000000 is infinite", "备注:1000000 表示无穷大", "備註:1000000 表示無窮大"};
const DialogText kColourGroup{"Protocol Analyzer Color", "协议分析颜色", "協議分析顏色"};
const DialogText kFormatGroup{"Protocol Analyzer Format", "协议分析格式", "協議分析格式"};
// Indexed by grid row, so the order must follow the pairs of time fields that start at BreakMin.
// Moving a name here without moving its fields would label the wrong edits.
const DialogText kRowNames[9] = {{"Break:", "中断:", "中斷:"},       {"Host 1:", "主机 1:", "主機 1:"},
                                 {"Host 0:", "主机 0:", "主機 0:"},   {"Host Bit:", "主机位:", "主機位:"},
                                 {"Response:", "响应:", "響應:"},     {"Recovery:", "恢复:", "恢復:"},
                                 {"Device 1:", "设备 1:", "設備 1:"}, {"Device 0:", "设备 0:", "設備 0:"},
                                 {"Device Bit:", "设备位:", "設備位:"}};
// This row's name becomes the caption of the response check box instead of a plain label.
constexpr int kResponseRow = 4;

// The defaults of the eighteen edits, in field order.
const char* const kDefaultTimes[kNoTimes] = {"190", "1000000", "0",   "70",      "80", "180", "190", "260", "190",
                                             "320", "40",      "1000000", "0", "70",  "80",  "180", "190", "260"};

// The thirty checks, in the order they run.
enum class Test { Over, NotLess, NotGreater, Less };
// One rule over the time fields. The test names the condition that makes the rule fail, not the
// one that has to hold.
struct Check {
    Test test;
    // Setting field numbers, not array positions; BreakMin is subtracted to reach the value.
    int a, b;
    // True for the rules that are skipped while the response box is clear, when the two response
    // edits are disabled as well.
    bool responseOnly;
    // What a refusal needs: the field to repair, the number of the message to show and the text to
    // put back in that edit.
    HdqCheckFailure failure;
};
// The order decides which message appears, since the first failure ends the search. Each row's own
// limits come first, then the comparisons between rows. Host1 and Device1 have no limit check of
// their own: Host1Max must stay below Host0Min and Device1Max below Device0Min, and those two are
// limited. The texts put back equal the entries of kDefaultTimes for the same field, so a changed
// default has to be changed in both tables.
constexpr Check kChecks[30] = {
    {Test::Over, BreakMin, 0, false, {BreakMin, 71, "190"}},
    {Test::Over, BreakMax, 0, false, {BreakMax, 71, "1000000"}},
    {Test::NotLess, BreakMin, BreakMax, false, {BreakMin, 47, "190"}},
    {Test::NotLess, Host1Min, Host1Max, false, {Host1Min, 47, "0"}},
    {Test::Over, Host0Min, 0, false, {Host0Min, 71, "80"}},
    {Test::Over, Host0Max, 0, false, {Host0Max, 71, "180"}},
    {Test::NotLess, Host0Min, Host0Max, false, {Host0Min, 47, "80"}},
    {Test::Over, HostBitMin, 0, false, {HostBitMin, 71, "190"}},
    {Test::Over, HostBitMax, 0, false, {HostBitMax, 71, "260"}},
    {Test::NotLess, HostBitMin, HostBitMax, false, {HostBitMin, 47, "190"}},
    {Test::Over, ResponseMin, 0, true, {ResponseMin, 71, "190"}},
    {Test::Over, ResponseMax, 0, true, {ResponseMax, 71, "320"}},
    {Test::NotLess, ResponseMin, ResponseMax, true, {ResponseMin, 47, "190"}},
    {Test::Over, RecoveryMin, 0, false, {RecoveryMin, 71, "40"}},
    {Test::Over, RecoveryMax, 0, false, {RecoveryMax, 71, "1000000"}},
    {Test::NotLess, RecoveryMin, RecoveryMax, false, {RecoveryMin, 47, "40"}},
    {Test::NotLess, Device1Min, Device1Max, false, {Device1Min, 47, "0"}},
    {Test::Over, Device0Min, 0, false, {Device0Min, 71, "80"}},
    {Test::Over, Device0Max, 0, false, {Device0Max, 71, "180"}},
    {Test::NotLess, Device0Min, Device0Max, false, {Device0Min, 47, "80"}},
    {Test::Over, DeviceBitMin, 0, false, {DeviceBitMin, 71, "190"}},
    {Test::Over, DeviceBitMax, 0, false, {DeviceBitMax, 71, "260"}},
    {Test::NotLess, DeviceBitMin, DeviceBitMax, false, {DeviceBitMin, 47, "190"}},
    {Test::NotLess, Host1Max, Host0Min, false, {Host1Max, 59, "70"}},
    {Test::NotLess, Host0Max, BreakMin, false, {Host0Max, 62, "180"}},
    {Test::NotGreater, HostBitMin, Host0Max, false, {HostBitMin, 65, "190"}},
    // Also while the response box is clear.
    {Test::Less, ResponseMin, HostBitMin, false, {ResponseMin, 68, "190"}},
    {Test::NotGreater, Device0Min, Device1Max, false, {Device0Min, 74, "80"}},
    {Test::NotGreater, DeviceBitMin, Device0Max, false, {DeviceBitMin, 77, "190"}},
    {Test::NotLess, Device0Max, BreakMin, false, {Device0Max, 80, "180"}},
};

// The six colours of the page and the format dialog, in the page's order.
constexpr struct {
    // Shown as it stands in every language, unlike the DialogText captions around it.
    const char* name;
    // The setting that holds the colour. It is also the key by which the format dialog finds its
    // defaults, because that dialog lists the colours in another order.
    int field;
    // The default colour, set on the button when Default is pressed.
    uint32_t colour;
} kColours[6] = {{"Break", BreakColor, 0x75AF4C},   {"Recovery", RecoveryColor, 0x98A839},
                 {"Address", AddressColor, 0x1D72F9}, {"Read", ReadColor, 0xFD7D3C},
                 {"Write", WriteColor, 0x5949E6},     {"Data", DataColor, 0x33CC33}};

// An id becomes the widget's object name in decimal; 0 leaves the label unnamed. The parent owns
// the label.
QLabel* Label(QWidget* parent, const QString& text, int id = 0)
{
    auto* l = new QLabel(text, parent);
    if (id)
        l->setObjectName(QString::number(id));
    return l;
}

int64_t ValueOf(const QString& text)
{
    // An empty text gives 0, so a cleared edit is checked and stored as zero rather than refused
    // as missing.
    return std::strtoll(text.toLatin1().constData(), nullptr, 10);
}

} // namespace

// Languages 2 and 3 have templates of their own; every other value, unknown ones included, falls
// back to 6007.
int HdqSetupDialogTemplate(int language)
{
    return language == 2 ? 6008 : language == 3 ? 6009 : 6007;
}

// The language is asked for on each call, so the path is worked out when help is opened and not
// when the window is built.
std::string HdqHelpPath(const HdqModule& m)
{
    return busui::AnalysisHelpPath(busui::ProgramFolder(), busui::HostLanguage(m), "HDQ");
}

CHdqDigitEdit::CHdqDigitEdit(QWidget* parent) : CDigitEdit(parent)
{
    // Seven digits are just enough for 1000000. They also allow up to 9999999, which is why the
    // limit check is still needed.
    setMaxLength(7);
}

// The values must come in field order starting with BreakMin, as Read() delivers them. The result
// points into the constant table, so the caller neither frees nor copies it; null means that all
// the rules that apply have passed.
const HdqCheckFailure* FirstFailingHdqCheck(const int64_t v[18], bool response)
{
    for (const Check& c : kChecks) {
        // Skips the limits and the order of the response pair. The later comparison of ResponseMin
        // with HostBitMin is not marked responseOnly and still runs.
        if (c.responseOnly && !response)
            continue;
        const int64_t a = v[c.a - BreakMin], b = v[c.b - BreakMin];
        // Equality matters here. A lower and an upper time of 190 and 190 fail NotLess, and
        // HostBitMin 180 against Host0Max 180 fails NotGreater, but ResponseMin 190 against
        // HostBitMin 190 passes Less.
        const bool failed = c.test == Test::Over         ? a > kInfinite
                            : c.test == Test::NotLess    ? a >= b
                            : c.test == Test::NotGreater ? a <= b
                                                         : a < b;
        if (failed)
            return &c.failure;
    }
    return nullptr;
}

// ---------------------------------------------------------------- time controls

void HdqTimeControls::Create(QWidget* parent, const int ids[kIdCount], const int labelIds[9], const int toIds[9],
                             int language)
{
    // All the controls sit on one widget, which the page or dialog then places in its own layout
    // through Rows().
    m_rows = new QWidget(parent);
    auto* g = new QGridLayout(m_rows);
    g->setContentsMargins(0, 0, 0, 0);
    // The id list starts with the channel list and the response box, followed by the lower and
    // upper edit of each row.
    channel = Named(new QComboBox(m_rows), ids[0]);
    response = Named(new QCheckBox(kRowNames[kResponseRow].In(language), m_rows), ids[1]);
    g->addWidget(Label(m_rows, kPinAssignment.In(language)), 0, 0, 1, 4);
    g->addWidget(Label(m_rows, kChannelLabel.In(language)), 1, 0);
    g->addWidget(channel, 1, 1, 1, 3);
    g->addWidget(Label(m_rows, kTimeSettings.In(language)), 2, 0, 1, 4);
    for (int r = 0; r < 9; ++r) {
        // The check box stands in the label's column, so labelIds[4] is not read.
        if (r == kResponseRow)
            g->addWidget(response, 3 + r, 0);
        else
            g->addWidget(Label(m_rows, kRowNames[r].In(language), labelIds[r]), 3 + r, 0);
        for (int k = 0; k < 2; ++k) {
            // For row 4 the edits are 8 and 9 and their ids are entries 10 and 11 of the list.
            edit[2 * r + k] = Named(new CHdqDigitEdit(m_rows), ids[2 + 2 * r + k]);
            g->addWidget(edit[2 * r + k], 3 + r, 1 + 2 * k);
        }
        g->addWidget(Label(m_rows, kTo.In(language), toIds[r]), 3 + r, 2);
    }
    g->addWidget(Label(m_rows, kRemark.In(language), 6118), 12, 0, 1, 4);
    // clicked() comes from the user's press and not from setChecked(), so Load() and Defaults()
    // call EnableResponse() themselves.
    QObject::connect(response, &QCheckBox::clicked, m_rows, [this] { EnableResponse(); });
}

// The caller passes the state of the response box, already reduced from the stored number to
// checked or clear.
void HdqTimeControls::Load(const HdqModule& m, bool responseChecked)
{
    busui::FillChannelList(channel, m.Record(), m.Setting(Channel));
    response->setChecked(responseChecked);
    for (int i = 0; i < kNoTimes; ++i)
        edit[i]->setText(QString::number(m.Setting(BreakMin + i)));
    // Everything is enabled first, then EnableResponse() may turn off the two response edits
    // again. The other order would leave them open with the box clear.
    for (CHdqDigitEdit* e : edit)
        e->setEnabled(true);
    EnableResponse();
}

void HdqTimeControls::Defaults()
{
    // An empty list has no entry 0, so it gets -1, Qt's value for no selection.
    channel->setCurrentIndex(channel->count() ? 0 : -1);
    for (int i = 0; i < kNoTimes; ++i)
        edit[i]->setText(QString::fromLatin1(kDefaultTimes[i]));
    // Must come before EnableResponse(), which reads the box to open the response edits.
    response->setChecked(true);
    EnableResponse();
}

// Only the enabled state changes. The numbers stay in the edits, and Read() and StoreTimes() still
// take them while the box is clear.
void HdqTimeControls::EnableResponse()
{
    edit[ResponseMin - BreakMin]->setEnabled(response->isChecked());
    edit[ResponseMax - BreakMin]->setEnabled(response->isChecked());
}

void HdqTimeControls::Read(int64_t values[18]) const
{
    for (int i = 0; i < kNoTimes; ++i)
        values[i] = ValueOf(edit[i]->text());
}

// Reports at most one failure per call. Although const, it changes the screen: the refused edit
// gets its replacement text, while the settings are not touched.
bool HdqTimeControls::Validate(const HdqModule& m, QWidget* parent) const
{
    int64_t values[kNoTimes];
    Read(values);
    const HdqCheckFailure* failed = FirstFailingHdqCheck(values, response->isChecked());
    if (!failed)
        return true;
    // The warning comes first, so the user still sees the refused number behind it. If Host1Max is
    // 80 and Host0Min is 80, message 59 appears and then Host1Max is put back to 70.
    busui::WarnById(parent, m, failed->message);
    busui::PutBackText(edit[failed->field - BreakMin], QString::fromLatin1(failed->text));
    return false;
}

// Kept apart from StoreTimes() because Back stores these two even when the times are refused.
void HdqTimeControls::StoreChannelAndResponse(HdqModule& m) const
{
    m.SetSetting(Channel, busui::SelectedChannel(channel, m.Setting(Channel)));
    m.SetSetting(ResponseCheck, response->isChecked() ? 1 : 0);
}

// Does no checking of its own; callers must have had true from Validate() first.
void HdqTimeControls::StoreTimes(HdqModule& m) const
{
    int64_t values[kNoTimes];
    Read(values);
    for (int i = 0; i < kNoTimes; ++i)
        m.SetSetting(BreakMin + i, values[i]);
}

// ---------------------------------------------------------------- configuration page

namespace {
// In the order Create() expects: channel, response box, then the edits in pairs. The table
// positions carry the meaning, not the size of the numbers.
constexpr int kPageIds[HdqTimeControls::kIdCount] = {1010, 6022, 6007, 6009, 6010, 6012, 6013, 6015, 6016, 6018,
                                                     6019, 6021, 6027, 6029, 6030, 6032, 6033, 6035, 6036, 6038};
// The fifth entry repeats the id of the response check box, which takes that label's place.
constexpr int kPageLabels[9] = {6003, 6004, 6005, 6006, 6022, 6023, 6024, 6025, 6026};
constexpr int kPageTo[9] = {6008, 6011, 6014, 6017, 6020, 6028, 6031, 6034, 6037};
// Label and colour button of each colour, in kColours order.
constexpr int kPageColourIds[6][2] = {{1011, 1012}, {1021, 1022}, {1015, 1013},
                                      {6041, 6042}, {6039, 6040}, {1017, 1016}};
} // namespace

CHdqSetupPage1::CHdqSetupPage1(HdqModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    const int language = busui::HostLanguage(m);
    m_c.Create(this, kPageIds, kPageLabels, kPageTo, language);
    auto* g = new QGridLayout(this);
    // The times span eight grid rows beside the colours, which use rows 1 to 6.
    g->addWidget(m_c.Rows(), 0, 0, 8, 1);
    g->addWidget(Label(this, kColourGroup.In(language)), 0, 1, 1, 2);
    for (int i = 0; i < 6; ++i) {
        g->addWidget(Label(this, QString::fromLatin1(kColours[i].name), kPageColourIds[i][0]), 1 + i, 1);
        m_colour[i] = Named(new busui::CColorButton(this), kPageColourIds[i][1]);
        g->addWidget(m_colour[i], 1 + i, 2);
    }
    // The spare height goes to the empty row 7, which keeps the colour rows together at the top.
    g->setRowStretch(7, 1);
}

// Fills the controls from the module's settings; nothing is written back until OnApply().
void CHdqSetupPage1::OnInitPage()
{
    for (int i = 0; i < 6; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColours[i].field)));
    m_c.Load(m_module, m_module.Setting(ResponseCheck) != 0);
}

bool CHdqSetupPage1::OnApply()
{
    // A refused OK stores nothing: the check runs before anything is written.
    if (!m_c.Validate(m_module, this))
        return false;
    for (int i = 0; i < 6; ++i)
        m_module.SetSetting(kColours[i].field, m_colour[i]->GetColor());
    m_c.StoreChannelAndResponse(m_module);
    m_c.StoreTimes(m_module);
    return true;
}

// Changes the controls only. The settings keep their values until OnApply() accepts the page.
void CHdqSetupPage1::OnDefaults()
{
    m_c.Defaults();
    for (int i = 0; i < 6; ++i)
        m_colour[i]->SetColor(kColours[i].colour);
}

// ---------------------------------------------------------------- packet and data-format pages

namespace {
// Option entries: 0 Address, 1 Data, 2 Read, 3 Write, 4 Describe, 5 Break, 6 Recovery.
constexpr busui::PacketRow kPacketRows[] = {
    {5, "Break", 1033, 1034, 0x75AF4C},   {6, "Recovery", 1031, 1032, 0x98A839}, {0, "Address", 1029, 1030, 0x1D72F9},
    {1, "Data", 1025, 1026, 0x33CC33},    {2, "Read", 6045, 6046, 0xFD7D3C},     {3, "Write", 6047, 6048, 0x5949E6},
    {4, "Describe", 1027, 1028, 0xFF0505},
};
constexpr busui::FormatRow kFormatRows[2] = {
    {"Address:", 6052, {6053, 6054, 6055, 6056}},
    {"Data:", 1017, {6057, 6058, 6059, 6060}},
};
// Pairs with kFormatRows by position: Address first, then Data.
constexpr int kRadixFields[2] = {AddressRadix, DataRadix};
const DialogText kPageCaptions[3] = {{"Configuration", "配置", "配置"},
                                     {"Packet", "数据包", "數據包"},
                                     {"Data Format", "数据格式", "數據格式"}};
} // namespace

CPacketItemPage::CPacketItemPage(HdqModule& m, const QString& caption)
    : CPacketListPage(caption, m.ListPage(), kPacketRows)
{
}

DataFormat::DataFormat(HdqModule& m, const QString& caption)
    : CGroupFormatPage(caption, 6051, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kRadixFields))
{
}

// ---------------------------------------------------------------- the sheet

CHdqSetupSheet::CHdqSetupSheet(HdqModule& m, QWidget* parent) : CSetupSheet(busui::ModuleText(m, 5), parent)
{
    const int language = busui::HostLanguage(m);
    // The order of these calls matches kPageCaptions, and page 0, the configuration, is the one
    // made active.
    AddPage(new CHdqSetupPage1(m, kPageCaptions[0].In(language)));
    AddPage(new CPacketItemPage(m, kPageCaptions[1].In(language)));
    AddPage(new DataFormat(m, kPageCaptions[2].In(language)));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, 35), busui::ModuleText(m, 38), busui::ModuleText(m, 41),
                   busui::ModuleText(m, 8));
    // The handler keeps a reference to the module, so the module must outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), HdqHelpPath(m)); });
}

// ---------------------------------------------------------------- format dialog

namespace {
// In the template's order: Break, Recovery, Address, Data, Read, Write.
constexpr busui::ColourRow kFormatDialogRows[6] = {
    {"Break", 6106, 6113, false}, {"Recovery", 6107, 6060, false}, {"Address", 6108, 6061, true},
    {"Data", 6109, 6062, true},   {"Read", 6110, 6063, false},     {"Write", 6111, 6064, false},
};
// Same order as kFormatDialogRows, because one index serves both the colour button and its
// setting.
constexpr int kFormatColourFields[6] = {BreakColor, RecoveryColor, AddressColor, DataColor, ReadColor, WriteColor};
constexpr struct {
    // Index into kFormatDialogRows: 2 is Address and 3 is Data, the two rows whose base can be
    // chosen.
    int row;
    int radix;
    // Zero means that the default base applies, whatever the radix setting holds.
    int override;
} kFormatBases[2] = {{2, AddressRadix, AddressRadixOverride}, {3, DataRadix, DataRadixOverride}};
} // namespace

CHdqFormatDialog::CHdqFormatDialog(HdqModule& m, QWidget* parent)
    : CColourBaseDialog(DialogText{"Protocol Analyzer Format ", "协议分析格式 ", "協議分析格式 "}.In(busui::HostLanguage(m)),
                        kFormatDialogRows, busui::HostLanguage(m), 6114, 6115, 6116, parent),
      m_module(m)
{
    for (int i = 0; i < 6; ++i)
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(kFormatColourFields[i])));
    for (const auto& b : kFormatBases) {
        // Without the override the list shows "Default" and the stored base is neither checked nor
        // changed.
        if (m.Setting(b.override) == 0) {
            Base(b.row)->setCurrentIndex(busui::kBaseDefault);
            continue;
        }
        const int64_t base = m.Setting(b.radix);
        // A base outside 0 to 3 is replaced in the settings at once, while the dialog is being
        // built: a stored 7 becomes 2, and the list then shows entry 2.
        if (base < 0 || base > 3)
            m.SetSetting(b.radix, 2);
        Base(b.row)->setCurrentIndex(static_cast<int>(m.Setting(b.radix)));
    }
}

void CHdqFormatDialog::OnOk()
{
    for (int i = 0; i < 6; ++i)
        m_module.SetSetting(kFormatColourFields[i], Colour(i)->GetColor());
    for (const auto& b : kFormatBases) {
        const int chosen = Base(b.row)->currentIndex();
        // Entries below "Default" are real bases and their index is stored as it is. No selection,
        // -1, is treated like "Default".
        if (chosen >= 0 && chosen < busui::kBaseDefault) {
            m_module.SetSetting(b.override, 1);
            m_module.SetSetting(b.radix, chosen);
        } else {
            // "Default" clears the flag; the base stays.
            m_module.SetSetting(b.override, 0);
        }
    }
    accept();
}

void CHdqFormatDialog::OnDefault()
{
    // Colours are matched by field because the two tables differ in order: row 3 here is Data,
    // which is the last entry of kColours, so it gets 0x33CC33.
    for (int i = 0; i < 6; ++i)
        for (const auto& c : kColours)
            if (c.field == kFormatColourFields[i])
                Colour(i)->SetColor(c.colour);
    // The single-entry lists to their entry, Address and Data to "Default".
    for (int i = 0; i < 6; ++i)
        Base(i)->setCurrentIndex(kFormatDialogRows[i].baseActive ? busui::kBaseDefault : 0);
}

// ---------------------------------------------------------------- setup dialog

namespace {
// Ids only need to be distinct within one window; 6060, an edit here, is also used by the format
// dialog.
constexpr int kDialogIds[HdqTimeControls::kIdCount] = {6115, 6116, 6056, 6057, 6058, 6059, 6060, 6061, 6062, 6063,
                                                       6065, 6066, 6067, 6068, 6069, 6070, 6071, 6072, 6073, 6074};
constexpr int kDialogLabels[9] = {6083, 6085, 6087, 6089, 6116, 6092, 6094, 6096, 6098};
constexpr int kDialogTo[9] = {6084, 6086, 6088, 6090, 6091, 6093, 6095, 6097, 6099};
constexpr int kOk = 6100, kDefault = 6075, kBack = 6076, kNext = 6077, kCancel = 6078;
constexpr int kButtonY = 380;
} // namespace

CHdqSetupDialog::CHdqSetupDialog(HdqModule& m, int mode, QWidget* parent) : CWizardDialog(parent), m_module(m)
{
    // The texts of the dialog's template (its messages keep the host's language).
    const int dialogTemplate = HdqSetupDialogTemplate(busui::HostLanguage(m));
    // Turns the template back into a text index: host language 2 stays 2, 3 becomes 0 and
    // everything else becomes 1.
    const int language = dialogTemplate == 6007 ? 1 : dialogTemplate == 6008 ? 2 : 0;
    setWindowTitle(DialogText{"PROTOCOL ANALYZER HDQ", "协议分析仪 HDQ", "協議分析儀 HDQ"}.In(language));
    setFixedSize(600, 420);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), HdqHelpPath(m_module)); });
    auto* banner = Named(new busui::CBitmapStatic(this), 6117);
    // Centres the banner: 390 wide in a window of 600 leaves 105 on each side.
    banner->move(105, 0);
    banner->SetBitmap(busui::BannerImage(390, 71, QStringLiteral("HDQ")), 0xFFFFFF, 1.0, 1.0);

    auto* body = new QWidget(this);
    // Starts just under the banner, which is 71 high, and ends at 372, above the buttons at 380.
    body->setGeometry(0, 72, 600, 300);
    m_c.Create(body, kDialogIds, kDialogLabels, kDialogTo, language);
    auto* g = new QGridLayout(body);
    g->addWidget(m_c.Rows(), 0, 0, 3, 1);
    g->addWidget(Label(body, kFormatGroup.In(language), 6081), 0, 1);
    QPushButton* settings =
        busui::DialogButton(body, DialogText{"Settings...", "设置...", "設置..."}.In(language), 6055);
    g->addWidget(settings, 1, 1);
    g->setRowStretch(2, 1);

    // OK and Default get the same place at x 90. The other three stand 100 apart, which leaves
    // gaps of 10 between buttons 90 wide.
    const struct {
        int id;
        DialogText text;
        int x;
    } buttons[] = {{kOk, {"OK", "确定", "確定"}, 90},
                   {kDefault, {"Default", "默认", "預設"}, 90},
                   {kBack, {"Back", "上一步", "上一步"}, 190},
                   {kNext, {"Next", "下一步", "下一步"}, 290},
                   {kCancel, {"Cancel", "取消", "取消"}, 390}};
    for (const auto& b : buttons)
        busui::DialogButton(this, b.text.In(language), b.id)->setGeometry(b.x, kButtonY, 90, 26);
    Button(kNext)->setDefault(true);
    // Comes after the loop, since it works with the ids of buttons that must exist by then.
    ApplyMode(mode, kOk, kCancel, kDefault, kBack, kNext, kButtonY);
    connect(Button(kOk), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(kDefault), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(kCancel), &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });

    // A response value outside 0..100 counts as 1: any non-zero value shows checked.
    m_c.Load(m, m.Setting(ResponseCheck) != 0);
}

void CHdqSetupDialog::OnBack()
{
    // Back stores what passed and closes whatever the check said.
    m_code = busui::kResultBack;
    // Written before the check, so the channel and the response box are kept even if a time is
    // refused. In that case the warning still appears and the stored times stay as they were.
    m_c.StoreChannelAndResponse(m_module);
    if (m_c.Validate(m_module, this))
        m_c.StoreTimes(m_module);
    Finish(m_code);
}

void CHdqSetupDialog::Press(int code)
{
    // Recorded before the check, so it remains after a refused press; closing the window then
    // finishes with this code.
    m_code = code;
    // A refused press stores nothing.
    if (!m_c.Validate(m_module, this))
        return;
    m_c.StoreChannelAndResponse(m_module);
    m_c.StoreTimes(m_module);
    Finish(code);
}

// Stores none of the dialog's controls and skips the check, so bad times never hold up a cancel.
void CHdqSetupDialog::OnCancel()
{
    m_code = busui::kResultCancel;
    Finish(m_code);
}

// Qt calls this for Escape and the window's close box. It finishes with the last recorded code and
// stores nothing.
void CHdqSetupDialog::reject()
{
    Finish(m_code);
}

void CHdqSetupDialog::OnDefault()
{
    m_c.Defaults();
}

void CHdqSetupDialog::OnSettings()
{
    // The format dialog works on the same module and writes its colours and bases on its own OK.
    // They do not wait for this dialog's OK or Next, and OnCancel() does not put them back.
    CHdqFormatDialog dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunHdqSetupSheet(HdqModule& module)
{
    return busui::RunSetupSheet<CHdqSetupSheet>(module);
}

int32_t RunHdqSetupDialog(HdqModule& module, int32_t mode)
{
    return busui::RunSetupWizard<CHdqSetupDialog>(module, mode);
}

void InstallHdqSetup()
{
    // Sets both entry points in one assignment; calling it again writes the same pair.
    HdqSetupWindows::Installed() = {&RunHdqSetupSheet, &RunHdqSetupDialog};
}

} // namespace hdq
