// The program as its main builds it, on a German desktop: the decimal comma applied to the
// whole process (as QApplication applies the desktop's locale) leaves every number the windows
// show with ".".
#include "program_road.h"

#include <optional>
#include <regex>
#include <string>

#include "german_locale.h"
#include "main_toolbars.h"
#include "platform/ui_call.h"
#include "top_pane.h"
#include "wave_split_frame.h"

namespace velmora_road {
namespace {

using namespace velmora;

class GermanDesktopRoad : public ProgramRoad {
protected:
    void SetUp() override
    {
        m_locale.emplace();
        m_german = m_locale->Applied();
        ProgramRoad::SetUp();
    }
    void TearDown() override
    {
        ProgramRoad::TearDown();
        m_locale.reset();
    }
    bool m_german = false;

private:
    std::optional<velmora_test::GermanLocale> m_locale;
};

TEST_F(GermanDesktopRoad, CaptureReadOutsShowTheirTimesWithAPoint)
{
    ASSERT_TRUE(m_german) << "no de_DE.UTF-8 locale (deps.sh makes it)";
    ASSERT_TRUE(RunSingle());
    CWaveSplitFrame* wave = WaveWindow();
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->TopPane(), nullptr);
    // The read-outs in time ("Time Display" of the display-mode menu).
    ASSERT_TRUE(Trigger(ID_TIME_DISPLAY));
    plat::WaitPumping([&] { return wave->TopPane()->GetIndexMode() != 0; }, 3000);
    const std::vector<TopPaneReadout> readouts = wave->TopPane()->Readouts();
    const std::regex comma("[0-9],[0-9]"), point("[0-9]\\.[0-9]");
    bool anyPoint = false;
    for (const TopPaneReadout& r : readouts) {
        EXPECT_FALSE(std::regex_search(r.text, comma)) << r.text;
        anyPoint = anyPoint || std::regex_search(r.text, point);
    }
    EXPECT_TRUE(anyPoint) << readouts[0].text << " " << readouts[1].text;
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace velmora_road
