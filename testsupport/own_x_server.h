// A window server of the case's own, for the cases that ask the X server itself (which windows
// a process has, bring one to the front): the test programs draw offscreen and CI has no
// desktop, so such a case starts an Xvfb (./deps.sh installs it) on the first free display and
// names it in DISPLAY while the object lives. It listens on its local socket only.
#pragma once
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora_test {

class OwnXServer {
public:
    OwnXServer()
    {
        if (const char* before = std::getenv("DISPLAY"))
            m_displayBefore = before;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            m_error = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        // Xvfb writes the display it found free to its standard output.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"),   const_cast<char*>("-displayfd"), const_cast<char*>("1"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),   const_cast<char*>("-screen"),
                        const_cast<char*>("0"),       const_cast<char*>("640x480x24"), nullptr};
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_pipe = fds[0];
        if (spawned != 0) {
            m_pid = 0;
            m_error = "Xvfb cannot be started (" + std::string(std::strerror(spawned)) + "): ./deps.sh installs it";
            return;
        }
        std::string number;
        for (;;) {
            pollfd p{m_pipe, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                break;
            char c = 0;
            if (::read(m_pipe, &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            m_error = "Xvfb named no display within 10 s";
            return;
        }
        m_display = ":" + number;
        ::setenv("DISPLAY", m_display.c_str(), 1);
    }
    ~OwnXServer()
    {
        if (m_displayBefore)
            ::setenv("DISPLAY", m_displayBefore->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (m_pipe >= 0)
            ::close(m_pipe);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // True once the server answers on its display (DISPLAY names it).
    bool Started() const { return !m_display.empty(); }
    const std::string& Display() const { return m_display; }
    // Why it did not start.
    const std::string& Error() const { return m_error; }

private:
    pid_t m_pid = 0;
    int m_pipe = -1;
    std::string m_display;
    std::string m_error;
    std::optional<std::string> m_displayBefore;
};

}  // namespace velmora_test
