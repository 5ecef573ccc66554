// Auto-save of captures: the numbering against the folder and the profile,
// the replace question, the finders of neighbouring files, the record's
// defaults and its folder rules.
#include "capture_fixture.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <fstream>

using namespace capture_test;

namespace {

// Drives automatic saving through a real document writing into a temporary folder, and checks the
// files, the stored profile numbers and the message boxes that result. The fixture builds an
// application object, the shared fixture state and then a document with a sample buffer, and takes
// them down in reverse. Tests prepare a case by touching one-byte files and writing the continue
// flag and number to the profile, then call the document and compare. Scripted answers stand in
// for the user at each message box. Tests of path splitting, counting, defaults and folder
// creation need no document and run without the fixture.
class AutoSaveTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these
        // must outlive SetUp; locals would dangle.
        static int argc = 1;
        static char name[] = "auto_save_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        CaptureFixture::SetUp();
        // Boxes are answered in the order they appear: the n-th box gets the n-th entry of
        // m_answers, and IDOK once the list is used up. The lock covers both the recorded text and
        // the answer index, so the two stay in step.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(m_boxMutex);
            m_boxes.push_back(r.text);
            const size_t i = m_answered++;
            return i < m_answers.size() ? m_answers[i] : plat::IDOK;
        });
        m_folder = m_dir / "data";
        std::filesystem::create_directories(m_folder);
        m_doc = std::make_unique<CVelmoraDoc>();
        // A failed ASSERT leaves SetUp at once; the test body is then skipped, but TearDown still
        // runs.
        ASSERT_TRUE(m_doc->OnNewDocument());
        ASSERT_TRUE(m_doc->AllocSampleBuffer());
        CAutoSaveSetting& a = m_doc->GetAutoSave();
        a.enabled = true;
        a.folder = m_folder.string();
    }
    void TearDown() override
    {
        // The document goes first, while the fixture's state and the application object still
        // exist.
        m_doc.reset();
        CaptureFixture::TearDown();
        m_app.reset();
    }
    // The temporary stream closes at the end of the statement, so the single byte is on disk
    // before the next call. Written relies on that size to tell these files from real captures.
    void Touch(const std::string& name) { std::ofstream(m_folder / name) << "x"; }
    int Profile(const char* key, int def) { return plat::CProfile::Default()->GetInt(kAutoSaveSection, key, def); }
    void SetProfile(int cont, int number)
    {
        plat::CProfile::Default()->WriteInt(kAutoSaveSection, kAutoSaveContinueKey, cont);
        plat::CProfile::Default()->WriteInt(kAutoSaveSection, kAutoSaveNumberKey, number);
    }
    // The capture files (".qvc" of more than the one-byte stand-ins) in the folder.
    std::vector<std::string> Written()
    {
        // A touched file that was replaced by a save grows past one byte and so appears here,
        // while one left alone does not. That is how a replacement is told from a skipped name.
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_folder))
            if (e.is_regular_file() && e.file_size() > 1)
                out.push_back(e.path().filename().string());
        // Directory order is unspecified. The sort is by text, so LA(10) would come before LA(9);
        // expected lists must follow that order.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::filesystem::path m_folder;
    std::vector<int> m_answers;
    // Index of the next answer; it must go back to 0 whenever m_answers is replaced.
    size_t m_answered = 0;
};

// Compared with the whole box text, so it must match the document's wording exactly.
const std::string kReplace = "The file has existed. Do you want to replace it?";

} // namespace

TEST_F(AutoSaveTest, NumberingReplacingAndContinuingAcrossSaves)
{
    struct Case {
        const char* what;
        std::string prefix;
        std::vector<std::string> present;
        int cont, number;
        std::vector<int> answers;   // to the replace questions, in order
        int saves;                  // AutoSaveCapture calls in one run
        std::vector<std::string> written;
        int questions;
        int contAfter, numberAfter;
    };
    // With the continue flag at 0 the next number is one above the folder's result: files 3 and 7
    // give 8, and three unnumbered files give 4. With the flag at 1 the stored number is the base,
    // so 5 gives LA(6). For prefix A the folder result is 0, so A(1) is tried first; No moves past
    // it and also past A(2), ending at A(3) after one question.
    const std::vector<Case> cases = {
        {"empty folder, then no scan", "LA", {}, 0, 1, {}, 2, {"LA(1).qvc", "LA(2).qvc"}, 0, 1, 2},
        {"highest number wins", "LA", {"LA(3).qvc", "LA(7).qvc"}, 0, 1, {}, 1, {"LA(8).qvc"}, 0, 1, 8},
        {"count of unnumbered files wins", "LA", {"LA(x).qvc", "LA(y).qvc", "LA(z).qvc"}, 0, 1, {}, 1,
         {"LA(4).qvc"}, 0, 1, 4},
        {"one-letter prefix: No skips on without asking again", "A", {"A(1).qvc", "A(2).qvc"}, 0, 1,
         {plat::IDNO}, 1, {"A(3).qvc"}, 1, 1, 3},
        {"Yes replaces this and every later file of the run", "LA", {"LA(2).qvc", "LA(3).qvc"}, 1, 1,
         {plat::IDYES}, 2, {"LA(2).qvc", "LA(3).qvc"}, 1, 1, 3},
        {"continuing from autonum", "LA", {}, 1, 5, {}, 1, {"LA(6).qvc"}, 0, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        for (const std::string& n : c.present)
            Touch(n);
        SetProfile(c.cont, c.number);
        m_doc->GetAutoSave().prefix = c.prefix;
        m_boxes.clear();
        m_answers = c.answers;
        m_answered = 0;
        // The document is shared by all cases, so the question is switched on again before each
        // one.
        m_doc->m_bAskBeforeReplace = true;
        for (int i = 0; i < c.saves; ++i)
            EXPECT_TRUE(m_doc->AutoSaveCapture());
        EXPECT_EQ(Written(), c.written);
        EXPECT_EQ(std::count(m_boxes.begin(), m_boxes.end(), kReplace), c.questions);
        // Together with the count above, this proves that no box other than the replace question
        // appeared.
        EXPECT_EQ(m_boxes.size(), size_t(c.questions));
        // The default of -1 differs from every expected value, so a missing key cannot pass as a
        // stored one.
        EXPECT_EQ(Profile(kAutoSaveContinueKey, -1), c.contAfter);
        EXPECT_EQ(Profile(kAutoSaveNumberKey, -1), c.numberAfter);
        EXPECT_EQ(m_doc->GetAutoSave().lastPath, (m_folder / c.written.back()).string());
    }
}

TEST_F(AutoSaveTest, AVanishedLastFileRestartsTheNumberingAtTheRunStart)
{
    // The profile says to continue from 5, but LA(5).qvc is not in the folder. The check therefore
    // returns false and puts the flag back to 0 and the number to 1.
    SetProfile(1, 5);
    EXPECT_FALSE(m_doc->CheckAutoSaveNumbering());
    EXPECT_EQ(Profile(kAutoSaveContinueKey, -1), 0);
    EXPECT_EQ(Profile(kAutoSaveNumberKey, -1), 1);
    // With the flag cleared the folder is scanned again: LA(2) is the highest, so the save writes
    // LA(3).
    Touch("LA(2).qvc");
    ASSERT_TRUE(m_doc->AutoSaveCapture());
    EXPECT_EQ(Written(), std::vector<std::string>{"LA(3).qvc"});

    // LA(3).qvc now exists, so the same check succeeds and leaves the number alone.
    SetProfile(1, 3);
    EXPECT_TRUE(m_doc->CheckAutoSaveNumbering());
    EXPECT_EQ(Profile(kAutoSaveNumberKey, -1), 3);
    m_doc->GetAutoSave().enabled = false;
    EXPECT_FALSE(m_doc->CheckAutoSaveNumbering());
    EXPECT_FALSE(m_doc->AutoSaveCapture());
}

TEST_F(AutoSaveTest, AFailedSaveOrAFullDiskEndsTheRunAndKeepsTheNumbering)
{
    SetProfile(1, 4);
    Touch("LA(4).qvc");
    m_doc->GetAutoSave().lastPath = "kept";
    // A folder that is a plain file: the save's own message, nothing else changes.
    m_doc->GetAutoSave().folder = (m_folder / "LA(4).qvc").string();
    EXPECT_FALSE(m_doc->AutoSaveCapture());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kSaveFailedText});
    EXPECT_EQ(Profile(kAutoSaveNumberKey, -1), 4);
    EXPECT_EQ(Profile(kAutoSaveContinueKey, -1), 1);
    EXPECT_EQ(m_doc->GetAutoSave().lastPath, "kept");
    EXPECT_TRUE(m_host.Codes().empty());

    struct FullDisk : KnownModelHost {
        bool HasEnoughDiskSpace(uint64_t kb, const std::string&) const override
        {
            asked = kb;
            return false;
        }
        // Mutable because the overridden query is const but has to record the amount it was asked
        // for.
        mutable uint64_t asked = 0;
    } full;
    SetDocumentHost(&full);
    m_boxes.clear();
    m_doc->GetAutoSave().folder = m_folder.string();
    EXPECT_FALSE(m_doc->AutoSaveCapture());
    // The local host is replaced before the checks, so the document never refers to it after it
    // goes out of scope.
    SetDocumentHost(&m_docHost);
    EXPECT_EQ(full.asked, 4096u);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"The software detects that the free hard disk space in your PC is too low!"});
    // LA(4).qvc is still one byte and so is not listed: the refused save neither replaced it nor
    // created a new file.
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_EQ(Profile(kAutoSaveNumberKey, -1), 4);
}

TEST(AutoSavePath, SplitAndHighestNumber)
{
    struct Split {
        std::string path;
        bool ok;
        std::string folder, prefix;
        int number;
    };
    // A path is accepted when it has a folder part and an opening bracket before the closing one.
    // The outputs are compared only for accepted paths.
    const std::vector<Split> splits = {
        {"/d/LA(12).qvc", true, "/d", "LA", 12},
        {"/d/e/A(3).qvs", true, "/d/e", "A", 3},  // the extension plays no part
        {"/d/LA(x).qvc", true, "/d", "LA", 0},     // no number: 0
        {"/d/LA.qvc", false, "", "", 0},           // no brackets
        {"/d/LA)3(.qvc", false, "", "", 0},
        {"LA(3).qvc", false, "", "", 0},           // no folder
        {"", false, "", "", 0},
    };
    for (const Split& s : splits) {
        std::string folder, prefix;
        int number = 0;
        EXPECT_EQ(CVelmoraDoc::SplitAutoSavePath(s.path, folder, prefix, number), s.ok) << s.path;
        if (s.ok) {
            EXPECT_EQ(folder, s.folder) << s.path;
            EXPECT_EQ(prefix, s.prefix) << s.path;
            EXPECT_EQ(number, s.number) << s.path;
        }
    }

    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("velmora_autosave_highest_" + std::to_string(getpid()));
    struct Highest {
        std::vector<std::string> files, folders;
        std::string prefix;
        int highest;
    };
    // The result is the larger of two values: how many files match the prefix and bracket form,
    // and the highest number among them. Files (1), (x) and (y) give a count of 3 against a number
    // of 1, hence 3. The extension matches in either case, unlike the prefix, and LAB is not taken
    // for LA.
    const std::vector<Highest> cases = {
        {{}, {}, "LA", 0},
        {{"LA.qvc", "LA-3.qvc"}, {}, "LA", 0},                      // names without brackets
        {{"LA(2).qvc", "LA(x).qvc"}, {}, "LA", 2},                  // "(x)" counts but is no number
        {{"LA(1).qvc", "LA(x).qvc", "LA(y).qvc"}, {}, "LA", 3},
        {{"A(5).qvc", "A(6).qvc"}, {}, "A", 0},                     // a one-letter prefix is never counted
        {{"LA(2).qvc"}, {"LA(9).qvc"}, "LA", 2},                    // a folder entry does not count
        {{"la(8).qvc", "La(9).QVC", "LA(3).QVC"}, {}, "LA", 3},     // the prefix must match its case
        {{"LA(4).qvc", "LAB(9).qvc", "LA(7).qvs"}, {}, "LA", 4},
    };
    for (const Highest& h : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const std::string& f : h.files)
            std::ofstream(dir / f) << "x";
        for (const std::string& f : h.folders)
            std::filesystem::create_directory(dir / f);
        EXPECT_EQ(CVelmoraDoc::GetHighestAutoSaveNumber(dir.string(), h.prefix), h.highest)
            << ::testing::PrintToString(h.files);
    }
    // A folder that does not exist gives 0, the same as an empty one.
    EXPECT_EQ(CVelmoraDoc::GetHighestAutoSaveNumber((dir / "missing").string(), "LA"), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(AutoSaveTest, NeighboursAreTheNearestExistingFiles)
{
    for (const char* n : {"LA(1).qvc", "LA(3).qvc", "LA(5).qvc", "LA(9).qvc"})
        Touch(n);
    std::filesystem::create_directory(m_folder / "LA(6).qvc"); // a folder is no file
    struct Case {
        std::string current;
        int direction;
        bool found;
        std::string path;
    };
    // Direction 1 looks for lower numbers and 2 for higher ones; 3 finds nothing. Gaps are stepped
    // over, so 3 leads up to 5, and 5 leads to 9 past the folder named 6. The current file need
    // not exist: from the absent 4, the lower neighbour is 3.
    const std::vector<Case> cases = {
        {"LA(3).qvc", 2, true, "LA(5).qvc"}, {"LA(3).qvc", 1, true, "LA(1).qvc"},
        {"LA(1).qvc", 1, false, ""},         {"LA(5).qvc", 2, true, "LA(9).qvc"},
        {"LA(9).qvc", 2, false, ""},         {"LA(4).qvc", 1, true, "LA(3).qvc"},
        {"LA(3).qvc", 3, false, ""},         {"LA.qvc", 1, false, ""},
        {"LA.qvc", 2, false, ""},
    };
    for (const Case& c : cases) {
        m_doc->SetPathName((m_folder / c.current).string());
        // The marker shows that a failed search leaves the caller's path untouched.
        std::string path = "unchanged";
        EXPECT_EQ(m_doc->FindAutoSavedNeighbour(c.direction, path), c.found) << c.current << " " << c.direction;
        EXPECT_EQ(path, c.found ? (m_folder / c.path).string() : "unchanged") << c.current;
    }
}

TEST(AutoSaveSetting, DefaultsFollowTheDocumentsFolder)
{
    CAutoSaveSetting a;
    const std::string docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    // An empty location would turn the expected paths below into ones under the root, so the test
    // stops here.
    ASSERT_FALSE(docs.empty());
    EXPECT_FALSE(a.enabled);
    EXPECT_EQ(a.prefix, "LA");
    EXPECT_EQ(a.folder, docs + "/LA Data");
    EXPECT_EQ(a.lastPath, docs + "/LA Data/LA(1).qvc");
    EXPECT_EQ(a.intervalMs, 0);
    EXPECT_EQ(a.intervalNumber, 1);
    EXPECT_EQ(a.intervalUnit, 0);
    EXPECT_EQ(a.renewalMode, kRenewEvery);
    EXPECT_EQ(a.runKind, 1);
    EXPECT_EQ(a.passCounter, 1);
    // Changed fields must return to their defaults, showing that SetDefaults also works on a
    // record already in use.
    a.prefix = "X";
    a.intervalMs = 7;
    a.SetDefaults();
    EXPECT_EQ(a.prefix, "LA");
    EXPECT_EQ(a.intervalMs, 0);
}

TEST(AutoSaveSetting, CreateFolderPathLevelByLevel)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("velmora_autosave_folders_" + std::to_string(getpid()));
    // Remains of an earlier run with the same process id would make the first check below find the
    // folders already there.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Neither level exists yet, so the call has to create the parent before the child.
    const std::string twoLevels = (dir / "a" / "b").string();
    EXPECT_FALSE(CAutoSaveSetting::IsFolderUsable(twoLevels));
    EXPECT_TRUE(CAutoSaveSetting::CreateFolderPath(twoLevels));
    EXPECT_TRUE(CAutoSaveSetting::IsFolderUsable(twoLevels));
    EXPECT_TRUE(CAutoSaveSetting::CreateFolderPath(twoLevels)); // already there
    // Through a plain file no folder can be made, whoever runs the test.
    std::ofstream(dir / "plain") << "x";
    EXPECT_FALSE(CAutoSaveSetting::CreateFolderPath((dir / "plain" / "c").string()));
    EXPECT_FALSE(CAutoSaveSetting::IsFolderUsable((dir / "plain").string()));
    EXPECT_FALSE(CAutoSaveSetting::IsFolderUsable(""));
    std::filesystem::remove_all(dir);
}
