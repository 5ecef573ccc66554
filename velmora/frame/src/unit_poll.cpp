/*
 * Lets one timer tick end in one of four ways: nothing, a stopped timer, a lost-unit report or a
 * started run.
 */
#include "unit_poll.h"

namespace velmora {

namespace {

void Lost(IUnitPollTarget& t, bool mark)
{
    t.KillPollTimer();
    t.ShowDisconnected();
    if (mark)
        t.SetLinkLost();
    t.ReportUnitLost();
}

} // namespace

void UnitPollTick(IUnitPollTarget& t)
{
    if (!t.HasActiveDocument() || t.IsDocumentRunning())
        return;
    if (t.GetIoState() != 1) {
        t.KillPollTimer();
        return;
    }
    // The link is already marked lost here, so Lost gets false and does not mark it again.
    if (t.IsLinkLost()) {
        Lost(t, false);
        return;
    }
    const int busy = t.CheckUnitBusy();
    if (busy == -1) {
        Lost(t, true);
        return;
    }
    if (busy == 1)
        return;
    const int status = t.GetUnitStatus();
    if (status < 0) {
        Lost(t, true);
        return;
    }
    if (status == 0 && !t.IsDocumentRunning() && t.GetDocumentRowCount() > 0)
        t.StartSingleRun();
}

} // namespace velmora
