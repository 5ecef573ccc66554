// The exports as a person gives them in the program over the simulated unit:
// File > Export Waveform... after a capture and a zoom, the dialog accepted,
// the modal busy indicator up until the file is written, and the CSV file read
// back by Python's csv module with the header's scale of the view; and a close
// of the document or a capture that comes while the export writes.
#include "file_size_limit.h"
#include "kept_file.h"
#include "python_csv.h"
#include "program_road.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_document.h"
#include "frame_states.h"
#include "loading_indicator.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "packet_export_dlg.h"
#include "packet_export_thread.h"
#include "packet_list_dlg.h"
#include "platform/c_number.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"
#include "wave_export_dlg.h"
#include "wave_frame_commands.h"

namespace velmora_road {
namespace {

using namespace velmora;

class ExportRoad : public ProgramRoad {};

TEST_F(ExportRoad, ExportWaveformFromTheMenuWritesTheFileWithTheViewsScale)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    std::vector<std::string> opened;
    PacketExportHooks hooks = GetPacketExportHooks();
    hooks.open = [&opened](const std::string& p) { plat::UiCall::Post([&opened, p] { opened.push_back(p); }); };
    const PacketExportHooks previousHooks = SetPacketExportHooks(hooks);

    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_TRUE(SingleRunFromMenu(*doc));
    ASSERT_TRUE(d.HasWaveData());
    // The view's zoom sets the document's time per pixel, which the header's scale shows.
    ASSERT_TRUE(Trigger(kFrameCmdZoomOut));
    QApplication::processEvents();
    const double zoom = d.GetParam().GetZoomScale();
    ASSERT_GT(zoom, 0.0);
    EXPECT_DOUBLE_EQ(d.GetSamplePeriod(), d.ComputeSamplePeriod() * zoom);

    const std::string chosen = Folder() + "/wave";
    auto answer = velmora_test::AnswerModalOf<CWaveExportDlg>([&](CWaveExportDlg& e) {
        static_cast<QRadioButton*>(e.Control(CWaveExportDlg::kIdYes))->click();  // with the header
        e.selectNameFilter("CSV Files(*.csv)");
        velmora_test::ChooseFile(e, QString::fromStdString(chosen));
        e.accept();
    });
    ASSERT_TRUE(Trigger(ID_EXPORT_WAVEFORM));
    // The command returns once the modal indicator is down, the export ended.
    EXPECT_FALSE(d.IsExportRunning());
    const std::string csv = chosen + ".csv";
    ASSERT_TRUE(std::filesystem::exists(csv));
    plat::WaitPumping([&] { return !opened.empty(); }, 5000);
    EXPECT_EQ(opened, std::vector<std::string>{csv});
    SetPacketExportHooks(previousHooks);

    const auto rows = velmora_test::CsvRowsByPython(csv, Folder());
    ASSERT_GT(rows.size(), 30u);
    auto has = [&](const std::vector<std::string>& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has({"//Filename: wave.csv"}));
    EXPECT_TRUE(has({"// Logic Analyzer setup information "}));
    // Index display (the profile's default): the total in samples and the scale of the view.
    const std::string total = "// The display of message: Total: " + std::to_string(d.GetRecordLength()) + "\t";
    EXPECT_TRUE(has({total + "Scale: " + plat::FormatC("%0.3f", zoom) + "\t"})) << total;
    EXPECT_NE(plat::FormatC("%0.3f", zoom), "0.000");
    // The data table follows the row table: its heading, then one line per position.
    size_t at = 0;
    while (at < rows.size() && (rows[at].empty() || rows[at][0] != "//Channel name"))
        ++at;
    ASSERT_LT(at, rows.size());
    EXPECT_EQ(rows.size() - at - 2, static_cast<size_t>(d.GetRecordLength()));  // the heading and an empty line
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// A close of the document or a new capture while the export writes (a person's menu is behind
// the modal indicator; these come anyway, as from the session or the unit): the export stops
// first and its unfinished file goes, then the document goes or the capture runs, and the
// program goes on.
TEST_F(ExportRoad, ACloseOrACaptureDuringAnExportStopsItFirst)
{
    struct Case {
        const char* what;
        bool close;  // else a Single Run
    } cases[] = {{"File > Close", true}, {"Single Run", false}};
    m_answerBox = [](const plat::MessageBoxRequest& r) {
        return (r.flags & plat::MB_TYPEMASK) == plat::MB_OK ? plat::IDOK : plat::IDNO;  // no save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameDocument* doc = ActiveDocument() ? ActiveDocument() : NewDocument();
        ASSERT_NE(doc, nullptr);
        CVelmoraDoc& d = doc->GetDoc();
        ASSERT_TRUE(SingleRunFromMenu(*doc));
        const int documents = Frame().GetDocumentCount();
        // The first write waits until the export is asked to stop.
        std::atomic<bool> writing{false};
        std::atomic<bool>* cancel = &d.m_bExportCancel;
        PacketExportHooks hooks = GetPacketExportHooks();
        hooks.write = [&writing, cancel](const void* data, size_t size, FILE* file) {
            writing = true;
            while (!cancel->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::fwrite(data, 1, size, file);
        };
        const PacketExportHooks previousHooks = SetPacketExportHooks(hooks);
        const std::string chosen = Folder() + "/during" + (c.close ? "Close" : "Run");
        const size_t boxesBefore = Boxes().size();
        auto dialog = velmora_test::AnswerModalOf<CWaveExportDlg>([&](CWaveExportDlg& e) {
            e.selectNameFilter("CSV Files(*.csv)");
            velmora_test::ChooseFile(e, QString::fromStdString(chosen));
            e.accept();
        });
        bool done = false, stoppedFirst = false;
        auto indicator = velmora_test::AnswerModalOf<CLoadingIndicatorDlg>([&](CLoadingIndicatorDlg&) {
            ASSERT_TRUE(plat::WaitPumping([&] { return writing.load(); }, 5000));
            if (c.close) {
                done = CloseActiveDocument();
            } else {
                done = doc->GetDoc().StartSingleRun();
                stoppedFirst = !d.IsExportRunning();
            }
        });
        ASSERT_TRUE(Trigger(ID_EXPORT_WAVEFORM));
        SetPacketExportHooks(previousHooks);
        // The export asked nothing and refused nothing (a close asks only about saving).
        const std::vector<std::string> boxes = Boxes();
        for (size_t i = boxesBefore; i < boxes.size(); ++i)
            if (!c.close || boxes[i].find("save") == std::string::npos)
                ADD_FAILURE() << "message: " << boxes[i];
        EXPECT_TRUE(done);
        EXPECT_FALSE(std::filesystem::exists(chosen + ".csv"));  // stopped unfinished: removed
        if (c.close) {
            EXPECT_EQ(Frame().GetDocumentCount(), documents - 1);
        } else {
            EXPECT_TRUE(stoppedFirst);
            EXPECT_TRUE(WaitIdle(*doc));
            EXPECT_TRUE(d.HasWaveData());
        }
    }
    // The program goes on: a new document runs a capture.
    CFrameDocument* next = NewDocument();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(SingleRunFromMenu(*next));
}

// "Pop up an export file automatically" on a desktop with no program for the file: the file is
// written and a message says that nothing could open it.
TEST_F(ExportRoad, AnExportFileNothingOpensIsReported)
{
    std::vector<std::string> asked;
    const ExportFileOpener previous = SetExportFileOpener([&asked](const std::string& path) {
        asked.push_back(path);
        return false;
    });
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunSingle());
    const std::string chosen = Folder() + "/unopened";
    auto answer = velmora_test::AnswerModalOf<CWaveExportDlg>([&](CWaveExportDlg& e) {
        e.selectNameFilter("CSV Files(*.csv)");
        velmora_test::ChooseFile(e, QString::fromStdString(chosen));
        e.accept();
    });
    ASSERT_TRUE(Trigger(ID_EXPORT_WAVEFORM));
    const std::string csv = chosen + ".csv";
    EXPECT_TRUE(std::filesystem::exists(csv));
    const std::string said = kExportViewerMissingText + csv;
    EXPECT_TRUE(plat::WaitPumping([&] { return !Boxes().empty(); }, 5000));
    SetExportFileOpener(previous);
    EXPECT_EQ(asked, std::vector<std::string>{csv});
    EXPECT_EQ(Boxes(), std::vector<std::string>{said});
}

// F5, then Ctrl+Shift+E over an existing text file, "replace it?" Yes, on a disk that takes no
// more than a few kilobytes (a file size limit, as a full disk): the export's message shows and
// the older file is still there, the same file with the same bytes, with nothing of the export's
// own beside it.
TEST_F(ExportRoad, AFailedExportOverAnOlderFileKeepsIt)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(doc->GetDoc().HasWaveData());
    const std::filesystem::path folder = std::filesystem::path(Folder()) / "older";
    std::filesystem::create_directory(folder);
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(folder / "old.txt", "an older table\r\n");
    int dialogs = 0;
    auto answer = velmora_test::AnswerModalOf<CWaveExportDlg>([&](CWaveExportDlg& e) {
        ++dialogs;
        e.selectNameFilter("Text Files(*.txt)");
        velmora_test::ChooseFile(e, QString::fromStdString(older.Path().string()));
        e.accept();
    });
    {
        velmora_test::FileSizeLimit limit(4096);
        Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        plat::WaitPumping([&] { return Boxes().size() >= 2; }, 5000);
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(doc->GetDoc().IsExportRunning());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"The file has existed. Do you want to replace it?",
                                                 "Failed to Open/Create file!"}));
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"old.txt"});
}

// The packet list's Export... from the waveform window of a document whose listing was opened
// once: cancelled or saved, the dialog hands the document window back as it was.
TEST_F(ExportRoad, PacketListExportKeepsTheWaveformWindowInFront)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunSingle());
    ASSERT_NE(OpenListing(), nullptr);
    ASSERT_TRUE(Trigger(ID_WAVEFORM_DISPLAY));
    QApplication::processEvents();
    QMdiArea* mdi = Frame().GetMdiArea();
    ASSERT_EQ(mdi->currentSubWindow(), WaveWindow(doc));
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST));
    CPacketListDlg* list = PacketList();
    ASSERT_NE(list, nullptr);
    auto* exportButton = list->findChild<QPushButton*>(QString("PacketButton%1").arg(CPacketListDlg::kIdExport));
    ASSERT_NE(exportButton, nullptr);
    const std::string saved = Folder() + "/packets.csv";
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "Cancel");
        auto answer = velmora_test::AnswerModalOf<CPacketExportDlg>([&](CPacketExportDlg& dlg) {
            if (!save) {
                dlg.reject();
                return;
            }
            static_cast<QLineEdit*>(dlg.Control(CPacketExportDlg::kIdFileName))->setText(QString::fromStdString(saved));
            static_cast<QCheckBox*>(dlg.Control(CPacketExportDlg::kIdAutoOpen))->setChecked(false);
            dlg.accept();
        });
        exportButton->click();
        EXPECT_TRUE(answer.Answered());
        plat::WaitPumping([&] { return !doc->GetDoc().IsExportRunning(); }, 5000);
        ActivateFrame();  // as the desktop does when the dialog goes
        QApplication::processEvents();
        EXPECT_EQ(mdi->currentSubWindow(), WaveWindow(doc));
    }
}

}  // namespace
}  // namespace velmora_road
