// The SPI setup sheet, its pages, the setup dialog and the rules they share.
#include "spi_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <cstdlib>

#include "busmodule/time_text.h"
#include "busui/setup_dialog.h"
#include "platform/c_number.h"

namespace spimod {

namespace {

// Builds and runs two windows that edit the settings block of one SpiModule: a sheet with three
// pages, and a single dialog. Each run function copies the block first, shows its window and puts
// the copy back on cancel, because the windows can write to the live block before their last check
// has passed. Free functions shared by both fill the channel lists, compare the chosen channels
// and check the idling time against the sampling frequency. The sheet's first page works on the
// live settings directly, while the dialog keeps a working copy that its save lays down before
// adding the values of the controls.
constexpr int kMessagePerfect = 44, kMessageLengthRange = 53, kMessageSameChannel = 56;
// Serves the defaults of the packet page and of the dialog. The Configuration page takes its
// default colour from the reset settings instead.
constexpr uint32_t kDefaultDataColour = 0x33CC33;

// Stores the control id as the object name, which is how CSpiSetupDialog::Button finds its buttons
// again. Returns the widget, so creation and naming fit in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

int Language(const SpiModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const SpiModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

std::string AppName(const SpiModule& m)
{
    return m.App().GetAppName();
}

// Gives 0 when there is no record. The idling-time functions take 0 to mean that no limits can be
// worked out.
double SampleFrequency(const SpiModule& m)
{
    return m.Record() ? m.Record()->m_dSampleFreq : 0.0;
}

// The idling-time limits in seconds: one and 65535 sample periods.
void IdleLimits(const SpiModule& m, double& lo, double& hi)
{
    const double f = SampleFrequency(m);
    // At 200 MHz one period is 5 ns, so lo is 5 ns and hi is 65535 / 200e6 = 327.675 us. Testing f
    // first avoids a division by zero.
    lo = f > 0 ? 1.0 / f : 0.0;
    hi = f > 0 ? 65535.0 / f : 0.0;
}

// One handler shared by the whole program, created on first use. An empty handler means that the
// warning window is shown.
SpiWarningHandler& WarningHandler()
{
    static SpiWarningHandler handler;
    return handler;
}

int64_t ItemChannel(const QComboBox* list, int64_t keep)
{
    // a list without a selection leaves its channel as it was
    const int i = list->currentIndex();
    // The channel number comes from the item data, not from the row, because FillSpiChannelLists
    // skips some channels and rows and numbers can then differ.
    return i < 0 ? keep : list->itemData(i).toLongLong();
}

void FillModes(QComboBox* mode, QComboBox* order)
{
    // The row numbers are what gets stored as ClockMode, and those of the next list as BitOrder.
    // Reordering or inserting entries would change the meaning of settings already saved.
    for (const char* t : {"CPHA=0,CPOL=0", "CPHA=0,CPOL=1", "CPHA=1,CPOL=0", "CPHA=1,CPOL=1", "Rising", "Falling"})
        mode->addItem(QString::fromLatin1(t));
    order->addItem(QStringLiteral("MSB->LSB"));
    order->addItem(QStringLiteral("LSB->MSB"));
}

void SetIndex(QComboBox* list, int64_t index)
{
    // A stored value that has no row in the list falls back to the first row.
    list->setCurrentIndex(index >= 0 && index < list->count() ? static_cast<int>(index) : 0);
}

} // namespace

// ---------------------------------------------------------------- time texts

QString FormatSpiTime(double seconds)
{
    return busui::FormatTimeText(seconds);
}

double ParseSpiTime(const QString& text)
{
    const std::string t = text.toStdString();
    const double value = plat::StrtodC(t.c_str(), nullptr);
    // A text shorter than two characters is compared whole. "327.675us" ends in "us" and gives
    // 327.675 * 1e-6; "5s" matches no unit and stays 5 seconds.
    const QString unit = text.size() >= 2 ? text.right(2) : text;
    const QString u = unit.toLower();
    if (u == QLatin1String("ms"))
        return value * 0.001;
    if (u == QLatin1String("us"))
        return value * 1e-6;
    if (u == QLatin1String("ns"))
        return value * 1e-9;
    return value;
}

// ---------------------------------------------------------------- edits

bool CSpiTimeEdit::AllowChar(QChar c) const
{
    // Judges one character at a time, so the order of digits and letters is not checked here. Both
    // cases are let through because ParseSpiTime lowers the unit before comparing. QChar(8) is
    // backspace.
    return c.isDigit() || c == QChar(8) || c == QLatin1Char('.') || QStringLiteral("KMNSUkmnsu").contains(c);
}

CSpiLengthEdit::CSpiLengthEdit(SpiModule& module, QWidget* parent) : CKeyFilterEdit(parent), m_module(module)
{
    SetModuleName(AppName(module));
}

bool CSpiLengthEdit::AllowChar(QChar c) const
{
    // The explicit range admits only the ASCII digits, the ones atoi can read in CheckText;
    // QChar::isDigit would also accept digits of other scripts.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

void CSpiLengthEdit::CheckText()
{
    // atoi gives 0 for an empty text, so that case fails the range test as well. "08" reads as 8
    // and passes, "57" is refused. The windows test the range again when they save.
    const int v = std::atoi(text().toStdString().c_str());
    if (text().isEmpty() || v <= 0 || v > 56)
        Refuse(m_module.LoadStringById(kMessageLengthRange), QStringLiteral("8"));
}

void CSpiLengthEdit::DecimalMarkRefused()
{
    // A fraction of a bit has no meaning, so a decimal mark gets the same message and replacement
    // as a number out of range.
    Refuse(m_module.LoadStringById(kMessageLengthRange), QStringLiteral("8"));
}

// ---------------------------------------------------------------- warning box

CSpiWarningBox::CSpiWarningBox(const SpiModule& m, const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(AppName(m)));
    auto* g = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    g->addWidget(icon, 0, 0);
    g->addWidget(Named(new QLabel(text, this), 1163), 0, 1);
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), 1);
    // Enter closes the box as well as a click does.
    ok->setDefault(true);
    g->addWidget(ok, 1, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

SpiWarningHandler SetSpiWarningHandler(SpiWarningHandler handler)
{
    // The old handler is handed back so that the caller can put it back later. The moved-from slot
    // is overwritten straight away, so its state in between does not matter.
    SpiWarningHandler old = std::move(WarningHandler());
    WarningHandler() = std::move(handler);
    return old;
}

// ---------------------------------------------------------------- shared rules

void FillSpiChannelLists(const SpiModule& m, QComboBox* sclk, QComboBox* ss, QComboBox* data, int64_t clock,
                         int64_t select, int64_t dataChannel)
{
    QComboBox* lists[3] = {sclk, ss, data};
    // The lists are refilled each time the page is initialised or the dialog is set to its
    // defaults, so old entries must go first.
    for (QComboBox* l : lists)
        l->clear();
    // Without a record the lists stay empty and end up with no selection, which ItemChannel later
    // reads as "keep the stored channel".
    if (const CBPOParamters* r = m.Record())
        for (int i = 0; i < r->GetChannelCount(); ++i) {
            const CBPOSubItem* c = r->GetChannel(i);
            if (c->m_nChannel >= 64)
                continue;
            // Each channel goes into all three lists at the same row. CheckSpiChannels relies on
            // this when it compares rows instead of channel numbers.
            for (QComboBox* l : lists)
                l->addItem(QString::fromStdString(c->m_strName), QVariant::fromValue<qlonglong>(c->m_nChannel));
        }
    // The search value is wrapped as the same qlonglong type that the items carry. findData gives
    // -1 when the channel is not on the bus.
    const int a = sclk->findData(QVariant::fromValue<qlonglong>(clock));
    const int b = ss->findData(QVariant::fromValue<qlonglong>(select));
    const int c = data->findData(QVariant::fromValue<qlonglong>(dataChannel));
    // The configured channels are taken all together or not at all. If one is missing, all three
    // lists go to the fallback, so a found channel is never mixed with a guessed one.
    if (a >= 0 && b >= 0 && c >= 0) {
        sclk->setCurrentIndex(a);
        ss->setCurrentIndex(b);
        data->setCurrentIndex(c);
        return;
    }
    // Fallback rows for SCLK, SS and DATA: 0, 1, 2 with three or more channels; 0, 0, 1 with two;
    // 0, 0, 0 with one; no selection with none. With two channels SS shares the row of SCLK, which
    // passes the channel check only under Virtual SS.
    const int n = sclk->count();
    sclk->setCurrentIndex(n > 0 ? 0 : -1);
    ss->setCurrentIndex(n > 2 ? 1 : n > 0 ? 0 : -1);
    data->setCurrentIndex(n > 2 ? 2 : n > 1 ? 1 : n > 0 ? 0 : -1);
}

bool CheckSpiChannels(QWidget* parent, const SpiModule& m, bool useSelect, QComboBox* sclk, QComboBox* ss,
                      QComboBox* data)
{
    // Rows can stand for channels because the lists have the same entries in the same order. Lists
    // without a selection all give -1, which counts as the same channel and is refused.
    const int a = sclk->currentIndex(), b = ss->currentIndex(), c = data->currentIndex();
    // With Virtual SS the SS list plays no part, so only SCLK and DATA must differ.
    const bool same = useSelect ? (a == b || a == c || b == c) : a == c;
    if (!same)
        return true;
    busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(kMessageSameChannel));
    sclk->setFocus();
    return false;
}

void ShowSpiIdleRange(const SpiModule& m, double idleNs, QLineEdit* edit, QLabel* range, QLabel* rangeMax)
{
    double lo = 0, hi = 0;
    IdleLimits(m, lo, hi);
    // Limits the stored time to the range for display only; the setting itself is not changed. At
    // 200 MHz, 2 ns shows as 5 ns and 400000 ns as 327.675 us. Without a sampling frequency both
    // limits are 0, so a positive time shows as 0.
    const double shown = idleNs < lo * 1e9 ? lo : idleNs > hi * 1e9 ? hi : idleNs * 1e-9;
    edit->setText(FormatSpiTime(shown));
    // A null rangeMax selects the form with one label, as on the page; the dialog passes two
    // labels.
    if (rangeMax) {
        range->setText(QStringLiteral("(Min:") + FormatSpiTime(lo));
        rangeMax->setText(QStringLiteral("Max:") + FormatSpiTime(hi) + QStringLiteral(")"));
    } else {
        range->setText(QStringLiteral("(Min:") + FormatSpiTime(lo) + QStringLiteral("  Max") + FormatSpiTime(hi) +
                       QStringLiteral(")"));
    }
}

bool CheckSpiIdleTime(QWidget* parent, const SpiModule& m, QLineEdit* edit)
{
    double lo = 0, hi = 0;
    IdleLimits(m, lo, hi);
    // One to 65535 whole samples, counted as the sheets count them; without
    // a sampling frequency both limits are 0.
    const double f = SampleFrequency(m), seconds = ParseSpiTime(edit->text());
    // Without a sampling frequency only a time of exactly 0 is accepted.
    if (f > 0 ? timetext::TimeWithinSamples(seconds, f, 1, 65535) : seconds == 0)
        return true;
    // Decides which limit replaces the text: the lower one for less than one sample, otherwise the
    // upper one. Without a frequency both are 0, so the choice makes no difference.
    const bool tooShort = f > 0 ? timetext::SamplesForTime(seconds, f) < 1 : seconds < 0;
    const QString value = FormatSpiTime(tooShort ? lo : hi);
    const QString text = Text(m, kMessagePerfect) + QLatin1Char(' ') + value;
    // a switch of the module's own profile: 1 takes the limit without a word
    const bool quiet = busui::WarningSilenced(AppName(m), "MESSAGESPI");
    // The text is corrected before the quiet test, so both outcomes leave the limit in the edit.
    // The quiet path returns true and the caller goes on with it. The other path warns and returns
    // false, so the window stays open and the next OK checks the corrected text.
    edit->setText(value);
    if (quiet)
        return true;
    // The handler takes the place of the modal box, so nothing waits for a click while one is set.
    if (WarningHandler())
        WarningHandler()(text);
    else
        CSpiWarningBox(m, text, parent).exec();
    return false;
}

// ---------------------------------------------------------------- setup page

namespace {
// The framing controls of the page and the dialog.
struct FramingWidgets {
    // The dialog has two range labels where the page has one, so the page passes null in the last
    // slot of virtualSide. EnableFraming skips null entries.
    QWidget* selectSide[4];
    QWidget* virtualSide[5];
};
// The two groups exclude each other: enabling the SS controls disables those of the virtual SS,
// and the other way round.
void EnableFraming(const FramingWidgets& w, bool useSelect)
{
    for (QWidget* x : w.selectSide)
        if (x)
            x->setEnabled(useSelect);
    for (QWidget* x : w.virtualSide)
        if (x)
            x->setEnabled(!useSelect);
}
} // namespace

CSpiSetupPage1::CSpiSetupPage1(SpiModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    // Only the controls are made here. Their values come from OnInitPage, which also fills the
    // level list.
    auto* g = new QGridLayout(this);
    m_sclk = Named(new busui::CXTipComboBox(this), 1008);
    m_ss = Named(new busui::CXTipComboBox(this), 1009);
    m_data = Named(new busui::CXTipComboBox(this), 1011);
    m_mode = Named(new QComboBox(this), 1010);
    m_order = Named(new QComboBox(this), 1017);
    FillModes(m_mode, m_order);
    m_level = Named(new QComboBox(this), 1012);
    m_length = Named(new CSpiLengthEdit(m, this), 1018);
    m_fill = Named(new QCheckBox(QStringLiteral("Fill\"0\" at the LSB when the bit count is not enough."), this), 3010);
    m_select = Named(new QRadioButton(QStringLiteral("SS Channel"), this), 3028);
    m_virtual = Named(new QRadioButton(QStringLiteral("Virtual SS"), this), 3025);
    m_idle = Named(new CSpiTimeEdit(this), 1015);
    m_idleLabel = Named(new QLabel(QStringLiteral("Idling Time:"), this), 1277);
    // A text for the layout only; ShowSpiIdleRange replaces it with the limits of the current
    // sampling frequency.
    m_range = Named(new QLabel(QStringLiteral("(Min:5ns,Max:327.675US)"), this), 3029);
    m_ssLabel = Named(new QLabel(QStringLiteral("SS:"), this), 1290);
    m_levelLabel = Named(new QLabel(QStringLiteral("SS Setting:"), this), 1291);
    m_dontCare = Named(new QCheckBox(QStringLiteral("Don't care data bit"), this), 1131);
    m_colour = Named(new busui::CColorButton(this), 1090);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("SCLK:"), this), r, 0);
    g->addWidget(m_sclk, r, 1);
    g->addWidget(new QLabel(QStringLiteral("DATA:"), this), r, 2);
    // The last widget of a grid row carries the r++, so the order of these calls matters.
    g->addWidget(m_data, r++, 3);
    g->addWidget(m_mode, r, 1);
    g->addWidget(m_order, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Data Length:"), this), r, 0);
    g->addWidget(m_length, r, 1);
    g->addWidget(new QLabel(QStringLiteral("bit"), this), r++, 2);
    g->addWidget(m_fill, r++, 0, 1, 4);
    g->addWidget(m_select, r, 0);
    g->addWidget(m_ssLabel, r, 1);
    g->addWidget(m_ss, r, 2);
    g->addWidget(m_levelLabel, r, 3);
    g->addWidget(m_level, r++, 4);
    g->addWidget(m_virtual, r, 0);
    g->addWidget(m_idleLabel, r, 1);
    g->addWidget(m_idle, r, 2);
    g->addWidget(m_range, r++, 3, 1, 2);
    g->addWidget(m_dontCare, r++, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data"), this), r, 0);
    g->addWidget(m_colour, r, 1);
    // the framing choice reaches the settings at once
    connect(m_select, &QRadioButton::clicked, this, [this] {
        // clicked is not emitted by setChecked, so Framing can set the radios from OnInitPage
        // without writing the setting. OnApply reads the framing from the module and not from the
        // radio, and so depends on this store.
        m_module.SetSetting(UseSelectChannel, 1);
        Framing(true);
    });
    connect(m_virtual, &QRadioButton::clicked, this, [this] {
        m_module.SetSetting(UseSelectChannel, 0);
        Framing(false);
    });
    // textEdited reports the user's typing but not setText. A correction made by the check itself
    // therefore does not clear the flag.
    connect(m_idle, &QLineEdit::textEdited, this, [this] { m_idleChecked = false; });
}

void CSpiSetupPage1::Framing(bool useSelect)
{
    // Qt does not let the checked radio of an exclusive pair be unchecked. For useSelect false the
    // first call may thus do nothing, and the second call then moves the mark to m_virtual.
    m_select->setChecked(useSelect);
    m_virtual->setChecked(!useSelect);
    EnableFraming({{m_ss, m_level, m_ssLabel, m_levelLabel}, {m_idleLabel, m_idle, m_range, m_dontCare, nullptr}},
                  useSelect);
}

void CSpiSetupPage1::OnInitPage()
{
    const SpiModule& m = m_module;
    SetIndex(m_order, m.Setting(BitOrder));
    FillSpiChannelLists(m, m_sclk, m_ss, m_data, m.Setting(ClockChannel), m.Setting(SelectChannel),
                        m.Setting(DataChannel));
    m_colour->SetColor(static_cast<uint32_t>(m.Setting(DataColor)));
    SetIndex(m_mode, m.Setting(ClockMode));
    Framing(m.Setting(UseSelectChannel) != 0);
    m_length->setText(QString::number(m.Setting(DataLength)));
    m_dontCare->setChecked(m.Setting(IgnoreBitCount) != 0);
    // OnDefaults calls this method again, so the two entries would pile up without the clear.
    m_level->clear();
    m_level->addItem(Text(m, 77));
    m_level->addItem(Text(m, 80));
    // The row is the stored value of SelectLevel, 0 or 1.
    m_level->setCurrentIndex(m.Setting(SelectLevel) == 1 ? 1 : 0);
    ShowSpiIdleRange(m, kCodec.Number(m.settingsBlock, IdleTime), m_idle, m_range, nullptr);
    m_fill->setChecked(m.Setting(FillLsbZeros) == 1);
}

bool CSpiSetupPage1::OnApply()
{
    // The checks of channels, length and idling time all run before the first setting is written,
    // so a refusal here leaves these fields as they were.
    if (!CheckSpiChannels(this, m_module, m_select->isChecked(), m_sclk, m_ss, m_data))
        return false;
    // An empty text reads as 0 and is refused by the range test.
    const int length = std::atoi(m_length->text().toStdString().c_str());
    if (length < 1 || length > 56) {
        busui::ShowSetupMessage(this, AppName(m_module), m_module.LoadStringById(kMessageLengthRange));
        m_length->setFocus();
        return false;
    }
    // The idling time is checked only under Virtual SS, and not again until the text is edited or
    // the defaults are taken.
    if (m_module.Setting(UseSelectChannel) == 0 && !m_idleChecked) {
        if (!CheckSpiIdleTime(this, m_module, m_idle))
            return false;
        m_idleChecked = true;
    }
    // Must be read after the check, which may have replaced the text with a limit.
    const double seconds = ParseSpiTime(m_idle->text());
    m_module.SetSetting(DataLength, length);
    m_module.SetSetting(FillLsbZeros, m_fill->isChecked() ? 1 : 0);
    m_module.SetSetting(IgnoreBitCount, m_dontCare->isChecked() ? 1 : 0);
    m_module.SetSetting(SelectLevel, m_level->currentIndex());
    // The edit is parsed to seconds and the setting is held in nanoseconds: "5ns" becomes 5e-9 and
    // then 5.
    m_module.SetIdleTimeNs(seconds * 1e9);
    m_module.SetSetting(BitOrder, m_order->currentIndex());
    m_module.SetSetting(ClockChannel, ItemChannel(m_sclk, m_module.Setting(ClockChannel)));
    m_module.SetSetting(SelectChannel, ItemChannel(m_ss, m_module.Setting(SelectChannel)));
    m_module.SetSetting(DataChannel, ItemChannel(m_data, m_module.Setting(DataChannel)));
    m_module.SetSetting(DataColor, m_colour->GetColor());
    m_module.SetSetting(ClockMode, m_mode->currentIndex());
    return true;
}

void CSpiSetupPage1::OnDefaults()
{
    // the defaults reach the settings at once
    const bool fill = m_fill->isChecked();
    // The tick of the fill box is read before this line because OnInitPage loads the box from the
    // reset settings. It is put back below, so the user's choice outlives the reset.
    m_module.ResetSettings();
    OnInitPage();
    // From here on only the controls change; length, tick boxes and level reach the settings in
    // OnApply.
    m_length->setText(QStringLiteral("8"));
    m_dontCare->setChecked(true);
    m_level->setCurrentIndex(1);
    Framing(true);
    m_fill->setChecked(fill);
    // setText emits no textEdited, so the flag has to be cleared by hand for the new idling time
    // to be checked.
    m_idleChecked = false;
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(SpiModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    m_shown = Named(new QCheckBox(QStringLiteral("Data"), this), 3006);
    m_colour = Named(new busui::CColorButton(this), 3007);
    g->addWidget(m_shown, 0, 0);
    g->addWidget(m_colour, 0, 1);
    // The empty second row takes the spare height and keeps the controls at the top.
    g->setRowStretch(1, 1);
}

void CPacketItemPage::OnInitPage()
{
    // This page edits entry 0 of the module's list page, not the settings that the Configuration
    // page reads and writes.
    m_colour->SetColor(m_module.ListPage().ColourOf(0));
    m_shown->setChecked(m_module.ListPage().ShownOf(0) != 0);
}

bool CPacketItemPage::OnApply()
{
    // ColourOf and ShownOf are assigned to, so they give direct access to the stored entry.
    m_module.ListPage().ColourOf(0) = m_colour->GetColor();
    m_module.ListPage().ShownOf(0) = m_shown->isChecked() ? 1 : 0;
    return true;
}

void CPacketItemPage::OnDefaults()
{
    // Changes the controls only. Unlike the defaults of the Configuration page, these are stored
    // when the page is applied.
    m_colour->SetColor(kDefaultDataColour);
    m_shown->setChecked(true);
}

// ---------------------------------------------------------------- sheet

CSpiSetupSheet::CSpiSetupSheet(SpiModule& m, QWidget* parent) : CSetupSheet(Text(m, 11), parent)
{
    AddPage(new CSpiSetupPage1(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    // The lambdas hold the module by reference and act on its live settings, so the module must
    // outlive the sheet. RunSpiSetupSheet ensures this by keeping the sheet on its own stack.
    busui::DataFormatBinding format{
        [&m] { return m.Setting(RadixActive) != 0; },
        [&m] { return static_cast<int>(m.Setting(DisplayRadix)); },
        [&m](bool active, int base) {
            m.SetSetting(RadixActive, active ? 1 : 0);
            m.SetSetting(DisplayRadix, base);
        }};
    AddPage(new busui::CDataFormatPage(QStringLiteral("Data Format"), std::move(format), 10002, 1013, 10007));
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 8));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), SpiHelpPath(m, "SpiModule.chm")); });
}

// ---------------------------------------------------------------- setup dialog

CSpiSetupDialog::CSpiSetupDialog(SpiModule& m, int mode, QWidget* parent)
    : QDialog(parent), m_module(m), m_copy(m.settingsBlock, m.settingsBlock + kSettingsSize)
{
    // m_copy already holds the live block at this point. The controls below are filled from the
    // live settings, which are still identical to it.
    const busui::DialogText caption{"PROTOCOL ANALYZER SPI"};
    setWindowTitle(caption.In(Language(m)));
    resize(600, 420);
    auto* banner = Named(new busui::CBitmapStatic(this), 3009);
    banner->setGeometry(0, 0, 600, 50);
    banner->SetBitmap(busui::BannerImage(600, 50, QStringLiteral("SPI")), 0xFFFFFF, 1.0, 1.0);
    // The grid lives in a widget of its own, between the banner (y 0 to 50) and the buttons at y
    // 380, which are placed by pixel.
    auto* body = new QWidget(this);
    body->setGeometry(0, 50, 600, 320);
    auto* g = new QGridLayout(body);
    m_sclk = Named(new busui::CXTipComboBox(body), 1008);
    m_ss = Named(new busui::CXTipComboBox(body), 1009);
    m_data = Named(new busui::CXTipComboBox(body), 1011);
    m_mode = Named(new QComboBox(body), 1010);
    m_order = Named(new QComboBox(body), 1017);
    FillModes(m_mode, m_order);
    m_level = Named(new QComboBox(body), 1013);
    m_level->addItem(QStringLiteral("High"));
    m_level->addItem(QStringLiteral("Low"));
    m_length = Named(new CSpiLengthEdit(m, body), 1018);
    m_fill = Named(new QCheckBox(QStringLiteral("Fill \"0\" at the LSB when the bit count is not enough."), body), 3010);
    m_select = Named(new QRadioButton(QStringLiteral("SS Channel"), body), 3024);
    m_virtual = Named(new QRadioButton(QStringLiteral("Virtual  SS"), body), 3025);
    m_idle = Named(new CSpiTimeEdit(body), 1015);
    m_idleLabel = Named(new QLabel(QStringLiteral("Idling Time:"), body), 1277);
    m_rangeMin = Named(new QLabel(body), 1303);
    m_rangeMax = Named(new QLabel(body), 1304);
    m_ssLabel = Named(new QLabel(QStringLiteral("SS:"), body), 3026);
    m_levelLabel = Named(new QLabel(QStringLiteral("SS Setting:"), body), 1285);
    m_dontCare = Named(new QCheckBox(QStringLiteral("Don't care data bit"), body), 1131);
    m_colour = Named(new busui::CColorButton(body), 1090);
    m_base = Named(new QComboBox(body), 3012);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("SCLK:"), body), r, 0);
    g->addWidget(m_sclk, r, 1);
    g->addWidget(new QLabel(QStringLiteral("DATA:"), body), r, 2);
    g->addWidget(m_data, r++, 3);
    g->addWidget(m_mode, r, 1);
    g->addWidget(m_order, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Data Length:"), body), r, 0);
    g->addWidget(m_length, r, 1);
    g->addWidget(new QLabel(QStringLiteral("bit"), body), r++, 2);
    g->addWidget(m_fill, r++, 0, 1, 4);
    g->addWidget(m_select, r, 0);
    g->addWidget(m_ssLabel, r, 1);
    g->addWidget(m_ss, r, 2);
    g->addWidget(m_levelLabel, r, 3);
    g->addWidget(m_level, r++, 4);
    g->addWidget(m_virtual, r, 0);
    g->addWidget(m_idleLabel, r, 1);
    g->addWidget(m_idle, r, 2);
    g->addWidget(m_rangeMin, r, 3);
    g->addWidget(m_rangeMax, r++, 4);
    g->addWidget(m_dontCare, r++, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Data:"), body), r, 0);
    g->addWidget(m_colour, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Data Format:"), body), r, 2);
    g->addWidget(m_base, r, 3);

    const struct {
        int id;
        const char* text;
    } buttons[] = {{3015, "Default"}, {3016, "Back"}, {3017, "Next"}, {3018, "Cancel"},
                   {3019, "Ok"},      {3020, "Default"}, {3021, "Cancel"}};
    // The first four buttons land at x 93, 193, 293 and 393. After id 3018 the position returns to
    // 193, so the last three take 193, 293 and 393, the same places again.
    int x = 93;
    for (const auto& b : buttons) {
        auto* w = Named(new QPushButton(QString::fromLatin1(b.text), this), b.id);
        w->setGeometry(x, 380, 90, 26);
        x = b.id == 3018 ? 193 : x + 100;
    }
    connect(Button(3015), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(3020), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(3016), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(3017), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(3019), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Button(3018), &QPushButton::clicked, this, [this] { reject(); });
    connect(Button(3021), &QPushButton::clicked, this, [this] { reject(); });
    // Unlike on the page, a click changes only the controls here; Save stores the choice.
    connect(m_select, &QRadioButton::clicked, this, [this] { Framing(true); });
    connect(m_virtual, &QRadioButton::clicked, this, [this] { Framing(false); });
    connect(m_idle, &QLineEdit::textEdited, this, [this] { m_idleChecked = false; });

    const bool first = mode == 0;
    for (int id : {3016, 3015, 3018})
        Button(id)->setVisible(first);
    m_base->setVisible(first);
    for (int id : {3020, 3019, 3021})
        Button(id)->setVisible(!first);

    // the working copy starts as the live settings
    FillSpiChannelLists(m, m_sclk, m_ss, m_data, m.Setting(ClockChannel), m.Setting(SelectChannel),
                        m.Setting(DataChannel));
    SetIndex(m_order, m.Setting(BitOrder));
    Framing(m.Setting(UseSelectChannel) != 0);
    m_colour->SetColor(static_cast<uint32_t>(m.Setting(DataColor)));
    SetIndex(m_mode, m.Setting(ClockMode));
    m_level->setCurrentIndex(m.Setting(SelectLevel) != 0 ? 1 : 0);
    m_length->setText(QString::number(m.Setting(DataLength)));
    m_dontCare->setChecked(m.Setting(IgnoreBitCount) != 0);
    ShowSpiIdleRange(m, kCodec.Number(m.settingsBlock, IdleTime), m_idle, m_rangeMin, m_rangeMax);
    m_fill->setChecked(m.Setting(FillLsbZeros) != 0);
    // Rows 0 to 3 are stored as the radix. Row 4 means that no radix is active, as Save shows.
    for (int id : {59, 65, 68, 71, 74})
        m_base->addItem(Text(m, id));
    const int64_t radix = m.Setting(DisplayRadix);
    // A stored radix outside the list selects row 4.
    m_base->setCurrentIndex(radix >= 0 && radix <= 4 ? static_cast<int>(radix) : 4);
}

QPushButton* CSpiSetupDialog::Button(int id) const
{
    // Searches by the object name given by Named. An id that no button carries yields null, so
    // callers must use the ids from the constructor's table.
    return findChild<QPushButton*>(QString::number(id));
}

void CSpiSetupDialog::Framing(bool useSelect)
{
    m_select->setChecked(useSelect);
    m_virtual->setChecked(!useSelect);
    EnableFraming({{m_ss, m_level, m_ssLabel, m_levelLabel}, {m_idleLabel, m_idle, m_rangeMin, m_rangeMax, m_dontCare}},
                  useSelect);
}

void CSpiSetupDialog::OnDefault()
{
    // The idling time is the one field shown from the live block after a reset, not from the reset
    // copy.
    const double liveIdle = kCodec.Number(m_module.settingsBlock, IdleTime);
    // fields a reset keeps come from the live block
    m_copy.assign(m_module.settingsBlock, m_module.settingsBlock + kSettingsSize);
    // The reset acts on the working copy, so the live settings do not change until Save.
    kCodec.Reset(m_copy.data());
    const auto copy = [this](int f) { return kCodec.Int(m_copy.data(), f); };
    m_length->setText(QStringLiteral("8"));
    m_dontCare->setChecked(true);
    SetIndex(m_order, copy(BitOrder));
    FillSpiChannelLists(m_module, m_sclk, m_ss, m_data, copy(ClockChannel), copy(SelectChannel), copy(DataChannel));
    m_colour->SetColor(kDefaultDataColour);
    SetIndex(m_mode, copy(ClockMode));
    m_level->setCurrentIndex(1);
    Framing(true);
    ShowSpiIdleRange(m_module, liveIdle, m_idle, m_rangeMin, m_rangeMax);
    m_fill->setChecked(copy(FillLsbZeros) != 0);
    m_idleChecked = false;
    m_base->setCurrentIndex(4);
    // SCLK on the first channel, SS on the third, DATA on the second; a bus
    // too short for the third keeps the selection the lists already have
    m_sclk->setCurrentIndex(m_sclk->count() > 0 ? 0 : -1);
    // With two channels SCLK takes row 0 and DATA row 1, while SS keeps the row chosen by
    // FillSpiChannelLists.
    if (m_ss->count() > 2)
        m_ss->setCurrentIndex(2);
    if (m_data->count() > 1)
        m_data->setCurrentIndex(1);
}

void CSpiSetupDialog::OnBack()
{
    // Back closes the dialog without calling Save, so the checks are not run.
    m_result = busui::kResultBack;
    if (m_length->text().isEmpty())
        m_length->setText(QStringLiteral("8"));
    done(busui::kResultBack);
}

void CSpiSetupDialog::OnNext()
{
    m_result = busui::kResultNext;
    // An empty length is caught before Save writes anything. Other bad lengths are left to the
    // range test in Save.
    if (m_length->text().isEmpty()) {
        busui::ShowSetupMessage(this, std::string(), m_module.LoadStringById(kMessageLengthRange));
        m_length->setText(QStringLiteral("8"));
        m_length->setFocus();
        m_length->selectAll();
        return;
    }
    OnOk();
}

void CSpiSetupDialog::OnOk()
{
    // Set before the checks, though the dialog may stay open. If the user then gives up, reject
    // overwrites it with the cancel result.
    m_result = busui::kResultNext;
    // Save has already written the block when the channel check refuses. RunSpiSetupDialog undoes
    // this if the dialog is then cancelled.
    if (!Save())
        return;
    if (!CheckSpiChannels(this, m_module, m_select->isChecked(), m_sclk, m_ss, m_data))
        return;
    done(busui::kResultNext);
}

bool CSpiSetupDialog::Save()
{
    SpiModule& m = m_module;
    // The working copy goes in first so that fields without a control take its values, which
    // matters after OnDefault has reset it. The controls are then written over it, so this line
    // must stay ahead of them.
    std::copy(m_copy.begin(), m_copy.end(), m.settingsBlock);
    m.SetSetting(BitOrder, m_order->currentIndex());
    // A list without a selection keeps the channel from the working copy.
    m.SetSetting(ClockChannel, ItemChannel(m_sclk, kCodec.Int(m_copy.data(), ClockChannel)));
    m.SetSetting(UseSelectChannel, m_select->isChecked() ? 1 : 0);
    m.SetSetting(SelectChannel, ItemChannel(m_ss, kCodec.Int(m_copy.data(), SelectChannel)));
    m.SetSetting(DataColor, m_colour->GetColor());
    m.SetSetting(ClockMode, m_mode->currentIndex());
    m.SetSetting(DataChannel, ItemChannel(m_data, kCodec.Int(m_copy.data(), DataChannel)));
    // Same rule as on the page, but the radio is asked directly because its click stores nothing
    // here.
    if (!m_select->isChecked() && !m_idleChecked) {
        if (!CheckSpiIdleTime(this, m, m_idle))
            return false;
        m_idleChecked = true;
    }
    // Read after the check, which may have put a limit into the edit.
    const double seconds = ParseSpiTime(m_idle->text());
    const int length = std::atoi(m_length->text().toStdString().c_str());
    if (length < 1 || length > 56) {
        busui::ShowSetupMessage(this, AppName(m), m.LoadStringById(kMessageLengthRange));
        // Puts back a valid length and selects it, so the next typing replaces it.
        m_length->setText(QStringLiteral("8"));
        m_length->setFocus();
        m_length->selectAll();
        return false;
    }
    m.SetSetting(DataLength, length);
    m.SetSetting(FillLsbZeros, m_fill->isChecked() ? 1 : 0);
    m.SetSetting(IgnoreBitCount, m_dontCare->isChecked() ? 1 : 0);
    m.SetSetting(SelectLevel, m_level->currentIndex());
    const int base = m_base->currentIndex();
    // Row 4 or no selection turns the radix off and leaves DisplayRadix as the working copy had
    // it.
    if (base == 4 || base < 0) {
        m.SetSetting(RadixActive, 0);
    } else {
        m.SetSetting(RadixActive, 1);
        m.SetSetting(DisplayRadix, base);
    }
    m.SetIdleTimeNs(seconds * 1e9);
    return true;
}

// Esc and the window's close button also arrive here through QDialog, so each way of giving up
// reports the cancel result on which RunSpiSetupDialog restores the block.
void CSpiSetupDialog::reject()
{
    m_result = busui::kResultCancel;
    done(busui::kResultCancel);
}

void CSpiSetupDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        busui::OpenHelp(this, AppName(m_module), SpiHelpPath(m_module, "SpiModuleEx.chm"));
        return;
    }
    // The other keys must go on to QDialog, which handles Enter and Esc.
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- installation

std::string SpiHelpPath(const SpiModule& m, const char* file)
{
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunSpiSetupSheet));
    // The path depends on the language of the record; without a record language 0 is used.
    return busui::HelpFilePath(folder, Language(m), file);
}

namespace {
bool HaveWidgets()
{
    // Widgets need a full QApplication. The cast gives null both when there is no application
    // object and when it is only a core or GUI one.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunSpiSetupSheet(SpiModule& module)
{
    if (!HaveWidgets())
        return busui::kIdCancel;
    // The framing radios and the page's Default store at once, and a refused
    // OK may have stored earlier pages; Cancel puts the block back as opened.
    std::vector<uint8_t> opened(module.settingsBlock, module.settingsBlock + kSettingsSize);
    CSpiSetupSheet sheet(module, QApplication::activeWindow());
    const int result = sheet.exec();
    // Any result other than OK restores the block, whatever the pages have stored by then.
    if (result != busui::kIdOk)
        std::copy(opened.begin(), opened.end(), module.settingsBlock);
    return result;
}

int32_t RunSpiSetupDialog(SpiModule& module, int32_t mode)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    // The save writes the channels before its checks; Cancel after a refusal
    // puts the block back as opened.
    std::vector<uint8_t> opened(module.settingsBlock, module.settingsBlock + kSettingsSize);
    CSpiSetupDialog dialog(module, mode, QApplication::activeWindow());
    dialog.exec();
    // Only a cancel restores the block; Next keeps what Save wrote. The result is read from the
    // dialog, where it starts out as cancel.
    if (dialog.Result() == busui::kResultCancel)
        std::copy(opened.begin(), opened.end(), module.settingsBlock);
    return dialog.Result();
}

void InstallSpiSetup()
{
    // The sheet's function comes first and the dialog's second.
    SetSpiSetupWindows({&RunSpiSetupSheet, &RunSpiSetupDialog});
}

} // namespace spimod
