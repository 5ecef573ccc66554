// The layout check on small windows made to show each fault it must find, and the ones it
// must leave alone.
#include "layout_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using velmora_test::CheckLayout;

// Searches by substring, so a case can give only the start of a fault and need not know any pixel
// figures that follow it. An empty list gives false, so an EXPECT_FALSE on it also passes when
// nothing at all was found.
bool Lists(const std::vector<std::string>& faults, const std::string& part)
{
    for (const std::string& f : faults)
        if (f.find(part) != std::string::npos)
            return true;
    return false;
}

// Makes a child of parent, which owns and deletes it, so callers may drop the returned pointer. No
// layout is involved: the rectangle given is kept as it is, in the parent's coordinates. The
// object name is what the expected faults later call the control by.
template <class T>
T* Place(QWidget& parent, const char* name, const QString& text, QRect at)
{
    auto* w = new T(&parent);
    w->setObjectName(QString::fromLatin1(name));
    // Neither QComboBox nor QGroupBox has a setText, so the branches must be chosen at compile
    // time; a plain if would not build for them. The first item added to an empty combo box
    // becomes its current one, and so the text it shows.
    if constexpr (std::is_same_v<T, QComboBox>)
        w->addItem(text);
    else if constexpr (std::is_same_v<T, QGroupBox>)
        w->setTitle(text);
    else
        w->setText(text);
    w->setGeometry(at);
    return w;
}

TEST(LayoutCheck, FindsCutTextsInEachKindOfControlAndPassesTheRoomyOnes)
{
    const QString longText = QStringLiteral("Waveform Background Colour");
    struct Case {
        const char* kind;
        std::function<QWidget*(QWidget&, const char*, const QString&, QRect)> make;
    };
    // Each entry is the Place made for one class; std::function turns its T* into the QWidget*
    // that the table needs.
    const Case cases[] = {
        {"label", Place<QLabel>},     {"button", Place<QPushButton>}, {"check", Place<QCheckBox>},
        {"combo", Place<QComboBox>},  {"edit", Place<QLineEdit>},     {"group", Place<QGroupBox>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget window;
        window.resize(600, 200);
        // The same text gets 60 pixels here and 500 in the roomy control. The two lie apart (y 10
        // to 39 and 80 to 119), so no overlap between them can be reported.
        c.make(window, "narrow", longText, QRect(10, 10, 60, 30));
        c.make(window, "roomy", longText, QRect(10, 80, 500, 40));
        const std::vector<std::string> faults = CheckLayout(window, "Test window");
        // Either wording is accepted, since a group box has a title where the other kinds have a
        // text.
        EXPECT_TRUE(Lists(faults, "Test window: narrow \"Waveform Background Colour\": text")
                    || Lists(faults, "Test window: narrow \"Waveform Background Colour\": title"))
            << (faults.empty() ? "no fault" : faults.front());
        EXPECT_FALSE(Lists(faults, "roomy")) << faults.back();
    }
}

TEST(LayoutCheck, FindsTextCutAtTheBottomAndControlsPastTheWindowsEdge)
{
    QWidget window;
    window.resize(200, 100);
    // Wide enough for its one character but only 6 pixels high, so the fault can come from the
    // height alone.
    Place<QPushButton>(window, "flat", QStringLiteral("+"), QRect(10, 10, 40, 6));
    // Ends at 150 + 40 = 190 of 200 pixels across, but at 80 + 40 = 120 of 100 down, so only the
    // bottom edge cuts it.
    Place<QPushButton>(window, "past", QStringLiteral("-"), QRect(150, 80, 40, 40));
    const std::vector<std::string> faults = CheckLayout(window, "W");
    EXPECT_TRUE(Lists(faults, "W: flat \"+\": text \"+\" needs")) << faults.size();
    EXPECT_TRUE(Lists(faults, "W: past \"-\": cut by the edge"));
}

TEST(LayoutCheck, FindsOverlapsButLetsGroupBoxesHoldTheirControlsAndAllowedPairs)
{
    QWidget window;
    window.resize(400, 300);
    Place<QGroupBox>(window, "group", QStringLiteral("Mode"), QRect(5, 5, 200, 100));
    Place<QCheckBox>(window, "inside", QStringLiteral("Auto"), QRect(15, 30, 100, 24));
    Place<QLabel>(window, "digits", QStringLiteral("123.456"), QRect(10, 150, 100, 24));
    // Starts at x 90 while the digits reach to 109, so the two share 20 columns.
    Place<QPushButton>(window, "arrow", QStringLiteral("v"), QRect(90, 150, 30, 24));
    Place<QLabel>(window, "marker", QStringLiteral("T"), QRect(250, 150, 20, 24));
    auto* graph = new QPlainTextEdit(&window);
    graph->setObjectName(QStringLiteral("graph"));
    graph->setGeometry(200, 140, 150, 100);
    // Hidden controls do not count.
    Place<QPushButton>(window, "hidden", QStringLiteral("x"), QRect(15, 30, 40, 24))->hide();

    const std::vector<std::string> faults = CheckLayout(window, "Pane");
    ASSERT_EQ(faults.size(), 2u) << faults.front();
    EXPECT_TRUE(Lists(faults, "Pane: digits \"123.456\": overlaps arrow \"v\""));
    // Which of the two controls is named first is left open.
    EXPECT_TRUE(Lists(faults, "marker \"T\": overlaps graph") || Lists(faults, "graph: overlaps marker \"T\""));

    velmora_test::LayoutAllowances allowed;
    allowed.overlaps.push_back({"Pane", "marker", "graph", "the marker is dragged over the graph"});
    const std::vector<std::string> left = CheckLayout(window, "Pane", allowed);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(Lists(left, "digits"));
    // An allowance counts only for the window it names, so the digits fault stays.
    allowed.overlaps.push_back({"Other", "digits", "arrow", "another window"});
    EXPECT_EQ(CheckLayout(window, "Pane", allowed).size(), 1u);

    // Patterns: "*" for any characters in names, texts and windows, "[...]" for one of a set
    // in names and texts, "class:" for a class; window names keep their "[en]" as it is.
    velmora_test::LayoutAllowances patterns;
    // The second pattern fits the label's text, not its name: "1" from the set, "23" for the star,
    // then ".456". That allows the digits pair and leaves the marker on the graph as the one
    // fault.
    patterns.overlaps.push_back({"Pa*", "[1-9]*.456", "class:QPushButton", "read-out under its button"});
    patterns.overlaps.push_back({"*[en]", "mark*", "gr?ph", "no match: \"?\" is not special"});
    EXPECT_EQ(CheckLayout(window, "Pane", patterns).size(), 1u);
    EXPECT_EQ(CheckLayout(window, "Pane/1 [en]", patterns).size(), 1u);
    // With "gr*" in place of "gr?ph" the marker pair is allowed too, while "Pa*" still covers the
    // digits pair in this longer window name, so nothing is left.
    patterns.overlaps.push_back({"*[en]", "mark*", "gr*", "the marker on the graph"});
    EXPECT_TRUE(CheckLayout(window, "Pane/1 [en]", patterns).empty());
    // The window name ends in "[de]", so the marker's allowance no longer applies and its fault
    // returns.
    EXPECT_EQ(CheckLayout(window, "Pane [de]", patterns).size(), 1u);
}

TEST(LayoutCheck, ChecksEveryPageOfATabWidgetAndTurnsBackToTheShownOne)
{
    QWidget window;
    window.resize(400, 300);
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 400, 300);
    for (const char* name : {"first", "second", "third"}) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        Place<QLabel>(*page, name, QStringLiteral("A heading much wider than its label"), QRect(5, 5, 300, 30));
        tabs->addTab(page, QString::fromLatin1(name));
    }
    // Narrows the label of the last page only, and the next line shows the middle page, so the
    // fault can be found only by looking at pages that are not in front.
    tabs->widget(2)->findChild<QLabel*>()->setGeometry(5, 5, 40, 30);
    tabs->setCurrentIndex(1);
    const std::vector<std::string> faults = CheckLayout(window, "Sheet");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(Lists(faults, "Sheet: third \"A heading"));
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST(LayoutCheck, FindsAWindowThatLeavesTheScreensAvailableArea)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect at;
        bool leaves;
    };
    // QRect's right() and bottom() are the last pixel inside. The third case therefore ends 199
    // pixels past the right edge (-100 + 299), the fourth 49 past the bottom. The second and last
    // cases mark the limit: an exact fit passes, one pixel more does not.
    const Case cases[] = {
        {"inside", QRect(available.topLeft() + QPoint(10, 10), QSize(200, 100)), false},
        {"filling the area", available, false},
        {"past the right edge", QRect(available.right() - 100, available.top() + 10, 300, 100), true},
        {"past the bottom", QRect(available.left() + 10, available.bottom() - 50, 200, 100), true},
        {"above the top", QRect(available.left() + 10, available.top() - 20, 200, 100), true},
        {"larger than the area", QRect(available.topLeft(), available.size() + QSize(1, 0)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is placed so that its frame covers the case's rectangle.
        QWidget window;
        window.setGeometry(c.at);
        window.show();
        QApplication::processEvents();
        const QRect g = window.geometry(), f = window.frameGeometry();
        // setGeometry places the window without its frame, whose size is known only once the
        // window is shown. Each side is therefore moved in by the frame's width there: with a
        // title bar of 20 pixels the top goes down by 20. Without a frame nothing changes.
        window.setGeometry(c.at.adjusted(g.left() - f.left(), g.top() - f.top(), g.right() - f.right(),
                                         g.bottom() - f.bottom()));
        QApplication::processEvents();
        const std::vector<std::string> faults = velmora_test::CheckOnScreen(window, "Dialog");
        EXPECT_EQ(!faults.empty(), c.leaves) << (faults.empty() ? std::string("no fault") : faults.front());
        // An empty list has already failed the line above; the guard keeps front() from being
        // called on it. rfind from position 0 gives 0 only when the fault starts with the words.
        if (c.leaves && !faults.empty()) {
            EXPECT_EQ(faults.front().rfind("Dialog: leaves the screen's available area", 0), 0u) << faults.front();
        }
    }
}

}  // namespace
