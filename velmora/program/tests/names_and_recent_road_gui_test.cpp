// Names typed in the program and files saved by it, as a person meets them again: a row name
// typed in Channels Setup in a Chinese language reads back as typed in the signal tree, the
// listing and the saved project; Save As puts the file into Recent File, where it stays for
// the next start.
#include "program_road.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "auto_save_setting.h"
#include "channel_grid.h"
#include "file_dialogs.h"
#include "frame_document.h"
#include "in_place_edit.h"
#include "language.h"
#include "list_data_view.h"
#include "list_split_frame.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/ansi.h"
#include "platform/dialog_folders.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "recent_files.h"
#include "signal_page.h"
#include "signal_tree.h"
#include "velmora_app.h"
#include "velmora_doc.h"
#include "view_hints.h"
#include "view_item.h"
#include "wave_split_frame.h"
#include "wave_view.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kChannelsSetup = 32773, kSaveAs = 57604, kFirstRecentFile = 57616;

class NamesAndRecent : public ProgramRoad {
protected:
    // The next case starts as a first start does: no last file to reopen, no recent files.
    void TearDown() override
    {
        ProgramRoad::TearDown();
        plat::CProfile profile;
        profile.DeleteValue(kLastDocSection, kLastDocKey);
        for (int i = 1; i <= kRecentFileEntries; ++i)
            profile.DeleteValue(kRecentFileSection, "File" + std::to_string(i));
    }

    // File > Save As to `path`, answered as a person does; true once the file is there.
    bool SaveAs(const std::string& path)
    {
        auto seen = velmora_test::AnswerModalOf<CSaveProjectDialog>([&](CSaveProjectDialog& dlg) {
            velmora_test::ChooseFile(dlg, QString::fromStdString(path));
            static_cast<QDialog&>(dlg).accept();
        });
        if (!Trigger(kSaveAs))
            return false;
        return plat::WaitPumping([&] { return seen.Answered() && !QApplication::activeModalWidget(); }, 10000) &&
               std::filesystem::exists(path);
    }

    // The first entry of the File menu's Recent File, as the menu shows it when it opens.
    QAction* FirstRecentFile()
    {
        ActivateFrame();
        Frame().UpdateCommandStates();
        return ActionOf(kFirstRecentFile);
    }
};

// The Chinese names start in Simplified Chinese, the language a person chose last time.
class ChineseNames : public NamesAndRecent {
protected:
    void SetUp() override
    {
        plat::CProfile().WriteInt(kLanguagesSection, kLanguageKey, 1);
        NamesAndRecent::SetUp();
    }
    void TearDown() override
    {
        NamesAndRecent::TearDown();
        plat::CProfile().WriteInt(kLanguagesSection, kLanguageKey, 0);
    }
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ChineseNames, ARowNameTypedInChannelsSetupReadsBackAsTypedInTheTreeTheListingAndTheFile)
{
    const QString typed = QString::fromUtf8("通道甲");
    const std::string gbk = plat::Utf8ToAnsi(typed.toStdString(), plat::TextCodepage::GBK);
    ASSERT_EQ(gbk.size(), 6u);
    ASSERT_TRUE(RunSingle());

    // The first line's name cell, then the name as an input method commits it, then Ok.
    auto setup = velmora_test::AnswerModal<CSignalPage>([&](CSignalPage& page) {
        const QPoint cell(channel_grid::kLeft + channel_grid::kNameWidth / 2,
                          channel_grid::kFirstLineY + channel_grid::kLineHeight / 2);
        QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, cell);
        ASSERT_EQ(page.EditedLine(), 0);
        page.NameEdit()->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(page.NameEdit(), &commit);
        ASSERT_EQ(page.NameEdit()->text(), typed);
        page.accept();
    });
    ASSERT_TRUE(Trigger(kChannelsSetup));
    ASSERT_TRUE(plat::WaitPumping([&] { return setup.Answered() && !QApplication::activeModalWidget(); }, 10000));

    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CViewItem* row = doc->GetDoc().GetViewItem(0);
    ASSERT_NE(row, nullptr);
    // Kept as the language's ANSI bytes, as every other name of the document.
    EXPECT_EQ(std::string(row->GetName()), gbk);
    CSignalTreeCtrl* tree = SignalTree(doc);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(COwnerTreeCtrl::ToDisplay(tree->GetItemText(row->GetTreeItem())), typed);

    // The listing's heading shows what it shows for the name stored as those bytes.
    CListSplitFrame* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    CListDataView* view = listing->DataView();
    ASSERT_NE(view, nullptr);
    const int column = view->GetColumnOfRow(0);
    ASSERT_GE(column, 0);
    const QRect heading(view->ColumnLeft(column), 0, 60, 40);
    // Each picture is drawn afresh from the rows, as after any change of them.
    auto headingNow = [&] {
        doc->GetDoc().UpdateAllViews(nullptr, HintRowsChanged);
        view->viewport()->repaint();
        QApplication::processEvents();
        return view->viewport()->grab(heading).toImage();
    };
    const QImage shown = headingNow();
    const std::string stored = row->GetName();
    row->SetName(gbk.c_str());
    const QImage expected = headingNow();
    row->SetName("A0");
    EXPECT_FALSE(headingNow() == expected) << "the heading shows its row's name";
    row->SetName(stored.c_str());
    EXPECT_TRUE(shown == expected) << "the listing's heading shows another name";

    // The saved project holds the same bytes, and the project read back shows the name as typed.
    const std::string path = Folder() + "/names.qvs";
    ASSERT_TRUE(SaveAs(path));
    EXPECT_NE(FileBytes(path).find(gbk), std::string::npos);
    listing->close();
    QApplication::processEvents();
    ASSERT_TRUE(CloseActiveDocument());
    CFrameDocument* reopened = Frame().OpenDocumentFile(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(WaitIdle(*reopened));
    const CViewItem* back = reopened->GetDoc().GetViewItem(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->GetName()), gbk);
    ASSERT_NE(SignalTree(reopened), nullptr);
    EXPECT_EQ(COwnerTreeCtrl::ToDisplay(SignalTree(reopened)->GetItemText(back->GetTreeItem())), typed);
}

TEST_F(NamesAndRecent, SavedFilesEnterRecentFileAndTheNextStartOffersThem)
{
    ASSERT_TRUE(RunSingle());
    const std::string path = Folder() + "/saved.qvs";
    ASSERT_TRUE(SaveAs(path));
    QAction* recent = FirstRecentFile();
    ASSERT_NE(recent, nullptr) << "Recent File stays empty after Save As";
    EXPECT_TRUE(recent->isEnabled());
    EXPECT_EQ(recent->text().toStdString(), "&1 " + path);

    // A new capture saved when the program asks at File > Close is offered at once, and at the
    // next start.
    ASSERT_NE(NewDocument(), nullptr);
    ASSERT_TRUE(RunSingle());
    const std::string atClose = Folder() + "/at_close.qvs";
    auto save = velmora_test::AnswerModalOf<CSaveProjectDialog>([&](CSaveProjectDialog& dlg) {
        velmora_test::ChooseFile(dlg, QString::fromStdString(atClose));
        static_cast<QDialog&>(dlg).accept();
    });
    ASSERT_TRUE(CloseActiveDocument());  // "save the changes?" is answered Yes
    ASSERT_TRUE(save.Answered());
    ASSERT_TRUE(std::filesystem::exists(atClose));
    recent = FirstRecentFile();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text().toStdString(), "&1 " + atClose) << "the file saved at Close is not offered";
    // At the next start the person opens nothing else and keeps what is open as it is.
    m_answerBox = [](const plat::MessageBoxRequest&) { return plat::IDNO; };
    ASSERT_TRUE(Restart());
    recent = FirstRecentFile();
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(recent->isEnabled());
    EXPECT_EQ(recent->text().toStdString(), "&1 " + atClose);
    recent->trigger();
    ASSERT_TRUE(plat::WaitPumping([&] { return ActiveDocument() && ActiveDocument()->GetDoc().GetPathName() == atClose; },
                                  10000))
        << "Recent File opened nothing";
}

// Auto Save on, into a folder of the case's own.
class AutoSavedCaptures : public NamesAndRecent {
protected:
    void SetUp() override
    {
        NamesAndRecent::SetUp();
        // "Save the changes?" of a capture that gives way to another file: No.
        m_answerBox = [](const plat::MessageBoxRequest& r) {
            return (r.flags & plat::MB_TYPEMASK) == plat::MB_OK ? plat::IDOK : plat::IDNO;
        };
    }
    CAutoSaveSetting& EnableAutoSave()
    {
        CAutoSaveSetting& a = ActiveDocument()->GetDoc().GetAutoSave();
        a.enabled = true;
        a.folder = Folder() + "/LA Data";
        EXPECT_TRUE(CAutoSaveSetting::CreateFolderPath(a.folder));
        return a;
    }
    std::string WindowTitle() const { return WaveWindow(ActiveDocument())->windowTitle().toStdString(); }
};

// The window takes the name of the file Auto Save wrote, after a single run and at the end of a
// repetitive run that opens its first file again.
TEST_F(AutoSavedCaptures, TheWindowIsTitledByTheFileAutoSaveWrote)
{
    CAutoSaveSetting& a = EnableAutoSave();
    ASSERT_TRUE(RunSingle());
    const std::string first = a.folder + "/LA(1).qvc";
    ASSERT_EQ(ActiveDocument()->GetDoc().GetPathName(), first);
    EXPECT_EQ(WindowTitle(), "LA(1).qvc");
    EXPECT_EQ(ActiveDocument()->GetTitle(), "LA(1).qvc");

    // Two passes that write LA(2) and LA(3); the run's end opens LA(2), its first file, again.
    a.renewalMode = kRenewOpenFirst;
    CParamClass& p = ActiveDocument()->GetDoc().GetParam();
    p.m_bRepetitiveStop = 1;
    p.m_nStopByCount = 1;
    p.m_nStopCount = 2;
    CFrameDocument& doc = *ActiveDocument();
    ASSERT_TRUE(AskedRunEnds(doc, [this] {
        Key(Qt::Key_F6);
        return true;
    }));
    ASSERT_TRUE(std::filesystem::exists(a.folder + "/LA(3).qvc"));
    ASSERT_TRUE(WaitIdle(doc));
    ASSERT_EQ(doc.GetDoc().GetPathName(), a.folder + "/LA(2).qvc");
    EXPECT_EQ(WindowTitle(), "LA(2).qvc");
    EXPECT_EQ(doc.GetTitle(), "LA(2).qvc");
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Prior File (Ctrl+PageUp) opens the capture Auto Save wrote during the run before, as File >
// Open opens it: decoded, idle (F5 offered again) and titled by its name.
TEST_F(AutoSavedCaptures, PriorFileOpensACaptureSavedDuringARunDecodedAndIdle)
{
    CAutoSaveSetting& a = EnableAutoSave();
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(RunSingle());
    CFrameDocument& doc = *ActiveDocument();
    ASSERT_EQ(doc.GetDoc().GetPathName(), a.folder + "/LA(2).qvc");

    CWaveSplitFrame* w = WaveWindow(&doc);
    ASSERT_NE(w, nullptr);
    w->WaveView()->setFocus();
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(doc.GetDoc().GetPathName(), a.folder + "/LA(1).qvc");
    ASSERT_TRUE(WaitIdle(doc));
    EXPECT_FALSE(doc.IsRunning());
    EXPECT_TRUE(doc.GetDoc().HasWaveData());
    EXPECT_FALSE(doc.GetDoc().GetChannelAry(1).empty()) << "the counter's edges are decoded";
    EXPECT_EQ(WindowTitle(), "LA(1).qvc");
    EXPECT_EQ(doc.GetTitle(), "LA(1).qvc");
    ActivateFrame();
    Frame().UpdateCommandStates();
    ASSERT_NE(ActionOf(ID_SINGLE_RUN), nullptr);
    EXPECT_TRUE(ActionOf(ID_SINGLE_RUN)->isEnabled());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Save As of a capture Auto Save wrote proposes it as a project of its own, in the folder the
// project dialogs start in; the name a person types takes the proposed one's place.
TEST_F(AutoSavedCaptures, SaveAsProposesAProjectNotTheAutoSavedFile)
{
    CAutoSaveSetting& a = EnableAutoSave();
    ASSERT_TRUE(RunSingle());
    ASSERT_EQ(ActiveDocument()->GetDoc().GetPathName(), a.folder + "/LA(1).qvc");
    // The project dialogs were last used in a folder of the case's own.
    const std::string projectFolder = Folder() + "/Projects";
    ASSERT_TRUE(std::filesystem::create_directories(projectFolder));
    plat::RememberDialogFolder(kProjectFolderKind, projectFolder, true);
    const QString projects = QString::fromStdString(plat::DialogStartFolder(kProjectFolderKind));
    ASSERT_EQ(projects.toStdString(), projectFolder);
    ASSERT_NE(QDir(projects).absolutePath(), QDir(QString::fromStdString(a.folder)).absolutePath());
    QString folder, proposed;
    auto seen = velmora_test::AnswerModalOf<CSaveProjectDialog>([&](CSaveProjectDialog& dlg) {
        folder = dlg.directory().absolutePath();
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        // Typed into the name box as the dialog opened, then Enter.
        ASSERT_TRUE(plat::WaitPumping([&] { return QApplication::focusWidget() == name; }, 5000));
        QTest::keyClicks(name, QStringLiteral("proj2"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(Trigger(kSaveAs));
    ASSERT_TRUE(plat::WaitPumping([&] { return seen.Answered() && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(folder, QDir(projects).absolutePath());
    EXPECT_EQ(proposed.toStdString(), "LA(1).qvs");
    const std::string saved = QDir(projects).filePath(QStringLiteral("proj2.qvs")).toStdString();
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(ActiveDocument()->GetDoc().GetPathName(), saved);
    EXPECT_EQ(WindowTitle(), "proj2.qvs");
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace velmora_road
