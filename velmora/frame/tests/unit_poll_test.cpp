// Timer 1's unit poll: each input combination and the calls it makes, in order.
#include <gtest/gtest.h>

#include <string>

#include "unit_poll.h"

using namespace velmora;

namespace {

// Runs UnitPollTick once for each row of a table and compares the calls it made, in order, with
// the expected text. A PollCase holds the answers for one tick, and the Recorder hands them out
// while adding a word to its log for each unit access and each effect. Plain state queries leave
// no word, so an empty log means that the unit was not asked and nothing was changed.
struct PollCase {
    const char* name;
    bool doc;
    bool running;
    int rows;
    int ioState;
    bool linkLost;
    int busy;
    int status;
    const char* calls;
};

class Recorder : public IUnitPollTarget {
public:
    // Keeps a reference, so the case has to outlive the recorder.
    explicit Recorder(const PollCase& c) : m_c(c) {}
    bool HasActiveDocument() const override { return m_c.doc; }
    bool IsDocumentRunning() const override { return m_c.running; }
    int GetDocumentRowCount() const override { return m_c.rows; }
    int GetIoState() const override { return m_c.ioState; }
    bool IsLinkLost() const override { return m_c.linkLost; }
    // Only logged: the answer of IsLinkLost stays as the row gives it.
    void SetLinkLost() override { log += "mark;"; }
    int CheckUnitBusy() override { log += "busy;"; return m_c.busy; }
    int GetUnitStatus() override { log += "status;"; return m_c.status; }
    void KillPollTimer() override { log += "kill;"; }
    void ShowDisconnected() override { log += "panes;"; }
    void ReportUnitLost() override { log += "report;"; }
    void StartSingleRun() override { log += "run;"; }
    std::string log;

private:
    const PollCase& m_c;
};

} // namespace

TEST(UnitPoll, InputTable)
{
    // The values follow the field order of PollCase. In "status error" a busy answer of 0 lets the
    // status be read, and its -3 stops the timer, updates the panes, marks the link and reports.
    // "already lost" reports without asking the unit or marking again.
    const PollCase cases[] = {
        {"no document", false, false, 4, 1, false, 0, 0, ""},
        {"running", true, true, 4, 1, false, 0, 0, ""},
        {"demonstration", true, false, 4, -1, false, 0, 0, "kill;"},
        {"not open", true, false, 4, 0, false, 0, 0, "kill;"},
        {"already lost", true, false, 4, 1, true, 0, 0, "kill;panes;report;"},
        {"busy error", true, false, 4, 1, false, -1, 0, "busy;kill;panes;mark;report;"},
        {"busy", true, false, 4, 1, false, 1, 0, "busy;"},
        {"status error", true, false, 4, 1, false, 0, -3, "busy;status;kill;panes;mark;report;"},
        {"unit started a capture", true, false, 4, 1, false, 0, 0, "busy;status;run;"},
        {"unit capture, no rows", true, false, 0, 1, false, 0, 0, "busy;status;"},
        {"idle", true, false, 4, 1, false, 0, 1, "busy;status;"},
    };
    for (const PollCase& c : cases) {
        // A new recorder for each row starts with an empty log.
        Recorder r(c);
        UnitPollTick(r);
        EXPECT_EQ(r.log, c.calls) << c.name;
    }
}
