// Help pressed in a window of each kind opens a page of the staged help set: the main window's
// F1 and Help menu, the DSO-stacked Settings dialog and a decoder's setup sheet and setup dialog.
// The opener is replaced, so no browser starts; where it answers that nothing could show the
// page, the program says so.
#include "program_road.h"

#include <QDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "can_setup.h"
#include "dso_stacked_dlg.h"
#include "frame_menus.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "testsignals/trace_record.h"
#include "version_tip_dlg.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kDsoStackedCommand = 33216;

// A page the opener was given lies in the staged tree, under the folder given.
void ExpectStagedPage(const std::string& page, const std::string& folder)
{
    EXPECT_EQ(page.rfind(folder, 0), 0u) << page;
    EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
}

QPushButton* HelpButton(QWidget& w)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Help") && b->isVisible())
            return b;
    return nullptr;
}

bool NoHelpMessage(const std::vector<std::string>& boxes)
{
    for (const std::string& box : boxes)
        if (box.find("help page") != std::string::npos)
            return false;
    return true;
}

class HelpRoad : public ProgramRoad {
protected:
    void TearDown() override
    {
        plat::SetHelpBrowser(plat::HelpBrowser());
        ProgramRoad::TearDown();
    }
    std::vector<std::string> opened;
    void RecordPages(bool shown = true)
    {
        plat::SetHelpBrowser(plat::HelpBrowser([this, shown](const std::string& page) {
            opened.push_back(page);
            return shown;
        }));
    }
};

TEST_F(HelpRoad, F1TheHelpMenuAndTheDsoStackedDialogOpenStagedPages)
{
    RecordPages();
    const std::string help = std::string(VELMORA_BIN_DIR).append("/");
    Key(Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    ExpectStagedPage(opened[0], help);
    EXPECT_NE(opened[0].find("/Velmora/index.htm"), std::string::npos) << opened[0];
    ASSERT_TRUE(Trigger(kIdAnalyzerHelp));
    ASSERT_TRUE(Trigger(kIdKeyboardMap));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], opened[0]);
    ExpectStagedPage(opened[2], help);
    EXPECT_NE(opened[2].find("/hotkey/index.htm"), std::string::npos) << opened[2];

    // The DSO-stacked Settings dialog of a document: its topic is spelled with "%20".
    ASSERT_NE(NewDocument(), nullptr);
    bool pressed = false;
    auto answer = velmora_test::AnswerModal<CDsoStackedDlg>([&](CDsoStackedDlg& dlg) {
        QPushButton* button = HelpButton(dlg);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        pressed = true;
        dlg.reject();
    });
    ASSERT_TRUE(Trigger(kDsoStackedCommand));
    EXPECT_TRUE(answer.Answered());
    ASSERT_TRUE(pressed);
    ASSERT_EQ(opened.size(), 4u);
    ExpectStagedPage(opened[3], help);
    EXPECT_NE(opened[3].find("/Introduction to Logic Analysis/DSO_stacked Settings.htm"), std::string::npos)
        << opened[3];
    EXPECT_TRUE(NoHelpMessage(Boxes()));
}

TEST_F(HelpRoad, AHelpPageNothingCanShowIsSaidInAMessage)
{
    RecordPages(false);
    Key(Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], plat::kHelpViewerMissingText + opened[0]);
}

// The version tip, on for a first start, shows the staged version page.
TEST_F(HelpRoad, TheVersionTipShowsTheStagedVersionPage)
{
    plat::CProfile::Default()->WriteInt(kVerTipSection, kVerTipKey, 1);
    ASSERT_TRUE(Restart());
    ASSERT_TRUE(plat::WaitPumping([this] { return Frame().GetVersionTip() != nullptr; }, 5000));
    const QString text = Frame().GetVersionTip()->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("This version of Velmora"))) << text.toStdString();
    Frame().GetVersionTip()->reject();
}

// The version tip's "Velmora help" link, clicked: the staged page opens, and where nothing can
// show it the program says so as every other help road does.
TEST_F(HelpRoad, TheVersionTipsHelpLinkOpensThePageOrSaysWhyNot)
{
    plat::CProfile::Default()->WriteInt(kVerTipSection, kVerTipKey, 1);
    ASSERT_TRUE(Restart());
    ASSERT_TRUE(plat::WaitPumping([this] { return Frame().GetVersionTip() != nullptr; }, 5000));
    QTextBrowser* browser = Frame().GetVersionTip()->Browser();
    ASSERT_TRUE(plat::WaitPumping([&] { return browser->isVisible(); }, 5000));
    auto clickLink = [&] {
        const QTextCursor found = browser->document()->find(QStringLiteral("Velmora help"));
        ASSERT_FALSE(found.isNull());
        QTextCursor at(browser->document());
        at.setPosition(found.selectionStart() + 2);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, browser->cursorRect(at).center());
    };
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "a browser" : "nothing shows the page");
        opened.clear();
        RecordPages(shown);
        const size_t boxesBefore = Boxes().size();
        clickLink();
        ASSERT_EQ(opened.size(), 1u);
        ExpectStagedPage(opened[0], std::string(VELMORA_BIN_DIR) + "/");
        EXPECT_NE(opened[0].find("/Velmora/index.htm"), std::string::npos) << opened[0];
        const std::vector<std::string> boxes = Boxes();
        if (shown) {
            EXPECT_EQ(boxes.size(), boxesBefore);
        } else {
            ASSERT_EQ(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.back(), plat::kHelpViewerMissingText + opened[0]);
        }
    }
    Frame().GetVersionTip()->reject();
}

// A decoder's setup sheet and setup dialog, with the decoders' and the program's folders those
// of the staged tree.
class DecoderHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        canmod::InstallCanSetup();
        busui::SetHelpFolders(VELMORA_BIN_DIR, VELMORA_PLUGIN_DIR);
        previousMessages =
            busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        testsignals::SignalTrace t;
        t.length = 1000;
        t.sampleRate = 100e6;
        t.channels = {{0, 50}};
        record = std::make_unique<testsignals::TraceRecord>(t);
        record->Record().m_dSampleFreq = t.sampleRate;
        m.ResetSettings();
        m.AttachBusRecord(&record->Record());
    }
    void TearDown() override
    {
        busui::SetHelpOpener(busui::HelpOpener());
        busui::SetSetupMessageHandler(previousMessages);
        busui::SetHelpFolders({}, {});
        m.AttachBusRecord(nullptr);
        m.ResetSettings();
    }
    // Opens a window with `open`, asks for its help (its Help button, else F1) and closes it.
    void PressHelp(const std::function<void()>& open)
    {
        auto answer = velmora_test::AnswerModal<QDialog>([](QDialog& dlg) {
            // The sheet's Help button (its text in the sheet's language); the setup dialog has
            // none: F1 is its help.
            auto* sheet = qobject_cast<busui::CSetupSheet*>(&dlg);
            if (QPushButton* button = sheet ? sheet->Button(busui::kIdHelp) : nullptr)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                QTest::keyClick(&dlg, Qt::Key_F1);
            dlg.reject();
        });
        open();
        EXPECT_TRUE(answer.Answered());
    }
    canmod::CanModule& m = canmod::CanModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    busui::SetupMessageHandler previousMessages;
};

TEST_F(DecoderHelp, TheSheetAndTheDialogOpenTheirStagedPagesInEveryLanguage)
{
    std::vector<std::string> opened;
    busui::SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    // English, then Simplified Chinese: the Chinese folder has no pages and the English ones open.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        opened.clear();
        record->Record().m_nLanguage = language;
        PressHelp([this] { m.ShowSetupSheet(); });
        PressHelp([this] { m.RunSetupWizard(1); });
        ASSERT_EQ(opened.size(), 2u) << (messages.empty() ? std::string() : messages.back());
        const std::string folder = std::string(VELMORA_PLUGIN_DIR).append("/help/Eng/");
        EXPECT_EQ(opened[0], folder + "CANBusModule/index.htm");
        EXPECT_EQ(opened[1], folder + "CANBusModuleEx/index.htm");
        for (const std::string& page : opened)
            ExpectStagedPage(page, VELMORA_PLUGIN_DIR);
    }
    EXPECT_TRUE(messages.empty());
}

// The decoders' help speaks as the program's: its caption and its message.
TEST_F(DecoderHelp, AHelpPageNothingCanShowIsSaidInTheProgramsMessage)
{
    std::vector<plat::MessageBoxRequest> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r);
        return plat::IDOK;
    });
    busui::SetHelpOpener(busui::HelpOpener([](const std::string&) { return false; }));
    PressHelp([this] { m.ShowSetupSheet(); });
    plat::SetMessageBoxHandler(previous);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, plat::kMessageBoxCaption);
    EXPECT_EQ(boxes[0].text,
              plat::kHelpViewerMissingText + std::string(VELMORA_PLUGIN_DIR) + "/help/Eng/CANBusModule/index.htm");
}

}  // namespace
}  // namespace velmora_road
