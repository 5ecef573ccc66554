// Help pages: the file name and topic become a page of the help folder, the
// browser gets the page, and a missing page gives the message naming it.
#include "platform/help_viewer.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// HelpFolder picks the language folder and HelpPagePath appends the page. Both are checked on
// strings alone, so none of these folders has to exist.
TEST(HelpViewerTest, FileAndTopicBecomeAPageOfTheLanguageFolder)
{
    struct Case {
        int language;
        const char* file;
        const char* topic;
        const char* page;
    };
    // Languages 1 and 2 select Si and Tr, while 0, 3 and 7 all give Eng. The file loses its
    // directory and its .chm ending in either case, but keeps its own spelling: HOTKEY.CHM becomes
    // HOTKEY. A leading "::", "/" or "::/" is dropped from the topic, and a topic with nothing
    // left becomes index.htm.
    const Case cases[] = {
        {3, "Velmora.chm", "", "/opt/v/help/Eng/Velmora/index.htm"},
        {1, "Velmora.chm", "::/Main.htm", "/opt/v/help/Si/Velmora/Main.htm"},
        {2, "hotkey.chm", "::Seting/Set BusProperty.htm", "/opt/v/help/Tr/hotkey/Seting/Set BusProperty.htm"},
        {0, "HOTKEY.CHM", "/Reference/Dialog/ColorSetting.htm", "/opt/v/help/Eng/HOTKEY/Reference/Dialog/ColorSetting.htm"},
        {7, "/elsewhere/Velmora.chm", "::", "/opt/v/help/Eng/Velmora/index.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(plat::HelpPagePath(plat::HelpFolder("/opt/v", c.language), c.file, c.topic), c.page);
    }
    // A root that already ends in a slash gets no second one.
    EXPECT_EQ(plat::HelpFolder("/opt/v/", 1), "/opt/v/help/Si/");
    EXPECT_EQ(plat::HelpPagePath("/h", "Velmora.chm", ""), "/h/Velmora/index.htm");
}

TEST(HelpViewerTest, APresentPageOpensAndAMissingOneIsNamedInTheMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = plat::HelpFolder(dir.path().toStdString(), 3);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Velmora")));
    QFile page(QString::fromStdString(folder + "Velmora/index.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();

    std::vector<std::string> opened;
    std::vector<plat::MessageBoxRequest> boxes;
    // Both hooks are process-wide and these lambdas refer to locals of this test, so they are
    // reset below before the locals go.
    plat::SetHelpBrowser([&](const std::string& p) { opened.push_back(p); });
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r);
        return plat::IDOK;
    });
    EXPECT_TRUE(plat::OpenHelpPage(folder, "Velmora.chm"));
    // No hotkey folder was made, so this raises the first message and the browser is not called.
    EXPECT_FALSE(plat::OpenHelpPage(folder, "hotkey.chm"));
    // A folder of the page's name is no page.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Velmora/Main.htm")));
    EXPECT_FALSE(plat::OpenHelpPage(folder, "Velmora.chm", "::/Main.htm"));
    plat::SetHelpBrowser(nullptr);
    plat::SetMessageBoxHandler(nullptr);

    // Of the three calls only the first reached the browser. The other two left one message each,
    // in call order, with the full path after the fixed text.
    EXPECT_EQ(opened, std::vector<std::string>{folder + "Velmora/index.htm"});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, plat::kHelpPageMissingText + folder + "hotkey/index.htm");
    EXPECT_EQ(boxes[0].caption, plat::kMessageBoxCaption);
    EXPECT_EQ(boxes[0].flags, plat::MB_OK | plat::MB_ICONWARNING);
    EXPECT_EQ(boxes[1].text, plat::kHelpPageMissingText + folder + "Velmora/Main.htm");
}

}  // namespace
