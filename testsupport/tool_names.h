// Tests that start processes under the names of the outside tools, which the program finds
// among all processes of the machine by name. Such cases in test programs that run at the same
// time take turns (`ToolNamesTurn`), and their tools are `ToolStandIn()`, a stand-in that a
// main frame closing in another test program does not end.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace velmora_test {

// Held from its making to its end; waits while a case of another test program holds it. The
// lock lives in /tmp itself, since each case has a temporary folder of its own.
class ToolNamesTurn {
public:
    ToolNamesTurn()
    {
        const std::string path = "/tmp/velmora-tests-" + std::to_string(::getuid()) + "-tool-names.lock";
        m_fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        EXPECT_GE(m_fd, 0) << path;
        if (m_fd >= 0) {
            EXPECT_EQ(::flock(m_fd, LOCK_EX), 0) << path;
        }
    }
    ~ToolNamesTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ToolNamesTurn(const ToolNamesTurn&) = delete;
    ToolNamesTurn& operator=(const ToolNamesTurn&) = delete;

private:
    int m_fd = -1;
};

// The stand-in program's path (built with the tests, named by velmora_uses_tool_standin); a
// copy under the tool's name is the tool.
inline std::string ToolStandIn()
{
    return VELMORA_TOOL_STANDIN;
}

}  // namespace velmora_test
