/*
 * Builds the PicoScope page from a table of controls, fills it from the shared settings record
 * and, on Apply, checks the fields, stores them and sets up the driver. The lists depend on one
 * another: the sampling time decides which sample counts are offered, the ranges decide which
 * trigger channels exist, and channel and range together decide the trigger levels, so they are
 * filled in that order. The entries also serve as data, since Apply reads limits from the first
 * and last text of a list. Texts carry their unit, as in 10us, and shared helpers split them into
 * number and unit.
 */
#include "picoscope_page.h"

#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"
#include "picoscope_dso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "platform/c_number.h"

namespace dso {

namespace {

// EditList is a combo box whose text can also be typed, which the shared ControlKind does not
// offer; this page therefore has its own table type and building loop.
enum class Kind { Group, Static, Edit, Check, Radio, List, EditList };

struct PicoControlDef {
    int id;
    Kind kind;
    const char* text;
    int x, y, w, h;
};

using P = CPicoScopePage;
const PicoControlDef kControls[] = {
    {P::kGroup, Kind::Group, "Stack Parameters", 0, 0, 241, 219},
    {P::kTypeGroup, Kind::Group, "Trigger Type", 4, 124, 233, 92},
    {P::kModelLabel, Kind::Static, "Current Connect Model:", 8, 14, 84, 8},
    {P::kModel, Kind::Edit, "", 94, 12, 100, 12},
    {P::kSampleTimeLabel, Kind::Static, "Sampling Time:", 8, 30, 84, 8},
    {P::kSampleTime, Kind::List, "", 94, 28, 60, 12},
    {P::kSampleNumberLabel, Kind::Static, "Sampling Number:", 8, 46, 84, 8},
    {P::kSampleNumber, Kind::EditList, "", 94, 44, 60, 12},
    {P::kRangeALabel, Kind::Static, "Channel A:", 8, 62, 50, 8},
    {P::kRangeA, Kind::List, "", 60, 60, 52, 12},
    {P::kCouplingALabel, Kind::Static, "Coupled Mode:", 120, 62, 54, 8},
    {P::kCouplingA, Kind::List, "", 176, 60, 52, 12},
    {P::kRangeBLabel, Kind::Static, "Channel B:", 8, 78, 50, 8},
    {P::kRangeB, Kind::List, "", 60, 76, 52, 12},
    {P::kCouplingBLabel, Kind::Static, "Coupled Mode:", 120, 78, 54, 8},
    {P::kCouplingB, Kind::List, "", 176, 76, 52, 12},
    {P::kDelayLabel, Kind::Static, "Stacking Delay:", 8, 94, 84, 8},
    {P::kDelay, Kind::Edit, "", 94, 92, 60, 12},
    {P::kPs, Kind::Static, "ps", 158, 94, 20, 8},
    {P::kPositionLabel, Kind::Static, "Trigger Position:", 8, 110, 84, 8},
    {P::kPosition, Kind::EditList, "", 94, 108, 60, 12},
    {P::kActivate, Kind::Check, "Activate", 10, 136, 50, 10},
    {P::kEdge, Kind::Radio, "Trigger Edge", 64, 136, 62, 10},
    {P::kPulse, Kind::Radio, "Pulse", 130, 136, 50, 10},
    {P::kTrigChannelLabel, Kind::Static, "Trigger Channel:", 10, 152, 58, 8},
    {P::kTrigChannel, Kind::List, "", 70, 150, 48, 12},
    {P::kLevelLabel, Kind::Static, "Trigger Level:", 122, 152, 52, 8},
    {P::kLevel, Kind::EditList, "", 176, 150, 56, 12},
    {P::kTrigConditionLabel, Kind::Static, "Trigger Condition:", 10, 168, 58, 8},
    {P::kTrigCondition, Kind::List, "", 70, 166, 48, 12},
    {P::kHysteresisLabel, Kind::Static, "Hysteresis:", 122, 168, 52, 8},
    {P::kHysteresis, Kind::EditList, "", 176, 166, 56, 12},
    {P::kConditionLabel, Kind::Static, "Condition:", 10, 184, 58, 8},
    {P::kCondition, Kind::List, "", 70, 182, 80, 12},
    {P::kTime1Label, Kind::Static, "Time 1:", 10, 200, 28, 8},
    {P::kTime1, Kind::Edit, "", 40, 198, 60, 12},
    {P::kTime2Label, Kind::Static, "Time 2:", 122, 200, 28, 8},
    {P::kTime2, Kind::Edit, "", 152, 198, 60, 12},
};

// These follow the connection, while kTriggerControls follow the Activate box. The model field is
// in neither table, so it stays disabled as the constructor left it.
const int kStackControls[] = {
    P::kActivate, P::kModelLabel, P::kGroup, P::kSampleTimeLabel, P::kSampleTime, P::kSampleNumberLabel,
    P::kSampleNumber, P::kRangeALabel, P::kRangeA, P::kCouplingALabel, P::kCouplingA, P::kRangeBLabel, P::kRangeB,
    P::kCouplingBLabel, P::kCouplingB, P::kDelayLabel, P::kDelay, P::kPs, P::kPositionLabel, P::kPosition,
    P::kTypeGroup,
};
const int kTriggerControls[] = {
    P::kEdge, P::kPulse, P::kTrigChannelLabel, P::kTrigChannel, P::kLevelLabel, P::kLevel,
    P::kTrigConditionLabel, P::kTrigCondition, P::kHysteresisLabel, P::kHysteresis, P::kConditionLabel,
    P::kCondition, P::kTime1Label, P::kTime1, P::kTime2Label, P::kTime2,
};
// A subset of kTriggerControls that is hidden for an edge trigger. Hiding and enabling are
// separate: these controls are still enabled and disabled with the rest while they are out of
// sight.
const int kPulseOnly[] = {P::kCondition, P::kConditionLabel, P::kHysteresis, P::kHysteresisLabel, P::kTime1,
                          P::kTime2, P::kTime1Label, P::kTime2Label};

enum {
    kMsgRising = 28, kMsgFalling = 31, kMsgDC = 88, kMsgAC = 91, kMsgGreater = 94, kMsgLess = 97,
    kMsgOutside = 100, kMsgInside = 103, kMsgPulseDirection = 106, kMsgTriggerCondition = 109,
    kMsgPositive = 112, kMsgNegative = 115, kMsgRange = 118, kMsgTime2More = 121, kMsgTimesEqual = 124,
};
const plat::StringEntry kPageMessages[] = {
    {kMsgRising, "Rising Edge", nullptr, nullptr, true},
    {kMsgFalling, "Falling Edge", nullptr, nullptr, true},
    {kMsgDC, "DC", nullptr, nullptr, true},
    {kMsgAC, "AC", nullptr, nullptr, true},
    {kMsgGreater, "Greater Than", nullptr, nullptr, true},
    {kMsgLess, "Less Than", nullptr, nullptr, true},
    {kMsgOutside, "Outside Time Range", nullptr, nullptr, true},
    {kMsgInside, "Inside Time Range", nullptr, nullptr, true},
    {kMsgPulseDirection, "Pulse Direction", nullptr, nullptr, true},
    {kMsgTriggerCondition, "Trigger Condition", nullptr, nullptr, true},
    {kMsgPositive, "Positive Pulse", nullptr, nullptr, true},
    {kMsgNegative, "Negative Pulse", nullptr, nullptr, true},
    {kMsgRange, "Please enter a value between X and YYY!", nullptr, nullptr, true},
    {kMsgTime2More, "Time 2 must be more than Time 1!", nullptr, nullptr, true},
    {kMsgTimesEqual, "Time 1 can't be equal to Time 2!", nullptr, nullptr, true},
};

CDsoSettings& S() { return Oscilloscopeparamdata(); }
PicoScopeSettings& Pico() { return S().m_picoSettings; }

// A run of trigger levels in µV: from, to, step (step negative for a falling run).
struct Run {
    // Both ends are included, and a single value is written with from equal to to. The step must
    // not be 0, or the loop in AddRun would not end.
    int from, to, step;
};

// The divisions are whole, so a value must be a multiple of its unit, as the table's are: 90000
// gives 90mv and -400 gives -400uv, but 1500000 would come out as 1v.
QString LevelLabel(int uv)
{
    if (uv == 0)
        return QStringLiteral("0V");
    const int magnitude = std::abs(uv);
    const QString sign = uv < 0 ? QStringLiteral("-") : QString();
    if (magnitude >= 1000000)
        return sign + QString::number(magnitude / 1000000) + "v";
    if (magnitude >= 1000)
        return sign + QString::number(magnitude / 1000) + "mv";
    return sign + QString::number(magnitude) + "uv";
}

// Each list: its runs above zero (from the top down) and below zero (from zero down), in µV.
struct LevelList {
    // Both members hold positive magnitudes; TriggerLevelEntries has AddRun negate those below
    // zero. The initializer lists only refer to their arrays, which live on here because the table
    // is at namespace scope; a LevelList copied out of a function's local one would be left
    // dangling.
    std::initializer_list<Run> above;
    std::initializer_list<Run> below;
};
constexpr int mV = 1000, V = 1000000;
// One list for each range entry after "off", in the order of RangeEntries: the first reaches 50 mV
// and the last 20 V. A range added there needs its list at the same place here and a new upper
// bound in TriggerLevelEntries.
const LevelList kLevelLists[9] = {
    {{{50 * mV, 10 * mV, -10 * mV}, {9 * mV, 1 * mV, -mV}, {900, 400, -100}},
     {{400, 900, 100}, {1 * mV, 9 * mV, mV}, {10 * mV, 50 * mV, 10 * mV}}},
    {{{100 * mV, 10 * mV, -10 * mV}, {9 * mV, 1 * mV, -mV}, {900, 800, -100}},
     {{800, 900, 100}, {1 * mV, 9 * mV, mV}, {10 * mV, 100 * mV, 10 * mV}}},
    {{{200 * mV, 200 * mV, -1}, {100 * mV, 10 * mV, -10 * mV}, {9 * mV, 2 * mV, -mV}},
     {{2 * mV, 9 * mV, mV}, {10 * mV, 100 * mV, 10 * mV}, {200 * mV, 200 * mV, 1}}},
    {{{500 * mV, 100 * mV, -100 * mV}, {90 * mV, 10 * mV, -10 * mV}, {9 * mV, 5 * mV, -mV}},
     {{4 * mV, 9 * mV, mV}, {10 * mV, 100 * mV, 10 * mV}, {200 * mV, 500 * mV, 100 * mV}}},
    {{{1 * V, 1 * V, -1}, {900 * mV, 100 * mV, -100 * mV}, {90 * mV, 10 * mV, -10 * mV}, {9 * mV, 8 * mV, -mV}},
     {{8 * mV, 9 * mV, mV}, {10 * mV, 90 * mV, 10 * mV}, {100 * mV, 900 * mV, 100 * mV}, {1 * V, 1 * V, 1}}},
    {{{2 * V, 1 * V, -V}, {900 * mV, 100 * mV, -100 * mV}, {90 * mV, 20 * mV, -10 * mV}},
     {{8 * mV, 9 * mV, mV}, {10 * mV, 90 * mV, 10 * mV}, {100 * mV, 900 * mV, 100 * mV}, {1 * V, 2 * V, V}}},
    {{{5 * V, 1 * V, -V}, {900 * mV, 100 * mV, -100 * mV}, {90 * mV, 40 * mV, -10 * mV}, {8 * mV, 8 * mV, -1}},
     {{40 * mV, 90 * mV, 10 * mV}, {100 * mV, 900 * mV, 100 * mV}, {1 * V, 5 * V, V}}},
    {{{10 * V, 1 * V, -V}, {900 * mV, 100 * mV, -100 * mV}, {90 * mV, 80 * mV, -10 * mV}},
     {{80 * mV, 90 * mV, 10 * mV}, {100 * mV, 900 * mV, 100 * mV}, {1 * V, 10 * V, V}}},
    {{{20 * V, 20 * V, -1}, {10 * V, 1 * V, -V}, {900 * mV, 200 * mV, -100 * mV}},
     {{200 * mV, 900 * mV, 100 * mV}, {1 * V, 10 * V, V}, {20 * V, 20 * V, 1}}},
};

void AddRun(QStringList& out, const Run& r, int sign)
{
    // The step's sign picks the end test. The run 50 mV to 10 mV by -10 mV gives 50mv, 40mv, 30mv,
    // 20mv, 10mv; the run 400 to 900 by 100 with sign -1 gives -400uv down to -900uv.
    for (int v = r.from; r.step < 0 ? v >= r.to : v <= r.to; v += r.step)
        out << LevelLabel(sign * v);
}

// A list's entry in µV (× 10^6 for "v", × 1000 for "mv", unchanged otherwise).
double ToMicrovolts(double value, const QString& unit)
{
    if (unit == "v")
        return value * 1e6;
    if (unit == "mv")
        return value * 1e3;
    return value;
}

// The units are compared with their case, so 3 with KS gives 3000, while a unit not listed here
// leaves the number as a plain count of samples.
int ConvertCount(int value, const QString& unit)
{
    if (unit == "MS")
        return value * 1000000;
    if (unit == "KS")
        return value * 1000;
    return value;
}

// A value in ns, or with a unit not listed, comes back unchanged: 5 with us gives 5000, and 5 with
// ns stays 5.
double ScaleToNs(double value, const QString& unit)
{
    if (unit == "ms")
        return value * 1e6;
    if (unit == "us")
        return value * 1e3;
    if (unit == "s")
        return value * 1e9;
    return value;
}

int FindPrefix(const QComboBox* list, const QString& prefix)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(prefix))
            return i;
    return -1;
}

QByteArray Local(const QString& text) { return text.toLocal8Bit(); }

} // namespace

// The index is what the settings store and what selects the level list, so "off" must stay at 0
// and the ranges at 1 to 9. The sign in front is added as a QChar because it lies outside ASCII.
QStringList CPicoScopePage::RangeEntries()
{
    QStringList out{QStringLiteral("off")};
    for (const char* r : {"50mv", "100mv", "200mv", "500mv", "1v", "2v", "5v", "10v", "20v"})
        out << QString(QChar(0x00B1)) + QString::fromLatin1(r);
    return out;
}

// OnSamplingTimeChange goes by position here: the first four entries, up to 1us, get the shorter
// list of sample numbers. An entry inserted among them shifts that limit.
QStringList CPicoScopePage::SampleTimeEntries()
{
    return {"100ns", "200ns", "500ns", "1us",  "2us",  "5us",   "10us",  "20us",  "50us",  "100us", "200us",
            "500us", "1ms",   "2ms",   "5ms",  "10ms", "20ms",  "50ms",  "100ms", "200ms", "500ms", "1s"};
}

// The order must run from largest to smallest, because Apply takes the first entry as the upper
// limit and the last, 50S, as the lower one. Index 9 is 2MS, where the shorter list for fast
// sampling begins.
QStringList CPicoScopePage::SampleNumberLabels()
{
    QStringList out{"20MS", "10MS"};
    // Each decade from 9 down to 1: MS, then hundreds, tens and ones of KS, then hundreds of S.
    const struct {
        int scale;
        const char* unit;
    } decades[] = {{1, "MS"}, {100, "KS"}, {10, "KS"}, {1, "KS"}, {100, "S"}};
    for (const auto& d : decades)
        for (int i = 9; i >= 1; --i)
            out << QString::number(i * d.scale) + d.unit;
    for (int i = 9; i >= 5; --i)
        out << QString::number(i * 10) + "S";
    return out;
}

// The selection is a range index: 0 for "off", or anything above 9, gives an empty list, which
// Apply treats as no level to trigger on. Otherwise the entries fall from the positive limit
// through 0V to the negative one, as Apply's limits need.
QStringList CPicoScopePage::TriggerLevelEntries(int selection)
{
    QStringList out;
    if (selection < 1 || selection > 9)
        return out;
    const LevelList& l = kLevelLists[selection - 1];
    for (const Run& r : l.above)
        AddRun(out, r, 1);
    out << QStringLiteral("0V");
    for (const Run& r : l.below)
        AddRun(out, r, -1);
    return out;
}

// Takes what follows the last digit: 100mv gives mv, 2.5us gives us and 50 gives an empty suffix.
// An empty text gives the word NULL instead, so callers can tell a missing number from a missing
// unit. A text with no digit at all is returned whole.
QString CPicoScopePage::UnitSuffix(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("NULL");
    int last = text.size() - 1;
    while (last >= 0 && !text[last].isDigit())
        --last;
    return text.mid(last + 1);
}

// Changes the caller's text: 20MS is left as 20 with MS in unit. Callers that need the full text
// later, for a message say, must copy it first. The result is a float, which holds about seven
// significant digits.
float CPicoScopePage::ParseNumberWithUnit(QString& text, QString& unit)
{
    unit = UnitSuffix(text);
    if (!unit.isEmpty() && unit != "NULL") {
        text.replace(unit, " ");
        text = text.trimmed();
    }
    return float(plat::AtofC(Local(text).constData()));
}

// The extra characters c1 and c2 are permitted beside digits; a caller passes a space where it has
// none to add. With '-' as c1 a minus may only come first, and with '.' a point may not be at
// either end: 1.5 passes, .5 and 5. do not. It covers what atoi and atof let through, since they
// stop quietly at the first odd character.
bool CPicoScopePage::IsNumericText(const QString& text, QChar c1, QChar c2)
{
    if (text.isEmpty())
        return false;
    const bool dot = c1 == '.' || c2 == '.';
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isDigit() && c != c1 && c != c2)
            return false;
        if (c1 == '-' && c == '-' && i != 0)
            return false;
        if (dot && c == '.' && (i == 0 || i == text.size() - 1))
            return false;
    }
    return true;
}

CPicoScopePage::CPicoScopePage(QWidget* dialog, int language) : CDsoPage(dialog, language)
{
    KeepDialogKeys();
    // This has to come before the width calculation and OnInitDialog below, which both read these
    // texts through Message.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 241, 219).size());
    for (const PicoControlDef& d : kControls) {
        const QString text = QString::fromLatin1(d.text);
        QWidget* w = nullptr;
        switch (d.kind) {
        case Kind::Group: w = new QGroupBox(text, this); break;
        case Kind::Static: w = new QLabel(text, this); break;
        case Kind::Edit: w = new QLineEdit(this); break;
        case Kind::Check: w = new QCheckBox(text, this); break;
        case Kind::Radio: w = new QRadioButton(text, this); break;
        case Kind::List:
        case Kind::EditList: {
            auto* list = new QComboBox(this);
            list->setEditable(d.kind == Kind::EditList);
            // Typed text must not become an entry, because Apply reads the limits of the sample
            // number and the trigger level from the first and last entries.
            list->setInsertPolicy(QComboBox::NoInsert);
            w = list;
            break;
        }
        }
        w->setObjectName(QString::number(d.id));
        QRect place = DialogRect(d.x, d.y, d.w, d.h + (d.kind == Kind::Static || d.kind == Kind::Group ? 0 : 1));
        if (d.kind == Kind::Static || d.kind == Kind::Check || d.kind == Kind::Radio)
            place = FitTextPlace(*w, text, place);
        w->setGeometry(place);
        m_controls[d.id] = w;
    }
    // The outer group is lowered last and so ends at the very bottom, with the trigger group in
    // front of it and the other controls in front of both.
    m_controls[kTypeGroup]->lower();
    m_controls[kGroup]->lower();
    // The casts are unchecked and rely on the Kind in each control's row; changing a row's kind
    // means changing the member and its cast as well.
    const auto list = [this](int id) { return static_cast<QComboBox*>(m_controls[id]); };
    const auto edit = [this](int id) { return static_cast<QLineEdit*>(m_controls[id]); };
    m_condition = list(kCondition);
    m_time2 = edit(kTime2);
    m_time1 = edit(kTime1);
    m_hysteresis = list(kHysteresis);
    m_level = list(kLevel);
    m_position = list(kPosition);
    m_rangeB = list(kRangeB);
    m_couplingB = list(kCouplingB);
    m_couplingA = list(kCouplingA);
    m_trigChannel = list(kTrigChannel);
    m_sampleTime = list(kSampleTime);
    m_sampleNumber = list(kSampleNumber);
    m_rangeA = list(kRangeA);
    m_trigCondition = list(kTrigCondition);
    m_delay = edit(kDelay);
    m_model = edit(kModel);
    m_model->setEnabled(false);
    // The decimal numbers take a typed "," as "." (the whole numbers' checks refuse one).
    for (QLineEdit* e : {m_time1, m_time2, m_hysteresis->lineEdit(), m_level->lineEdit(), m_sampleNumber->lineEdit()})
        TakeCommaAsPoint(e);
    m_activate = static_cast<QCheckBox*>(m_controls[kActivate]);
    m_edgeRadio = static_cast<QRadioButton*>(m_controls[kEdge]);
    m_pulseRadio = static_cast<QRadioButton*>(m_controls[kPulse]);
    m_trigConditionLabel = static_cast<QLabel*>(m_controls[kTrigConditionLabel]);
    // The trigger condition's list is as wide as its longest entry needs in the page's face;
    // the hysteresis controls to its right move over by what it grew.
    {
        int widest = 0;
        for (int id : {kMsgRising, kMsgFalling, kMsgPositive, kMsgNegative})
            widest = std::max(widest, m_trigCondition->fontMetrics().horizontalAdvance(Message(id)));
        QStyleOptionComboBox opt;
        opt.initFrom(m_trigCondition);
        const int need = style()->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                   QSize(widest + 4, m_trigCondition->height()), m_trigCondition).width();
        // Clamped at 0, so the list can only grow; where the template's width is enough, nothing
        // moves.
        const int grown = std::max(0, need - m_trigCondition->width());
        m_trigCondition->resize(m_trigCondition->width() + grown, m_trigCondition->height());
        for (int id : {kHysteresisLabel, kHysteresis})
            m_controls[id]->move(m_controls[id]->pos() + QPoint(grown, 0));
    }

    // clicked and activated are emitted for the user's actions only, not when code sets a box or
    // an index. Filling the page therefore does not run these handlers, and code that needs their
    // effect has to call them itself.
    connect(m_edgeRadio, &QRadioButton::clicked, this, [this] { OnTriggerEdge(); });
    connect(m_pulseRadio, &QRadioButton::clicked, this, [this] { OnPulse(); });
    connect(m_activate, &QCheckBox::clicked, this, [this] { OnActivate(); });
    connect(m_rangeA, &QComboBox::activated, this, [this] { OnRangeAChange(); });
    connect(m_rangeB, &QComboBox::activated, this, [this] { OnRangeBChange(); });
    connect(m_condition, &QComboBox::activated, this, [this] { OnConditionChange(); });
    connect(m_sampleTime, &QComboBox::activated, this, [this] { OnSamplingTimeChange(); });
    connect(m_trigChannel, &QComboBox::activated, this, [this] { OnTriggerChannelChange(); });
    // The editable list takes the focus for its edit field.
    for (QWidget* w : {static_cast<QWidget*>(m_sampleNumber), static_cast<QWidget*>(m_time1),
                       static_cast<QWidget*>(m_time2)})
        w->installEventFilter(this);
    OnInitDialog();
}

// The focus change is only observed: the event goes on to the base class, whose result is
// returned, so the fields still handle it themselves.
bool CPicoScopePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_sampleNumber)
            OnSampleNumberKillFocus();
        else if (watched == m_time1)
            OnTime1KillFocus();
        else if (watched == m_time2)
            OnTime2KillFocus();
    }
    return CDsoPage::eventFilter(watched, event);
}

void CPicoScopePage::OnInitDialog()
{
    if (S().m_bConnected) {
        FillControls();
        return;
    }
    EnableStackControls(false);
    EnableTriggerControls(false);
    // FillControls normally chooses between edge and pulse fields, but it does not run while
    // disconnected, so the pulse fields are hidden here.
    for (int id : kPulseOnly)
        m_controls[id]->hide();
    SetModelText(QStringLiteral("None"));
}

void CPicoScopePage::SetConnected(bool connected)
{
    SetModelText(QString::fromStdString(S().m_strModel));
    // The enabling must come before FillControls, which then disables the coupling of a channel
    // that is off and, with both channels off, the Activate box. In the other order those would be
    // enabled again.
    EnableStackControls(connected);
    if (connected)
        FillControls();
    else
        EnableTriggerControls(false);
}

void CPicoScopePage::SetModelText(const QString& text) { m_model->setText(text); }

void CPicoScopePage::EnableStackControls(bool enable)
{
    for (int id : kStackControls)
        m_controls[id]->setEnabled(enable);
}

void CPicoScopePage::EnableTriggerControls(bool enable)
{
    for (int id : kTriggerControls)
        m_controls[id]->setEnabled(enable);
    // Disabling also switches the trigger off in the settings at once, without waiting for Apply.
    // UpdateData(false) then sets the radio buttons from m_nTriggerType too, so that member must
    // be up to date before this is called.
    if (!enable) {
        m_bTriggerActivated = 0;
        Pico().m_bPicoTrigActive = false;
        UpdateData(false);
    }
}

// The radio order fixes the numbers used elsewhere: 0 is the edge trigger and 1 the pulse trigger.
void CPicoScopePage::UpdateData(bool save)
{
    ExchangeChecks(save, {{m_activate, &m_bTriggerActivated}});
    if (save)
        m_nTriggerType = CheckedRadio({m_edgeRadio, m_pulseRadio});
    else
        CheckRadio({m_edgeRadio, m_pulseRadio}, m_nTriggerType);
}

// The order of the steps matters: the ranges must be selected before the channel list is built
// from them, and the channel before the level list, which reads its text.
void CPicoScopePage::FillControls()
{
    const PicoScopeSettings& p = Pico();
    SetModelText(S().m_bConnected ? QString::fromStdString(S().m_strModel) : QStringLiteral("None"));
    m_delay->setText(QString::number(p.m_nStackingDelay));

    FillList(m_rangeA, RangeEntries(), p.m_nPicoRangeA);
    FillList(m_rangeB, RangeEntries(), p.m_nPicoRangeB);
    FillList(m_couplingA, {Message(kMsgDC), Message(kMsgAC)}, p.m_nPicoCouplingA);
    FillList(m_couplingB, {Message(kMsgDC), Message(kMsgAC)}, p.m_nPicoCouplingB);
    m_couplingA->setEnabled(p.m_nPicoRangeA != 0);
    m_couplingB->setEnabled(p.m_nPicoRangeB != 0);

    QStringList positions;
    for (int i = 0; i <= 100; i += 10)
        positions << QString::number(i) + "%";
    FillList(m_position, positions, -1);
    m_position->setEditText(QString::number(p.m_nPicoTrigPosition) + "%");

    const QStringList times = SampleTimeEntries();
    // A stored time that is not in the list gives -1, which max turns into the first entry, 100ns.
    // The entry must be selected before OnSamplingTimeChange picks the sample numbers for it.
    FillList(m_sampleTime, times, std::max(0, int(times.lastIndexOf(QString::fromStdString(p.m_strPicoSampleTime)))));
    OnSamplingTimeChange();

    m_trigChannel->clear();
    const bool aOn = m_rangeA->currentIndex() > 0;
    const bool bOn = m_rangeB->currentIndex() > 0;
    if (aOn)
        m_trigChannel->addItem(QStringLiteral("A"));
    if (bOn)
        m_trigChannel->addItem(QStringLiteral("B"));
    // External is offered for the edge trigger only; OnTriggerEdge and OnPulse keep to the same
    // rule when the user switches.
    if (p.m_nPicoTrigType == 0)
        m_trigChannel->addItem(QStringLiteral("External"));
    // The stored channel is a position in this list and not a fixed number: with A off and B on,
    // position 0 is B. It fits only together with the stored ranges and trigger type from which
    // the list was just built.
    m_trigChannel->setCurrentIndex(p.m_nPicoTrigChannel);

    FillTriggerLevelList(false);
    // Both members are set before the calls below, because EnableTriggerControls(false) writes
    // them back into the radio buttons and the check box.
    m_nTriggerType = p.m_nPicoTrigType;
    m_bTriggerActivated = p.m_bPicoTrigActive ? 1 : 0;
    if (!aOn && !bOn)
        m_activate->setEnabled(false);
    ShowTriggerTypeControls(m_nTriggerType);
    EnableTriggerControls(m_bTriggerActivated != 0);
    UpdateData(false);
}

// One list, m_trigCondition, serves both types: rising or falling for an edge, positive or
// negative for a pulse, with its label changed to match. A type other than 0 or 1, such as -1 when
// no radio is checked, changes nothing.
void CPicoScopePage::ShowTriggerTypeControls(int type)
{
    const PicoScopeSettings& p = Pico();
    if (type == 0) {
        m_trigConditionLabel->setText(Message(kMsgTriggerCondition) + ":");
        FillList(m_trigCondition, {Message(kMsgRising), Message(kMsgFalling)}, p.m_nPicoEdge);
        for (int id : kPulseOnly)
            m_controls[id]->hide();
    } else if (type == 1) {
        m_trigConditionLabel->setText(Message(kMsgPulseDirection) + ":");
        FillList(m_trigCondition, {Message(kMsgPositive), Message(kMsgNegative)}, p.m_nPicoPulseDirection);
        FillList(m_condition, {Message(kMsgGreater), Message(kMsgLess), Message(kMsgOutside), Message(kMsgInside)},
             p.m_nPicoPulseCondition);
        QStringList hysteresis;
        for (int i = 0; i <= 50; ++i)
            hysteresis << QString::number(i) + ".00%";
        FillList(m_hysteresis, hysteresis, -1);
        QString text = QString::asprintf("%f", double(p.m_fPicoHysteresis));
        // The %f format prints six decimals, so 1.5 is 1.500000; removing four characters from
        // index 4 leaves 1.50.
        text.remove(4, 4);
        m_hysteresis->setEditText(text + "%");
        // The settings keep times in ns beside the unit they were entered in, so 5000 with the
        // unit us is shown as 5us. Only the whole part of the converted number is shown.
        const auto shown = [](double ns, const std::string& unit) {
            double v = ns;
            if (unit == "ms")
                v = ns * 1e-6;
            else if (unit == "us")
                v = ns * 0.001;
            else if (unit == "s")
                v = ns * 1e-9;
            return QString::number(int64_t(std::trunc(v))) + QString::fromStdString(unit);
        };
        m_time1->setText(shown(p.m_dPicoTime1, p.m_strPicoTime1Unit));
        m_time2->setText(shown(p.m_dPicoTime2, p.m_strPicoTime2Unit));
        for (int id : {kCondition, kConditionLabel, kHysteresis, kHysteresisLabel, kTime1, kTime1Label})
            m_controls[id]->show();
        // This must follow the filling of m_condition, since the second time field is shown or
        // hidden by its selection.
        UpdateTime2Visibility();
    }
}

void CPicoScopePage::UpdateTime2Visibility()
{
    const int c = m_condition->currentIndex();
    // Entries 2 and 3 are outside and inside a time range, which need two times; greater than and
    // less than compare with Time 1 alone.
    const bool shown = c == 2 || c == 3;
    m_time2->setVisible(shown);
    m_controls[kTime2Label]->setVisible(shown);
}

void CPicoScopePage::FillSampleNumberList(int first)
{
    const QStringList labels = SampleNumberLabels().mid(first);
    FillList(m_sampleNumber, labels, -1);
    const QString stored = QString::fromStdString(Pico().m_strPicoSampleNumber);
    // The stored text must match a label letter for letter, or 3KS is shown instead, an entry that
    // both the full and the shortened list hold.
    m_sampleNumber->setEditText(labels.contains(stored) ? stored : QStringLiteral("3KS"));
}

void CPicoScopePage::FillTriggerLevelList(bool reset)
{
    const QString channel = m_trigChannel->currentText();
    int selection = 0;
    if (channel == "A")
        selection = m_rangeA->currentIndex();
    else if (channel == "B")
        selection = m_rangeB->currentIndex();
    else if (channel == "External")
        selection = 7;
    FillList(m_level, TriggerLevelEntries(selection), -1);
    const PicoScopeSettings& p = Pico();
    // After a change of range or channel the stored level may lie outside the new list, so a fixed
    // start value replaces it: 1.0mv for the ranges up to 2 V, 1.0v for the larger ones.
    if (reset)
        m_level->setEditText(QStringLiteral("1.0") + (selection >= 1 && selection <= 6 ? "mv" : "v"));
    else
        m_level->setEditText(QString::asprintf("%.1f", double(p.m_fPicoTrigLevel)) +
                             QString::fromStdString(p.m_strPicoTrigLevelUnit));
}

void CPicoScopePage::OnTriggerEdge()
{
    // The new radio choice is saved first; otherwise a later UpdateData(false) would put the old
    // trigger type back on the buttons.
    UpdateData(true);
    ShowTriggerTypeControls(0);
    if (m_trigChannel->findText(QStringLiteral("External")) < 0)
        m_trigChannel->addItem(QStringLiteral("External"));
}

void CPicoScopePage::OnPulse()
{
    UpdateData(true);
    ShowTriggerTypeControls(1);
    const int external = m_trigChannel->findText(QStringLiteral("External"));
    if (external >= 0) {
        // Whether External was selected has to be asked before it is removed, because the removal
        // itself changes the current index.
        const bool current = m_trigChannel->currentIndex() == external;
        m_trigChannel->removeItem(external);
        if (current)
            m_trigChannel->setCurrentIndex(0);
    }
}

void CPicoScopePage::OnActivate()
{
    UpdateData(true);
    EnableTriggerControls(m_activate->isChecked());
}

void CPicoScopePage::OnRangeAChange() { OnRangeChange(true); }
void CPicoScopePage::OnRangeBChange() { OnRangeChange(false); }

// Keeps the trigger channel list in step with the ranges. A channel switched on is added in the
// order A, B, External; one switched off is removed, and if it was the trigger channel, the first
// remaining entry takes its place.
void CPicoScopePage::OnRangeChange(bool channelA)
{
    QComboBox* range = channelA ? m_rangeA : m_rangeB;
    QComboBox* coupling = channelA ? m_couplingA : m_couplingB;
    const QString own = channelA ? QStringLiteral("A") : QStringLiteral("B");
    const QString other = channelA ? QStringLiteral("B") : QStringLiteral("A");
    // The selected text is remembered before the list changes; an empty text means that no channel
    // was selected.
    const QString before = m_trigChannel->currentText();
    if (range->currentIndex() > 0) {
        if (FindPrefix(m_trigChannel, own) < 0)
            m_trigChannel->insertItem(channelA || FindPrefix(m_trigChannel, other) < 0 ? 0 : 1, own);
        if (before.isEmpty())
            m_trigChannel->setCurrentIndex(0);
        coupling->setEnabled(true);
        if (!m_activate->isEnabled())
            m_activate->setEnabled(true);
        // The levels depend on the range of the trigger channel only, so a change on the other
        // channel leaves the level as it is.
        if (m_trigChannel->currentText() == own)
            FillTriggerLevelList(true);
        return;
    }
    coupling->setEnabled(false);
    const int at = m_trigChannel->findText(own);
    if (at >= 0)
        m_trigChannel->removeItem(at);
    if (before.isEmpty() || before == own)
        m_trigChannel->setCurrentIndex(0);
    // With the other channel missing too, both inputs are off and the trigger is switched off and
    // locked, even if External is still in the list.
    if (FindPrefix(m_trigChannel, other) < 0) {
        m_activate->setEnabled(false);
        EnableTriggerControls(false);
        m_activate->setChecked(false);
        UpdateData(false);
        if (channelA)
            m_trigChannel->setCurrentIndex(0);
    }
}

void CPicoScopePage::OnConditionChange() { UpdateTime2Visibility(); }

// For the first four times, 100ns to 1us, nine labels are skipped, so the list starts at 2MS
// instead of 20MS. Apply takes its upper limit from that first entry, so the limit drops as well.
void CPicoScopePage::OnSamplingTimeChange() { FillSampleNumberList(m_sampleTime->currentIndex() < 4 ? 9 : 0); }

void CPicoScopePage::OnTriggerChannelChange() { FillTriggerLevelList(true); }

void CPicoScopePage::AppendSecondsUnit(QLineEdit* edit)
{
    // Only a text that ends in a digit gets the unit, so 5 becomes 5s. An empty field has the
    // suffix NULL and is left empty.
    if (UnitSuffix(edit->text()).isEmpty())
        edit->setText(edit->text() + "s");
}

void CPicoScopePage::OnSampleNumberKillFocus() { AppendSecondsUnit(m_sampleNumber->lineEdit()); }
void CPicoScopePage::OnTime1KillFocus() { AppendSecondsUnit(m_time1); }
void CPicoScopePage::OnTime2KillFocus() { AppendSecondsUnit(m_time2); }

// The limits replace a capital X and the letters YYY in the message. A translation has to keep
// both marks and have no earlier capital X; without a mark, the message appears without that
// limit.
void CPicoScopePage::ShowRangeMessage(const QString& low, const QString& high)
{
    QString text = Message(kMsgRange);
    const int x = text.indexOf('X');
    if (x >= 0)
        text.replace(x, 1, low);
    const int y = text.indexOf(QStringLiteral("YYY"));
    if (y >= 0)
        text.replace(y, 3, high);
    S().ShowText(Local(text).toStdString());
}

// The list's longest time, 1s, is 1000000000 ns and still fits an int; an entry of 3s would not.
int CPicoScopePage::GetSamplingTimeNs() const
{
    QString text = m_sampleTime->currentText();
    QString unit;
    const double v = ParseNumberWithUnit(text, unit);
    if (unit == "us")
        return int(v * 1000);
    if (unit == "ms")
        return int(v * 1e6);
    if (unit == "s")
        return int(v * 1e9);
    return int(v);
}

// Accepts a line edit or an editable list; for a list, the selection is made in its inner edit
// field. Nothing is stored here, and the callers return false afterwards so that Apply stops.
void CPicoScopePage::Reject(QWidget* control, const QString& text)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setEditText(text);
        edit = list->lineEdit();
    } else if (edit) {
        edit->setText(text);
    }
    control->setFocus();
    if (edit)
        edit->selectAll();
}

// Reads a pulse time and stores it in ns with its unit, writing the two outputs only when the
// check passes. A time may be at most the selected sampling time: at 10us the limit is 10000 ns,
// so 5us passes as 5000 and 20us is refused. An empty field reads as 0 but fails the numeric test.
bool CPicoScopePage::ApplyTime(QLineEdit* edit, double* ns, std::string* unitOut)
{
    QString number = edit->text();
    QString unit;
    double value = ParseNumberWithUnit(number, unit);
    // A number without a unit takes that of the sampling time: 5 at a sampling time of 10us means
    // 5 us.
    if (unit.isEmpty())
        unit = UnitSuffix(m_sampleTime->currentText());
    value = ScaleToNs(value, unit);
    if (value < 0 || value > GetSamplingTimeNs() || !IsNumericText(number, '.', ' ')) {
        ShowRangeMessage(QStringLiteral("0"), m_sampleTime->currentText());
        Reject(edit, QStringLiteral("0s"));
        return false;
    }
    *ns = value;
    *unitOut = Local(unit).toStdString();
    return true;
}

// Works down the page, storing each value once it passes, and returns false at the first refused
// one. Values before it are then already in the settings, but the driver is called only at the
// end, after all the checks.
bool CPicoScopePage::Apply()
{
    CDsoSettings& s = S();
    if (!s.m_bConnected)
        return true;
    PicoScopeSettings& p = s.m_picoSettings;

    p.m_nPicoRangeA = m_rangeA->currentIndex();
    p.m_nPicoRangeB = m_rangeB->currentIndex();

    const QString delayText = m_delay->text();
    const int delay = std::atoi(Local(delayText).constData());
    // atoi reads 12abc as 12 and an empty text as 0, so the range test alone would accept them;
    // the numeric test refuses both.
    if (delay < -1000000 || delay > 1000000 || !IsNumericText(delayText, '-', ' ')) {
        ShowRangeMessage(QStringLiteral("-1000000"), QStringLiteral("1000000"));
        Reject(m_delay, QStringLiteral("0"));
        return false;
    }
    p.m_nStackingDelay = delay;

    {
        QString number = m_sampleNumber->currentText();
        QString unit;
        // ConvertCount takes the unit by reference and so sees what ParseNumberWithUnit writes
        // while the argument is evaluated. Passed by value, the unit could be copied before it is
        // set. For 3KS the count is 3000.
        const int count = ConvertCount(int(ParseNumberWithUnit(number, unit)), unit);
        QString first = m_sampleNumber->count() ? m_sampleNumber->itemText(0) : QString();
        QString last = m_sampleNumber->count() ? m_sampleNumber->itemText(m_sampleNumber->count() - 1) : QString();
        // Copies for the message, because the parsing below strips the unit from first and last.
        const QString firstText = first, lastText = last;
        QString firstUnit, lastUnit;
        const int largest = ConvertCount(int(ParseNumberWithUnit(first, firstUnit)), firstUnit);
        const int smallest = ConvertCount(int(ParseNumberWithUnit(last, lastUnit)), lastUnit);
        if (count < smallest || count > largest || !IsNumericText(number, ' ', ' ')) {
            ShowRangeMessage(lastText, firstText);
            Reject(m_sampleNumber, QStringLiteral("3KS"));
            return false;
        }
        p.m_strPicoSampleNumber = Local(number + unit).toStdString();
    }

    p.m_strPicoSampleTime = Local(m_sampleTime->currentText()).toStdString();
    // Stored as a position in the list, as FillControls expects it; the driver gets the channel's
    // text further down instead.
    p.m_nPicoTrigChannel = m_trigChannel->currentIndex();
    p.m_nPicoCouplingA = m_couplingA->currentIndex();
    p.m_nPicoCouplingB = m_couplingB->currentIndex();

    {
        QString text = m_position->currentText();
        text.remove('%');
        const int position = std::atoi(Local(text).constData());
        // Whole percent only: the numeric test permits no point or minus, so 12.5% is refused
        // although atoi would read 12.
        if (position < 0 || position > 100 || !IsNumericText(text, ' ', ' ')) {
            ShowRangeMessage(QStringLiteral("0"), QStringLiteral("100"));
            Reject(m_position, QStringLiteral("50%"));
            return false;
        }
        p.m_nPicoTrigPosition = position;
    }

    // Takes the radio choice into m_nTriggerType, which the trigger part below goes by.
    UpdateData(true);
    p.m_bPicoTrigActive = m_activate->isChecked();
    if (p.m_bPicoTrigActive) {
        // The list is empty when the trigger channel has no range, and there is then no first or
        // last entry to take limits from.
        if (m_level->count() == 0)
            return false;
        QString number = m_level->currentText();
        if (number.startsWith('-'))
            number.remove(0, 1);
        QString unit;
        const float level = ParseNumberWithUnit(number, unit);
        QString first = m_level->itemText(0), last = m_level->itemText(m_level->count() - 1);
        const QString firstText = first, lastText = last;
        QString firstUnit, lastUnit;
        // The list runs from its highest level to its lowest, so for the 50 mV range top is 50000
        // and bottom -50000. Both sides are compared in µV because the entries mix units.
        const double top = ToMicrovolts(ParseNumberWithUnit(first, firstUnit), firstUnit);
        const double bottom = ToMicrovolts(ParseNumberWithUnit(last, lastUnit), lastUnit);
        const double uv = ToMicrovolts(level, unit);
        // A unit is required here: without one, ToMicrovolts would pass a bare 5 through as 5 µV.
        if (uv < bottom || uv > top || number.isEmpty() || unit.isEmpty()) {
            ShowRangeMessage(lastText, firstText);
            Reject(m_level, QStringLiteral("1.0") + lastUnit);
            return false;
        }
        p.m_fPicoTrigLevel = level;
        p.m_strPicoTrigLevelUnit = Local(unit).toStdString();

        p.m_nPicoTrigType = m_nTriggerType;
        p.m_nPicoEdge = m_trigCondition->currentIndex();
        if (m_nTriggerType == 1) {
            p.m_nPicoPulseDirection = m_trigCondition->currentIndex();
            QString text = m_hysteresis->currentText();
            if (text.endsWith('%'))
                text.chop(1);
            const double hysteresis = plat::AtofC(Local(text).constData());
            if (hysteresis < 0 || hysteresis > 50 || !IsNumericText(text, '.', ' ')) {
                ShowRangeMessage(QStringLiteral("0"), QStringLiteral("50"));
                Reject(m_hysteresis, QStringLiteral("1.5%"));
                return false;
            }
            p.m_fPicoHysteresis = float(hysteresis);
            p.m_nPicoPulseCondition = m_condition->currentIndex();

            // Time 1 goes first, and its refusal skips Time 2, so only one message appears. Time 2
            // is checked for each condition, also while its field is hidden.
            if (!ApplyTime(m_time1, &p.m_dPicoTime1, &p.m_strPicoTime1Unit) ||
                !ApplyTime(m_time2, &p.m_dPicoTime2, &p.m_strPicoTime2Unit))
                return false;
            const int condition = p.m_nPicoPulseCondition;
            int message = 0;
            // Both range conditions refuse a Time 1 above Time 2, but only inside (3) refuses
            // equal times: 5us and 5us pass for outside (2).
            if ((condition == 2 || condition == 3) && p.m_dPicoTime1 > p.m_dPicoTime2)
                message = kMsgTime2More;
            else if (condition == 3 && p.m_dPicoTime1 == p.m_dPicoTime2)
                message = kMsgTimesEqual;
            if (message) {
                s.ShowMessage(message);
                Reject(m_time1, QStringLiteral("0s"));
                return false;
            }
        }
    }

    // The driver is reached only when the settings are complete. The channel goes to it as text,
    // A, B or External, because its position in the list shifts with the ranges that are on.
    CPicoScopeDSO& driver = PicoScopeDriver();
    driver.SetTriggerChannel(Local(m_trigChannel->currentText()).toStdString());
    driver.LoadCaptureSettings();
    driver.SetupCapture();
    driver.ConfigureTrigger();
    return true;
}

} // namespace dso
