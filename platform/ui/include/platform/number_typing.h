// The one rule for a field a person types a number into, whatever the keyboard or the
// desktop's locale: a decimal field takes a typed "," as its "." (and shows "."); a field of
// whole numbers refuses a typed "," or "." where it is typed, its text unchanged, with a
// balloon at the field saying that only a number can be typed there. A typed "12,5" is then
// 12.5 or a refusal the person sees, never 125. A value outside a field's range is refused
// or clamped with a word at the field as well, never silently turned into another number; so
// is a value between two steps of a field that holds whole steps.
#pragma once
#include <QChar>
#include <QString>

#include <functional>
#include <string>

class QKeyEvent;
class QWidget;

namespace plat {

enum class NumberKind {
    Decimal,  // takes one decimal mark, shown as "."
    Whole,    // digits only
};

// What a typed character is to a number field.
enum class TypedMark {
    None,     // not a decimal mark: the field's own filter decides
    AsPoint,  // goes in as "."
    Refused,  // inserts nothing; the field shows the number-only balloon
};

// The rule for a typed character c in a field of the kind.
TypedMark MarkOfTyped(NumberKind kind, QChar c);

// The texts of the balloons in the program's language, read when a balloon is shown.
struct NumberWords {
    std::function<std::string()> numberOnly;  // "Only a number can be typed here."
    // "%1" the least, "%2" the largest value, "%3" what the field holds now.
    std::function<std::string()> outOfRange;
    std::function<std::string()> full;  // "No more can be typed here." (a field at its length)
    // A field that holds whole steps: "%1" its step, "%2" what the field holds now.
    std::function<std::string()> offStep;
};
// The program's texts (empty members: the platform's English and Chinese texts by the string
// table's language); gives the previous ones.
NumberWords SetNumberWords(NumberWords words);
std::string NumberOnlyWord();
std::string OutOfRangeWord(const QString& least, const QString& largest, const QString& now);
std::string FieldFullWord();
std::string OffStepWord(const QString& step, const QString& now);

// Shows text in a balloon just below the field for a few seconds (a later balloon replaces it).
void ShowFieldBalloon(QWidget* field, const QString& text);
// The number-only balloon at the field.
void ShowNumberOnlyBalloon(QWidget* field);
// The text of the balloon now shown at the field; empty when none is shown.
QString FieldBalloonText(const QWidget* field);
// Hides the field's balloon (a key the field takes does).
void HideFieldBalloon(QWidget* field);

// Whether a key is the window's rather than the field's it is typed in: Enter, Escape, Tab
// and Backtab, and a key with Ctrl, Alt or Meta that is none of a line edit's own editing keys
// (the clipboard, undo, select all, moves and deletes). A key filter decides only what a key
// types into its own field: such a key reaches the window as from any other field.
bool IsWindowKey(const QKeyEvent* e);
// Hands a window key on and gives true; false for a key that is the field's. Enter, Escape,
// Tab and Backtab go through the field's own handler first (its signals, its completer), which
// leaves them to the window; the other window keys are left to the window at once.
bool HandWindowKeyOn(QKeyEvent* e, const std::function<void(QKeyEvent*)>& fieldHandler);

// Applies the rule to a key press in the field before its own filter sees it. True when the
// key is done with: a "," typed in as "." through typePoint (a key event of its own), or a
// mark refused with the balloon. False: the field handles the key as it would.
bool TakeDecimalMarkKey(QWidget* field, NumberKind kind, QKeyEvent* e,
                        const std::function<void(QKeyEvent*)>& typePoint);

// Whether a typed character c would be cut off by the line edit's length limit (no selection
// to replace, the text at its limit).
bool AtLengthLimit(const QWidget* edit, QChar c);
// Shows the full-field balloon and gives true when c would be cut off by the length limit.
bool RefuseAtLengthLimit(QWidget* edit, QChar c);

// Gives a plain field (a line edit, a spin box) the rule of its kind: a filter of its keys
// that the field owns. refused, when given, replaces the balloon (a field's own message).
// A key that the field's validator or length limit would drop, or that would take a spin
// box beyond its range, is refused with a balloon as well.
void FollowNumberRule(QWidget* field, NumberKind kind, std::function<void()> refused = {});
// The same for a field whose kind follows what it shows (a time, or a count of samples): kindNow
// is asked at each key.
void FollowNumberRule(QWidget* field, std::function<NumberKind()> kindNow);
// The same balloons for a key dropped by the length limit or the validator of a field that
// takes any text (no decimal-mark rule).
void WordForDroppedKeys(QWidget* field);

// The rule for the number fields of a window whose fields are not ours (the toolkit's print,
// page set-up, preview and colour dialogs): a spin box by its decimals, a line edit by its
// integer or decimal validator; every other field is left as it is. The windows it opens later
// (a properties dialog behind a button) take the rule as they are shown.
void FollowNumberRuleInside(QWidget& window);

}  // namespace plat
