// The delayed-start panel on the panel model, programming the simulated box.
#include "link_fixture.h"

#include "ostrana/calendar.h"
#include "ostrana/delay_start.h"
#include "ostrana/langue.h"

using namespace ostrana;

namespace {

// Checks the delayed-start panel from opening to OK or Cancel, comparing the commands sent to the
// simulated box and the values left in the database. The hooks give a fixed PC time, so the
// default date is known, and count the recorder refreshes. Tests open the panel through a helper
// that also installs the popup, then operate its controls as a user would. The hooks capture the
// fixture and are reset before the base fixture is torn down.
class DelayStartTest : public link_test::LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ResetDelayStart();
        DelayStartParts& p = DelayStartHooks();
        p.session = s;
        p.FenPrinc = fen;
        p.localTime = [] {
            std::tm t{};
            t.tm_year = 2015 - 1900;
            // Months count from 0 here, so 5 is June and the panel shows 6.
            t.tm_mon = 5;
            t.tm_mday = 21;
            t.tm_hour = 8;
            t.tm_min = 9;
            t.tm_sec = 10;
            return t;
        };
        p.MAJ_controleRecorder = [this] {
            ++refreshes;
            // DialCom reads 1 while OK holds the link, which proves that the refresh runs before
            // the hold is released.
            EXPECT_EQ(DialCom.load(), 1) << "the recorder panel is refreshed under the link";
        };
    }
    void TearDown() override
    {
        ResetDelayStart();
        LinkTest::TearDown();
    }
    int Open()
    {
        const int p = CreatePanelDelayStart();
        EXPECT_GT(p, 0);
        cvi::InstallPopup(p);
        // Forgets what was written up to this point, so Sent() returns just the commands caused by
        // the test's own actions.
        written.clear();
        return p;
    }
    int Val(int p, int control)
    {
        double v = 0;
        cvi::GetCtrlVal(p, control, v);
        return static_cast<int>(v);
    }

    int fen[50] = {};
    int refreshes = 0;
};

TEST_F(DelayStartTest, WithoutAProgrammedStartThePcClockShowsAndOkSendsAint)
{
    // No armed start, so the panel takes the fixed clock: 2015-06-21, 08:09:10.
    data[DepartDiffere] = 0;
    const int p = Open();
    EXPECT_EQ(fen[kPanelDelayStart], p);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Delayed start");
    EXPECT_EQ((std::vector<int>{Val(p, kStartAnnee), Val(p, kStartMois), Val(p, kStartJour), Val(p, kStartHeure),
                                Val(p, kStartMinute), Val(p, kStartSeconde), Val(p, kStartAutorise)}),
              (std::vector<int>{2015, 6, 21, 8, 9, 10, 0}));
    // OK without any edit must send exactly the values shown, with the source "AINT" because the
    // switch is off.
    cvi::OperateCommit(p, kStartOK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{":ARM:SEQ7:DATE 2015,6,21", ":ARM:SEQ7:TIME 8,9,10",
                                                ":ARM:SEQ7:SOUR AINT"}));
    EXPECT_EQ(data[DepartDiffere], 0);
    // The start is kept even when it is not authorised.
    std::uint32_t expected = 0;
    ConversionDate01011970(expected, 2015, 6, 21, 8, 9, 10);
    EXPECT_EQ(data[HeureDepartDiffere], expected);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(cvi::PanelExists(p));
    // A cleared entry, a missing panel and no popup together show that closing was complete.
    EXPECT_EQ(fen[kPanelDelayStart], 0);
    EXPECT_TRUE(cvi::Popups().empty());
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(DelayStartTest, AProgrammedStartShowsAgainAndOkKeepsItWithTim)
{
    std::uint32_t start = 0;
    // Differs from the fixed clock in date and hour, so the values checked below cannot have come
    // from the PC's time.
    ConversionDate01011970(start, 2016, 1, 2, 23, 45, 0);
    data[DepartDiffere] = 1;
    data[HeureDepartDiffere] = start;
    const int p = Open();
    EXPECT_EQ(Val(p, kStartAutorise), 1);
    EXPECT_EQ(Val(p, kStartAnnee), 2016);
    EXPECT_EQ(Val(p, kStartHeure), 23);
    cvi::OperateCommit(p, kStartOK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{":ARM:SEQ7:DATE 2016,1,2", ":ARM:SEQ7:TIME 23,45,0",
                                                ":ARM:SEQ7:SOUR TIM"}));
    EXPECT_EQ(data[DepartDiffere], 1);
    // The start survives conversion to fields and back to the same second.
    EXPECT_EQ(data[HeureDepartDiffere], start);
}

TEST_F(DelayStartTest, TypedFieldsAndTheSwitchAreProgrammedAndCancelSendsNothing)
{
    data[DepartDiffere] = 0;
    int p = Open();
    cvi::OperateSetValue(p, kStartHeure, 17);
    cvi::OperateSetValue(p, kStartJour, 3);
    cvi::OperateSetValue(p, kStartAutorise, 1);
    // Cancel comes after three committed edits, so they have reached Start but must not reach the
    // box or the database.
    cvi::OperateCommit(p, kStartCancel);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(data[DepartDiffere], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_EQ(refreshes, 0);

    // DepartDiffere is still 0, so reopening reads the clock again and the cancelled 17 and 3 are
    // replaced by 8 and 21. They have to be typed again.
    p = Open();
    cvi::OperateSetValue(p, kStartHeure, 17);
    cvi::OperateSetValue(p, kStartJour, 3);
    cvi::OperateSetValue(p, kStartAutorise, 1);
    cvi::OperateCommit(p, kStartOK);
    // Typed values and untouched ones are mixed: day 3 and hour 17 are new, while the year, month,
    // minute and second come from the clock.
    EXPECT_EQ(Sent(), (std::vector<std::string>{":ARM:SEQ7:DATE 2015,6,3", ":ARM:SEQ7:TIME 17,9,10",
                                                ":ARM:SEQ7:SOUR TIM"}));
    EXPECT_EQ(data[DepartDiffere], 1);
    int y, mo, d, h, mi, se;
    // Converting back checks the stored seconds field by field, independently of the command
    // texts.
    FormatDate01011970(data[HeureDepartDiffere], y, mo, d, h, mi, se);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, se}), (std::vector<int>{2015, 6, 3, 17, 9, 10}));
}

} // namespace
