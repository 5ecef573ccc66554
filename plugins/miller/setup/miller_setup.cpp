// millermod's setup sheet and its pages.
#include "miller_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <cstdlib>

#include "busmodule/time_text.h"
#include "platform/c_number.h"

namespace millermod {

namespace {

// The decimal control id becomes the object name, which is how CSetupWizardDlg::Button finds a
// button again. Returning the pointer lets the call wrap a new expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

int Language(const MillerModule& m)
{
    // Language 0 is used while no record is attached.
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const MillerModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

// The number before the first character that is neither a digit nor '.', and the rest.
void SplitValue(const std::string& text, std::string& number, std::string& unit)
{
    // "100us" becomes "100" and "us"; "100" leaves the unit empty, and "us" leaves the number
    // empty. Whether the number is well formed is not checked here, so "1.2.3ms" gives "1.2.3".
    // The cast matters because isdigit is undefined for negative char values.
    size_t i = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        ++i;
    number = text.substr(0, i);
    unit = text.substr(i);
}

// In the order Start, Data, Parity, Stop, which the colour buttons and the setting lists in Load
// and Apply follow too.
constexpr uint32_t kColourDefaults[4] = {0xCCCC66, 0x33CC33, 0xCC3299, 0x0000CC};
// Packet page entries and the option words they edit (Error, item 4, has no control).
constexpr int kPacketItems[5] = {0, 1, 2, 3, 5};
// Runs parallel to kPacketItems, so the last colour belongs to option word 5 (Describe), not to
// word 4.
constexpr uint32_t kPacketDefaults[5] = {0xCCCC66, 0x33CC33, 0xCC3299, 0x0000CC, 0xFF0505};

} // namespace

// ---------------------------------------------------------------- shared controls

void MillerLineControls::Create(QWidget* parent, MillerModule&, const int ids[11], QGridLayout* g, int row, bool dialog)
{
    // ids holds the channel, length, stop, clock, start, parity and inaccuracy controls in that
    // order, then the four colour buttons from index 7. The controls are created on parent, and
    // adding them to a group's layout moves them under that group box, which then owns them.
    channel = Named(new busui::CXTipComboBox(parent), ids[0]);
    length = Named(new QLineEdit(parent), ids[1]);
    stop = Named(new QComboBox(parent), ids[2]);
    // Filled once here, as the texts are fixed; the entry's index is the StopOption value. The
    // start, parity and inaccuracy lists are filled in Load, which clears them first and so can
    // run again.
    stop->addItems({QStringLiteral("Stop"), QStringLiteral("None Stop")});
    clock = Named(new QLineEdit(parent), ids[3]);
    busui::TakeWholeNumber(length);
    busui::TakeDecimalNumber(clock);  // a time with its unit
    start = Named(new QComboBox(parent), ids[4]);
    parity = Named(new QComboBox(parent), ids[5]);
    inaccuracy = Named(new QComboBox(parent), ids[6]);

    auto* pins = new QGroupBox(QStringLiteral("Pin Assignment"), parent);
    auto* pg = new QGridLayout(pins);
    pg->addWidget(Label(pins, "Channel:"), 0, 0);
    pg->addWidget(channel, 0, 1);

    auto* property = new QGroupBox(QStringLiteral("Protocol Analyzer Property"), parent);
    auto* qg = new QGridLayout(property);
    int r = 0;
    // Puts a label and its control on row r and then moves r on, so the order of the calls is the
    // order on screen.
    auto add = [&](const char* label, QWidget* w) {
        qg->addWidget(Label(property, label), r, 0);
        qg->addWidget(w, r++, 1);
    };
    add("Data Length:", length);
    add("Stop Bit:", stop);
    add("Bit Clock:", clock);
    add("Start Bit:", start);
    add("Parity Check:", parity);
    add("Inaccuracy Rate:", inaccuracy);

    auto* colours = new QGroupBox(dialog ? QStringLiteral("Protocol Analyzer Format") : QStringLiteral("Protocol Analyzer Color"), parent);
    // Kept as a member because the wizard dialog later adds its format lists to this grid, in
    // column 2.
    formats = new QGridLayout(colours);
    firstColourRow = 0;
    if (dialog) {
        formats->addWidget(Label(colours, "Item"), 0, 0);
        formats->addWidget(Label(colours, "Color"), 0, 1);
        formats->addWidget(Label(colours, "Data Format"), 0, 2);
        // The heading takes row 0 in the dialog, so the colours move down by one. Code adding to
        // this grid has to count from firstColourRow.
        firstColourRow = 1;
    }
    const char* names[4] = {"Start", "Data", "Parity", "Stop"};
    for (int i = 0; i < 4; ++i) {
        colour[i] = Named(new busui::CColorButton(parent), ids[7 + i]);
        formats->addWidget(Label(colours, names[i]), firstColourRow + i, 0);
        formats->addWidget(colour[i], firstColourRow + i, 1);
    }
    // The three groups take two grid rows. With row = 1 in the dialog they fill rows 1 and 2,
    // between the banner at 0 and the buttons at 3.
    g->addWidget(pins, row, 0, 1, 2);
    g->addWidget(property, row + 1, 0);
    g->addWidget(colours, row + 1, 1);
}

// Shows a time limited to between 1 and 65535 sample periods: at 1 MHz that is 1 us to 65.535 ms.
// Without a known frequency both limits are 0, which avoids dividing by zero.
void MillerLineControls::ShowBitClock(double b)
{
    const double p = frequency > 0 ? 1.0 / frequency : 0, L = frequency > 0 ? 65535 / frequency : 0;
    clock->setText(QString::fromStdString(timetext::FormatTimeForm(b < p ? p : b > L ? L : b).Text()));
}

void MillerLineControls::Load(MillerModule& m)
{
    // Taken first, since ShowBitClock at the end of Load and the later clock check both work from
    // this copy.
    frequency = m.Record() ? m.Record()->m_dSampleFreq : 0;
    channel->clear();
    int chosen = 0;
    if (const CBPOParamters* r = m.Record())
        for (int i = 0; i < r->GetChannelCount(); ++i)
            if (const CBPOSubItem* c = r->GetChannel(i)) {
                // count() is the index the next item will get. The loop index would not do, as
                // missing subitems are skipped. With channels 4 and 6 listed and 6 saved, count()
                // is 1 when 6 is reached, so entry 1 is chosen. A saved channel that is not in the
                // record leaves entry 0.
                if (c->m_nChannel == m.Setting(Channel))
                    chosen = channel->count();
                // The channel number travels as item data, and Apply stores that rather than the
                // list index.
                channel->addItem(QString::fromStdString(c->m_strName), c->m_nChannel);
            }
    channel->setCurrentIndex(chosen);
    start->clear();
    start->addItems({QStringLiteral("0"), QStringLiteral("1")});
    start->setCurrentIndex(static_cast<int>(m.Setting(StartBit)));
    parity->clear();
    // The order of these texts defines the stored Parity value: the index is saved and restored as
    // it is.
    for (int id : {44, 47, 59})
        parity->addItem(Text(m, id));
    parity->setCurrentIndex(static_cast<int>(m.Setting(Parity)));
    inaccuracy->clear();
    inaccuracy->addItems({QStringLiteral("5%"), QStringLiteral("10%"), QStringLiteral("15%")});
    inaccuracy->setCurrentIndex(static_cast<int>(m.Setting(InaccuracyIndex)));
    stop->setCurrentIndex(static_cast<int>(m.Setting(StopOption)));
    const int colours[4] = {StartColour, DataColour, ParityColour, StopColour};
    for (int i = 0; i < 4; ++i)
        colour[i]->SetColor(static_cast<uint32_t>(m.Setting(colours[i])));
    length->setText(QString::number(m.Setting(DataLength)));
    ShowBitClock(m.Number(BitTime));
}

void MillerLineControls::OnBitClockChange(MillerModule& m, QWidget* parent)
{
    // Runs on textEdited, which setText does not emit, so putting in "100us" does not call it
    // again. Only single characters are judged; a value without a unit or out of range is left for
    // CheckBitClock, since the user may still be typing. It returns at the first bad character,
    // giving one message per edit.
    for (QChar c : clock->text())
        if (!c.isDigit() && !QStringLiteral(".mnsu").contains(c)) {
            busui::ShowSetupMessage(parent, kMessageCaption, m.LoadStringById(77));
            clock->setText(QStringLiteral("100us"));
            return;
        }
}

bool MillerLineControls::CheckBitClock(MillerModule& m, QWidget* parent)
{
    std::string number, unit;
    SplitValue(clock->text().toStdString(), number, unit);
    const std::string best = m.LoadStringById(38);
    // A bare number is refused instead of being given a default unit: "100" brings up the message
    // and is replaced by "100us".
    if (unit.empty()) {
        busui::ShowSetupMessage(parent, kMessageCaption, best + "100us!");
        clock->setText(QStringLiteral("100us"));
        return false;
    }
    const double seconds = timetext::ScaleTimeUnit(plat::StrtodC(number.c_str(), nullptr), unit);
    if (timetext::TimeWithinSamples(seconds, frequency, 1, 65535))
        return true;
    // Picks the nearer limit as the proposal. At 1 MHz, 70ms is 70000 samples, so 65535 periods
    // are offered, that is 65.535 ms; a value below one sample gets one period, 1 us.
    const int64_t w = timetext::SamplesForTime(seconds, frequency);
    const double p = frequency > 0 ? 1.0 / frequency : 0;
    const timetext::TimeForm proposal = timetext::FormatTimeForm(w < 1 ? p : 65535 * p);
    busui::ShowSetupMessage(parent, kMessageCaption, best + proposal.Text() + "!");
    clock->setText(QString::fromStdString(proposal.Text()));
    // False even though the field now holds a valid time: the user sees the proposal and has to
    // confirm again.
    return false;
}

long MillerLineControls::Length() const
{
    // The dialog reads a whole number and the settings page a decimal one cut to its whole part,
    // so "8.7" is 8 either way. An empty field reads as 0, which Check refuses.
    const std::string t = length->text().toStdString();
    return lengthAsInteger ? std::strtol(t.c_str(), nullptr, 10) : static_cast<long>(plat::StrtodC(t.c_str(), nullptr));
}

bool MillerLineControls::Check(MillerModule& m, QWidget* parent)
{
    // The result is kept rather than returned, so the data length is tested as well and one
    // confirmation can report both fields.
    bool ok = CheckBitClock(m, parent);
    const long n = Length();
    if (n < 1 || n > 65535) {
        busui::ShowSetupMessage(parent, kMessageCaption, m.LoadStringById(41));
        length->setText(QStringLiteral("8"));
        ok = false;
    }
    return ok;
}

void MillerLineControls::Apply(MillerModule& m)
{
    // Does no checking of its own, so callers run Check first. The order matches the colour
    // buttons.
    const int colours[4] = {StartColour, DataColour, ParityColour, StopColour};
    for (int i = 0; i < 4; ++i)
        m.SetSetting(colours[i], colour[i]->GetColor());
    // An empty channel list has index -1; the saved channel is then left alone.
    if (channel->currentIndex() >= 0)
        m.SetSetting(Channel, channel->currentData().toInt());
    // An index of -1, meaning no selection, is stored as 0 here and in the next two settings.
    m.SetSetting(StartBit, std::max(start->currentIndex(), 0));
    m.SetSetting(StopOption, std::max(stop->currentIndex(), 0));
    m.SetSetting(Parity, std::max(parity->currentIndex(), 0));
    const int i = inaccuracy->currentIndex();
    // The tolerance and its list index are written as a pair and must stay in step: 0 is 5%, 2 is
    // 15%, and anything else, including no selection, becomes 10% with index 1.
    m.SetNumber(Tolerance, i == 0 ? 0.05 : i == 2 ? 0.15 : 0.1);
    m.SetSetting(InaccuracyIndex, i == 0 || i == 2 ? i : 1);
    m.SetSetting(DataLength, Length());
    std::string number, unit;
    SplitValue(clock->text().toStdString(), number, unit);
    m.SetNumber(BitTime, timetext::ScaleTimeUnit(plat::StrtodC(number.c_str(), nullptr), unit));
}

void MillerLineControls::Defaults()
{
    // -1 clears the selection when the record offered no channels.
    channel->setCurrentIndex(channel->count() > 0 ? 0 : -1);
    start->setCurrentIndex(1);
    inaccuracy->setCurrentIndex(1);
    parity->setCurrentIndex(0);
    stop->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i)
        colour[i]->SetColor(kColourDefaults[i]);
    // Only the controls: the block's data length changes on OK (or Next).
    length->setText(QStringLiteral("8"));
    // 0.0001 s is 100 us, but it passes through the sample limits: at 5 kHz one period is 200 us,
    // and that is shown instead. Load must have set the frequency before.
    ShowBitClock(0.0001);
}

// ---------------------------------------------------------------- settings page

namespace {
// Both lists follow the order Create expects. Some ids, such as 17004, occur in both, which does
// no harm because each window holds its own controls.
constexpr int kPageIds[11] = {17004, 17006, 17028, 17005, 17010, 17009, 17015, 17016, 17017, 17018, 17027};
constexpr int kDialogIds[11] = {17004, 17049, 17050, 17051, 17010, 17009, 17015, 17054, 17055, 17056, 17057};
} // namespace

CSettingPage::CSettingPage(MillerModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    m_c.Create(this, m, kPageIds, new QGridLayout(this), 0, false);
    // Connected to user edits only, so the texts set by Load and Defaults do not pass through the
    // character check.
    connect(m_c.clock, &QLineEdit::textEdited, this, [this] { m_c.OnBitClockChange(m_module, this); });
}

void CSettingPage::OnInitPage()
{
    m_c.Load(m_module);
}

bool CSettingPage::OnApply()
{
    // Nothing is written to the module when a field fails, so a refused page leaves the settings
    // as they were.
    if (!m_c.Check(m_module, this))
        return false;
    m_c.Apply(m_module);
    return true;
}

void CSettingPage::OnDefaults()
{
    m_c.Defaults();
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(MillerModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, "Item"), 0, 0);
    g->addWidget(Label(this, "Color"), 0, 1);
    const char* names[5] = {"Start", "Data", "Parity", "Stop", "Describe"};
    // Ids in the order of names, one check box and one colour button for each row; row 0 of the
    // grid is the heading.
    const int boxes[5] = {17018, 9015, 17016, 17021, 17023}, buttons[5] = {17020, 10046, 17019, 17022, 17024};
    for (int i = 0; i < 5; ++i) {
        m_shown[i] = Named(new QCheckBox(QString::fromLatin1(names[i]), this), boxes[i]);
        m_colour[i] = Named(new busui::CColorButton(this), buttons[i]);
        g->addWidget(m_shown[i], i + 1, 0);
        g->addWidget(m_colour[i], i + 1, 1);
    }
}

void CPacketItemPage::OnInitPage()
{
    for (int i = 0; i < 5; ++i) {
        // The control index goes through kPacketItems: control 4 (Describe) reads option word 5.
        // OnApply uses the same mapping to write back.
        m_colour[i]->SetColor(m_module.ListPage().ColourOf(kPacketItems[i]));
        m_shown[i]->setChecked(m_module.ListPage().ShownOf(kPacketItems[i]) != 0);
    }
}

bool CPacketItemPage::OnApply()
{
    for (int i = 0; i < 5; ++i) {
        // ColourOf and ShownOf give access to the module's own option words, so these assignments
        // change it directly. There is nothing here that could be refused.
        m_module.ListPage().ColourOf(kPacketItems[i]) = m_colour[i]->GetColor();
        m_module.ListPage().ShownOf(kPacketItems[i]) = m_shown[i]->isChecked() ? 1 : 0;
    }
    return true;
}

void CPacketItemPage::OnDefaults()
{
    // Changes only the controls; the option words follow when OnApply runs.
    for (int i = 0; i < 5; ++i) {
        m_colour[i]->SetColor(kPacketDefaults[i]);
        m_shown[i]->setChecked(true);
    }
}

// ---------------------------------------------------------------- sheet

CMillerSheet::CMillerSheet(MillerModule& m, QWidget* parent) : CSetupSheet(Text(m, 11), parent)
{
    AddPage(new CSettingPage(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    // The page works through three callbacks: is the radix active, which base is set, and store
    // both. They hold the module by reference, so it has to outlive the sheet.
    AddPage(new busui::CDataFormatPage(QStringLiteral("Data Format"),
                                       {[&m] { return m.Setting(RadixActive) != 0; },
                                        [&m] { return static_cast<int>(m.Setting(DataRadix)); },
                                        [&m](bool active, int base) {
                                            m.SetSetting(RadixActive, active ? 1 : 0);
                                            m.SetSetting(DataRadix, base);
                                        }},
                                       17045, 17031, 17046));
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 8));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, kMessageCaption, MillerHelpPath(m)); });
}

std::string MillerHelpPath(const MillerModule& m, const char* file)
{
    // The module's own folder, wherever the library was loaded from.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunMillerSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

// ---------------------------------------------------------------- dialog

CSetupWizardDlg::CSetupWizardDlg(MillerModule& m, int32_t mode, QWidget* parent) : QDialog(parent), m_module(m)
{
    const busui::DialogText caption{"PROTOCOL ANALYZER MILLER"};
    setWindowTitle(caption.In(Language(m)));
    auto* g = new QGridLayout(this);
    auto* banner = new QLabel(this);
    banner->setPixmap(QPixmap::fromImage(busui::BannerImage(420, 48, QStringLiteral("MILLER"))));
    g->addWidget(banner, 0, 0, 1, 2);
    // Set before the controls are used, so that Length reads the field as a whole number in this
    // dialog.
    m_c.lengthAsInteger = true;
    m_c.Create(this, m, kDialogIds, g, 1, true);
    connect(m_c.clock, &QLineEdit::textEdited, this, [this] { m_c.OnBitClockChange(m_module, this); });
    // m_format starts with Data, while the screen starts with Start. With the heading on row 0,
    // rows becomes {2, 1, 3, 4}, which puts each list beside its own colour.
    const int formatIds[4] = {17059, 17058, 17060, 17061}; // Data, Start, Parity, Stop
    // Beside the colours of Start, Data, Parity and Stop.
    const int rows[4] = {m_c.firstColourRow + 1, m_c.firstColourRow, m_c.firstColourRow + 2, m_c.firstColourRow + 3};
    for (int i = 0; i < 4; ++i) {
        m_format[i] = Named(new QComboBox(this), formatIds[i]);
        for (int id : {80, 83, 86})
            m_format[i]->addItem(Text(m, id));
        m_format[i]->addItem(QStringLiteral("ASCII"));
        m_format[i]->addItem(Text(m, 89));
        m_c.formats->addWidget(m_format[i], rows[i], 2);
    }
    const int64_t radix = m.Setting(DataRadixEx);
    // Values outside 0 to 4 are shown as entry 4, the last one: a stored 9 or -3 both select it.
    m_format[0]->setCurrentIndex(radix >= 0 && radix <= 4 ? static_cast<int>(radix) : 4);
    // Start, Parity and Stop are fixed at entry 4 and cannot be changed; CheckAndApply saves only
    // the Data list.
    for (int i = 1; i < 4; ++i) {
        m_format[i]->setCurrentIndex(4);
        m_format[i]->setEnabled(false);
    }
    auto* row = new QHBoxLayout;
    // Both button sets are created and one is hidden: mode 0 shows Default, Back, Next and Cancel,
    // any other mode OK, Cancel and Default. That is why Default and Cancel appear twice under
    // different ids.
    const struct {
        int id;
        const char* text;
        bool wizard;
    } buttons[] = {{17062, "Default", true}, {17064, "Back", true},   {17066, "Next", true}, {17069, "Cancel", true},
                   {17070, "OK", false},     {17071, "Cancel", false}, {17073, "Default", false}};
    for (const auto& b : buttons) {
        auto* w = Named(new QPushButton(QString::fromLatin1(b.text), this), b.id);
        w->setVisible(b.wizard == (mode == 0));
        row->addWidget(w);
    }
    g->addLayout(row, 3, 0, 1, 2);
    // From here on Button looks the controls up by name, so this and the connections must come
    // after the loop that creates them.
    Button(mode == 0 ? 17066 : 17070)->setDefault(true);
    connect(Button(17062), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(17073), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(17064), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(17066), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(17069), &QPushButton::clicked, this, [this] { reject(); });
    connect(Button(17071), &QPushButton::clicked, this, [this] { reject(); });
    connect(Button(17070), &QPushButton::clicked, this, [this] { OnOk(); });
    m_c.Load(m);
    busui::InstallDialogHelp(this, [this, &m] {
        busui::OpenHelp(this, kMessageCaption, MillerHelpPath(m, "Miller ModuleEx.chm"));
    });
}

QPushButton* CSetupWizardDlg::Button(int id) const
{
    // Searches children at every depth and gives null for an id that was not created.
    return findChild<QPushButton*>(QString::number(id));
}

bool CSetupWizardDlg::CheckAndApply()
{
    if (!m_c.Check(m_module, this))
        return false;
    m_c.Apply(m_module);
    // The shared controls know nothing of the format list, so the dialog stores this setting
    // itself, and only after Check has passed.
    m_module.SetSetting(DataRadixEx, std::max(m_format[0]->currentIndex(), 0));
    return true;
}

void CSetupWizardDlg::OnNext()
{
    if (!CheckAndApply())
        return;
    // Set before accept, which ends the dialog. RunMillerSetupDialog returns this value: 1 for
    // Next, 0 for Back, 2 for a cancelled dialog.
    m_result = 1;
    accept();
}

void CSetupWizardDlg::OnOk()
{
    // The result stays as it was (1 for a dialog left open until now).
    if (CheckAndApply())
        accept();
}

void CSetupWizardDlg::OnBack()
{
    // Closes without checking or storing, so edits made in the dialog are dropped.
    m_result = 0;
    accept();
}

void CSetupWizardDlg::OnDefault()
{
    m_c.Defaults();
    // Entry 4 is also what an out-of-range saved format shows. The module is not touched until
    // Next or OK.
    m_format[0]->setCurrentIndex(4);
}

// Overridden because Escape and the window's close button end up here as well as the two Cancel
// buttons, so all of them report 2.
void CSetupWizardDlg::reject()
{
    m_result = 2;
    QDialog::reject();
}

int32_t RunMillerSetupDialog(MillerModule& module, int32_t flag)
{
    // Widgets need a QApplication. With none, or with only a QCoreApplication, the call answers 2,
    // the same as a cancelled dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 2;
    CSetupWizardDlg dialog(module, flag, QApplication::activeWindow());
    // The value of exec is ignored because Back and Next both accept; only Result tells them
    // apart.
    dialog.exec();
    return dialog.Result();
}

int32_t RunMillerSetupSheet(MillerModule& module)
{
    // The same condition as for the dialog, answered with the sheet's own cancel code.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return busui::kIdCancel;
    CMillerSheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

void InstallMillerSetup()
{
    // Registers the two functions with the module as pointers, sheet first and dialog second, so
    // the module code can open these windows without naming them.
    SetMillerSetupWindows(&RunMillerSetupSheet, &RunMillerSetupDialog);
}

} // namespace millermod
