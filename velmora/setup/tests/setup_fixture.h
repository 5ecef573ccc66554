// A capture document on the known model with a private profile, recorded
// message boxes, modal dialogs answered by the test and, on demand, the
// simulated unit behind it.
#pragma once
#include "capture_fixture.h"
#include "hwproc_sim.h"
#include "modal_run.h"
#include "sim_unit.h"

#include "platform/ui_call.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace setup_test {

using namespace velmora;

// The known model's host, with the unit's trigger states going to the unit-access layer.
class UnitHost : public velmora_test::KnownModelHost {
public:
    bool IsUnitConnected() const override { return io && io->GetState() == 1; }
    void SetChannelTriggerState(int channel, int condition) override
    {
        ++triggerStates;
        if (io)
            io->SetChannelTriggerState(channel, condition);
    }
    void UpdateStatusBar(CVelmoraDoc&) override { ++statusBarUpdates; }
    void UpdateStatistics(CVelmoraDoc&) override { ++statistics; }
    void RefillTriggerCountList() override { ++countLists; }
    void BoundTriggerPageCount() override { ++pageBounds; }
    CIoControl* io = nullptr;
    int statistics = 0;
    int countLists = 0;
    int pageBounds = 0;
    int triggerStates = 0;
    int statusBarUpdates = 0;
};

class SetupFixture : public capture_test::CaptureFixture {
protected:
    void SetUp() override
    {
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        SetDocumentHost(&m_unitHost);
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<capture_test::HandshakeWaveView>(*m_doc);
        m_doc->AddView(m_view.get());
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        if (m_doc)
            m_doc->RemoveView(m_view.get());
        m_doc.reset();
        m_io.reset();
        hwproc::SimReset();
        CaptureFixture::TearDown();
    }
    // Opens unit 0 of the simulator for the document.
    void UseUnit()
    {
        m_io = std::make_unique<CIoControl>();
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
        m_host.io = m_io.get();
        m_unitHost.io = m_io.get();
    }
    // What F5 does with the document: the changed settings go to the run, then one capture.
    hwproc::SimCaptureInfo Capture()
    {
        hwproc::SimCaptureInfo info;
        m_host.onProgress = [&info](int code) {
            if (code == kProgressProcessing)
                info = hwproc::SimGetCaptureInfo(0);
        };
        if (m_doc->IsSettingsChanged()) {
            m_doc->PrepareRun();
            m_doc->SetSettingsChanged(false);
        }
        m_host.runEnds = 0;
        EXPECT_TRUE(m_doc->StartSingleRun());
        EXPECT_TRUE(plat::WaitPumping([this] { return m_host.runEnds.load() > 0 && !m_doc->IsCaptureThreadAlive(); },
                                      60000));
        m_host.onProgress = nullptr;
        return info;
    }
    int Level(int channel, uint32_t pos)
    {
        int level = -1;
        m_doc->GetChannelLevelAt(channel, pos, level);
        return level;
    }

    UnitHost m_unitHost;
    std::unique_ptr<CIoControl> m_io;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<capture_test::HandshakeWaveView> m_view;
};

// Finds a child control by its id.
template <class W>
W* Control(QWidget& dlg, int id)
{
    return dlg.findChild<W*>(QString::number(id));
}

}  // namespace setup_test
