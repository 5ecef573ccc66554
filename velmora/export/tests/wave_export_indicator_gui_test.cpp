// The waveform export under its modal busy indicator, offscreen: the ring keeps
// turning while the worker writes, the end closes the indicator through the UI
// call, Escape stops the export at its next record and removes the unfinished
// part, and an export that ends before the indicator is up never leaves it hanging.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "loading_indicator.h"
#include "platform/message_box.h"
#include "platform/ui_call.h"
#include "wave_export_fixture.h"
#include "export_road.h"
#include "packet_export_thread.h"
#include "wave_export_thread.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using wave_export_test::Capture;

struct IndicatorFixture : ::testing::Test {
    Capture cap;
    fs::path dir;
    std::vector<std::string> messages, opened;
    plat::MessageBoxHandler previousBox;
    PacketExportHooks previousHooks;
    std::function<void(int)> onWrite;
    std::atomic<int> part{0};  // the part being written
    void SetUp() override
    {
        std::string pattern = "/tmp/velmora_wave_indicator_XXXXXX";
        dir = mkdtemp(pattern.data());
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        PacketExportHooks hooks;
        hooks.open = [this](const std::string& p) { opened.push_back(p); };
        hooks.write = [this](const void* data, size_t n, FILE* f) -> size_t {
            // A part after the first begins with the data section's head.
            if (std::string(static_cast<const char*>(data), std::min<size_t>(n, 11)) == "//Sieve out")
                ++part;
            const int call = part;
            if (onWrite)
                onWrite(call);
            return std::fwrite(data, 1, n, f);
        };
        previousHooks = SetPacketExportHooks(hooks);
    }
    void TearDown() override
    {
        SetPacketExportHooks(previousHooks);
        plat::SetMessageBoxHandler(previousBox);
        fs::remove_all(dir);
    }
    CExportRequest Request(const std::string& name, int linesPerFile)
    {
        CExportRequest r = cap.Request();
        r.path = (dir / name).string();
        r.writeHeader = 1;
        r.linesPerFile = linesPerFile;
        return r;
    }
};

TEST_F(IndicatorFixture, TheRingTurnsUntilTheExportEndsThenTheFirstFileOpens)
{
    onWrite = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(80)); };
    CLoadingIndicatorDlg indicator;
    std::set<int> steps;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { steps.insert(indicator.Step()); });
    sampler.start(10);
    ASSERT_TRUE(RunWaveExportWithIndicator(Request("run.txt", 8), true, indicator));
    sampler.stop();
    EXPECT_FALSE(indicator.isVisible());
    EXPECT_FALSE(indicator.IsAnimating());
    EXPECT_GE(steps.size(), 5u);  // five parts of 80 ms: the ring went on all the while
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(fs::exists(dir / "run" / ("run_" + std::to_string(k) + ".txt"))) << k;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (dir / "run" / "run_0.txt").string());
    EXPECT_TRUE(messages.empty());
}

TEST_F(IndicatorFixture, EscapeStopsTheExportInThePartBeingWrittenAndRemovesThatPart)
{
    CLoadingIndicatorDlg indicator;
    onWrite = [&](int call) {
        if (call == 1) {
            // The user presses Escape while part 1 is written.
            plat::UiCall::Send([&] { QTest::keyClick(&indicator, Qt::Key_Escape); });
        }
    };
    ASSERT_TRUE(RunWaveExportWithIndicator(Request("esc.txt", 8), true, indicator));
    EXPECT_TRUE(fs::exists(dir / "esc" / "esc_0.txt"));
    EXPECT_FALSE(fs::exists(dir / "esc" / "esc_1.txt"));  // unfinished: removed
    EXPECT_FALSE(fs::exists(dir / "esc" / "esc_2.txt"));
    std::ifstream in(dir / "esc" / "esc_0.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find(" KB\r\n"), std::string::npos);  // part 0 stamped
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(indicator.isVisible());
}

// Escape in the indicator of a packet export: no record is made after it (at most the rest of the
// batch being handed over is written), the export ends within 100 ms, and the one unfinished
// file under the chosen name is removed.
TEST_F(IndicatorFixture, EscapeEndsAPacketExportAtItsNextRecord)
{
    auto job = std::make_unique<PacketExportJob>();
    for (int i = 1; i <= 50000; ++i) {
        auto* row = new CPacketRow;
        row->m_packet.SetText(std::to_string(i));
        auto* f = new CPacketField;
        f->SetTitle("D");
        f->SetText("0X41");
        row->AddField(f);
        job->rows.AddRow(row);
    }
    const fs::path target = dir / "packets.txt";
    job->request.doc = cap.doc.get();
    job->request.busOutput = 1;
    job->request.path = target.string();
    job->request.firstPacket = 1;
    job->request.lastPacket = 50000;
    job->request.packetsPerFile = 50000;  // one file
    job->request.fileType = 1;
    job->request.dataFormat2 = 4;
    job->options.customColumns = 1;  // pure data form
    job->options.rows = &job->rows;
    CLoadingIndicatorDlg indicator;
    std::atomic<int> writes{0}, writesAfterEscape{0};
    std::atomic<bool> escaped{false};
    std::chrono::steady_clock::time_point escapedAt;
    onWrite = [&](int) {
        if (escaped)
            ++writesAfterEscape;
        if (++writes == 3) {
            plat::UiCall::Send([&] { QTest::keyClick(&indicator, Qt::Key_Escape); });
            escapedAt = std::chrono::steady_clock::now();
            escaped = true;
        }
    };
    CExportFileThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.PostExport(std::move(job)));
    RunIndicatorUntilExportEnds(*cap.doc, indicator);
    thread.Join();
    const auto stopMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - escapedAt).count();
    ASSERT_TRUE(escaped.load());
    EXPECT_LE(writesAfterEscape.load(), 1);
    EXPECT_LT(stopMs, 100);
    RecordProperty("stop_ms", static_cast<int>(stopMs));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(indicator.isVisible());
    EXPECT_FALSE(cap.doc->IsExportRunning());
    EXPECT_TRUE(messages.empty());
}

TEST_F(IndicatorFixture, AQuickExportNeverLeavesTheIndicatorUp)
{
    for (int i = 0; i < 20; ++i) {
        CLoadingIndicatorDlg indicator;
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(RunWaveExportWithIndicator(Request("q" + std::to_string(i) + ".csv", 60000), false, indicator));
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
        EXPECT_FALSE(indicator.isVisible());
    }
    EXPECT_TRUE(fs::exists(dir / "q19.csv"));
}

}  // namespace
}  // namespace velmora
