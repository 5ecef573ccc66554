// The Microwire setup sheet, its pages, the setup dialog and the rules they share.
#include "microwire_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <cstdlib>
#include "busmodule/time_text.h"
#include "platform/c_number.h"

namespace microwiremod {

namespace {

constexpr int kMessageSameChannel = 71;
constexpr uint32_t kDefaultDataColour = 0x33CC33;

// The object name is the decimal id, so a control can be found with findChild, as the sheet does
// for its "1067" button. The pointer comes back with its own type, which lets creation and naming
// be one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

int Language(const MicrowireModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const MicrowireModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

std::string AppName(const MicrowireModule& m)
{
    return m.App().GetAppName();
}

// Without a host record the frequency is 0, which Load and CheckIdleTime take as no sampling rate:
// no clamping, no correction and no division by it.
double SampleFrequency(const MicrowireModule& m)
{
    return m.Record() ? m.Record()->m_dSampleFreq : 0.0;
}

// One shared handler, returned by reference so that SetMicrowireWarningHandler can swap it and
// hand the former one back to its caller.
MicrowireWarningHandler& WarningHandler()
{
    static MicrowireWarningHandler handler;
    return handler;
}

// The letters of a time text after its number ("ns" of "100ns").
QString UnitOf(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i].isDigit() || text[i] == QLatin1Char('.') || text[i] == QLatin1Char('-')))
        ++i;
    return text.mid(i);
}

bool HasLetter(const QString& text, QChar c)
{
    return text.contains(c, Qt::CaseInsensitive);
}

// The order is tied to the settings: indices 0 to 3 are stored as the radix, and 4, "Default",
// stands for an inactive radix. LoadFormat and Accept depend on it.
void FillFormats(QComboBox* list)
{
    for (const char* t : {"Binary", "Decimal", "Hexadecimal", "ASCII", "Default"})
        list->addItem(QString::fromLatin1(t));
}

} // namespace

// ---------------------------------------------------------------- time texts

double MicrowireTime::Seconds() const
{
    // A unit other than ms, us or ns, an empty one included, counts as seconds. Case does not
    // matter: 2.5 with "US" gives 2.5e-6.
    const QString u = unit.toLower();
    const double scale = u == QLatin1String("ms")   ? 1e-3
                         : u == QLatin1String("us") ? 1e-6
                         : u == QLatin1String("ns") ? 1e-9
                                                    : 1.0;
    return number * scale;
}

MicrowireTime ParseMicrowireTime(const QString& text, const QString& defaultUnit)
{
    MicrowireTime t;
    QString number = text;
    // The two-letter units must be tried before the lone s, since "10ms" ends in s too and would
    // otherwise be split into "10m" and seconds. A text with no unit takes defaultUnit, so "10"
    // with "ns" is ten nanoseconds.
    const QString last2 = text.right(2).toLower();
    if (text.size() >= 2 &&
        (last2 == QLatin1String("ms") || last2 == QLatin1String("us") || last2 == QLatin1String("ns"))) {
        t.unit = text.right(2);
        number.chop(2);
    } else if (text.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)) {
        t.unit = QStringLiteral("s");
        number.chop(1);
    } else {
        t.unit = defaultUnit;
    }
    t.number = plat::StrtodC(number.toStdString().c_str(), nullptr);
    return t;
}

bool CMicrowireTimeEdit::AllowChar(QChar c) const
{
    // Judges the typed character against the whole text as it stands, wherever the cursor is. An s
    // closes the unit: "10ms" can be typed in that order, but in "10s" an m is refused.
    const QString t = text();
    if (c.isDigit() || c == QChar(8))
        return true;
    if (c == QLatin1Char('.'))
        return !t.contains(QLatin1Char('.'));
    const bool hasS = HasLetter(t, QLatin1Char('s'));
    const QChar lower = c.toLower();
    if (lower == QLatin1Char('s'))
        return !hasS;
    if (lower == QLatin1Char('m') || lower == QLatin1Char('u') || lower == QLatin1Char('n'))
        return !hasS && !HasLetter(t, lower);
    return false;
}

// ---------------------------------------------------------------- warning box

CMicrowireWarningBox::CMicrowireWarningBox(const MicrowireModule& m, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(AppName(m)));
    auto* g = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    g->addWidget(icon, 0, 0);
    g->addWidget(Named(new QLabel(text, this), 1163), 0, 1, 1, 2);
    auto* ok = Named(new QPushButton(Text(m, 26), this), 1);
    auto* cancel = Named(new QPushButton(Text(m, 29), this), 2);
    ok->setDefault(true);
    g->addWidget(ok, 1, 1);
    g->addWidget(cancel, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MicrowireWarningHandler SetMicrowireWarningHandler(MicrowireWarningHandler handler)
{
    std::swap(WarningHandler(), handler);
    return handler;
}

// ---------------------------------------------------------------- shared controls

MicrowireControls::MicrowireControls(QWidget* p, const MicrowireIds& ids)
{
    // The parent owns the controls through Qt; the members are plain pointers for access. The
    // handlers below capture this, so the object has to stay at its address while they can fire,
    // as it does as a member of the window passed as p.
    data = Named(new busui::CXTipComboBox(p), ids.data);
    sk = Named(new busui::CXTipComboBox(p), ids.sk);
    cs = Named(new busui::CXTipComboBox(p), ids.cs);
    order = Named(new QComboBox(p), ids.order);
    order->addItem(QStringLiteral("MSB->LSB"));
    order->addItem(QStringLiteral("LSB->MSB"));
    useCs = Named(new QRadioButton(QStringLiteral("CS"), p), ids.csRadio);
    virtualCs = Named(new QRadioButton(QStringLiteral("Virtual CS"), p), ids.virtualRadio);
    level = Named(new QComboBox(p), ids.level);
    level->addItem(QStringLiteral("Low Level"));
    level->addItem(QStringLiteral("High Level"));
    idle = Named(new CMicrowireTimeEdit(p), ids.idle);
    range = Named(new QLabel(p), ids.range);
    colour = Named(new busui::CColorButton(p), ids.colour);
    csLabel = Named(new QLabel(QStringLiteral("CS:"), p), ids.csLabel);
    levelLabel = Named(new QLabel(QStringLiteral("CS Setting:"), p), ids.levelLabel);
    idleLabel = Named(new QLabel(QStringLiteral("Idling Time:"), p), ids.idleLabel);
    // The clicked signal comes from the user and not from setChecked, so Framing can set the
    // buttons without being called again.
    QObject::connect(useCs, &QRadioButton::clicked, p, [this] { Framing(true); });
    QObject::connect(virtualCs, &QRadioButton::clicked, p, [this] { Framing(false); });
    // a changed text is checked again by the next apply
    QObject::connect(idle, &QLineEdit::textChanged, p, [this] { m_idleChecked = false; });
}

int MicrowireControls::Place(QGridLayout* g, int r)
{
    // Labels without a member are made on the widget that holds the layout. The last widget of a
    // row advances r, five times in all, so Place(g, 0) returns 5.
    QWidget* p = g->parentWidget();
    g->addWidget(new QLabel(QStringLiteral("SK:"), p), r, 0);
    g->addWidget(sk, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Data:"), p), r, 2);
    g->addWidget(data, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Transmission Direction:"), p), r, 0, 1, 2);
    g->addWidget(order, r++, 2, 1, 2);
    g->addWidget(useCs, r, 0);
    g->addWidget(csLabel, r, 1);
    g->addWidget(cs, r, 2);
    g->addWidget(levelLabel, r, 3);
    g->addWidget(level, r++, 4);
    g->addWidget(virtualCs, r, 0);
    g->addWidget(idleLabel, r, 1);
    g->addWidget(idle, r, 2);
    g->addWidget(range, r++, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data"), p), r, 0);
    g->addWidget(colour, r++, 1);
    return r;
}

void MicrowireControls::Framing(bool useSelect)
{
    // Enables the controls of the chosen framing and greys out the other group. Greyed controls
    // keep their values, and Apply still stores the CS channel and level in "Virtual CS".
    useCs->setChecked(useSelect);
    virtualCs->setChecked(!useSelect);
    for (QWidget* w : {static_cast<QWidget*>(csLabel), static_cast<QWidget*>(levelLabel),
                       static_cast<QWidget*>(level), static_cast<QWidget*>(cs)})
        w->setEnabled(useSelect);
    for (QWidget* w : {static_cast<QWidget*>(idleLabel), static_cast<QWidget*>(idle), static_cast<QWidget*>(range)})
        w->setEnabled(!useSelect);
}

void MicrowireControls::Load(const MicrowireModule& m)
{
    for (QComboBox* l : {static_cast<QComboBox*>(sk), static_cast<QComboBox*>(cs), static_cast<QComboBox*>(data)})
        busui::FillChannelList(l, m.Record());
    const int a = busui::FindChannel(sk, m.Setting(ClockChannel));
    const int b = busui::FindChannel(cs, m.Setting(SelectChannel));
    const int c = busui::FindChannel(data, m.Setting(DataChannel));
    // One missing channel sends all three to the fall-back, entries 0, 1 and 2. With two entries
    // CS and data both land on 1, which Apply refuses in CS framing but takes in "Virtual CS";
    // with one entry they are left at -1.
    if (a >= 0 && b >= 0 && c >= 0) {
        sk->setCurrentIndex(a);
        cs->setCurrentIndex(b);
        data->setCurrentIndex(c);
    } else {
        const int n = sk->count();
        sk->setCurrentIndex(n > 0 ? 0 : -1);
        cs->setCurrentIndex(n > 1 ? 1 : -1);
        data->setCurrentIndex(n > 2 ? 2 : n > 1 ? 1 : -1);
    }
    level->setCurrentIndex(m.Setting(SelectLevel) != 0 ? 1 : 0);
    colour->SetColor(static_cast<uint32_t>(m.Setting(DataColor)));
    order->setCurrentIndex(m.Setting(BitOrder) == 1 ? 1 : 0);
    // No control shows this value; it is kept here and written back unchanged by Apply.
    m_reserved58 = m.Setting(Reserved58);
    Framing(m.Setting(UseSelectChannel) != 0);

    // the idling time within one and 65535 sample periods
    const double f = SampleFrequency(m);
    // At 100 MHz the range runs from 10 ns to 655.35 us. Without a sampling rate both limits are 0
    // and the stored time is shown unclamped.
    const double lo = f > 0 ? 1.0 / f : 0.0, hi = f > 0 ? 65535.0 / f : 0.0;
    double shown = kCodec.Number(m.settingsBlock, IdleTime);
    if (f > 0)
        shown = shown < lo ? lo : shown > hi ? hi : shown;
    const QString min = busui::FormatTimeText(lo);
    idle->setText(busui::FormatTimeText(shown));
    range->setText(QStringLiteral("(Min:") + min + QStringLiteral(", Max:") + busui::FormatTimeText(hi) +
                   QStringLiteral(")"));
    // A number typed without a unit is read in the unit of the minimum shown beside it.
    m_defaultUnit = UnitOf(min);
    // Setting the same text again sends no textChanged, so the flag is cleared here as well.
    m_idleChecked = false;
}

bool MicrowireControls::CheckIdleTime(QWidget* parent, const MicrowireModule& m)
{
    const double f = SampleFrequency(m);
    if (f <= 0)
        return true;  // no sampling frequency, no whole number of samples to match
    const double period = 1.0 / f;
    const MicrowireTime typed = ParseMicrowireTime(idle->text(), m_defaultUnit);
    // Brings the typed time to a whole number of samples within 1 to 65535 and then back to text.
    // At 100 MHz "1ns" is a tenth of a sample, so it ends up as one sample, 10 ns.
    int64_t samples = timetext::SamplesOfTime(typed.Seconds(), f);
    samples = samples < 1 ? 1 : samples > 65535 ? 65535 : samples;
    const QString exact = busui::FormatTimeText(static_cast<double>(samples) * period);
    if (plat::StrtodC(exact.toStdString().c_str(), nullptr) == typed.number)
        return true;
    idle->setText(exact);
    // With the message silenced, the corrected text stands and the apply goes on.
    if (busui::WarningSilenced(AppName(m), "MESSAGEMICROWIRE"))
        return true;
    const QString text = QStringLiteral("Perfect value is") + exact;
    if (WarningHandler())
        WarningHandler()(text);
    else
        CMicrowireWarningBox(m, text, parent).exec();
    // The apply stops here whichever button closed the window. The field already shows the
    // corrected time, and the next apply checks that text afresh because m_idleChecked is still
    // false.
    return false;
}

bool MicrowireControls::Apply(QWidget* parent, MicrowireModule& m)
{
    const bool select = useCs->isChecked();
    // The idling time matters in "Virtual CS" alone. Once passed, it is not checked again until
    // the text changes or the settings are reloaded, so a refusal over the channels below does not
    // repeat the check.
    if (!select && !m_idleChecked) {
        if (!CheckIdleTime(parent, m))
            return false;
        m_idleChecked = true;
    }
    const int a = sk->currentIndex(), b = cs->currentIndex(), c = data->currentIndex();
    // Compares list positions, not channel numbers. Two lists without a selection are both at -1
    // and count as equal, so they are refused too. In "Virtual CS" the CS list takes no part.
    if (select ? (a == b || a == c || b == c) : a == c) {
        busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(kMessageSameChannel));
        sk->setFocus();
        return false;
    }
    // New checks belong above this line: from here on the settings are written one by one, and a
    // later refusal would leave them half changed.
    m.SetSetting(UseSelectChannel, select ? 1 : 0);
    // In CS framing the text has not been checked, so the stored idling time is left alone.
    if (!select)
        m.SetIdleTime(ParseMicrowireTime(idle->text(), m_defaultUnit).Seconds());
    m.SetSetting(BitOrder, order->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(Reserved58, m_reserved58);
    m.SetSetting(ClockChannel, busui::SelectedChannel(sk, m.Setting(ClockChannel)));
    m.SetSetting(SelectChannel, busui::SelectedChannel(cs, m.Setting(SelectChannel)));
    m.SetSetting(DataChannel, busui::SelectedChannel(data, m.Setting(DataChannel)));
    m.SetSetting(DataColor, colour->GetColor());
    m.SetSetting(SelectLevel, level->currentIndex() == 1 ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------- setup page

namespace {
// Filled by position in the order of the MicrowireIds fields: data, sk, cs, order and so on. A
// field added in the middle would shift the ids after it in both tables.
constexpr MicrowireIds kPageIds{3108, 3109, 3111, 3110, 3095, 3096, 1011, 3098, 3105, 3112, 3103, 1293, 3104};
constexpr MicrowireIds kDialogIds{3055, 3056, 3057, 3061, 3085, 3086, 3059, 3060, 3077, 3062, 3113, 3073, 3075};
} // namespace

CMicroWireSetupPage1::CMicroWireSetupPage1(MicrowireModule& m, const QString& caption)
    : CSetupPage(caption), m_module(m), m_controls(this, kPageIds)
{
    auto* g = new QGridLayout(this);
    g->setRowStretch(m_controls.Place(g, 0), 1);
}

void CMicroWireSetupPage1::OnInitPage()
{
    m_controls.Load(m_module);
}

bool CMicroWireSetupPage1::OnApply()
{
    return m_controls.Apply(this, m_module);
}

void CMicroWireSetupPage1::OnDefaults()
{
    m_module.ResetSettings();
    m_controls.Load(m_module);
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(MicrowireModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    g->addWidget(Named(new QLabel(QStringLiteral("Item"), this), 3020), 0, 0);
    g->addWidget(Named(new QLabel(QStringLiteral("Color"), this), 3021), 0, 1);
    m_shown = Named(new QCheckBox(QStringLiteral("Data"), this), 3037);
    m_colour = Named(new busui::CColorButton(this), 3038);
    g->addWidget(m_shown, 1, 0);
    g->addWidget(m_colour, 1, 1);
    g->setRowStretch(2, 1);
}

void CPacketItemPage::OnInitPage()
{
    m_shown->setChecked(m_module.ListPage().ShownOf(0) != 0);
    m_colour->SetColor(m_module.ListPage().ColourOf(0));
}

bool CPacketItemPage::OnApply()
{
    m_module.ListPage().ShownOf(0) = m_shown->isChecked() ? 1 : 0;
    m_module.ListPage().ColourOf(0) = m_colour->GetColor();
    return true;
}

// Unlike the configuration page, this changes the controls and leaves the module alone until
// OnApply.
void CPacketItemPage::OnDefaults()
{
    m_shown->setChecked(true);
    m_colour->SetColor(kDefaultDataColour);
}

// ---------------------------------------------------------------- sheet

CMicroWireSetupSheet::CMicroWireSetupSheet(MicrowireModule& m, QWidget* parent) : CSetupSheet(Text(m, 11), parent)
{
    AddPage(new CMicroWireSetupPage1(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    // The page works on the settings through these three functions, which hold m by reference, so
    // the module has to outlive the sheet. The last one stores the base even when the format is
    // inactive.
    busui::DataFormatBinding format{
        [&m] { return m.Setting(RadixActive) != 0; },
        [&m] { return static_cast<int>(m.Setting(Field::Radix)); },
        [&m](bool active, int base) {
            m.SetSetting(RadixActive, active ? 1 : 0);
            m.SetSetting(Field::Radix, base);
        }};
    // "Binary" is 1065; "Decimal", "Hexadecimal" and "ASCII" follow at 1068
    auto* page = new busui::CDataFormatPage(QStringLiteral("Data Format"), std::move(format), 1063, 1066, 1067);
    page->findChild<QRadioButton*>(QStringLiteral("1067"))->setObjectName(QStringLiteral("1065"));
    AddPage(page);
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 8));
    SetHelpHandler(
        [this, &m] { busui::OpenHelp(this, AppName(m), MicrowireHelpPath(m, "MICRO-WIRE Module.chm")); });
}

// ---------------------------------------------------------------- setup dialog

CMicrowireSetupDialog::CMicrowireSetupDialog(MicrowireModule& m, int mode, QWidget* parent)
    : CWizardDialog(parent), m_module(m), m_controls(this, kDialogIds)
{
    setWindowTitle(QStringLiteral("PROTOCOL ANALYZER MICROWIRE "));
    resize(600, 420);
    auto* banner = Named(new busui::CBitmapStatic(this), 3083);
    banner->setGeometry(0, 0, 600, 50);
    banner->SetBitmap(busui::BannerImage(600, 50, QStringLiteral("MICROWIRE")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    body->setGeometry(0, 50, 600, 320);
    auto* g = new QGridLayout(body);
    // the shared controls were made on the dialog; the layout adopts them
    int r = m_controls.Place(g, 0);
    m_format = Named(new QComboBox(body), 3063);
    FillFormats(m_format);
    g->addWidget(new QLabel(QStringLiteral("Data Format:"), body), r, 2);
    g->addWidget(m_format, r, 3);

    AddButton(3065, QStringLiteral("Default"), 93, 380, [this] { OnDefault(); });
    AddButton(3066, QStringLiteral("Back"), 193, 380, [this] { OnBack(); });
    AddButton(3067, QStringLiteral("Next"), 293, 380, [this] { OnNext(); });
    AddButton(3068, QStringLiteral("Cancel"), 393, 380, [this] { reject(); });
    AddButton(3064, QStringLiteral("OK"), 493, 380, [this] { OnOk(); });
    // The ids go in as OK, Cancel, Default, Back, Next, which is not the order the buttons were
    // added in; 380 repeats their vertical position.
    ApplyMode(mode, 3064, 3068, 3065, 3066, 3067, 380);
    SetHelpHandler(
        [this, &m] { busui::OpenHelp(this, AppName(m), MicrowireHelpPath(m, "MICRO-WIRE ModuleEx.chm")); });

    m_controls.Load(m);
    LoadFormat();
}

void CMicrowireSetupDialog::LoadFormat()
{
    // Radix 0 to 3 with RadixActive at 1 selects the matching entry, so radix 2 shows
    // "Hexadecimal". Other combinations, such as radix 7, show "Default".
    const int64_t radix = m_module.Setting(Field::Radix);
    m_format->setCurrentIndex(m_module.Setting(RadixActive) == 1 && radix >= 0 && radix < 4 ? static_cast<int>(radix)
                                                                                             : 4);
}

void CMicrowireSetupDialog::Accept(int code)
{
    // A refused apply returns before Finish, so the dialog stays open with the user's entries.
    // Back does not come through here and finishes without storing.
    if (!m_controls.Apply(this, m_module))
        return;
    const int base = m_format->currentIndex();
    if (base >= 0 && base < 4) {
        m_module.SetSetting(RadixActive, 1);
        m_module.SetSetting(Field::Radix, base);
    } else {
        // "Default", or no selection, switches the radix off and leaves its stored value as it
        // was, unlike the sheet's format page.
        m_module.SetSetting(RadixActive, 0);
    }
    Finish(code);
}

void CMicrowireSetupDialog::OnDefault()
{
    m_module.ResetSettings();
    m_controls.Load(m_module);
    LoadFormat();
}

// ---------------------------------------------------------------- installation

std::string MicrowireHelpPath(const MicrowireModule& m, const char* file)
{
    // Hands over the address of a function in this library, so that the folder is looked up for
    // the module and not for the host program.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunMicrowireSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

namespace {
// The cast gives null both without an application object and with one that has no widget support.
// Qt aborts when a widget is created then, so the two entry points below answer cancel instead.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunMicrowireSetupSheet(MicrowireModule& module)
{
    if (!HaveWidgets())
        return busui::kIdCancel;
    CMicroWireSetupSheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

int32_t RunMicrowireSetupDialog(MicrowireModule& module, int32_t mode)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    CMicrowireSetupDialog dialog(module, mode, QApplication::activeWindow());
    dialog.exec();
    // The answer comes from Result and not from exec, because the dialog has to tell Next and Back
    // apart from OK and Cancel.
    return dialog.Result();
}

void InstallMicrowireSetup()
{
    SetMicrowireSetupWindows(&RunMicrowireSetupSheet, &RunMicrowireSetupDialog);
}

} // namespace microwiremod
