// The SSI setup sheet, its pages, the setup dialog and the rules they share.
#include "ssi_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdlib>

#include "busmodule/time_text.h"
#include "platform/c_number.h"

namespace ssimod {

namespace {

// String ids for the messages that Check shows.
constexpr int kMessageLength = 27, kMessagePerfect = 45, kMessageSameChannel = 48, kMessageWord = 57;
constexpr uint32_t kDefaultRd = 0xFF00C7, kDefaultTd = 0x97359C;

// Stores the control id as the object name in decimal, so a control can be found by its number.
// Returning the pointer with its own type lets creation and naming stand in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// Falls back to language 0 while no bus record is attached.
int Language(const SsiModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const SsiModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

std::string AppName(const SsiModule& m)
{
    return m.App().GetAppName();
}

// 0.0 stands for no attached record; callers test for a value above 0 before they divide by it.
double SampleFrequency(const SsiModule& m)
{
    return m.Record() ? m.Record()->m_dSampleFreq : 0.0;
}

// A stored index outside the list selects the first entry: 7 in a list of four gives 0. The
// comparison is made in 64 bits, before the cast to int could cut the value.
void SetIndex(QComboBox* list, int64_t index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? static_cast<int>(index) : 0);
}

// An entry of a channel list, the last one where the bus is shorter.
void SelectEntry(QComboBox* list, int index)
{
    // Index 2 on a two-channel bus gives entry 1. An empty list gives -1, which is no selection.
    list->setCurrentIndex(index < list->count() ? index : list->count() - 1);
}

// The order is part of the stored data: StoreFormats writes entries 0 to 3 as the radix, and entry
// 4, Default, stands for no format of its own.
void FillFormats(QComboBox* list)
{
    for (const char* t : {"Binary", "Decimal", "Hexadecimal", "ASCII", "Default"})
        list->addItem(QString::fromLatin1(t));
}

} // namespace

// ---------------------------------------------------------------- time texts

QString FormatTimeValue(double seconds)
{
    return busui::FormatTimeText(seconds);
}

// A text without a unit counts as nanoseconds, so "5" is 5 ns.
double SsiTime::Seconds() const
{
    const double value = plat::StrtodC(number.toStdString().c_str(), nullptr);
    return timetext::ScaleTimeUnit(value, unit.isEmpty() ? "ns" : unit.toStdString());
}

// Splits at the first unit found and drops what follows it. "2.5us" has "us" at 3, giving number
// "2.5" and unit "us"; "10" has none, so the number is the whole text and the unit stays empty.
// The number is not checked here.
SsiTime ReadIdleTimeText(const QString& text)
{
    SsiTime t;
    int at = -1;
    for (const char* u : {"ns", "us", "ms"})
        if ((at = text.indexOf(QLatin1String(u))) >= 0) {
            t.unit = QString::fromLatin1(u);
            break;
        }
    // The bare s is tried last because the three longer units end in the same letter; tried first,
    // it would split "2us" into "2u" and "s".
    if (at < 0 && (at = text.indexOf(QLatin1Char('s'))) >= 0)
        t.unit = QStringLiteral("s");
    t.number = at < 0 ? text : text.left(at);
    return t;
}

// Decides from the text already in the field, wherever the cursor stands. Digits and backspace
// always pass and a second point is refused. With "10us" in the field, n, u and s are all refused.
bool CTimeEdit::AllowChar(QChar c) const
{
    const QString t = text();
    if (c.isDigit() || c == QChar(8))
        return true;
    if (c == QLatin1Char('.'))
        return !t.contains(QLatin1Char('.'));
    // The letter has to come before the s, so once an s is there it is too late for it.
    if (c == QLatin1Char('n') || c == QLatin1Char('u'))
        return !t.contains(QLatin1Char('s')) && !t.contains(c);
    if (c == QLatin1Char('s'))
        return !t.contains(QLatin1Char('s'));
    return false;
}

// ---------------------------------------------------------------- shared controls

SsiControls::SsiControls(QWidget* p, const SsiModule& m, const SsiIds& ids, bool dialog) : m_dialog(dialog)
{
    // Both windows share these controls. The ids become object names, and the dialog flag chooses
    // the wording and the edit classes. The controls start as children of p, and Place may move
    // them to another parent.
    slk = Named(new busui::CXTipComboBox(p), ids.slk);
    data = Named(new busui::CXTipComboBox(p), ids.data);
    fs = Named(new busui::CXTipComboBox(p), ids.fs);
    fsLabel = new QLabel(dialog ? QStringLiteral("FS :") : QStringLiteral("FS:"), p);
    fsRadio = Named(new QRadioButton(dialog ? QStringLiteral("FS ") : QStringLiteral("FS"), p), ids.fsRadio);
    virtualRadio = Named(new QRadioButton(QStringLiteral("Virtual FS"), p), ids.virtualRadio);
    mode = Named(new QComboBox(p), ids.mode);
    mode->addItem(dialog ? QStringLiteral("Normal Mode") : Text(m, 60));
    mode->addItem(dialog ? QStringLiteral("Network Mode") : Text(m, 63));
    fsl = Named(new QComboBox(p), ids.fsl);
    // The entry index is what gets stored, and FSL1 is its low bit: FSL1=1 FSL0=0 is index 1,
    // FSL1=0 FSL0=1 is index 2. Sorting the list differently would change the meaning of saved
    // settings.
    for (const char* t : {"FSL1=0 FSL0=0", "FSL1=1 FSL0=0", "FSL1=0 FSL0=1", "FSL1=1 FSL0=1"})
        fsl->addItem(QString::fromLatin1(t));
    role = Named(new QComboBox(p), ids.role);
    role->addItem(Text(m, 30));
    role->addItem(Text(m, 33));
    busui::CKeyFilterEdit* lengthEdit = nullptr;
    if (!dialog) {
        // digits and backspace, no clipboard, no menu
        auto* e = new busui::CDigitsOnlyEdit;
        e->SetLeadingZeroAllowed(true);
        e->SetClipboardAllowed(false, false, false);
        lengthEdit = e;
    }
    length = Named(new busui::CNumericComboBox(p, lengthEdit), ids.length);
    for (const char* t : {"8", "12", "16", "24"})
        length->addItem(QString::fromLatin1(t));
    order = Named(new QComboBox(p), ids.order);
    order->addItem(QStringLiteral("MSB->LSB"));
    order->addItem(QStringLiteral("LSB->MSB"));
    edge = Named(new QComboBox(p), ids.edge);
    edge->addItem(Text(m, 51));
    edge->addItem(Text(m, 54));
    // The dialog's field filters keys through CTimeEdit. The page's field does not, which is why
    // the page asks Check to look at the characters as well.
    idle = Named(dialog ? static_cast<busui::CKeyFilterEdit*>(new CTimeEdit(p)) : new busui::CKeyFilterEdit(p),
                 ids.idle);
    idleLabel = Named(new QLabel(QStringLiteral("Idling Time:"), p), ids.idleLabel);
    range = Named(new QLabel(p), ids.range);
    rd = Named(new busui::CColorButton(p), ids.rd);
    td = Named(new busui::CColorButton(p), ids.td);
    for (busui::CKeyFilterEdit* e : {length->Edit(), idle})
        e->SetModuleName(AppName(m));

    // clicked fires for the user and not for setChecked, so Framing can set both buttons without
    // being called again. The lambdas hold this, so the object must stay at its address as long as
    // p lives.
    QObject::connect(fsRadio, &QRadioButton::clicked, p, [this] { Framing(true); });
    QObject::connect(virtualRadio, &QRadioButton::clicked, p, [this] { Framing(false); });
    // a list entry sets its length, a typed number the number
    QObject::connect(length, qOverload<int>(&QComboBox::currentIndexChanged), p, [this](int i) {
        // Must run parallel to the entries added above. An index outside 0 to 3, such as -1 for no
        // selection, counts as 8.
        static constexpr int kLengths[4] = {8, 12, 16, 24};
        m_length = i >= 0 && i < 4 ? kLengths[i] : 8;
    });
    // textEdited fires for typing and not for setEditText, so code that changes the text itself
    // must set m_length too, as Load, Defaults and Check do. An empty text gives 0 here.
    QObject::connect(length->Edit(), &QLineEdit::textEdited, p,
                     [this](const QString& t) { m_length = std::atoi(t.toStdString().c_str()); });
}

// Fills seven grid rows from r on and returns the next free one, so a start at 0 returns 7. The
// grid must already be installed on a widget, since the labels are made as children of its parent;
// adding a control also makes it a child of that widget.
int SsiControls::Place(QGridLayout* g, int r)
{
    QWidget* p = g->parentWidget();
    const auto label = [p](const char* t) { return new QLabel(QString::fromLatin1(t), p); };
    g->addWidget(label("SLK:"), r, 0);
    g->addWidget(slk, r, 1);
    g->addWidget(label("RD/TD:"), r, 2);
    g->addWidget(data, r++, 3);
    g->addWidget(fsRadio, r, 0);
    g->addWidget(fsLabel, r, 1);
    g->addWidget(fs, r, 2);
    g->addWidget(virtualRadio, r, 3);
    // The idle row is addressed as r + 1 while r still stands on the framing row; the step of 2
    // below then passes both.
    g->addWidget(idleLabel, r + 1, 0);
    g->addWidget(idle, r + 1, 1);
    g->addWidget(range, r + 1, 2, 1, 2);
    r += 2;
    g->addWidget(label("Mode Selection:"), r, 0);
    g->addWidget(mode, r, 1);
    g->addWidget(label(m_dialog ? "FSL1/FSL0 Setting:" : "FSL1/FSL0:"), r, 2);
    g->addWidget(fsl, r++, 3);
    g->addWidget(label("Data Channel:"), r, 0);
    g->addWidget(role, r, 1);
    g->addWidget(label("Data Length:"), r, 2);
    g->addWidget(length, r++, 3);
    g->addWidget(label("Transmission Direction:"), r, 0);
    g->addWidget(order, r, 1);
    g->addWidget(label("Sampling Mode:"), r, 2);
    g->addWidget(edge, r++, 3);
    g->addWidget(label(m_dialog ? "RD" : "RD "), r, 0);
    g->addWidget(rd, r, 1);
    g->addWidget(label(m_dialog ? "TD" : "TD "), r, 2);
    g->addWidget(td, r++, 3);
    return r;
}

// Keeps the radio buttons and the enabled controls in step: the FS list is live with an FS line,
// the idle time with Virtual FS. Load, Defaults and the clicks all come through here.
void SsiControls::Framing(bool useFs)
{
    fsRadio->setChecked(useFs);
    virtualRadio->setChecked(!useFs);
    fs->setEnabled(useFs);
    // the dialog's "FS :" label stays enabled
    if (!m_dialog)
        fsLabel->setEnabled(useFs);
    for (QWidget* w : {static_cast<QWidget*>(idle), static_cast<QWidget*>(idleLabel), static_cast<QWidget*>(range)})
        w->setEnabled(!useFs);
}

void SsiControls::ShowIdle(const SsiModule& m, double seconds)
{
    const double f = SampleFrequency(m);
    // The limits are 1 and 65535 sample periods. At 1 MHz that is 1 us to 65.535 ms. Without a
    // frequency both limits are shown as zero and the time is not clamped.
    const double lo = f > 0 ? 1.0 / f : 0.0, hi = f > 0 ? 65535.0 / f : 0.0;
    if (f > 0)
        seconds = seconds < lo ? lo : seconds > hi ? hi : seconds;
    idle->setText(FormatTimeValue(seconds));
    range->setText(QStringLiteral("(Min:") + FormatTimeValue(lo) + QStringLiteral(",Max:") + FormatTimeValue(hi) +
                   QStringLiteral(")"));
}

void SsiControls::Load(const SsiModule& m)
{
    // The lists have to be filled first, because FindChannel looks the stored channels up in them.
    // All three come from the same record, so equal indices mean equal channels, and Check relies
    // on that.
    for (QComboBox* l : {static_cast<QComboBox*>(fs), static_cast<QComboBox*>(slk), static_cast<QComboBox*>(data)})
        busui::FillChannelList(l, m.Record());
    bool useFs = m.Setting(UseFrameSyncLine) != 0;
    const int a = busui::FindChannel(fs, m.Setting(FrameSyncChannel));
    const int b = busui::FindChannel(slk, m.Setting(ClockChannel));
    const int c = busui::FindChannel(data, m.Setting(DataChannel));
    const int n = fs->count();
    // The stored channels are taken together or not at all: if one is missing on this bus, all
    // three fall back to positions.
    if (a >= 0 && b >= 0 && c >= 0) {
        fs->setCurrentIndex(a);
        slk->setCurrentIndex(b);
        data->setCurrentIndex(c);
    } else if (n >= 3) {
        fs->setCurrentIndex(0);
        slk->setCurrentIndex(1);
        data->setCurrentIndex(2);
    } else if (n == 2) {
        // Two channels can't supply a separate FS line, so framing turns to Virtual FS. FS and SLK
        // may then share entry 0, because Check compares just clock and data in that mode.
        fs->setCurrentIndex(0);
        slk->setCurrentIndex(0);
        data->setCurrentIndex(1);
        useFs = false;
    } else {
        // With one entry or none the three lists show the same index, 0 or -1, and Check refuses
        // that in either framing mode.
        for (QComboBox* l : {static_cast<QComboBox*>(fs), static_cast<QComboBox*>(slk), static_cast<QComboBox*>(data)})
            l->setCurrentIndex(n > 0 ? 0 : -1);
    }
    SetIndex(fsl, m.Setting(FslSetting));
    mode->setCurrentIndex(m.Setting(NetworkMode) != 0 ? 1 : 0);
    // Has to follow the channel choice, which may have switched useFs off.
    Framing(useFs);
    SetIndex(role, m.Setting(DataRole));
    // Selecting an entry can run the handler that writes m_length, so the stored length is set
    // after it. With index 1 and a length of 10 the handler gives 12, then the next lines restore
    // 10 and show it.
    SetIndex(length, m.Setting(DataLengthIndex));
    m_length = static_cast<int>(m.Setting(DataLength));
    length->setEditText(QString::number(m_length));
    SetIndex(order, m.Setting(BitOrder));
    m_edge = m.Setting(SamplingEdge);
    SetIndex(edge, m_edge);
    rd->SetColor(static_cast<uint32_t>(m.Setting(RdColour)));
    td->SetColor(static_cast<uint32_t>(m.Setting(TdColour)));
    // ShowIdle clamps the stored time to the limits of the attached record, so the text shown may
    // differ from the setting.
    ShowIdle(m, kCodec.Number(m.settingsBlock, IdleTime));
}

// Changes the controls alone; the module keeps its settings until Store runs. On a short bus
// SelectEntry picks the last channel, so several lists may end on the same one and Check will then
// object.
void SsiControls::Defaults(const SsiModule& m)
{
    SelectEntry(fs, 1);
    SelectEntry(slk, 0);
    SelectEntry(data, 2);
    fsl->setCurrentIndex(0);
    mode->setCurrentIndex(0);
    Framing(true);
    rd->SetColor(kDefaultRd);
    td->SetColor(kDefaultTd);
    role->setCurrentIndex(0);
    length->setCurrentIndex(0);
    // Set by hand because selecting entry 0 sends no signal when it is already current, which
    // would leave a typed number in place.
    length->setEditText(QStringLiteral("8"));
    m_length = 8;
    order->setCurrentIndex(0);
    edge->setCurrentIndex(0);
    // The default idle time is the shortest allowed, one sample period.
    const double f = SampleFrequency(m);
    ShowIdle(m, f > 0 ? 1.0 / f : 0.0);
}

// Runs through its tests without stopping at the first failure, so one press can bring several
// messages. It also corrects the idle time and the length in the controls, but still returns false
// so that the user sees the new value before it is accepted.
bool SsiControls::Check(QWidget* parent, const SsiModule& m, bool characters)
{
    const std::string app = AppName(m);
    bool ok = true;
    // Once the idle text has been replaced by a limit, the character test at the end is skipped.
    bool idleInRange = true;
    const bool useFs = fsRadio->isChecked();
    const double f = SampleFrequency(m);
    if (!useFs && f > 0) {
        // CheckIdleTimeRange: whole sample periods, one to 65535 (the bound
        // the check writes passes in turn)
        const double seconds = ReadIdleTimeText(idle->text()).Seconds();
        if (!timetext::TimeWithinSamples(seconds, f, 1, 65535)) {
            // The number of periods tells which limit was passed. At 1 MHz, 100 ms is 100000
            // periods, so the text becomes the upper limit of 65.535 ms.
            const int64_t periods = timetext::SamplesForTime(seconds, f);
            const QString bound = FormatTimeValue(periods < 1 ? 1.0 / f : 65535.0 / f);
            idle->setText(bound);
            busui::ShowSetupMessage(parent, app, m.LoadStringById(kMessagePerfect) + bound.toStdString());
            idle->setFocus();
            ok = idleInRange = false;
        }
    }
    const int a = fs->currentIndex(), b = slk->currentIndex(), c = data->currentIndex();
    // FS takes part in the comparison just when it is in use; with Virtual FS its list is disabled
    // and may repeat another channel.
    if (useFs ? (a == b || a == c || b == c) : b == c) {
        busui::ShowSetupMessage(parent, app, m.LoadStringById(kMessageSameChannel));
        (useFs ? static_cast<QWidget*>(fs) : static_cast<QWidget*>(slk))->setFocus();
        ok = false;
    }
    // Reads the text shown, so typed lengths are covered as well as list entries. Empty text gives
    // 0 and is refused; 4 and 32 are both accepted.
    const int bits = std::atoi(length->currentText().toStdString().c_str());
    if (bits < 4 || bits > 32) {
        busui::ShowSetupMessage(parent, app, m.LoadStringById(kMessageLength));
        length->setEditText(QStringLiteral("8"));
        m_length = 8;
        length->setFocus();
        ok = false;
    }
    if (characters && !useFs && idleInRange) {
        const SsiTime t = ReadIdleTimeText(idle->text());
        // A number shorter than the text means that a unit was found. "1x0us" leaves "1x0", and
        // the x brings one message before the loop ends.
        if (t.number.size() < idle->text().size()) {
            for (QChar ch : t.number)
                if (!ch.isDigit() && ch != QLatin1Char('.')) {
                    busui::ShowSetupMessage(parent, app, m.LoadStringById(kMessageWord));
                    idle->setFocus();
                    ok = false;
                    break;
                }
        }
    }
    return ok;
}

// Writes without testing, so callers run Check first. Channel lists pass the present setting along
// to SelectedChannel.
void SsiControls::Store(SsiModule& m) const
{
    m.SetSetting(FrameSyncChannel, busui::SelectedChannel(fs, m.Setting(FrameSyncChannel)));
    m.SetSetting(ClockChannel, busui::SelectedChannel(slk, m.Setting(ClockChannel)));
    m.SetSetting(DataChannel, busui::SelectedChannel(data, m.Setting(DataChannel)));
    m.SetSetting(NetworkMode, mode->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(FslSetting, fsl->currentIndex() < 0 ? 0 : fsl->currentIndex());
    m.SetSetting(UseFrameSyncLine, fsRadio->isChecked() ? 1 : 0);
    m.SetSetting(DataRole, role->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(DataLengthIndex, length->currentIndex());
    m.SetSetting(BitOrder, order->currentIndex() == 1 ? 1 : 0);
    // Without a selection the stored edge stays as it is.
    if (edge->currentIndex() == 0 || edge->currentIndex() == 1)
        m.SetSetting(SamplingEdge, edge->currentIndex());
    // Taken from m_length and not from the list index saved above, since a typed length such as 10
    // has no entry. Load reads both and lets this one win.
    m.SetSetting(DataLength, m_length);
    // Stored in seconds, and also when an FS line is in use and the field is disabled.
    m.SetIdleTime(ReadIdleTimeText(idle->text()).Seconds());
}

void SsiControls::StoreColours(SsiModule& m) const
{
    m.SetSetting(RdColour, rd->GetColor());
    m.SetSetting(TdColour, td->GetColor());
}

namespace {
// The values are assigned by position, so an entry must keep the same place in both tables. A
// number may recur with another role: 12076 is fourth here and fifth in the dialog's table.
constexpr SsiIds kPageIds{9008,  10039, 12011, 12076, 12077, 12078, 12006, 12016,
                          12007, 12008, 12010, 12009, 12017, 12025, 12012, 12013};
constexpr SsiIds kDialogIds{12038, 12039, 12037, 12075, 12076, 12034, 12035, 12042,
                            12043, 12044, 12045, 12047, 12067, 12069, 12049, 12051};
} // namespace

// ---------------------------------------------------------------- Configuration page

CSettingPage::CSettingPage(SsiModule& m, const QString& caption)
    : CSetupPage(caption), m_module(m), m_controls(this, m, kPageIds, false)
{
    auto* g = new QGridLayout(this);
    // Place returns the first free row; giving it the stretch keeps the rows above together at the
    // top.
    g->setRowStretch(m_controls.Place(g, 0), 1);
}

void CSettingPage::OnInitPage()
{
    m_controls.Load(m_module);
}

// A failed check returns false before anything is stored, so the module keeps its old settings.
bool CSettingPage::OnApply()
{
    if (!m_controls.Check(this, m_module, true))
        return false;
    m_controls.StoreColours(m_module);
    m_controls.Store(m_module);
    return true;
}

void CSettingPage::OnDefaults()
{
    m_controls.Defaults(m_module);
}

// ---------------------------------------------------------------- Packet page

CPacketItemPage::CPacketItemPage(SsiModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Item"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Color"), this), 0, 1);
    // Index 0 is RD and 1 is TD, here and in the ListPage values that the page loads and stores.
    m_shown[0] = Named(new QCheckBox(QStringLiteral("RD"), this), 9015);
    m_shown[1] = Named(new QCheckBox(QStringLiteral("TD"), this), 9016);
    m_colour[0] = Named(new busui::CColorButton(this), 10046);
    m_colour[1] = Named(new busui::CColorButton(this), 10047);
    for (int i = 0; i < 2; ++i) {
        g->addWidget(m_shown[i], 1 + i, 0);
        g->addWidget(m_colour[i], 1 + i, 1);
    }
    g->setRowStretch(3, 1);
}

void CPacketItemPage::OnInitPage()
{
    for (int i = 0; i < 2; ++i) {
        m_shown[i]->setChecked(m_module.ListPage().ShownOf(i) != 0);
        m_colour[i]->SetColor(m_module.ListPage().ColourOf(i));
    }
}

bool CPacketItemPage::OnApply()
{
    // ShownOf and ColourOf give references into the module's list page, so these assignments
    // change the module directly.
    for (int i = 0; i < 2; ++i) {
        m_module.ListPage().ShownOf(i) = m_shown[i]->isChecked() ? 1 : 0;
        m_module.ListPage().ColourOf(i) = m_colour[i]->GetColor();
    }
    return true;
}

void CPacketItemPage::OnDefaults()
{
    m_colour[0]->SetColor(kDefaultRd);
    m_colour[1]->SetColor(kDefaultTd);
    for (QCheckBox* b : m_shown)
        b->setChecked(true);
}

// ---------------------------------------------------------------- sheet

CSSISheet::CSSISheet(SsiModule& m, QWidget* parent) : CSetupSheet(Text(m, 21), parent)
{
    AddPage(new CSettingPage(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    // The lambdas hold the module by reference and read or write it when called, so the module
    // must outlive the sheet.
    std::vector<busui::KindFormatRow> rows;
    rows.push_back({QStringLiteral("RD:"), 12030, {12031, 12032, 12033, 12034},
                    [&m] { return static_cast<int>(m.Setting(RdRadix)); },
                    [&m](int base) { m.SetSetting(RdRadix, base); }});
    rows.push_back({QStringLiteral("TD:"), 12035, {12036, 12037, 12038, 12039},
                    [&m] { return static_cast<int>(m.Setting(TdRadix)); },
                    [&m](int base) { m.SetSetting(TdRadix, base); }});
    AddPage(new busui::CDataFormatRowsPage(
        QStringLiteral("Data Format"), 12029, [&m] { return m.Setting(CustomFormat) != 0; },
        [&m](bool on) { m.SetSetting(CustomFormat, on ? 1 : 0); }, std::move(rows)));
    SetButtonTexts(Text(m, 8), Text(m, 11), Text(m, 14), Text(m, 2));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), SsiHelpPath(m, "SSI Module.chm")); });
}

// ---------------------------------------------------------------- setup dialog

SsiSetupDialog::SsiSetupDialog(SsiModule& m, int mode, QWidget* parent)
    : CWizardDialog(parent), m_module(m), m_controls(this, m, kDialogIds, true)
{
    setWindowTitle(QStringLiteral("PROTOCOL ANALYZER ssimod"));
    resize(600, 425);
    auto* banner = Named(new busui::CBitmapStatic(this), 12032);
    banner->setGeometry(0, 0, 600, 50);
    banner->SetBitmap(busui::BannerImage(600, 50, QStringLiteral("SSI")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    // Banner, body and buttons are placed by fixed numbers: the banner ends at 50, the body at 50
    // + 330 = 380, and the buttons start at 385. Changing one height means moving the rest.
    body->setGeometry(0, 50, 600, 330);
    auto* g = new QGridLayout(body);
    // The controls were created as children of the dialog; adding them to this grid moves them
    // into body. The two format lists go into the row that Place returns.
    const int r = m_controls.Place(g, 0);
    m_rdFormat = Named(new QComboBox(body), 12050);
    m_tdFormat = Named(new QComboBox(body), 12052);
    FillFormats(m_rdFormat);
    FillFormats(m_tdFormat);
    g->addWidget(new QLabel(QStringLiteral("Data Format  RD"), body), r, 0);
    g->addWidget(m_rdFormat, r, 1);
    g->addWidget(new QLabel(QStringLiteral("TD"), body), r, 2);
    g->addWidget(m_tdFormat, r, 3);

    AddButton(12054, QStringLiteral("Default"), 93, 385, [this] { OnDefault(); });
    AddButton(12055, QStringLiteral("Back"), 193, 385, [this] { OnBack(); });
    AddButton(12056, QStringLiteral("Next"), 293, 385, [this] { OnNext(); });
    AddButton(12057, QStringLiteral("Cancel"), 393, 385, [this] { Finish(busui::kResultCancel); });
    AddButton(12053, QStringLiteral("OK"), 493, 385, [this] { OnOk(); });
    // The ids go in as OK, Cancel, Default, Back, Next, which is not the order in which the
    // buttons were added.
    ApplyMode(mode, 12053, 12057, 12054, 12055, 12056, 385);
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), SsiHelpPath(m, "SSI ModuleEx.chm")); });

    // A cleared flag shows Default, entry 4, whatever radix is stored.
    m_rdFormat->setCurrentIndex(m.Setting(RdFormatSet) != 0 ? static_cast<int>(m.Setting(RdRadix)) : 4);
    m_tdFormat->setCurrentIndex(m.Setting(TdFormatSet) != 0 ? static_cast<int>(m.Setting(TdRadix)) : 4);
    // A stored radix outside the list leaves no selection, which is turned into Default.
    for (QComboBox* l : {m_rdFormat, m_tdFormat})
        if (l->currentIndex() < 0)
            l->setCurrentIndex(4);
    m_controls.Load(m);
}

// Hexadecimal, entry 2, sets the flag and stores radix 2. Default, or no selection, clears the
// flag and leaves the old radix in the settings.
void SsiSetupDialog::StoreFormats()
{
    const struct {
        QComboBox* list;
        int set, radix;
    } kinds[] = {{m_rdFormat, RdFormatSet, RdRadix}, {m_tdFormat, TdFormatSet, TdRadix}};
    for (const auto& k : kinds) {
        const int i = k.list->currentIndex();
        if (i >= 0 && i < 4) {
            m_module.SetSetting(k.set, 1);
            m_module.SetSetting(k.radix, i);
        } else {
            m_module.SetSetting(k.set, 0);
        }
    }
}

// Qt calls this for Escape and for closing the window. It ends with the result held so far, so
// closing after a refused Next still reports Next.
void SsiSetupDialog::reject()
{
    done(Result());
}

// A failed check leaves the dialog open with nothing stored. The character test is off because
// CTimeEdit filters the keys.
void SsiSetupDialog::OnNext()
{
    SetResult(busui::kResultNext); // at the press, before the checks
    if (!m_controls.Check(this, m_module, false))
        return;
    m_controls.Store(m_module);
    m_controls.StoreColours(m_module);
    StoreFormats();
    Finish(busui::kResultNext);
}

void SsiSetupDialog::OnOk()
{
    SetResult(busui::kResultOk);
    if (!m_controls.Check(this, m_module, false))
        return;
    StoreFormats();
    m_controls.StoreColours(m_module);
    m_controls.Store(m_module);
    Finish(busui::kResultOk);
}

void SsiSetupDialog::OnBack()
{
    // The answer is not used, so Back closes even after messages. The call still has to come
    // first, because it puts an idle time or length out of range right before they are stored.
    m_controls.Check(this, m_module, false);
    StoreFormats();
    m_controls.Store(m_module);
    m_controls.StoreColours(m_module);
    Finish(busui::kResultBack);
}

// Touches the controls alone, so Cancel afterwards leaves the settings as they were.
void SsiSetupDialog::OnDefault()
{
    m_controls.Defaults(m_module);
    m_rdFormat->setCurrentIndex(4);
    m_tdFormat->setCurrentIndex(4);
}

// ---------------------------------------------------------------- installation

std::string SsiHelpPath(const SsiModule& m, const char* file)
{
    // The address of a function in this library lets ModuleFolder find the folder of the library
    // itself, and the help file is sought from there.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunSsiSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

namespace {
// Qt widgets need a QApplication. The cast gives null when there is no application object and also
// when it is of a kind without widgets.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunSsiSetupSheet(SsiModule& module)
{
    // Without widgets the call answers as if the user had cancelled.
    if (!HaveWidgets())
        return busui::kIdCancel;
    CSSISheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

int32_t RunSsiSetupDialog(SsiModule& module, int32_t mode)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    SsiSetupDialog dialog(module, mode, QApplication::activeWindow());
    dialog.exec();
    // The answer is the dialog's own result and not the return value of exec.
    return dialog.Result();
}

// Hands the two entry points over as function pointers, so it has to run before the module is
// asked to show a setup window.
void InstallSsiSetup()
{
    SetSsiSetupWindows(&RunSsiSetupSheet, &RunSsiSetupDialog);
}

} // namespace ssimod
