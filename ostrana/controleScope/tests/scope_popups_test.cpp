// The small panels the scope menus open: the vertical unit (panel 28) and the system
// information (panel 31), against the simulated box; the help and the about hook.
#include "scope_menu_fixture.h"

#include "ostrana/aide.h"
#include "ostrana/calendar.h"
#include "ostrana/echelle_vert.h"
#include "ostrana/info_syst.h"
#include "ostrana/langue.h"

#include <QTemporaryDir>

#include <filesystem>

using namespace ostrana;
using menu_test::ScopeMenuTest;

namespace {

// Adds to the menu fixture the handling of the popups: both panels are reset before and after each
// test, so one left open by a failed test does not reach the next.
class ScopePopupTest : public ScopeMenuTest {
protected:
    void SetUp() override
    {
        ScopeMenuTest::SetUp();
        ResetEchelleVert();
        ResetInfoSyst();
    }
    void TearDown() override
    {
        // The language is a global that the calibration test changes, so it goes back to 0
        // whatever the test did.
        LangueAppli = 0;
        ResetEchelleVert();
        ResetInfoSyst();
        ScopeMenuTest::TearDown();
    }
    // The last popup in the list is the one opened most recently; 0 means that none is open, which
    // the tests check before using the handle.
    int Popup() { return cvi::Popups().empty() ? 0 : cvi::Popups().back(); }
    std::string Text(int p, int control)
    {
        std::string t;
        cvi::GetCtrlVal(p, control, t);
        return t;
    }
    std::size_t Count(const std::string& prefix)
    {
        std::size_t n = 0;
        // rfind at position 0 is a test for the prefix, and its true or false result is added as 1
        // or 0.
        for (const std::string& c : Sent())
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Gives the simulated box a calibration date at noon, converted to the seconds it stores.
    // Months count from 1, so 3 is March.
    void Calibration(int year, int month, int day)
    {
        std::uint32_t seconds = 0;
        ConversionDate01011970(seconds, year, month, day, 12, 0, 0);
        sim.Instrument().WithSetup([&](ostranasim::SimulatedSetup& b) {
            b.calibration = seconds;
            return 0;
        });
    }
};

TEST_F(ScopePopupTest, UnitTypedOnceIsSentOnceAndShownInTheChannelColumn)
{
    data[VoieActive[1]] = 1;
    Build();
    Menu(I().VertEchelle[1]);
    const int p = Popup();
    ASSERT_GT(p, 0);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "CH2:Vertical unit");
    EXPECT_EQ(Text(p, kEchelleVertUnite), "V");
    // More than three characters are cut to three.
    cvi::OperateSetValue(p, kEchelleVertUnite, "Amps");
    // The limit is applied when the value is committed, so the control itself already shows the
    // cut text before OK is pressed.
    EXPECT_EQ(Text(p, kEchelleVertUnite), "Amp");
    cvi::OperateSetValue(p, kEchelleVertUnite, "A");
    cvi::OperateCommit(p, kEchelleVertOK);
    // The unit was changed twice in the panel, yet one command went out: sending waits for OK. The
    // box counts channels from 1, so index 1 is LAB2.
    EXPECT_EQ(Count(":DISP:TRAC:Y:LAB2"), 1u) << testing::PrintToString(Sent());
    EXPECT_STREQ(data[UniteVoie[1]], "A");
    EXPECT_TRUE(cvi::Popups().empty());
    EXPECT_FALSE(cvi::PanelExists(p));
    std::string shown;
    cvi::GetLabelFromIndex(panel, kCtrlSensib + 1, 0, shown);
    // The unit is the last character of each sensitivity label, so a look at the first item is
    // enough to see that the column was rebuilt.
    EXPECT_EQ(shown.back(), 'A');
    EXPECT_EQ(DialCom.load(), 0);

    // The same unit again sends nothing; Cancel and the close box change nothing.
    Clear();
    Menu(I().VertEchelle[1]);
    // The handle is asked for again each time, since the panel behind `p` was discarded on OK.
    cvi::OperateSetValue(Popup(), kEchelleVertUnite, "A");
    cvi::OperateCommit(Popup(), kEchelleVertOK);
    Menu(I().VertEchelle[1]);
    cvi::OperateSetValue(Popup(), kEchelleVertUnite, "W");
    cvi::OperateCommit(Popup(), kEchelleVertCancel);
    Menu(I().VertEchelle[1]);
    cvi::OperateSetValue(Popup(), kEchelleVertUnite, "W");
    cvi::OperateClosePanel(Popup());
    // The prefix has no channel number, so a unit sent to a wrong channel would be counted too.
    // The count covers all three openings since the last Clear.
    EXPECT_EQ(Count(":DISP:TRAC:Y:LAB"), 0u);
    EXPECT_STREQ(data[UniteVoie[1]], "A");
    EXPECT_TRUE(cvi::Popups().empty());
}

TEST_F(ScopePopupTest, CalibrationDatesInTheLanguagesOrder)
{
    // Language 0 puts the year first, 1 and 2 the day first. The next calibration is the same day
    // one year later: 14/3/2009 gives 14/3/2010.
    struct Case {
        int langue;
        const char* last;
        const char* next;
    } const cases[] = {{1, "14/3/2009", "14/3/2010"}, {0, "2009/3/14", "2010/3/14"}, {2, "14/3/2009", "14/3/2010"}};
    Calibration(2009, 3, 14);
    Build();
    for (const Case& c : cases) {
        LangueAppli = c.langue;
        Menu(I().UtilInfosSysteme);
        const int p = Popup();
        ASSERT_GT(p, 0);
        EXPECT_EQ(Text(p, kSystDemarrages), "12");
        EXPECT_EQ(Text(p, kSystDuree), "10.0");
        EXPECT_EQ(Text(p, kSystDateCalibration), c.last);
        EXPECT_EQ(Text(p, kSystNextCalibration), c.next);
        // Closes the panel so that the next round's Popup() can only find the one opened in the
        // new language.
        cvi::OperateCommit(p, kSystOK);
        EXPECT_TRUE(cvi::Popups().empty());
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(ScopePopupTest, WrongCountersOrCalibrationYearShowTheErrorAndNoPanel)
{
    Build();
    // Each entry spoils what the box reports. The first gives a date one day before 2007, the
    // earliest year accepted; the second leaves the counters' text empty.
    const std::function<void()> breakages[] = {
        [this] { Calibration(2006, 12, 31); },
        [this] {
            sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& b) {
                b.infos = "";
                return 0;
            });
        },
    };
    for (const auto& breakIt : breakages) {
        breakIt();
        messages.clear();
        Menu(I().UtilInfosSysteme);
        EXPECT_TRUE(cvi::Popups().empty());
        // Exactly one message, even though several values are read for this panel.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "COMMUNICATION ERROR|Read configuration is wrong.");
        // The panel's entry must be 0 after the failure as well, so that no handle is left for a
        // panel that was never shown.
        EXPECT_EQ(ScopeState().FenPrinc[kPanelSyst], 0);
        EXPECT_EQ(DialCom.load(), 0);
    }
}

TEST(InfoSystDates, TextsWithoutADateOrOutOfRangeYearsAreRefused)
{
    std::string last, next;
    // In order: no digits, no text, a year below 2007, a year above 2999, and a date without its
    // year.
    for (const char* bad : {"xx/xx/xxxx", "", "1/1/2006", "1/1/3000", "12/5"})
        EXPECT_FALSE(DatesCalibration(bad, 0, last, next)) << bad;
    EXPECT_TRUE(DatesCalibration("1/1/2007", 0, last, next));
    EXPECT_EQ(last, "2007/1/1");
    // The limits apply to the last calibration only: 2999 is accepted although the next date then
    // falls in 3000. Language 4 puts the day first, like 1 and 2.
    EXPECT_TRUE(DatesCalibration("31/12/2999", 4, last, next));
    EXPECT_EQ(next, "31/12/3000");
}

// The data folder's copy of the help is the staged document of the language, as the program's
// first run and language change install it; Help opens that file.
TEST_F(ScopePopupTest, HelpOpensTheDataFoldersPdfAndAboutGoesToItsHook)
{
    std::vector<std::string> opened;
    // Replaces the opener so that no PDF viewer starts, and keeps the previous one to put it back
    // at the end.
    const OuvreurUrl previous = SetOuvreurUrl([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Within this test the name hides the global `data`. The folder is deleted when the variable
    // goes out of scope.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::string folder = data.path().toStdString();
    MAJ_FichierAide(VELMORA_BIN_DIR, folder);
    // Checked before the menu is used, so a failed copy is not mistaken for a fault in the Help
    // item.
    ASSERT_TRUE(std::filesystem::is_regular_file(folder + "/Ostrana.pdf"));
    MenuParts().DossierDonnees = folder;
    int abouts = 0;
    Aide().APropos = [&] { ++abouts; };
    Build();
    Menu(I().MenuAide);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + folder + "/Ostrana.pdf");
    Menu(I().AideAPropos);
    EXPECT_EQ(abouts, 1);
    // The toolbar's Help button runs the same item.
    const int help = ItemMenuScope("itemMenuAide");
    EXPECT_EQ(help, I().MenuAide);
    // The opener and the about hook refer to local variables of this test, so neither may stay
    // installed after it returns.
    SetOuvreurUrl(previous);
    ResetAide();
}

} // namespace
