// The waveform window inside the main window on a simulated unit: its five
// panes and a drawn counter row after F5, a capture saved and opened again
// through File Open, a refused old file and the dialogs' texts.
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "doc_window.h"
#include "modal_answer.h"
#include "file_dialogs.h"
#include "frame_fixture.h"
#include "platform/painter.h"
#include "wave_view.h"

using namespace velmora;
using frametest::MainFrameTest;

namespace {

// Checks captures by what the window really paints: a helper finds a long high stretch in a
// counter row, another centres the view on it, grabs the widget and returns two pixel colours. The
// tests use these after a run and after a save and reopen, comparing the pixels with the row's own
// colour. The remaining tests cover a refused file and the header texts passing through the save
// and open dialogs. File dialogs are replaced by callbacks, so they need no user.
plat::COLORREF Pixel(const QImage& img, QPoint p)
{
    const QRgb v = img.pixel(p);
    return plat::Rgb(qRed(v), qGreen(v), qBlue(v));
}

// Where a counter row is high: the row, and a sample position with margin samples of high level around it.
struct HighSpot {
    // Stays -1 when no row qualifies; callers must check for row >= 0 before they use the spot.
    int row = -1;
    double position = 0;
};

// Goes through the shown rows on channels 0 to 7 and takes the first stretch between two edges
// that is long enough and high at its middle. The margin is in samples.
HighSpot FindHighCounterSpot(CVelmoraDoc& doc, double margin)
{
    for (int r = 0; r < doc.GetViewItemCount(); ++r) {
        const CViewItem* row = doc.GetViewItem(r);
        const int c = row->GetChannel();
        if (!row->IsShown() || c < 0 || c > 7)
            continue;
        std::vector<uint32_t> edges = doc.GetChannelAry(c);
        // The edge list holds only the changes, so the start and the end of the record are added
        // to make the first and the last stretch count too. A channel without edges becomes one
        // stretch over the whole record.
        edges.insert(edges.begin(), 0);
        edges.push_back(doc.GetRecordLength());
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            const double mid = (double(edges[i]) + edges[i + 1]) / 2;
            int level = 0;
            // The length is tested first, so the level is only asked for in stretches that are
            // long enough. With margin 8 a stretch must exceed 18 samples: edges 100 and 130 pass
            // and give the middle 115, with 15 samples on either side, while 100 and 118 are
            // skipped.
            if (edges[i + 1] - edges[i] > 2 * margin + 2 && doc.GetChannelLevelAt(c, uint32_t(mid), level) && level)
                return {r, mid};
        }
    }
    return {};
}

// The colours a person sees near the top and near the bottom of a row at a sample position.
std::pair<plat::COLORREF, plat::COLORREF> ProbeRow(CWaveSplitFrame& w, int row, double position)
{
    CWaveView* v = w.WaveView();
    // The view is centred first and events are processed before the grab, so the picture shows the
    // new position and not the earlier one.
    v->SetCenterPosition(position);
    v->RedrawGrid();
    v->InvalidateView();
    QCoreApplication::processEvents();
    const QImage img = w.widget()->grab().toImage();
    plat::PRect rc;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return a pair.
    EXPECT_TRUE(v->GetRowRect(row, rc));
    // The row rectangle and the pixel position belong to the viewport, but the picture is of the
    // whole window widget, so both need this offset.
    const QPoint o = v->viewport()->mapTo(w.widget(), QPoint(0, 0));
    const int x = o.x() + int(std::lround(v->PositionToPixel(position)));
    // Three pixels inside each edge of the row: a high level draws its line near the top, so the
    // first pixel takes the row's colour and the second should not.
    return {Pixel(img, QPoint(x, o.y() + rc.top + 3)), Pixel(img, QPoint(x, o.y() + rc.bottom - 3))};
}

QString FileName(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(name);
}

} // namespace

TEST_F(MainFrameTest, F5FillsTheFivePaneWindowAndDrawsTheCounter)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CWaveSplitFrame* w = f.FindDocumentWindow(doc);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(f.GetMdiArea()->currentSubWindow(), w);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(doc->GetDoc().GetWaveFrame(), w);
    EXPECT_EQ(w->FindPaneView(CWaveSplitFrame::PaneKindWave), w->WaveView()) << "the capture draws into the real view";

    // 38-pixel top pane; below it 138 / 60 / the rest of the 120-pixel button block / the rest.
    EXPECT_EQ(w->OuterSplitter()->Layout().panes[0].pane.Height(), 38);
    EXPECT_EQ(w->TreeSplitter()->Layout().panes[0].pane.Width(), 138);
    EXPECT_EQ(w->ButtonSplitter()->Layout().panes[0].pane.Width(), 120);
    EXPECT_EQ(w->TriggerEnableSplitter()->Layout().panes[0].pane.Width(), 60);
    EXPECT_EQ(w->TriggerEnableSplitter()->Layout().panes[1].pane.right, 120);
    EXPECT_EQ(w->ButtonSplitter()->Layout().panes[1].pane.Width(), w->widget()->width() - 138 - 120 - 6);

    // The key goes to the main window, so the shortcut is tested along with the run. The capture
    // is still going on when keyClick returns, hence the wait before any data is read.
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(doc->IsRunning());
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(doc->GetDoc().HasWaveData());
    EXPECT_EQ(f.GetPaneText(2), "End!");
    EXPECT_EQ(f.GetToolbarFields().frequencyText, doc->GetDoc().GetParam().GetFrequencyText());

    // Turns 4 screen pixels into samples at the present zoom. At 0.5 pixels per sample the margin
    // is 8 samples, so the stretch must be longer than 18 samples, or 9 pixels on screen.
    const HighSpot spot = FindHighCounterSpot(doc->GetDoc(), 4 / w->WaveView()->PixelsPerSample());
    ASSERT_GE(spot.row, 0) << "a counter row with a long high stretch";
    const auto [top, bottom] = ProbeRow(*w, spot.row, spot.position);
    EXPECT_EQ(top, doc->GetDoc().GetViewItem(spot.row)->GetColor()) << "a high row draws its line near the top";
    EXPECT_NE(bottom, top);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(MainFrameTest, SavedCaptureOpensAgainThroughFileOpen)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(doc->GetDoc().HasWaveData());

    const QString base = FileName(m_dir, "capture");
    FrameFileDialogs dialogs;
    // Stands in for the save dialog: it sees the default project name, changes it and gives a path
    // without extension. The file is later found under the same path with .qvs added.
    dialogs.runSaveDialog = [&](CSaveProjectDlgData& data) {
        EXPECT_EQ(data.project, "LaProject");
        data.project = "Bench A";
        data.chosenPath = base.toStdString();
        return true;
    };
    std::string toOpen = (base + ".qvs").toStdString();
    // Opens the file that the save has just written, so saving must come before the open command.
    dialogs.chooseOpenFile = [&] { return toOpen; };
    f.SetFileDialogs(dialogs);
    ASSERT_TRUE(f.ExecuteCommand(ID_FILE_SAVE));
    ASSERT_TRUE(QFile::exists(base + ".qvs"));
    EXPECT_EQ(doc->GetTitle(), "capture.qvs");
    EXPECT_EQ(f.FindDocumentWindow(doc)->windowTitle(), "capture.qvs");
    ASSERT_FALSE(f.GetRecentFiles().Entries().empty());
    EXPECT_EQ(f.GetRecentFiles().Entries().front(), toOpen);

    ASSERT_TRUE(f.ExecuteCommand(ID_FILE_OPEN));
    ASSERT_EQ(f.GetDocumentCount(), 2);
    CFrameDocument* opened = f.GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, doc);
    // Opening starts a decode that goes on after the command returns; comparing the two documents
    // earlier would read unfinished data.
    ASSERT_TRUE(WaitIdle(*opened)) << "the replay decode ends";
    CWaveSplitFrame* w = f.FindDocumentWindow(opened);
    ASSERT_NE(w, nullptr);

    const CVelmoraDoc& a = doc->GetDoc();
    CVelmoraDoc& b = opened->GetDoc();
    EXPECT_EQ(b.GetHeaderFileName(), std::string("Bench A"));
    EXPECT_EQ(b.GetRecordLength(), a.GetRecordLength());
    // Fatal on purpose: the loop below takes its row numbers from the first document and uses them
    // on the second.
    ASSERT_EQ(b.GetViewItemCount(), a.GetViewItemCount());
    for (int r = 0; r < a.GetViewItemCount(); ++r) {
        EXPECT_STREQ(b.GetViewItem(r)->GetName(), a.GetViewItem(r)->GetName()) << r;
        EXPECT_EQ(b.GetViewItem(r)->GetChannel(), a.GetViewItem(r)->GetChannel()) << r;
    }
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(b.GetChannelAry(c), doc->GetDoc().GetChannelAry(c)) << "channel " << c;

    const HighSpot spot = FindHighCounterSpot(b, 4 / w->WaveView()->PixelsPerSample());
    ASSERT_GE(spot.row, 0);
    const auto [top, bottom] = ProbeRow(*w, spot.row, spot.position);
    EXPECT_EQ(top, b.GetViewItem(spot.row)->GetColor());
    EXPECT_NE(bottom, top);
    // The saved document's window is made active before it is probed. It uses the row and position
    // found in the opened document, so equal colours mean both windows paint the same spot alike.
    f.GetMdiArea()->setActiveSubWindow(f.FindDocumentWindow(doc));
    QCoreApplication::processEvents();
    const auto [topBefore, bottomBefore] = ProbeRow(*f.FindDocumentWindow(doc), spot.row, spot.position);
    EXPECT_EQ(topBefore, top) << "both windows show the same row";
    EXPECT_EQ(bottomBefore, bottom);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());

    // A recent entry whose file is gone is dropped without a message.
    ASSERT_TRUE(QFile::remove(base + ".qvs"));
    // Index 0 is the entry of the file just removed. The call fails, drops the entry and leaves
    // both documents open.
    EXPECT_FALSE(f.OpenRecentFile(0));
    EXPECT_TRUE(f.GetRecentFiles().Entries().empty());
    EXPECT_EQ(f.GetDocumentCount(), 2);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrameTest, FileBelowTheLowestVersionIsRefusedWithoutAWindow)
{
    CMainFrame& f = MakeFrame();
    const QString path = FileName(m_dir, "old.qvs");
    QByteArray bytes(300, '\0');
    const uint32_t version = 20101, model = kKnownModelId;
    // Writes both numbers with the low byte first, the version at offset 0 and the model at offset
    // 4. Version 20101 is 0x4E85, so the file starts with 85 4E 00 00. The known model leaves the
    // version as the reason for the refusal.
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(version >> (8 * i));
        bytes[4 + i] = char(model >> (8 * i));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed before the frame opens it, so the bytes are no longer waiting in the write buffer.
    file.close();

    FrameFileDialogs dialogs;
    dialogs.chooseOpenFile = [&] { return path.toStdString(); };
    f.SetFileDialogs(dialogs);
    EXPECT_FALSE(f.OnFileOpen());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kTooOldVersionText});
    EXPECT_EQ(f.GetDocumentCount(), 0);
    EXPECT_TRUE(f.GetMdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(f.GetRecentFiles().Entries().empty());

    // The open dialog's preview of the same file shows only the low-version warning.
    COpenExDialog dialog(&f);
    dialog.ShowPreview(path);
    EXPECT_EQ(dialog.FieldText("note"), "Warning:Low in V2.02 can't carry on preview.\n");
    for (const char* field : {"project", "author", "title", "date", "time", "model"})
        EXPECT_EQ(dialog.FieldText(field), "") << field;
}

TEST_F(MainFrameTest, DialogsShowAndTakeTheHeaderTexts)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    const QString path = FileName(m_dir, "notes.qvs");
    FrameFileDialogs dialogs;
    dialogs.runSaveDialog = [&](CSaveProjectDlgData& data) {
        data.project = "Rig 7";
        data.title = "Boot trace";
        data.chosenPath = path.toStdString();
        data.chosenExtension = "qvs";
        return true;
    };
    f.SetFileDialogs(dialogs);
    // Writes the edited header texts to disk; the preview below reads them back from the file and
    // not from the document.
    ASSERT_TRUE(f.OnFileSave());

    COpenExDialog open(&f);
    open.ShowPreview(path);
    EXPECT_EQ(open.FieldText("project"), "Rig 7");
    EXPECT_EQ(open.FieldText("title"), "Boot trace");
    EXPECT_EQ(open.FieldText("model"), "KV2900-PC");
    EXPECT_EQ(open.FieldText("date").size(), 8);
    open.ShowPreview(m_dir.path());  // a folder changes nothing
    EXPECT_EQ(open.FieldText("project"), "Rig 7");

    CSaveProjectDlgData data;
    data.project = "LaProject";
    data.title = "case lemma";
    CSaveProjectDialog save(data, &f);
    auto* project = save.findChild<QLineEdit*>("NoteProject");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->text(), "LaProject");
    EXPECT_EQ(project->maxLength(), 19);
    EXPECT_EQ(save.findChild<QLineEdit*>("NoteTitle")->maxLength(), 49);
    // The text has 20 characters and the field takes 19, so QLineEdit drops the final X as the
    // text is set.
    project->setText("Twenty characters!!X");
    // A QPlainTextEdit has no length limit of its own, so all 200 characters go in and the cut to
    // 149 shows only in the result.
    save.findChild<QPlainTextEdit*>("NoteMemo")->setPlainText(QString(200, 'n'));
    velmora_test::ChooseFile(save, FileName(m_dir, "DATA.QVS"));
    // Copies the fields and the chosen file into data; the expectations below depend on this call.
    // The extension comes back in the case it was typed, QVS.
    save.TakeResult();
    EXPECT_EQ(data.project, "Twenty characters!!");
    EXPECT_EQ(data.note, std::string(149, 'n'));
    EXPECT_EQ(data.chosenPath, FileName(m_dir, "DATA.QVS").toStdString());
    EXPECT_EQ(data.chosenExtension, "QVS");
}
