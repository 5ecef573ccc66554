// Types into a window's fields key by key as a person does and says what each key did: every
// key goes in as typed ("," may go in as "."), or the field shows a word (its balloon or a
// message) and its text stays as it was on that key. A key that the field drops or changes
// into something else without a word, so that "12,5" becomes 125, is reported.
#pragma once
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QStackedWidget>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/number_typing.h"

namespace velmora_test {

// A field a person types into: a line edit (a spin box's own edit is its spin box's) or a spin
// box, enabled and not read-only.
inline QWidget* TypingTarget(QWidget* w)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->isEnabled() && !spin->isReadOnly() ? spin : nullptr;
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit || !edit->isEnabled() || edit->isReadOnly())
        return nullptr;
    if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        return nullptr;
    return edit;
}

// Every typing field of a window, its tab pages and stacked pages shown one after the other
// (pages made when they are first shown come in too).
inline std::vector<QWidget*> TypingFields(QWidget& root)
{
    for (QTabWidget* tabs : root.findChildren<QTabWidget*>())
        for (int i = tabs->count() - 1; i >= 0; --i)
            tabs->setCurrentIndex(i);
    for (QStackedWidget* stack : root.findChildren<QStackedWidget*>())
        for (int i = stack->count() - 1; i >= 0; --i)
            stack->setCurrentIndex(i);
    QApplication::processEvents();
    std::vector<QWidget*> out;
    for (QWidget* w : root.findChildren<QWidget*>())
        if (QWidget* t = TypingTarget(w))
            out.push_back(t);
    return out;
}

// A field's name in a report: its class, object name and the label beside it.
inline std::string FieldName(const QWidget* field)
{
    std::string name = field->metaObject()->className();
    if (!field->objectName().isEmpty())
        name += " '" + field->objectName().toStdString() + "'";
    if (QWidget* parent = field->parentWidget()) {
        for (QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->buddy() == field && !l->text().isEmpty())
                return name + " \"" + l->text().toStdString() + "\"";
        if (qobject_cast<QComboBox*>(parent))
            name += " in a list box";
    }
    return name;
}

inline QString TextOf(const QWidget* field)
{
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spin->text();
    return static_cast<const QLineEdit*>(field)->text();
}

inline QString ShownTextOf(const QWidget* field)
{
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(field)) {
        if (auto* edit = spin->findChild<QLineEdit*>())
            return edit->text();
        return spin->text();
    }
    return static_cast<const QLineEdit*>(field)->text();
}

// Makes the field ready for a new number: a line edit emptied; a spin box's number selected, so
// that the first key replaces it as a person's does (an empty spin box may be filled again).
inline void ClearField(QWidget* field)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        spin->selectAll();
        return;
    }
    static_cast<QLineEdit*>(field)->clear();
}

// Qt's key of a character a person types.
inline int KeyOf(QChar c)
{
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9')
        return Qt::Key_0 + (ch - '0');
    if (ch >= 'a' && ch <= 'z')
        return Qt::Key_A + (ch - 'a');
    if (ch >= 'A' && ch <= 'Z')
        return Qt::Key_A + (ch - 'A');
    switch (ch) {
    case ',': return Qt::Key_Comma;
    case '.': return Qt::Key_Period;
    case '-': return Qt::Key_Minus;
    case '+': return Qt::Key_Plus;
    case ' ': return Qt::Key_Space;
    default: return Qt::Key_unknown;
    }
}

// Runs the action as the event loop does; a modal window that it opens (a field's warning, a
// check when the focus leaves a field) is closed once it is shown, when the action has run up
// to it. Gives the number of those windows.
inline int RunClosingModals(const std::function<void()>& action)
{
    // The modal windows open before: one of them may come back to the top when the action
    // closes another (a dialog that the action itself closes).
    QList<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            before.push_back(w);
    int opened = 0;
    bool reached = false;
    QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
    // Runs after the action, or inside the modal loop of a window the action opened.
    std::function<void()> after;
    after = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !before.contains(modal)) {
            ++opened;
            modal->close();
            QMetaObject::invokeMethod(qApp, after, Qt::QueuedConnection);
            return;
        }
        reached = true;
    };
    QMetaObject::invokeMethod(qApp, after, Qt::QueuedConnection);
    while (!reached)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return opened;
}

// Presses and releases the key of c in the field as the window system delivers it (to the widget
// with the focus); a modal
// window the key opens counts as a word. Gives the number of those windows.
inline int PressKey(QWidget* field, QChar c)
{
    // A list box's edit part: the list box has the focus and takes the keys.
    QWidget* to = field;
    if (auto* combo = qobject_cast<QComboBox*>(field->parentWidget()); combo && combo->lineEdit() == field)
        to = combo;
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, KeyOf(c), Qt::NoModifier, QString(c)));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, KeyOf(c), Qt::NoModifier, QString(c)));
    return RunClosingModals([] {});
}

// What typing `typed` key by key into a field made ready by ClearField did.
struct TypedResult {
    QString text;           // the field's text after the last key
    bool worded = false;    // a word was shown on some key
    bool asTyped = true;    // every key went in as typed ("," as ".")
    std::string fault;      // a key dropped or changed without a word; empty when none
};

// Types into the field made ready by ClearField. wordsShown counts the words shown so far besides
// the field's balloon (message boxes); a key that brings one counts as worded.
inline TypedResult TypeKeyByKey(QWidget* field, const QString& typed, const std::function<size_t()>& wordsShown)
{
    TypedResult r;
    plat::HideFieldBalloon(field);
    RunClosingModals([field] {
        ClearField(field);
        field->setFocus();
    });
    for (QChar c : typed) {
        const QString before = ShownTextOf(field);
        QLineEdit* edit = qobject_cast<QLineEdit*>(field);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
            edit = spin->findChild<QLineEdit*>();
        // The text the key makes when it goes in as typed: over the selection, else at the caret.
        QString expected = before, asPoint = before;
        if (edit) {
            const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            const int cut = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
            expected = before.left(at) + c + before.mid(at + cut);
            asPoint = before.left(at) + QLatin1Char('.') + before.mid(at + cut);
        }
        const size_t wordsBefore = wordsShown ? wordsShown() : 0;
        plat::HideFieldBalloon(field);
        const int windows = PressKey(field, c);
        const QString after = ShownTextOf(field);
        const bool word = windows > 0 || !plat::FieldBalloonText(field).isEmpty() ||
                          (wordsShown && wordsShown() > wordsBefore);
        r.worded = r.worded || word;
        // A list box's edit may complete the text, the completion selected after the caret.
        const auto completes = [&](const QString& typedText) {
            return edit && edit->hasSelectedText() && edit->selectionStart() == int(typedText.size()) &&
                   after.startsWith(typedText);
        };
        const bool completed = completes(expected) || (c == QLatin1Char(',') && completes(asPoint));
        // A field that commits what it holds (its focus taken away) may show it in its own form:
        // a digit's "2" as "2.00". Not for a mark: "12" is the number of "12." too.
        const auto sameNumber = [&] {
            bool a = false, b = false;
            const double x = QLocale::c().toDouble(after, &a), y = QLocale::c().toDouble(expected, &b);
            return c.isDigit() && a && b && x == y;
        };
        const bool inserted =
            after == expected || completed || (c == QLatin1Char(',') && after == asPoint) || sameNumber();
        if (inserted)
            continue;
        r.asTyped = false;
        if (word)
            continue;  // refused or put back, with a word the person sees
        if (r.fault.empty())
            r.fault = "'" + std::string(1, c.toLatin1()) + "' turned \"" + before.toStdString() + "\" into \"" +
                      after.toStdString() + "\" without a word";
    }
    r.text = ShownTextOf(field);
    return r;
}

}  // namespace velmora_test
