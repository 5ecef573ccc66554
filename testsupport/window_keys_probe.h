// Presses the window's keys with the focus in a field as a person does: Escape, Return and
// Enter close the dialog as from any other field, Tab and Backtab take the focus on, and a key
// with a modifier that the window acts on reaches the window; the field's text stays as it was.
// A key filter that swallows one of them is reported.
#pragma once
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace velmora_test {

// Keys a field keeps as its own by its class's rule (an Escape that empties a filter, an Enter
// that commits an in-place name).
enum KeptKeys : unsigned { kKeepsNone = 0, kKeepsEscape = 1, kKeepsEnter = 2 };

// The text a field shows (a list box's edit part, a spin box, a line edit).
inline QString WindowKeysFieldText(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        return spin->text();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    return {};
}

// A dialog that notes the keys reaching it; its OK is the default button.
class KeyNotingDialog : public QDialog {
public:
    std::vector<QKeyCombination> reached;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        reached.push_back(e->keyCombination());
        QDialog::keyPressEvent(e);
    }
};

// The keys with a modifier that a window or the program acts on and no field types with.
inline std::vector<QKeyCombination> WindowKeysWithModifiers()
{
    return {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S),
            QKeyCombination(Qt::AltModifier, Qt::Key_X), QKeyCombination(Qt::AltModifier, Qt::Key_5),
            QKeyCombination(Qt::ControlModifier, Qt::Key_F2)};
}

// Puts the field that make builds (given its parent) into a dialog with a second field after it
// and a default OK, fills it with fill (a text the field takes), and presses each key with the
// focus in it. Gives the faults, empty when none.
inline std::vector<std::string> WindowKeyFaults(const std::function<QWidget*(QWidget*)>& make,
                                                const std::function<void(QWidget*)>& fill, unsigned kept = kKeepsNone)
{
    std::vector<std::string> faults;
    KeyNotingDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    QWidget* field = make(&dlg);
    auto* next = new QLineEdit(&dlg);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    layout->addWidget(field);
    layout->addWidget(next);
    layout->addWidget(ok);
    QString filled;
    const auto open = [&] {
        dlg.setResult(-1);
        dlg.show();
        dlg.activateWindow();
        if (!QTest::qWaitForWindowActive(&dlg))
            faults.push_back("the dialog did not become active");
        fill(field);
        filled = WindowKeysFieldText(field);
    };
    const auto focusInField = [&] {
        QWidget* now = QApplication::focusWidget();
        return now && (now == field || field->isAncestorOf(now) || now->focusProxy() == field);
    };
    const auto focusField = [&] {
        field->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor(focusInField, 1000);
    };
    const auto press = [&](QKeyCombination key) {
        QWidget* to = QApplication::focusWidget();
        if (!to) {
            faults.push_back("nothing has the focus");
            return;
        }
        QTest::keyClick(to, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    };
    const auto name = [](QKeyCombination key) { return QKeySequence(key).toString().toStdString(); };
    struct CloseKey {
        Qt::Key key;
        int result;
        unsigned kept;
    };
    for (const CloseKey& k : {CloseKey{Qt::Key_Escape, QDialog::Rejected, kKeepsEscape},
                              CloseKey{Qt::Key_Return, QDialog::Accepted, kKeepsEnter},
                              CloseKey{Qt::Key_Enter, QDialog::Accepted, kKeepsEnter}}) {
        open();
        if (!focusField()) {
            faults.push_back("the field takes no focus");
            return faults;
        }
        press(QKeyCombination(k.key));
        if (kept & k.kept) {
            if (!dlg.isVisible())
                faults.push_back(name(k.key) + ", the field's own key, closed the dialog");
            dlg.reject();
            continue;
        }
        if (dlg.isVisible())
            faults.push_back(name(k.key) + " stayed in the field: the dialog is open");
        else if (dlg.result() != k.result)
            faults.push_back(name(k.key) + " closed the dialog with another result");
        dlg.hide();
    }
    for (QKeyCombination key : {QKeyCombination(Qt::Key_Tab), QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab)}) {
        open();
        focusField();
        press(key);
        if (focusInField())
            faults.push_back(name(key) + " left the focus in the field");
        if (WindowKeysFieldText(field) != filled)
            faults.push_back(name(key) + " changed the field's text");
    }
    open();
    focusField();
    for (QKeyCombination key : WindowKeysWithModifiers()) {
        dlg.reached.clear();
        press(key);
        // (the modifier keys' own presses reach it as well)
        if (std::find(dlg.reached.begin(), dlg.reached.end(), key) == dlg.reached.end())
            faults.push_back(name(key) + " did not reach the dialog");
        if (WindowKeysFieldText(field) != filled)
            faults.push_back(name(key) + " typed into the field: \"" + WindowKeysFieldText(field).toStdString() + "\"");
        if (!dlg.isVisible()) {
            faults.push_back(name(key) + " closed the dialog");
            open();
            focusField();
        }
    }
    dlg.hide();
    return faults;
}

}  // namespace velmora_test
