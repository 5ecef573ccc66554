/*
 * Turns Windows-style accelerator entries into Qt key sequences; a key without a Qt equivalent
 * gives an empty sequence, which the table conversion drops.
 */
#include "accel_qt.h"

#include "key_names.h"

namespace velmora {

QKeySequence ToKeySequence(uint8_t flags, uint16_t key)
{
    const Qt::Key qtKey = VirtualKeyToQtKey(key);
    if (qtKey == Qt::Key_unknown)
        return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (flags & kAccelControl)
        mods |= Qt::ControlModifier;
    if (flags & kAccelAlt)
        mods |= Qt::AltModifier;
    if (flags & kAccelShift)
        mods |= Qt::ShiftModifier;
    // Qt has no separate codes for keypad digits, so only this modifier tells them from the digits
    // of the main block.
    if (key >= 96 && key <= 111)
        mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, qtKey));
}

std::vector<std::pair<QKeySequence, uint16_t>> ToKeySequences(const std::vector<CAccelEntry>& table)
{
    std::vector<std::pair<QKeySequence, uint16_t>> out;
    for (const CAccelEntry& e : table) {
        QKeySequence seq = ToKeySequence(e.flags, e.key);
        if (!seq.isEmpty())
            out.emplace_back(seq, e.command);
    }
    return out;
}

}  // namespace velmora
