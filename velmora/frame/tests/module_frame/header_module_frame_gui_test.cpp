// The header module through the real main frame: the stand-in "GUI.so" that the build puts
// beside this test program is bound when the frame is created. The waveform window's Next and
// Up, a bar moved in a waveform view, and "capture again" (0x660), whose Single Run on the
// simulated unit starts at the next run end (0x77D).
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>

#include <filesystem>
#include <string>

#include "frame_contrast.h"
#include "frame_fixture.h"
#include "wave_split_frame.h"
#include "wave_view.h"

using namespace velmora;
using frametest::MainFrameTest;

namespace {

// The stand-in's test entries, reached in the copy the frame opened.
struct StandIn {
    void* handle = nullptr;
    const char* (*log)() = nullptr;
    void (*clear)() = nullptr;
    void (*indices)(int, int) = nullptr;
    void (*post)(uint32_t, intptr_t) = nullptr;

    bool Find()
    {
        const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/GUI.so";
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return false;
        log = reinterpret_cast<const char* (*)()>(dlsym(handle, "FakeHeaderLog"));
        clear = reinterpret_cast<void (*)()>(dlsym(handle, "FakeHeaderClearLog"));
        indices = reinterpret_cast<void (*)(int, int)>(dlsym(handle, "FakeHeaderSetIndices"));
        post = reinterpret_cast<void (*)(uint32_t, intptr_t)>(dlsym(handle, "FakeHeaderPost"));
        return log && clear && indices && post;
    }
    ~StandIn()
    {
        if (handle)
            dlclose(handle);
    }
    std::string Log() const { return log(); }
};

int Count(const std::string& log, const std::string& call)
{
    int n = 0;
    for (size_t at = log.find(call); at != std::string::npos; at = log.find(call, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST_F(MainFrameTest, TheModuleBesideTheProgramStepsAndFollowsTheBasicDocumentsBars)
{
    CMainFrame& f = MakeFrame();
    ASSERT_TRUE(f.Contrast().HasModule());
    StandIn m;
    ASSERT_TRUE(m.Find());
    EXPECT_EQ(m.Log().rfind("Attach;SetRecords language 3;", 0), 0u) << m.Log();
    CFrameDocument* basic = f.NewDocument();
    CFrameDocument* other = f.NewDocument();
    ASSERT_TRUE(basic && other);
    m.indices(0, 1);

    // Next and Up of the active waveform window reach the module, which allows them.
    m.clear();
    ASSERT_TRUE(f.UpdateCommand(33160).IsEnabled());
    ASSERT_TRUE(f.UpdateCommand(33159).IsEnabled());
    ASSERT_TRUE(f.ExecuteCommand(33160));
    ASSERT_TRUE(f.ExecuteCommand(33159));
    EXPECT_EQ(Count(m.Log(), "NextDifference;"), 1) << m.Log();
    EXPECT_EQ(Count(m.Log(), "PreviousDifference;"), 1) << m.Log();
    EXPECT_LT(m.Log().find("NextDifference"), m.Log().find("PreviousDifference"));

    // A bar moved in the basic document's view: the module re-reads the bar names; the other
    // document's bars are none of its business.
    m.clear();
    CWaveView* otherView = f.FindDocumentWindow(other)->WaveView();
    ASSERT_NE(otherView, nullptr);
    otherView->MoveBarToPixel(1, 40);
    EXPECT_EQ(Count(m.Log(), "OnBarsChanged"), 0) << m.Log();
    VmStringList& bars = f.Contrast().Setup().barNames;
    bars = {};
    CWaveView* basicView = f.FindDocumentWindow(basic)->WaveView();
    ASSERT_NE(basicView, nullptr);
    basicView->MoveBarToPixel(1, 60);
    EXPECT_EQ(Count(m.Log(), "OnBarsChanged"), 1) << m.Log();
    EXPECT_GE(bars.count, 2) << "the names filled again before the module reads them";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrameTest, CaptureAgainSavesTheBasicDocumentAndTheNextRunEndStartsASingleRun)
{
    CMainFrame& f = MakeFrame();
    StandIn m;
    ASSERT_TRUE(m.Find());
    CFrameDocument* basic = f.NewDocument();
    CFrameDocument* compared = f.NewDocument();
    ASSERT_TRUE(basic && compared);
    ASSERT_EQ(basic->GetTitle(), "LaDoc1");
    const std::string folder = m_dir.filePath("LA Data").toStdString();
    basic->GetDoc().GetAutoSave().folder = folder;
    m.indices(0, 1);

    m.post(0x660, 0);
    ASSERT_TRUE(plat::WaitPumping([&] { return f.IsRunPending(); }, frametest::kRunTimeoutMs));
    // The basic document saved into its project folder under the copy's name, its title taken
    // as its path and entered in the recent files; the list holds the module's two documents.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/None_LaDoc2"));
    const std::string renamed = QDir::current().absoluteFilePath("LaDoc1").toStdString();
    EXPECT_EQ(basic->GetDoc().GetPathName(), renamed);
    const std::vector<std::string> recent = f.GetRecentFiles().Entries();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front(), renamed);
    EXPECT_EQ(f.Contrast().DocList().GetBasicDoc(), &basic->GetDoc());
    EXPECT_EQ(f.Contrast().DocList().GetContrastDoc(), &compared->GetDoc());
    EXPECT_EQ(f.GetDocumentCount(), 2) << "no window is opened for it";
    EXPECT_FALSE(compared->IsRunning()) << "nothing runs before the run end";

    // 0x77D: the pending Single Run starts on the active document, on the simulated unit.
    f.OnRunEnd();
    EXPECT_FALSE(f.IsRunPending());
    ASSERT_TRUE(WaitIdle(*compared));
    QCoreApplication::processEvents();
    EXPECT_TRUE(compared->GetDoc().HasWaveData());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}
