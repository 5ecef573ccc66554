// Each test process gets its own runtime folder, and each test case a folder of its own for
// its temporary files and its profile, so named locks, instance sockets, profile values and
// files of tests running side by side, or one after another in one process, never meet.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace velmora_test {

class TestSandbox {
public:
    TestSandbox()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vt-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        // Others may pass through (not list it): a case may run a helper as another user on
        // files of its own folder.
        std::filesystem::permissions(m_root,
                                     std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::replace);
        std::filesystem::create_directories(m_root / "run");
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        // Until the first case starts (and for what runs outside any case).
        EnterCase();
    }
    ~TestSandbox()
    {
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    // Makes the case's own folders (temporary files, profile) the process's; the folder of the
    // case before goes. testing::TempDir() and QDir::tempPath() then name the case's folder.
    void EnterCase()
    {
        if (m_root.empty())
            return;
        LeaveCase();
        // Short names: the socket paths a case makes below them have little room (108 bytes).
        m_case = m_root / std::to_string(++m_cases);
        std::filesystem::create_directories(m_case / "t");
        std::filesystem::create_directories(m_case / "c");
        ::setenv("TEST_TMPDIR", (m_case / "t").c_str(), 1);
        ::setenv("TMPDIR", (m_case / "t").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_case / "c").c_str(), 1);
        ::setenv("VELMORA_CONFIG_DIR", (m_case / "c").c_str(), 1);
        if (m_onEnterCase)
            m_onEnterCase(m_case / "c");
    }
    // Called with the profile folder of each case from now on (and of the current one now), for
    // what keeps its own copy of where the profile is.
    void OnEnterCase(std::function<void(const std::filesystem::path& profile)> f)
    {
        m_onEnterCase = std::move(f);
        if (m_onEnterCase && !m_case.empty())
            m_onEnterCase(m_case / "c");
    }
    void LeaveCase()
    {
        std::error_code ec;
        if (!m_case.empty())
            std::filesystem::remove_all(m_case, ec);
        m_case.clear();
    }
    // Gives every case of the run its own folders.
    void InstallCaseFolders() { ::testing::UnitTest::GetInstance()->listeners().Append(new CaseFolders(*this)); }

private:
    class CaseFolders : public ::testing::EmptyTestEventListener {
    public:
        explicit CaseFolders(TestSandbox& sandbox) : m_sandbox(sandbox) {}
        void OnTestStart(const ::testing::TestInfo&) override
        {
            m_sandbox.EnterCase();
        }
        void OnTestEnd(const ::testing::TestInfo&) override { m_sandbox.EnterCase(); }

    private:
        TestSandbox& m_sandbox;
    };
    std::filesystem::path m_root;
    std::filesystem::path m_case;
    int m_cases = 0;
    std::function<void(const std::filesystem::path&)> m_onEnterCase;
};

} // namespace velmora_test
