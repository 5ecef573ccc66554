// Calls posted from any thread to run later on the user-interface thread, in the order they
// were posted: a worker hands its changes of panels and its messages over this way and goes
// on without waiting for them. The view's event pump runs them; a headless caller runs them
// with ProcessDeferredCalls.
#pragma once
#include <functional>

namespace cvi {

// Queues fn; returns 0.
int PostDeferredCall(std::function<void()> fn);
// Runs the calls queued so far (and those they post) on the calling thread; returns how many
// ran.
int ProcessDeferredCalls();

} // namespace cvi
