// A person types into the numeric fields: what the field shows afterwards.
#include "num_edit.h"
#include "window_keys_probe.h"

#include <QKeyEvent>
#include <QTest>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends real key events to CNumEdit and CNumEditEx and checks the text that remains, so the
// character filter is tested inside the widget. Typed builds a fresh field for this, sets the mode
// and the starting text, and moves the cursor to the end without selecting, so that the keys are
// appended and don't replace the start. The starting text goes through setText, which isn't
// filtered, and may hold characters the mode refuses. Other tests build their own field where they
// need editing keys, shortcuts or a surrounding dialog.
template <class Edit>
QString Typed(int mode, const QString& keys, const QString& start = {})
{
    Edit edit;
    edit.SetMode(mode);
    edit.setText(start);
    edit.show();
    edit.setFocus();
    edit.end(false);
    QTest::keyClicks(&edit, keys);
    return edit.text();
}

TEST(NumEditTyping, FieldsShowOnlyTheTakenCharacters)
{
    // The same mode number means different characters in the two classes. Mode 3 takes only digits
    // in CNumEdit, so "1.5-e 2" leaves "152"; in CNumEditEx it also takes signs and the point, so
    // "-1.5e+2" loses just the "e".
    struct Case {
        bool ex;
        int mode;
        const char* keys;
        const char* shown;
    } const cases[] = {
        {false, 3, "1.5-e 2", "152"},
        {false, 1, "-12.5e3", "12.53"},
        {false, 2, "+1.2-3", "+12-3"},
        {false, 4, "-1.2.3e", "-1.2.3"},   // no look at where a character stands
        {false, 6, "a-1.5 V", "a-1.5 V"},
        {false, 0, "1,5 ms", "1,5 ms"},
        {true, 4, "-1.5+2", "1.52"},
        {true, 1, "-1.5+2", "-15+2"},
        {true, 3, "-1.5e+2", "-1.5+2"},
        {true, 6, "x1-.", "1-."},
        {true, 0, "x1-.", "x1-."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ex ? "CNumEditEx" : "CNumEdit") + " mode "
            + std::to_string(c.mode) + " keys " + c.keys);
        const QString shown = c.ex ? Typed<CNumEditEx>(c.mode, c.keys)
                                   : Typed<CNumEdit>(c.mode, c.keys);
        EXPECT_EQ(shown.toStdString(), c.shown);
    }
}

TEST(NumEditTyping, ANewFieldTakesEverything)
{
    CNumEdit edit;
    CNumEditEx ex;
    EXPECT_EQ(edit.Mode(), 0);
    EXPECT_EQ(ex.Mode(), 0);
    // The casts give both classes one common type for the loop.
    for (QLineEdit* e : {static_cast<QLineEdit*>(&edit), static_cast<QLineEdit*>(&ex)}) {
        e->show();
        e->setFocus();
        QTest::keyClicks(e, "x-1,5 e");
        EXPECT_EQ(e->text(), "x-1,5 e");
    }
}

TEST(NumEditTyping, BackspaceAndCursorKeysStillEdit)
{
    CNumEdit edit;
    edit.SetMode(3);
    edit.show();
    edit.setFocus();
    // The text goes from "1234" to "123" by Backspace and to "23" by Home and Delete; the 9 then
    // lands at the front, where the cursor was left.
    QTest::keyClicks(&edit, "1234");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, "9");
    EXPECT_EQ(edit.text(), "923");
}

TEST(NumEditTyping, ProgramTextPassesUnfiltered)
{
    CNumEdit edit;
    edit.SetMode(3);
    edit.setText("-1.5e3");   // set by the program: not filtered
    EXPECT_EQ(edit.text(), "-1.5e3");
    // The refused characters in the start text stay; only the typed 7 goes through the filter, and
    // it is taken.
    EXPECT_EQ(Typed<CNumEdit>(3, "7", "-1.5"), "-1.57");
}

TEST(NumEditTyping, ControlCharactersAreDroppedInAFilteringMode)
{
    // Ctrl+A is a control character, so it does not select the text and the
    // digit typed next is appended instead of replacing it.
    CNumEdit edit;
    edit.SetMode(3);
    edit.setText("12");
    edit.show();
    edit.setFocus();
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "3");
    EXPECT_EQ(edit.text(), "123");

    CNumEdit plain;   // mode 0 is a plain edit field
    plain.setText("12");
    plain.show();
    plain.setFocus();
    QTest::keyClick(&plain, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&plain, "3");
    // Without a filter Ctrl+A selects the text, so the 3 replaces "12".
    EXPECT_EQ(plain.text(), "3");
}

TEST(NumEditTyping, EnterStillReachesTheDialog)
{
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* edit = new CNumEdit(&dlg);
    edit->SetMode(3);
    auto* ok = new QPushButton("OK", &dlg);
    // The dialog passes Return on to its default button, but only if the field lets the key
    // through.
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    dlg.show();
    edit->setFocus();
    QTest::keyClicks(edit, "42");
    QTest::keyClick(edit, Qt::Key_Return);
    // result() becomes Accepted through the button's clicked signal, so this proves that Return
    // got past the filter.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "42");
}

// Escape, Enter, Tab, Backtab and the keys with a modifier that a page acts on reach the page
// from both number fields in every mode, as from a plain field; the field's text stays.
TEST(NumEditTyping, TheWindowsKeysReachTheWindowInEveryMode)
{
    const auto fill = [](QWidget* field) { static_cast<QLineEdit*>(field)->setText(QStringLiteral("12")); };
    for (int mode = 0; mode <= 6; ++mode) {
        for (bool ex : {false, true}) {
            SCOPED_TRACE(std::string(ex ? "CNumEditEx" : "CNumEdit") + " mode " + std::to_string(mode));
            const auto make = [&](QWidget* parent) -> QWidget* {
                if (ex) {
                    auto* e = new CNumEditEx(parent);
                    e->SetMode(mode);
                    return e;
                }
                auto* e = new CNumEdit(parent);
                e->SetMode(mode);
                return e;
            };
            for (const std::string& f : velmora_test::WindowKeyFaults(make, fill))
                ADD_FAILURE() << f;
        }
    }
}

TEST(NumEditTyping, TypedCharacterOfAKeyPress)
{
    const QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    const QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
    // The event carries no text, so the character has to come from the key and Ctrl: V is 0x56,
    // and less 0x40 that is 0x16.
    const QKeyEvent ctrlV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "");
    const QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, "");
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(NumEditTypedChar(digit), '5');
    EXPECT_EQ(NumEditTypedChar(back), 8);
    EXPECT_EQ(NumEditTypedChar(ctrlV), 0x16);
    // A key that types nothing gives 0.
    EXPECT_EQ(NumEditTypedChar(left), 0);
    // Return gives -1 although its text is "\r", which sets it apart from the control characters
    // that a filtering mode drops.
    EXPECT_EQ(NumEditTypedChar(enter), -1);
}

} // namespace
