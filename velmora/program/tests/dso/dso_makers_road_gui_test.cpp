// Every maker the "DSO Settings" dialog offers, as a person reaches it: Tools > DSO-stacked
// Settings..., "DSO Settings...", the maker, its connection, Connect and OK; then F5, and the
// scope's first channel is drawn inside the waveform window's scope band. The instruments
// are simulated (dso-sim's scopes on loopback ports, a Tessaro on a pseudo-terminal, the
// stand-in PicoScope unit library beside the test program, the stand-in libusb-0.1 with an Owon
// scope linked in); the program's own DSO module runs.
#include "program_road.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <usb.h>
#include <vector>

#include "dso_host.h"
#include "dso_sim.h"
#include "dso_stacked_dlg.h"
#include "frame_document.h"
#include "hwproc_sim.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/ui_call.h"
#include "tessaro_sim.h"
#include "velmora_doc.h"
#include "warning_dialogs.h"
#include "wave_split_frame.h"
#include "wave_view.h"

using namespace velmora;

namespace {

constexpr unsigned kMakersRoadDsoStacked = 33216;

struct MakerCase {
    const char* entry;  // the maker list's text
    const char* mode;   // the connection radio's text
    const char* ip;     // the address typed for TCP/IP ("" none)
    bool varies;        // its simulated signal moves by several levels across the view
    bool lan = false;   // TCP/IP: the scope answers as a LAN instrument (port mapper, core
                        // channel), else on its raw socket only
};

void PrintTo(const MakerCase& c, std::ostream* os)
{
    *os << c.entry << " over " << c.mode << (*c.ip ? (c.lan ? " (core channel)" : " (raw socket)") : "");
}

class DsoMakersRoad : public velmora_road::ProgramRoad, public ::testing::WithParamInterface<MakerCase> {
protected:
    void SetUp() override
    {
        m_remap = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/velmora-makers-road-" +
                  std::to_string(::getpid());
        std::remove(m_remap.c_str());
        // The TCP/IP scope answers as a LAN instrument, as dso-sim's does, unless the case
        // reaches it on its raw socket.
        const bool lan = !::testing::UnitTest::GetInstance()->current_test_info()->value_param() || GetParam().lan;
        // The scopes as dso-sim serves them: the Tektronix over USB and TCP/IP.
        for (const dsosim::MakerProfile& p : dsosim::RunProfiles({"tektronix", "agilent", "bkprecision"})) {
            auto sim = std::make_unique<dsosim::CDsoSim>(p);
            ASSERT_TRUE(sim->Start());
            if (dsosim::IsLan(p)) {
                m_tcpIpScope = sim.get();
                if (lan) {
                    ASSERT_TRUE(sim->StartLan());
                }
            }
            ASSERT_TRUE(sim->WriteRemap(m_remap));
            m_sims.push_back(std::move(sim));
        }
        ASSERT_NE(m_tcpIpScope, nullptr);
        m_tessaro = std::make_unique<dsosim::CTessaroSim>("TESSARO,WQX-3102,TS0001,2.1");
        m_tessaro->SetMemory(1, dsosim::SineCounts(25000, 1000, 50));
        ASSERT_TRUE(m_tessaro->Start());
        std::ofstream(m_remap, std::ios::app) << "ASRL1::INSTR = " << m_tessaro->PortPath() << '\n';
        setenv("VISA_REMAP", m_remap.c_str(), 1);
        // The stand-in libusb-0.1 is this process's (the DSO module binds the one loaded).
        usb_init();
        ProgramRoad::SetUp();
    }
    void TearDown() override
    {
        ProgramRoad::TearDown();
        unsetenv("VISA_REMAP");
        m_sims.clear();
        m_tessaro.reset();
        std::remove(m_remap.c_str());
    }

    // The person's road through both dialogs; false when a window did not come.
    // With onlyDso, "Only display DSO" is ticked too and its warning answered OK.
    bool ConnectMaker(const MakerCase& c, bool onlyDso = false)
    {
        bool settingsShown = false, warned = false;
        auto stacked = velmora_test::AnswerModal<CDsoStackedDlg>([&](CDsoStackedDlg& dlg) {
            for (int i = 0; i < 4; ++i)
                dlg.ChannelBox(i)->setChecked(i == 0);
            if (onlyDso)
                dlg.OnlyDsoBox()->setChecked(true);
            auto settings = velmora_test::AnswerModal<QDialog>([&](QDialog& d) {
                QPushButton* connect = nullptr;
                QPushButton* ok = nullptr;
                for (QPushButton* b : d.findChildren<QPushButton*>()) {
                    if (b->text() == "Connect" || b->text() == "Disconnect")
                        connect = b;
                    if (b->text() == "OK")
                        ok = b;
                }
                ASSERT_NE(connect, nullptr);
                ASSERT_NE(ok, nullptr);
                if (connect->text() == "Disconnect")
                    connect->click();  // the scope connected before goes first
                ASSERT_EQ(connect->text(), "Connect");
                auto* brand = d.findChild<QComboBox*>(QStringLiteral("4099"));
                ASSERT_NE(brand, nullptr);
                // As a person's choice from the list: the selection, then its activation.
                const int entry = brand->findText(QString::fromLatin1(c.entry));
                ASSERT_GE(entry, 0);
                brand->setCurrentIndex(entry);
                emit brand->activated(entry);
                for (QRadioButton* r : d.findChildren<QRadioButton*>())
                    if (r->text() == QString::fromLatin1(c.mode))
                        r->click();
                if (*c.ip) {
                    auto* ip = d.findChild<QLineEdit*>(QStringLiteral("4103"));
                    ASSERT_NE(ip, nullptr);
                    ip->setText(QString::fromLatin1(c.ip));
                }
                connect->click();
                EXPECT_EQ(connect->text(), "Disconnect") << c.entry;
                ok->click();
            });
            dlg.DsoSettingsButton()->click();
            settingsShown = settings.Answered();
            if (onlyDso) {  // OK asks first
                auto warning = velmora_test::AnswerModal<CWarningTipDlg>([](CWarningTipDlg& tip) { tip.accept(); });
                dlg.accept();
                warned = warning.Answered();
            } else {
                dlg.accept();
            }
        });
        const bool triggered = Trigger(kMakersRoadDsoStacked);
        EXPECT_TRUE(triggered) << "Tools > DSO-stacked Settings... offered";
        EXPECT_TRUE(stacked.Answered());
        EXPECT_TRUE(settingsShown) << "the module's own dialog";
        EXPECT_EQ(warned, onlyDso);
        return triggered && stacked.Answered() && settingsShown;
    }

    // Pixels of the first channel's colour in its row of the scope band, and the rows they span.
    static void TracePixels(CWaveView& view, int* count, int* spanRows)
    {
        const QImage image = view.grab().toImage();
        const QColor colour(255, 255, 0);  // DSO_CH1
        int top = image.height(), bottom = -1;
        *count = 0;
        const int bandTop = 28, bandBottom = 28 + 80;
        for (int y = bandTop; y < bandBottom && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour) {
                    ++*count;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        *spanRows = bottom >= top ? bottom - top + 1 : 0;
    }

    // Columns of the view where the first channel's colour marks a trace point in its band: the
    // colour in a few of the band's rows (bar A, of that colour too, crosses the band whole).
    static int TraceColumns(CWaveView& view)
    {
        const QImage image = view.grab().toImage();
        const QColor colour(255, 255, 0);  // DSO_CH1
        const int bandTop = 28, bandBottom = std::min(28 + 80, image.height());
        int columns = 0;
        for (int x = 0; x < image.width(); ++x) {
            int rows = 0;
            for (int y = bandTop; y < bandBottom; ++y)
                rows += image.pixelColor(x, y) == colour;
            columns += rows > 0 && rows < (bandBottom - bandTop) / 2;
        }
        return columns;
    }

    std::string m_remap;
    std::vector<std::unique_ptr<dsosim::CDsoSim>> m_sims;
    dsosim::CDsoSim* m_tcpIpScope = nullptr;  // the Tektronix at TCP/IP 127.0.0.1
    std::unique_ptr<dsosim::CTessaroSim> m_tessaro;
};

// Each maker on a program of its own: Connect, OK, F5, and its first channel across the band.
TEST_P(DsoMakersRoad, ConnectsCapturesAndShowsItsTraceInTheScopeBand)
{
    const MakerCase& c = GetParam();
    CFrameDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->GetDsoHost().IsBound()) << "the program folder's DSO.so";
    const size_t before = Boxes().size();
    ASSERT_TRUE(ConnectMaker(c));
    EXPECT_TRUE(doc->GetDsoHost().IsConnected());
    ASSERT_TRUE(RunSingle());
    const std::vector<std::string> boxes = Boxes();
    ASSERT_GT(boxes.size(), before);
    EXPECT_EQ(boxes[before], "The Connect is successful.");
    for (size_t i = before; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].find("appear problem"), std::string::npos) << boxes[i];
    EXPECT_TRUE(doc->GetDsoHost().IsChannelValid(0));
    if (*c.ip) {
        // The road went the way the case names: links over the core channel, or none.
        if (c.lan)
            EXPECT_GE(m_tcpIpScope->LanLinksCreated(), 1);
        else
            EXPECT_EQ(m_tcpIpScope->LanLinksCreated(), 0);
    }
    CWaveView* view = WaveViewOf(doc);
    ASSERT_NE(view, nullptr);
    int pixels = 0, rows = 0;
    TracePixels(*view, &pixels, &rows);
    // A trace across the view; a moving signal is drawn point by point, not as one level
    // carried from the left edge.
    EXPECT_GT(pixels, view->width() / 2) << rows;
    if (c.varies) {
        EXPECT_GT(rows, 2) << pixels;
    }
}

// With only the scope's channel shown (the logic rows gone), Single Run still runs against
// the connected scope, and its trace stays drawn across the band after the commands' states
// are brought up to date (which, without rows, once dropped the capture).
TEST_F(DsoMakersRoad, OnlyTheScopesChannelShownRunsAndDrawsIt)
{
    CFrameDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ConnectMaker({"Tektronix", "TCP/IP", "127.0.0.1", true, true}, true));
    ASSERT_EQ(doc->GetViewItemCount(), 0) << "the other channels are deleted";
    ASSERT_TRUE(doc->GetDsoHost().HasVisibleChannel());
    ASSERT_TRUE(RunSingle()) << "the run is not refused";
    EXPECT_TRUE(doc->GetDsoHost().IsChannelValid(0));
    Frame().UpdateCommandStates();
    CWaveView* view = WaveViewOf(doc);
    ASSERT_NE(view, nullptr);
    view->RedrawAfterData();
    QApplication::processEvents();
    // A column of the view without the channel's yellow in the band's rows is a gap.
    const QImage image = view->grab().toImage();
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 28; y < 28 + 80 && y < image.height(); ++y) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 200 && p.green() > 200 && p.blue() < 100) {
                ++columns;
                break;
            }
        }
    EXPECT_GT(columns, image.width() * 9 / 10);
}

// A Tektronix scope read, then a Tessaro connected in its place and read: from F5 on the scope
// band shows no trace, not the Tektronix record as the Tessaro's, at each moment of the run (its
// start, the Tessaro armed, the units started, the Tessaro's memory coming in three pieces); the
// Tessaro's own record is shown once it is in. The simulated unit holds the run at its start and
// at its first busy poll until the case has looked, so each moment is seen, not sampled.
TEST_F(DsoMakersRoad, WhileAnotherMakersScopeIsReadTheBandShowsNoneOfTheFirstMakersTrace)
{
    CFrameDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ConnectMaker({"Tektronix", "TCP/IP", "127.0.0.1", true, false}));
    ASSERT_TRUE(RunSingle());
    decoding::CDsoModuleHost& host = doc->GetDsoHost();
    ASSERT_TRUE(host.IsChannelValid(0));
    const int tektronixLength = host.GetRecordLength();
    CWaveView* view = WaveViewOf(doc);
    ASSERT_NE(view, nullptr);
    int pixels = 0, rows = 0;
    TracePixels(*view, &pixels, &rows);
    ASSERT_GT(pixels, view->width() / 2) << "the Tektronix trace is drawn";
    ASSERT_GT(TraceColumns(*view), view->width() / 2) << "the Tektronix trace is seen as one";

    ASSERT_TRUE(ConnectMaker({"Tessaro", "USB", "", true}));
    m_tessaro->Script(":acquire1:memory?", dsosim::SerialFault::Chunked, 300);
    m_tessaro->ClearLog();
    const auto received = [&](const char* command) {
        const std::vector<std::string> log = m_tessaro->Log();
        return std::find(log.begin(), log.end(), command) != log.end();
    };
    // False once the Tessaro's record is in; else the Tektronix record must be neither counted
    // nor drawn as the Tessaro's.
    const auto look = [&](const std::string& moment) {
        if (host.GetRecordLength() != tektronixLength)
            return false;
        EXPECT_FALSE(host.IsChannelValid(0)) << moment << ": the Tektronix record counts as the Tessaro's";
        view->RedrawAfterData();
        EXPECT_EQ(TraceColumns(*view), 0) << moment << ": the Tektronix trace is drawn";
        return true;
    };
    // Between the moments, at every look of the waits.
    int oldShown = 0;
    const auto between = [&] {
        oldShown += host.GetRecordLength() == tektronixLength && host.IsChannelValid(0);
    };
    // Holds never outlive the case: a capture thread left waiting would hold the program's end.
    struct Holds {
        ~Holds()
        {
            hwproc::SimSetHold(hwproc::SimOp::Start, false);
            hwproc::SimSetHold(hwproc::SimOp::Busy, false);
        }
    } holds;
    hwproc::SimSetHold(hwproc::SimOp::Start, true);

    ActivateFrame();
    view->setFocus();
    Key(Qt::Key_F5);
    // The capture thread now waits for its first call to the UI thread, which has not run yet.
    ASSERT_TRUE(doc->GetDoc().IsCaptureThreadAlive()) << "F5 started the run";
    EXPECT_TRUE(look("at the run's start"));

    ASSERT_TRUE(plat::WaitPumping([&] {
        between();
        return hwproc::SimHeldCalls(hwproc::SimOp::Start) > 0;
    }, velmora_road::kRoadRunTimeoutMs)) << "the run reached the units' start";
    EXPECT_TRUE(received(":SINGle")) << "the Tessaro is armed before the units";
    EXPECT_TRUE(look("the Tessaro armed, the units starting"));
    // The trigger wait's first poll comes after the start (the UI thread polls no unit in a run).
    hwproc::SimSetHold(hwproc::SimOp::Busy, true);
    hwproc::SimSetHold(hwproc::SimOp::Start, false);

    ASSERT_TRUE(plat::WaitPumping([&] {
        between();
        return hwproc::SimHeldCalls(hwproc::SimOp::Busy) > 0;
    }, velmora_road::kRoadRunTimeoutMs)) << "the run reached the trigger wait";
    EXPECT_TRUE(look("the units started"));
    hwproc::SimSetHold(hwproc::SimOp::Busy, false);

    ASSERT_TRUE(plat::WaitPumping([&] {
        between();
        return received(":acquire1:memory?") || !doc->GetDoc().IsCaptureThreadAlive();
    }, velmora_road::kRoadRunTimeoutMs)) << "the run reached the Tessaro's read";
    EXPECT_TRUE(look("while the Tessaro's memory comes")) << "the read was not seen under way";

    ASSERT_TRUE(plat::WaitPumping([&] {
        between();
        return !doc->IsRunning() && !doc->GetDoc().IsCaptureThreadAlive();
    }, velmora_road::kRoadRunTimeoutMs)) << "the run ended";
    EXPECT_EQ(oldShown, 0) << "the Tektronix record counted as the Tessaro's between the moments";
    EXPECT_TRUE(host.IsChannelValid(0));
    EXPECT_NE(host.GetRecordLength(), tektronixLength) << "the Tessaro's record";
    view->RedrawAfterData();
    QApplication::processEvents();
    TracePixels(*view, &pixels, &rows);
    EXPECT_GT(pixels, view->width() / 2) << "the Tessaro trace is drawn";
}

// The scope rows' scale labels in the filter pane beside the waveform, with two and with four
// analog rows set in Tools > DSO-stacked Settings...: each row shows its labels whole and inside
// its own band (the last label of a row, "-8V", ran under the next row's "8V" and was cut by its
// box; in a row of 100 px or more the end labels ran into their neighbours). A label is a run of
// pixel lines with dark (text) pixels left of the tick marks: each as tall as the tallest, none
// touching the row's edges, and none running out at the pane's left edge ("-2000mV" lost its
// first characters there).
TEST_F(DsoMakersRoad, EachScopeRowsScaleLabelsStayWholeInItsOwnRow)
{
    struct Case {
        std::vector<int> heights;  // of the rows shown, from CH1 on
        std::vector<int> vdiv;     // their V/div list positions (3 V/div ... 2 mV/div)
    } const cases[] = {
        {{80, 80}, {0, 3}},
        {{80, 120, 80, 100}, {0, 3, 1, 5}},
    };
    for (const Case& c : cases) {
        CFrameDocument* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        const int rows = int(c.heights.size());
        auto stacked = velmora_test::AnswerModal<CDsoStackedDlg>([&](CDsoStackedDlg& dlg) {
            for (int i = 0; i < 4; ++i) {
                dlg.ChannelBox(i)->setChecked(i < rows);
                if (i < rows) {
                    dlg.HeightBox(i)->setText(QString::number(c.heights[size_t(i)]));
                    dlg.VdivList(i)->setCurrentIndex(c.vdiv[size_t(i)]);
                }
            }
            dlg.accept();
        });
        ASSERT_TRUE(Trigger(kMakersRoadDsoStacked));
        ASSERT_TRUE(stacked.Answered());
        CWaveSplitFrame* window = WaveWindow(doc);
        ASSERT_NE(window, nullptr);
        QWidget* pane = window->FilterPane();
        ASSERT_NE(pane, nullptr);
        pane->update();
        QApplication::processEvents();
        const QImage image = pane->grab().toImage();
        const int textRight = image.width() - 4;  // the tick marks lie right of the labels
        auto dark = [&](int y) {
            for (int x = 0; x < textRight; ++x)
                if (qGray(image.pixel(x, y)) < 96)
                    return true;
            return false;
        };
        int top = 28;  // under the pane's header
        for (int i = 0; i < rows; ++i) {
            const int height = doc->GetDsoHost().GetChannelHeight(i);
            ASSERT_EQ(height, c.heights[size_t(i)]);
            ASSERT_LE(top + height, image.height()) << "the pane shows all " << rows << " rows";
            std::vector<std::pair<int, int>> runs;  // first line, line count
            for (int y = top; y < top + height; ++y)
                if (dark(y)) {
                    if (!runs.empty() && runs.back().first + runs.back().second == y)
                        ++runs.back().second;
                    else
                        runs.push_back({y, 1});
                }
            const std::string what = std::to_string(rows) + " rows, row " + std::to_string(i + 1);
            ASSERT_GE(runs.size(), 5u) << what << ": its top, middle and bottom labels and two between, apart";
            int tallest = 0;
            for (const auto& r : runs)
                tallest = std::max(tallest, r.second);
            for (const auto& r : runs)
                EXPECT_EQ(r.second, tallest) << what << ": the label at line " << r.first - top << " is cut";
            EXPECT_GT(runs.front().first, top) << what << ": its first label touches the row's top";
            EXPECT_LT(runs.back().first + runs.back().second, top + height) << what << ": its last label "
                                                                               "reaches the next row";
            // Whole from its first character: a label wider than the pane ran out at its left edge.
            for (int y = top; y < top + height; ++y)
                EXPECT_GE(qGray(image.pixel(0, y)), 96) << what << ": the label at line " << y - top
                                                        << " runs out at the pane's left edge";
            top += height;
        }
    }
}

// The makers the dialog offers, with the connection a person chooses for each.
const MakerCase kMakers[] = {
    {"Tektronix", "USB", "", true},
    {"Tektronix", "AUTO", "", true},
    {"Tektronix", "TCP/IP", "127.0.0.1", true, true},
    {"Tektronix", "TCP/IP", "127.0.0.1", true, false},
    {"Tessaro", "USB", "", true},
    {"PicoScope", "USB", "", true},
    {"Agilent", "USB", "", false},
    {"Owon", "USB", "", true},
    {"BK Precision", "USB", "", true},
};

INSTANTIATE_TEST_SUITE_P(Offered, DsoMakersRoad, ::testing::ValuesIn(kMakers),
                         [](const ::testing::TestParamInfo<MakerCase>& info) {
                             std::string name;
                             for (const char* p = info.param.entry; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             if (*info.param.ip)
                                 name += info.param.lan ? "LanInstrument" : "RawSocket";
                             else if (std::string(info.param.mode) != "USB")
                                 name += info.param.mode;  // the other modes of a maker with several
                             return name;
                         });

}  // namespace
