// From channels to a decoded bus on the simulated unit: Channels Setup makes a
// bus of two channels, Bus Property binds uartmod to it, a Single Run decodes
// the simulator's UART bytes, and a saved project keeps the module and block.
#include "bus_data_item.h"
#include "bus_property_dlg.h"
#include "capture_fixture.h"
#include "decoding_host.h"
#include "doc_bus_binding.h"
#include "handshake_wave_view.h"
#include "signal_page.h"
#include "sim_bus_expectation.h"
#include "sim_unit.h"
#include "tip_list_box.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/ui_call.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace capture_test;
using namespace sim_expect;

namespace {

// Upper limit for the wait in RunOnce; a run that has not ended by then fails the assertion there.
constexpr int kRunTimeoutMs = 60000;
constexpr int kUartChannel = hwproc::SimSignalPlan::kUartChannel;

// Writes v low byte first, whatever the host's byte order or the block's alignment: 9600 (0x2580)
// becomes 80 25 00 00. The caller must leave four bytes from at onwards.
void Put32(uint8_t* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds a document with a view and an opened simulated unit, ready to run, so a test only has to
// set up channels and call RunOnce.
class BusSetupRunTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // The simulator is cleared before anything is built on it, so no setting from an earlier
        // test reaches this one.
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        InstallDecodingHost(VELMORA_BIN_DIR);
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<HandshakeWaveView>(*m_doc);
        // The document gets a raw pointer while the fixture keeps ownership, so TearDown takes the
        // view out again before the document goes.
        m_doc->AddView(m_view.get());
        m_io = std::make_unique<CIoControl>();
        // A fatal failure inside the helper would only leave the helper; this wrapper makes it end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
        m_host.io = m_io.get();
        CParamClass& p = m_doc->GetParam();
        // At the rate chosen next, one bit at 9600 baud spans about 41.7 samples (400000 / 9600).
        p.SetRamSizeIndex(3);
        p.SetFrequencyIndex(8);  // 400 kHz: the simulated UART runs at 9600 baud
        // The depth is read after the RAM size is set, so the bar lands in the middle of the depth
        // this run uses.
        p.SetTriggerBarPos(p.GetRecordDepth() / 2);
        ASSERT_TRUE(m_doc->PrepareRun());
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->RemoveView(m_view.get());
        // The document goes first, while the I/O object and the decoding host that served it still
        // exist.
        m_doc.reset();
        m_io.reset();
        UninstallDecodingHost();
        hwproc::SimReset();
        CaptureFixture::TearDown();
    }
    void RunOnce(CVelmoraDoc& doc)
    {
        // Taken before the start, so an end that arrives before the wait begins still counts as an
        // increase.
        const int before = m_host.runEnds.load();
        ASSERT_TRUE(doc.StartSingleRun());
        // Both conditions are needed: the end has been counted and the capture thread is gone, so
        // the test reads the document with no capture beside it.
        ASSERT_TRUE(plat::WaitPumping(
            [&] { return m_host.runEnds.load() > before && !doc.IsCaptureThreadAlive(); }, kRunTimeoutMs));
    }
    CBusDataItem* FirstBus(CVelmoraDoc& doc) { return doc.GetBusCount() > 0 ? AsBusItem(doc.GetBusAt(0)) : nullptr; }

    std::unique_ptr<CIoControl> m_io;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<HandshakeWaveView> m_view;
};

}  // namespace

TEST_F(BusSetupRunTest, ChannelsSetupBusPropertyAndSingleRunDecodeTheSimulatorsUart)
{
    // Channels Setup: Add gives New0; its two channels make a bus of two members
    CSignalLines::ResetNewCounterForTests(0);
    {
        CSignalPage page;
        page.SetDocument(m_doc.get());
        page.Initialise();
        // With the old lines gone, the added one is entry 0, the index the next calls use.
        page.OnDeleteAll();
        page.OnAdd();
        ASSERT_EQ(page.GetEntry(0)->GetName(), "New0");
        ASSERT_TRUE(page.Lines().Toggle(0, kUartChannel));
        ASSERT_TRUE(page.Lines().Toggle(0, kUartChannel + 1));
        page.accept();
        ASSERT_TRUE(m_doc->AcceptChannelSetup(page.Lines().ToPage(), page.IsReserveWaveform()));
    }
    ASSERT_EQ(m_doc->GetViewItemCount(), 3);
    EXPECT_STREQ(m_doc->GetViewItem(0)->GetName(), "New0");
    EXPECT_EQ(m_doc->GetChildChannelCount(m_doc->GetViewItem(0)), 2);
    ASSERT_EQ(m_doc->GetBusCount(), 1);

    // Bus Property: "uart" leaves uartmod; its sheet's settings: channel and baud of the simulator
    m_doc->SetSelectedRow(0);
    {
        CBusPropertyDlg dlg;
        dlg.SetDocument(m_doc.get());
        dlg.show();
        dlg.OnProtocolMode();
        QTest::keyClicks(dlg.FilterEdit(), "uart");
        ASSERT_EQ(dlg.ModuleList()->count(), 1);
        EXPECT_EQ(dlg.ModuleList()->item(0)->text().toStdString(), "UART MODULE V2.13.03(CN01)");
        dlg.ModuleList()->setCurrentRow(0);
        CBusDataItem* bus = FirstBus(*m_doc);
        // The module interface must be there before accept(), because the settings are written
        // straight into its block.
        ASSERT_TRUE(bus && bus->GetModuleInterface());
        int32_t size = 0;
        auto* block = static_cast<uint8_t*>(bus->GetModuleInterface()->GetSettingsBlock(&size));
        // The fixed offsets below hold only for a block of this size; the last write ends at byte
        // 52.
        ASSERT_EQ(size, 496);
        Put32(block, 20, kUartChannel);
        Put32(block, 48, hwproc::SimSignalPlan::kUartBaud);
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << (Boxes().empty() ? "" : Boxes()[0]);
    }

    bool complete = false;
    const SimExpectation want = CaptureAndExpect(*m_doc, m_host, [&] { RunOnce(*m_doc); }, complete);
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_TRUE(complete);
    // Demands more than 120 expected entries, so the comparison below cannot pass on two empty or
    // nearly empty lists.
    ASSERT_GT(want.uart.size(), 3u * 40);
    CBusDataItem* bus = FirstBus(*m_doc);
    ASSERT_TRUE(bus);
    EXPECT_TRUE(bus->IsProtocolBus());
    EXPECT_EQ(UartFields(*bus, want.firstFrame), want.uart);

    // saved and opened again: the module's name and its block
    const std::string path = (m_dir / "new0.qvs").string();
    ASSERT_TRUE(m_doc->OnSaveDocument(path)) << (Boxes().empty() ? "" : Boxes()[0]);
    CVelmoraDoc reopened;
    HandshakeWaveView view(reopened);
    reopened.AddView(&view);
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << (Boxes().empty() ? "" : Boxes()[0]);
    CBusDataItem* loaded = FirstBus(reopened);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetModuleName(), kLegacyUartModule);
    // Compares with the bus of the first document, which is still open, so the block must survive
    // the file unchanged.
    EXPECT_EQ(loaded->GetModuleSettings(), bus->GetModuleSettings());
    reopened.RemoveView(&view);
}
