// The link lock DialCom: one busy flag that serialises every exchange on the instrument
// link between the user-interface thread and the refresh task of the trace window. It is
// not re-entrant. The command operations never take it; their callers do, around a whole
// group of exchanges that belongs together (a command and its "*OPC?" answer, a block
// query and its block). Stopping the trace display clears it.
#pragma once
#include <atomic>

namespace ostrana {

// 1 while an exchange is under way, 0 when the link is free.
extern std::atomic<int> DialCom;

// Poll intervals of the two sides, in seconds (tests may pass shorter ones).
inline constexpr double kDialComUiPoll = 0.001;
inline constexpr double kDialComRefreshPoll = 0.020;

// One indivisible test-and-set: true when this call took the free lock.
bool TryTakeDialCom();

// User-interface side: waits while the lock is held, checking every poll seconds, then
// takes it.
void TakeDialCom(double poll = kDialComUiPoll);

// Refresh-task side: waits while the lock is held, checking every poll seconds. When the
// task has been stopped meanwhile (taskRunning 0) it returns false and leaves the lock
// alone; otherwise it takes the lock and returns true.
bool TakeDialComForRefresh(const std::atomic<int>& taskRunning, double poll = kDialComRefreshPoll);

// Frees the lock.
void ReleaseDialCom();

// Holds the lock for a scope (user-interface side), so every path out releases it.
class DialComHold {
public:
    explicit DialComHold(double poll = kDialComUiPoll) { TakeDialCom(poll); }
    ~DialComHold() { ReleaseDialCom(); }
    DialComHold(const DialComHold&) = delete;
    DialComHold& operator=(const DialComHold&) = delete;
};

} // namespace ostrana
