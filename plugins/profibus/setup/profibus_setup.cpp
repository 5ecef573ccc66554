// profibusmod's setup sheet, its pages, the setup dialog and the format dialog.
#include "profibus_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

namespace profibus {

namespace {

using busui::Named;

// Items enter the baud list in this order, so a position here is also a combo box index; kBaud9600
// relies on that.
const char* const kBaudTexts[] = {"110",   "300",   "600",   "1200",   "2400",   "4800",   "9600",
                                  "19200", "38400", "57600", "115200", "230400", "460800", "921600"};
// Position of "9600" in kBaudTexts, counted from 0. An entry inserted before it moves the default
// to another rate unless this number moves too.
constexpr int kBaud9600 = 6;
// Position i names the colour stored in setting SyncColor + i, so the order must match both those
// settings and kColourIds.
const char* const kColourNames[13] = {"Sync", "Start", "SD", "Parity", "Stop", "DA",  "SA",
                                      "FC",   "FCS",   "ED", "SC",     "LE/LER", "Data"};
// The colour buttons of the setup page and the format dialog, Sync .. Data.
constexpr int kColourIds[13] = {19003, 19005, 19007, 19009, 19011, 19013, 19014,
                                19004, 19006, 19008, 19010, 19017, 19018};

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// Takes the default from the same kFields entry that describes the setting, so i must lie in
// 0..12: 0 is Sync, 12 is Data.
uint32_t DefaultColour(int i)
{
    return static_cast<uint32_t>(kFields[SyncColor + i].defaultValue);
}

} // namespace

std::string ProfibusHelpPath(const ProfibusModule& m, bool dialog)
{
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunProfibusSetupSheet), busui::HostLanguage(m),
                                 dialog ? "PROFIBUSModuleEx.chm" : "PROFIBUSModule.chm");
}

// ---------------------------------------------------------------- line controls

void ProfibusLineControls::Create(QWidget* parent, ProfibusModule& module)
{
    // Every widget is a Qt child of parent, which deletes it; the struct only keeps plain
    // pointers. Nothing is placed here: the caller puts the controls into its own grid.
    channel = Named(new busui::CXTipComboBox(parent), 20001);
    order = Named(new QComboBox(parent), 20008);
    inverted = Named(new QCheckBox(QStringLiteral("Data Reverse Decoding"), parent), 20002);
    baud = Named(new busui::CNumericComboBox(parent, new CModuleBaudRateEdit(module)), 20004);
    range = Named(Label(parent, "(Min:1,Max:12000000)"), 20005);
    autoBaud = Named(new QCheckBox(QStringLiteral("Auto"), parent), 20006);
    measured = Named(new QLabel(parent), 20014);
    for (const char* t : kBaudTexts)
        baud->addItem(QString::fromLatin1(t));
    // The item index is the stored BitOrder value: 0 reads the first data bit as the lowest, 1 as
    // the highest.
    order->addItems({QStringLiteral("LSB->MSB"), QStringLiteral("MSB->LSB")});
    // clicked comes from the user, not from setChecked, so Load and Defaults have to bring the
    // visible controls into line themselves. The lambda keeps this and module by reference, so
    // both must stay in place as long as the check box can be clicked.
    QObject::connect(autoBaud, &QCheckBox::clicked, parent, [this, &module] { AutoChanged(module); });
}

void ProfibusLineControls::Load(const ProfibusModule& m)
{
    // The measured label and the baud list share one grid cell. Both start hidden and AutoChanged
    // shows exactly one of them.
    measured->hide();
    baud->hide();
    autoBaud->setChecked(m.Setting(AutoBaud) != 0);
    inverted->setChecked(m.Setting(Inverted) != 0);
    busui::FillChannelList(channel, m.Record(), m.Setting(Channel));
    // The rate goes in as text because a stored rate such as 500000 need not be one of the list's
    // entries.
    baud->setEditText(QString::asprintf("%d", static_cast<int>(m.Setting(BaudRate))));
    busui::SelectIndex(order, m.Setting(BitOrder));
    // Has to come last: with "Auto" on it measures using the channel and the inversion set just
    // above.
    AutoChanged(m);
}

// Swaps the two controls, then measures on the recorded samples when "Auto" is on. The result is
// only displayed; no setting changes here.
void ProfibusLineControls::AutoChanged(const ProfibusModule& m)
{
    const bool on = autoBaud->isChecked();
    measured->setVisible(on);
    baud->setVisible(!on);
    if (!on)
        return;
    // The channel selected in the list (its last entry by number); none measures nothing.
    int64_t rate = 0;
    // Without a record, or when the channel is not found in it, rate stays 0 and the label falls
    // back to its placeholder text.
    if (const CBPOParamters* record = m.Record()) {
        const int index = FindChannelIndex(*record, busui::SelectedChannel(channel, -1));
        if (index >= 0 && record->GetChannel(index))
            rate = MeasureProfibusRate(*record, *record->GetChannel(index), inverted->isChecked());
    }
    // The measurement truncates to whole bits per second: 104 samples a bit at 1 MHz give 9615.38,
    // shown as 9615. It is also capped at 2147483647, so the cast to int cannot overflow.
    measured->setText(rate > 0 ? QString::asprintf("%d", static_cast<int>(rate)) : QStringLiteral("1"));
}

// Changes the controls only; the settings keep their values until Store runs.
void ProfibusLineControls::Defaults()
{
    // An empty channel list gets index -1, no selection, since it has no item 0.
    channel->setCurrentIndex(channel->count() ? 0 : -1);
    baud->setCurrentIndex(kBaud9600);
    // Store reads the edit text, not the list index, so the text is what decides the rate.
    baud->setEditText(QString::fromLatin1(kBaudTexts[kBaud9600]));
    order->setCurrentIndex(0);
    autoBaud->setChecked(false);
    inverted->setChecked(false);
    // setChecked above does not emit clicked, so AutoChanged does not run and the swap back to the
    // baud list is done by hand.
    measured->hide();
    baud->show();
}

void ProfibusLineControls::Store(ProfibusModule& m) const
{
    m.SetSetting(Channel, busui::SelectedChannel(channel, m.Setting(Channel)));
    // The edit keeps its text within 1..12000000 while typing.
    m.SetSetting(BaudRate, std::strtoll(baud->currentText().toLatin1().constData(), nullptr, 10));
    // An index of -1, nothing selected, is stored as 0 as well.
    m.SetSetting(BitOrder, order->currentIndex() == 1 ? 1 : 0);
    // With this set the decoder measures the rate anew on each decode. The hidden baud text is
    // stored all the same, so it is there again when "Auto" is switched off.
    m.SetSetting(AutoBaud, autoBaud->isChecked() ? 1 : 0);
    m.SetSetting(Inverted, inverted->isChecked() ? 1 : 0);
}

// ---------------------------------------------------------------- setup page

CPROFIBUSSetupPage1::CPROFIBUSSetupPage1(ProfibusModule& module, const QString& caption)
    : CSetupPage(caption), m_module(module)
{
    // Must precede the layout code, which uses the pointers it fills in.
    m_c.Create(this, module);
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, "Pin Assignment"), 0, 0);
    g->addWidget(Label(this, "Channel:"), 1, 0);
    g->addWidget(m_c.channel, 1, 1);
    g->addWidget(Label(this, "Protocol Analyzer Property"), 2, 0);
    g->addWidget(Label(this, "Transmission Direction:"), 3, 0);
    g->addWidget(m_c.order, 3, 1);
    g->addWidget(m_c.inverted, 4, 0, 1, 2);
    g->addWidget(Label(this, "Baud Rate:"), 5, 0);
    g->addWidget(m_c.baud, 5, 1);
    g->addWidget(m_c.measured, 5, 1);  // the same place
    g->addWidget(m_c.autoBaud, 5, 2);
    g->addWidget(m_c.range, 6, 1);
    g->addWidget(Label(this, "Protocol Analyzer Color"), 0, 3);
    // Colour i takes row 1 + i beside the line controls, so the thirteen colours fill rows 1 to
    // 13.
    for (int i = 0; i < 13; ++i) {
        g->addWidget(Label(this, kColourNames[i]), 1 + i, 3);
        m_colour[i] = Named(new busui::CColorButton(this), kColourIds[i]);
        g->addWidget(m_colour[i], 1 + i, 4);
    }
    // Row 14, the first one below the last colour, takes the spare height and keeps the rows above
    // together.
    g->setRowStretch(14, 1);
}

void CPROFIBUSSetupPage1::OnInitPage()
{
    for (int i = 0; i < 13; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(SyncColor + i)));
    m_c.Load(m_module);
}

// Writes every control without a check of its own and always reports success, so this page never
// holds the sheet open.
bool CPROFIBUSSetupPage1::OnApply()
{
    m_c.Store(m_module);
    for (int i = 0; i < 13; ++i)
        m_module.SetSetting(SyncColor + i, m_colour[i]->GetColor());
    return true;
}

// Only the widgets go back to their defaults; the module sees them once OnApply runs.
void CPROFIBUSSetupPage1::OnDefaults()
{
    m_c.Defaults();
    for (int i = 0; i < 13; ++i)
        m_colour[i]->SetColor(DefaultColour(i));
}

// ---------------------------------------------------------------- packet and data-format pages

namespace {
// One row more than the colour tables: "Describe" has no colour button on the setup page, so loops
// over 13 colours do not cover this table.
constexpr busui::PacketRow kPacketRows[14] = {
    {0, "Sync", 19014, 19021, 0xAB6EDD},     {1, "Start", 19015, 19022, 0xCCCC66},
    {2, "SD", 19016, 19023, 0x2DBE73},       {3, "Parity", 19017, 19024, 0xCC3299},
    {4, "Stop", 19030, 19031, 0x0000CC},     {5, "DA", 19034, 19035, 0x1D72F9},
    {6, "SA", 19038, 19039, 0xDBB600},       {7, "FC", 19018, 19025, 0x7F7FFF},
    {8, "FCS", 19019, 19026, 0x868686},      {9, "ED", 19020, 19027, 0xB13DFF},
    {10, "SC", 19028, 19029, 0x75AF4C},      {11, "LE/LER", 19032, 19033, 0xFFCC33},
    {12, "Data", 19036, 19037, 0x33CC33},    {13, "Describe", 1065, 1068, 0xFF0202},
};

// Row r edits ProfibusRadix element r (RadixSd + r).
constexpr busui::FormatRow kFormatRows[kGroups] = {
    {"SD:", 20015, {10007, 10008, 10009, 10010}},     {"DA:", 20016, {10011, 10012, 10013, 10014}},
    {"FC:", 20017, {10015, 10016, 10017, 10018}},     {"FCS:", 20023, {10019, 10020, 10021, 10022}},
    {"ED:", 20019, {10023, 10024, 10025, 10026}},     {"SC:", 20020, {10027, 10028, 10029, 10030}},
    {"LE/LER:", 20021, {10031, 10032, 10033, 10034}}, {"Data:", 20022, {10035, 10036, 10037, 10038}},
    {"SA:", 20024, {10039, 10040, 10041, 10042}},
};
} // namespace

// No behaviour is added: the base class works on the module's ListPage() with the rows above.
CPacketItemPage::CPacketItemPage(ProfibusModule& module, const QString& caption)
    : CPacketListPage(caption, module.ListPage(), kPacketRows)
{
}

// The base page knows nothing of the settings and reaches them through these three callbacks: is
// the format active, the base of a row, and store everything. They capture m by reference, so the
// module must outlive the page.
CRuleCustizePage::CRuleCustizePage(ProfibusModule& m, const QString& caption)
    : CGroupFormatPage(caption, 10002, kFormatRows,
                       {[&m] { return m.Setting(RadixActive) != 0; },
                        [&m](int row) { return static_cast<int>(m.Setting(RadixSd + row)); },
                        [&m](bool active, const std::vector<int>& bases) {
                            m.SetSetting(RadixActive, active ? 1 : 0);
                            // bases is indexed unchecked and needs at least kGroups entries. Row r
                            // goes to RadixSd + r, so "SA:", the last row, is element 8.
                            for (int r = 0; r < kGroups; ++r)
                                m.SetSetting(RadixSd + r, bases[static_cast<size_t>(r)]);
                        }})
{
}

// ---------------------------------------------------------------- the sheet

namespace {
const busui::DialogText kPageCaptions[3] = {{"Configuration"}, {"Packet"}, {"Data Format"}};
}

// All three pages edit the same module, each covering its own settings, and are added in the order
// of kPageCaptions.
CPROFIBUSSetupSheet::CPROFIBUSSetupSheet(ProfibusModule& m, QWidget* parent)
    : CSetupSheet(busui::ModuleText(m, 5), parent)
{
    const int language = busui::HostLanguage(m);
    AddPage(new CPROFIBUSSetupPage1(m, kPageCaptions[0].In(language)));
    AddPage(new CPacketItemPage(m, kPageCaptions[1].In(language)));
    AddPage(new CRuleCustizePage(m, kPageCaptions[2].In(language)));
    // Needs the pages added above, as page 0 must exist.
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, 35), busui::ModuleText(m, 38), busui::ModuleText(m, 41),
                   busui::ModuleText(m, 8));
    // The path is worked out when help is asked for, so it follows the host language at that
    // moment.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), ProfibusHelpPath(m, false)); });
}

// ---------------------------------------------------------------- format dialog

namespace {
// Sync, Start, Parity and Stop have no base of their own; the others edit
// ProfibusFormat elements 0..8 in row order (FormatSd + element).
constexpr busui::ColourRow kFormatDialogRows[13] = {
    {"Sync", 19003, 20042, false}, {"Start", 19005, 20043, false}, {"SD", 19007, 20044, true},
    {"Parity", 19009, 20045, false}, {"Stop", 19011, 20046, false}, {"DA", 19013, 20047, true},
    {"SA", 19014, 20048, true},    {"FC", 19004, 20035, true},    {"FCS", 19006, 20036, true},
    {"ED", 19008, 20037, true},    {"SC", 19010, 20038, true},    {"LE/LER", 19017, 20039, true},
    {"Data", 19018, 20040, true},
};
const busui::DialogText kFormatCaption{"Protocol Analyzer Format"};
} // namespace

CFormatSettingsDlg::CFormatSettingsDlg(ProfibusModule& m, QWidget* parent)
    : CColourBaseDialog(kFormatCaption.In(busui::HostLanguage(m)), kFormatDialogRows, busui::HostLanguage(m), 20031,
                        20049, 20050, parent),
      m_module(m)
{
    // Counts only the rows that have a base, so it falls behind i: SD is i = 2 but element 0, DA
    // is 5 and 1, SA 6 and 2, Data 12 and 8. This order differs from ProfibusRadix, where SA is
    // element 8, so indices cannot be carried from one to the other.
    int element = 0;
    for (int i = 0; i < 13; ++i) {
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(SyncColor + i)));
        if (kFormatDialogRows[i].baseActive) {
            const int64_t base = m.Setting(FormatSd + element++);
            // A stored base below 0 or above kBaseDefault is shown as the default entry instead of
            // being used as an index.
            Base(i)->setCurrentIndex(base >= 0 && base <= busui::kBaseDefault ? static_cast<int>(base)
                                                                               : busui::kBaseDefault);
        }
    }
}

void CFormatSettingsDlg::OnOk()
{
    // Straight into the settings: they stay whatever ends the setup dialog.
    int element = 0;
    // Must skip the same rows as the constructor, or the bases would land in their neighbours'
    // settings. A base box with no selection gives -1 and is stored as 0.
    for (int i = 0; i < 13; ++i) {
        m_module.SetSetting(SyncColor + i, Colour(i)->GetColor());
        if (kFormatDialogRows[i].baseActive)
            m_module.SetSetting(FormatSd + element++, std::max(Base(i)->currentIndex(), 0));
    }
    accept();
}

// Resets the widgets alone; closing the dialog without OK leaves the settings as they were.
void CFormatSettingsDlg::OnDefault()
{
    for (int i = 0; i < 13; ++i) {
        Colour(i)->SetColor(DefaultColour(i));
        if (kFormatDialogRows[i].baseActive)
            Base(i)->setCurrentIndex(busui::kBaseDefault);
    }
}

// ---------------------------------------------------------------- setup dialog

namespace {
// Two button sets: the first four ids belong to the stepwise form, the last three to the plain OK
// form. That is why "Default" and "Cancel" each have two ids.
constexpr int kStepDefault = 20027, kBack = 20028, kNext = 20029, kStepCancel = 20030, kOk = 20031,
              kCancel = 20032, kDefault = 20033;
}

CSetupWizardDlg::CSetupWizardDlg(ProfibusModule& m, int mode, QWidget* parent) : CWizardDialog(parent), m_module(m)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::DialogText{"PROTOCOL ANALYZER PROFIBUS"}.In(language));
    // The size is fixed because the parts are placed by absolute coordinates: the body ends at 60
    // + 290 = 350 and the buttons at 360 + 26 = 386.
    setFixedSize(640, 400);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), ProfibusHelpPath(m_module, true)); });
    auto* picture = Named(new busui::CBitmapStatic(this), 20002);
    picture->setGeometry(10, 5, 620, 50);
    picture->SetBitmap(busui::BannerImage(620, 50, QStringLiteral("PROFIBUS")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    body->setGeometry(0, 60, 640, 290);
    m_c.Create(body, m);
    auto* g = new QGridLayout(body);
    g->addWidget(Label(body, "Pin Assignment"), 0, 0);
    g->addWidget(Label(body, "Channel:"), 1, 0);
    g->addWidget(m_c.channel, 1, 1);
    g->addWidget(Label(body, "Protocol Analyzer Format"), 0, 2);
    QPushButton* settings = busui::DialogButton(body, QStringLiteral("Settings..."), 20025);
    g->addWidget(settings, 1, 2);
    g->addWidget(Label(body, "Protocol Analyzer Property"), 2, 0);
    g->addWidget(Label(body, "Transmission Direction:"), 3, 0);
    g->addWidget(m_c.order, 3, 1);
    g->addWidget(m_c.inverted, 4, 0, 1, 2);
    g->addWidget(Label(body, "Baud Rate:"), 5, 0);
    g->addWidget(m_c.baud, 5, 1);
    g->addWidget(m_c.measured, 5, 1);
    g->addWidget(m_c.autoBaud, 5, 2);
    g->addWidget(m_c.range, 6, 1);
    g->setRowStretch(7, 1);

    const struct {
        int id;
        const char* text;
    } buttons[] = {{kStepDefault, "Default"}, {kBack, "Back"}, {kNext, "Next"}, {kStepCancel, "Cancel"},
                   {kOk, "OK"},               {kCancel, "Cancel"}, {kDefault, "Default"}};
    // Seven buttons 82 wide at steps of 89 leave gaps of 7; the last starts at 10 + 6 * 89 = 544
    // and ends at 626, inside the 640 of the window.
    int x = 10;
    for (const auto& b : buttons) {
        // Every button of both sets is created, whatever the mode, so the Button(id) look-ups
        // below find them all.
        busui::DialogButton(this, QString::fromLatin1(b.text), b.id)->setGeometry(x, 360, 82, 26);
        x += 89;
    }
    busui::ShowWizardButtons(mode, {Button(kStepDefault), Button(kBack), Button(kNext), Button(kStepCancel)},
                             {Button(kOk), Button(kCancel), Button(kDefault)});
    // OK, Cancel and Default were laid out as the fifth to seventh button, at x 366, 455 and 544;
    // mode 1 moves that row.
    if (mode == 1)
        busui::MoveButtonRow(Button(kOk), Button(kCancel), Button(kDefault), 360, 330);
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { OnNext(); });
    // OK does the same as Next: it stores and ends with kResultNext, so the caller gets one result
    // for both.
    connect(Button(kOk), &QPushButton::clicked, this, [this] { OnNext(); });
    for (int id : {kStepDefault, kDefault})
        connect(Button(id), &QPushButton::clicked, this, [this] { OnDefault(); });
    // Cancel closes without Store, which drops the edits to the line controls.
    for (int id : {kStepCancel, kCancel})
        connect(Button(id), &QPushButton::clicked, this, [this] { reject(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });
    // Runs once all controls exist. With "Auto" stored as on, this already measures the rate while
    // the dialog is being built.
    m_c.Load(m);
}

// Leaves without Store, so going back discards what was changed in the line controls.
void CSetupWizardDlg::OnBack()
{
    Finish(busui::kResultBack);
}

void CSetupWizardDlg::OnNext()
{
    // Stored before Finish, so the settings are up to date when the dialog's result is delivered.
    m_c.Store(m_module);
    Finish(busui::kResultNext);
}

void CSetupWizardDlg::OnDefault()
{
    // Covers the line controls only; colours and bases have their own Default in the format
    // dialog.
    m_c.Defaults();
}

void CSetupWizardDlg::OnSettings()
{
    // Built anew each time, so it shows what an earlier OK wrote into the settings. Unsaved edits
    // in the line controls are not stored first and stay in this dialog.
    CFormatSettingsDlg dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunProfibusSetupSheet(ProfibusModule& module)
{
    return busui::RunSetupSheet<CPROFIBUSSetupSheet>(module);
}

int32_t RunProfibusSetupDialog(ProfibusModule& module, int32_t mode)
{
    return busui::RunSetupWizard<CSetupWizardDlg>(module, mode);
}

void InstallProfibusSetup()
{
    // Replaces the whole pair at once, so a repeated call leaves the same two functions in place.
    ProfibusSetupWindows::Installed() = {&RunProfibusSetupSheet, &RunProfibusSetupDialog};
}

} // namespace profibus
