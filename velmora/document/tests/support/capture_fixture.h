// Test environment of the capture side: a recording capture host, a document
// host of the known model, a waveform view that answers the display
// handshake, a private profile and recorded message boxes.
#pragma once
#include "capture_host.h"
#include "doc_host.h"
#include "handshake_wave_view.h"
#include "host_stubs.h"
#include "known_model_host.h"
#include "param_tables.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace capture_test {

using namespace velmora;

// Keeps what the capture code reports to its host so that a test can check it afterwards. Progress
// codes and the run end share one list under one mutex, which preserves their order; the refresh
// calls only add to counters. Calls not overridden here fall through to CaptureHostStub.
class RecordingCaptureHost : public velmora_test::CaptureHostStub {
public:
    CIoControl* GetIoControl() override { return io; }
    bool IsContrastIdle() const override { return contrastIdle; }
    void OnProgress(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
        // The callback runs while the mutex is held and std::mutex is not recursive, so it must
        // not call Codes() on this host.
        if (onProgress)
            onProgress(code);
    }
    void OnRunEnd() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The end goes into the same list as the progress codes, and runEnds goes up only after
        // it, so a test that sees the count change will find the end code through Codes().
        codes.push_back(kRunEndMessage);
        ++runEnds;
    }
    void NotifyRunState(int code) override { runStates.push_back(code); }
    void ShowDisconnectedStatus() override { ++disconnectedShown; }
    void RefreshZoomDisplay(CVelmoraDoc&) override { ++zoomRefreshes; }
    void RefreshDelayDisplay(CVelmoraDoc&) override { ++delayRefreshes; }
    void SyncPartnerView(CVelmoraDoc&) override { ++partnerSyncs; }
    void UpdateStatistics(CVelmoraDoc*) override { ++statisticsUpdates; }
    void LeaveContrastList(CVelmoraDoc&) override { ++contrastLeaves; }

    // The codes seen so far.
    std::vector<int> Codes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }

    CIoControl* io = nullptr;
    bool contrastIdle = true;
    std::mutex mutex;
    std::vector<int> codes;
    std::vector<int> runStates;
    std::function<void(int)> onProgress;
    std::atomic<int> runEnds{0};
    int disconnectedShown = 0;
    std::atomic<int> zoomRefreshes{0};
    std::atomic<int> delayRefreshes{0};
    std::atomic<int> partnerSyncs{0};
    std::atomic<int> statisticsUpdates{0};
    std::atomic<int> contrastLeaves{0};
};

using velmora_test::KnownModelHost;

using velmora_test::HandshakeWaveView;

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDocumentHost(&m_docHost);
        // The model source keeps a copy of the identity, so a test that changes m_docHost.identity
        // later has to call this again.
        velmora_test::UseModelSourceOf(m_docHost.identity);
        // Process id and test name keep the folders of test processes running at the same time
        // apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("velmora_capture_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        plat::CProfile::SetDefault(
            std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, m_dir.string()));
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(m_boxMutex);
            m_boxes.push_back(r.text);
            return plat::IDOK;
        });
        SetCaptureHost(&m_host);
        CaptureTimings::preRunDelayMs = 0;
        CaptureTimings::drawDelayMs = 0;
        CaptureTimings::triggerPollPauseMs = 1;
        CVelmoraDoc::s_waveRefreshDelayMs = 0;
    }
    void TearDown() override
    {
        // The globals hold pointers to members of this fixture, and the message box handler holds
        // the fixture itself, so they must be reset before the object is destroyed.
        SetCaptureHost(nullptr);
        SetDocumentHost(nullptr);
        param_tables::SetModelSource(nullptr);
        plat::SetMessageBoxHandler(nullptr);
        plat::CProfile::SetDefault(nullptr);
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        std::filesystem::remove_all(m_dir, ec);
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> lock(m_boxMutex);
        return m_boxes;
    }

    KnownModelHost m_docHost;
    RecordingCaptureHost m_host;
    std::filesystem::path m_dir;
    std::mutex m_boxMutex;
    std::vector<std::string> m_boxes;
};

} // namespace capture_test
