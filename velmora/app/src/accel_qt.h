// The window accelerator table in Qt's key terms.
#pragma once
#include <QKeySequence>
#include <QList>
#include <utility>
#include <vector>

#include "accel_key.h"

namespace velmora {

// The key sequence of one accelerator; empty when its key has no Qt key.
QKeySequence ToKeySequence(uint8_t flags, uint16_t key);
// Each table row as (key sequence, command id), rows without a Qt key left out.
std::vector<std::pair<QKeySequence, uint16_t>> ToKeySequences(const std::vector<CAccelEntry>& table);

}  // namespace velmora
