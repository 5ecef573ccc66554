// linmod's setup sheet, its pages, the setup dialog and the format dialog.
#include "lin_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "busui/setup_pairs.h"
#include "platform/c_number.h"

namespace linmod {

namespace {

using busui::Named;

// String-table ids, resolved through LoadStringById or ModuleText. kMessageRateRange serves both
// the refusal while typing and the check on apply; kMessageRateTooHigh is for a rate the sampling
// frequency cannot resolve.
constexpr int kMessageTitle = 5, kMessageDefault = 8, kMessageRateRange = 14, kMessageOk = 35, kMessageCancel = 38,
              kMessageHelp = 41, kMessageSampleRange = 47, kMessageRateTooHigh = 50;
// Both bounds are inclusive. The minimum is enforced only in LinLineControls::Check, because while
// typing "19200" the edit passes through "1" and "19", which lie below it.
constexpr int64_t kRateLimit = 10000000, kRateMin = 100;
const char* const kDefaultRate = "19200";
const char* const kDefaultSample = "60%";
// Index of "60%" in the list that LinLineControls::Load fills (20% is 0, 60% is 4). It has to move
// with that list and with kDefaultSample.
constexpr int kDefaultSampleItem = 4;

QString Tr(int language, const char* english, const char* simplified, const char* traditional)
{
    return busui::DialogText{english, simplified, traditional}.In(language);
}

void Warn(QWidget* parent, const LinModule& m, int id)
{
    busui::ShowSetupMessage(parent, kMessageCaption, m.LoadStringById(id));
}

// Reads the default from the field table rather than the settings block, so a dialog can show it
// without changing a setting.
uint32_t DefaultColour(int field)
{
    return static_cast<uint32_t>(kFields[field].defaultValue);
}

// The leading integer of a text as the C library reads it (0 without one).
long LeadingInteger(const QString& text)
{
    // Parsing stops at the first character that is no digit, so "60%" gives 60. Base 10 is fixed,
    // so a leading zero does not switch to octal: "060%" is 60 as well.
    return std::strtol(text.toLatin1().constData(), nullptr, 10);
}

} // namespace

double LinSampleOfText(const QString& text)
{
    // The settings hold a fraction while the list shows a percentage: "60%" parses as 60 up to the
    // percent sign and becomes 0.6.
    return plat::StrtodC(text.toLatin1().constData(), nullptr) * 0.01;
}

std::string LinHelpPath(const LinModule& m, bool dialog)
{
    // The address of a function in this library is passed so that the folder found is linmod's own
    // and not that of the host program.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunLinSetupSheet));
    return busui::HelpFilePathByFolders(folder, busui::HostLanguage(m), dialog ? "LINModuleEx.chm" : "LINModule.chm");
}

// ---------------------------------------------------------------- baud-rate edit

CLinBaudRateEdit::CLinBaudRateEdit(const LinModule& module)
    : CModuleBaudRateEdit(kRateLimit, QString::fromLatin1(kDefaultRate),
                          [&module] { return module.LoadStringById(kMessageRateRange); }),
      m_module(module)
{
    SetModuleName(kMessageCaption);
    // textChanged also fires for setText, so emptying the edit from code is caught like a deleted
    // last digit. The default text that Emptied puts back fires it again, but is not empty, so the
    // chain ends there.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            Emptied();
    });
}

void CLinBaudRateEdit::CheckText()
{
    // The comparison is strict: 10000000 stays, 10000001 is refused and replaced by the default. A
    // value that is too low passes here and is caught by Check.
    if (ValueOf(text()) > Limit())
        Refuse(m_module.LoadStringById(kMessageRateRange), DefaultText());
}

// An empty edit gets the same message and the same replacement text as a rate above the limit.
void CLinBaudRateEdit::Emptied()
{
    selectAll();
    Refuse(m_module.LoadStringById(kMessageRateRange), DefaultText());
}

// ---------------------------------------------------------------- line controls

void LinLineControls::Create(QWidget* parent, LinModule& m)
{
    const int language = busui::HostLanguage(m);
    channel = Named(new busui::CXTipComboBox(parent), 1010);
    auto* sampleEdit = new busui::CDigitsOnlyEdit;
    // Leading zeros do no harm to the value, since both readers of this text parse it as decimal.
    sampleEdit->SetLeadingZeroAllowed(true);
    sampleEdit->SetModuleName(kMessageCaption);
    sample = Named(new busui::CNumericComboBox(parent, sampleEdit), 1021);
    direction = Named(new QComboBox(parent), 1022);
    // The order matters: Load and Store map index 1 to a set MsbFirst and index 0 to a cleared
    // one.
    direction->addItems({QStringLiteral("LSB->MSB"), QStringLiteral("MSB->LSB")});
    lengthFromId = Named(new QCheckBox(Tr(language, "Data Bytes coincide with the ID or not", "数据字节数由 ID 决定",
                                          "資料位元組數由 ID 決定"),
                                       parent),
                         6001);
    checksumId = Named(new QCheckBox(Tr(language, "Checksum parity domain includes ID Frame", "校验和包含 ID 帧",
                                        "檢查碼包含 ID 訊框"),
                                     parent),
                       6023);
    useBaud = Named(new QCheckBox(Tr(language, "Baud Rate:", "波特率:", "鮑率:"), parent), 6002);
    // Created without a parent. It gets one when PropertyGroup adds it to the group's layout, so
    // Create has to be followed by PropertyGroup.
    baud = Named(new CLinBaudRateEdit(m), 6003);
    // Repeats kRateMin and kRateLimit as plain text; a change to either constant has to be made
    // here too.
    range = Named(new QLabel(QStringLiteral("(Min:100,Max:10000000)"), parent), 6082);
    // clicked is used because setChecked does not emit it, so Load can set the box without writing
    // a setting. The lambda keeps the address of this struct and of the module, so both must stay
    // in place as long as the parent lives.
    QObject::connect(useBaud, &QCheckBox::clicked, parent, [this, &m] { BaudRateChecked(m); });
}

void LinLineControls::Load(const LinModule& m)
{
    // Load runs again after the defaults are set; without clearing, the seven items would be added
    // a second time.
    sample->clear();
    for (const char* item : {"20%", "30%", "40%", "50%", "60%", "70%", "80%"})
        sample->addItem(QString::fromLatin1(item));
    // The stored value is a fraction. Formatting with no decimals rounds away the float error, so
    // 0.6 held as 0.60000002 still shows as "60%".
    const double point = kCodec.Number(m.settingsBlock, SamplePoint);
    // Set after the items, because adding the first item to an empty combo box selects it and
    // would leave "20%" in the edit. Setting the text also lets a value outside the list, such as
    // 55%, be shown.
    sample->setEditText(QString::asprintf("%0.f", point * 100.0) + QStringLiteral("%"));
    // Every channel of the bus, stacked units' numbers above 63 too.
    busui::FillChannelList(channel, m.Record(), m.Setting(Channel));
    direction->setCurrentIndex(m.Setting(MsbFirst) != 0 ? 1 : 0);
    lengthFromId->setChecked(m.Setting(LengthFromId) != 0);
    checksumId->setChecked(m.Setting(ChecksumIncludesId) != 0);
    useBaud->setChecked(m.Setting(UseBaudRate) != 0);
    // The stored rate is shown even while the box is unticked; the edit is then only disabled.
    baud->setText(QString::number(m.Setting(BaudRate)));
    // Needed here because setChecked above does not emit clicked, so BaudRateChecked has not run.
    EnableBaud();
}

void LinLineControls::EnableBaud()
{
    baud->setEnabled(useBaud->isChecked());
}

// Writes the flag at the click without waiting for Store, then lets the edit follow the box. The
// rate itself is not written here.
void LinLineControls::BaudRateChecked(LinModule& m)
{
    m.SetSetting(UseBaudRate, useBaud->isChecked() ? 1 : 0);
    EnableBaud();
}

void LinLineControls::ShowDefaultSample()
{
    // Selects the list item as well as the text, so the highlighted entry and the edit agree even
    // if another percentage was typed before.
    sample->setCurrentIndex(kDefaultSampleItem);
    sample->setEditText(QString::fromLatin1(kDefaultSample));
}

bool LinLineControls::Check(QWidget* parent, const LinModule& m)
{
    const QString point = sample->currentText();
    const long percent = LeadingInteger(point);
    // A text without a leading number parses as 0 and so falls below 20. The limits are inclusive:
    // 20 and 80 pass, 19 and 81 are refused.
    if (point.isEmpty() || percent < 20 || percent > 80) {
        Warn(parent, m, kMessageSampleRange);
        // The default replaces the refused text, but the apply still fails; the user has to
        // confirm again with the new value.
        sample->setEditText(QString::fromLatin1(kDefaultSample));
        return false;
    }
    // An unticked box skips all rate checks, which fits Store: it leaves the stored rate alone in
    // that case.
    if (!useBaud->isChecked())
        return true;
    // No message here, since CLinBaudRateEdit already reports a text that becomes empty.
    if (baud->text().isEmpty())
        return false;
    const int64_t rate = busui::CModuleBaudRateEdit::ValueOf(baud->text());
    // Catches the low values the edit lets through while typing: 99 is refused, 100 accepted.
    if (rate < kRateMin || rate > kRateLimit) {
        baud->setText(QString::fromLatin1(kDefaultRate));
        Warn(parent, m, kMessageRateRange);
        return false;
    }
    // A bit shorter than one sampling period cannot be read.
    const CBPOParamters* record = m.Record();
    // Without a record or a positive sampling frequency there is nothing to compare, so the check
    // is skipped. At 1 MHz a period is 1 µs: a rate of 2000000 has bits of 0.5 µs and is refused,
    // while 1000000 just passes. The rate is at least 100 by now, so the division cannot hit zero.
    // The typed rate stays in the edit.
    if (record && record->m_dSampleFreq > 0 && 1.0 / static_cast<double>(rate) < 1.0 / record->m_dSampleFreq) {
        Warn(parent, m, kMessageRateTooHigh);
        return false;
    }
    return true;
}

// Does no checking of its own; callers run Check first and call this only when it returned true.
void LinLineControls::Store(LinModule& m) const
{
    kCodec.SetFloat(m.settingsBlock, SamplePoint, static_cast<float>(LinSampleOfText(sample->currentText())));
    m.SetSetting(MsbFirst, direction->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(LengthFromId, lengthFromId->isChecked() ? 1 : 0);
    m.SetSetting(ChecksumIncludesId, checksumId->isChecked() ? 1 : 0);
    m.SetSetting(UseBaudRate, useBaud->isChecked() ? 1 : 0);
    // With the box unticked the former rate stays in the settings and reappears at the next Load.
    if (useBaud->isChecked())
        m.SetSetting(BaudRate, busui::CModuleBaudRateEdit::ValueOf(baud->text()));
    m.SetSetting(Channel, busui::SelectedChannel(channel, m.Setting(Channel)));
}

namespace {

// The Pin Assignment and Property groups of the page and the dialog.
QGroupBox* PinGroup(QWidget* parent, const LinLineControls& c, int language)
{
    auto* group = Named(new QGroupBox(Tr(language, "Pin Assignment", "引脚分配", "接腳分配"), parent), 6077);
    auto* g = new QGridLayout(group);
    g->addWidget(Named(new QLabel(Tr(language, " Channel:", " 通道:", " 通道:"), group), 6078), 0, 0);
    // Adding the combo box to this layout moves it from the parent given in Create to the group.
    g->addWidget(c.channel, 0, 1);
    return group;
}

// Only arranges controls that exist already: Create must have filled the struct, whose pointers
// start out null. Each control added becomes a child of the group.
QGroupBox* PropertyGroup(QWidget* parent, const LinLineControls& c, int language)
{
    auto* group = Named(
        new QGroupBox(Tr(language, "Protocol Analyzer Property", "协议分析仪属性", "協議分析儀屬性"), parent), 6079);
    auto* g = new QGridLayout(group);
    g->addWidget(Named(new QLabel(Tr(language, "Percentage Sample:", "采样点百分比:", "取樣點百分比:"), group), 6080),
                 0, 0);
    g->addWidget(c.sample, 0, 1);
    g->addWidget(Named(new QLabel(Tr(language, "Transmission Direction:", "传输方向:", "傳輸方向:"), group), 6081), 1,
                 0);
    g->addWidget(c.direction, 1, 1);
    g->addWidget(c.lengthFromId, 2, 0, 1, 2);
    g->addWidget(c.checksumId, 3, 0, 1, 2);
    g->addWidget(c.useBaud, 4, 0);
    g->addWidget(c.baud, 4, 1);
    g->addWidget(c.range, 5, 1);
    return group;
}

// The ten colours: button, label, text and settings field.
constexpr struct {
    int button, label;
    const char* text;
    const char* simplified;
    const char* traditional;
    // Index used with Setting and SetSetting. Row i belongs to m_colour[i], so loading, storing
    // and building the page all walk this table in the same order.
    int field;
} kColourRows[10] = {
    {1012, 1011, "Break", "间隔", "間隔", BreakColor},
    {6004, 6014, "SYN DEL", "SYN DEL", "SYN DEL", SynDelColor},
    {1023, 6008, "Start", "起始", "起始", StartColor},
    {6005, 6013, "SYN Field", "同步字段", "同步欄位", SynFieldColor},
    {1029, 6010, "Parity", "校验", "同位", ParityColor},
    {1025, 6009, "Stop", "停止", "停止", StopColor},
    {6006, 6012, "ID Bit", "ID 位", "ID 位元", IdColor},
    {1016, 1017, "Data", "数据", "資料", DataColor},
    {6007, 6011, "Checksum", "校验和", "檢查碼", ChecksumColor},
    {6016, 6015, "Wake Up", "唤醒", "喚醒", WakeUpColor},
};

} // namespace

// ---------------------------------------------------------------- setup page

CLINSetupPage1::CLINSetupPage1(LinModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    const int language = busui::HostLanguage(m);
    // Has to come before PinGroup and PropertyGroup, which place the controls made here. Their
    // values are filled in later by OnInitPage.
    m_c.Create(this, m);
    auto* g = new QGridLayout(this);
    g->addWidget(PinGroup(this, m_c, language), 0, 0);
    g->addWidget(PropertyGroup(this, m_c, language), 1, 0);
    auto* colours =
        Named(new QGroupBox(Tr(language, "Protocol Analyzer Color", "协议分析仪颜色", "協議分析儀顏色"), this), 6083);
    auto* cg = new QGridLayout(colours);
    for (int i = 0; i < 10; ++i) {
        const auto& r = kColourRows[i];
        const int line = i / 2, column = 2 * (i % 2);
        cg->addWidget(Named(new QLabel(Tr(language, r.text, r.simplified, r.traditional), colours), r.label), line,
                      column);
        m_colour[i] = Named(new busui::CColorButton(colours), r.button);
        cg->addWidget(m_colour[i], line, column + 1);
    }
    g->addWidget(colours, 2, 0);
    // The empty row below the groups takes the spare height, so the groups keep together at the
    // top.
    g->setRowStretch(3, 1);
}

void CLINSetupPage1::OnInitPage()
{
    m_c.Load(m_module);
    for (int i = 0; i < 10; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColourRows[i].field)));
}

// All line checks run before the first write, so a refused value leaves the colours unsaved too.
// Returning false reports the refusal to the sheet.
bool CLINSetupPage1::OnApply()
{
    if (!m_c.Check(this, m_module))
        return false;
    m_c.Store(m_module);
    for (int i = 0; i < 10; ++i)
        m_module.SetSetting(kColourRows[i].field, m_colour[i]->GetColor());
    return true;
}

void CLINSetupPage1::OnDefaults()
{
    // The settings block takes the defaults at once.
    m_module.ResetSettings();
    // Must follow the reset, since it copies the settings block into the controls.
    m_c.Load(m_module);
    // This and the sample point below change only the controls, whatever the reset block holds;
    // the settings receive them at the next accepted OnApply.
    m_c.checksumId->setChecked(false);
    m_c.ShowDefaultSample();
    for (int i = 0; i < 10; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColourRows[i].field)));
}

// ---------------------------------------------------------------- packet and Data Format pages

namespace {

// LinPacketOptions entries: 0 Break .. 4 Checksum, 7 Parity, 8 Data, 11 Describe, 12 Wake Up.
constexpr busui::PacketRow kPacketRows[9] = {
    {0, "Break", 6017, 6020, 0x75AF4C},      {1, "SYN DEL", 6018, 6021, 0x54B8FE},
    {2, "SYN Field", 1035, 1036, 0xD670DA},  {8, "Data", 1025, 1026, 0x33CC33},
    {3, "ID Bit", 6019, 6022, 0xFF8000},     {7, "Parity", 1031, 1032, 0xCC3299},
    {4, "Checksum", 1033, 1034, 0x868686},   {12, "Wake Up", 1037, 1038, 0x35AC91},
    {11, "Describe", 1017, 1016, 0xFF0505},
};

// The order of these rows is tied to kFormatFields, which names the setting for each row by
// position.
constexpr busui::FormatRow kFormatRows[4] = {
    {"SYN Field", 6077, {6037, 6039, 6054, 6055}},
    {"Data", 6078, {6042, 6056, 6057, 6058}},
    {"ID Bit", 6079, {6043, 6059, 6060, 6061}},
    {"Checksum", 6080, {6044, 6062, 6063, 6065}},
};
// One radix setting per row of kFormatRows, in the same order: SYN Field, Data, ID Bit, Checksum.
// These are not the Ex fields, which the format dialog uses.
constexpr int kFormatFields[4] = {SynFieldRadix, DataRadix, IdRadix, ChecksumRadix};

} // namespace

// Adds no behaviour to the base page; it supplies the row table and the module's list page state.
CPacketItemPage::CPacketItemPage(LinModule& m, const QString& caption)
    : CPacketListPage(caption, m.ListPage(), kPacketRows, 2)
{
}

// Page behaviour comes from the base class; the binding links its controls to RadixActive and the
// four radix settings.
CDataFormat::CDataFormat(LinModule& m, const QString& caption)
    : CGroupFormatPage(caption, 6036, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kFormatFields))
{
}

// ---------------------------------------------------------------- the sheet

CLINSetupSheet::CLINSetupSheet(LinModule& m, QWidget* parent) : CSetupSheet(busui::ModuleText(m, kMessageTitle), parent)
{
    const int language = busui::HostLanguage(m);
    // The order of the AddPage calls fixes the page indexes. The activation hook below relies on
    // Data Format being index 2.
    AddPage(new CLINSetupPage1(m, Tr(language, "Configuration", "配置", "配置")));
    AddPage(new CPacketItemPage(m, Tr(language, "Packet", "数据包", "封包")));
    AddPage(new CDataFormat(m, Tr(language, "Data Format", "数据格式", "資料格式")));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, kMessageOk), busui::ModuleText(m, kMessageCancel),
                   busui::ModuleText(m, kMessageHelp), busui::ModuleText(m, kMessageDefault));
    // The Data Format page has no help of its own.
    SetActivationHook([this](int index) { Button(busui::kIdHelp)->setEnabled(index < 2); });
    // Holds the module by reference, so the module must outlive the sheet. The path is worked out
    // at each request, and false selects the sheet's own help file.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, kMessageCaption, LinHelpPath(m, false)); });
}

// ---------------------------------------------------------------- format dialog

namespace {

// Stop, Wake Up, SYN DEL, Start, Parity and Break have no base of their own.
constexpr busui::ColourRow kFormatDialogRows[10] = {
    {"Break", 1012, 6066, false},    {"SYN DEL", 6004, 6067, false}, {"Start", 1023, 6068, false},
    {"SYN Field", 6005, 6069, true}, {"Parity", 1029, 6070, false},  {"Stop", 1025, 6071, false},
    {"ID Bit", 6006, 6072, true},    {"Data", 1016, 6073, true},     {"Checksum", 6007, 6074, true},
    {"Wake Up", 6016, 6075, false},
};
// Each row's colour field and, for the four with a base, its Ex field (-1 without).
constexpr struct {
    // Parallel to kFormatDialogRows: same order, and ex is a real field exactly where that table
    // has true in its last column. Base(i) is used only for those rows.
    int colour, ex;
} kFormatDialogFields[10] = {
    {BreakColor, -1},   {SynDelColor, -1},         {StartColor, -1},    {SynFieldColor, SynFieldRadixEx},
    {ParityColor, -1},  {StopColor, -1},           {IdColor, IdRadixEx}, {DataColor, DataRadixEx},
    {ChecksumColor, ChecksumRadixEx}, {WakeUpColor, -1},
};

} // namespace

CWizardFormatDlg::CWizardFormatDlg(LinModule& m, QWidget* parent)
    : CColourBaseDialog(Tr(busui::HostLanguage(m), "Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"),
                        kFormatDialogRows, busui::HostLanguage(m), 6045, 6046, 6047, parent, 2),
      m_module(m)
{
    for (int i = 0; i < 10; ++i) {
        const auto& f = kFormatDialogFields[i];
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(f.colour)));
        if (f.ex >= 0) {
            const int64_t base = m.Setting(f.ex);
            // A stored base outside the list falls back to the default entry, so the combo box
            // never gets an index it was not meant to show.
            Base(i)->setCurrentIndex(base >= 0 && base <= busui::kBaseDefault ? static_cast<int>(base)
                                                                               : busui::kBaseDefault);
        }
    }
}

void CWizardFormatDlg::OnOk()
{
    // Straight into the settings: they stay however the setup dialog ends.
    for (int i = 0; i < 10; ++i) {
        const auto& f = kFormatDialogFields[i];
        // currentIndex is -1 when nothing is selected; the lower bound stores 0 instead.
        if (f.ex >= 0)
            m_module.SetSetting(f.ex, std::max(Base(i)->currentIndex(), 0));
        m_module.SetSetting(f.colour, Colour(i)->GetColor());
    }
    accept();
}

// Changes only what the dialog shows. The settings keep their values until OnOk, so cancelling
// after this discards the defaults.
void CWizardFormatDlg::OnDefault()
{
    for (int i = 0; i < 10; ++i) {
        const auto& f = kFormatDialogFields[i];
        Colour(i)->SetColor(DefaultColour(f.colour));
        if (f.ex >= 0)
            Base(i)->setCurrentIndex(busui::kBaseDefault);
    }
}

// ---------------------------------------------------------------- setup dialog

namespace {
// Control ids of the buttons: the constructor creates them under these ids and later finds them
// again through Button.
constexpr int kBack = 6030, kNext = 6032, kOk = 6028, kCancel = 6033, kDefault = 6029, kSettings = 6076;
}

CSetupWizardDlg::CSetupWizardDlg(LinModule& m, int mode, QWidget* parent) : CWizardDialog(parent), m_module(m)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(Tr(language, "PROTOCOL ANALYZER LIN 2.1", "协议分析仪 LIN 2.1", "協議分析儀 LIN 2.1"));
    setFixedSize(600, 420);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, kMessageCaption, LinHelpPath(m_module, true)); });
    auto* picture = new busui::CBitmapStatic(this);
    picture->move(0, 0);
    picture->SetBitmap(busui::BannerImage(600, 60, QStringLiteral("LIN 2.1")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    // The body spans y 66 to 372, between the 60-pixel banner and the buttons at y 380. A further
    // row of controls has to fit into these 306 pixels.
    body->setGeometry(0, 66, 600, 306);
    m_c.Create(body, m);
    auto* g = new QGridLayout(body);
    g->addWidget(PinGroup(body, m_c, language), 0, 0);
    auto* format =
        new QGroupBox(Tr(language, "Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"), body);
    auto* fg = new QGridLayout(format);
    QPushButton* settings = busui::DialogButton(format, Tr(language, "Settings...", "设置...", "設定..."), kSettings);
    fg->addWidget(settings, 0, 0);
    g->addWidget(format, 0, 1);
    g->addWidget(PropertyGroup(body, m_c, language), 1, 0, 1, 2);
    g->setRowStretch(2, 1);

    // All five buttons are created in either mode, because the code below looks up each of them by
    // id. The mode then only hides, moves and picks the default button.
    const struct {
        int id;
        QString text;
        int x;
    } buttons[] = {{kDefault, Tr(language, "Default", "默认", "預設"), 151},
                   {kBack, Tr(language, "Back", "上一步", "上一步"), 237},
                   {kNext, Tr(language, "Next", "下一步", "下一步"), 323},
                   {kCancel, Tr(language, "Cancel", "取消", "取消"), 409},
                   {kOk, Tr(language, "OK", "确定", "確定"), 493}};
    for (const auto& b : buttons)
        busui::DialogButton(this, b.text, b.id)->setGeometry(b.x, 380, 80, 26);
    // Mode 0 is a step in a sequence, with Back and Next and no OK; other modes show the dialog on
    // its own with OK in place of those two.
    if (mode == 0) {
        Button(kOk)->hide();
        Button(kNext)->setDefault(true);
    } else {
        // OK, Cancel and Default at the bottom right.
        Button(kOk)->move(323, 380);
        Button(kCancel)->move(409, 380);
        Button(kDefault)->move(493, 380);
        Button(kBack)->hide();
        Button(kNext)->hide();
        Button(kOk)->setDefault(true);
    }
    connect(Button(kBack), &QPushButton::clicked, this, [this] { Press(busui::kResultBack); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { Press(busui::kResultNext); });
    connect(Button(kOk), &QPushButton::clicked, this, [this] { Press(busui::kResultOk); });
    // Cancel goes straight to reject, without the checks or the store that Press performs.
    connect(Button(kCancel), &QPushButton::clicked, this, [this] { reject(); });
    connect(Button(kDefault), &QPushButton::clicked, this, [this] { SetDefaults(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });
    // Fills the controls once Create has made them. No click handler fires from this, as setting
    // values in code emits no clicked signal.
    m_c.Load(m);
}

// The dialog stays open when a check refuses, so the user can correct the value. Back stores the
// line settings just as Next and OK do.
void CSetupWizardDlg::Press(int code)
{
    if (ValidateAndSave())
        Finish(code);
}

// Runs Check completely before Store, so a refusal changes no setting.
bool CSetupWizardDlg::ValidateAndSave()
{
    if (!m_c.Check(this, m_module))
        return false;
    m_c.Store(m_module);
    return true;
}

void CSetupWizardDlg::SetDefaults()
{
    LinModule& m = m_module;
    // Resets field by field instead of the whole block, which leaves the colours, number bases and
    // ChecksumIncludesId as they are.
    for (int f : {UseBaudRate, LengthFromId, SamplePoint, BaudRate, MsbFirst, Channel})
        kCodec.ResetField(m.settingsBlock, f);
    m_c.Load(m);
    // Load has just selected a channel from the settings; this moves the display to the first
    // entry, or to no selection when the list is empty.
    m_c.channel->setCurrentIndex(m_c.channel->count() ? 0 : -1);
    // Unticked on screen only. The stored option changes when Press next passes the checks and
    // stores the controls.
    m_c.checksumId->setChecked(false);
    m_c.ShowDefaultSample();
}

void CSetupWizardDlg::OnSettings()
{
    // The dialog lives on the stack, so whatever runs it must be finished with it on return. It
    // writes colours and bases itself on its OK, so nothing is copied back here.
    CWizardFormatDlg dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunLinSetupSheet(LinModule& module)
{
    return busui::RunSetupSheet<CLINSetupSheet>(module);
}

// The mode reaches the CSetupWizardDlg constructor, where 0 gives the Back and Next layout and
// other values the OK layout.
int32_t RunLinSetupDialog(LinModule& module, int32_t mode)
{
    return busui::RunSetupWizard<CSetupWizardDlg>(module, mode);
}

// Registers the two entry points for the rest of the module, the sheet first and the dialog
// second. Calling it again just assigns the same pair.
void InstallLinSetup()
{
    LinSetupWindows::Installed() = {&RunLinSetupSheet, &RunLinSetupDialog};
}

} // namespace linmod
