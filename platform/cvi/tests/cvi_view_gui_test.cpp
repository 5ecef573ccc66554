// The panel model shown with Qt Widgets, offscreen: what a person sees and what clicking does.
#include "platform/cvi_view.h"
#include "platform/number_typing.h"
#include "platform/c_number.h"

#include <cmath>

#include "platform/cvi_controls.h"
#include "platform/cvi_popup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <algorithm>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <thread>

#include "modal_answer.h"
#include "platform/dialog_folders.h"
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <vector>

using namespace cvi;

namespace {

// Each test gets an emptied model and a fresh view on it. Tests change the model through the free
// functions, call Sync to bring the widgets up to date, and then act on the widgets as a person
// would. Controls that have the "Record" callback leave their events in the list.
class PanelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        view = std::make_unique<View>();
        BindCtrlCallback("Record", [this](int p, int c, int e, void*, int, int) {
            events.push_back({p, c, e});
            return 0;
        });
    }
    void TearDown() override
    {
        // The view goes before the model it shows is emptied, the reverse of the order in SetUp.
        view.reset();
        ResetModel();
    }
    struct Ev {
        int panel, control, event;
    };
    std::unique_ptr<View> view;
    std::vector<Ev> events;
};

TEST_F(PanelView, ControlsShowTheModelAndClicksComeBackAsEvents)
{
    int p = NewPanel(0, "Ostrana", 40, 30, 200, 300);
    NewCtrl(p, CtrlKind::Command, 2, "__Connect", 10, 10);
    NewCtrl(p, CtrlKind::Toggle, 3, "CH1", 40, 10);
    NewCtrl(p, CtrlKind::Ring, 4, "Coupling", 90, 10);
    NewCtrl(p, CtrlKind::TextMsg, 5, "Ostrana v2.07", 130, 10);
    NewCtrl(p, CtrlKind::Numeric, 6, "Position", 90, 150);
    // Two decimals, so the 1.25 stored later is shown in full.
    SetCtrlAttribute(p, 6, ATTR_PRECISION, 2);
    InsertListItem(p, 4, -1, "AC", 10);
    InsertListItem(p, 4, -1, "DC", 20);
    for (int c : {2, 3, 4, 6})
        InstallCtrlCallback(p, c, "Record");
    DisplayPanel(p);
    view->Sync();

    QWidget* w = view->PanelWidget(p);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Ostrana");
    // The model gives top, left, height, width and Qt takes x, y, width, height, so 40, 30, 200,
    // 300 becomes the rectangle 30, 40, 300, 200.
    EXPECT_EQ(w->geometry(), QRect(30, 40, 300, 200));
    auto* button = qobject_cast<QPushButton*>(view->CtrlWidget(p, 2));
    ASSERT_TRUE(button);
    // Two underscores in a label mark the access key, which Qt writes as an ampersand.
    EXPECT_EQ(button->text(), "&Connect");
    EXPECT_EQ(qobject_cast<QLabel*>(view->CtrlWidget(p, 5))->text(), "Ostrana v2.07");
    auto* ring = qobject_cast<QComboBox*>(view->CtrlWidget(p, 4));
    ASSERT_EQ(ring->count(), 2);
    EXPECT_EQ(ring->currentText(), "AC");

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].control, 2);
    EXPECT_EQ(events[0].event, EVENT_COMMIT);

    events.clear();
    QWidget* box = view->CtrlWidget(p, 3);
    // The click lands 8 pixels from the left edge instead of in the centre, where a wide box may
    // have no part that reacts to the mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    int on = 0;
    GetCtrlVal(p, 3, on);
    EXPECT_EQ(on, 1);
    // One click gives two events in a fixed order: the value change first, then the commit. The
    // stored value is already 1 by the time the test reads it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(events[1].event, EVENT_COMMIT);

    // A person choosing a ring item stores that item's value.
    events.clear();
    // Emitting the signal stands in for a person's choice, as Qt sends activated for the user's
    // picks and not for changes made by the program. Index 1 is "DC", whose value is 20.
    ring->activated(1);
    int v = 0;
    GetCtrlVal(p, 4, v);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(events.back().event, EVENT_COMMIT);

    // Changes from a worker thread are painted on the UI thread.
    std::thread([p] {
        SetCtrlVal(p, 5, "27 FEB 2014");
        SetCtrlVal(p, 6, 1.25);
        SetCtrlAttribute(p, 2, ATTR_DIMMED, 1);
        SetCtrlIndex(p, 4, 0);
    }).join();
    // There is no Sync here: the worker's changes have to reach the widgets through the event loop
    // alone. The join before it makes sure all four changes are in the model.
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QLabel*>(view->CtrlWidget(p, 5))->text(), "27 FEB 2014");
    EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, 6))->text(), "1.25");
    EXPECT_FALSE(button->isEnabled());
    // The worker set index 0, which undoes the choice of "DC" made above.
    EXPECT_EQ(ring->currentText(), "AC");

    // The panel image on the clipboard has the panel's size.
    ClipboardPutPanelImage(p);
    QImage image = QGuiApplication::clipboard()->image();
    // The width and height of the panel, again in Qt's order.
    EXPECT_EQ(image.size(), QSize(300, 200));

    SetWaitCursor(1);
    QApplication::processEvents();
    // The cursor follows the model once events have been processed, so each change is followed by
    // a turn of the event loop before it is checked.
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetWaitCursor(0);
    QApplication::processEvents();
    EXPECT_FALSE(QApplication::overrideCursor());

    DiscardPanel(p);
    QApplication::processEvents();
    // A discarded panel loses its widget in the same way, without a call to Sync.
    EXPECT_FALSE(view->PanelWidget(p));
}

TEST_F(PanelView, ANumberFieldTakesACommaAsTheDecimalMarkAndShowsAPoint)
{
    // Under a German desktop a person types "," for the decimal mark; the field never reads
    // it as a group separator ("12,5" as 125), and it shows the value with ".".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    int p = NewPanel(0, "Trigger", 40, 30, 120, 300);
    NewCtrl(p, CtrlKind::Numeric, 6, "Level (mV)", 40, 150);
    SetCtrlAttribute(p, 6, ATTR_PRECISION, 2);
    SetCtrlAttribute(p, 6, ATTR_MIN_VALUE, -1000.0);
    SetCtrlAttribute(p, 6, ATTR_MAX_VALUE, 1000.0);
    SetCtrlVal(p, 6, 1.0);
    InstallCtrlCallback(p, 6, "Record");
    DisplayPanel(p);
    view->Sync();
    auto* field = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, 6));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "1.00");
    // Each case holds the keys typed, the value expected in the model and the text expected in the
    // field afterwards. With a precision of 2, "12,5" is stored as 12.5 and shown as "12.50".
    const struct {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {"12,5", 12.5, "12.50"},
        {"12.5", 12.5, "12.50"},
        {"-0,25", -0.25, "-0.25"},
        {"1,2,3", 1.23, "1.23"},    // the second mark is refused as it is typed
        {"1.2,3", 1.23, "1.23"},
        {"1 000", 1000, "1000.00"},  // no group separator, of either kind
    };
    for (const auto& c : cases) {
        // Every case starts from 1.0, a value none of them expects, so input that is dropped does
        // not pass on the result of the case before.
        SetCtrlVal(p, 6, 1.0);
        view->Sync();
        field->setFocus();
        // With the old text selected, the first key replaces it instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        // Return ends the typing; the value is read from the model after it.
        QTest::keyClick(field, Qt::Key_Return);
        double v = 0;
        GetCtrlVal(p, 6, v);
        EXPECT_DOUBLE_EQ(v, c.value) << c.typed;
        EXPECT_EQ(field->text().toStdString(), c.shown) << c.typed;
    }
    // The default locale belongs to the whole process, so it goes back to C for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(PanelView, AWholeNumberFieldRefusesATypedDecimalMarkWithTheBalloon)
{
    // "12,5" typed into a field without decimals: the mark is refused where it is typed, with
    // the number-only balloon at the field (not the bell: many desktops sound none), so the
    // digits do not run together as 125 unnoticed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    int p = NewPanel(0, "Acquisition", 40, 30, 120, 300);
    NewCtrl(p, CtrlKind::Numeric, 6, "Points", 40, 150);
    SetCtrlAttribute(p, 6, ATTR_PRECISION, 0);
    SetCtrlAttribute(p, 6, ATTR_MIN_VALUE, 0.0);
    SetCtrlAttribute(p, 6, ATTR_MAX_VALUE, 1000.0);
    DisplayPanel(p);
    view->Sync();
    auto* field = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, 6));
    ASSERT_TRUE(field);
    int beeps = 0;
    // Counts the beeps in place of sounding them; the handler that was there before is put back at
    // the end.
    const BeepHandler previous = SetBeepHandler([&] { ++beeps; });
    for (const char* typed : {"12,", "12."}) {
        // A balloon left from the round before would let this one pass without showing its own.
        plat::HideFieldBalloon(field);
        SetCtrlVal(p, 6, 1.0);
        view->Sync();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // The digits typed before the mark stay, so the field reads "12" at once, before Return is
        // pressed.
        EXPECT_EQ(field->text().toStdString(), "12") << typed;
        EXPECT_EQ(plat::FieldBalloonText(field).toStdString(), "Only a number can be typed here.") << typed;
        QTest::keyClick(field, Qt::Key_Return);
        double v = 0;
        GetCtrlVal(p, 6, v);
        EXPECT_DOUBLE_EQ(v, 12) << typed;
    }
    // The balloon alone reports the refused key; the bell was not used in either round.
    EXPECT_EQ(beeps, 0);
    SetBeepHandler(previous);
    QLocale::setDefault(QLocale::c());
}

TEST_F(PanelView, ANumberFieldTakesTheUnitsOfItsLabelAndClampsWithAWord)
{
    // A level field labelled in mV: a value may carry that unit or another prefix of it; a value
    // beyond the range is typed whole, then held at the range's end with a balloon saying so.
    int p = NewPanel(0, "Trigger", 40, 30, 120, 300);
    NewCtrl(p, CtrlKind::Numeric, 7, "mV", 40, 150);
    SetCtrlAttribute(p, 7, ATTR_PRECISION, 2);
    SetCtrlAttribute(p, 7, ATTR_MIN_VALUE, -400.0);
    SetCtrlAttribute(p, 7, ATTR_MAX_VALUE, 400.0);
    DisplayPanel(p);
    view->Sync();
    auto* field = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, 7));
    ASSERT_TRUE(field);
    // One typed input, the value the model should hold after Return, and whether the range cut it
    // short.
    struct Case {
        const char* typed;
        double value;
        bool clamped;
    };
    // The label's unit is mV, so a bare 200 and "0.2V" both mean 200. "0.5V" is 500 mV and is held
    // at 400; "-1V" is -1000 mV and is held at -400.
    const Case cases[] = {
        {"200", 200, false},    {"200mV", 200, false},  {"0,2V", 200, false}, {"0.2V", 200, false},
        {"-12,5mV", -12.5, false}, {"2000", 400, true}, {"-1V", -400, true},  {"0.5V", 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The balloon is read in each case, the ones that expect none included, so it has to be
        // gone before the typing starts.
        plat::HideFieldBalloon(field);
        SetCtrlVal(p, 7, 1.0);
        view->Sync();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        double v = 0;
        GetCtrlVal(p, 7, v);
        EXPECT_DOUBLE_EQ(v, c.value);
        const std::string word = plat::FieldBalloonText(field).toStdString();
        if (c.clamped) {
            // The balloon names both ends of the range, written with the field's two decimals.
            EXPECT_NE(word.find("-400.00 to 400.00"), std::string::npos) << word;
        } else {
            // A value within the range is taken without a balloon.
            EXPECT_EQ(word, "");
        }
    }
}

TEST_F(PanelView, AFieldThatHoldsStepsHoldsTheNearestAndSaysSo)
{
    // An offset the program holds in steps of 1/22 division of 100 mV (4.545 mV), showing the
    // step it holds once a value is committed: a typed value between two steps shows the one held
    // with a word saying so; a value on a step, an arrow step and the program's own values pass
    // without a word; the program's callback sees the value typed.
    int p = NewPanel(0, "Offset", 40, 30, 120, 300);
    NewCtrl(p, CtrlKind::Numeric, 7, "mV", 40, 150);
    const double step = 100.0 / 22;
    double seen = 0;
    BindCtrlCallback("HoldSteps", [&](int panel, int control, int event, void*, int, int) {
        if (event != EVENT_COMMIT)
            return 0;
        GetCtrlVal(panel, control, seen);
        SetCtrlVal(panel, control, std::round(seen / step) * step);
        return 0;
    });
    InstallCtrlCallback(p, 7, "HoldSteps");
    SetCtrlAttribute(p, 7, ATTR_PRECISION, 2);
    SetCtrlAttribute(p, 7, ATTR_MIN_VALUE, -1000.0);
    SetCtrlAttribute(p, 7, ATTR_MAX_VALUE, 1000.0);
    SetCtrlAttribute(p, 7, ATTR_INCR_VALUE, step);
    SetCtrlAttribute(p, 7, ATTR_HOLDS_STEPS, 1);
    DisplayPanel(p);
    view->Sync();
    auto* field = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, 7));
    ASSERT_TRUE(field);
    struct Case {
        const char* typed;
        int steps;  // held
        const char* shown;
        bool word;
    };
    const Case cases[] = {
        {"12,5", 3, "13.64", true},    {"12.5", 3, "13.64", true},  {"-12,5", -3, "-13.64", true},
        {"11.36", 2, "9.09", true},    {"11.37", 3, "13.64", true}, // just under and over 2.5 steps
        {"13.64", 3, "13.64", false},  {"0", 0, "0.00", false},     {"2000", 220, "1000.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        plat::HideFieldBalloon(field);
        SetCtrlVal(p, 7, -10 * step);
        view->Sync();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        view->Sync();
        double v = 0;
        GetCtrlVal(p, 7, v);
        EXPECT_NEAR(v, c.steps * step, 1e-9);
        EXPECT_EQ(field->text().toStdString(), c.shown);
        if (c.steps != 220) {
            EXPECT_NEAR(seen, plat::AtofC(QString(c.typed).replace(',', '.').toStdString().c_str()), 1e-9);
        }
        const std::string word = plat::FieldBalloonText(field).toStdString();
        if (c.word && c.steps != 220) {
            EXPECT_EQ(word, std::string("Enter a multiple of 4.545. The field holds ") + c.shown + ".");
        } else if (!c.word) {
            EXPECT_EQ(word, "");
        } else {
            EXPECT_FALSE(word.empty());  // the range's word
        }
    }
    // An arrow step from a held value (which the field shows rounded): the next step, no word.
    plat::HideFieldBalloon(field);
    SetCtrlVal(p, 7, 3 * step);
    view->Sync();
    field->stepUp();
    view->Sync();
    double v = 0;
    GetCtrlVal(p, 7, v);
    EXPECT_NEAR(v, 4 * step, 1e-9);
    EXPECT_EQ(plat::FieldBalloonText(field).toStdString(), "");
}

TEST_F(PanelView, MenuBarAndToolbarFollowTheModel)
{
    int p = NewPanel(0, "Main", 0, 0, 300, 500);
    std::vector<int> picked;
    // The callback notes the item handle, so a pick from the menu and one from the toolbar can be
    // compared directly.
    BindMenuCallback("Menu", [&](int, int item, void*, int) { picked.push_back(item); });
    int bar = NewMenuBar(p);
    int inst = NewMenu(bar, "Instrument");
    int scope = NewMenuItem(bar, inst, "Oscilloscope", "Menu");
    int rec = NewMenuItem(bar, inst, "Recorder", "Menu");
    int tb = NewToolbar(p, bar);
    // This button is tied to the "Recorder" menu item, so pressing it ends in the same menu
    // callback. The separator and the text name no item.
    ToolbarInsertItem(tb, ToolKind::Button, "Recorder\nmode", "", rec);
    ToolbarInsertItem(tb, ToolKind::Separator, "");
    ToolbarInsertItem(tb, ToolKind::Text, "Ethernet");
    SetMenuBarAttribute(bar, scope, ATTR_CHECKED, 1);
    SetMenuBarAttribute(bar, rec, ATTR_DIMMED, 1);
    DisplayPanel(p);
    view->Sync();

    QMenuBar* mb = view->MenuBarWidget(p);
    ASSERT_TRUE(mb);
    // The bar holds one top-level menu; the two items sit inside it.
    ASSERT_EQ(mb->actions().size(), 1);
    EXPECT_EQ(mb->actions()[0]->text(), "Instrument");
    QList<QAction*> items = mb->actions()[0]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    // The check mark and the dimming were set before the first Sync, so they have to be there when
    // the actions are first built.
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isEnabled());

    items[0]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(picked, std::vector<int>{scope});

    // The toolbar button runs its menu item; the text item shows its text.
    int tp = ToolbarPanel(tb);
    // A toolbar is a panel of its own whose controls are numbered by position from 1: the button
    // is 1, the separator takes 2 and the text is 3.
    auto* tool = qobject_cast<QToolButton*>(view->CtrlWidget(tp, 1));
    ASSERT_TRUE(tool);
    // A label of two lines is cut to its first on the button; the tooltip keeps both.
    EXPECT_EQ(tool->text(), "Recorder");
    EXPECT_EQ(tool->toolTip(), "Recorder\nmode");
    EXPECT_EQ(qobject_cast<QLabel*>(view->CtrlWidget(tp, 3))->text(), "Ethernet");
    // The menu item was dimmed above and has to be usable again before the button tied to it can
    // run it.
    SetMenuBarAttribute(bar, rec, ATTR_DIMMED, 0);
    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_EQ(picked, (std::vector<int>{scope, rec}));
    // The position is mapped into the panel's widget, as the button's own coordinates count from
    // its direct parent.
    EXPECT_LT(tool->mapTo(view->PanelWidget(p), QPoint(0, 0)).y(), 60);  // under the menus

    DiscardMenuItem(bar, scope);
    QApplication::processEvents();
    // The actions are fetched again, since the pointers held in items may be out of date once the
    // menu has changed.
    items = view->MenuBarWidget(p)->actions()[0]->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "Recorder");
}

TEST_F(PanelView, PopupsAreModalAndClosingGoesToThePanelCallback)
{
    int main = NewPanel(0, "Main", 0, 0, 200, 200);
    int closes = 0;
    BindPanelCallback("Close", [&](int, int e, void*, int, int) {
        if (e == EVENT_CLOSE)
            ++closes;
        return 0;
    });
    InstallPanelCallback(main, "Close");
    DisplayPanel(main);
    int popup = NewPanel(0, "Message", 130, 35, 80, 200);
    // Installing a panel as a pop-up also shows it; there is no DisplayPanel call for this one.
    InstallPopup(popup);
    view->Sync();
    QWidget* pw = view->PanelWidget(popup);
    EXPECT_TRUE(pw->isVisible());
    // Application modality blocks the main window as well, not just a parent of the pop-up.
    EXPECT_EQ(pw->windowModality(), Qt::ApplicationModal);
    RemovePopup(0);
    view->Sync();
    EXPECT_FALSE(pw->isVisible());

    // Closing the window asks the model; the panel stays until the callback discards it.
    view->PanelWidget(main)->close();
    // Gives the event loop time to pass the close request on to the callback.
    QTest::qWait(20);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(view->PanelWidget(main)->isVisible());

    // Keys reach the panel callback as key codes.
    std::vector<int> keys;
    BindPanelCallback("Keys", [&](int, int e, void*, int d1, int) {
        if (e == EVENT_KEYPRESS)
            keys.push_back(d1);
        return 0;
    });
    // This takes the place of the "Close" callback, so from here on the panel reports keys instead
    // of closes.
    InstallPanelCallback(main, "Keys");
    QTest::keyClick(view->PanelWidget(main), Qt::Key_PageUp);
    QTest::keyClick(view->PanelWidget(main), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view->PanelWidget(main), Qt::Key_F3);
    // A named key has its own code, a letter with Ctrl is the capital letter combined with the
    // modifier bit, and function keys count up from F1, so F3 is F1 plus 2.
    EXPECT_EQ(keys, (std::vector<int>{VKEY_PAGE_UP, 'C' | KEY_CTRL, VKEY_F1 + 2}));
}

TEST_F(PanelView, MenuTextsShowTheirAmpersandsAndMarkTheirKeysWithTwoUnderscores)
{
    int p = NewPanel(0, "Main", 40, 40, 200, 300);
    BindMenuCallback("Menu", [](int, int, void*, int) {});
    int bar = NewMenuBar(p);
    int display = NewMenu(bar, "__Display");
    NewMenuItem(bar, display, "Min & Max", "Menu");
    NewMenuItem(bar, display, "R&D __notes", "Menu");
    DisplayPanel(p);
    view->Sync();
    QMenuBar* mb = view->MenuBarWidget(p);
    ASSERT_NE(mb, nullptr);
    ASSERT_EQ(mb->actions().size(), 1);
    // The two underscores become Qt's single ampersand, which marks the D as the access key.
    EXPECT_EQ(mb->actions()[0]->text(), "&Display");
    const QList<QAction*> items = mb->actions()[0]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Min && Max");  // shown "Min & Max", no key marked
    // Both rules in one text: the plain ampersand is doubled to be shown as it is, and the two
    // underscores turn into the single one that marks the n.
    EXPECT_EQ(items[1]->text(), "R&&D &notes");
}

TEST_F(PanelView, AMessageOverAPopupStaysOnTopThroughTheRepaints)
{
    int main = NewPanel(0, "Main", 40, 40, 300, 400);
    DisplayPanel(main);
    int popup = NewPanel(0, "New instrument", 100, 100, 200, 300);
    // The field gives the handler below something to change while the message is open.
    NewCtrl(popup, CtrlKind::String, 1, "Name", 10, 10);
    InstallPopup(popup);
    view->Sync();
    QWidget* pw = view->PanelWidget(popup);
    QWidget* parent = nullptr;
    bool onTop = false;
    // The answer is set up before the message is asked for, because GenericMessagePopup blocks
    // until the box is closed.
    velmora_test::AnswerModal<QMessageBox>([&](QMessageBox& box) {
        parent = box.parentWidget();
        // The program goes on repainting its panels while the message is up.
        SetCtrlVal(popup, 1, std::string("changed"));
        view->Sync();
        QApplication::processEvents();
        // Taken inside the handler, since the box is gone once the call has returned. A repaint
        // that raised the pop-up again would make this false.
        onTop = QApplication::activeModalWidget() == &box;
        QTest::keyClick(&box, Qt::Key_Return);
    });
    // Enter is bound to button 1, so the Return pressed in the handler gives 1.
    EXPECT_EQ(GenericMessagePopup("Help", "No program to show the help document", {"OK"}, 1, 1), 1);
    EXPECT_EQ(parent, pw) << "the box belongs to the pop-up it shows over";
    EXPECT_TRUE(onTop);
    RemovePopup(0);
}

// A message (and a file chooser) asked by a window's button belongs to that window, not to the
// main window the program keeps active: owned by the main window, the box would raise the main
// window over the one that asked and hide it.
TEST_F(PanelView, AMessageAndAChooserBelongToTheWindowThatAsks)
{
    const int main = NewPanel(0, "Recorder Control", 40, 40, 300, 400);
    const int excel = NewPanel(0, "Export to EXCEL...", 80, 500, 200, 300);
    NewCtrl(excel, CtrlKind::Command, 1, "Export", 10, 10);
    NewCtrl(excel, CtrlKind::Command, 2, "Browse", 40, 10);
    NewCtrl(excel, CtrlKind::Command, 3, "Note", 70, 10);
    // The callbacks ask through three different functions, so each route to a box or a chooser is
    // checked for its owner.
    BindCtrlCallback("AskSheet", [](int, int, int, void*, int, int) {
        GenericMessagePopup("Sheet", "Sheet already exists!    Overwrite Data?", {"Yes", "No"}, 1, 2);
        return 0;
    });
    BindCtrlCallback("Browse", [](int, int, int, void*, int, int) {
        std::string folder;
        DirSelectPopup("Folder", "", folder);
        return 0;
    });
    BindCtrlCallback("Note", [](int, int, int, void*, int, int) {
        MessagePopup("Export", "Done");
        return 0;
    });
    InstallCtrlCallback(excel, 1, "AskSheet");
    InstallCtrlCallback(excel, 2, "Browse");
    InstallCtrlCallback(excel, 3, "Note");
    DisplayPanel(main);
    DisplayPanel(excel);
    // The main panel is made the active one on purpose: a box that simply took the active panel as
    // its owner would then have the wrong parent.
    SetActivePanel(main);
    view->Sync();
    QWidget* ew = view->PanelWidget(excel);
    // Control 1 asks through GenericMessagePopup and control 3 through MessagePopup; the chooser
    // on control 2 is another kind of dialog and is checked apart.
    for (int control : {1, 3}) {
        QWidget* parent = nullptr;
        auto box = velmora_test::AnswerModal<QMessageBox>([&](QMessageBox& b) {
            parent = b.parentWidget();
            // Picking the last button closes the box whether it has several buttons or one.
            b.buttons().back()->click();
        });
        // Runs the control's callback as a click would, and comes back after the handler has
        // closed the box.
        OperateCommit(excel, control);
        // Without this check, a box that did not open would be reported as one with the wrong
        // owner.
        EXPECT_TRUE(box.Answered()) << control;
        EXPECT_EQ(parent, ew) << "control " << control << ": the box belongs to the export window";
    }
    QWidget* parent = nullptr;
    auto chooser = velmora_test::AnswerModal<QFileDialog>([&](QFileDialog& d) {
        parent = d.parentWidget();
        // Rejecting closes the chooser without needing a folder to pick.
        d.reject();
    });
    OperateCommit(excel, 2);
    EXPECT_TRUE(chooser.Answered());
    EXPECT_EQ(parent, ew) << "the chooser belongs to the export window";
}

TEST_F(PanelView, AWindowThePersonBringsUpKeepsTheInputThroughTheRepaints)
{
    int main = NewPanel(0, "Main", 40, 40, 300, 400);
    NewCtrl(main, CtrlKind::TextMsg, 1, "", 10, 10);
    int capture = NewPanel(0, "Capture", 80, 300, 200, 300);
    DisplayPanel(main);
    DisplayPanel(capture);
    // The model goes on naming the main panel as active for the whole test, which is what tempts a
    // repaint to raise it again.
    SetActivePanel(main);
    view->Sync();
    QWidget* mw = view->PanelWidget(main);
    QWidget* cw = view->PanelWidget(capture);
    // A window becomes active some time after it is asked to, so the test waits for it before
    // going on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mw));
    // The person clicks the other window; the program goes on repainting the main one.
    cw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(cw));
    // Each round changes the text, so there is something to paint on the main window every time.
    for (int i = 0; i < 3; ++i) {
        SetCtrlVal(main, 1, "repaint " + std::to_string(i));
        view->Sync();
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::activeWindow(), cw) << "the main window took the input back";
}

TEST_F(PanelView, MessageBoxesAnswerEnterAndEscapeByTheirBindings)
{
    struct Case {
        // The key pressed, the buttons bound to Enter and to Escape, and the answer expected.
        // Buttons count from 1, so with Enter bound to 3 the Return key answers 3, "New
        // connection".
        int key, enter, escape, expect;
    } cases[] = {
        {Qt::Key_Return, 1, 2, 1},
        {Qt::Key_Escape, 1, 2, 2},
        {Qt::Key_Return, 3, 2, 3},
        {Qt::Key_Escape, 1, 3, 3},
    };
    for (const Case& c : cases) {
        velmora_test::AnswerModal<QMessageBox>([key = c.key](QMessageBox& box) { QTest::keyClick(&box, Qt::Key(key)); });
        EXPECT_EQ(GenericMessagePopup("EXIT", "Quit?", {"__Exit", "Cancel", "New connection"}, c.enter, c.escape),
                  c.expect);
    }
    // Escape in a confirmation counts as No, which ConfirmPopup gives back as 0. The title and the
    // text are checked while the box is open.
    velmora_test::AnswerModal<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Q");
        EXPECT_EQ(box.text(), "Sure?");
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(ConfirmPopup("Q", "Sure?"), 0);

    // A two-button box answers a click on either button.
    velmora_test::AnswerModal<QMessageBox>([](QMessageBox& box) {
        // Enter and Escape are both bound to button 1 here, so an answer of 2 can come from the
        // click on "No" alone.
        for (QAbstractButton* b : box.buttons())
            if (b->text() == "No")
                b->click();
    });
    EXPECT_EQ(GenericMessagePopup("T", "x", {"Yes", "No"}, 1, 1), 2);
}

TEST_F(PanelView, FileAndFolderSelectionUseTheFileDialog)
{
    std::string dir = testing::TempDir();
    std::string file = dir + "cvi_view_select.CFG";
    // The dialog is opened for loading, so the file has to be there to be chosen; an empty one
    // will do.
    if (std::FILE* f = std::fopen(file.c_str(), "wb"))
        std::fclose(f);
    velmora_test::AnswerModal<QFileDialog>([file](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters().join(";"), "*.CFG");
        velmora_test::ChooseFile(dialog, QString::fromStdString(file));
        // The slot is invoked by name because QFileDialog declares its accept as protected.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    std::string path;
    // A chosen file gives 1 and fills in the path.
    EXPECT_EQ(FileSelectPopup({"Open", dir, "", "*.CFG", FILE_LOAD}, path), 1);
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "cvi_view_select.CFG");

    velmora_test::AnswerModal<QFileDialog>([](QFileDialog& dialog) { dialog.close(); });
    // Closing the dialog without a choice gives 0.
    EXPECT_EQ(DirSelectPopup("Folder", dir, path), 0);
    std::remove(file.c_str());
}

TEST_F(PanelView, AChooserStartsInTheDocumentsFolderWhenItsFolderIsNoneGoneOrTheProgramsOwn)
{
    // Both sides of the comparison go through cleanPath, so a doubled or trailing slash makes no
    // difference.
    const QString documents = QDir::cleanPath(QString::fromStdString(plat::DocumentsFolder()));
    // The three cases of the test's name: no folder given, one that does not exist, and the folder
    // the program runs from.
    for (const std::string& folder : {std::string(), std::string("/no/such/folder"),
                                      QCoreApplication::applicationDirPath().toStdString()}) {
        SCOPED_TRACE(folder);
        QString started;
        velmora_test::AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
            started = QDir::cleanPath(dialog.directory().absolutePath());
            dialog.close();
        });
        std::string path;
        // The handler has noted the starting folder before it closes the dialog, and the closing
        // gives the 0 expected here.
        EXPECT_EQ(FileSelectPopup({"Save", folder, "", "*.TRC", FILE_SAVE}, path), 0);
        EXPECT_EQ(started, documents);
        // The folder chooser is asked with the same folder, so both kinds of dialog have to fall
        // back alike.
        velmora_test::AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
            started = QDir::cleanPath(dialog.directory().absolutePath());
            dialog.close();
        });
        EXPECT_EQ(DirSelectPopup("Folder", folder, path), 0);
        EXPECT_EQ(started, documents);
    }
}

TEST_F(PanelView, AToolbarPictureTakesTheButtonsPlaceWithItsTwiceSizeCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two pictures differ in colour as well as in size, so a pixel tells which file was used:
    // red for the small one, blue for the large one.
    QImage small(16, 16, QImage::Format_RGB32), large(32, 32, QImage::Format_RGB32);
    small.fill(qRgb(200, 0, 0));
    large.fill(qRgb(0, 0, 200));
    const QString file = dir.filePath("print.bmp");
    ASSERT_TRUE(small.save(file));
    // The large copy is found by its name beside the small file; the toolbar item below is given
    // the small file's path alone.
    ASSERT_TRUE(large.save(dir.filePath("print@2x.bmp")));
    int p = NewPanel(0, "Main", 0, 0, 300, 500);
    int bar = NewMenuBar(p);
    int menu = NewMenu(bar, "File");
    int print = NewMenuItem(bar, menu, "Print...", "");
    int tb = NewToolbar(p, bar);
    ToolbarInsertItem(tb, ToolKind::Button, "Print...", file.toStdString(), print);
    DisplayPanel(p);
    view->Sync();

    auto* tool = qobject_cast<QToolButton*>(view->CtrlWidget(ToolbarPanel(tb), 1));
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->text().isEmpty()) << "the picture, not a clipped text";
    EXPECT_EQ(tool->toolTip(), "Print...");
    // The icon keeps the size of the small picture even though a larger copy exists.
    EXPECT_EQ(tool->iconSize(), QSize(16, 16));
    const QImage at1 = tool->icon().pixmap(QSize(16, 16), 1.0).toImage();
    // The size is in logical pixels and the ratio is 2, so a 16 by 16 icon comes back as 32 by 32
    // device pixels.
    const QImage at2 = tool->icon().pixmap(QSize(16, 16), 2.0).toImage();
    EXPECT_EQ(at1.size(), QSize(16, 16));
    EXPECT_EQ(at1.pixel(8, 8), qRgb(200, 0, 0));
    EXPECT_EQ(at2.size(), QSize(32, 32)) << "a screen scaled by two gets the large copy";
    EXPECT_EQ(at2.pixel(16, 16), qRgb(0, 0, 200));
}

TEST_F(PanelView, ThePumpRunsTimersAndWaitsForTheNextCommit)
{
    int p = NewPanel(0, "Language", 0, 0, 200, 200);
    // Five buttons, 25 pixels apart so that they do not cover each other: control 2 is at top 10
    // and control 4, the one clicked, at 10 + 25 * 2 = 60.
    for (int c = 2; c <= 6; ++c)
        NewCtrl(p, CtrlKind::Command, c, "", 10 + 25 * (c - 2), 10);
    NewCtrl(p, CtrlKind::Timer, 9, "", 0, 0);
    // A short interval, so the timer is due while the call below is still waiting.
    SetCtrlAttribute(p, 9, ATTR_INTERVAL, 0.01);
    InstallCtrlCallback(p, 9, "Record");
    InstallPopup(p);
    view->Sync();
    // The click comes once the pump waits for it (the popup is on screen already).
    QTimer::singleShot(0, qApp, [this, p] { QTest::mouseClick(view->CtrlWidget(p, 4), Qt::LeftButton); });
    int panel = 0, control = 0;
    // The first argument makes the call wait. It runs the event loop meanwhile, which lets the
    // queued click arrive and the timer tick. Control 4 has no callback, so its commit is seen
    // through this call.
    EXPECT_EQ(GetUserEvent(1, panel, control), EVENT_COMMIT);
    EXPECT_EQ(panel, p);
    EXPECT_EQ(control, 4);
    bool ticked = false;
    // One tick is enough; how many fit in before the click depends on the machine.
    for (const Ev& e : events)
        ticked = ticked || e.event == EVENT_TIMER_TICK;
    EXPECT_TRUE(ticked);

    int h = 0, w = 0;
    GetMonitorSize(p, h, w);
    EXPECT_GT(h, 0);
    EXPECT_GT(w, 0);
}

} // namespace

namespace {

// An event with its two data values. For a drop these are the new top and the new left of the
// control.
struct Drop {
    int event, d1, d2;
};

TEST(PanelViewControls, AMarkerDraggedWithTheMouseIsDroppedWhereItWasLetGo)
{
    ResetModel();
    {
        // The view lives in an inner block, so it is destroyed before the model is emptied at the
        // end of the test.
        View view;
        std::vector<Drop> drops;
        BindCtrlCallback("Drop", [&drops](int, int, int e, void*, int d1, int d2) {
            if (e != EVENT_LOST_FOCUS)  // the button may give up the focus meanwhile
                drops.push_back({e, d1, d2});
            return 0;
        });
        const int p = NewPanel(0, "Trace", 40, 30, 300, 300);
        NewCtrl(p, CtrlKind::TextMsg, 48, "1", 100, 5);
        SetCtrlAttribute(p, 48, ATTR_WIDTH, 10);
        SetCtrlAttribute(p, 48, ATTR_HEIGHT, 12);
        SetCtrlAttribute(p, 48, ATTR_BACK_COLOR, 0xFF0000);
        SetCtrlAttribute(p, 48, ATTR_DRAGGABLE, 1);
        InstallCtrlCallback(p, 48, "Drop");
        NewCtrl(p, CtrlKind::Command, 2, "Peak", 200, 100);
        InstallCtrlCallback(p, 2, "Drop");
        // The button has to ask for click events; the last part of the test relies on getting one
        // ahead of the commit.
        SetCtrlAttribute(p, 2, ATTR_CLICK_EVENTS, 1);
        DisplayPanel(p);
        view.Sync();
        QWidget* marker = view.CtrlWidget(p, 48);
        ASSERT_NE(marker, nullptr);
        // The mouse steps and the picture taken below need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.PanelWidget(p)));
        // The marker shows its colour.
        EXPECT_EQ(marker->grab().toImage().pixelColor(0, 0), QColor(0xFF, 0, 0));

        // Pressed 3 pixels inside its corner, moved up twice by 20 pixels (the marker follows
        // the mouse, so each step is seen from where it then is), let go there.
        QTest::mousePress(marker, Qt::LeftButton, {}, QPoint(3, 3));
        // The press was at 3 and the mouse goes up by 20, which is 3 - 20 = -17 as seen from the
        // marker; its top moves from 100 to 80.
        QTest::mouseMove(marker, QPoint(3, -17));
        EXPECT_EQ(marker->geometry().top(), 80);
        view.Sync();  // a repaint meanwhile (the model still has 100) leaves it under the mouse
        EXPECT_EQ(marker->geometry().top(), 80);
        // The same point again, now counted from the marker's new place, so the top goes from 80
        // to 60.
        QTest::mouseMove(marker, QPoint(3, -17));
        QTest::mouseRelease(marker, Qt::LeftButton, {}, QPoint(3, 3));
        // The drop may be reported after the release, through the event loop. The wait ends with
        // the first event, or after about 500 ms.
        for (int i = 0; i < 50 && drops.empty(); ++i)
            QTest::qWait(10);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].event, EVENT_DROPPED);
        // The mouse moved up by 40 in all, so the new top is 60; the left stays at 5, as there was
        // no sideways movement.
        EXPECT_EQ(drops[0].d1, 100 - 40);
        EXPECT_EQ(drops[0].d2, 5);
        int top = 0;
        GetCtrlAttribute(p, 48, ATTR_TOP, top);
        // The model takes the new place too, so the Sync that follows leaves the marker there
        // instead of moving it back to 100.
        EXPECT_EQ(top, 60);
        view.Sync();
        EXPECT_EQ(marker->geometry().top(), 60);

        // A button hears the left press before its commit.
        drops.clear();
        QTest::mouseClick(view.CtrlWidget(p, 2), Qt::LeftButton);
        ASSERT_EQ(drops.size(), 2u);
        EXPECT_EQ(drops[0].event, EVENT_LEFT_CLICK);
        EXPECT_EQ(drops[1].event, EVENT_COMMIT);
    }
    ResetModel();
}

TEST(PanelViewControls, TheScrollBarShowsItsRangeAndAPersonsMoveComesBack)
{
    ResetModel();
    {
        View view;
        std::vector<int> values;
        // Any other event is recorded as -1, so an unexpected one shows up in the list instead of
        // going unnoticed.
        BindCtrlCallback("Scroll", [&values](int p, int c, int e, void*, int, int) {
            int v = -1;
            if (e == EVENT_SCROLL_BAR_VALUE_CHANGED)
                ScrollBar_GetAttribute(p, c, SCROLLBAR_VALUE, v);
            values.push_back(v);
            return 0;
        });
        const int p = NewPanel(0, "Trace", 40, 30, 300, 500);
        // Created at top 250 and left 10. The handle returned is used like the number of any other
        // control.
        const int bar = ScrollBar_Create(p, 250, 10, SCROLLBAR_HORIZONTAL, "Scroll");
        ScrollBar_SetAttribute(p, bar, SCROLLBAR_MAXIMUM, 500);
        ScrollBar_SetAttribute(p, bar, SCROLLBAR_PAGE_SIZE, 250);
        ScrollBar_SetAttribute(p, bar, SCROLLBAR_PROPORTIONAL, 1);
        ScrollBar_SetAttribute(p, bar, SCROLLBAR_WIDTH, 416);
        ScrollBar_SetAttribute(p, bar, SCROLLBAR_VALUE, 250);
        DisplayPanel(p);
        view.Sync();
        auto* b = qobject_cast<QScrollBar*>(view.CtrlWidget(p, bar));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->orientation(), Qt::Horizontal);
        EXPECT_EQ(b->maximum(), 500);
        EXPECT_EQ(b->pageStep(), 250);
        EXPECT_EQ(b->value(), 250);
        // The width that was set becomes the length of the horizontal bar. The thickness of 16 was
        // not set here and is the control's own.
        EXPECT_EQ(b->geometry(), QRect(10, 250, 416, 16));
        EXPECT_TRUE(values.empty());  // what the program set is not reported

        // Moving the widget's value stands in for the person. The callback reads 400 back from the
        // model, so the new value is stored before the event is sent.
        b->setValue(400);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0], 400);
        // Discarding the control by itself, with its panel still open, also has to remove the
        // widget.
        DiscardCtrl(p, bar);
        view.Sync();
        EXPECT_EQ(view.CtrlWidget(p, bar), nullptr);
    }
    ResetModel();
}

} // namespace

namespace {

// Escape, Enter and the keys with a modifier reach the panel's key callback from every control a
// person types into, as from any other control, and the control's text stays; Tab moves on.
TEST_F(PanelView, ThePanelsKeysReachThePanelFromEveryTypingControl)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
    };
    std::vector<int> keys;
    BindPanelCallback("Keys", [&keys](int, int e, void*, int d1, int) {
        if (e == EVENT_KEYPRESS)
            keys.push_back(d1);
        return 0;
    });
    int p = NewPanel(0, "Keys", 40, 30, 160, 300);
    NewCtrl(p, CtrlKind::Numeric, 6, "Level (mV)", 10, 150);
    SetCtrlAttribute(p, 6, ATTR_PRECISION, 2);
    SetCtrlAttribute(p, 6, ATTR_MAX_VALUE, 1000.0);
    NewCtrl(p, CtrlKind::Numeric, 7, "Points", 50, 150);
    SetCtrlAttribute(p, 7, ATTR_PRECISION, 0);
    SetCtrlAttribute(p, 7, ATTR_MAX_VALUE, 100000.0);
    NewCtrl(p, CtrlKind::String, 8, "Name", 90, 150);
    InstallPanelCallback(p, "Keys");
    DisplayPanel(p);
    view->Sync();
    const Key pressed[] = {
        {Qt::Key_Escape, Qt::NoModifier, VKEY_ESC},
        {Qt::Key_Return, Qt::NoModifier, VKEY_ENTER},
        {Qt::Key_X, Qt::AltModifier, 'X' | KEY_ALT},
        {Qt::Key_F2, Qt::ControlModifier, (VKEY_F1 + 1) | KEY_CTRL},
    };
    for (int control : {6, 7, 8}) {
        SCOPED_TRACE(control);
        QWidget* field = view->CtrlWidget(p, control);
        ASSERT_NE(field, nullptr);
        field->window()->activateWindow();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget()); }, 1000));
        const auto text = [&] {
            auto* spin = qobject_cast<QAbstractSpinBox*>(field);
            return spin ? spin->text() : static_cast<QLineEdit*>(field)->text();
        };
        const QString before = text();
        for (const Key& k : pressed) {
            SCOPED_TRACE(QKeySequence(QKeyCombination(k.mods, k.key)).toString().toStdString());
            keys.clear();
            QTest::keyClick(QApplication::focusWidget(), k.key, k.mods);
            EXPECT_NE(std::find(keys.begin(), keys.end(), k.code), keys.end()) << "the key did not reach the panel";
            EXPECT_EQ(text(), before);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now != field && !field->isAncestorOf(now)) << "Tab left the focus in the control";
    }
}

}  // namespace
