// ps2mod's timing page and dialog, the time-limit edit and the timing picture.
#include "ps2_timing.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "busui/setup_shared.h"
#include "platform/c_number.h"

namespace ps2mod {

namespace {

using busui::DialogText;
using busui::Named;

// Lets the user edit four timing intervals, t1 to t4, each with a check box and a minimum and
// maximum in microseconds, and keeps them in the module's settings. One panel serves both a setup
// page and a wizard dialog: settings are printed into the edits, each edit filters and tests what
// is typed, and an OK checks all eight limits together before they are parsed back and stored. The
// host of the panel must load the settings before it refreshes the enabled states, and must hand
// the edits their defaults before a refusal can fall back on them.
constexpr int kEmptyMessage = 56, kLimitMessage = 59;
// Minimum and maximum of t1, t2, t3 and t4 in turn, the same order as kLimitFields and
// timing_ids::Edits. Index 2*i is the minimum and 2*i+1 the maximum of interval i, so the arrays
// must be changed together.
const char* const kInitialTexts[8] = {"5.00", "25.00", "5.00", "25.00", "1.00", "25.00", "1.00", "25.00"};
constexpr int kLimitFields[8] = {T1MinUs, T1MaxUs, T2MinUs, T2MaxUs, T3MinUs, T3MaxUs, T4MinUs, T4MaxUs};
constexpr int kFlagFields[4] = {T1Check, T2Check, T3Check, T4Check};

const DialogText kWaveform{"Waveform Image", "波形图", "波形圖"};
const DialogText kDeviceToPc{"Device To PC", "设备到PC", "裝置到PC"};
const DialogText kPcToDevice{"PC To Device", "PC到设备", "PC到裝置"};
const DialogText kFormatSettings{"Time Format Settings", "时间格式设置", "時間格式設定"};
const DialogText kActivate{"Activate Time Settings", "启用时间设置", "啟用時間設定"};
const DialogText kTo{"to:", "到:", "到:"};
const DialogText kTimingTitle{"Timing", "时序", "時序"};

} // namespace

// ---------------------------------------------------------------- limits as text

QString FormatTimeLimit(double value)
{
    // Even the largest double prints as 309 digits, a point and six decimals, which fits.
    char buffer[512];
    // Printing six decimals before the cut absorbs binary error: 4.35 is held slightly below its
    // value, prints as 4.350000 and is cut to 4.35, not 4.34. A limit therefore survives repeated
    // loading and storing unchanged.
    plat::SnprintfC(buffer, sizeof buffer, "%f", value);
    QString text = QString::fromLatin1(buffer);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() > point + 3)
        text.truncate(point + 3);
    return text;
}

// Reads text that may still be unfinished: "25.999" gives 25.99, "5." gives 5, and an empty text
// or a lone point gives 0. An exponent is not read, so "1e3" gives 1.
double ParseTimeLimit(const QString& text)
{
    QString t = text;
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0 && t.size() >= point + 3)
        t.truncate(point + 3);
    // The longest leading decimal number, read in the C numeric form.
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so ".5" is a number while "." and "+" are not.
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts; the test against 128 keeps to ASCII.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i, ++digits;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    bool ok = false;
    const double v = t.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// ---------------------------------------------------------------- the edit

CTimeLimitEdit::CTimeLimitEdit(const Ps2Module& module, QWidget* parent) : CKeyFilterEdit(parent), m_module(module)
{
    SetModuleName(module.App().GetAppName());
    SetClipboardAllowed(false, false, false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The edit's own change notification: an emptied edit is refused at once.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            Emptied();
    });
}

// Putting the default text back fires textChanged again, but with a text that is not empty, so the
// message is not repeated. The default must therefore not be an empty string.
void CTimeLimitEdit::Emptied()
{
    busui::ShowSetupMessage(this, m_module.App().GetAppName(), m_module.LoadStringById(kEmptyMessage));
    setText(m_default);
}

// Judges a single character before it enters the text; whether the resulting number is acceptable
// is left to CheckText.
bool CTimeLimitEdit::AllowChar(QChar c) const
{
    const bool backspace = c == QChar(0x08);
    if (!backspace && c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return false;
    // Two decimals at most: a character typed behind them is dropped.
    const QString t = text();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // In "12.34" a digit is dropped with the cursor at 3, 4 or 5, but accepted at 0 to 2, where it
    // extends the whole part. With a selection the character replaces text, so it is let through
    // here.
    if (point >= 0 && t.size() - point - 1 >= 2 && cursorPosition() > point && !backspace && !hasSelectedText())
        return false;
    return true;
}

// Sorts the text into accepted, refused or needing a range test. Beginnings of a valid number must
// pass although their value is still 0, otherwise 0.05 could not be typed: "0", "0." and "0.0" are
// accepted, while "05" and "0.00" are refused. A zero left standing this way is caught later by
// CTimingPanel::Check if its interval is in use.
void CTimeLimitEdit::CheckText()
{
    const QString t = text();
    const qsizetype length = t.size();
    if (length == 0)
        return;  // handled by the change notification
    bool accepted = false, rangeTest = false;
    if (t.count(QLatin1Char('.')) > 1) {
        accepted = false;
    } else if (t.startsWith(QLatin1Char('0'))) {
        if (length == 1)
            accepted = true;
        else if (t[1] != QLatin1Char('.'))
            accepted = false;
        else if (length == 2 || length >= 10 || t == QStringLiteral("0.0"))
            accepted = true;
        else
            rangeTest = true;
    } else if (t.startsWith(QLatin1Char('.'))) {
        if (length == 1 || length >= 10 || t == QStringLiteral(".0"))
            accepted = true;
        else
            rangeTest = true;
    } else {
        rangeTest = true;
    }
    if (rangeTest) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        const double hundredths = ok ? v * 100.0 : 0.0;
        // The range is tested in hundredths: 0.01 gives 1 and passes, 65535.00 gives 6553500 and
        // passes, 65536 gives 6553600 and is refused.
        accepted = hundredths >= 1.0 && hundredths < 6553501.0;
    }
    if (!accepted)
        Refuse(m_module.LoadStringById(kLimitMessage), m_default);
}

// ---------------------------------------------------------------- the picture

QImage Ps2TimingPicture()
{
    QImage img(436, 133, QImage::Format_RGB32);
    // The background must be exactly white, the colour CTransparentStatic makes transparent. Lines
    // are drawn without antialiasing so that they leave no pale fringe of almost white pixels.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    const QColor blue(0x00, 0x30, 0xD0), red(0xD0, 0x10, 0x10), black(0x20, 0x20, 0x20);
    const int clkHigh = 22, clkLow = 44, dataHigh = 72, dataLow = 94;
    // Draws a square wave that starts high and changes level every half period. With 30, 180 and
    // 40 it falls at 50, rises at 70, falls at 90 and so on.
    auto clock = [&](int x0, int x1, int period) {
        p.setPen(QPen(blue, 2));
        QPolygon wave;
        bool high = true;
        wave << QPoint(x0, clkHigh);
        for (int x = x0 + period / 2; x < x1; x += period / 2) {
            wave << QPoint(x, high ? clkHigh : clkLow);
            high = !high;
            wave << QPoint(x, high ? clkHigh : clkLow);
        }
        wave << QPoint(x1, high ? clkHigh : clkLow);
        p.drawPolyline(wave);
    };
    // Draws a level that starts high and flips at each x in changes, which must be in ascending
    // order.
    auto data = [&](int x0, int x1, std::initializer_list<int> changes) {
        p.setPen(QPen(red, 2));
        bool high = true;
        int x = x0;
        for (int c : changes) {
            p.drawLine(x, high ? dataHigh : dataLow, c, high ? dataHigh : dataLow);
            p.drawLine(c, dataHigh, c, dataLow);
            high = !high;
            x = c;
        }
        p.drawLine(x, high ? dataHigh : dataLow, x1, high ? dataHigh : dataLow);
    };
    // Marks the span from x0 to x1 with two dashed verticals and a named line at height y. The
    // label's box is 20 pixels wider than the span, so neighbouring marks are put at different
    // heights.
    auto mark = [&](int x0, int x1, int y, const char* name) {
        p.setPen(QPen(black, 1, Qt::DashLine));
        p.drawLine(x0, clkHigh - 4, x0, dataLow + 6);
        p.drawLine(x1, clkHigh - 4, x1, dataLow + 6);
        p.setPen(QPen(black, 1));
        p.drawLine(x0, y, x1, y);
        p.drawText(QRect(x0 - 10, y + 1, x1 - x0 + 20, 12), Qt::AlignHCenter, QString::fromLatin1(name));
    };
    p.setPen(black);
    p.drawText(2, clkLow - 6, QStringLiteral("CLK"));
    p.drawText(2, dataLow - 6, QStringLiteral("DATA"));
    // Device to host: data changes while the clock is high, read on the falling edge.
    clock(30, 180, 40);
    data(30, 180, {58, 98, 138});
    // The mark positions are fixed numbers matched to the waves above: t1 runs from the data
    // change at 58 to the clock's rise at 70, t2 from its fall at 50 to that data change. A new
    // period or change list needs new marks.
    mark(58, 70, dataLow + 14, "t1");
    mark(50, 58, dataLow + 28, "t2");
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
    p.drawLine(200, 8, 200, 125);
    // Host to device: clock pulses 1 to 11, the stop bit and the acknowledge.
    clock(210, 430, 20);
    // Five flips leave the line low at the end: it is high from 388 to 408, under STOP, and low
    // from 408, where ACK stands.
    data(210, 430, {228, 268, 308, 388, 408});
    p.setPen(black);
    p.drawText(212, 14, QStringLiteral("CLK1"));
    p.drawText(392, 14, QStringLiteral("CLK11"));
    // Here the clock falls at 220, 240 and so on: t3 runs from the data change at 228 to the fall
    // at 240, and t4 covers the low phase from 240 to 250.
    mark(228, 240, dataLow + 14, "t3");
    mark(240, 250, dataLow + 28, "t4");
    mark(300, 308, dataLow + 14, "t2");
    mark(308, 320, dataLow + 28, "t1");
    p.setPen(black);
    p.drawText(372, dataHigh - 4, QStringLiteral("STOP"));
    p.drawText(404, dataLow + 12, QStringLiteral("ACK"));
    return img;
}

// ---------------------------------------------------------------- the panel

CTimingPanel::CTimingPanel(Ps2Module& module, QWidget* parent) : QWidget(parent), m_module(module)
{
    const int language = busui::HostLanguage(module);
    auto* outer = new QVBoxLayout(this);
    auto* wave = Named(new QGroupBox(kWaveform.In(language), this), 11028);
    auto* w = new QGridLayout(wave);
    w->addWidget(Named(new QLabel(kDeviceToPc.In(language), wave), 11029), 0, 0, Qt::AlignHCenter);
    w->addWidget(Named(new QLabel(kPcToDevice.In(language), wave), 11026), 0, 1, Qt::AlignHCenter);
    picture = Named(new CTransparentStatic(wave), timing_ids::Picture);
    picture->SetPicture(Ps2TimingPicture());
    picture->setFixedSize(436, 133);
    w->addWidget(picture, 1, 0, 1, 2);
    outer->addWidget(wave);

    auto* settings = Named(new QGroupBox(kFormatSettings.In(language), this), 11030);
    auto* g = new QGridLayout(settings);
    activate = Named(new QCheckBox(kActivate.In(language), settings), timing_ids::Activate);
    // Ten columns hold two intervals side by side, five cells each: box, minimum, "to:", maximum
    // and "us". For i = 3 the row is 2 and the first column 5.
    g->addWidget(activate, 0, 0, 1, 10);
    const int toIds[4] = {11056, 11057, 11061, 11068}, usIds[4] = {11069, 11073, 11070, 11072};
    for (int i = 0; i < 4; ++i) {
        flags[i] = Named(new QCheckBox(QStringLiteral("t%1:").arg(i + 1), settings), timing_ids::Flags[i]);
        for (int k = 0; k < 2; ++k) {
            edits[2 * i + k] = Named(new CTimeLimitEdit(module, settings), timing_ids::Edits[2 * i + k]);
            edits[2 * i + k]->setText(QString::fromLatin1(kInitialTexts[2 * i + k]));
        }
        // t1 and t3 on the left, t2 and t4 on the right.
        const int row = 1 + i / 2, col = (i % 2) * 5;
        g->addWidget(flags[i], row, col);
        g->addWidget(edits[2 * i], row, col + 1);
        g->addWidget(Named(new QLabel(kTo.In(language), settings), toIds[i]), row, col + 2);
        g->addWidget(edits[2 * i + 1], row, col + 3);
        g->addWidget(Named(new QLabel(QStringLiteral("us"), settings), usIds[i]), row, col + 4);
        // The clicked signal comes from the user, not from setChecked, so code that sets the boxes
        // must refresh the enabled states itself. The index is captured by value because the slot
        // runs after the loop has ended.
        connect(flags[i], &QCheckBox::clicked, this, [this, i] { OnIntervalCheck(i); });
    }
    outer->addWidget(settings);
    outer->addStretch();
    connect(activate, &QCheckBox::clicked, this, [this] { OnActivateTimeSettings(); });
    activate->setChecked(false);
    for (QCheckBox* f : flags)
        f->setChecked(true);
}

// Gives each edit its own fallback text. Without this call they would all fall back to "5", even
// the maximum limits.
void CTimingPanel::SetEditDefaults()
{
    for (int i = 0; i < 8; ++i)
        edits[i]->SetDefaultText(QString::fromLatin1(kInitialTexts[i]));
}

// Fills the controls only; OnActivateTimeSettings has to follow, since setting the boxes does not
// enable or disable the edits.
void CTimingPanel::LoadSettings()
{
    activate->setChecked(m_module.Setting(TimingCheck) != 0);
    for (int i = 0; i < 4; ++i)
        flags[i]->setChecked(m_module.Setting(kFlagFields[i]) != 0);
    for (int i = 0; i < 8; ++i)
        edits[i]->setText(FormatTimeLimit(kCodec.Double(m_module.Settings(), kLimitFields[i])));
}

// Switches everything on or off first, then, when on, disables the edits of unchecked intervals
// again. The interval boxes keep their check marks while disabled.
void CTimingPanel::OnActivateTimeSettings()
{
    const bool on = activate->isChecked();
    for (QCheckBox* f : flags)
        f->setEnabled(on);
    for (CTimeLimitEdit* e : edits)
        e->setEnabled(on);
    if (on)
        for (int i = 0; i < 4; ++i)
            OnIntervalCheck(i);
}

// Looks only at the interval's own box, so it is right only while the time settings are active. A
// click guarantees that, as a disabled box cannot be clicked.
void CTimingPanel::OnIntervalCheck(int interval)
{
    const bool on = flags[interval]->isChecked();
    edits[2 * interval]->setEnabled(on);
    edits[2 * interval + 1]->setEnabled(on);
}

// Changes the controls, not the settings; the values reach the module only through Store.
void CTimingPanel::SetDefaults()
{
    activate->setChecked(false);
    for (QCheckBox* f : flags)
        f->setChecked(true);
    for (int i = 0; i < 8; ++i)
        edits[i]->setText(QString::fromLatin1(kInitialTexts[i]));
    OnActivateTimeSettings();
}

bool CTimingPanel::Check()
{
    double value[8];
    for (int i = 0; i < 8; ++i) {
        value[i] = ParseTimeLimit(edits[i]->text());
        // Signals are held back so that tidying a text, such as "5" to "5.00", does not run the
        // change handlers.
        edits[i]->blockSignals(true);
        edits[i]->setText(FormatTimeLimit(value[i]));
        edits[i]->blockSignals(false);
    }
    // With the time settings off the limits are tidied but not tested, so even a zero can be
    // stored.
    if (!activate->isChecked())
        return true;
    int offending = -1;
    // Zeros are looked for in all checked intervals before any order is compared; i / 2 maps an
    // edit to its interval.
    for (int i = 0; i < 8 && offending < 0; ++i)
        if (flags[i / 2]->isChecked() && value[i] == 0.0)
            offending = i;
    // The maximum must be strictly greater, so 5.00 to 5.00 is refused. The minimum takes the
    // blame: t1 from 30.00 to 25.00 resets edit 0 to its default 5.00.
    for (int t = 0; t < 4 && offending < 0; ++t)
        if (flags[t]->isChecked() && !(value[2 * t + 1] > value[2 * t]))
            offending = 2 * t;
    if (offending < 0)
        return true;
    busui::WarnById(this, m_module, kLimitMessage);
    edits[offending]->setFocus();
    // Only this one edit is reset, and the user must confirm again; a further error shows up in
    // the next check.
    edits[offending]->setText(edits[offending]->DefaultText());
    return false;
}

// Does no testing of its own, so Check has to succeed first, as SaveSettings ensures. Limits and
// flags are stored even when the time settings are off, so the choices are still there when they
// are switched on again.
void CTimingPanel::Store()
{
    m_module.SetSetting(TimingCheck, activate->isChecked() ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        m_module.SetSetting(kFlagFields[i], flags[i]->isChecked() ? 1 : 0);
    for (int i = 0; i < 8; ++i)
        kCodec.SetDouble(m_module.Settings(), kLimitFields[i], ParseTimeLimit(edits[i]->text()));
}

// ---------------------------------------------------------------- page and dialog

CTimeSetup::CTimeSetup(Ps2Module& module, const QString& caption) : CCheckedPage(caption)
{
    auto* layout = new QVBoxLayout(this);
    m_panel = new CTimingPanel(module, this);
    layout->addWidget(m_panel);
}

// The enabled states are derived from the loaded check marks, so that step comes last.
void CTimeSetup::OnInitPage()
{
    m_panel->SetEditDefaults();
    m_panel->LoadSettings();
    m_panel->OnActivateTimeSettings();
}

// Loads the panel while being built, so it is ready when shown. Default only rewrites the
// controls, and Cancel leaves the settings as they were, because nothing is stored before Ok.
CWizardTimingDlg::CWizardTimingDlg(Ps2Module& module, QWidget* parent) : QDialog(parent)
{
    const int language = busui::HostLanguage(module);
    setWindowTitle(kTimingTitle.In(language));
    auto* layout = new QVBoxLayout(this);
    m_panel = new CTimingPanel(module, this);
    layout->addWidget(m_panel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = busui::DialogButton(this, DialogText{"Ok", "确定", "確定"}.In(language), 11086);
    QPushButton* cancel = busui::DialogButton(this, DialogText{"Cancel", "取消", "取消"}.In(language), 2);
    QPushButton* defaults = busui::DialogButton(this, DialogText{"Default", "默认", "預設"}.In(language), 11082);
    ok->setDefault(true);
    for (QPushButton* b : {ok, cancel, defaults})
        row->addWidget(b);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, [this] { m_panel->SetDefaults(); });
    m_panel->SetEditDefaults();
    m_panel->LoadSettings();
    m_panel->OnActivateTimeSettings();
}

// A refused check leaves the dialog open with the offending edit focused; otherwise the settings
// are already stored when the dialog closes.
void CWizardTimingDlg::OnOk()
{
    if (m_panel->SaveSettings())
        accept();
}

} // namespace ps2mod
