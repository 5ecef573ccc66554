// The pin table of Channel Trigger Setup: the trigger condition of each of
// the 32 unit channels (-1 not settable), the selected pin, clicks and the
// condition menu, with at most one edge condition at a time.
#pragma once
#include "platform/painter.h"

#include <array>

namespace velmora {

class CPinTable {
public:
    static constexpr int kPins = 32;
    static constexpr int kOriginX = 470;
    static constexpr int kOriginY = 50;

    // Menu 168's commands.
    enum Command : unsigned {
        kCmdDontCare = 32869, kCmdRising = 32870, kCmdFalling = 32871, kCmdEither = 32872,
        kCmdHigh = 32873, kCmdLow = 32874,
    };

    CPinTable() { m_condition.fill(-1); m_filter.fill(-1); }

    // The trigger cell of a pin (right to left in its port row).
    static plat::PRect TriggerCell(int pin);
    // The filter cell of a pin, 22 pixels above its trigger cell.
    static plat::PRect FilterCell(int pin);
    // The pin whose trigger cell strictly contains the point, -1 for none.
    static int PinAt(int x, int y);

    int Condition(int pin) const { return m_condition[pin]; }
    void SetCondition(int pin, int c) { m_condition[pin] = c; }
    int Filter(int pin) const { return m_filter[pin]; }
    void SetFilter(int pin, int c) { m_filter[pin] = c; }
    int Selected() const { return m_selected; }
    void SetSelected(int pin) { m_selected = pin; }
    // Capture channel count, trigger-module use and the memory-stack synchronous channel (-1 none).
    void SetChannelCount(int n) { m_channelCount = n; }
    void SetTriggerModule(bool on) { m_triggerModule = on; }
    bool TriggerModule() const { return m_triggerModule; }
    void SetLockedPin(int pin) { m_lockedPin = pin; }

    // A pin with a condition and below the channel count.
    bool IsSettable(int pin) const;
    // A left press at a client point; true when the table changed.
    bool LeftPress(int x, int y);
    // A menu command on the selected pin; true when it was one of menu 168's.
    bool MenuCommand(unsigned id);
    // Sets the pin's condition; an edge clears every other pin's edge.
    void SetWithEdgeRule(int pin, int c);

private:
    std::array<int, kPins> m_condition{};
    std::array<int, kPins> m_filter{};
    int m_selected = -1;
    int m_channelCount = kPins;
    bool m_triggerModule = false;
    int m_lockedPin = -1;
};

}  // namespace velmora
