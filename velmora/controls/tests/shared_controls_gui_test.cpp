// The hot-key field, the colour button, the two tip controls and the drag line.
#include "color_button.h"
#include "drag_line.h"
#include "hot_key_edit.h"
#include "input_strings.h"
#include "key_names.h"
#include "temp_profile.h"
#include "tip_list_box.h"
#include "title_tip_combo.h"

#include "platform/profile.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace velmora;

namespace {

// Key messages as the field sees them: Qt key, down, auto-repeat, modifiers.
void Key(QWidget* w, Qt::Key key, bool down, bool repeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The event goes straight to the widget and is handled before sendEvent returns, so the caller
    // can check the text on its next line. The event carries no text, only the key and its
    // modifiers.
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(), repeat);
    QApplication::sendEvent(w, &e);
}

// One reading of the field: what GetHotKey wrote through its four pointers, with its return value
// in complete.
struct HotKey {
    uint16_t key = 0;
    // 9 is neither 0 nor 1, so a modifier that reads 0 or 1 was really written by GetHotKey.
    uint8_t ctrl = 9, alt = 9, shift = 9;
    bool complete = false;
};
HotKey Read(const CHotKeyEdit& e)
{
    HotKey h;
    h.complete = e.GetHotKey(&h.key, &h.ctrl, &h.alt, &h.shift);
    return h;
}

}  // namespace

TEST(HotKeyEdit, RecordsCombinationsAndStartsAgainOnANewKey)
{
    CHotKeyEdit edit;
    edit.show();
    EXPECT_FALSE(Read(edit).complete);
    Key(&edit, Qt::Key_Control, true);
    Key(&edit, Qt::Key_Alt, true);
    EXPECT_EQ(edit.text().toStdString(), "Ctrl+Alt");
    // Modifiers alone show in the text but do not make a combination; that takes a further key.
    EXPECT_FALSE(Read(edit).complete);
    Key(&edit, Qt::Key_F5, true);
    EXPECT_EQ(edit.text().toStdString(), "Ctrl+Alt+F5");
    // releasing the keys changes nothing
    Key(&edit, Qt::Key_F5, false);
    Key(&edit, Qt::Key_Alt, false);
    Key(&edit, Qt::Key_Control, false);
    EXPECT_EQ(edit.text().toStdString(), "Ctrl+Alt+F5");
    HotKey h = Read(edit);
    EXPECT_TRUE(h.complete);
    // 116 is the Windows virtual-key code of F5 (0x74), not the Qt key value that was sent.
    EXPECT_EQ(h.key, 116);
    EXPECT_EQ(h.ctrl, 1);
    EXPECT_EQ(h.alt, 1);
    EXPECT_EQ(h.shift, 0);
    // a held key that repeats keeps the combination
    Key(&edit, Qt::Key_F5, true, true);
    EXPECT_EQ(edit.text().toStdString(), "Ctrl+Alt+F5");
    // Shift afterwards starts again
    Key(&edit, Qt::Key_Shift, true);
    EXPECT_EQ(edit.text().toStdString(), "Shift");
    EXPECT_FALSE(Read(edit).complete);
    Key(&edit, Qt::Key_Shift, false);
    // A alone
    Key(&edit, Qt::Key_A, true);
    // For a lone letter the text is a notice and not the key's name, yet the field still counts as
    // complete and gives the key. A caller cannot tell from the return value that the letter
    // stands alone.
    EXPECT_EQ(edit.text().toStdString(), "can't set single char");
    h = Read(edit);
    EXPECT_TRUE(h.complete);
    EXPECT_EQ(h.key, 'A');
    // The three bytes are added as int, so the sum is 0 only when each of them is 0.
    EXPECT_EQ(h.ctrl + h.alt + h.shift, 0);
    edit.Clear();
    EXPECT_EQ(edit.text().toStdString(), "");
    EXPECT_FALSE(Read(edit).complete);
}

TEST(HotKeyEdit, DialogKeysAreRecordedInsteadOfActingOnTheDialog)
{
    QDialog dialog;
    auto* edit = new CHotKeyEdit(&dialog);
    // A second field gives Tab somewhere to go; without it the focus check below would prove
    // nothing.
    auto* next = new QLineEdit(&dialog);
    next->move(0, 40);
    dialog.show();
    dialog.activateWindow();
    // Focus is only given in an active window, so the focus checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    // Left to the dialog, Tab would move the focus and Escape would close it. Each pass therefore
    // checks the recorded text, the open dialog and the unchanged focus. Enter on the keypad is
    // recorded under the same name as Return.
    for (const Case& c : {Case{Qt::Key_Tab, Qt::NoModifier, "TAB"}, Case{Qt::Key_Return, Qt::NoModifier, "RETURN"},
                          Case{Qt::Key_Escape, Qt::NoModifier, "ESCAPE"}, Case{Qt::Key_Enter, Qt::KeypadModifier, "RETURN"}}) {
        QTest::keyClick(edit, c.key, c.mods);
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
    Key(edit, Qt::Key_Alt, true);
    // F4 carries the Alt modifier as a real press would, after Alt itself has gone down as a key
    // of its own.
    Key(edit, Qt::Key_F4, true, false, Qt::AltModifier);
    EXPECT_EQ(edit->text().toStdString(), "Alt+F4");
    EXPECT_TRUE(dialog.isVisible());
    // The keypad modifier matters here: 96 is the virtual-key code of 0 on the number pad, whereas
    // the 0 of the main row has code 48.
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_0, Qt::KeypadModifier), 96);
    EXPECT_STREQ(GetVirtualKeyName(96), "NUMPAD0");
    // A code without a name gives a null pointer, so callers must check before using the result as
    // a string.
    EXPECT_EQ(GetVirtualKeyName(0), nullptr);
}

namespace {

class ColorButtonTest : public ::testing::Test {
protected:
    TempProfile profile{"velmora_colorbtn"};
    // The dialog functions set by the tests capture local variables by reference, so they must be
    // removed before another test can open the dialog.
    void TearDown() override { SetColorButtonDialog(nullptr); }
    // The conversion to RGB32 makes each pixel opaque, so it can be compared directly with a qRgb
    // value.
    static QImage Grab(CColorButton& b) { return b.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

TEST_F(ColorButtonTest, PresetsFollowTheTableAndRandomPastIt)
{
    CColorButton b;
    // Colours are held with red in the low byte: 0xFF8000 is blue 0xFF, green 0x80 and red 0. A
    // new button starts with the colour of preset 0.
    EXPECT_EQ(b.GetColor(), 0x00FF8000u);
    struct Case {
        int index;
        uint32_t colour;
    };
    for (const Case& c : {Case{0, 0xFF8000}, Case{6, 0x000000}, Case{23, 0xFFFFFF}, Case{17, 0x0000FF}}) {
        b.SetPresetColor(c.index);
        EXPECT_EQ(b.GetColor(), c.colour) << c.index;
    }
    // past 23: red, green and blue from three draws of the generator, in that order
    for (int index : {24, 100}) {
        std::srand(7);
        // Separate declarators are evaluated from left to right, so the three draws happen in the
        // order red, green, blue.
        const uint32_t r = std::rand() & 0xFF, g = std::rand() & 0xFF, bl = std::rand() & 0xFF;
        // The draws above moved the generator on, so it is seeded again to give SetPresetColor the
        // same three numbers.
        std::srand(7);
        b.SetPresetColor(index);
        EXPECT_EQ(b.GetColor(), r | (g << 8) | (bl << 16)) << index;
    }
}

TEST_F(ColorButtonTest, DrawsSwatchFrameAndGreyHatchWhenDisabled)
{
    CColorButton b;
    // At 80 by 24 the swatch is 60 pixels wide: x 20 lies inside it and x 61 just past it, while
    // 79 and 23 are the last column and row.
    b.resize(80, 24);
    b.SetColor(0x0000FF);  // red
    QImage img = Grab(b);
    EXPECT_EQ(img.pixel(20, 12), qRgb(255, 0, 0));          // swatch: left three quarters
    EXPECT_EQ(img.pixel(61, 20), qRgb(0xC0, 0xC0, 0xC0));   // "..." part
    EXPECT_EQ(img.pixel(0, 12), qRgb(255, 255, 255));       // raised: white left and top
    EXPECT_EQ(img.pixel(40, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(79, 12), qRgb(0, 0, 0));            // black right and bottom
    EXPECT_EQ(img.pixel(40, 23), qRgb(0, 0, 0));

    // pressed while the dialog is open: sunken frame
    QImage pressed;
    // This stands in for the colour dialog and grabs the button while the click is still being
    // handled, the only moment the pressed frame can be seen. Returning false acts as Cancel.
    SetColorButtonDialog([&](QWidget*, uint32_t, std::array<uint32_t, 16>&, uint32_t&) {
        pressed = Grab(b);
        return false;
    });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    // A null image would mean that the click never opened the dialog, and the pixel checks below
    // would have nothing to read.
    ASSERT_FALSE(pressed.isNull());
    EXPECT_EQ(pressed.pixel(0, 12), qRgb(0, 0, 0));
    EXPECT_EQ(pressed.pixel(79, 12), qRgb(255, 255, 255));
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(Grab(b).pixel(0, 12), qRgb(255, 255, 255));

    b.setEnabled(false);
    img = Grab(b);
    int grey = 0, red = 0;
    // The loops cover 56 by 20 pixels of the swatch and stay clear of the frame. Both counts must
    // pass 100 because the hatch has to leave the red visible between its lines.
    for (int x = 2; x < 58; ++x)
        for (int y = 2; y < 22; ++y) {
            grey += img.pixel(x, y) == qRgb(0x80, 0x80, 0x80);
            red += img.pixel(x, y) == qRgb(255, 0, 0);
        }
    EXPECT_GT(grey, 100);  // the cross hatch over the swatch
    EXPECT_GT(red, 100);   // drawn transparently over it
    EXPECT_EQ(img.pixel(0, 12), qRgb(0, 0, 0));  // sunken frame
    EXPECT_EQ(img.pixel(79, 12), qRgb(255, 255, 255));
    b.setEnabled(true);
    img = Grab(b);
    EXPECT_EQ(img.pixel(20, 12), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(0, 12), qRgb(255, 255, 255));
}

TEST_F(ColorButtonTest, CustomColoursRoundTripOnOkAndCancelStoresNothing)
{
    auto p = plat::CProfile::Default();
    // One custom colour is stored beforehand, so the dialog must receive it in slot 3, while a
    // slot with nothing stored arrives as white.
    p->WriteInt("CustomColor", "clr3", 0x123456);
    CColorButton b;
    b.SetColor(0x00AA00);
    b.show();
    uint32_t seenInitial = 0;
    std::array<uint32_t, 16> seen{};
    SetColorButtonDialog([&](QWidget*, uint32_t initial, std::array<uint32_t, 16>& custom, uint32_t& chosen) {
        seenInitial = initial;
        seen = custom;
        custom[5] = 0x0A0B0C;
        chosen = 0x112233;
        return true;
    });
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(seenInitial, 0x00AA00u);
    EXPECT_EQ(seen[3], 0x123456u);
    EXPECT_EQ(seen[0], 0xFFFFFFu);
    EXPECT_EQ(b.GetColor(), 0x112233u);
    EXPECT_EQ(p->GetInt("CustomColor", "clr5", -1), 0x0A0B0C);
    // Slot 15 was never stored or changed, yet it is written as white: OK saves the whole set of
    // 16. The default of -1 would show a missing value.
    EXPECT_EQ(p->GetInt("CustomColor", "clr15", -1), 0xFFFFFF);

    SetColorButtonDialog([&](QWidget*, uint32_t, std::array<uint32_t, 16>& custom, uint32_t& chosen) {
        custom[5] = 0x777777;
        chosen = 0x999999;
        // Cancel must discard both changes made here, the chosen colour and custom slot 5,
        // although the function has already written them to its reference parameters.
        return false;
    });
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(b.GetColor(), 0x112233u);
    EXPECT_EQ(p->GetInt("CustomColor", "clr5", -1), 0x0A0B0C);
}

TEST(TitleTip, TipRectangleRuleAndTheThousandItemBound)
{
    // A selected item is widened by 6 and 20 pixels and offset 10: the tip shows when the
    // text with its blanks plus one pixel is wider than the item plus 8; it starts at the item's left.
    const QRect item(100, 40, 200, 16);
    // Undoes nothing in the item itself: 6 pixels on the left and 20 on the right turn 100 and 200
    // into left 94 and width 226.
    const QRect widened(item.left() - 6, item.top(), item.width() + 26, item.height());
    struct Case {
        int textWidth;
        bool shown;
    };
    // The bound lies at 200 + 8 = 208: a text of 207 gives 208, which is not wider, and a text of
    // 208 gives 209, which is. The rectangle is filled in even when the tip is not shown.
    for (const Case& c : {Case{207, false}, Case{208, true}, Case{150, false}, Case{400, true}}) {
        const CTitleTipPlace place = TitleTipPlace(widened, c.textWidth, 10);
        EXPECT_EQ(place.shown, c.shown) << c.textWidth;
        EXPECT_EQ(place.rect.left(), item.left()) << c.textWidth;
        EXPECT_EQ(place.rect.width(), c.textWidth + 1) << c.textWidth;
    }

    CTitleTipComboBox combo;
    for (int i = 0; i < CTitleTipComboBox::kMaxItems; ++i)
        ASSERT_EQ(combo.AddString(QString::number(i)), i);
    // A full list refuses the text and keeps its count, so callers must compare the result with
    // kError before using it as an index.
    EXPECT_EQ(combo.AddString("one too many"), CTitleTipComboBox::kError);
    EXPECT_EQ(combo.count(), CTitleTipComboBox::kMaxItems);
    EXPECT_EQ(combo.StoredText(999).toStdString(), "999");
    QString text;
    // The return value is the length of the text, 2 for "12", not the index.
    EXPECT_EQ(combo.GetItemText(12, text), 2);
    EXPECT_EQ(text.toStdString(), "12");
    EXPECT_EQ(combo.SetCurSel(3), 3);
    EXPECT_EQ(combo.SetCurSel(5000), CTitleTipComboBox::kError);
}

TEST(TitleTip, DroppedListShowsTheTipOnlyForAWideHighlightedItem)
{
    QWidget window;
    window.resize(300, 200);
    auto* combo = new CTitleTipComboBox(&window);
    combo->setGeometry(10, 10, 120, 24);
    const QString longName = "UART MODULE V2.13.03(CN01) with a very long description";
    combo->AddString("I2C");
    combo->AddString(longName);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(view->model()->index(1, 0));
    // The wait runs the event loop, so work queued by the change of the highlighted item is done
    // before the tip is checked.
    QTest::qWait(50);
    EXPECT_TRUE(combo->Tip().isVisible());
    // The tip's text is the item's text with two blanks added.
    EXPECT_EQ(combo->Tip().Text(), longName + "  ");
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::qWait(50);
    EXPECT_FALSE(combo->Tip().isVisible());
    // The wide item is highlighted again so that hidePopup has a visible tip to take down.
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::qWait(50);
    EXPECT_TRUE(combo->Tip().isVisible());
    combo->hidePopup();
    EXPECT_FALSE(combo->Tip().isVisible());
    // a plain drop-down list keeps the texts and never tips
    combo->SetOwnerDrawn(false);
    combo->showPopup();
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::qWait(50);
    EXPECT_FALSE(combo->Tip().isVisible());
    combo->hidePopup();
}

TEST(TipListBox, TipsOnlyTooNarrowEntriesAndHidesWhenThePointerLeaves)
{
    // With 100 pixels of width, a text of 84 still fits without a tip; at 85, leaving 15 to spare,
    // the tip is needed.
    EXPECT_FALSE(TipListNeedsTip(100, 84));
    EXPECT_TRUE(TipListNeedsTip(100, 85));
    QWidget window;
    window.resize(300, 200);
    auto* list = new CXTipListBox(&window);
    list->setGeometry(10, 10, 120, 100);
    list->addItem("UART");
    list->addItem("UART MODULE V2.13.03(CN01) and more words");
    list->setCurrentRow(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect first = list->visualItemRect(list->item(0));
    const QRect second = list->visualItemRect(list->item(1));
    // Calling HoverAt directly keeps these steps independent of where the real pointer is.
    list->HoverAt(second.center());
    EXPECT_TRUE(list->IsTipShown());
    EXPECT_EQ(list->TipText().toStdString(), "UART MODULE V2.13.03(CN01) and more words");
    list->HoverAt(first.center());
    EXPECT_FALSE(list->IsTipShown());
    list->HoverAt(second.center());
    ASSERT_TRUE(list->IsTipShown());
    // the pointer is not over the list: the timer hides the tip within 80 ms
    QCursor::setPos(window.mapToGlobal(QPoint(290, 190)));
    // Three timer periods leave room for a late tick.
    QTest::qWait(3 * CXTipListBox::kTipTimerMs);
    EXPECT_FALSE(list->IsTipShown());

    // drawing: the selected entry's background is the highlight; a disabled list draws grey text
    QImage img = list->viewport()->grab().toImage();
    // The sample is taken near the right end of the row, and the active highlight colour is named
    // outright so the palette's current group plays no part.
    EXPECT_EQ(QColor(img.pixel(second.right() - 3, second.center().y())),
              list->palette().color(QPalette::Active, QPalette::Highlight));
    list->setEnabled(false);
    img = list->viewport()->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(first.right() - 3, first.center().y())), list->palette().color(QPalette::Button));
    bool greyText = false;
    // The scan starts one row height in from the left edge, and a single pixel of the exact grey
    // is enough, since smoothed glyph edges may have other shades.
    for (int x = first.left() + first.height(); x < first.right(); ++x)
        for (int y = first.top(); y <= first.bottom(); ++y)
            greyText |= img.pixel(x, y) == qRgb(125, 125, 125);
    EXPECT_TRUE(greyText);
}

TEST(DragLine, DefaultsAndDirection)
{
    CDragLine d;
    EXPECT_FALSE(d.IsDragging());
    EXPECT_FALSE(d.IsPanning());
    EXPECT_EQ(d.GetStart(), QPoint(0, 0));
    EXPECT_EQ(d.GetEnd(), QPoint(0, 0));
    EXPECT_EQ(d.GetValue(), 1);
    EXPECT_EQ(d.GetDirection(), 1);
    struct Case {
        int x0, x1, direction;
    };
    // Only x decides: going left gives 2, and equal x counts as 1. The same object is used
    // throughout, so the last case also shows that the 2 before it does not stick.
    for (const Case& c : {Case{10, 50, 1}, Case{50, 10, 2}, Case{30, 30, 1}}) {
        EXPECT_TRUE(d.SetStart(c.x0, 5));
        EXPECT_TRUE(d.SetEnd(c.x1, 90));
        EXPECT_EQ(d.GetDirection(), c.direction) << c.x0 << " " << c.x1;
    }
    EXPECT_TRUE(d.SetDragging(true));
    EXPECT_TRUE(d.SetPanning(true));
    EXPECT_TRUE(d.SetValue(7));
    EXPECT_TRUE(d.IsDragging() && d.IsPanning());
    EXPECT_EQ(d.GetValue(), 7);
    // The end point of the last case is still there, so setting the flags and the value leaves the
    // points alone.
    EXPECT_EQ(d.GetEnd(), QPoint(30, 90));
}
