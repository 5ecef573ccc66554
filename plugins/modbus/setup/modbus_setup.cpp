// modbusmod's setup sheet, its pages, the setup dialog and the line controls they share.
#include "modbus_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

namespace modbusmod {

namespace {

using busui::Named;

// Suggestions only: the box is editable, and Apply parses whatever text it holds.
const char* const kBaudTexts[] = {"2400", "4800", "9600", "19200", "96000", "192000"};
// This order is shared by kDefaultColours, the colour buttons, the last ten control ids and the
// settings from StartColor on. Moving one entry means moving it in all of them.
const char* const kColourNames[10] = {"Start", "Parity", "Stop", "Header", "Address",
                                      "Function", "Data", "LRC", "CRC", "End"};
constexpr uint32_t kDefaultColours[10] = {0xCCCC66, 0xCC3299, 0x0000CC, 0x2DBE73, 0x1D72F9,
                                          0x6666FF, 0x33CC33, 0xFF9191, 0x868686, 0x0000CC};
// Position of "None parity" in the parity list, which is also the value stored in ParityMode.
constexpr int kNoneParity = 2;

// The six field groups of the format choices: radix field and the dialog's set byte.
constexpr struct {
    // Base of the group, 0 to 3. The sheet's format page and the dialog both write it.
    int radix;
    // 0 makes the dialog show "Default" for the group, whatever radix holds. The sheet's format
    // page does not touch it.
    int formatSet;
} kGroups[6] = {{AddressRadix, AddressFormatSet}, {FunctionRadix, FunctionFormatSet},
                {DataRadix, DataFormatSet},       {LrcRadix, LrcFormatSet},
                {EndRadix, EndFormatSet},         {CrcRadix, CrcFormatSet}};

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// The group's radix, a value outside 0..3 first put back to 2 in the settings.
int GroupRadix(ModbusModule& m, int group)
{
    // Reading can therefore write: a stored 7 becomes 2 in the settings before it is returned. A
    // caller that must be able to cancel has to arrange the restore before it calls this.
    if (!kCodec.InRange(m.Settings(), kGroups[group].radix))
        m.SetSetting(kGroups[group].radix, 2);
    return static_cast<int>(m.Setting(kGroups[group].radix));
}

} // namespace

// The dialog and the sheet have separate help files, and the flag chooses between them.
std::string ModbusHelpPath(const ModbusModule& m, bool dialog)
{
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunModbusSetupSheet), busui::HostLanguage(m),
                                 dialog ? "ModModuleEx.chm" : "ModModule.chm");
}

// ---------------------------------------------------------------- line controls

void ModbusLineControls::Create(QWidget* parent, ModbusModule& module, const int ids[kIdCount])
{
    // ids is read by position: 0 to 11 are the single controls in the order below, 12 to 21 the
    // colour buttons. kPageIds and kDialogIds must both keep to it. The controls are only created
    // here; the caller places them in its own layout.
    channel = Named(new busui::CXTipComboBox(parent), ids[0]);
    mode = Named(new QComboBox(parent), ids[1]);
    parity = Named(new QComboBox(parent), ids[2]);
    stop = Named(new QComboBox(parent), ids[3]);
    baud = Named(new busui::CNumericComboBox(parent), ids[4]);
    baud->Edit()->SetModuleName(module.App().GetAppName());
    // The limits are plain text here, while Apply tests kMinBaudRate and kMaxBaudRate, so a change
    // to those has to be repeated in this label.
    range = Named(Label(parent, "(Min:1200,Max:19200000)"), ids[5]);
    autoBaud = Named(new QCheckBox(QStringLiteral("Auto"), parent), ids[6]);
    measured = Named(new QLabel(parent), ids[7]);
    fixedEnd = Named(new QCheckBox(QStringLiteral("Fixed End Format:0X0D0A"), parent), ids[8]);
    lrc = Named(new QCheckBox(QStringLiteral("LRC Parity"), parent), ids[9]);
    crc = Named(new QCheckBox(QStringLiteral("CRC Parity"), parent), ids[10]);
    inverted = Named(new QCheckBox(QStringLiteral("Data Reverse Decoding"), parent), ids[11]);
    for (int i = 0; i < 10; ++i)
        colour[i] = Named(new busui::CColorButton(parent), ids[12 + i]);
    // The list positions are the stored values: ASCII is 0 and RTU is 1 in TransmissionMode. The
    // same holds for parity and stop bits, so new entries must not be put in between.
    mode->addItems({QStringLiteral("ASCII"), QStringLiteral("RTU")});
    parity->addItems({QStringLiteral("Odd parity"), QStringLiteral("Even parity"), QStringLiteral("None parity")});
    stop->addItems({QStringLiteral("Stop:1Bit"), QStringLiteral("Stop:2Bit")});
    for (const char* t : kBaudTexts)
        baud->addItem(QString::fromLatin1(t));
    // Connected after the lists are filled, because adding entries to an empty combo box selects
    // the first one and would already fire the rules.
    QObject::connect(mode, &QComboBox::currentIndexChanged, parent, [this] { ModeRule(); });
    QObject::connect(parity, &QComboBox::currentIndexChanged, parent, [this] { ParityRule(); });
    // clicked fires for the user but not for setChecked, so Load and Defaults can set the box
    // without starting a measurement.
    QObject::connect(autoBaud, &QCheckBox::clicked, parent, [this, &module] { AutoChanged(module); });
    // A measured rate belongs to one channel, so choosing another while Auto is ticked measures
    // again.
    QObject::connect(channel, &QComboBox::currentIndexChanged, parent, [this, &module] {
        if (autoBaud->isChecked())
            AutoChanged(module);
    });
}

void ModbusLineControls::Load(ModbusModule& m, int64_t selected)
{
    // On the first load Auto is still unticked at this point, so the index changes from filling
    // the list do not start a measurement.
    busui::FillChannelList(channel, m.Record(), selected);
    busui::SelectIndex(parity, m.Setting(ParityMode));
    baud->setEditText(QString::number(m.Setting(BaudRate)));
    for (int i = 0; i < 10; ++i)
        colour[i]->SetColor(static_cast<uint32_t>(m.Setting(StartColor + i)));
    fixedEnd->setChecked(m.Setting(FixedEndFormat) != 0);
    lrc->setChecked(m.Setting(LrcCheck) != 0);
    crc->setChecked(m.Setting(CrcCheck) != 0);
    inverted->setChecked(m.Setting(InvertedLine) != 0);
    autoBaud->setChecked(m.Setting(AutoBaud) != 0);
    // Signals are held back so that ModeRule runs once, by the call below. That call is needed in
    // any case, since setting an index that is already current fires nothing.
    mode->blockSignals(true);
    busui::SelectIndex(mode, m.Setting(TransmissionMode));
    mode->blockSignals(false);
    ModeRule();
    const bool on = m.Setting(AutoBaud) == 1;
    baud->setEnabled(!on);
    // The edit box and the measured label share one grid cell, so exactly one of them may be
    // visible.
    baud->setVisible(!autoBaud->isChecked());
    measured->setVisible(autoBaud->isChecked());
    // Shows the rate stored by the last Apply; nothing is measured on loading.
    measured->setText(autoBaud->isChecked() ? QString::number(m.Setting(DetectedBaudRate)) : QString());
    busui::SelectIndex(stop, m.Setting(TwoStopBits));
    // Called directly because the parity list reports only a changed index: a stored 0 on a list
    // already at 0 would leave the stop list's visibility unset.
    ParityRule();
}

// Sets the controls and leaves storing them to Apply.
void ModbusLineControls::Defaults()
{
    parity->setCurrentIndex(0);
    baud->setEditText(QStringLiteral("19200"));
    // If Auto is still ticked, a change of channel here runs AutoChanged and fills the measured
    // label. The lines that show the edit box and clear the label must therefore come later.
    channel->setCurrentIndex(channel->count() ? 0 : -1);
    for (int i = 0; i < 10; ++i)
        colour[i]->SetColor(kDefaultColours[i]);
    fixedEnd->setChecked(true);
    lrc->setChecked(true);
    crc->setChecked(true);
    inverted->setChecked(false);
    mode->setCurrentIndex(0);
    // Needed when the list was already at ASCII, because the line above then fires no signal.
    ModeRule();
    baud->setVisible(true);
    baud->setEnabled(true);
    measured->setVisible(false);
    measured->clear();
    autoBaud->setChecked(false);
    stop->setCurrentIndex(0);
    ParityRule();
}

void ModbusLineControls::ModeRule()
{
    // Anything but index 1 counts as ASCII, also an empty selection of -1. The LRC and CRC boxes
    // share a place, so one is hidden as the other appears. A hidden box keeps its tick, and Apply
    // still stores it.
    const bool rtu = mode->currentIndex() == 1;
    crc->setVisible(rtu);
    crc->setEnabled(rtu);
    lrc->setVisible(!rtu);
    lrc->setEnabled(!rtu);
    fixedEnd->setEnabled(!rtu);
}

void ModbusLineControls::ParityRule()
{
    // Only the visibility changes. The list keeps its selection, and Apply stores it for the other
    // parities too.
    stop->setVisible(parity->currentIndex() == kNoneParity);
}

// Runs on a click on Auto and on a channel change while Auto is ticked. It swaps the edit box for
// the label and then measures the selected channel.
void ModbusLineControls::AutoChanged(ModbusModule& m)
{
    const bool on = autoBaud->isChecked();
    baud->setEnabled(!on);
    baud->setVisible(!on);
    measured->setVisible(on);
    // The old text may stay in the hidden label, since Apply reads it only while Auto is ticked.
    if (!on)
        return;
    // Stays 0 when there is no record or no channel to measure, and Apply then stores that 0 as
    // the detected rate.
    int64_t shown = 0;
    if (const CBPOParamters* record = m.Record()) {
        // A number missing from the bus falls back to the first channel, which the settings take.
        const int index = FindChannelIndex(*record, busui::SelectedChannel(channel, m.Setting(Channel)));
        // With channel 5 selected and a record that holds only 0 to 3, the index is -1 and entry 0
        // is measured instead.
        const CBPOSubItem* ch = record->GetChannel(index >= 0 ? index : 0);
        // This write happens before any Apply. The sheet and the dialog undo it on Cancel through
        // RestoreOnCancel.
        if (ch && index < 0)
            m.SetSetting(Channel, ch->m_nChannel);
        // The inversion comes from the check box and not from the settings, because the user may
        // have changed it without applying.
        if (ch)
            shown = MeasureModbusBaud(m, *record, *ch, inverted->isChecked());
    }
    // The label is also the storage for the result: Apply parses this text back into
    // DetectedBaudRate.
    measured->setText(QString::number(shown));
}

// Copies the controls into the settings one by one. It returns false only for a baud rate out of
// range with warn set. Channel and parity are already stored by then, and the settings after the
// rate are not.
bool ModbusLineControls::Apply(ModbusModule& m, QWidget* parent, bool warn) const
{
    m.SetSetting(Channel, busui::SelectedChannel(channel, m.Setting(Channel)));
    m.SetSetting(ParityMode, parity->currentIndex() < 0 ? 0 : parity->currentIndex());
    // Parsing stops at the first character that is no digit, so "9600x" gives 9600. Empty text
    // gives 0, which is below the minimum, and a number too long for the type is clamped to its
    // largest value, which is above the maximum.
    const long long typed = std::strtoll(baud->currentText().toLatin1().constData(), nullptr, 10);
    // Without warn a bad rate is skipped silently: the old BaudRate stays, the remaining settings
    // are stored and the result is true. The edit box is tested even while Auto hides it.
    if (typed < kMinBaudRate || typed > kMaxBaudRate) {
        if (warn) {
            busui::WarnById(parent, m, kBaudRangeMessage);
            baud->setEditText(QStringLiteral("19200"));
            return false;
        }
    } else {
        m.SetSetting(BaudRate, typed);
    }
    m.SetSetting(TwoStopBits, stop->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(FixedEndFormat, fixedEnd->isChecked() ? 1 : 0);
    m.SetSetting(LrcCheck, lrc->isChecked() ? 1 : 0);
    m.SetSetting(CrcCheck, crc->isChecked() ? 1 : 0);
    m.SetSetting(InvertedLine, inverted->isChecked() ? 1 : 0);
    m.SetSetting(TransmissionMode, mode->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(AutoBaud, autoBaud->isChecked() ? 1 : 0);
    // With Auto off the previously detected rate is left in the settings.
    if (autoBaud->isChecked())
        m.SetSetting(DetectedBaudRate, std::strtoll(measured->text().toLatin1().constData(), nullptr, 10));
    for (int i = 0; i < 10; ++i)
        m.SetSetting(StartColor + i, colour[i]->GetColor());
    return true;
}

// ---------------------------------------------------------------- setup page

namespace {
// Same positions as in Create: the first twelve are the single controls, then the ten colours from
// Start (1002) to End (7018).
constexpr int kPageIds[ModbusLineControls::kIdCount] = {6001, 1009, 1007, 1105, 6007, 1089, 1017, 1015,
                                                        7019, 7017, 1010, 1012, 1002, 1001, 1008, 7010,
                                                        7012, 7014, 1003, 7016, 1004, 7018};
}

CSetupPage::CSetupPage(ModbusModule& module, const QString& caption)
    : busui::CSetupPage(caption), m_module(module)
{
    // Must come first, since the layout below places the controls this creates.
    m_c.Create(this, module, kPageIds);
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, "Pin Assignment"), 0, 0);
    g->addWidget(Label(this, "Channel:"), 1, 0);
    g->addWidget(m_c.channel, 1, 1);
    g->addWidget(Label(this, "Protocol Analyzer Property"), 2, 0);
    g->addWidget(Label(this, "Mode:"), 3, 0);
    g->addWidget(m_c.mode, 3, 1);
    g->addWidget(Label(this, "Parity:"), 4, 0);
    g->addWidget(m_c.parity, 4, 1);
    g->addWidget(m_c.stop, 4, 2);
    g->addWidget(Label(this, "Baud Rate:"), 5, 0);
    g->addWidget(m_c.baud, 5, 1);
    // Auto decides which of the two is visible.
    g->addWidget(m_c.measured, 5, 1);  // the same place
    g->addWidget(m_c.autoBaud, 5, 2);
    g->addWidget(m_c.range, 6, 1);
    g->addWidget(m_c.fixedEnd, 7, 0, 1, 2);
    g->addWidget(m_c.lrc, 8, 0);
    // ModeRule shows this one for RTU and the LRC box for ASCII.
    g->addWidget(m_c.crc, 8, 0);  // the same place
    g->addWidget(m_c.inverted, 9, 0, 1, 2);
    g->addWidget(Label(this, "Protocol Analyzer Color"), 0, 3);
    for (int i = 0; i < 10; ++i) {
        g->addWidget(Label(this, kColourNames[i]), 1 + i, 3);
        g->addWidget(m_c.colour[i], 1 + i, 4);
    }
}

void CSetupPage::OnInitPage()
{
    m_c.Load(m_module, m_module.Setting(Channel));
}

bool CSetupPage::OnApply()
{
    // With warnings on, a bad baud rate is reported and the false result goes back to the sheet.
    return m_c.Apply(m_module, this, true);
}

void CSetupPage::OnDefaults()
{
    m_c.Defaults();
}

// ---------------------------------------------------------------- packet page

namespace {
// Entries of the module's packet page: 0 Parity, 1 Header, 2 Address, 3 Function,
// 4 Data, 5 LRC, 6 CRC, 7 End, 8 Describe, 13 Start, 14 Stop.
constexpr busui::PacketRow kPacketRows[] = {
    {13, "Start", 7000, 1002, 0xCCCC66},   {0, "Parity", 1000, 1001, 0xCC3299},
    {14, "Stop", 7002, 7007, 0x0000CC},    {1, "Header", 7011, 7010, 0x2DBE73},
    {2, "Address", 7013, 7012, 0x1D72F9},  {3, "Function", 7015, 7014, 0x6666FF},
    {4, "Data", 7003, 1003, 0x33CC33},     {5, "LRC", 7017, 7016, 0xFF9191},
    {6, "CRC", 7004, 1004, 0x868686},      {7, "End", 7019, 7018, 0x0000CC},
    {8, "Describe", 7021, 7020, 0xFF0505},
};

// The row number is used as index into kGroups, both for reading and for storing, so the rows must
// stay in its order, with End before CRC.
constexpr busui::FormatRow kFormatRows[6] = {
    {"Address:", 1071, {1014, 1015, 1016, 1018}}, {"Function:", 1072, {1019, 1020, 1021, 1022}},
    {"Data:", 1073, {1023, 1024, 1025, 1026}},    {"LRC:", 1074, {1027, 1028, 1029, 1030}},
    {"End:", 1075, {1031, 1032, 1033, 1034}},     {"CRC:", 1076, {1035, 1036, 1037, 1038}},
};
} // namespace

CPacketitemPage::CPacketitemPage(ModbusModule& module, const QString& caption)
    : CPacketListPage(caption, module.ListPage(), kPacketRows)
{
}

// The page reaches the settings through three callbacks: whether custom formats are active, the
// radix of a row, and storing the result. They hold the module by reference, so it must outlive
// the page.
DataFormat::DataFormat(ModbusModule& m, const QString& caption)
    : CGroupFormatPage(caption, 1017, kFormatRows,
                       {[&m] { return m.Setting(CustomFormat) != 0; }, [&m](int row) { return GroupRadix(m, row); },
                        [&m](bool active, const std::vector<int>& bases) {
                            // The six radices are stored even when active is false, so the choices
                            // are still there when custom formats are turned on again. bases must
                            // hold at least six entries.
                            m.SetSetting(CustomFormat, active ? 1 : 0);
                            for (int i = 0; i < 6; ++i)
                                m.SetSetting(kGroups[i].radix, bases[static_cast<size_t>(i)]);
                        }})
{
}

// ---------------------------------------------------------------- the sheet

namespace {
// In the order in which the sheet adds its pages.
const busui::DialogText kPageCaptions[3] = {{"Configuration"}, {"Packet"}, {"Data Format"}};
}

CMODSheet::CMODSheet(ModbusModule& m, QWidget* parent) : CSetupSheet(busui::ModuleText(m, 47), parent)
{
    const int language = busui::HostLanguage(m);
    AddPage(new CSetupPage(m, kPageCaptions[0].In(language)));
    AddPage(new CPacketitemPage(m, kPageCaptions[1].In(language)));
    AddPage(new DataFormat(m, kPageCaptions[2].In(language)));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, 26), busui::ModuleText(m, 29), busui::ModuleText(m, 32),
                   busui::ModuleText(m, 17));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), ModbusHelpPath(m, false)); });
    // Pages write directly into the live settings, and AutoChanged does so even before an Apply.
    // This puts the block back when the sheet is cancelled.
    busui::RestoreOnCancel(this, m.Settings(), kSettingsSize, busui::kIdCancel);
}

// ---------------------------------------------------------------- the dialog

namespace {
// The dialog's own ids for the same controls, in the order Create expects.
constexpr int kDialogIds[ModbusLineControls::kIdCount] = {1052, 1053, 1054, 1105, 1055, 1040, 1056, 1039,
                                                          1057, 1059, 1058, 1060, 1061, 1066, 1069, 1064,
                                                          1062, 1067, 1070, 1065, 1063, 1068};
// The format list of each colour row: a group (0..5) or -1 for the fixed "Default".
constexpr struct {
    // Id of the format list in that colour row.
    int id;
    // Index into kGroups and m_groups. The rows follow the colour order, which ends with CRC and
    // End, while the groups end with End and CRC. That is why the last two rows hold 5 and 4.
    int group;
} kRowFormats[10] = {{1018, -1}, {1023, -1}, {1026, -1}, {1021, -1}, {1019, 0},
                     {1024, 1},  {1027, 2},  {1022, 3},  {1020, 5},  {1025, 4}};
constexpr int kOk = 1028, kDefault = 1029, kBack = 1030, kNext = 1031, kCancel = 1032;
} // namespace

CSetupWizardDlg::CSetupWizardDlg(ModbusModule& m, QWidget* parent)
    : CWizardDialog(parent), m_module(m), m_channel(m.Setting(Channel))
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::DialogText{"PROTOCOL ANALYZER ModBus"}.In(language));
    setFixedSize(600, 425);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), ModbusHelpPath(m_module, true)); });
    auto* body = new QWidget(this);
    // The controls take the upper 375 pixels, and the buttons sit below them at 385.
    body->setGeometry(0, 0, 600, 375);
    m_c.Create(body, m, kDialogIds);
    auto* g = new QGridLayout(body);
    g->addWidget(Label(body, "Pin Assignment"), 0, 0, 1, 2);
    g->addWidget(Label(body, "Channel:"), 1, 0);
    g->addWidget(m_c.channel, 1, 1);
    g->addWidget(Label(body, "Protocol Analyzer Property"), 2, 0, 1, 2);
    g->addWidget(Label(body, "Mode:"), 3, 0);
    g->addWidget(m_c.mode, 3, 1);
    g->addWidget(Label(body, "Parity:"), 4, 0);
    g->addWidget(m_c.parity, 4, 1);
    g->addWidget(m_c.stop, 5, 1);
    g->addWidget(Label(body, "Baud Rate:"), 6, 0);
    g->addWidget(m_c.baud, 6, 1);
    g->addWidget(m_c.measured, 6, 1);
    g->addWidget(m_c.range, 7, 0, 1, 2, Qt::AlignRight);
    g->addWidget(m_c.autoBaud, 8, 0);
    g->addWidget(m_c.fixedEnd, 9, 0, 1, 2);
    g->addWidget(m_c.lrc, 10, 0, 1, 2);
    g->addWidget(m_c.crc, 10, 0, 1, 2);
    g->addWidget(m_c.inverted, 11, 0, 1, 2);
    g->setColumnMinimumWidth(2, 12);
    g->addWidget(Label(body, "Protocol Analyzer Format"), 0, 3, 1, 3);
    g->addWidget(Label(body, "Item"), 1, 3);
    g->addWidget(Label(body, "Color"), 1, 4);
    g->addWidget(Label(body, "Data Format"), 1, 5);
    for (int i = 0; i < 10; ++i) {
        g->addWidget(Label(body, kColourNames[i]), 2 + i, 3);
        g->addWidget(m_c.colour[i], 2 + i, 4);
        auto* list = Named(new QComboBox(body), kRowFormats[i].id);
        // A fixed list is not entered in m_groups, so Press and OnDefault leave it alone. The
        // other rows name each group from 0 to 5 once, which fills every pointer that later code
        // uses.
        if (kRowFormats[i].group < 0) {
            busui::FixBaseList(list, language);
        } else {
            busui::FillBaseList(list, language);
            m_groups[kRowFormats[i].group] = list;
        }
        g->addWidget(list, 2 + i, 5);
    }

    // OK and Default start at the same x. Either OK is hidden, or MoveButtonRow lays out the row
    // anew.
    const struct {
        int id;
        const char* text;
        int x;
    } buttons[] = {{kOk, "OK", 90}, {kDefault, "Default", 90}, {kBack, "Back", 190}, {kNext, "Next", 290},
                   {kCancel, "Cancel", 390}};
    for (const auto& b : buttons)
        busui::DialogButton(this, QString::fromLatin1(b.text), b.id)->setGeometry(b.x, 385, 90, 26);
    // Any value but 0 gives a dialog on its own with OK, Cancel and Default. With 0 it is a step
    // in a chain, with Back and Next in place of OK.
    if (m.Setting(WizardMode) != 0) {
        busui::MoveButtonRow(Button(kOk), Button(kCancel), Button(kDefault), 385, 290);
        Button(kBack)->hide();
        Button(kNext)->hide();
    } else {
        Button(kOk)->hide();
        Button(kBack)->show();
        Button(kNext)->show();
    }
    connect(Button(kOk), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(kDefault), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(kCancel), &QPushButton::clicked, this, [this] { reject(); });

    // Cancel stores nothing, also not the channel "Auto" fell back to.
    busui::RestoreOnCancel(this, m.Settings(), kSettingsSize, busui::kResultCancel);
    m_c.Load(m, m_channel);
    // Must follow RestoreOnCancel, because GroupRadix may correct a stored radix. A group with its
    // set byte at 0 shows "Default" and its radix is not looked at. Otherwise the radix is used
    // directly as list position.
    for (int group = 0; group < 6; ++group)
        m_groups[group]->setCurrentIndex(m.Setting(kGroups[group].formatSet) == 0 ? busui::kBaseDefault
                                                                                 : GroupRadix(m, group));
}

// Stores the dialog and closes it with result. When Apply refuses the baud rate, the dialog stays
// open and the formats are not stored.
void CSetupWizardDlg::Press(int result, bool warn)
{
    ModbusModule& m = m_module;
    if (!m_c.Apply(m, this, warn))
        return;
    for (int group = 0; group < 6; ++group) {
        const int chosen = m_groups[group]->currentIndex();
        // The radix is not touched here, so an earlier choice survives a switch to "Default". An
        // empty selection is treated the same way.
        if (chosen < 0 || chosen == busui::kBaseDefault) {
            m.SetSetting(kGroups[group].formatSet, 0);
        } else {
            m.SetSetting(kGroups[group].formatSet, 1);
            // The position is the radix: choosing entry 1 stores 1 here and 1 in the set byte.
            m.SetSetting(kGroups[group].radix, chosen);
        }
    }
    Finish(result);
}

// Changes the controls alone. The settings keep their format choices until Press stores the lists.
void CSetupWizardDlg::OnDefault()
{
    m_c.Defaults();
    for (QComboBox* list : m_groups)
        list->setCurrentIndex(busui::kBaseDefault);
}

// ---------------------------------------------------------------- installation

int32_t RunModbusSetupSheet(ModbusModule& module)
{
    return busui::RunSetupSheet<CMODSheet>(module);
}

int32_t RunModbusSetupDialog(ModbusModule& module, int32_t)
{
    // Qt ends the process when a widget is created without a QApplication, so this has to be
    // tested before the dialog is built. The caller sees a cancel.
    if (!busui::HaveWidgetApplication())
        return busui::kResultCancel;
    CSetupWizardDlg dialog(module, QApplication::activeWindow());
    dialog.exec();
    // The answer is taken from the dialog's own result and not from what exec returns, which is
    // ignored.
    return dialog.Result();
}

void InstallModbusSetup()
{
    // The order matters: the sheet comes first and the dialog second.
    ModbusSetupWindows::Installed() = {&RunModbusSetupSheet, &RunModbusSetupDialog};
}

} // namespace modbusmod
