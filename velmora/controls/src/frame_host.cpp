#include "frame_host.h"

namespace velmora {

int TriggerCountToIndex(int value)
{
    static const int kValues[] = {1, 2, 3, 4, 5, 10, 15, 20};
    for (int i = 0; i < 8; ++i)
        if (kValues[i] == value)
            return i;
    return -1;
}

}  // namespace velmora
