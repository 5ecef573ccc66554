#include "platform/number_typing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QValidator>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <mutex>
#include <optional>

#include "platform/string_table.h"

namespace plat {

namespace {

// How long a balloon stays at its field.
constexpr int kBalloonMs = 5000;
constexpr const char* kBalloonName = "fieldBalloon";

// The replaceable word functions with the lock that guards them. Readers copy a function out under
// the lock and call it afterwards.
struct Words {
    std::mutex lock;
    NumberWords words;
};

Words& TheWords()
{
    static Words w;
    return w;
}

// These texts are indexed by TableLanguage: English, Simplified Chinese, Traditional Chinese.
const char* const kNumberOnly[3] = {"Only a number can be typed here.", "此处只能键入数字。", "此處只能鍵入數字。"};
const char* const kFull[3] = {"No more can be typed here.", "此处不能再键入。", "此處不能再鍵入。"};
const char* const kOutOfRange[3] = {"Enter a value from %1 to %2. The field holds %3.",
                                    "请输入 %1 到 %2 之间的值。此栏现为 %3。",
                                    "請輸入 %1 到 %2 之間的值。此欄現為 %3。"};

const char* const kOffStep[3] = {"Enter a multiple of %1. The field holds %2.", "请输入 %1 的整数倍。此栏现为 %2。",
                                 "請輸入 %1 的整數倍。此欄現為 %2。"};

int TableLanguage()
{
    // The check keeps the index inside the three-element text arrays whatever the table answers.
    const int l = StringTable::Instance().GetLanguage();
    return l >= 0 && l < 3 ? l : 0;
}

QLabel* BalloonOf(const QWidget* field)
{
    // The balloon is a direct child of its field, found by name, so no separate record of balloons
    // has to be kept in step.
    return field ? field->findChild<QLabel*>(kBalloonName, Qt::FindDirectChildrenOnly) : nullptr;
}

// The range a validator gives, as text ("" when it names none).
void RangeOfValidator(const QValidator* v, QString& least, QString& largest)
{
    // Any other validator leaves both texts empty, and the caller then falls back to the
    // number-only balloon.
    if (auto* i = qobject_cast<const QIntValidator*>(v)) {
        least = QString::number(i->bottom());
        largest = QString::number(i->top());
    } else if (auto* d = qobject_cast<const QDoubleValidator*>(v)) {
        least = QString::number(d->bottom());
        largest = QString::number(d->top());
    }
}

// A key that the field would drop in silence (its validator or its range would not hold the
// text it makes): refused with a word at the field.
bool RefusedInSilence(QWidget* field, QKeyEvent* key)
{
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.at(0).isPrint() || IsWindowKey(key) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    auto* spin = qobject_cast<QAbstractSpinBox*>(field);
    QLineEdit* edit = spin ? spin->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(field);
    if (!edit || edit->isReadOnly() || (spin && spin->isReadOnly()))
        return false;
    if (RefuseAtLengthLimit(field, typed.at(0))) {
        key->accept();
        return true;
    }
    const bool selected = edit->hasSelectedText();
    const int at = selected ? edit->selectionStart() : edit->cursorPosition();
    QString would = edit->text();
    would.replace(at, selected ? edit->selectedText().size() : 0, typed);
    int pos = at + 1;
    QString least, largest, now = edit->text();
    if (spin) {
        if (spin->validate(would, pos) != QValidator::Invalid)
            return false;
        least = field->property("minimum").toString();
        largest = field->property("maximum").toString();
        now = spin->text();
    } else {
        const QValidator* v = edit->validator();
        if (!v || v->validate(would, pos) != QValidator::Invalid)
            return false;
        RangeOfValidator(v, least, largest);
    }
    key->accept();
    if (typed.at(0).isDigit() && !least.isEmpty())
        ShowFieldBalloon(field, QString::fromStdString(OutOfRangeWord(least, largest, now)));
    else
        ShowNumberOnlyBalloon(field);
    return true;
}

// Enter, Escape, Tab and Backtab, with any modifier.
bool IsDialogKey(const QKeyEvent* e)
{
    const int k = e->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab;
}

// The keys of a plain field under the rule of its kind (no kind: the dropped keys only).
class NumberRuleFilter : public QObject {
public:
    // The field is the filter's parent: it deletes the filter with itself, and eventFilter finds
    // the field there even when the event came to the inner line edit.
    NumberRuleFilter(QWidget* field, std::optional<NumberKind> kind, std::function<void()> refused)
        : QObject(field), m_kind(kind), m_refused(std::move(refused))
    {
    }
    NumberRuleFilter(QWidget* field, std::function<NumberKind()> kindNow) : QObject(field), m_kindNow(std::move(kindNow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = static_cast<QWidget*>(parent());
        if (IsWindowKey(key)) {
            // Enter, Escape and Tab: the field's own handler leaves them to the window; a key
            // with a modifier goes there at once (a line edit would type Alt+X as "x").
            if (IsDialogKey(key))
                return false;
            key->ignore();
            return true;
        }
        if (m_kindNow)
            m_kind = m_kindNow();
        if (m_kind) {
            if (m_refused && key->text().size() == 1 &&
                MarkOfTyped(*m_kind, key->text().at(0)) == TypedMark::Refused) {
                key->accept();
                m_refused();
                return true;
            }
            if (TakeDecimalMarkKey(field, *m_kind, key, [watched](QKeyEvent* point) {
                    QCoreApplication::sendEvent(watched, point);
                }))
                return true;
        }
        return RefusedInSilence(field, key);
    }

private:
    std::optional<NumberKind> m_kind;
    std::function<void()> m_refused;
    std::function<NumberKind()> m_kindNow;
};

void InstallFilter(QWidget* field, NumberRuleFilter* filter)
{
    field->installEventFilter(filter);
    // An editable list box has the focus itself and hands its keys to its edit part directly,
    // past the edit's filters: the list box's keys are the field's.
    if (auto* combo = qobject_cast<QComboBox*>(field->parentWidget()); combo && combo->lineEdit() == field)
        combo->installEventFilter(filter);
    // A spin box's keys reach its line edit as well when it has the focus there.
    for (QWidget* inner : field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (inner->inherits("QLineEdit"))
            inner->installEventFilter(filter);
}

}  // namespace

void FollowNumberRule(QWidget* field, NumberKind kind, std::function<void()> refused)
{
    if (field)
        InstallFilter(field, new NumberRuleFilter(field, kind, std::move(refused)));
}

void FollowNumberRule(QWidget* field, std::function<NumberKind()> kindNow)
{
    if (field && kindNow)
        InstallFilter(field, new NumberRuleFilter(field, std::move(kindNow)));
}

void WordForDroppedKeys(QWidget* field)
{
    if (field)
        InstallFilter(field, new NumberRuleFilter(field, std::nullopt, {}));
}

namespace {

constexpr const char* kRuleApplied = "numberRuleApplied";

// Gives the windows that a window opens later (a toolkit dialog's own sub-dialog, made when its
// button is pressed) the rule as they are shown.
class SubWindowRule : public QObject {
public:
    explicit SubWindowRule(QWidget& window) : QObject(&window), m_window(&window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || w == m_window || w->property(kRuleApplied).toBool() || !qobject_cast<QDialog*>(w))
            return false;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p == m_window) {
                FollowNumberRuleInside(*w);
                break;
            }
        return false;
    }

private:
    QWidget* m_window;
};

}  // namespace

void FollowNumberRuleInside(QWidget& window)
{
    if (window.property(kRuleApplied).toBool())
        return;
    window.setProperty(kRuleApplied, true);
    new SubWindowRule(window);
    for (QAbstractSpinBox* spin : window.findChildren<QAbstractSpinBox*>()) {
        if (auto* d = qobject_cast<QDoubleSpinBox*>(spin))
            FollowNumberRule(spin, d->decimals() > 0 ? NumberKind::Decimal : NumberKind::Whole);
        else if (qobject_cast<QSpinBox*>(spin))
            FollowNumberRule(spin, NumberKind::Whole);
    }
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        if (qobject_cast<const QIntValidator*>(edit->validator()))
            FollowNumberRule(edit, NumberKind::Whole);
        else if (qobject_cast<const QDoubleValidator*>(edit->validator()))
            FollowNumberRule(edit, NumberKind::Decimal);
    }
}

bool AtLengthLimit(const QWidget* field, QChar c)
{
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(field);
    const QLineEdit* edit = spin ? spin->findChild<QLineEdit*>() : qobject_cast<const QLineEdit*>(field);
    // Selected text is replaced by the typed character, so a full field with a selection still has
    // room.
    return edit && c.isPrint() && !edit->hasSelectedText() && edit->text().size() >= edit->maxLength();
}

bool RefuseAtLengthLimit(QWidget* field, QChar c)
{
    if (!AtLengthLimit(field, c))
        return false;
    ShowFieldBalloon(field, QString::fromStdString(FieldFullWord()));
    return true;
}

TypedMark MarkOfTyped(NumberKind kind, QChar c)
{
    // A comma gives Refused for Whole and AsPoint for Decimal; a point gives Refused for Whole and
    // None for Decimal, where it is typed as it is.
    if (c != QLatin1Char(',') && c != QLatin1Char('.'))
        return TypedMark::None;
    if (kind == NumberKind::Whole)
        return TypedMark::Refused;
    return c == QLatin1Char(',') ? TypedMark::AsPoint : TypedMark::None;
}

NumberWords SetNumberWords(NumberWords words)
{
    Words& w = TheWords();
    std::lock_guard<std::mutex> hold(w.lock);
    // The previous words go back to the caller, who can restore them.
    std::swap(w.words, words);
    return words;
}

std::string NumberOnlyWord()
{
    std::function<std::string()> f;
    {
        Words& w = TheWords();
        std::lock_guard<std::mutex> hold(w.lock);
        // Copied so that the function runs without the lock and may itself call SetNumberWords.
        f = w.words.numberOnly;
    }
    return f ? f() : std::string(kNumberOnly[TableLanguage()]);
}

std::string OutOfRangeWord(const QString& least, const QString& largest, const QString& now)
{
    std::function<std::string()> f;
    {
        Words& w = TheWords();
        std::lock_guard<std::mutex> hold(w.lock);
        f = w.words.outOfRange;
    }
    const QString form = QString::fromStdString(f ? f() : std::string(kOutOfRange[TableLanguage()]));
    // One call with all three values fills the places in a single pass, so a "%" sequence inside a
    // value is not taken for a place.
    return form.arg(least, largest, now).toStdString();
}

std::string FieldFullWord()
{
    std::function<std::string()> f;
    {
        Words& w = TheWords();
        std::lock_guard<std::mutex> hold(w.lock);
        f = w.words.full;
    }
    return f ? f() : std::string(kFull[TableLanguage()]);
}

std::string OffStepWord(const QString& step, const QString& now)
{
    std::function<std::string()> f;
    {
        Words& w = TheWords();
        std::lock_guard<std::mutex> hold(w.lock);
        f = w.words.offStep;
    }
    const QString form = QString::fromStdString(f ? f() : std::string(kOffStep[TableLanguage()]));
    return form.arg(step, now).toStdString();
}

void ShowFieldBalloon(QWidget* field, const QString& text)
{
    if (!field)
        return;
    QLabel* balloon = BalloonOf(field);
    if (!balloon) {
        // Made on the first need and reused after that. The field owns it, while the ToolTip flag
        // makes it a window of its own that the field's edges do not clip.
        balloon = new QLabel(field, Qt::ToolTip | Qt::FramelessWindowHint);
        balloon->setObjectName(kBalloonName);
        balloon->setForegroundRole(QPalette::ToolTipText);
        balloon->setBackgroundRole(QPalette::ToolTipBase);
        balloon->setAutoFillBackground(true);
        balloon->setMargin(4);
        balloon->setFrameShape(QFrame::Box);
        auto* timer = new QTimer(balloon);
        timer->setObjectName("fieldBalloonTimer");
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, balloon, &QWidget::hide);
    }
    balloon->setText(text);
    balloon->adjustSize();
    // As a window it is placed in screen coordinates: its top left corner goes to the field's
    // bottom left.
    balloon->move(field->mapToGlobal(QPoint(0, field->height())));
    balloon->show();
    balloon->raise();
    // Starting a running timer begins its time again, so a new text stays for the full kBalloonMs.
    if (auto* timer = balloon->findChild<QTimer*>("fieldBalloonTimer"))
        timer->start(kBalloonMs);
}

void ShowNumberOnlyBalloon(QWidget* field)
{
    ShowFieldBalloon(field, QString::fromStdString(NumberOnlyWord()));
}

QString FieldBalloonText(const QWidget* field)
{
    const QLabel* balloon = BalloonOf(field);
    // A hidden balloon keeps its last text, so visibility decides whether there is one to report.
    return balloon && balloon->isVisible() ? balloon->text() : QString();
}

void HideFieldBalloon(QWidget* field)
{
    if (QLabel* balloon = BalloonOf(field))
        balloon->hide();
}

bool IsWindowKey(const QKeyEvent* e)
{
    if (IsDialogKey(e))
        return true;
    switch (e->key()) {
    // Moves and deletes are the field's with any modifier.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!mods)
        return false;
    // AltGr comes as Ctrl+Alt on some desktops: what it types is the field's.
    const QString text = e->text();
    if (mods == (Qt::ControlModifier | Qt::AltModifier) && text.size() == 1 && text.at(0).isPrint())
        return false;
    static const QKeySequence::StandardKey kEditing[] = {
        QKeySequence::Copy,           QKeySequence::Cut,           QKeySequence::Paste,
        QKeySequence::Undo,           QKeySequence::Redo,          QKeySequence::SelectAll,
        QKeySequence::Deselect,       QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine, QKeySequence::Backspace,
        QKeySequence::Delete,
    };
    for (QKeySequence::StandardKey k : kEditing)
        if (e->matches(k))
            return false;
    return true;
}

bool HandWindowKeyOn(QKeyEvent* e, const std::function<void(QKeyEvent*)>& fieldHandler)
{
    if (!IsWindowKey(e))
        return false;
    if (IsDialogKey(e)) {
        if (fieldHandler)
            fieldHandler(e);
        // Enter stays with a field whose completion took it; the other three go on.
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            e->ignore();
        return true;
    }
    e->ignore();
    return true;
}

bool TakeDecimalMarkKey(QWidget* field, NumberKind kind, QKeyEvent* e, const std::function<void(QKeyEvent*)>& typePoint)
{
    const QString typed = e->text();
    if (typed.size() != 1 || IsWindowKey(e) || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    switch (MarkOfTyped(kind, typed.at(0))) {
    case TypedMark::None:
        return false;
    case TypedMark::AsPoint: {
        QKeyEvent point(e->type(), Qt::Key_Period, e->modifiers(), QStringLiteral("."));
        typePoint(&point);
        break;
    }
    case TypedMark::Refused:
        ShowNumberOnlyBalloon(field);
        break;
    }
    e->accept();
    return true;
}

}  // namespace plat
