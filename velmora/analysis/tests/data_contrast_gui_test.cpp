// The Data Contrast Settings window: two project files of one simulated capture
// compared through the window (PASS/FAIL list, the differences drawn in the
// contrast waveform, Next moving both views), its refusals, a run stopped by
// Close, the pending-changes text, the steps through the differences and the
// Pin Assignment box.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "capture_fixture.h"
#include "../../wave/tests/wave_main_stub.h"
#include "contrast_engine.h"
#include "contrast_records.h"
#include "data_contrast_dlg.h"
#include "io_control.h"
#include "platform/ui_call.h"
#include "row_painter.h"
#include "sim_unit.h"
#include "title_tip_combo.h"
#include "view_item.h"
#include "wave_services.h"
#include "wave_sources.h"
#include "wave_view.h"

namespace velmora {
namespace {

// The main frame as the engine and the window see it: the stop request, the busy
// indicator's state, the end of a run handed to the window, and document titles.
class FrameStandIn : public IContrastHost, public IContrastWindows {
public:
    bool IsContrastStopRequested() const override
    {
        if (slowMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
        return stop.load();
    }
    void SetContrastStopRequest(bool on) override { stop = on; }
    void NotifyRunState(int state) override
    {
        if (state != 0)
            return;
        busy = true;
        plat::UiCall::Post([this] {
            if (dlg)
                dlg->SetControlsEnabled(false);
        });
    }
    void OnDialogRunEnd() override
    {
        if (dlg)
            dlg->OnRunEnd();
    }
    void PostShowLoading(int show, int) override { busy = show != 0; }
    void PostEndLoading() override { ++indicatorEnds; }
    std::string GetDocTitle(const CVelmoraDoc& doc) const override
    {
        const auto it = titles.find(&doc);
        return it == titles.end() ? std::string("?") : it->second;
    }
    void BringForward(CVelmoraDoc& doc) override { broughtForward.push_back(&doc); }

    CDataContrastDlg* dlg = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<int> slowMs{0};
    std::atomic<bool> busy{false};
    std::atomic<int> indicatorEnds{0};
    std::map<const CVelmoraDoc*, std::string> titles;
    std::vector<CVelmoraDoc*> broughtForward;
};

// The engine's lists as the waveform view draws them.
struct EngineDifferences : IWaveContrast {
    const CContrastEngine* engine = nullptr;
    bool HasBothDocuments() const override { return engine->GetBasicDoc() && engine->GetContrastDoc(); }
    const std::vector<uint32_t>* GetDifferences(int channel) const override { return engine->GetDifferences(channel); }
};

struct NoMainServices : wavetest::WaveMainStub {};

// A waveform view that keeps its centre.
class CentreView : public CDocView, public IWaveViewOps {
public:
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    void OnUpdate(CDocView*, int, const CViewHint*) override {}
    void ScrollToPosition(double position, int) override { centre = position; }
    double GetCenterPosition() const override { return centre; }
    double centre = 0;
};

// The window over a document list and an engine, as the main frame would hold them.
struct Window {
    FrameStandIn frame;
    CContrastEngine engine;
    CContrastDocList list;
    CDataContrastDlg dlg;
    Window()
    {
        engine.SetHost(&frame);
        frame.dlg = &dlg;
        dlg.SetDocList(&list);
        dlg.SetEngine(&engine);
        dlg.SetWindows(&frame);
    }
    ~Window() { frame.dlg = nullptr; }
    void Add(CVelmoraDoc& doc, const std::string& title)
    {
        list.AddDoc(&doc);
        frame.titles[&doc] = title;
    }
    void Open()
    {
        dlg.RefreshControls();
        dlg.show();
        QCoreApplication::processEvents();
    }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dlg.Control(id)); }
    QCheckBox* Box(int id) const { return qobject_cast<QCheckBox*>(dlg.Control(id)); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(dlg.Control(id)); }
    void Choose(int comboId, int index)
    {
        QComboBox* c = Combo(comboId);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    void Activate()
    {
        if (!list.IsContrastActive())
            Box(CDataContrastDlg::IDC_ACTIVATE)->click();
    }
    // "Perform Contrast", then waits for the run's end.
    bool Perform()
    {
        Button(CDataContrastDlg::IDC_PERFORM)->click();
        return plat::WaitPumping([this] { return engine.IsIdle(); }, 20000);
    }
    // The result list's lines as "text|count".
    std::vector<std::string> Results() const
    {
        std::vector<std::string> out;
        QTreeWidget* t = dlg.ResultList();
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            out.push_back(t->topLevelItem(i)->text(0).toStdString() + "|" + t->topLevelItem(i)->text(1).toStdString());
        return out;
    }
};

class DataContrastWindowTest : public capture_test::CaptureFixture {
protected:
    void SetUp() override
    {
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
    }
    void TearDown() override
    {
        hwproc::SimReset();
        CaptureFixture::TearDown();
    }
    // Two in-memory captures of 1000 samples with channel rows 0..n-1, flat lists.
    struct Captures {
        CVelmoraDoc basic, contrast;
        CentreView basicView, contrastView;
        explicit Captures(int channels = 4)
        {
            for (CVelmoraDoc* d : {&basic, &contrast}) {
                d->GetBars().CreateDefaultBars();
                d->SetRecordLength(1000);
                d->SetChannelCount(32);
                d->SetBarPos(CBarList::kDataStartBar, 0);
                d->SetBarPos(CBarList::kDataStopBar, 1000);
                for (int c = 0; c < channels; ++c) {
                    auto row = std::make_unique<CViewItem>(("S" + std::to_string(c)).c_str());
                    row->SetChannel(c);
                    row->SetDataChannel(c);
                    d->AppendViewItem(std::move(row));
                    d->GetChannelAry(c).assign(1, 0);
                }
                d->SetHasData(true);
            }
            basic.AddView(&basicView);
            contrast.AddView(&contrastView);
        }
        ~Captures()
        {
            basic.RemoveView(&basicView);
            contrast.RemoveView(&contrastView);
        }
    };
    // A window over the two captures, the contrast file chosen and the contrast active.
    void OpenOn(Window& w, Captures& c)
    {
        w.Add(c.basic, "Basic");
        w.Add(c.contrast, "Contrast");
        w.Open();
        w.Activate();
        w.Choose(CDataContrastDlg::IDC_CONTRAST_FILE, 1);
    }
    std::string LastBox() { return Boxes().empty() ? std::string() : Boxes().back(); }
};

// The simulated unit's capture saved twice, the second time with channel 3 flipped over
// [from, to) of the sample memory; then both files opened and decoded again.
TEST_F(DataContrastWindowTest, TwoProjectFilesOfOneCaptureListChannelThreeAsTheOnlyFailure)
{
    CVelmoraDoc capture;
    ASSERT_TRUE(capture.OnNewDocument());
    velmora_test::HandshakeWaveView captureView(capture);
    capture.AddView(&captureView);
    CIoControl io;
    ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(io));
    m_host.io = &io;
    CParamClass& p = capture.GetParam();
    p.SetRamSizeIndex(1);
    p.SetFrequencyIndex(11);
    p.SetTriggerBarPos(p.GetRecordDepth() / 2);
    ASSERT_TRUE(capture.PrepareRun());
    ASSERT_TRUE(capture.StartSingleRun());
    ASSERT_TRUE(plat::WaitPumping([&] { return m_host.runEnds.load() > 0 && !capture.IsCaptureThreadAlive(); }, 30000));
    ASSERT_TRUE(capture.HasWaveData());
    const std::string first = (m_dir / "first.qvs").string(), second = (m_dir / "second.qvs").string();
    ASSERT_TRUE(capture.OnSaveDocument(first));
    const uint32_t from = capture.GetRecordLength() / 4, to = from + 300;
    ASSERT_GE(capture.GetAllocatedSize(), to * 4);
    for (uint32_t s = from; s < to; ++s)
        capture.GetSampleBuffer()[s * 4] ^= 1u << 3;
    ASSERT_TRUE(capture.OnSaveDocument(second));
    capture.RemoveView(&captureView);

    Window w;
    EngineDifferences differences;
    differences.engine = &w.engine;
    NoMainServices main;
    CVelmoraDoc docs[2];
    std::unique_ptr<CWaveView> views[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(docs[i].OnOpenDocument(i == 0 ? first : second));
        views[i] = std::make_unique<CWaveView>();
        WaveSources sources;
        sources.main = &main;
        sources.contrast = &differences;
        views[i]->SetDocument(&docs[i], sources);
        views[i]->OnInitialUpdate();
        views[i]->OnSize(800, 600);
        views[i]->UpdateHorzScrollRange();
        const int ends = m_host.runEnds.load();
        ASSERT_TRUE(docs[i].TakePendingReplay());
        ASSERT_TRUE(docs[i].StartSingleRun());
        ASSERT_TRUE(plat::WaitPumping([&] { return m_host.runEnds.load() > ends && !docs[i].IsCaptureThreadAlive(); }, 30000));
        ASSERT_TRUE(docs[i].HasWaveData());
        w.Add(docs[i], i == 0 ? "first" : "second");
    }
    ASSERT_TRUE(Boxes().empty()) << LastBox();

    w.Open();
    w.Activate();
    w.Choose(CDataContrastDlg::IDC_CONTRAST_FILE, 1);
    ASSERT_EQ(w.list.GetContrastDoc(), &docs[1]);
    ASSERT_TRUE(w.Perform());
    ASSERT_TRUE(plat::WaitPumping([&] { return !w.Results().empty(); }, 5000));
    EXPECT_TRUE(Boxes().empty()) << LastBox();
    const std::vector<std::string> results = w.Results();
    int failures = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        const CViewItem* row = w.engine.GetChannelAt(static_cast<int>(i));
        const std::string label = ContrastRowLabel(*row) + " ............ ";
        if (row->GetDataChannel() == 3) {
            EXPECT_EQ(results[i], label + "FAIL|1");
            ++failures;
        } else {
            EXPECT_EQ(results[i], label + "PASS|") << i;
        }
    }
    EXPECT_EQ(failures, 1);
    ASSERT_EQ(w.engine.GetDiffCount(3), 3);
    const uint32_t start = w.engine.GetDiffPosition(3, 1), end = w.engine.GetDiffPosition(3, 2);
    EXPECT_EQ(end - start, to - from);

    // "Display files the contrast differences" and Apply: the contrast waveform marks the stretch.
    w.Box(CDataContrastDlg::IDC_SHOW_DIFFERENCES)->click();
    w.Button(CDataContrastDlg::IDC_APPLY)->click();
    EXPECT_TRUE(docs[1].IsContrastShown());
    EXPECT_FALSE(docs[0].IsContrastShown());
    int row3 = -1;
    for (int i = 0; i < docs[1].GetViewItemCount(); ++i)
        if (!docs[1].GetViewItem(i)->IsBus() && docs[1].GetViewItem(i)->GetDataChannel() == 3)
            row3 = i;
    ASSERT_GE(row3, 0);
    docs[1].GetParam().SetZoomScale(1.0);
    views[1]->SetCenterPosition((start + end) / 2.0);
    QCoreApplication::processEvents();
    auto orange = [&](int view, int row) {
        const QImage img = views[view]->Render();
        plat::PRect rc;
        if (!views[view]->GetRowRect(row, rc))
            return -1;
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, img.height()); ++y) {
                const QRgb v = img.pixel(x, y);
                n += plat::Rgb(qRed(v), qGreen(v), qBlue(v)) == CRowPainter::kDifferenceColour;
            }
        return n;
    };
    const int visibleRow = row3 - docs[1].GetCurrentRow();
    EXPECT_GT(orange(1, visibleRow), 20) << "the differing stretch is drawn";
    EXPECT_EQ(orange(0, visibleRow), 0) << "the basic waveform shows no differences";

    // "Next" with channel 3 selected moves both views to the stretch.
    docs[1].SetSelectedRow(row3);
    views[0]->SetCenterPosition(10);
    views[1]->SetCenterPosition(10);
    w.Button(CDataContrastDlg::IDC_NEXT)->click();
    EXPECT_EQ(views[1]->GetCenterPosition(), start);
    EXPECT_EQ(views[0]->GetCenterPosition(), start) << "the same T bar: the same place";
    EXPECT_TRUE(Boxes().empty()) << LastBox();
    w.dlg.hide();
    for (auto& v : views)
        v.reset();
}

TEST_F(DataContrastWindowTest, RefusalsAreOkBoxes)
{
    Captures c;
    {
        Window w;  // one document: both combos show it
        w.Add(c.basic, "Basic");
        w.Open();
        w.Activate();
        w.Button(CDataContrastDlg::IDC_PERFORM)->click();
        EXPECT_EQ(LastBox(), "Please select the different files to contrast");
    }
    const struct {
        const char* name;
        std::function<void(Captures&)> spoil;
        std::string box;
    } cases[] = {
        {"basic without data", [](Captures& k) { k.basic.SetHasData(false); }, "The basic file has no Waveform data!"},
        {"contrast without data", [](Captures& k) { k.contrast.SetHasData(false); },
         "The contrast file has no Waveform data!"},
        {"no marked channel",
         [](Captures& k) {
             for (int i = 0; i < k.basic.GetViewItemCount(); ++i)
                 k.basic.GetViewItem(i)->m_bContrast = 0;
         },
         "Please assign the contrast channel!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Captures pair;
        k.spoil(pair);
        Window w;
        OpenOn(w, pair);
        m_boxes.clear();
        w.Button(CDataContrastDlg::IDC_PERFORM)->click();
        EXPECT_EQ(Boxes(), std::vector<std::string>{k.box});
        EXPECT_TRUE(w.engine.IsIdle());
        EXPECT_FALSE(w.engine.IsDone());
    }
    // A beginning bar at or after the end bar.
    Window w;
    c.basic.GetBars().AppendBar(CBarList::NewBar());
    const int a = c.basic.GetBars().GetBarCount() - 1;
    c.basic.GetBars().GetBar(a)->SetName("U1");
    c.basic.SetBarPos(a, 700);
    c.basic.SetBarPos(CBarList::kDataStopBar, 900);
    OpenOn(w, c);
    QComboBox* begin = w.Combo(CDataContrastDlg::IDC_BEGIN_POINT);
    QComboBox* end = w.Combo(CDataContrastDlg::IDC_END_POINT);
    ASSERT_GT(begin->findText("U1"), 0);
    ASSERT_GT(end->findText("A"), 0);
    EXPECT_EQ(begin->itemText(0).toStdString(), "Ds");
    EXPECT_EQ(end->itemText(0).toStdString(), "Dp");
    EXPECT_EQ(begin->findText("Dp"), -1);
    EXPECT_EQ(end->findText("Ds"), -1);
    m_boxes.clear();
    w.Choose(CDataContrastDlg::IDC_BEGIN_POINT, begin->findText("U1"));
    w.Choose(CDataContrastDlg::IDC_END_POINT, end->findText("A"));
    w.Button(CDataContrastDlg::IDC_PERFORM)->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The start point can't be greater then the end point!"});
    EXPECT_TRUE(w.engine.IsIdle());
    EXPECT_FALSE(w.engine.IsDone());
    // A bus row selected in the contrast document: no difference to step to.
    auto bus = std::make_unique<CViewItem>("BUS");
    bus->SetIsBus(1);
    c.contrast.AppendViewItem(std::move(bus));
    c.contrast.SetSelectedRow(c.contrast.GetViewItemCount() - 1);
    m_boxes.clear();
    w.dlg.GoToDifference(true);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Bus channels cannot be found!"});
}

TEST_F(DataContrastWindowTest, ARunShowsTheIndicatorCloseStopsItAndTheNextRunFinishes)
{
    Captures c(2);
    c.contrast.GetChannelAry(1) = {0, 100, 200};
    Window w;
    OpenOn(w, c);
    CContrastEngine::s_stopPollSamples = 1;
    w.frame.slowMs = 5;  // some seconds for 1000 samples
    w.Button(CDataContrastDlg::IDC_PERFORM)->click();
    ASSERT_TRUE(plat::WaitPumping([&] { return !w.dlg.AreControlsEnabled(); }, 5000));
    EXPECT_TRUE(w.frame.busy.load());
    for (int id : {CDataContrastDlg::IDC_PERFORM, CDataContrastDlg::IDC_APPLY, CDataContrastDlg::IDC_BASIC_FILE,
                   CDataContrastDlg::IDC_ACTIVATE, CDataContrastDlg::IDC_NEXT})
        EXPECT_FALSE(w.dlg.Control(id)->isEnabled()) << id;
    // Clearing the results while it runs is refused.
    m_boxes.clear();
    EXPECT_FALSE(w.engine.ClearResults());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The waveform can't be changed during contrasting."});
    const auto t0 = std::chrono::steady_clock::now();
    w.Button(CDataContrastDlg::IDC_CLOSE)->click();
    EXPECT_FALSE(w.dlg.isVisible());
    ASSERT_TRUE(plat::WaitPumping([&] { return w.engine.IsIdle(); }, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(w.frame.busy.load());
    EXPECT_TRUE(w.dlg.AreControlsEnabled());
    // Shown again, the window clears the stop request; the next run finishes.
    w.frame.slowMs = 0;
    CContrastEngine::s_stopPollSamples = 65536;
    w.Open();
    EXPECT_FALSE(w.frame.stop.load());
    ASSERT_TRUE(w.Perform());
    ASSERT_TRUE(plat::WaitPumping([&] { return w.Results().size() == 2; }, 5000));
    EXPECT_EQ(w.Results()[1], "S1[A1] ............ FAIL|1");
}

TEST_F(DataContrastWindowTest, ResultLinesStepsAndPendingChanges)
{
    Captures c(3);
    c.contrast.GetChannelAry(1) = {0, 100, 200, 300, 400};  // two differing stretches
    c.contrast.GetChannelAry(2) = {0, 400, 450};           // one
    Window w;
    OpenOn(w, c);
    ASSERT_TRUE(w.Perform());
    ASSERT_TRUE(plat::WaitPumping([&] { return w.Results().size() == 3; }, 5000));
    EXPECT_EQ(w.Results(), (std::vector<std::string>{"S0[A0] ............ PASS|", "S1[A1] ............ FAIL|2",
                                                     "S2[A2] ............ FAIL|1"}));
    if (const char* shot = std::getenv("CONTRAST_SHOT"))
        w.dlg.grab().save(shot);
    EXPECT_TRUE(w.list.AreDiffsShown());
    w.Box(CDataContrastDlg::IDC_SHOW_DIFFERENCES)->click();
    w.Button(CDataContrastDlg::IDC_APPLY)->click();
    ASSERT_TRUE(w.dlg.Control(CDataContrastDlg::IDC_NEXT)->isEnabled());
    EXPECT_EQ(w.frame.broughtForward, (std::vector<CVelmoraDoc*>{&c.basic, &c.contrast}));

    // One differing stretch, the view past it: Next goes to sample 0, then to the stretch.
    c.contrast.SetSelectedRow(2);
    c.contrastView.centre = 900;
    w.Button(CDataContrastDlg::IDC_NEXT)->click();
    EXPECT_EQ(c.contrastView.centre, 0);
    EXPECT_EQ(c.basicView.centre, 0);
    w.Button(CDataContrastDlg::IDC_NEXT)->click();
    EXPECT_EQ(c.contrastView.centre, 400);
    EXPECT_EQ(c.basicView.centre, 400) << "moved although synchronised scrolling is off";
    // Two stretches: Next and Provious from stretch to stretch; past the last one, the message.
    c.contrast.SetSelectedRow(1);
    c.contrastView.centre = 150;
    w.Button(CDataContrastDlg::IDC_NEXT)->click();
    EXPECT_EQ(c.contrastView.centre, 300);
    w.Button(CDataContrastDlg::IDC_PREVIOUS)->click();
    EXPECT_EQ(c.contrastView.centre, 100);
    m_boxes.clear();
    c.contrastView.centre = 350;
    w.Button(CDataContrastDlg::IDC_NEXT)->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"S1:The search is failed!"});
    EXPECT_EQ(c.contrastView.centre, 350);

    // Pending changes: the end point changed and changed back leaves nothing; a changed
    // tolerance stays until the next run, and so does another basic file.
    EXPECT_EQ(w.dlg.PendingChanges(), "");
    c.basic.GetBars().AppendBar(CBarList::NewBar());
    w.dlg.RefreshControls();
    w.Choose(CDataContrastDlg::IDC_END_POINT, 1);
    EXPECT_EQ(w.dlg.PendingChanges(), "Contrast End Point,");
    w.Choose(CDataContrastDlg::IDC_END_POINT, 0);
    EXPECT_EQ(w.dlg.PendingChanges(), "");
    w.Choose(CDataContrastDlg::IDC_TOLERANCE, 2);
    EXPECT_EQ(w.list.GetTolerance(), 2);
    EXPECT_EQ(w.dlg.PendingChanges(), "Error Tolerance,");
    w.Choose(CDataContrastDlg::IDC_BASIC_FILE, 1);
    EXPECT_EQ(w.dlg.PendingChanges(), "Error Tolerance,Basic File,");
    w.Choose(CDataContrastDlg::IDC_BASIC_FILE, 0);
    EXPECT_EQ(w.dlg.PendingChanges(), "Error Tolerance,");
    // A step with pending changes asks first; Yes leaves the views where they are.
    plat::MessageBoxHandler old = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
        m_boxes.push_back(r.text);
        return plat::IDYES;
    });
    m_boxes.clear();
    c.contrastView.centre = 150;
    w.Button(CDataContrastDlg::IDC_NEXT)->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Error Tolerance" "Perform the contrast when the condition has been changed?", 0), 0u)
        << Boxes()[0];
    EXPECT_EQ(c.contrastView.centre, 150);
    plat::SetMessageBoxHandler(old);
    ASSERT_TRUE(w.Perform());
    EXPECT_EQ(w.dlg.PendingChanges(), "");
}

TEST_F(DataContrastWindowTest, PinAssignmentMarksTheReportedChannels)
{
    Captures c(4);
    Window w;
    OpenOn(w, c);
    bool ran = false;
    w.dlg.SetPinAssignRunner([&](CPinAssignDlg& pins) {
        ran = true;
        QListWidget* list = pins.List();
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(2)->text().toStdString(), "S2[A2]");
        EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
        pins.OnSelectAll(false);
        list->item(1)->setCheckState(Qt::Checked);
        pins.OnItemChosen(1);
        list->item(3)->setCheckState(Qt::Checked);
        pins.OnOK();
    });
    w.Button(CDataContrastDlg::IDC_PIN_ASSIGNMENT)->click();
    ASSERT_TRUE(ran);
    const uint8_t marks[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.basic.GetViewItem(i)->m_bContrast, marks[i]) << i;
        EXPECT_EQ(w.engine.GetChannelFlag(i), marks[i]) << i;
    }
    ASSERT_TRUE(w.Perform());
    ASSERT_TRUE(plat::WaitPumping([&] { return w.Results().size() == 2; }, 5000));
    EXPECT_EQ(w.Results(), (std::vector<std::string>{"S1[A1] ............ PASS|", "S3[A3] ............ PASS|"}));
    EXPECT_EQ(w.Button(CDataContrastDlg::IDC_PREVIOUS)->text().toStdString(), "Provious");
    QTreeWidget* results = w.dlg.ResultList();
    EXPECT_EQ(results->headerItem()->text(0).toStdString(), "Contrast Result");
    EXPECT_EQ(results->headerItem()->text(1).toStdString(), "Error Stat.");
    EXPECT_EQ(results->columnWidth(0), 300);
    // "<< Hide Result" folds the list away and back.
    QPushButton* hide = w.Button(CDataContrastDlg::IDC_HIDE_RESULT);
    EXPECT_EQ(hide->text().toStdString(), "<< Hide Result");
    hide->click();
    EXPECT_EQ(hide->text().toStdString(), "Display Result >>");
    EXPECT_FALSE(w.dlg.ResultList()->isVisible());
    hide->click();
    EXPECT_TRUE(w.dlg.ResultList()->isVisible());
}

}  // namespace
}  // namespace velmora
