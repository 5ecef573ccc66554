// The pictures of the waveform view's rows menu (16 x 16, by command).
#pragma once
#include <QIcon>

namespace velmora {

// The icon resource each pictured entry of the rows menu shows (0 for none).
int WaveMenuIconId(unsigned command);
// That icon drawn at 16 x 16 with a transparent background; null for an entry without one.
QIcon WaveMenuIcon(unsigned command);

}  // namespace velmora
