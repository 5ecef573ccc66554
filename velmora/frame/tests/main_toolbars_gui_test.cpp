// The main window's fourteen toolbars: the two rows, the boxes' lists, the
// labels, button states from the command router and the visibility switches.
#include "frame_fixture.h"
#include "main_toolbars.h"
#include "model_options_image.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

#include <map>

namespace frametest {

namespace {

// Toolbar titles of a row, by their place on the screen (left to right), visible ones only.
std::vector<std::string> RowTitles(CMainFrame& f, int row)
{
    // Two passes are made: the first collects the different top edges of the docked bars, which
    // are the rows from top to bottom, and the second takes the bars whose top edge is that of the
    // wanted row.
    std::vector<std::pair<int, std::string>> bars;
    std::vector<int> rowsY;
    for (int i = 0; i < kMainToolbarCount; ++i) {
        QToolBar* bar = f.Toolbars().Toolbar(i);
        if (bar->isVisible() && !bar->isFloating() && f.toolBarArea(bar) == Qt::TopToolBarArea)
            rowsY.push_back(bar->geometry().top());
    }
    std::sort(rowsY.begin(), rowsY.end());
    // unique removes only neighbouring duplicates, so it relies on the sort above; one entry is
    // left for each row.
    rowsY.erase(std::unique(rowsY.begin(), rowsY.end()), rowsY.end());
    // A row that does not exist gives an empty list, so the comparison in the test fails cleanly
    // instead of reading past the end.
    if (row >= static_cast<int>(rowsY.size()))
        return {};
    for (int i = 0; i < kMainToolbarCount; ++i) {
        QToolBar* bar = f.Toolbars().Toolbar(i);
        if (bar->isVisible() && !bar->isFloating() && bar->geometry().top() == rowsY[static_cast<size_t>(row)])
            bars.emplace_back(bar->geometry().left(), bar->windowTitle().toStdString());
    }
    // Pairs sort by their first part, the left edge, which puts the titles in screen order.
    std::sort(bars.begin(), bars.end());
    std::vector<std::string> out;
    for (auto& b : bars)
        out.push_back(b.second);
    return out;
}

std::vector<std::string> Items(QComboBox* box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i).toStdString());
    return out;
}

// The two rows name thirteen of the fourteen toolbars; "Font Size" is missing because a fresh
// profile hides it.
const std::vector<std::string> kRow1 = {"Standard", "Trigger", "Run/Stop", "Sampling", "Trigger Content Set",
                                        "Data Contrast/Screen Display"};
const std::vector<std::string> kRow2 = {"Windows", "Mouse Pattern", "Zoom", "Data", "Height", "Display Mode",
                                        "Trigger Delay"};

}  // namespace

// Adds nothing to the fixture, but gives the toolbar tests a suite name of their own.
class ToolbarFrameTest : public MainFrameTest {};

// Pixels a picture draws (not transparent).
int DrawnPixels(const QImage& image)
{
    int n = 0;
    // One fixed format with an alpha channel makes the count independent of how the picture is
    // stored; a pixel counts as soon as its alpha is above 0.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            n += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

TEST_F(ToolbarFrameTest, EveryButtonAndMenuItemShowsAPictureOfItsOwnAlsoAtTwiceTheSize)
{
    CMainFrame& f = MakeFrame();
    // The key is the picture's pixel data as hex text, so two buttons meet in the map exactly when
    // their pictures are equal pixel by pixel.
    std::map<QString, std::pair<QString, QImage>> byPicture;  // picture bytes -> button, picture
    int buttons = 0;
    for (int i = 0; i < kMainToolbarCount; ++i) {
        CTrueColorToolBar* bar = f.Toolbars().Toolbar(i);
        // The toolbar keeps a normal and a double-size list of pictures; equal lengths mean that
        // no button lacks its large one.
        EXPECT_EQ(bar->Images2x(CTrueColorToolBar::kNormalImages).size(),
                  bar->Images(CTrueColorToolBar::kNormalImages).size())
            << bar->windowTitle().toStdString();
        for (QAction* a : bar->actions()) {
            // Separators, embedded boxes or labels and entries without text have no picture to
            // check.
            if (a->isSeparator() || qobject_cast<QWidgetAction*>(a) || a->text().trimmed().isEmpty())
                continue;
            SCOPED_TRACE(bar->windowTitle().toStdString() + " / " + a->text().toStdString());
            ++buttons;
            // The last argument is the device pixel ratio: the same 16 x 16 icon gives 16 pixels
            // at 1.0 and 32 pixels at 2.0.
            const QPixmap small = a->icon().pixmap(QSize(16, 16), 1.0);
            const QPixmap large = a->icon().pixmap(QSize(16, 16), 2.0);
            ASSERT_EQ(small.width(), 16);
            EXPECT_EQ(large.size(), small.size() * 2) << "drawn at twice the size, not enlarged";
            EXPECT_NE(large.toImage(), small.toImage().scaled(small.size() * 2)) << "not the small one enlarged";
            // At least 12 of the 256 pixels must be drawn, which rules out blank pictures.
            EXPECT_GE(DrawnPixels(small.toImage()), 12);
            // Two commands never share a picture (the Up / Next pairs of the boxes are one pair).
            const QImage image = small.toImage().convertToFormat(QImage::Format_ARGB32);
            const QString key = QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), static_cast<int>(image.sizeInBytes()))
                    .toHex());
            // emplace leaves an existing entry alone and reports it through the second value, so
            // the first button with a picture stays the reference. A later one may share it only
            // if its text is the same.
            const auto [it, fresh] = byPicture.emplace(key, std::make_pair(a->text(), image));
            if (!fresh) {
                EXPECT_EQ(it->second.first, a->text()) << "has the picture of another command";
            }
        }
    }
    // Without a lower bound the test would also pass if the loops had found no buttons at all.
    EXPECT_GE(buttons, 40);

    // The menus' pictures: every item that shows one has it at both sizes.
    int pictured = 0;
    // A std::function is used because the lambda calls itself for submenus. An entry that opens a
    // submenu is still checked for its own picture after the submenu has been walked.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            if (a->icon().isNull())
                continue;
            ++pictured;
            SCOPED_TRACE(a->text().toStdString());
            EXPECT_EQ(a->icon().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
            EXPECT_GE(DrawnPixels(a->icon().pixmap(QSize(16, 16), 1.0).toImage()), 12);
        }
    };
    for (QAction* top : f.menuBar()->actions())
        if (top->menu())
            walk(top->menu());
    EXPECT_GE(pictured, 2);
}

TEST_F(ToolbarFrameTest, TwoFixedRowsComeBackAfterAResizeAndAfterFloating)
{
    CMainFrame& f = MakeFrame();
    // The width is set first because the rows depend on the room there is; the short wait lets the
    // resize and the new layout be handled before places are read.
    f.resize(1600, 700);
    QTest::qWait(50);
    EXPECT_EQ(RowTitles(f, 0), kRow1);
    EXPECT_EQ(RowTitles(f, 1), kRow2);
    EXPECT_FALSE(f.Toolbars().Toolbar(kTbFontSize)->isVisible()) << "Font Size is hidden on a fresh profile";

    // The user moves "Zoom" to the left edge and floats "Data"; the next resize puts both back.
    f.addToolBar(Qt::LeftToolBarArea, f.Toolbars().Toolbar(kTbZoom));
    QToolBar* data = f.Toolbars().Toolbar(kTbData);
    // Floating is imitated by hand: the bar is taken out of the layout and then given tool window
    // flags, which makes it a window of its own.
    f.removeToolBar(data);
    data->setParent(&f, Qt::Tool | Qt::FramelessWindowHint);
    data->show();
    QTest::qWait(20);
    // Makes sure that the move really happened; otherwise the check after the resize would prove
    // nothing.
    ASSERT_NE(f.toolBarArea(f.Toolbars().Toolbar(kTbZoom)), Qt::TopToolBarArea);
    // The size must differ from the one before, or no resize event would come and the bars would
    // stay where the user put them.
    f.resize(1500, 650);
    QTest::qWait(50);
    EXPECT_EQ(RowTitles(f, 0), kRow1);
    EXPECT_EQ(RowTitles(f, 1), kRow2);
    // A docked bar is a child of the frame and no longer a window.
    EXPECT_FALSE(data->isWindow());
}

TEST_F(ToolbarFrameTest, BoxesListsAndLabelsOfTheKnownModel)
{
    // Both values are outside what their boxes accept, and they are written before the frame reads
    // them. The boxes must fall back to 18 and 12 and not show the stored numbers.
    m_profile->WriteInt("Setting", "ItemHeight", 200);
    m_profile->WriteInt("Setting", "FontSize", 0);
    CMainFrame& f = MakeFrame();
    CMainToolbars& t = f.Toolbars();
    EXPECT_EQ(Items(t.RamSizeBox()), (std::vector<std::string>{"2K", "16K", "32K", "64K", "128K", "256K"}));
    // No document is open yet, so the RAM size and rate boxes have their lists but nothing chosen.
    EXPECT_EQ(t.RamSizeBox()->currentIndex(), -1);
    EXPECT_EQ(t.RateBox()->count(), 18);
    EXPECT_EQ(t.RateBox()->itemText(17), "200MHz");
    EXPECT_EQ(t.RateBox()->currentText(), "");
    EXPECT_EQ(Items(t.TriggerPosBox()).front(), "0%");
    EXPECT_EQ(Items(t.TriggerPosBox()).back(), "100%");
    EXPECT_EQ(t.TriggerPosBox()->currentText(), "50%");
    EXPECT_EQ(Items(t.TriggerPageBox()), (std::vector<std::string>{"1", "2", "3", "4", "5", "10", "15"}));
    EXPECT_EQ(t.TriggerCountBox()->count(), 8);
    EXPECT_EQ(t.HeightBox()->count(), 14);
    EXPECT_EQ(t.HeightBox()->currentText(), "18") << "a stored 200 is out of range";
    EXPECT_EQ(t.FontSizeBox()->count(), 14);
    EXPECT_EQ(t.FontSizeBox()->currentText(), "12");
    EXPECT_EQ(t.ZoomBox()->count(), 0);
    const std::pair<unsigned, const char*> labels[] = {{ID_PAGE_LABEL, "Page"}, {ID_COUNT_LABEL, " Count"},
                                                      {ID_TRIGGER_DELAY_LABEL, "Trigger Delay"},
                                                      {ID_HEIGHT_LABEL, "Height"}, {ID_FONT_SIZE_LABEL, "Font Size"}};
    for (const auto& [id, text] : labels) {
        ASSERT_NE(t.Label(id), nullptr) << id;
        EXPECT_EQ(t.Label(id)->GetWindowText(), text);
        // The label must be at least as wide as its text, or the text would be cut off on the
        // toolbar.
        EXPECT_GE(t.Label(id)->width(), t.Label(id)->TextWidth()) << text;
    }
    // Every button shows its picture.
    for (QAction* a : t.Toolbar(kTbStandard)->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
}

TEST_F(ToolbarFrameTest, ShortTriggerListAndStackedUnitsLeaveOutEntries)
{
    // The options have to be replaced before MakeFrame, as the lists are checked right after it.
    // With these, positions run from 10% to 90% instead of 0% to 100%, and the page list has four
    // entries instead of seven.
    m_options = velmora_test::MakeOptions({{10, 0}}, {{0, 4}, {4, 180}});
    CMainFrame& f = MakeFrame();
    CMainToolbars& t = f.Toolbars();
    EXPECT_EQ(Items(t.TriggerPosBox()).front(), "10%");
    EXPECT_EQ(Items(t.TriggerPosBox()).back(), "90%");
    EXPECT_EQ(t.TriggerPosBox()->currentText(), "50%");
    EXPECT_EQ(t.TriggerPageBox()->count(), 4);

    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    // Changing the parameter alone does not touch the boxes; UpdateRateList fills the RAM list
    // again from the active document, leaving out or restoring 256K.
    doc->GetDoc().GetParam().GetStackedUnits().m_bEnabled = 1;
    f.UpdateRateList();
    EXPECT_EQ(Items(t.RamSizeBox()).back(), "128K") << "no 256K with stacked units";
    doc->GetDoc().GetParam().GetStackedUnits().m_bEnabled = 0;
    f.UpdateRateList();
    EXPECT_EQ(Items(t.RamSizeBox()).back(), "256K");
    // Refilling must not lose the choice: the box shows the document's own RAM size index again.
    EXPECT_EQ(t.RamSizeBox()->currentIndex(), doc->GetDoc().GetParam().GetRamSizeIndex());
}

TEST_F(ToolbarFrameTest, ButtonStatesComeFromTheCommandRouter)
{
    CMainFrame& f = MakeFrame();
    ASSERT_NE(f.NewDocument(), nullptr);
    f.UpdateCommandStates();
    // An action carries its command id as its data, which makes it possible to find a button
    // without relying on its text or place. The result is null if the bar has no such button.
    auto buttonOf = [&](int bar, unsigned id) -> QAction* {
        for (QAction* a : f.Toolbars().Toolbar(bar)->actions())
            if (a->data().toUInt() == id)
                return a;
        return nullptr;
    };
    ASSERT_NE(buttonOf(kTbRunStop, ID_SINGLE_RUN), nullptr);
    EXPECT_TRUE(buttonOf(kTbRunStop, ID_SINGLE_RUN)->isEnabled());
    EXPECT_FALSE(buttonOf(kTbRunStop, ID_STOP)->isEnabled());
    EXPECT_TRUE(buttonOf(kTbStandard, ID_FILE_NEW)->isEnabled());
    ASSERT_NE(buttonOf(kTbTriggerDelay, ID_NO_COMMAND), nullptr);
    EXPECT_FALSE(buttonOf(kTbTriggerDelay, ID_NO_COMMAND)->isEnabled()) << "33078 has no handler";
    EXPECT_FALSE(buttonOf(kTbFontSize, ID_NO_COMMAND)->isEnabled());
}

TEST_F(ToolbarFrameTest, ToolbarMenuTogglesTheStoredKeyAndTheToolbar)
{
    CMainFrame& f = MakeFrame();
    // The menu lists the toolbars in index order, so entry 12 belongs to the key t12 and to
    // kTbFontSize.
    QMenu* menu = f.Toolbars().ToolbarMenu();
    f.UpdateCommandStates();
    ASSERT_EQ(menu->actions().size(), 14);
    EXPECT_EQ(menu->actions()[12]->text(), "Font Size");
    EXPECT_FALSE(menu->actions()[12]->isChecked());
    EXPECT_TRUE(menu->actions()[0]->isChecked());

    // Font Size on, then off again: the key is back to hidden.
    menu->actions()[12]->trigger();
    // The key holds 1 for shown and 0 for hidden. The default of -1 differs from both, so a key
    // that was never written would fail the check.
    EXPECT_EQ(m_profile->GetInt("Toolbar", "t12", -1), 1);
    EXPECT_TRUE(f.Toolbars().Toolbar(kTbFontSize)->isVisible());
    EXPECT_TRUE(menu->actions()[12]->isChecked());
    menu->actions()[12]->trigger();
    EXPECT_EQ(m_profile->GetInt("Toolbar", "t12", -1), 0);
    EXPECT_FALSE(f.Toolbars().Toolbar(kTbFontSize)->isVisible());

    // "Standard" off through its command; the next start keeps it hidden.
    EXPECT_TRUE(f.ExecuteCommand(ID_TOOLBAR_TOGGLE_FIRST));
    EXPECT_FALSE(f.Toolbars().Toolbar(kTbStandard)->isVisible());
    EXPECT_TRUE(f.ExecuteCommand(ID_TOOLBAR_CONTRAST_SCREEN));
    EXPECT_EQ(m_profile->GetInt("Toolbar", "t13", -1), 0);
    // The first frame must be gone before the second is made, so that the new one starts from the
    // profile alone. The reference f is not valid after this line.
    m_frame.reset();
    CMainFrame& again = MakeFrame();
    EXPECT_FALSE(again.Toolbars().Toolbar(kTbStandard)->isVisible());
    EXPECT_FALSE(again.Toolbars().Toolbar(kTbContrastScreen)->isVisible());
    EXPECT_TRUE(again.Toolbars().Toolbar(kTbTrigger)->isVisible());
}

TEST_F(ToolbarFrameTest, WaveWindowAndRunRoadWriteTheRealBoxes)
{
    CMainFrame& f = MakeFrame();
    // Index 3 counts from 0 in the list 2K, 16K, 32K, 64K and so on, which gives 64K.
    f.SetRamSizeIndex(3);
    EXPECT_EQ(f.Toolbars().RamSizeBox()->currentText(), "64K");
    EXPECT_TRUE(f.RamSizeBoxHasSelection());
    f.SetRateText("25KHz");
    EXPECT_EQ(f.Toolbars().RateBox()->currentText(), "25KHz");
    // The index picks an entry when it is in the list: entry 5 of 1, 2, 3, 4, 5, 10, 15 is 10.
    // With an index of -1, as for the count below, the given text is shown instead.
    f.SetTriggerPageChoice(5, "");
    EXPECT_EQ(f.Toolbars().TriggerPageBox()->currentText(), "10");
    f.SetTriggerCountChoice(-1, "77");
    EXPECT_EQ(f.Toolbars().TriggerCountBox()->currentText(), "77");
    // A page list cut short by a large RAM size still shows the value of a later entry.
    f.Toolbars().TriggerPageBox()->removeItem(6);
    // The higher entry was removed first; taking out 5 first would have moved 15 down to its place
    // and left entry 6 empty.
    f.Toolbars().TriggerPageBox()->removeItem(5);
    // Entry 6 is no longer in the box, so its value 15 is shown as plain text and no entry is
    // selected.
    f.SetTriggerPageChoice(6, "");
    EXPECT_EQ(f.Toolbars().TriggerPageBox()->currentText(), "15");
    EXPECT_EQ(f.Toolbars().TriggerPageBox()->currentIndex(), -1);
    // Setting the page must leave the count box next to it as it was.
    EXPECT_EQ(f.Toolbars().TriggerCountBox()->currentText(), "77");
    // The text is written through the frame and read back from the fields the toolbars report, so
    // both directions are covered.
    f.SetTriggerPositionText("30%");
    EXPECT_EQ(f.GetToolbarFields().triggerPositionText, "30%");
}

}  // namespace frametest
