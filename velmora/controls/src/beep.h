// A short tone of the given pitch and length; tests record it instead.
#pragma once
#include <functional>

namespace velmora {

using BeepHandler = std::function<void(int hertz, int milliseconds)>;
// Replaces the tone (empty: the system's beep again); gives the previous handler.
BeepHandler SetBeepHandler(BeepHandler handler);
void Beep(int hertz, int milliseconds);

}  // namespace velmora
