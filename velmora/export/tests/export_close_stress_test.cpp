// Closing the document at random moments of an export, packet list and waveform
// alike (also under AddressSanitizer): the close stops the export and waits for
// its worker, the document then goes while the thread object may still be
// around, and what stays under the target's name is only finished part files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "packet_export_thread.h"
#include "platform/message_box.h"
#include "wave_export_fixture.h"
#include "wave_export_thread.h"

namespace velmora {
namespace export_close_stress {

namespace fs = std::filesystem;

constexpr int kRuns = 240;
constexpr int kParts = 10;

std::string FileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Ten packets a part, one field each ("v<n>"), pure data form.
std::unique_ptr<PacketExportJob> PacketJob(CVelmoraDoc& doc, const std::string& path)
{
    auto job = std::make_unique<PacketExportJob>();
    for (int i = 1; i <= kParts * 10; ++i) {
        auto* row = new CPacketRow;
        row->m_packet.SetText(std::to_string(i));
        auto* f = new CPacketField;
        f->SetTitle("D");
        f->SetText("v" + std::to_string(i));
        row->AddField(f);
        job->rows.AddRow(row);
    }
    job->request.doc = &doc;
    job->request.busOutput = 1;
    job->request.path = path;
    job->request.firstPacket = 1;
    job->request.lastPacket = kParts * 10;
    job->request.packetsPerFile = 10;
    job->request.fileType = 2;
    job->request.dataFormat2 = 4;
    job->options.customColumns = 1;
    std::fill(std::begin(job->options.columns), std::end(job->options.columns), 0);
    job->options.columns[0] = 1;  // "Packet#"
    job->options.columns[4] = 1;  // "DESCRIBE"
    job->options.rows = &job->rows;
    return job;
}

TEST(ExportCloseStress, ClosingTheDocumentAtRandomMomentsStopsTheExportFirst)
{
    std::string pattern = "/tmp/velmora_export_close_XXXXXX";
    const fs::path dir = mkdtemp(pattern.data());
    const plat::MessageBoxHandler previousBox =
        plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    // Each write takes a little time, so that a close finds the export anywhere in its parts.
    PacketExportHooks hooks;
    hooks.write = [](const void* data, size_t n, FILE* f) -> size_t {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        return std::fwrite(data, 1, n, f);
    };
    const PacketExportHooks previousHooks = SetPacketExportHooks(hooks);
    std::mt19937 random(124);
    int stoppedEarly = 0, ranToTheEnd = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const bool wave = run % 2 == 1;
        const fs::path target = dir / ("run" + std::to_string(run) + ".csv");
        auto cap = std::make_unique<wave_export_test::Capture>();
        CVelmoraDoc& doc = *cap->doc;
        CExportFileThread thread;
        ASSERT_TRUE(thread.Start());
        if (wave) {
            auto job = std::make_unique<WaveExportJob>();
            job->request = cap->Request();
            job->request.path = target.string();
            job->request.writeHeader = 1;
            job->request.fileType = 2;
            job->request.linesPerFile = 4;  // ten parts of four positions
            ASSERT_TRUE(thread.PostWaveExport(std::move(job)));
        } else {
            ASSERT_TRUE(thread.PostExport(PacketJob(doc, target.string())));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        // The document closes: the export stops first, then the document goes (the thread
        // object is still there, and its worker may still be ending).
        doc.OnCloseDocument();
        EXPECT_FALSE(doc.IsExportRunning());
        cap.reset();
        thread.Join();

        // Only finished parts stay: a part holds all its records, or it is not there.
        const fs::path folder = dir / ("run" + std::to_string(run));
        int parts = 0;
        for (int k = 0; k < kParts; ++k) {
            const fs::path part = folder / ("run" + std::to_string(run) + "_" + std::to_string(k) + ".csv");
            if (!fs::exists(part))
                continue;
            ++parts;
            const std::string text = FileText(part);
            EXPECT_EQ(CountOf(text, "\n"), CountOf(text, "\r\n")) << part;
            if (wave) {
                // The heading's line end and four position lines (CSV lines begin with their line end).
                const size_t heading = text.find("//Channel name,");
                ASSERT_NE(heading, std::string::npos) << part;
                EXPECT_EQ(CountOf(text.substr(heading), "\r\n"), 5) << part;
            } else {
                for (int n = k * 10 + 1; n <= k * 10 + 10; ++n)
                    EXPECT_NE(text.find("\r\n" + std::to_string(n) + ",v" + std::to_string(n) + ",\r\n"),
                              std::string::npos)
                        << part << " packet " << n;
            }
        }
        // The parts that stay are the first ones, none left out.
        for (int k = 0; k < parts; ++k)
            EXPECT_TRUE(fs::exists(folder / ("run" + std::to_string(run) + "_" + std::to_string(k) + ".csv"))) << k;
        (parts == kParts ? ranToTheEnd : stoppedEarly) += 1;
        EXPECT_FALSE(fs::exists(target));  // a split export never writes under the chosen name itself
    }
    SetPacketExportHooks(previousHooks);
    plat::SetMessageBoxHandler(previousBox);
    fs::remove_all(dir);
    // The random moments fell both inside exports and after them.
    EXPECT_GT(stoppedEarly, 0);
    RecordProperty("stopped_early", stoppedEarly);
    RecordProperty("ran_to_the_end", ranToTheEnd);
}

}  // namespace export_close_stress
}  // namespace velmora
