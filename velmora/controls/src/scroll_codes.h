#pragma once

namespace velmora {

// Scroll request codes of the windows' scroll bars: line, page and thumb for either
// direction; other codes do nothing.
enum ScrollCode {
    kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
    kScrollTop = 6, kScrollBottom = 7, kEndScroll = 8,
};

}  // namespace velmora
