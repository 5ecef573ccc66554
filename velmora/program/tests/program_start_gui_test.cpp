// The program as its main builds it starts on the simulated unit, with a document, its
// waveform window and the frame's command-state timer running.
#include "program_road.h"

#include <QAction>

#include "frame_document.h"
#include "io_control.h"
#include "main_frame.h"
#include "platform/ui_call.h"
#include "velmora_program.h"

namespace velmora_road {
namespace {

using namespace velmora;

TEST_F(ProgramRoad, StartsOnTheSimulatedUnitWithADocumentAndLiveCommandStates)
{
    EXPECT_EQ(Program().Io().GetState(), 1);
    ASSERT_EQ(Frame().GetDocumentCount(), 1);
    ASSERT_NE(WaveWindow(), nullptr);
    QAction* single = ActionOf(ID_SINGLE_RUN);
    ASSERT_NE(single, nullptr);
    // The frame's own timer, not the test, sets the command states: disable it by hand and
    // the next tick enables it again.
    single->setEnabled(false);
    EXPECT_TRUE(plat::WaitPumping([&] { return single->isEnabled(); }, 3000));
    ASSERT_NE(NewDocument(), nullptr);
    EXPECT_EQ(Frame().GetDocumentCount(), 2);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace velmora_road
