// The main window on a simulated unit for the window tests: a private profile,
// recorded message boxes, short capture delays and an opened unit.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <mutex>

#include "capture_host.h"
#include "decoding_host.h"
#include "host_stubs.h"
#include "hwproc_sim.h"
#include "io_control.h"
#include "main_frame.h"
#include "param_tables.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "program_hosts.h"
#include "sim_unit.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace frametest {

using namespace velmora;

// Gives window tests a CMainFrame on a simulated unit, with settings and message boxes kept away
// from the user's own. SetUp resets and opens the unit, then installs the document host, model
// source and decoding host that the window relies on. A test calls MakeFrame after that, may
// adjust the setup through m_setupHook beforehand, and uses WaitIdle to let captures finish.
// TearDown destroys the window first and then removes those process-wide hooks.
constexpr int kRunTimeoutMs = 20000;

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora_test::ResetSimulatedUnit();
        // The profile lives in the temporary folder, so stored settings do not pass from one test
        // to another.
        m_profile = std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, m_dir.path().toStdString());
        plat::CProfile::SetDefault(m_profile);
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_boxes.push_back(r.text);
            return plat::IDOK;
        });
        CaptureTimings::preRunDelayMs = 0;
        CaptureTimings::drawDelayMs = 0;
        CVelmoraDoc::s_waveRefreshDelayMs = 0;
        // One hour, far beyond the 20 second run limit, so no poll comes in between by itself.
        FrameTimings::unitPollMs = 3600000;  // the poll test ticks by hand
        FrameTimings::versionTipMs = 10;

        // A fatal failure inside a helper leaves just that helper; this macro makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(m_io));
        ASSERT_EQ(m_io.GetState(), 1);
        m_docHost = std::make_unique<velmora_test::WithoutApplication<CProgramDocumentHost>>(m_io, m_options);
        // Registers a plain pointer while m_docHost keeps ownership, so TearDown must unregister
        // it before the member is destroyed.
        SetDocumentHost(m_docHost.get());
        param_tables::SetModelSource([this] { return param_tables::MakeModelInfo(m_io.GetIdentity(), &m_options); });
        InstallDecodingHost({}, [this] { return m_io.GetModelId(); });
    }
    void TearDown() override
    {
        // The window goes first, while the hosts it may use during destruction are still
        // installed.
        m_frame.reset();
        UninstallDecodingHost();
        SetDocumentHost(nullptr);
        param_tables::SetModelSource(nullptr);
        plat::SetMessageBoxHandler(nullptr);
        plat::CProfile::SetDefault(nullptr);
        hwproc::SimReset();
    }
    CMainFrame& MakeFrame()
    {
        CMainFrameSetup setup;
        setup.profile = m_profile;
        setup.io = &m_io;
        setup.modelId = kKnownModelId;
        // Runs after the defaults are filled in, so a test can replace any of them.
        if (m_setupHook)
            m_setupHook(setup);
        m_frame = std::make_unique<CMainFrame>(setup);
        // EXPECT and not ASSERT, because ASSERT needs a void function and this one returns a
        // reference.
        EXPECT_TRUE(m_frame->Create("Vexora-KV2900-PC"));
        m_frame->SetAccelerators({{QKeySequence(Qt::Key_F5), ID_SINGLE_RUN},
                                  {QKeySequence(Qt::Key_F6), ID_REPETITIVE_RUN},
                                  {QKeySequence(Qt::Key_F7), ID_STOP}});
        m_frame->show();
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
        return *m_frame;
    }
    bool WaitIdle(CFrameDocument& doc)
    {
        // Both must hold: the document's run has ended and its capture thread has gone.
        return plat::WaitPumping([&] { return !doc.IsRunning() && !doc.GetDoc().IsCaptureThreadAlive(); },
                                 kRunTimeoutMs);
    }
    QAction* ActionOf(unsigned id)
    {
        // Actions without data read as id 0, and those without text are skipped. The first match
        // wins; null means there is none.
        for (QAction* a : m_frame->findChildren<QAction*>())
            if (a->data().toUInt() == id && !a->text().isEmpty())
                return a;
        return nullptr;
    }
    // A plain bus row on top over `channels` channels from `first` (members "M<channel>").
    static void AddPlainBus(CVelmoraDoc& d, const char* name, int channels, int first = 0)
    {
        auto busRow = std::make_unique<CViewItem>(name);
        busRow->SetIsBus(1);
        // Read before the row is moved into the document, as busRow is null afterwards.
        const int32_t busId = busRow->GetId();
        ASSERT_TRUE(d.InsertViewItem(0, std::move(busRow)));
        for (int i = 0; i < channels; ++i) {
            const int c = first + i;
            auto m = std::make_unique<CViewItem>(("M" + std::to_string(c)).c_str());
            m->SetChannel(c);
            m->SetDataChannel(c);
            m->SetBusId(busId);
            // Row 0 is the bus, so members follow in channel order: two channels from 4 put M4 in
            // row 1 and M5 in row 2.
            ASSERT_TRUE(d.InsertViewItem(1 + i, std::move(m)));
        }
        d.CreateBusesFromRows();
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_boxes;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<plat::CProfile> m_profile;
    CIoControl m_io;
    CModelOptions m_options;
    std::unique_ptr<CProgramDocumentHost> m_docHost;
    std::unique_ptr<CMainFrame> m_frame;
    // Changes the frame's setup before MakeFrame makes it (the panels of a test).
    std::function<void(CMainFrameSetup&)> m_setupHook;
    std::mutex m_mutex;
    std::vector<std::string> m_boxes;
};

} // namespace frametest
