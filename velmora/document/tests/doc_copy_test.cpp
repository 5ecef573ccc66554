// The document's side of a data contrast: the copy of the present capture in
// a second window through a temporary file, its name, the per-channel
// contrast flag, and closing while a contrast runs.
#include "capture_fixture.h"
#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "project_file.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace capture_test;

namespace {

// The main frame as the copy sees it: its counter, its run-again flag, the windows it opens.
class CopyFrameHost : public RecordingCaptureHost {
public:
    bool HasMainFrame() const override { return mainFrame; }
    std::string GetDocumentTitle(const CVelmoraDoc&) const override { return title; }
    // Hands out the present value and raises it afterwards, so with the counter at 2 the copy is
    // numbered 2 and the next one 3.
    int TakeCopyNumber() override { return counter++; }
    void SetRunAgain() override { runAgain = true; }
    // Loads the file inside the call, since it is gone by the time OpenCopyInNewWindow returns.
    // The outcome goes into openedLoads and openedRows for the test to check later.
    bool OpenDocumentWindow(const std::string& path) override
    {
        opened.push_back(path);
        // the copy must be a whole project file while the window opens it
        CVelmoraDoc copy;
        openedLoads = copy.OnOpenDocument(path);
        openedRows = copy.GetViewItemCount();
        return openedLoads;
    }
    void AddRecentFile(const std::string& path) override { recent.push_back(path); }
    IDocContrast* GetContrast() override { return contrast; }

    bool mainFrame = true;
    std::string title = "LA(5).qvc";
    int counter = 2;
    bool runAgain = false;
    std::vector<std::string> opened;
    bool openedLoads = false;
    int openedRows = 0;
    std::vector<std::string> recent;
    IDocContrast* contrast = nullptr;
};

// A contrast engine made of plain fields. A test sets who takes part and reads from aborts how
// often the document stopped it.
class FakeContrast : public IDocContrast {
public:
    bool IsIdle() const override { return idle; }
    void Abort() override { ++aborts; }
    bool GetModuleSelection(int& a, int& b) const override
    {
        a = moduleBasic;
        b = moduleContrast;
        return moduleSelection;
    }
    // An index outside the list gives null, which the module selection case with 5 and 7 relies
    // on.
    CVelmoraDoc* GetDocAt(int i) const override
    {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
    }
    CVelmoraDoc* GetBasicDoc() const override { return basic; }
    CVelmoraDoc* GetContrastDoc() const override { return compared; }
    // Channels 5 and 6 alone have differences. GetChannelFlag answers 7 for the channels without
    // any, so a document that passed the flag on without looking at the count would show up as 7
    // instead of 0.
    int GetDiffCount(int channel) const override { return channel == 5 || channel == 6 ? diffs : 0; }
    uint8_t GetChannelFlag(int channel) const override { return channel == 5 ? 1 : (channel == 6 ? 0 : 7); }

    bool idle = false;
    int aborts = 0;
    bool moduleSelection = false;
    int moduleBasic = 0, moduleContrast = 0;
    std::vector<CVelmoraDoc*> list;
    CVelmoraDoc* basic = nullptr;
    CVelmoraDoc* compared = nullptr;
    int diffs = 3;
};

// Gives each test an unsaved document whose host is m_frame. The project folder is only named
// here, not created, so the tests can see whether the copy makes it.
class DocCopyTest : public CaptureFixture {
public:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        SetCaptureHost(&m_frame);
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_folder = (m_dir / "LA Data").string();
        m_doc->GetAutoSave().folder = m_folder;
        // The directory differs from the current one on purpose: after a successful copy the path
        // is expected under the current directory, after a failed one it must still be this.
        m_doc->SetPathName("/somewhere/LA(5).qvc");
    }
    void TearDown() override
    {
        // The document goes before the base fixture is torn down and while m_frame, the host it
        // calls, still exists.
        m_doc.reset();
        CaptureFixture::TearDown();
    }
    CopyFrameHost m_frame;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::string m_folder;
};

} // namespace

// The rows share one counter that starts at 2, so their order is part of the expectation: eleven
// rows take 2 to 12 and leave 13. A row put in the middle shifts every number after it. Only
// digits at the very end are dropped: the 5 in LA(5) stays because a bracket follows it, while 123
// loses everything and leaves just the prefix and the 11.
TEST_F(DocCopyTest, CopyNamesDropTheExtensionAndTrailingDigitsAndAddTheCounter)
{
    struct Case {
        const char* title;
        const char* expected;
    };
    const Case cases[] = {
        {"LA(5).qvc", "/None_LA(5)2"},
        {"LA(5).qvc", "/None_LA(5)3"},      // the next copy takes the next number
        {"Capture12", "/None_Capture4"},    // trailing digits go before the number is added
        {"None_LA(5)2", "/None_LA(5)5"},    // a copy's title gets no second prefix
        {".qvc", "/None_6"},
        {"trace.QVS", "/None_trace7"},      // the extension ignoring case
        {"old.TQM", "/None_old8"},
        {"run.txt", "/None_run.txt9"},      // other extensions stay
        {"qvs", "/None_qvs10"},             // too short to carry an extension
        {"123", "/None_11"},
        {"", "/None_12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVelmoraDoc::BuildCopyFileName(c.title), c.expected) << c.title;

    m_frame.mainFrame = false;
    EXPECT_EQ(CVelmoraDoc::BuildCopyFileName("LA(5).qvc"), "");
    EXPECT_EQ(m_frame.counter, 13); // not raised without a main frame
}

TEST_F(DocCopyTest, CopySavesOpensAndDeletesTheTemporaryFile)
{
    ASSERT_FALSE(std::filesystem::exists(m_folder)); // made by the copy
    // Taken before the copy, because the document's path is compared with it afterwards.
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_TRUE(m_doc->OpenCopyInNewWindow());

    const std::string copy = m_folder + "/None_LA(5)2";
    // Comparing the whole list also proves that the window was opened exactly once.
    EXPECT_EQ(m_frame.opened, (std::vector<std::string>{copy}));
    EXPECT_TRUE(m_frame.openedLoads);
    EXPECT_EQ(m_frame.openedRows, m_doc->GetViewItemCount());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder));
    EXPECT_TRUE(m_frame.runAgain);
    EXPECT_TRUE(m_doc->IsModified());
    // The document keeps its file name but not its directory: /somewhere is replaced by the
    // current directory, and that path, not the temporary one, enters the recent files.
    EXPECT_EQ(m_doc->GetPathName(), cwd + "/LA(5).qvc");
    EXPECT_EQ(m_frame.recent, (std::vector<std::string>{cwd + "/LA(5).qvc"}));
    // The profile entry still names the temporary file although that file has been deleted.
    EXPECT_EQ(plat::CProfile::Default()->GetString("WARNING", "LASTACTIVEDOC", ""), copy);
    EXPECT_TRUE(Boxes().empty());

    // The first copy's name is free again, yet the second takes 3: the number comes from the
    // counter, not from what lies in the folder.
    ASSERT_TRUE(m_doc->OpenCopyInNewWindow());
    EXPECT_EQ(m_frame.opened.back(), m_folder + "/None_LA(5)3");
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(DocCopyTest, SavingInTheProjectFolderKeepsTheFileAndOpensNothing)
{
    const std::string cwd = std::filesystem::current_path().string();
    std::string saved;
    // Names the file and restores the path as the window copy does, but leaves the file in place
    // and asks the host for neither a window nor a second run.
    ASSERT_TRUE(m_doc->SaveInProjectFolder(&saved));
    EXPECT_EQ(saved, m_folder + "/None_LA(5)2");
    CVelmoraDoc reread;
    EXPECT_TRUE(reread.OnOpenDocument(saved)) << "a whole project file stays in the folder";
    EXPECT_EQ(reread.GetViewItemCount(), m_doc->GetViewItemCount());
    EXPECT_EQ(m_doc->GetPathName(), cwd + "/LA(5).qvc");
    EXPECT_EQ(m_frame.recent, (std::vector<std::string>{cwd + "/LA(5).qvc"}));
    EXPECT_TRUE(m_frame.opened.empty());
    EXPECT_FALSE(m_frame.runAgain);
    EXPECT_TRUE(Boxes().empty());
    // A folder that cannot be made: the save's message, nothing saved or renamed.
    m_doc->GetAutoSave().folder = m_folder + "/a/b";
    // The successful save above added an entry, so the list is emptied to show that the failing
    // one adds none.
    m_frame.recent.clear();
    EXPECT_FALSE(m_doc->SaveInProjectFolder());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kSaveFailedText}));
    EXPECT_TRUE(m_frame.recent.empty());
    m_frame.mainFrame = false;
    EXPECT_FALSE(m_doc->SaveInProjectFolder());
}

TEST_F(DocCopyTest, AFolderThatCannotBeUsedGivesTheSaveMessageAndNoWindow)
{
    struct Case {
        const char* what;
        std::function<void(DocCopyTest&)> prepare;
    };
    const Case cases[] = {
        {"the folder is a plain file", [](DocCopyTest& t) { std::ofstream(t.m_folder) << "x"; }},
        {"its parent is missing", [](DocCopyTest& t) { t.m_doc->GetAutoSave().folder = t.m_folder + "/a/b"; }},
        {"no folder", [](DocCopyTest& t) { t.m_doc->GetAutoSave().folder.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a plain file under the folder's name, which would spoil the next
        // cases.
        std::filesystem::remove_all(m_folder);
        m_doc->GetAutoSave().folder = m_folder;
        m_doc->SetPathName("/somewhere/LA(5).qvc");
        m_doc->SetModifiedFlag(false);
        m_frame.counter = 2;
        m_boxes.clear();
        // Runs after the resets, since two of the cases change the folder that was just set.
        c.prepare(*this);

        EXPECT_FALSE(m_doc->OpenCopyInNewWindow());
        EXPECT_EQ(Boxes(), (std::vector<std::string>{kSaveFailedText}));
        EXPECT_TRUE(m_frame.opened.empty());
        EXPECT_FALSE(m_frame.runAgain);
        EXPECT_EQ(m_doc->GetPathName(), "/somewhere/LA(5).qvc");
        EXPECT_FALSE(m_doc->IsModified());
        EXPECT_TRUE(m_frame.recent.empty());
    }
}

// The copy takes a name no file has, passing over every taken one (a read-only file the user
// left, a folder, a plain file: the numbers restart with each start) and leaving each as it was;
// a copy whose save fails (the disk's size limit) removes only the file it made. Run as an
// ordinary user, whom a read-only file binds.
TEST_F(DocCopyTest, ACopyTakesANameNoFileHasAndAFailedCopyRemovesOnlyItsOwn)
{
    namespace fs = std::filesystem;
    const fs::path base = velmora_test::MakeOrdinaryUserFolder("doc_copy");
    ASSERT_FALSE(base.empty());
    const fs::path folder = base / "LA Data";
    fs::create_directory(folder);
    m_doc->GetAutoSave().folder = folder.string();
    const velmora_test::KeptFile readOnly = velmora_test::KeptFile::Make(folder / "None_LA(5)2", "left read-only");
    fs::create_directory(folder / "None_LA(5)3");
    const velmora_test::KeptFile plain = velmora_test::KeptFile::Make(folder / "None_LA(5)4", "a file of an earlier start");
    for (const fs::path& p : {folder, readOnly.Path(), folder / "None_LA(5)3", plain.Path()})
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(p.string()));
    ASSERT_EQ(::chmod(readOnly.Path().c_str(), 0444), 0);
    // symlink_status does not follow links, so a link to a directory put in the folder's place
    // would fail the check too.
    auto unchanged = [&] {
        EXPECT_TRUE(readOnly.Unchanged());
        EXPECT_TRUE(plain.Unchanged());
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / "None_LA(5)3")));
    };

    std::string saved;
    bool copied = false;
    {
        // The block ends the user switch and the size limit before the results are checked, so the
        // checks run under the test's own rights.
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        velmora_test::FileSizeLimit limit(256);  // far below a project file
        copied = m_doc->SaveInProjectFolder(&saved);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kSaveFailedText}));
    unchanged();
    // The failed save had passed over 2, 3 and 4, and no None_LA(5)5 is left behind.
    EXPECT_EQ(velmora_test::NamesIn(folder), (std::vector<std::string>{"None_LA(5)2", "None_LA(5)3", "None_LA(5)4"}));

    m_boxes.clear();
    // Set back so that the search meets all the taken names again: 2 is the read-only file, 3 the
    // folder, 4 the plain file, and 5 is the first free one.
    m_frame.counter = 2;
    {
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        copied = m_doc->SaveInProjectFolder(&saved);
    }
    ASSERT_TRUE(copied);
    EXPECT_EQ(saved, (folder / "None_LA(5)5").string());
    EXPECT_TRUE(Boxes().empty());
    unchanged();
    CVelmoraDoc reread;
    EXPECT_TRUE(reread.OnOpenDocument(saved));
    // The copy opened in a window goes afterwards; the taken names stay.
    m_frame.counter = 2;
    // None_LA(5)5 is now taken by the copy saved above, so the search from 2 ends at 6.
    ASSERT_TRUE(m_doc->OpenCopyInNewWindow());
    EXPECT_EQ(m_frame.opened.back(), (folder / "None_LA(5)6").string());
    EXPECT_TRUE(m_frame.openedLoads);
    unchanged();
    EXPECT_EQ(velmora_test::NamesIn(folder),
              (std::vector<std::string>{"None_LA(5)2", "None_LA(5)3", "None_LA(5)4", "None_LA(5)5"}));
    fs::permissions(readOnly.Path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(base);
}

TEST_F(DocCopyTest, WithoutAMainFrameNothingHappens)
{
    m_frame.mainFrame = false;
    EXPECT_FALSE(m_doc->OpenCopyInNewWindow());
    // The main frame is asked for before anything is touched: no folder is made and no number used
    // up.
    EXPECT_FALSE(std::filesystem::exists(m_folder));
    EXPECT_TRUE(m_frame.opened.empty());
    EXPECT_EQ(m_frame.counter, 2);
}

TEST_F(DocCopyTest, ContrastChannelFlagAsksTheEngine)
{
    FakeContrast contrast;
    EXPECT_EQ(m_doc->GetContrastChannelFlag(5), 0); // no engine
    m_frame.contrast = &contrast;
    struct Case {
        int channel;
        uint8_t expected;
    };
    // Channel 6 has differences but a flag of 0, so its 0 comes from the flag, while that of
    // channel 7 comes from the count.
    const Case cases[] = {{5, 1}, {6, 0}, {7, 0} /* no differences */, {-1, 0}, {128, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(m_doc->GetContrastChannelFlag(c.channel), c.expected) << c.channel;
    // The engine is still set, but without a main frame it is not consulted.
    m_frame.mainFrame = false;
    EXPECT_EQ(m_doc->GetContrastChannelFlag(5), 0);
}

TEST_F(DocCopyTest, ClosingADocumentOfARunningContrastAbortsItFirst)
{
    CVelmoraDoc other;
    struct Case {
        const char* what;
        bool idle;
        bool module;
        CVelmoraDoc* basic;
        CVelmoraDoc* compared;
        int moduleBasic, moduleContrast;
        int aborts;
    };
    CVelmoraDoc* self = m_doc.get();
    // With a module selection the two indexes decide and the basic and contrast documents are
    // ignored. Index 1 is this document, so it aborts even though both pointers name the other
    // one; 0 and 0 pick the other document, so nothing is aborted although both pointers name this
    // one.
    const Case cases[] = {
        {"basic document", false, false, self, &other, 0, 0, 1},
        {"contrast document", false, false, &other, self, 0, 0, 1},
        {"not taking part", false, false, &other, nullptr, 0, 0, 0},
        {"engine idle", true, false, self, &other, 0, 0, 0},
        {"module selection holds it", false, true, &other, &other, 1, 0, 1},
        {"module selection without it", false, true, self, self, 0, 0, 0},
        {"module selection outside the list", false, true, self, self, 5, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeContrast contrast;
        contrast.idle = c.idle;
        contrast.moduleSelection = c.module;
        contrast.basic = c.basic;
        contrast.compared = c.compared;
        contrast.list = {&other, self};
        contrast.moduleBasic = c.moduleBasic;
        contrast.moduleContrast = c.moduleContrast;
        m_frame.contrast = &contrast;
        // The same document is closed in every pass, so it has to outlive the call; m_doc keeps
        // owning it.
        m_doc->OnCloseDocument();
        EXPECT_EQ(contrast.aborts, c.aborts);
        // The engine lives for one pass only, and the host must not keep a pointer to it when the
        // document is destroyed in TearDown.
        m_frame.contrast = nullptr;
    }
}
