/*
 * Routes message popups and beeps to handlers that can be swapped at run time. One mutex guards
 * both handler slots, and a call copies its handler under the lock, then runs the copy after
 * release.
 */
#include "platform/cvi_popup.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace cvi {
namespace {

std::mutex g_mutex;
MessageHandler g_handler;
BeepHandler g_beep;

} // namespace

int MessagePopup(const std::string& title, const std::string& message)
{
    // Running a copy unlocked lets a handler call back into these functions without deadlocking on
    // the non-recursive mutex.
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        handler(title, message);
    else
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    return 0;
}

MessageHandler SetMessageHandler(MessageHandler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(g_handler, std::move(handler));
}

void Beep()
{
    BeepHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_beep;
    }
    if (handler)
        handler();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(g_beep, std::move(handler));
}

} // namespace cvi
