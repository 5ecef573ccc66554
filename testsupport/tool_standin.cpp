// A stand-in for an outside tool, started by tests under the tool's own file name. It waits the
// seconds it is given. SIGTERM ends it only when the test that started it (its parent) sends
// it: test programs running beside that one close main frames, and a closing main frame ends
// every process of the user with the tool's name. SIGKILL ends it at once, as always.
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_asked = 0;
pid_t g_parent = 0;

void OnTerminate(int, siginfo_t* info, void*)
{
    if (info != nullptr && info->si_pid == g_parent)
        g_asked = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    g_parent = getppid();
    struct sigaction action {};
    action.sa_sigaction = OnTerminate;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 30;
    timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += seconds;
    while (!g_asked) {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > until.tv_sec || (now.tv_sec == until.tv_sec && now.tv_nsec >= until.tv_nsec))
            return 0;
        const timespec nap {0, 20 * 1000 * 1000};
        nanosleep(&nap, nullptr);
    }
    // Ends by the signal, as the tool itself would.
    signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
    return 1;
}
