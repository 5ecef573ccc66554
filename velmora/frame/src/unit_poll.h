// The one-second poll of the connected unit: starts a Single Run when the
// unit began a capture by itself, reports a lost unit, and ends for good
// when there is nothing to poll.
#pragma once

namespace velmora {

// Period of the poll (timer 1) and of the version tip (timer 2).
inline constexpr int kUnitPollIntervalMs = 1000;
inline constexpr int kVersionTipIntervalMs = 1000;

// What one poll tick asks and does.
class IUnitPollTarget {
public:
    virtual ~IUnitPollTarget() = default;
    // An active document exists (application and active child included).
    virtual bool HasActiveDocument() const = 0;
    virtual bool IsDocumentRunning() const = 0;
    virtual int GetDocumentRowCount() const = 0;
    // The unit-access layer.
    virtual int GetIoState() const = 0;
    virtual bool IsLinkLost() const = 0;
    virtual void SetLinkLost() = 0;
    // -1 error, 1 busy, 0 idle.
    virtual int CheckUnitBusy() = 0;
    // Negative error, 0 a capture the program did not start, 1 nothing.
    virtual int GetUnitStatus() = 0;
    // The frame.
    virtual void KillPollTimer() = 0;
    virtual void ShowDisconnected() = 0;
    // The document shows the lost-unit message, then progress code 0.
    virtual void ReportUnitLost() = 0;
    virtual void StartSingleRun() = 0;
};

// One tick of timer 1.
void UnitPollTick(IUnitPollTarget& t);

} // namespace velmora
