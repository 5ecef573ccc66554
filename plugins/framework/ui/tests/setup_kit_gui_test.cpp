// The setup kit on real widgets, offscreen: what a person sees of the colour
// button, the tips, the bitmap static and the edits, and the help paths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QTemporaryDir>
#include <QStringListModel>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "busui/setup_kit.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "window_keys_probe.h"

using namespace busui;

namespace {

QRgb PixelAt(QWidget& w, int x, int y)
{
    return w.grab().toImage().pixel(x, y) & 0xFFFFFF;
}

struct MessageLog {
    std::vector<SetupMessage> messages;
    SetupMessageHandler previous;
    MessageLog()
    {
        previous = SetSetupMessageHandler([this](const SetupMessage& m) { messages.push_back(m); });
    }
    ~MessageLog() { SetSetupMessageHandler(previous); }
};

// The program's message boxes while it lives, answered OK.
struct BoxLog {
    std::vector<plat::MessageBoxRequest> boxes;
    plat::MessageBoxHandler previous;
    BoxLog()
    {
        previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r);
            return plat::IDOK;
        });
    }
    ~BoxLog() { plat::SetMessageBoxHandler(previous); }
};

} // namespace

TEST(ColorButton, DrawsSwatchDotsAndDisabledHatch)
{
    CColorButton button;
    button.resize(80, 24);
    EXPECT_EQ(button.GetColor(), 0xFF8000u);  // until set
    EXPECT_TRUE(button.SetColor(0x0000FF));   // red as a COLORREF
    EXPECT_EQ(PixelAt(button, 10, 12), qRgb(255, 0, 0) & 0xFFFFFF);
    // The right quarter is grey with "..." drawn in black.
    EXPECT_EQ(PixelAt(button, 64, 4), qRgb(0xC0, 0xC0, 0xC0) & 0xFFFFFF);
    const QImage right = button.grab().toImage().copy(61, 2, 17, 20);
    bool dark = false;
    for (int y = 0; y < right.height(); ++y)
        for (int x = 0; x < right.width(); ++x)
            dark |= qGray(right.pixel(x, y)) < 64;
    EXPECT_TRUE(dark) << "no dots drawn";

    // Disabled: the swatch carries a grey hatch, so not every swatch pixel is red.
    button.setEnabled(false);
    const QImage swatch = button.grab().toImage().copy(3, 3, 50, 18);
    int grey = 0, red = 0;
    for (int y = 0; y < swatch.height(); ++y)
        for (int x = 0; x < swatch.width(); ++x) {
            const QRgb p = swatch.pixel(x, y) & 0xFFFFFF;
            grey += p == (qRgb(0x80, 0x80, 0x80) & 0xFFFFFF);
            red += p == (qRgb(255, 0, 0) & 0xFFFFFF);
        }
    EXPECT_GT(grey, 20);
    EXPECT_GT(red, 20);
}

TEST(ColorButton, EachOpeningStartsWithWhiteCustomColours)
{
    struct Opening {
        QColor initial;
        std::vector<QColor> custom;
    };
    std::vector<Opening> openings;
    bool answer = true;
    QColor pick(1, 2, 3);
    auto previous = SetColorDialogRunner([&](QWidget*, QColor initial, QColor custom[16], QColor* chosen) {
        openings.push_back({initial, std::vector<QColor>(custom, custom + 16)});
        custom[5] = Qt::black;  // a change in the dialog is not kept for the next opening
        *chosen = pick;
        return answer;
    });

    struct Case {
        uint32_t colour;
        bool basic;
    };
    const uint32_t basic = ToColorRef(QColorDialog::standardColor(3));
    for (const Case& c : {Case{0x123456, false}, Case{basic, true}}) {
        openings.clear();
        CColorButton button;
        button.SetColor(c.colour);
        button.click();
        answer = false;
        button.click();  // cancelled: the colour stays what the first opening chose
        answer = true;
        ASSERT_EQ(openings.size(), 2u);
        EXPECT_EQ(ToColorRef(openings[0].initial), c.colour);
        EXPECT_EQ(ToColorRef(openings[0].custom[0]), c.basic ? 0xFFFFFFu : c.colour);
        EXPECT_EQ(ToColorRef(openings[1].initial), ToColorRef(pick));
        for (const Opening& o : openings)
            for (int i = 1; i < 16; ++i)
                EXPECT_EQ(ToColorRef(o.custom[static_cast<size_t>(i)]), 0xFFFFFFu) << i;
        EXPECT_EQ(button.GetColor(), ToColorRef(pick));
        EXPECT_FALSE(button.IsPressed());
    }
    SetColorDialogRunner(previous);
}

TEST(TipBoxes, TipOnlyForCutTextInLightYellowAlsoWithFocus)
{
    QWidget window;
    CXTipComboBox combo(&window);
    combo.resize(90, 24);
    combo.addItem("ab");
    combo.addItem("A channel name far too long to be shown whole");
    window.show();
    combo.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    combo.setCurrentIndex(0);
    combo.HoverAt({10, 10});
    EXPECT_FALSE(combo.Tip().IsShown());

    combo.setCurrentIndex(1);
    combo.HoverAt({combo.VisibleTextWidth() + 1, 10});  // over the drop-down button
    EXPECT_FALSE(combo.Tip().IsShown());
    combo.HoverAt({10, 10});
    ASSERT_TRUE(combo.Tip().IsShown());
    QLabel* tip = combo.Tip().Label();
    EXPECT_EQ(tip->text(), combo.currentText());
    const QImage img = tip->grab().toImage();
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, qRgb(245, 245, 220) & 0xFFFFFF);
    bool black = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            black |= (img.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(black);
    EXPECT_TRUE(combo.hasFocus());

    // The drop-down list: only the cut item shows a tip.
    EXPECT_TRUE(combo.List() != nullptr);
    CXTipListBox* list = new CXTipListBox(&window);
    QStringListModel model({"ab", "A channel name far too long to be shown whole"});
    list->setModel(&model);
    list->setGeometry(0, 30, 90, 80);
    list->show();
    list->HoverAt(list->visualRect(model.index(0, 0)).center());
    EXPECT_FALSE(list->Tip().IsShown());
    list->HoverAt(list->visualRect(model.index(1, 0)).center());
    EXPECT_TRUE(list->Tip().IsShown());
    list->hide();
    EXPECT_FALSE(list->Tip().IsShown());
}

TEST(BitmapStatic, LeavesOutTheTransparentColourAndScalesWithinItsOwnSize)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(3, 2, qRgb(0, 0, 255));
    CBitmapStatic bitmap;
    bitmap.move(5, 7);
    bitmap.SetBitmap(image, 0xFFFFFF, 1.0, 1.0);
    EXPECT_EQ(bitmap.geometry(), QRect(5, 7, 4, 3));
    const QRgb face = bitmap.palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    QImage shown = bitmap.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(3, 2) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(2, 1) & 0xFFFFFF, face);  // white left out

    // No pixel of the transparent colour: drawn opaque, white stays white.
    bitmap.SetBitmap(image, 0x123456, 1.0, 1.0);
    EXPECT_EQ(PixelAt(bitmap, 2, 1), qRgb(255, 255, 255) & 0xFFFFFF);

    // Twice as wide: each column shows twice, the control keeps the image's size.
    bitmap.SetBitmap(image, 0xFFFFFF, 2.0, 1.0);
    EXPECT_EQ(bitmap.size(), QSize(4, 3));
    shown = bitmap.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(4, 3));
    for (QPoint p : {QPoint(0, 0), QPoint(1, 0)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF) << p.x();
    for (QPoint p : {QPoint(2, 0), QPoint(3, 0)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF) << p.x();
    EXPECT_EQ(shown.pixel(3, 2) & 0xFFFFFF, face);  // the image's blue corner lies beyond the control

    // Another size: the control's size, colour and scales stay; the old picture is erased.
    QImage other(2, 2, QImage::Format_RGB32);
    other.fill(Qt::white);
    other.setPixel(0, 1, qRgb(0, 0, 255));
    bitmap.ChangeBitmap(other);
    EXPECT_EQ(bitmap.size(), QSize(4, 3));
    shown = bitmap.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, face);  // white of the new image, old red gone
    EXPECT_EQ(shown.pixel(0, 1) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);  // still twice as wide
    EXPECT_EQ(shown.pixel(3, 0) & 0xFFFFFF, face);
}

TEST(KeyFilterEdits, DigitsOnlyNoLeadingZeroAndRefusedClipboard)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"a1b2", "12"}, {"0", ""}, {"05", "5"}, {"50", "50"}, {"1-2.3", "123"}};
    for (const Case& c : cases) {
        CDigitsOnlyEdit edit;
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
    }

    CDigitsOnlyEdit edit;
    QApplication::clipboard()->setText("77");
    if (QApplication::clipboard()->text() == QStringLiteral("77")) {  // a platform with a clipboard
        edit.SetClipboardAllowed(true, true, false);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), QString());
        edit.SetClipboardAllowed(true, true, true);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), QStringLiteral("77"));
    }
    edit.setText("77");

    // The right button neither moves the caret nor opens a menu.
    edit.setCursorPosition(0);
    QTest::mouseClick(&edit, Qt::RightButton, {}, QPoint(edit.width() - 2, 5));
    EXPECT_EQ(edit.cursorPosition(), 0);

    // A name edit holds only what fits its width.
    CKeyFilterEdit name;
    name.resize(40, 20);
    name.SetHoldToWidth(true);
    QTest::keyClicks(&name, "WWWWWWWWWWWWWWWWWWWW");
    EXPECT_LT(name.text().size(), 20);
    EXPECT_GT(name.text().size(), 0);
    EXPECT_LE(name.fontMetrics().horizontalAdvance(name.text()), 40);
}

namespace {

// The ways text reaches an edit without its keys.
enum class PasteRoad { PasteKey, ShiftInsert, Drop, MenuPaste };

void PasteBy(PasteRoad road, CKeyFilterEdit& edit, const QString& text)
{
    QApplication::clipboard()->setText(text);
    switch (road) {
    case PasteRoad::PasteKey: QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier); break;
    case PasteRoad::ShiftInsert: QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier); break;
    case PasteRoad::Drop: {
        QMimeData data;
        data.setText(text);
        const QPointF at(edit.width() - 2, 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        break;
    }
    case PasteRoad::MenuPaste: {
        std::unique_ptr<QMenu> menu(edit.CreateTypingContextMenu());
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLineEdit::tr("&Paste")))
                paste = a;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        break;
    }
    }
}

} // namespace

TEST(KeyFilterEdits, PastedAndDroppedTextIsTypedThroughTheFilter)
{
    QApplication::clipboard()->setText("77");
    if (QApplication::clipboard()->text() != QStringLiteral("77"))
        GTEST_SKIP() << "no clipboard on this platform";
    const auto rateMessage = [] { return std::string("Please enter a number between 1 and 100."); };
    const struct {
        const char* kind;
        std::function<CKeyFilterEdit*()> make;
        const char* pasted;
        const char* shown;
        size_t messages;
    } cases[] = {
        {"digits only", [] { return new CDigitsOnlyEdit; }, "x7", "7", 0},
        {"digits only, no leading zero", [] { return new CDigitsOnlyEdit; }, "0012", "12", 0},
        {"digit", [] { return new CDigitEdit; }, "0a7%5", "075", 0},
        {"rate within its limit", [=] { return new CModuleBaudRateEdit(100, "50", rateMessage); }, "1x2", "12", 0},
        {"rate above its limit", [=] { return new CModuleBaudRateEdit(100, "50", rateMessage); }, "999", "50", 1},
        {"rate of 0", [=] { return new CModuleBaudRateEdit(100, "50", rateMessage); }, "07", "50", 1},
        {"numeric combo edit", [] { return new CNumericComboEdit; }, "96k0", "960", 0},
    };
    QKeySequence shiftInsert(Qt::SHIFT | Qt::Key_Insert);
    const bool shiftInsertPastes = QKeySequence::keyBindings(QKeySequence::Paste).contains(shiftInsert);
    for (PasteRoad road : {PasteRoad::PasteKey, PasteRoad::ShiftInsert, PasteRoad::Drop, PasteRoad::MenuPaste}) {
        if (road == PasteRoad::ShiftInsert && !shiftInsertPastes)
            continue;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.kind << " by road " << static_cast<int>(road));
            MessageLog log;
            std::unique_ptr<CKeyFilterEdit> edit(c.make());
            edit->resize(120, 20);
            edit->show();
            PasteBy(road, *edit, QString::fromLatin1(c.pasted));
            EXPECT_EQ(edit->text().toStdString(), c.shown);
            EXPECT_EQ(log.messages.size(), c.messages);
        }
    }

    // A name edit takes only what fits its width, pasted too.
    CKeyFilterEdit name;
    name.resize(40, 20);
    name.SetHoldToWidth(true);
    PasteBy(PasteRoad::PasteKey, name, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    EXPECT_GT(name.text().size(), 0);
    EXPECT_LE(name.fontMetrics().horizontalAdvance(name.text()), 40);
    // An edit whose paste key is refused takes nothing by it.
    CDigitsOnlyEdit closed;
    closed.SetClipboardAllowed(true, true, false);
    PasteBy(PasteRoad::PasteKey, closed, QStringLiteral("12"));
    EXPECT_EQ(closed.text(), QString());
}

TEST(NumericCombo, EditPartFiltersKeys)
{
    CNumericComboBox combo;
    combo.addItems({"110", "9600"});
    combo.setEditText(QString());
    QTest::keyClicks(combo.lineEdit(), "x0");
    EXPECT_EQ(combo.currentText(), QString());
    QTest::keyClicks(combo.lineEdit(), "96k0");
    EXPECT_EQ(combo.currentText(), QStringLiteral("960"));
    EXPECT_EQ(combo.lineEdit(), combo.Edit());
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo.currentText(), QStringLiteral("96"));

    // "0" into the empty field refused, "10" kept, a letter refused.
    CNumericComboBox fresh(nullptr, new CNumericComboEdit);
    QTest::keyClick(fresh.lineEdit(), Qt::Key_0);
    EXPECT_EQ(fresh.currentText(), QString());
    QTest::keyClicks(fresh.lineEdit(), "1a0");
    EXPECT_EQ(fresh.currentText(), QStringLiteral("10"));

    // The box swallows the right button when told so: its list stays closed.
    QWidget window;
    CNumericComboBox box(&window);
    box.addItems({"1", "2"});
    box.SetRightButtonSwallowed(true);
    box.setGeometry(0, 0, 120, 24);
    window.show();
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(box.width() - 6, 12));
    EXPECT_FALSE(box.view()->isVisible());
}

TEST(NumericEdits, DigitEditAndTheRateEditWithItsLimit)
{
    CDigitEdit digits;
    QTest::keyClicks(&digits, "0a7%5");
    EXPECT_EQ(digits.text(), QStringLiteral("075"));  // no range, a leading 0 kept

    MessageLog log;
    int asked = 0;
    CModuleBaudRateEdit rate(10000000, QStringLiteral("125000"), [&] {
        ++asked;
        return std::string("Please enter a number between 1 and 10000000.");
    });
    rate.SetModuleName("canmod");
    QTest::keyClicks(&rate, "1x0000000");
    EXPECT_EQ(rate.text(), QStringLiteral("10000000"));
    EXPECT_TRUE(log.messages.empty());
    QTest::keyClick(&rate, Qt::Key_0);  // a ninth digit: above the limit
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(log.messages[0].caption, "canmod");
    EXPECT_EQ(log.messages[0].text, "Please enter a number between 1 and 10000000.");
    EXPECT_EQ(rate.text(), QStringLiteral("125000"));
    EXPECT_EQ(rate.selectedText(), QStringLiteral("125000"));

    // A typed 0 alone is not above 0; many digits do not wrap round.
    rate.setText(QString());
    QTest::keyClick(&rate, Qt::Key_0);
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(CModuleBaudRateEdit::ValueOf(QStringLiteral("99999999999999999999999")), INT64_MAX);
    EXPECT_EQ(CModuleBaudRateEdit::ValueOf(QStringLiteral("12ab")), 12);
    EXPECT_EQ(CModuleBaudRateEdit::ValueOf(QString()), 0);
}

// A decimal comma as a German keyboard types it: an edit that takes a point takes "," as
// one (and shows "."); an edit of whole numbers with a range message refuses either mark with
// it and puts its text back, so "12,5" never becomes 125.
namespace {
class CPointEdit : public CKeyFilterEdit {
protected:
    bool AllowChar(QChar c) const override
    {
        return c == QChar(0x08) || c.isDigit() || (c == QLatin1Char('.') && !text().contains(c));
    }
};
} // namespace

TEST(NumericEdits, ATypedDecimalCommaIsThePointOrRefused)
{
    CPointEdit point;
    QTest::keyClicks(&point, "12,5");
    EXPECT_EQ(point.text(), QStringLiteral("12.5"));
    QTest::keyClicks(&point, ",7");  // a second mark is refused like a second point
    EXPECT_EQ(point.text(), QStringLiteral("12.57"));

    MessageLog log;
    for (const char* keys : {"12,5", "12.5"}) {
        SCOPED_TRACE(keys);
        CModuleBaudRateEdit rate(10000000, QStringLiteral("125000"),
                                 [] { return std::string("Please enter a number between 1 and 10000000."); });
        QTest::keyClicks(&rate, QString::fromLatin1(keys).left(3));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].text, "Please enter a number between 1 and 10000000.");
        EXPECT_EQ(rate.text(), QStringLiteral("125000"));
        EXPECT_EQ(rate.selectedText(), QStringLiteral("125000"));
        log.messages.clear();
    }
}

// Enter, Escape, Tab, Backtab and the keys with a modifier that a sheet acts on reach the
// sheet from every key-filter edit of the kit as from a plain field; the edit's text stays.
TEST(KeyFilterEdits, TheWindowsKeysReachTheWindowFromEveryEdit)
{
    MessageLog log;
    const auto rateMessage = [] { return std::string("Please enter a number between 1 and 10000000."); };
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    };
    const Case cases[] = {
        {"key filter edit", [](QWidget* p) { return new CKeyFilterEdit(p); }},
        {"digits only", [](QWidget* p) { return new CDigitsOnlyEdit(p); }},
        {"digit edit", [](QWidget* p) { return new CDigitEdit(p); }},
        {"rate edit", [=](QWidget* p) { return new CModuleBaudRateEdit(10000000, "125000", rateMessage, p); }},
        {"numeric list box", [](QWidget* p) { return new CNumericComboBox(p); }},
        {"plain field taking whole numbers",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             TakeWholeNumber(e);
             return e;
         }},
        {"plain field taking decimal numbers",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             TakeDecimalNumber(e);
             return e;
         }},
    };
    const auto fill = [](QWidget* field) {
        if (auto* combo = qobject_cast<QComboBox*>(field))
            combo->setEditText(QStringLiteral("12"));
        else
            static_cast<QLineEdit*>(field)->setText(QStringLiteral("12"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : velmora_test::WindowKeyFaults(c.make, fill))
            ADD_FAILURE() << c.name << ": " << f;
    }
    EXPECT_TRUE(log.messages.empty());
}

TEST(Help, PathsByLanguageAndThePageTheyOpen)
{
    struct Case {
        int language;
        const char* path;
        const char* page;
    };
    const Case cases[] = {
        {0, "/m//Help//Eng//A B.chm::/x/y.htm", "/m/help/Eng/A B/x/y.htm"},
        {1, "/m//Help/Si//A B.chm::/x/y.htm", "/m/help/Si/A B/x/y.htm"},
        {2, "/m//Help/Tr//A B.chm::/x/y.htm", "/m/help/Tr/A B/x/y.htm"},
        {3, "/m//Help/Eng//A B.chm::/x/y.htm", "/m/help/Eng/A B/x/y.htm"},
        {7, "/m//Help/Eng//A B.chm::/x/y.htm", "/m/help/Eng/A B/x/y.htm"},
    };
    for (const Case& c : cases) {
        const std::string path = HelpFilePath("/m", c.language, "A B.chm", "/x/y.htm");
        EXPECT_EQ(path, c.path) << c.language;
        EXPECT_EQ(HelpPagePath(path), c.page) << c.language;
    }
    EXPECT_EQ(HelpFilePath("/m", 1, "A.chm"), "/m//Help/Si//A.chm");
    EXPECT_EQ(HelpPagePath("/m//Help/Si//A.chm"), "/m/help/Si/A/index.htm");

    // The folder of a loaded library, found by an address inside it.
    EXPECT_FALSE(ModuleFolder(reinterpret_cast<const void*>(&HelpFilePath)).empty());

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    QDir().mkpath(dir.path() + "/help/Eng/A");
    QFile page(dir.path() + "/help/Eng/A/t.htm");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    std::vector<std::string> opened;
    auto previous = SetHelpOpener([&](const std::string& p) { opened.push_back(p); });
    // The program's own help opener speaks: its caption and its texts, not the module's.
    BoxLog log;
    EXPECT_TRUE(OpenHelp(nullptr, "uartmod", HelpFilePath(folder, 0, "A.chm", "/t.htm")));
    EXPECT_FALSE(OpenHelp(nullptr, "uartmod", HelpFilePath(folder, 0, "A.chm", "/missing.htm")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder + "/help/Eng/A/t.htm");
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].caption, plat::kMessageBoxCaption);
    EXPECT_EQ(log.boxes[0].text, plat::kHelpPageMissingText + folder + "/help/Eng/A/missing.htm");

    // A topic that climbs out of the help folder, plainly or escaped, is refused with the same
    // message even though the file it names is there.
    QFile outside(dir.path() + "/outside.htm");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    for (const char* topic : {"/../../../outside.htm", "/%2e%2e/%2E%2e/%2e%2e/outside.htm"}) {
        log.boxes.clear();
        EXPECT_FALSE(OpenHelp(nullptr, "uartmod", HelpFilePath(folder, 0, "A.chm", topic))) << topic;
        ASSERT_EQ(log.boxes.size(), 1u) << topic;
        EXPECT_EQ(log.boxes[0].text.rfind(plat::kHelpPageMissingText, 0), 0u) << log.boxes[0].text;
    }
    EXPECT_EQ(opened.size(), 1u);

    // Nothing to show a page that is there: the program's message naming it.
    SetHelpOpener(HelpOpener([](const std::string&) { return false; }));
    log.boxes.clear();
    EXPECT_FALSE(OpenHelp(nullptr, "uartmod", HelpFilePath(folder, 0, "A.chm", "/t.htm")));
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].caption, plat::kMessageBoxCaption);
    EXPECT_EQ(log.boxes[0].text, plat::kHelpViewerMissingText + folder + "/help/Eng/A/t.htm");
    SetHelpOpener(previous);
}

TEST(Dialogs, TextsByLanguageAndTheMovedButtonRow)
{
    const DialogText text{"Channel:", "CH-S", nullptr};
    EXPECT_EQ(text.In(0), QStringLiteral("Channel:"));
    EXPECT_EQ(text.In(1), QStringLiteral("CH-S"));
    EXPECT_EQ(text.In(2), QStringLiteral("Channel:"));  // no translation: English
    EXPECT_EQ(text.In(3), QStringLiteral("Channel:"));
    QWidget dlg;
    QWidget a(&dlg), b(&dlg), c(&dlg);
    MoveButtonRow(&a, &b, &c);
    EXPECT_EQ(a.pos(), QPoint(293, 380));
    EXPECT_EQ(b.pos(), QPoint(393, 380));
    EXPECT_EQ(c.pos(), QPoint(493, 380));
}
