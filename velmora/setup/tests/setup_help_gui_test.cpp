// The Help buttons of Channel Trigger Setup, Sampling Setup and Signal Filter Setup open their
// topics of the program's help, in English and in the other languages.
#include "channel_trigger_dlg.h"
#include "help_open.h"
#include "sampling_setup_dlg.h"
#include "setup_fixture.h"
#include "signal_filter_dlg.h"

#include "platform/string_table.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace setup_test;

namespace setup_help_test {

// Clicks the Help button of three set-up dialogs and checks which page is asked for. Each table
// row gives a dialog's button id, its topic for English and for other languages, and a factory
// that builds the dialog on the fixture's document. For each row and language the test sets the
// language, writes a small page where HelpPagePath expects it, clicks, and compares the recorded
// path with it. The language and the browser hook outlive the test, so both are reset after the
// loop.
struct HelpCase {
    const char* dialog;
    const char* button;
    const char* english;
    const char* other;
    std::function<std::unique_ptr<QDialog>(CVelmoraDoc*)> make;
};

class SetupHelp : public SetupFixture {};

TEST_F(SetupHelp, EachDialogsHelpButtonOpensItsTopicInTheLanguage)
{
    const HelpCase cases[] = {
        {"Channel Trigger Setup", "1105", "::/User Interface/Menu/Menu/Trigger.htm",
         "::/Reference/Dialog/SignalTriggerD.htm",
         [](CVelmoraDoc* doc) { return std::make_unique<CChannelTriggerDlg>(doc); }},
        {"Sampling Setup", "1089", "::/Introduction to Logic Analysis/Logic Analysis.htm",
         "::/Reference/Dialog/SamplingD.htm",
         [](CVelmoraDoc* doc) {
             // This dialog takes its document through a setter, not its constructor, so it is
             // built first and then handed over as a QDialog pointer.
             auto dlg = std::make_unique<CSamplingSetupDlg>();
             dlg->SetDocument(doc);
             return std::unique_ptr<QDialog>(std::move(dlg));
         }},
        {"Signal Filter Setup", "1088", "::/Introduction to Logic Analysis/Enable and Enable Delay.htm",
         "::/Reference/Dialog/EnableD.htm",
         [](CVelmoraDoc* doc) { return std::make_unique<CSignalFilterDlg>(doc); }},
    };
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    std::vector<std::string> opened;
    SetHelpBrowser([&](const std::string& page) { opened.push_back(page); });
    plat::StringTable& strings = plat::StringTable::Instance();
    const int language = strings.GetLanguage();
    for (const HelpCase& c : cases) {
        for (int lang : {plat::langEnglish, plat::langSimplified}) {
            SCOPED_TRACE(std::string(c.dialog) + (lang == plat::langEnglish ? " English" : " Simplified"));
            strings.SetLanguage(lang);
            const std::string page =
                HelpPagePath(folder, lang, "Velmora.chm", lang == plat::langEnglish ? c.english : c.other);
            std::filesystem::create_directories(std::filesystem::path(page).parent_path());
            // The temporary stream closes at the end of this statement, so the page is on disk
            // before the click.
            std::ofstream(page) << "<html></html>";
            // Emptied each round, so the comparison below also proves that one click opens exactly
            // one page.
            opened.clear();
            std::unique_ptr<QDialog> dlg = c.make(m_doc.get());
            auto* help = dlg->findChild<QPushButton*>(c.button);
            ASSERT_NE(help, nullptr);
            QTest::mouseClick(help, Qt::LeftButton);
            EXPECT_EQ(opened, std::vector<std::string>{page});
        }
    }
    strings.SetLanguage(language);
    SetHelpBrowser(nullptr);
    std::filesystem::remove_all(folder + "/help");
}

}  // namespace setup_help_test
