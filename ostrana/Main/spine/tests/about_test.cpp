// Help > About... in the program: panel 25 with the version and the program file's date,
// its links shown, as a popup.
#include "spine_fixture.h"

#include "ostrana/aide.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

using namespace ostrana;
using namespace spine_test;

namespace {

using About = SpineTest;

TEST_F(About, ShowsTheVersionAndTheProgramFilesDateInTheLanguagesForm)
{
    RegisterPanels();
    const fs::path program = dir / "Ostrana";
    WriteFile(program, "program");
    std::tm t{};
    t.tm_year = 2014 - 1900;
    // Months count from 0, so 1 is February; the year above counts from 1900, giving 114.
    t.tm_mon = 1;
    t.tm_mday = 27;
    t.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies; noon keeps an hour's
    // shift within the same day.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(program.c_str(), &times), 0);
    // The path is captured by value, so the hook doesn't depend on this test's local variable.
    Parts().ProgramFile = [program] { return program.string(); };
    struct Case {
        int langue;
        const char* date;
    } const cases[] = {{0, "27 FEB 2014"}, {1, "27-02-2014"}};
    for (const Case& c : cases) {
        LangueAppli = c.langue;
        AfficherAPropos();
        const int about = FenPrinc[kPanelStart];
        ASSERT_GT(about, 0);
        EXPECT_EQ(cvi::Popups().back(), about);
        std::string date, version;
        cvi::GetCtrlAttribute(about, kStartDate, cvi::ATTR_LABEL_TEXT, date);
        cvi::GetCtrlVal(about, kStartVersion, version);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(version, "Ostrana v2.07");
        for (int control : {kStartDate, kStartLienAccueil, kStartLienSupport, kStartOK}) {
            // Starts at 0 so that a read that sets nothing fails the check.
            int visible = 0;
            cvi::GetCtrlAttribute(about, control, cvi::ATTR_VISIBLE, visible);
            EXPECT_EQ(visible, 1) << control;
        }
        // OK takes it away.
        cvi::OperateCommit(about, kStartOK);
        // Checked on each pass, so the second language starts with no popup left from the first.
        EXPECT_TRUE(cvi::Popups().empty());
    }
}

} // namespace
