// Each test process gets its own runtime and config folders, so named locks,
// instance sockets and profile files of tests running side by side never meet.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace velmora_test {

class TestSandbox {
public:
    TestSandbox()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        std::filesystem::create_directories(m_root / "run");
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("VELMORA_CONFIG_DIR", (m_root / "config").c_str(), 1);
    }
    ~TestSandbox()
    {
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

private:
    std::filesystem::path m_root;
};

} // namespace velmora_test
