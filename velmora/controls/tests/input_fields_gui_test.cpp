// The filtered input fields: what each passes on, the values it refuses with
// the program's warning and the text it puts back, and what the owner is told.
#include "platform/number_typing.h"
#include "beep.h"
#include "filter_edit.h"
#include "hex_byte_edit.h"
#include "in_place_edit.h"
#include "input_strings.h"
#include "module_filter_edit.h"
#include "run_limit_edit.h"
#include "setting_edits.h"
#include "toolbar_edits.h"
#include "voltage_edit.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Records the warning boxes instead of showing them.
struct BoxRecorder {
    // Requests stay in the order they were raised. The tests assert the size before they read the
    // first entry.
    std::vector<plat::MessageBoxRequest> boxes;
    plat::MessageBoxHandler previous;
    BoxRecorder()
    {
        // The lambda keeps a pointer to this recorder, so the handler must not outlive it.
        // Answering IDOK at once lets the field's own code run on as if the user had closed the
        // box, with nothing left waiting for a click.
        previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r);
            return plat::IDOK;
        });
    }
    // The tests declare the recorder before the field, so the field is destroyed first and the
    // earlier handler comes back only after that.
    ~BoxRecorder() { plat::SetMessageBoxHandler(previous); }
};

// Stands in for the page that owns a run limit. The -1 in count and time means "never told", and
// each setter overwrites, so a test sees only the last value handed over.
struct FakeRunLimitPage : IRunLimitOwner {
    int kind = 0, unit = 0, count = -1, time = -1;
    int GetRangeKind() const override { return kind; }
    int GetRangeTimeUnit() const override { return unit; }
    void SetRangeCount(int c) override { count = c; }
    void SetRangeTime(int t) override { time = t; }
};

struct FakeFilterOwner : IModuleFilterOwner {
    // Each call is kept, also those with empty text, so a test can check how often the owner was
    // called as well as with what.
    std::vector<std::string> calls;
    void FilterModuleList(const std::string& text) override { calls.push_back(text); }
};

// Typing: plain characters, '\b' backspace, '\x7f' the Delete key, '\x03' Ctrl+C.
void Type(QWidget* w, const std::string& keys)
{
    // Each character becomes its own key click sent straight to the widget, at whatever caret and
    // selection the caller has set up. In a literal, a hex digit right after \x7f or \x03 would be
    // read as part of the escape, so such keys stand alone.
    for (char c : keys) {
        if (c == '\b')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == '\x7f')
            QTest::keyClick(w, Qt::Key_Delete);
        else if (c == '\x03')
            QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        else
            QTest::keyClick(w, c);
    }
}

// Text that reaches a field without its keys: the paste keys, a drop and the
// context menu's Paste.
enum class TextRoad { CtrlV, ShiftInsert, Drop, MenuPaste };

// Returns void because ASSERT_NE can only be used in such a function. A failed assertion leaves
// this helper, not the test that called it.
void BringText(TextRoad road, QLineEdit* edit, const QString& text)
{
    QApplication::clipboard()->setText(text);
    switch (road) {
    case TextRoad::CtrlV: QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); break;
    case TextRoad::ShiftInsert: QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); break;
    case TextRoad::Drop: {
        QMimeData data;
        data.setText(text);
        // Two pixels in from the right edge: for the caller's width of 160 that is x = 158, still
        // inside the field.
        const QPointF at(edit->width() - 2, 5);
        // A real drag enters before it drops, so the field gets both events in that order. Both
        // point at the local data object, which is fine because sendEvent returns only once the
        // event has been handled.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        break;
    }
    case TextRoad::MenuPaste: {
        // The menu maker belongs to CFilterEdit, so a field of another class cannot take this
        // road. The test leaves such fields out through hasMenu.
        auto* filter = dynamic_cast<CFilterEdit*>(edit);
        ASSERT_NE(filter, nullptr);
        // The menu is never opened: its Paste action is triggered directly, and the pointer frees
        // the menu afterwards.
        std::unique_ptr<QMenu> menu(filter->CreateTypingContextMenu());
        // The action is found by its translated name. Matching only the start allows for a
        // shortcut written after the name.
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLineEdit::tr("&Paste")))
                a->trigger();
        break;
    }
    }
}

}  // namespace

TEST(InputFields, PastedAndDroppedTextMeetsTheSameFilterAsTypedText)
{
    // Writes a probe text and reads it back. Where the clipboard does not hold it, the paste roads
    // could prove nothing, so the test is skipped rather than failed.
    QApplication::clipboard()->setText("77");
    if (QApplication::clipboard()->text() != QStringLiteral("77"))
        GTEST_SKIP() << "no clipboard on this platform";
    // The paste keys are Ctrl+V to every filter: a field that names the characters
    // it passes swallows them, a field that names those it refuses types the
    // clipboard's text; a drop is typed character by character.
    struct Case {
        const char* name;
        std::function<QLineEdit*()> make;
        bool hasMenu;
        const char* brought;
        const char* pasted;   // text after the paste keys or the menu's Paste
        const char* dropped;  // text after a drop
        // A string id, 0 for none. Only the drop road can raise it here, since pasted text never
        // reaches the range check of these fields.
        unsigned droppedMessage;
    };
    // Two rows traced for a drop: "12a34567890" loses the a, takes nine digits and has no room for
    // the 0, leaving 123456789. In "7x" the 7 is out of range, so the field warns once and goes
    // back to 1.5, and the x then changes nothing.
    const Case cases[] = {
        {"file name", [] { return new CFileNameEdit; }, true, "a/b:c*d", "abcd", "abcd", 0},
        {"alnum", [] { return new CAlnumEdit; }, true, "A1+b-.,_", "", "A1+b-", 0},
        {"time value", [] { return new CTimeValueEdit; }, true, "12.5usXq", "", "12.5us", 0},
        {"digits", [] { return new CDigitsEdit; }, true, "12a34567890", "", "123456789", 0},
        {"hex byte", [] { return new CHexByteEdit; }, true, "1g2z3", "", "12", 0},
        {"voltage within range", [] { return new CVoltageEdit; }, true, "-5.5", "", "-5.5", 0},
        {"voltage out of range", [] { return new CVoltageEdit; }, true, "7x", "", "1.5", kIdsVoltageRange},
        {"trigger count", [] { return new CSuperEdit; }, false, "70000", "", "1", 61561},
        {"trigger count within range", [] { return new CSuperEdit; }, false, "6a5", "", "65", 0},
    };
    // Shift+Insert is a paste key only on some platforms, so Qt is asked. Elsewhere the road is
    // left out, as the keys would bring no text.
    const bool shiftInsertPastes =
        QKeySequence::keyBindings(QKeySequence::Paste).contains(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    for (TextRoad road : {TextRoad::CtrlV, TextRoad::ShiftInsert, TextRoad::Drop, TextRoad::MenuPaste}) {
        if (road == TextRoad::ShiftInsert && !shiftInsertPastes)
            continue;
        for (const Case& c : cases) {
            if (road == TextRoad::MenuPaste && !c.hasMenu)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << " by road " << static_cast<int>(road));
            // A new recorder and a new field for every road and row, so no text or warning carries
            // over from the one before.
            BoxRecorder rec;
            std::unique_ptr<QLineEdit> edit(c.make());
            edit->resize(160, 22);
            edit->show();
            BringText(road, edit.get(), QString::fromLatin1(c.brought));
            const bool drop = road == TextRoad::Drop;
            EXPECT_EQ(edit->text().toStdString(), drop ? c.dropped : c.pasted);
            // Fatal on a mismatch, because the first box is read next. Every road but the drop
            // must stay without a warning, even for the out-of-range texts.
            ASSERT_EQ(rec.boxes.size(), drop && c.droppedMessage ? 1u : 0u);
            if (drop && c.droppedMessage) {
                EXPECT_EQ(rec.boxes[0].text, plat::LoadString(c.droppedMessage));
            }
        }
    }
}

TEST(InputFields, EachFieldPassesItsCharactersAndRefusesItsBadValues)
{
    struct Case {
        const char* name;
        std::function<CFilterEdit*()> make;
        const char* start;   // text before typing
        bool selectAll;      // the start text selected
        const char* keys;
        const char* text;    // text afterwards
        unsigned message;    // warning shown (0 none)
        bool allSelected;    // the text afterwards selected
        // The default lets a row leave the balloon out. It is compared for every row, so leaving
        // it out states that no balloon may be up.
        const char* balloon = "";  // the balloon at the field afterwards ("" none)
    };
    // The first answers a refused character, the second a full field. The balloon is read after
    // the last key and may stem from an earlier one: in "1..5" the second point raises it and the
    // 5 still goes in.
    const char* const numberOnly = "Only a number can be typed here.";
    const char* const full = "No more can be typed here.";
    auto voltage = [] { return new CVoltageEdit; };
    auto hex = [] { return new CHexByteEdit; };
    // The length rows traced: "1.5" already has 3 characters, so a 2 finds no room, while "-1."
    // may grow to 4 because of its minus. The time value takes "12.5us" (6 characters), swallows X
    // and q, then takes 8 more digits to reach 14 and refuses the rest.
    const Case cases[] = {
        {"voltage -5.5 passes", voltage, "", false, "-5.5", "-5.5", 0, false},
        {"voltage 7 refused", voltage, "", false, "7", "1.5", kIdsVoltageRange, true},
        {"voltage second point refused", voltage, "", false, "1..5", "1.5", 0, false, numberOnly},
        {"voltage typed over its selected text", voltage, "1.5", true, "2.5", "2.5", 0, false},
        {"voltage decimal comma is the point", voltage, "", false, "-1,5", "-1.5", 0, false},
        {"voltage comma after a point refused", voltage, "", false, "1.,5", "1.5", 0, false, numberOnly},
        {"voltage length limit 3", voltage, "1.5", false, "2", "1.5", 0, false, full},
        {"voltage limit 4 after a minus", voltage, "-1.", false, "5", "-1.5", 0, false},
        {"voltage letters swallowed, a second minus refused", voltage, "", false, "-a-1", "-1", 0, false, numberOnly},
        {"voltage emptied refused", voltage, "5", false, "\b", "1.5", kIdsVoltageRange, true},
        {"hex typing over a selected pair", hex, "3F", true, "A", "A", 0, false},
        {"hex two digits at most, no other letter", hex, "", false, "1g2z3", "12", 0, false, full},
        {"hex refuses a decimal mark", hex, "", false, "1,", "1", 0, false, numberOnly},
        {"hex a refused key still clears the selection", hex, "3F", true, "x", "", 0, false},
        {"file name refuses path characters", [] { return new CFileNameEdit; }, "", false, "a/b:c*d?e\"f<g>h|i\\j",
         "abcdefghij", 0, false},
        {"alnum: digits, letters, + and -; a mark refused", [] { return new CAlnumEdit; }, "", false, "A1+b-.,_",
         "A1+b-", 0, false, numberOnly},
        {"alnum swallows Ctrl+C", [] { return new CAlnumEdit; }, "ab", true, "\x03", "ab", 0, true},
        {"time value letters and length 14", [] { return new CTimeValueEdit; }, "", false, "12.5usXq1234567890123",
         "12.5us12345678", 0, false, full},
        {"time value decimal comma is the point", [] { return new CTimeValueEdit; }, "", false, "12,5us", "12.5us", 0,
         false},
        {"digits: 9 at most", [] { return new CDigitsEdit; }, "", false, "12a34567890", "123456789", 0, false, full},
    };
    for (const Case& c : cases) {
        BoxRecorder rec;
        std::unique_ptr<CFilterEdit> edit(c.make());
        edit->show();
        // Set by code and not by keys, so the start text does not pass through the key filter.
        edit->setText(QString::fromLatin1(c.start));
        if (c.selectAll)
            edit->selectAll();
        else
            edit->end(false);
        Type(edit.get(), c.keys);
        EXPECT_EQ(edit->text().toStdString(), c.text) << c.name;
        ASSERT_EQ(rec.boxes.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(rec.boxes[0].text, InputText(c.message).toStdString()) << c.name;
            EXPECT_EQ(rec.boxes[0].caption, "Vexora Logic Analyzer") << c.name;
            // The flags hold the button choice as well, so only the icon bits are compared.
            EXPECT_EQ(rec.boxes[0].flags & plat::MB_ICONMASK, plat::MB_ICONWARNING) << c.name;
        }
        // An empty field has an empty selection equal to its text. Without the first condition the
        // row that ends with "" would count as fully selected.
        EXPECT_EQ(edit->hasSelectedText() && edit->selectedText() == edit->text(), c.allSelected) << c.name;
        EXPECT_EQ(plat::FieldBalloonText(edit.get()).toStdString(), c.balloon) << c.name;
    }
    // The rows compare against the table's own text and would accept any wording, so the wording
    // itself is pinned here once.
    EXPECT_EQ(InputText(kIdsVoltageRange).toStdString(), "Please enter a number between -6.0 and 6.0!");
}

TEST(InputFields, RunLimitHoldsEachUnitToThirtyDaysAndTellsThePage)
{
    struct Case {
        int kind, unit;
        const char* start;
        const char* keys;
        const char* text;
        unsigned message;
        int time, count;  // what the page was given last (-1 nothing)
    };
    // Thirty days are 720 hours, 43200 minutes or 2592000 seconds. The refused rows lie one above
    // the limit (31, 721, 2592001), the minutes row right on it. Typing 31 passes through 3, which
    // is in range. The second digit then brings the warning, and the page ends up with the 1 put
    // back, not with 31.
    const Case cases[] = {
        {0, 3, "", "31", "1", kIdsRunDaysRange, 1, -1},
        {0, 3, "", "30", "30", 0, 30, -1},
        {0, 2, "", "721", "1", kIdsRunHoursRange, 1, -1},
        {0, 1, "", "43200", "43200", 0, 43200, -1},
        {0, 0, "", "2592001", "1", kIdsRunSecondsRange, 1, -1},
        {1, 0, "", "100000001", "10", kIdsRunCountRange, -1, 10},
        {1, 0, "", "5x", "5", 0, -1, 5},
        // backspace is checked like a digit: the emptied field is refused
        {1, 0, "7", "\b", "10", kIdsRunCountRange, -1, 10},
        // the Delete key does nothing
        {0, 0, "45", "\x7f", "45", 0, -1, -1},
        // a number far past the int range is refused, not wrapped
        {0, 0, "9999999999999", "9", "1", kIdsRunSecondsRange, 1, -1},
    };
    for (const Case& c : cases) {
        BoxRecorder rec;
        // Declared before the field, which is given its address, so the page outlives it. Kind and
        // unit are set before the first key is checked against them.
        FakeRunLimitPage page;
        page.kind = c.kind;
        page.unit = c.unit;
        CRunLimitEdit edit;
        edit.SetOwner(&page);
        edit.show();
        edit.setText(c.start);
        // The caret goes to the front so that Delete has the 4 of "45" to remove. At the end it
        // would have nothing to act on, and the row would prove nothing. Backspace needs the
        // opposite, hence the move below.
        edit.home(false);
        if (c.keys[0] == '\b')
            edit.end(false);
        Type(&edit, c.keys);
        const std::string what = std::to_string(c.kind) + "/" + std::to_string(c.unit) + " " + c.keys;
        EXPECT_EQ(edit.text().toStdString(), c.text) << what;
        ASSERT_EQ(rec.boxes.size(), c.message ? 1u : 0u) << what;
        if (c.message) {
            EXPECT_EQ(rec.boxes[0].text, InputText(c.message).toStdString()) << what;
        }
        // The value not concerned must still be -1: kind 0 reports only a time, kind 1 only a
        // count, and the ignored Delete key neither.
        EXPECT_EQ(page.time, c.time) << what;
        EXPECT_EQ(page.count, c.count) << what;
    }
    EXPECT_EQ(InputText(kIdsRunDaysRange).toStdString(), "Please enter the data between 1 and 30!");
}

TEST(InputFields, ModuleFilterHandsTrimmedTextAndEscapeEmptiesItWithoutClosingTheDialog)
{
    QDialog dialog;
    // The field and the button are children of the dialog, which deletes them, so plain pointers
    // are enough.
    auto* edit = new CModuleFilterEdit(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(ok);
    FakeFilterOwner owner;
    edit->SetOwner(&owner);
    dialog.show();
    edit->setFocus();
    Type(edit, " ua");
    // One call per key with the text trimmed: the leading space alone already gives "", then come
    // "u" and "ua".
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"", "u", "ua"}));
    edit->end(false);
    // Puts the caret before the a, so that Delete would have something to remove if the field
    // obeyed it.
    QTest::keyClick(edit, Qt::Key_Left);
    Type(edit, "\x7f");  // Delete does nothing
    EXPECT_EQ(edit->text().toStdString(), " ua");
    // An Escape that reached the dialog would close it, so the field has to keep the key for
    // itself. Emptying the text makes the fourth call to the owner, which also shows that Left and
    // Delete made none.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text().toStdString(), "");
    EXPECT_EQ(owner.calls.back(), "");
    EXPECT_EQ(owner.calls.size(), 4u);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(InputFields, BusWidthTakesOnlyDigitsWhileItsOwnerShowsSamples)
{
    struct Owner : IBusWidthOwner {
        int mode;
        // Mutable because the counted getter is const.
        mutable int reads = 0;
        int GetDisplayMode() const override { ++reads; return mode; }
    };
    for (int mode : {1, 2}) {
        Owner owner;
        owner.mode = mode;
        CBusWidthEdit edit;
        edit.SetOwner(&owner);
        edit.show();
        Type(&edit, "12us");
        // Swaps 1 and 2. A field that asked again would filter the last two keys by the other mode
        // and end with "125n" for mode 2 or "12us5" for mode 1.
        owner.mode = 3 - mode;  // read once, at the first character
        Type(&edit, "5n");
        EXPECT_EQ(edit.text().toStdString(), mode == 2 ? "125" : "12us5n") << mode;
        EXPECT_EQ(owner.reads, 1);
    }
}

// A decimal mark typed into a field of whole numbers ("12,5" as a German keyboard types
// it): a field with a range message shows it and puts back its text (as it was, or the
// one its check puts back), selected; the others beep and insert nothing. The mark never vanishes unnoticed, so "12,5" is not silently 125.
TEST(InputFields, ADecimalMarkInAWholeNumberFieldIsRefusedNeverDropped)
{
    struct BusWidthOwner : IBusWidthOwner {
        int GetDisplayMode() const override { return 2; }
    } samples;
    FakeRunLimitPage runs;
    runs.kind = 1;
    struct Case {
        const char* name;
        std::function<CFilterEdit*()> make;
        const char* afterMark;  // the text once the mark was typed
        const char* message;    // the warning shown ("" none: a beep)
        const int* told = nullptr;  // what the owner holds once the mark was typed
        int toldValue = 0;
        const char* restMessage = "";  // the warning the digits after the mark bring ("" none)
    };
    const Case cases[] = {
        {"digits", [] { return new CDigitsEdit; }, "12", ""},
        {"digits with a range message (the auto-save interval)",
         [] {
             auto* e = new CCharSetEdit(QStringLiteral("0123456789"), false, 5, nullptr);
             e->SetDecimalMarkMessage([] { return std::string("Please enter a number between 1~86400!"); });
             return e;
         },
         "12", "Please enter a number between 1~86400!"},
        {"bus width in samples",
         [&] {
             auto* e = new CBusWidthEdit;
             e->SetOwner(&samples);
             return e;
         },
         "12", ""},
        // the mark refused with the text kept; "125" then is above 28
        {"bit count", [] { return new CBitCountEdit; }, "12", "", nullptr, 0, "The input must between 1 and 28!"},
        {"run count",
         [&] {
             auto* e = new CRunLimitEdit;
             e->SetOwner(&runs);
             return e;
         },
         "10", "Please enter the data between 1 and 100000000!", &runs.count, 10},
    };
    for (const char* keys : {"12,5", "12.5"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + keys);
            BoxRecorder rec;
            int beeps = 0;
            const BeepHandler previous = SetBeepHandler([&](int, int) { ++beeps; });
            std::unique_ptr<CFilterEdit> edit(c.make());
            edit->show();
            QTest::keyClicks(edit.get(), QString::fromLatin1(keys, 3));
            const std::string afterMark = edit->text().toStdString();
            if (c.told) {
                EXPECT_EQ(*c.told, c.toldValue);
            }
            if (c.message[0]) {
                EXPECT_EQ(edit->selectedText().toStdString(), c.afterMark);
            } else {
                // no bell alone (many desktops sound none): the number-only balloon at the field
                EXPECT_EQ(plat::FieldBalloonText(edit.get()).toStdString(), "Only a number can be typed here.");
            }
            QTest::keyClicks(edit.get(), QString::fromLatin1(keys + 3));
            SetBeepHandler(previous);
            EXPECT_EQ(afterMark, c.afterMark);
            std::vector<std::string> expected;
            for (const char* m : {c.message, c.restMessage})
                if (m[0])
                    expected.push_back(m);
            ASSERT_EQ(rec.boxes.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(rec.boxes[i].text, expected[i]);
            EXPECT_EQ(beeps, 0);
        }
    }
}

namespace {
struct FakeSignalPage : INameEditOwner {
    // The test sets this before any Enter, as the commit reads through it unchecked.
    CInPlaceEdit* edit = nullptr;
    std::vector<std::string> names;
    bool CommitNameEdit() override
    {
        // The name is taken while the edit is still up. Only then does the null cell take it down,
        // and each commit adds one entry, so a double commit would show.
        names.push_back(edit->text().toStdString());
        edit->Show(nullptr, 0);
        return true;
    }
};
}  // namespace

TEST(InputFields, InPlaceEditCommitsOnceOnEnterAndNotOnFocusLoss)
{
    QWidget page;
    page.resize(300, 200);
    auto* edit = new CInPlaceEdit(&page);
    auto* other = new QPushButton("x", &page);
    // Clear of the cell used below, which covers y from 20 to 37, so the button and the edit do
    // not overlap.
    other->move(0, 150);
    FakeSignalPage owner;
    owner.edit = edit;
    edit->Attach(&owner);
    page.show();
    // Showing a page also shows its children unless they were hidden explicitly, so this proves
    // that the edit stays down until its own Show is called.
    EXPECT_FALSE(edit->isVisible());

    const QRect cell(10, 20, 120, 18);
    EXPECT_EQ(edit->Show(&cell, 1), 1);
    EXPECT_EQ(edit->Show(&cell, 1), 1);  // shown again: only moved
    EXPECT_EQ(CInPlaceEdit::Current(), edit);
    EXPECT_EQ(edit->geometry(), cell);
    edit->SetText("Bus1");
    // The caret stands behind the four characters, so the x typed next makes "Bus1x".
    EXPECT_EQ(edit->cursorPosition(), 4);
    edit->setFocus();
    Type(edit, "x");
    // focus moves away: nothing committed, the edit stays
    other->setFocus();
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(owner.names.empty());
    EXPECT_TRUE(edit->isVisible());
    // Enter, even with the focus elsewhere, commits once and hides the edit
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(owner.names, (std::vector<std::string>{"Bus1x"}));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(edit->IsShown());
    // With the edit hidden, a second Enter must find nothing to commit, and the count stays at
    // one.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(owner.names.size(), 1u);
}
