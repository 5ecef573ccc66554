// The main window and the windows it opens on the screens a person has: the program's window
// tests run on two screens side by side, 1600 x 1000 (the main one) and 1024 x 768. The first
// start fills most of the main screen with the frame on it; the size and place are kept across
// the language restart as across File > Exit; every dialog the menus open, and the Select Bar
// dialogs of the header boxes, open wholly inside the screen they open on; with three panels
// docked the document windows and the panels keep a usable height.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "frame_document.h"
#include "language.h"
#include "layout_check.h"
#include "list_split_frame.h"
#include "list_top_pane.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "select_bar_dialog.h"
#include "select_bar_pair_dialog.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;

const QRect kMainScreen(0, 0, 1600, 1000);
const QRect kSmallScreen(1600, 0, 1024, 768);

// Before the application starts (the test main keeps a platform already chosen): the offscreen
// platform with the two screens.
const bool kTwoScreens = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return false;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-screens-" + std::to_string(::getpid()) + ".json")).string();
    std::ofstream out(path);
    auto screen = [](const char* name, const QRect& r) {
        return std::string("{\"name\": \"") + name + "\", \"x\": " + std::to_string(r.x()) + ", \"y\": " +
               std::to_string(r.y()) + ", \"width\": " + std::to_string(r.width()) + ", \"height\": " +
               std::to_string(r.height()) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
    };
    out << "{\"screens\": [" << screen("Main", kMainScreen) << ", " << screen("Small", kSmallScreen) << "]}\n";
    out.close();
    static const std::string kept = path;
    std::atexit([] { std::remove(kept.c_str()); });
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(path));
    return true;
}();

bool HasBothScreens()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.size() == 2 && screens[0]->geometry() == kMainScreen && screens[1]->geometry() == kSmallScreen;
}

class Screens : public ProgramRoad {
protected:
    void SetUp() override
    {
        // A first start: no place kept from an earlier one.
        plat::CProfile profile;
        for (const char* key : {"Left", "Top", "Width", "Height"})
            profile.DeleteValue(kWindowSizeSection, key);
        ProgramRoad::SetUp();
        if (!HasBothScreens())
            GTEST_SKIP() << "needs the offscreen platform with the two screens";
    }
    // The next case starts as a person's first start does, in English.
    void TearDown() override
    {
        ProgramRoad::TearDown();
        plat::CProfile profile;
        profile.WriteInt(kLanguagesSection, kLanguageKey, 0);
        for (const char* key : {"Left", "Top", "Width", "Height"})
            profile.DeleteValue(kWindowSizeSection, key);
        // The file choosers keep their own sizes (their side bar's too) from the small screen.
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    }
};

// What the place and size of the frame are, with its title bar: the frame's top-left corner and
// the window's size.
QRect Placement(const QWidget& frame) { return QRect(frame.frameGeometry().topLeft(), frame.size()); }

TEST_F(Screens, TheFirstStartFillsMostOfTheMainScreenWithTheWholeFrameOnIt)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = Frame().frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GE(frame.width(), available.width() * 3 / 4);
    EXPECT_GE(frame.height(), available.height() * 3 / 4);
    EXPECT_TRUE(velmora_test::CheckOnScreen(Frame(), "Main window").empty());
}

TEST_F(Screens, ThePlaceAndSizeAreKeptAcrossTheLanguageRestartAsAcrossExit)
{
    struct Road {
        const char* what;
        unsigned command;  // Chinese(Si) of the Language menu, or Exit
    };
    const Road roads[] = {{"language restart", 33082}, {"File > Exit", 57665}};
    bool ended = false;
    std::string started;
    m_terminate = [&](int) { ended = true; };
    m_startProcess = [&](const std::string& program) {
        started = program;
        return true;
    };
    int step = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ended = false;
        started.clear();
        const QRect wanted(QPoint(60 + 40 * step, 50 + 30 * step), QSize(1100 - 100 * step, 700 - 50 * step));
        ++step;
        Frame().resize(wanted.size());
        Frame().move(wanted.topLeft());
        QApplication::processEvents();
        ASSERT_EQ(Placement(Frame()), wanted);
        ASSERT_TRUE(Trigger(road.command));
        QApplication::processEvents();
        if (road.command == 33082) {
            // The program has started its successor and ends here, its window still open.
            ASSERT_TRUE(ended);
            EXPECT_FALSE(started.empty());
        }
        ASSERT_TRUE(Restart());
        EXPECT_EQ(Placement(Frame()), wanted);
    }
}

// The dialogs and windows of a document's menus.
struct ScreenCommand {
    unsigned id;
    const char* what;
    bool modal;
};
const ScreenCommand kScreenCommands[] = {
    {32798, "Sampling Setup", true},      {32773, "Channels Setup", true},
    {32934, "Signal Filter Setup", true}, {32783, "Color", true},
    {32810, "Bus Trigger Setup", true},   {32857, "Channel Trigger Setup", true},
    {32897, "Trigger Property", true},    {33120, "Noise Filter", true},
    {33069, "Go To More", true},          {33063, "Add Bar", true},
    {33070, "Delete Bar", true},          {32969, "Customize", true},
    {33116, "Color Setting", true},       {33075, "Bus Property", true},
    {33216, "DSO-stacked Settings", true}, {33212, "Logic Mode", true},
    {33213, "Frequency Mode", true},      {33030, "Export Waveform", true},
    {33135, "Export Packet List", true},  {57604, "Save As", true},
    {57606, "Print Setup", true},         {32961, "Debug Parameters", true},
    {32970, "Debug Ram Data", true},      {33080, "Pulse Width Trigger Module", true},
    {33158, "Data Contrast", false},      {32799, "Find Data Value", false},
    {33164, "Find Pulse Width", false},   {33161, "Memory Analyzer", false},
    {33126, "Bus Packet List", false},    {33088, "Statistics Window", false},
};

TEST_F(Screens, EveryDialogOfTheMenusAndTheSelectBarDialogsOpenInsideTheScreen)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<int> channels;
    for (int c = 0; c < 8; ++c)
        channels.push_back(c);
    CBusDataItem* bus = GroupChannels(channels);
    ASSERT_NE(bus, nullptr);
    const int busRow = RowOfBus(doc->GetDoc(), bus);
    ASSERT_TRUE(RunSingle());
    std::vector<std::string> faults;
    auto check = [&](const QWidget& w, const std::string& name) {
        for (std::string& f : velmora_test::CheckOnScreen(w, name))
            faults.push_back(std::move(f));
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect available = screen->availableGeometry();
        const std::string on = " on " + std::to_string(available.width()) + "x" + std::to_string(available.height());
        // The frame as the first start places it on that screen.
        const QRect place = FirstStartWindowRect(available);
        Frame().resize(place.size());
        Frame().move(place.topLeft());
        QApplication::processEvents();
        ASSERT_EQ(Frame().screen(), screen);
        for (const ScreenCommand& c : kScreenCommands) {
            SCOPED_TRACE(c.what);
            RoadWatchdog watchdog(15000, c.what);
            ASSERT_TRUE(ClickRow(busRow));
            Frame().UpdateCommandStates();
            QAction* a = ActionOf(c.id);
            if (!a || !a->isEnabled())
                continue;  // not offered for this document
            if (c.modal) {
                auto answer = velmora_test::AnswerModal<QWidget>([&](QWidget& w) {
                    check(w, c.what + on);
                    if (auto* d = qobject_cast<QDialog*>(&w))
                        d->reject();
                    else
                        w.close();
                }, 3000);
                ASSERT_TRUE(Trigger(c.id));
                ASSERT_TRUE(plat::WaitPumping([&] { return !QApplication::activeModalWidget(); }, 5000));
                EXPECT_TRUE(answer.Answered());
            } else {
                const QWidgetList before = QApplication::topLevelWidgets();
                ASSERT_TRUE(Trigger(c.id));
                QApplication::processEvents();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (before.contains(w) || !w->isVisible() || w == &Frame())
                        continue;
                    check(*w, c.what + on);
                    w->close();
                }
                if (a->isCheckable() && a->isChecked())
                    Trigger(c.id);
            }
            EXPECT_EQ(velmora_test::CloseAllModalWindows(), 0);
        }
        // The listing's header boxes open the Select Bar dialogs at the click: the rightmost
        // point of each box, near the screen's right edge.
        ASSERT_NE(OpenListing(), nullptr);
        QApplication::processEvents();
        for (int box = 1; box <= 5; ++box) {
            SCOPED_TRACE(box);
            QApplication::processEvents();
            QPoint at = ListTopBoxPoint(box);
            ASSERT_GE(at.x(), 0);
            CListTopPane* top = ListWindow()->TopPane();
            while (top->BoxAt(at.x() + 4, at.y()) == box)
                at.rx() += 1;
            const std::string name = "Select Bar of box " + std::to_string(box) + on;
            if (top->BoxAt(at.x(), at.y()) != box)
                continue;  // the narrow pane leaves the box no room to be clicked
            auto answer = box <= 2 ? velmora_test::AnswerModal<CSelectBarDlg>([&](CSelectBarDlg& d) {
                check(d, name);
                d.reject();
            })
                                   : velmora_test::AnswerModal<CSelectBarPairDlg>([&](CSelectBarPairDlg& d) {
                                         check(d, name);
                                         d.reject();
                                     });
            ClickListTop(at);
            ASSERT_TRUE(plat::WaitPumping([&] { return answer.Answered() && !QApplication::activeModalWidget(); }, 5000));
        }
        ListWindow()->close();
        QApplication::processEvents();
    }
    velmora_test::ExpectNoLayoutFaults(faults);
}

TEST_F(Screens, WithThePacketListStatisticsAndMemoryAnalyzerDockedEveryPaneKeepsAUsableHeight)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CBusDataItem* bus = GroupChannels({0, 1, 2, 3});
    ASSERT_NE(bus, nullptr);
    ASSERT_TRUE(RunSingle());
    // The frame as the first start places it on the small screen.
    const QRect place = FirstStartWindowRect(kSmallScreen);
    Frame().resize(place.size());
    Frame().move(place.topLeft());
    ASSERT_NE(OpenListing(), nullptr);
    for (unsigned command : {33126u, 33088u, 33161u}) {  // packet list, statistics, memory analyzer
        ASSERT_TRUE(Trigger(command)) << command;
        QApplication::processEvents();
    }
    QApplication::processEvents();
    CListSplitFrame* listing = ListWindow();
    ASSERT_NE(listing, nullptr);
    // The listing shows its header band, its column heads and rows; each panel its caption and
    // a few lines.
    EXPECT_GE(listing->height(), kUsableDocumentHeight) << "the listing is squeezed to " << listing->height();
    for (const char* name : {"PacketListBar", "StatisticsBar", "MemoryAnalyzerBar"}) {
        SCOPED_TRACE(name);
        QWidget* bar = Frame().findChild<QWidget*>(name);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GE(bar->height(), kUsablePanelHeight);
    }
    // All of it inside the small screen.
    EXPECT_TRUE(velmora_test::CheckOnScreen(Frame(), "Main window").empty())
        << velmora_test::CheckOnScreen(Frame(), "Main window").front();
}

}  // namespace
}  // namespace velmora_road
