// The main window's menu bar, help commands, display modes, zoom box and
// screen placement as a person meets them: menus of each state with their
// icons and shortcut texts, the Display Mode button's images and drop-down,
// typed zoom entries and the frame's place on two monitors.
#include "frame_fixture.h"
#include "icon_menu.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>

#include <functional>

#include "bc_menu.h"
#include "bitmap_resources.h"
#include "frame_menus.h"
#include "frame_zoom.h"
#include "list_pos_view.h"
#include "list_split_frame.h"
#include "list_top_pane.h"
#include "main_toolbars.h"
#include "platform/help_viewer.h"
#include "time_text.h"
#include "top_pane.h"
#include "wave_view.h"

namespace frametest {

namespace {

// The visible top-level menus of the bar.
QStringList VisibleMenus(CMainFrame& f)
{
    QStringList out;
    for (QAction* a : f.menuBar()->actions())
        if (a->isVisible() && a->menu())
            out << a->text();
    return out;
}

// The visible menu of that title.
QMenu* MenuOf(CMainFrame& f, const QString& title)
{
    for (QAction* a : f.menuBar()->actions())
        if (a->isVisible() && a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// The item of a command in a menu and its sub-menus.
QAction* ItemOf(QMenu* menu, unsigned id)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = ItemOf(a->menu(), id))
                return inner;
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

QStringList Texts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QString("|") : a->text() + (a->isChecked() ? "*" : "") + (a->isEnabled() ? "" : "~"));
    return out;
}

// The first button image of a toolbar after its images were set.
QImage ButtonImage(CMainFrame& f, int bar)
{
    const auto& images = f.Toolbars().Toolbar(bar)->Images(CTrueColorToolBar::kNormalImages);
    return images.empty() ? QImage() : images.front();
}

QImage BitmapImage(unsigned id)
{
    ImageStrip strip;
    EXPECT_TRUE(SliceImageStrip(LoadBitmapResource(id), 16, strip)) << id;
    return strip.images.empty() ? QImage() : strip.images.front();
}

}  // namespace

class FrameMenusGuiTest : public MainFrameTest {
protected:
    // A frame made as MakeFrame makes it, after the setup was adjusted.
    CMainFrame& MakeFrameWith(const std::function<void(CMainFrameSetup&)>& adjust)
    {
        CMainFrameSetup setup;
        setup.profile = m_profile;
        setup.io = &m_io;
        setup.modelId = kKnownModelId;
        adjust(setup);
        m_frame = std::make_unique<CMainFrame>(setup);
        EXPECT_TRUE(m_frame->Create("Vexora-KV2900-PC"));
        m_frame->show();
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        return *m_frame;
    }
    int Stored(const char* key, int fallback = -1) { return m_profile->GetInt("AreaDataMode", key, fallback); }
    std::string ZoomBoxText() { return m_frame->Toolbars().ZoomBox()->currentText().toStdString(); }
    // Types a text into the zoom box and presses Enter.
    void TypeZoom(const QString& text)
    {
        QLineEdit* edit = m_frame->Toolbars().ZoomBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(FrameMenusGuiTest, TheMenuBarFollowsWhetherADocumentIsOpen)
{
    CMainFrame& f = MakeFrame();
    ASSERT_EQ(f.GetMdiArea()->subWindowList().size(), 0);
    EXPECT_EQ(VisibleMenus(f), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(Texts(MenuOf(f, "&Help")), (QStringList{"About Velmora~"}));
    EXPECT_EQ(Texts(MenuOf(f, "&View")), (QStringList{"Toolbar*", "Status Bar*"}));
    ItemOf(MenuOf(f, "&View"), 59393)->trigger();
    EXPECT_TRUE(f.statusBar()->isHidden());

    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    f.UpdateCommandStates();
    EXPECT_EQ(VisibleMenus(f), (QStringList{"&File", "B&us/Signal", "T&rigger", "Run/&Stop", "&Data", "&Tools",
                                            "&Window", "&Help"}));
    QMenu* help = MenuOf(f, "&Help");
    ASSERT_NE(help, nullptr);
    // No key of the keyboard map names the help command itself (F1 is the help key's).
    EXPECT_EQ(Texts(help), (QStringList{"Logic Analyzer Help\t", "Keyboard Map", "About Logic Analyzer~"}));
    // Icons from the program's table: New shows its picture 320, Save As has none.
    QMenu* file = MenuOf(f, "&File");
    QAction* fileNew = ItemOf(file, 57600);
    ASSERT_NE(fileNew, nullptr);
    const QImage icon = fileNew->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon, LoadMenuIcon(320).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            drawn += qAlpha(icon.pixel(x, y)) == 255 ? 1 : 0;
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);  // the key colour is clear
    EXPECT_TRUE(ItemOf(file, 57604)->icon().isNull());
    EXPECT_FALSE(ItemOf(MenuOf(f, "&Window"), 33126)->icon().isNull());
    // No option file: no debug items and no pulse-width module; never these.
    for (unsigned id : {32961u, 32970u, 33080u, 33071u, 33147u, 33166u, 57606u})
        for (QAction* a : f.menuBar()->actions())
            if (a->isVisible()) {
                EXPECT_EQ(ItemOf(a->menu(), id), nullptr) << id;
            }
    // A command nobody handles shows grey; a handled one does not.
    EXPECT_FALSE(ItemOf(MenuOf(f, "&Data"), 33164)->isEnabled());
    EXPECT_TRUE(ItemOf(MenuOf(f, "&Window"), 57650)->isEnabled()) << f.UpdateCommand(57650).IsEnabled();

    doc->GetDoc().SetModifiedFlag(false);
    ASSERT_TRUE(f.FindDocumentWindow(doc)->close());
    ASSERT_TRUE(plat::WaitPumping([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.GetDocumentCount() == 0;
    }, kRunTimeoutMs));
    f.UpdateCommandStates();
    EXPECT_EQ(VisibleMenus(f), (QStringList{"&File", "&View", "&Help"}));
}

TEST_F(FrameMenusGuiTest, AKeyChangedInTheKeyboardMapShowsInTheMenu)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    f.UpdateCommandStates();
    QMenu* run = MenuOf(f, "Run/&Stop");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(ItemOf(run, ID_SINGLE_RUN)->text(), "Single Run\tF5");
    f.SetAccelerators({{QKeySequence(Qt::CTRL | Qt::Key_R), ID_SINGLE_RUN}, {QKeySequence(Qt::Key_F7), ID_STOP},
                       {QKeySequence(Qt::CTRL | Qt::Key_T), 32847}});
    EXPECT_EQ(ItemOf(run, ID_SINGLE_RUN)->text(), "Single Run\tCtrl+R");
    EXPECT_EQ(ItemOf(run, ID_REPETITIVE_RUN)->text(), "Repetitive Run\t");  // no key any more
    EXPECT_EQ(ItemOf(run, ID_STOP)->text(), "Stop\tF7");
    EXPECT_EQ(ItemOf(MenuOf(f, "&Data"), 32847)->text(), "Go To T Bar\tT");  // kept as the resource has it
    EXPECT_EQ(f.MenuItemText(ID_SINGLE_RUN), "Single Run\tCtrl+R");
    EXPECT_FALSE(ItemOf(run, ID_SINGLE_RUN)->icon().isNull());
}

TEST_F(FrameMenusGuiTest, HelpCommandsOpenTheirPagesAndAMissingPageIsNamed)
{
    QTemporaryDir help;
    ASSERT_TRUE(help.isValid());
    const std::string folder = help.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(help.filePath("Velmora")));
    QFile page(help.filePath("Velmora/index.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    std::vector<std::string> opened;
    plat::SetHelpBrowser([&](const std::string& p) { opened.push_back(p); });
    CMainFrame& f = MakeFrameWith([&](CMainFrameSetup& s) { s.helpFolder = folder; });
    ASSERT_NE(f.NewDocument(), nullptr);
    f.SetAccelerators({{QKeySequence(Qt::Key_F1), kIdHelpKey}});

    ItemOf(MenuOf(f, "&Help"), kIdAnalyzerHelp)->trigger();
    QTest::keyClick(&f, Qt::Key_F1);
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "Velmora/index.htm", folder + "Velmora/index.htm"}));
    EXPECT_TRUE(Boxes().empty());
    ItemOf(MenuOf(f, "&Help"), kIdKeyboardMap)->trigger();
    plat::SetHelpBrowser(nullptr);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{plat::kHelpPageMissingText + folder + "hotkey/index.htm"});
}

TEST_F(FrameMenusGuiTest, DisplayModesWithoutACaptureWindow)
{
    CMainFrame& f = MakeFrame();
    // Right after start with nothing stored, the flag is off and the button shows sampling site.
    EXPECT_FALSE(f.IsIndexModeFlag());
    EXPECT_EQ(ButtonImage(f, kTbDisplayMode), BitmapImage(459));
    for (unsigned id : {ID_TIME_DISPLAY, ID_SAMPLING_SITE_DISPLAY, ID_FREQUENCY_DISPLAY, ID_DISPLAY_MODE_BUTTON})
        EXPECT_FALSE(f.UpdateCommand(id).IsEnabled()) << id;
    EXPECT_TRUE(f.UpdateCommand(ID_HIDE_TIME).IsEnabled());
    EXPECT_TRUE(f.ExecuteCommand(ID_HIDE_TIME));
    EXPECT_EQ(Stored("IndexModeShow"), 0);
    EXPECT_EQ(Stored("IndexMode"), -1);  // nothing else written
    EXPECT_EQ(ButtonImage(f, kTbDisplayMode), BitmapImage(460));
    f.OnDisplayCommand(1);  // as if reached without its enable rule
    EXPECT_EQ(Stored("IndexMode"), -1);
}

TEST_F(FrameMenusGuiTest, TheDisplayModeButtonCyclesAndTheViewsFollow)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CWaveSplitFrame* wave = f.FindDocumentWindow(doc);
    ASSERT_NE(wave, nullptr);
    // The activated window stores the default mode: percentages in the zoom box.
    EXPECT_EQ(Stored("IndexMode"), 2);
    EXPECT_TRUE(f.IsIndexModeFlag());
    EXPECT_EQ(ZoomBoxText(), "100%");
    EXPECT_EQ(f.Toolbars().ZoomBox()->itemText(0), "100000%");

    ASSERT_TRUE(f.ExecuteCommand(ID_TIME_DISPLAY));
    const double period = doc->GetDoc().ComputeSamplePeriod();
    std::string time;
    CTimeText::TimeToText(1.0 * period, time);
    struct Step {
        int mode, show;
        unsigned image;
        bool flag;
    };
    const Step steps[] = {{2, 1, 459, true}, {3, 1, 461, false}, {3, 0, 460, false}, {1, 1, 458, false}};
    EXPECT_EQ(ButtonImage(f, kTbDisplayMode), BitmapImage(458));
    EXPECT_EQ(ZoomBoxText(), time);
    EXPECT_EQ(wave->TopPane()->GetIndexMode(), 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.image);
        ASSERT_TRUE(f.ExecuteCommand(ID_DISPLAY_MODE_BUTTON));
        EXPECT_EQ(Stored("IndexMode"), s.mode);
        EXPECT_EQ(Stored("IndexModeShow"), s.show);
        EXPECT_EQ(ButtonImage(f, kTbDisplayMode), BitmapImage(s.image));
        EXPECT_EQ(f.IsIndexModeFlag(), s.flag);
        EXPECT_EQ(wave->TopPane()->GetIndexMode(), s.mode);
        EXPECT_EQ(ZoomBoxText(), s.mode == 2 ? "100%" : time);
        if (s.mode != 2) {
            EXPECT_EQ(f.Toolbars().ZoomBox()->itemText(0).toStdString(),
                      [&] { std::string t; CTimeText::TimeToText(0.001 * period, t); return t; }());
        }
    }
    // The listing window's header pane and position column follow as well.
    ASSERT_TRUE(f.ExecuteCommand(ID_LISTING_DISPLAY));
    auto* list = static_cast<CListSplitFrame*>(doc->GetDoc().GetListFrame());
    ASSERT_NE(list, nullptr);
    for (unsigned id : {ID_FREQUENCY_DISPLAY, ID_SAMPLING_SITE_DISPLAY, ID_TIME_DISPLAY}) {
        ASSERT_TRUE(f.ExecuteCommand(id));
        const int mode = Stored("IndexMode");
        EXPECT_EQ(list->TopPane()->GetIndexMode(), mode) << id;
        EXPECT_EQ(list->PositionColumn()->GetDisplayMode(), mode) << id;
        EXPECT_EQ(wave->TopPane()->GetIndexMode(), mode) << id;
    }
    // The mode outlives the frame: a new frame's window starts in the stored mode.
    m_frame.reset();
    CMainFrame& again = MakeFrame();
    ASSERT_NE(again.NewDocument(), nullptr);
    EXPECT_EQ(Stored("IndexMode"), 1);
    EXPECT_EQ(ZoomBoxText(), time);
    EXPECT_FALSE(again.IsIndexModeFlag());
}

TEST_F(FrameMenusGuiTest, StoredModeOutsideTheRangeAndHideTwice)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CWaveView* view = f.FindDocumentWindow(doc)->WaveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(f.ExecuteCommand(ID_SAMPLING_SITE_DISPLAY));
    m_profile->WriteInt("AreaDataMode", "IndexMode", 7);
    const QImage before = ButtonImage(f, kTbDisplayMode);
    ASSERT_TRUE(f.ExecuteCommand(ID_DISPLAY_MODE_BUTTON));
    EXPECT_EQ(Stored("IndexMode"), 7);
    EXPECT_EQ(Stored("IndexModeShow"), 1);
    f.UpdateDisplayModeButton();
    EXPECT_EQ(ButtonImage(f, kTbDisplayMode), before);

    // "Hide time of waveform" in the waveform window flips its time row; the switch stays 0.
    const bool shown = view->IsIndexModeShow();
    ASSERT_TRUE(f.ExecuteCommand(ID_HIDE_TIME));
    EXPECT_NE(view->IsIndexModeShow(), shown);
    EXPECT_EQ(Stored("IndexModeShow"), 0);
    EXPECT_EQ(ButtonImage(f, kTbDisplayMode), BitmapImage(460));
    ASSERT_TRUE(f.ExecuteCommand(ID_HIDE_TIME));
    EXPECT_EQ(view->IsIndexModeShow(), shown);
    EXPECT_EQ(Stored("IndexModeShow"), 0);
}

TEST_F(FrameMenusGuiTest, DropDownMenusOfTheZoomAndDisplayModeButtons)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    std::vector<std::vector<unsigned>> seen;
    std::vector<bool> icons;
    unsigned answer = ID_FREQUENCY_DISPLAY;
    BCMenu::TrackRunner old = BCMenu::SetTrackRunner([&](BCMenu& menu) {
        seen.push_back(menu.ItemIds());
        for (unsigned id : menu.ItemIds())
            icons.push_back(menu.HasImage(id));
        return answer;
    });
    EXPECT_EQ(f.OnToolbarDropDown(ID_DISPLAY_MODE_BUTTON), ID_FREQUENCY_DISPLAY);
    EXPECT_EQ(Stored("IndexMode"), 3);
    EXPECT_EQ(ButtonImage(f, kTbDisplayMode), BitmapImage(461));
    answer = 0;
    EXPECT_EQ(f.OnToolbarDropDown(ID_SHOW_ALL_DATA), 0u);
    EXPECT_EQ(f.OnToolbarDropDown(ID_RAM_SIZE_UP), 0u);  // a button without a drop-down
    BCMenu::SetTrackRunner(old);
    EXPECT_EQ(seen, (std::vector<std::vector<unsigned>>{{33197, 33013, 33014, 32997}, {33085, 33086}}));
    EXPECT_EQ(icons, std::vector<bool>(6, true));
    // The buttons draw their arrow with the menu behind it.
    QAction* modeButton = nullptr;
    for (QAction* a : f.Toolbars().Toolbar(kTbDisplayMode)->actions())
        if (a->data().toUInt() == ID_DISPLAY_MODE_BUTTON)
            modeButton = a;
    ASSERT_NE(modeButton, nullptr);
    auto* button = qobject_cast<QToolButton*>(f.Toolbars().Toolbar(kTbDisplayMode)->widgetForAction(modeButton));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(button->menu(), nullptr);
    QStringList texts;
    for (QAction* a : button->menu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Sampling Site Display", "Time Display", "Frequency Display", "Hide time of waveform"}));
}

TEST_F(FrameMenusGuiTest, ZoomBoxTextsBoundsAndTypedEntries)
{
    CMainFrame& f = MakeFrame();
    EXPECT_FALSE(f.SetZoom(0.5));
    EXPECT_FALSE(f.ApplyZoomPercentText());
    EXPECT_FALSE(f.ApplyZoomTimeText());
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    // The box takes typed entries once there is a capture to zoom.
    f.OnSingleRun();
    ASSERT_TRUE(WaitIdle(*doc));
    f.UpdateCommandStates();
    ASSERT_TRUE(f.Toolbars().ZoomBox()->isEnabled());
    CParamClass& p = doc->GetDoc().GetParam();
    ASSERT_EQ(Stored("IndexMode"), 2);
    f.UpdateZoomText(1);
    EXPECT_EQ(ZoomBoxText(), "100%");
    f.UpdateZoomText(3);
    EXPECT_EQ(ZoomBoxText(), "33.3333333%");
    // Typed percentages: 800 means a scale of 0.125; the bounds are excluded.
    struct Typed {
        const char* text;
        double zoom, previous;
        const char* shown;
    };
    const Typed percent[] = {
        {"800", 0.125, 1.0, "800%"},   {"100000%", 0.125, 1.0, "800%"},  {"20000%", 0.005, 0.125, "20000%"},
        {"abc", 0.005, 0.125, "20000%"}, {" 50%x", 2.0, 0.005, "50%"},    {"0.0000001%", 2.0, 0.005, "50%"},
    };
    p.SetZoomScale(1.0);
    for (const Typed& t : percent) {
        SCOPED_TRACE(t.text);
        TypeZoom(t.text);
        EXPECT_DOUBLE_EQ(p.GetZoomScale(), t.zoom);
        EXPECT_DOUBLE_EQ(p.GetPreviousZoomScale(), t.previous);
        EXPECT_EQ(ZoomBoxText(), t.shown);
    }
    EXPECT_FALSE(IsZoomScaleAccepted(0.001));
    EXPECT_FALSE(IsZoomScaleAccepted(1e9));
    EXPECT_TRUE(IsZoomScaleAccepted(0.0011));
    EXPECT_TRUE(f.SetZoom(1e9));  // refused but answered
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), 2.0);
    // Zoom In of the waveform window: the box follows.
    ASSERT_TRUE(f.ExecuteCommand(32801));
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), 1.0);
    EXPECT_EQ(ZoomBoxText(), "100%");
    // "Show all Data" of the Zoom toolbar's drop-down is the waveform window's: the whole capture fits.
    BCMenu::TrackRunner old = BCMenu::SetTrackRunner([](BCMenu&) { return unsigned(ID_SHOW_ALL_DATA_ITEM); });
    EXPECT_EQ(f.OnToolbarDropDown(ID_SHOW_ALL_DATA), unsigned(ID_SHOW_ALL_DATA_ITEM));
    BCMenu::SetTrackRunner(old);
    const double all = p.GetZoomScale();
    EXPECT_NE(all, 1.0);
    EXPECT_DOUBLE_EQ(p.GetPreviousZoomScale(), 1.0);
    p.SetZoomScale(2.0);

    // Time display: a plain number is nanoseconds; a text without a number puts the time back.
    ASSERT_TRUE(f.ExecuteCommand(ID_TIME_DISPLAY));
    const double period = doc->GetDoc().ComputeSamplePeriod();
    ASSERT_GT(period, 0);
    TypeZoom("100");
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), 100e-9 / period);
    std::string shown;
    CTimeText::TimeToText(100e-9, shown);
    EXPECT_EQ(ZoomBoxText(), shown);
    // At the capture's 10 us a sample, 10 ns is the lower bound itself: refused.
    if (period == 1e-5) {
        TypeZoom("10");
        EXPECT_DOUBLE_EQ(p.GetZoomScale(), 100e-9 / period);
    }
    TypeZoom("2us");
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), 2e-6 / period);
    const double kept = p.GetZoomScale();
    TypeZoom("zz");
    EXPECT_DOUBLE_EQ(p.GetZoomScale(), kept);
    CTimeText::TimeToText(kept * period, shown);
    EXPECT_EQ(ZoomBoxText(), shown);
    // A choice from the time list is read by its own text.
    QComboBox* box = f.Toolbars().ZoomBox();
    ASSERT_EQ(box->count(), kZoomListLength);
    box->setCurrentIndex(12);  // a scale of 4
    emit box->activated(12);
    EXPECT_NEAR(p.GetZoomScale(), 4.0, 1e-6);
}

namespace {

// A click as the mouse gives it: a move onto the point, a press and a release.
void ClickStrip(QWidget* strip, QPoint at)
{
    const QPointF p(at), g(strip->mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, p, g, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &release);
}

}  // namespace

TEST_F(FrameMenusGuiTest, ScreenButtonsInTheMenuBarCornerFillAllScreensAndSwitchTheScreen)
{
    {
        CMainFrame& one = MakeFrameWith([](CMainFrameSetup& s) { s.monitors = {QRect(0, 0, 1280, 1024)}; });
        EXPECT_EQ(one.ScreenButtonStrip(), nullptr);
    }
    CMainFrame& f = MakeFrameWith(
        [](CMainFrameSetup& s) { s.monitors = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)}; });
    CCaptionButtonStrip* strip = f.ScreenButtonStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(f.menuBar()->cornerWidget(Qt::TopRightCorner), strip);
    f.show();
    QCoreApplication::processEvents();
    const CCaptionButton& sw = f.SwitchScreenButton();
    EXPECT_EQ(sw.Tooltip(), "Swith the Screen");
    EXPECT_EQ(sw.Rect().size(), QSize(18, 18));
    EXPECT_EQ(sw.BitmapId(CCaptionButton::kNormalBitmap), 445u);
    f.setGeometry(QRect(100, 50, 800, 600));
    // "Swith the Screen": to the second screen, then back to the first; the picture flips each time.
    ClickStrip(strip, sw.Rect().center());
    EXPECT_EQ(f.geometry(), QRect(1280, 0, 1920, 1055));
    EXPECT_EQ(sw.BitmapId(CCaptionButton::kNormalBitmap), 444u);
    ClickStrip(strip, sw.Rect().center());
    EXPECT_EQ(f.geometry(), QRect(0, 0, 1280, 999));
    EXPECT_EQ(sw.BitmapId(CCaptionButton::kNormalBitmap), 445u);
    // "Show Full in All Screen", the button left of it.
    ClickStrip(strip, sw.Rect().center() - QPoint(20, 0));
    EXPECT_EQ(f.geometry(), QRect(0, 0, 3200, 999));
}

TEST_F(FrameMenusGuiTest, ScreenCommandsOnTwoMonitorsAndOnOne)
{
    {
        CMainFrame& one = MakeFrameWith([](CMainFrameSetup& s) { s.monitors = {QRect(0, 0, 1280, 1024)}; });
        for (unsigned id : {33184u, 33185u, 33186u})
            EXPECT_FALSE(one.UpdateCommand(id).IsEnabled()) << id;
        const QRect before = one.geometry();
        one.OnSecondScreen();
        one.OnDoubleScreen();
        EXPECT_EQ(one.geometry(), before);
    }
    CMainFrame& f = MakeFrameWith(
        [](CMainFrameSetup& s) { s.monitors = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)}; });
    for (unsigned id : {33184u, 33185u, 33186u})
        EXPECT_TRUE(f.UpdateCommand(id).IsEnabled()) << id;
    ASSERT_TRUE(f.ExecuteCommand(33185));
    EXPECT_EQ(f.geometry(), QRect(1280, 0, 1920, 1055));
    ASSERT_TRUE(f.ExecuteCommand(33186));
    EXPECT_EQ(f.geometry(), QRect(0, 0, 3200, 999));

    // Two child windows, one wider than the client area: only that one is pulled in and up.
    QMdiArea* mdi = f.GetMdiArea();
    QMdiSubWindow* narrow = mdi->addSubWindow(new QWidget);
    QMdiSubWindow* wide = mdi->addSubWindow(new QWidget);
    narrow->showNormal();
    wide->showNormal();
    ASSERT_TRUE(f.ExecuteCommand(33184));
    EXPECT_EQ(f.geometry(), QRect(0, 0, 1280, 999));
    QCoreApplication::processEvents();
    const int clientRight = mdi->viewport()->width();
    narrow->setGeometry(10, 80, 200, 150);
    wide->setGeometry(30, 100, clientRight + 500, 300);
    ASSERT_TRUE(f.ExecuteCommand(33184));
    EXPECT_EQ(narrow->geometry(), QRect(10, 80, 200, 150));
    EXPECT_EQ(wide->geometry(), QRect(30, 48, clientRight - 1 - 30, 300));
    // The walk over the children ends with null and then starts again.
    EXPECT_EQ(f.NextMdiChild(), narrow);
    EXPECT_EQ(f.NextMdiChild(), wide);
    EXPECT_EQ(f.NextMdiChild(), nullptr);
    EXPECT_EQ(f.NextMdiChild(), narrow);

    // "Data Contrast/Screen Display" twice returns t13 to its first value.
    const int t13 = m_profile->GetInt("Toolbar", "t13", 1);
    ASSERT_TRUE(f.ExecuteCommand(ID_TOOLBAR_CONTRAST_SCREEN));
    EXPECT_EQ(m_profile->GetInt("Toolbar", "t13", 1), t13 ? 0 : 1);
    EXPECT_EQ(f.UpdateCommand(ID_TOOLBAR_CONTRAST_SCREEN).IsChecked(), t13 == 0);
    ASSERT_TRUE(f.ExecuteCommand(ID_TOOLBAR_CONTRAST_SCREEN));
    EXPECT_EQ(m_profile->GetInt("Toolbar", "t13", 1), t13);
}

TEST_F(FrameMenusGuiTest, InstalledLanguagesStandBeforeEnglishGreyAndWithWholeIds)
{
    plat::CCommandTarget app;  // the application takes the three fixed languages
    for (unsigned id : {33082u, 33083u, 33084u})
        app.OnCommand(id, [] {});
    CMainFrame& f = MakeFrameWith([](CMainFrameSetup& s) {
        s.menus.language = 3;
        s.menus.languages = {{"Deutsch", "Francais", "Italiano"}, {"german.dll", "french.dll", "italian.dll"},
                             "french.dll"};
    });
    f.SetApplicationTarget(&app);
    ASSERT_NE(f.NewDocument(), nullptr);
    f.UpdateCommandStates();
    QMenu* language = f.findChild<QMenu*>("LanguageMenu");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(Texts(language), (QStringList{"Chinese(Si)", "Chinese(Tr)", "Deutsch~", "Francais*~", "Italiano~",
                                            "English"}));
    std::vector<unsigned> ids;
    for (QAction* a : language->actions())
        ids.push_back(a->data().toUInt());
    EXPECT_EQ(ids, (std::vector<unsigned>{33082, 33083, 200000, 200001, 200002, 33084}));
    EXPECT_FALSE(f.ExecuteCommand(200001));
    m_frame.reset();  // before the application target goes
}

}  // namespace frametest
