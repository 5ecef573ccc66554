/*
 * Keeps the trigger conditions of the pins and turns clicks and menu commands into changes to
 * them. A point goes through PinAt to a pin; the first press selects it and a further press steps
 * its condition, while a menu command sets the selected pin directly. Both ways end in
 * SetWithEdgeRule, which clears other edges when it sets one.
 */
#include "pin_table.h"

namespace velmora {

namespace {
bool IsEdge(int c)
{
    return c >= 3 && c <= 5;
}
}  // namespace

plat::PRect CPinTable::TriggerCell(int pin)
{
    // Pin 9 is row 1, place 1: left = 470 - 45 = 425 and top = 50 + 44 = 94.
    const int r = pin / 8;
    const int k = pin % 8;
    const int left = kOriginX - 45 * k;
    const int top = kOriginY + 44 * r;
    return {left, top, left + 37, top + 18};
}

plat::PRect CPinTable::FilterCell(int pin)
{
    plat::PRect r = TriggerCell(pin);
    r.top -= 22;
    r.bottom -= 22;
    return r;
}

int CPinTable::PinAt(int x, int y)
{
    for (int p = 0; p < kPins; ++p) {
        const plat::PRect r = TriggerCell(p);
        if (x > r.left && x < r.right && y > r.top && y < r.bottom)
            return p;
    }
    return -1;
}

bool CPinTable::IsSettable(int pin) const
{
    return pin >= 0 && pin < kPins && m_condition[pin] != -1 && pin < m_channelCount;
}

void CPinTable::SetWithEdgeRule(int pin, int c)
{
    if (IsEdge(c))
        for (int p = 0; p < kPins; ++p)
            if (p != pin && IsEdge(m_condition[p]))
                m_condition[p] = 0;
    m_condition[pin] = c;
}

bool CPinTable::LeftPress(int x, int y)
{
    const int pin = PinAt(x, y);
    if (pin < 0 || !IsSettable(pin) || pin == m_lockedPin)
        return false;
    if (pin != m_selected) {
        m_selected = pin;
        return true;
    }
    // Steps from 0 to 5 and back to 0; with the trigger module the step after 2 is 0, so clicking
    // on from 0 does not reach an edge.
    int next = m_condition[pin] >= 5 ? 0 : m_condition[pin] + 1;
    if (m_triggerModule && next == 3)
        next = 0;
    SetWithEdgeRule(pin, next);
    return true;
}

bool CPinTable::MenuCommand(unsigned id)
{
    int c;
    switch (id) {
    case kCmdDontCare: c = 0; break;
    case kCmdHigh: c = 1; break;
    case kCmdLow: c = 2; break;
    case kCmdRising: c = 3; break;
    case kCmdFalling: c = 4; break;
    case kCmdEither: c = 5; break;
    default: return false;
    }
    if (m_selected < 0 || m_selected >= kPins)
        return false;
    SetWithEdgeRule(m_selected, c);
    return true;
}

}  // namespace velmora
