// Bus items in a capture document on the simulated unit: a Single Run decodes
// a UART bus through uartmod from the staged plug-in folder and a plain bus
// over the counter channels; a saved and reopened project decodes the same.
// Also the buses of old projects, the decoder's message hook and the
// waveform view's bus sources.
#include "capture_fixture.h"
#include "sim_bus_expectation.h"
#include "hwproc_sim.h"
#include "sim_unit.h"

#include "bus_data_item.h"
#include "bus_item_legacy.h"
#include "bus_module_manager.h"
#include "decoding_host.h"
#include "doc_bus_binding.h"
#include "dso_host.h"
#include "fake_scope_script.h"
#include "packet_list_doc.h"
#include "wave_bus_sources.h"
#include "wave_dso_source.h"

#include "platform/ui_call.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

using namespace capture_test;
using namespace sim_expect;

namespace {

constexpr int kRunTimeoutMs = 60000;
constexpr int kUartChannel = hwproc::SimSignalPlan::kUartChannel;

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), width));
}

class DocBusTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "doc_bus_capture_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        velmora::InstallDecodingHost(VELMORA_BIN_DIR);
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<HandshakeWaveView>(*m_doc);
        m_doc->AddView(m_view.get());
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->RemoveView(m_view.get());
        m_doc.reset();
        m_io.reset();
        velmora::UninstallDecodingHost();
        hwproc::SimReset();
        CaptureFixture::TearDown();
        m_app.reset();
    }
    // Opens the simulated unit: 64K samples at 10 MHz.
    void UseUnit()
    {
        m_io = std::make_unique<CIoControl>();
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
        m_host.io = m_io.get();
        CParamClass& p = m_doc->GetParam();
        p.SetRamSizeIndex(3);
        p.SetFrequencyIndex(8);  // 400 kHz: the simulated buses run at 10 kHz and 9600 baud
        p.SetTriggerBarPos(p.GetRecordDepth() / 2);
        ASSERT_TRUE(m_doc->PrepareRun());
    }
    // Rows: group "UART" over channel 8 and group "CNT" over the counter channels 0..7.
    void MakeBusRows(CVelmoraDoc& doc)
    {
        CChannelSetupPage page;
        CChannelSetupPage::Group uart;
        uart.name = "UART";
        uart.groupFlag = true;
        uart.members[kUartChannel] = true;
        CChannelSetupPage::Group counter;
        counter.name = "CNT";
        for (int c = 0; c < 8; ++c)
            counter.members[static_cast<size_t>(c)] = true;
        page.groups = {uart, counter};
        for (int c = 0; c < CChannelSetupPage::kChannels; ++c)
            page.channels[static_cast<size_t>(c)].name = "CH" + std::to_string(c);
        ASSERT_TRUE(doc.ApplyChannelSetup(&page));
    }
    CBusDataItem* BusNamed(CVelmoraDoc& doc, const char* name)
    {
        for (int i = 0; i < doc.GetBusCount(); ++i) {
            CBusDataItem* bus = velmora::AsBusItem(doc.GetBusAt(i));
            const CViewItem* row = bus ? doc.FindViewItemById(bus->GetId()) : nullptr;
            if (row && std::strcmp(row->GetName(), name) == 0)
                return bus;
        }
        return nullptr;
    }
    // Binds the bus to uartmod as the Bus Property dialog does: 8N1 at 115200 baud on channel 8.
    void BindUart(CBusDataItem& bus)
    {
        bus.SetHasModule(true);
        bus.SetProtocolBus(true);
        bus.SetModuleName(velmora::kLegacyUartModule);
        ASSERT_TRUE(bus.ReloadModule());
        ASSERT_TRUE(bus.SaveModuleSettings());
        std::vector<uint8_t> block = bus.GetModuleSettings();
        ASSERT_EQ(block.size(), 496u);
        Put32(block, 20, kUartChannel);
        Put32(block, 48, hwproc::SimSignalPlan::kUartBaud);
        ASSERT_TRUE(bus.SetModuleSettings(block.data(), 496));
    }
    // A group row over the given channels whose bus is bound to a module, with
    // the module's block changed by edit.
    CBusDataItem* MakeModuleBus(const char* name, std::initializer_list<int> channels, const char* module,
                                size_t blockSize, const std::function<void(std::vector<uint8_t>&)>& edit)
    {
        CChannelSetupPage page;
        CChannelSetupPage::Group group;
        group.name = name;
        group.groupFlag = true;
        for (int c : channels)
            group.members[static_cast<size_t>(c)] = true;
        page.groups = {group};
        for (int c = 0; c < CChannelSetupPage::kChannels; ++c)
            page.channels[static_cast<size_t>(c)].name = "CH" + std::to_string(c);
        EXPECT_TRUE(m_doc->ApplyChannelSetup(&page));
        CBusDataItem* bus = BusNamed(*m_doc, name);
        if (!bus)
            return nullptr;
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName(module);
        EXPECT_TRUE(bus->ReloadModule());
        EXPECT_TRUE(bus->SaveModuleSettings());
        std::vector<uint8_t> block = bus->GetModuleSettings();
        EXPECT_EQ(block.size(), blockSize);
        if (block.size() != blockSize)
            return nullptr;
        edit(block);
        EXPECT_TRUE(bus->SetModuleSettings(block.data(), static_cast<int>(blockSize)));
        return bus;
    }
    // The simulator's view of the last capture: sample times and the sample of a time.
    struct SimTimeline {
        hwproc::SimCaptureInfo info;
        uint32_t first = 0; // first known sample
        uint32_t n = 0;     // record length
        uint64_t TimeOf(uint32_t i) const
        {
            return hwproc::SimSignalPlan::SampleTimeNs(info.armTimeNs, info.firstSample + int64_t(i) - int64_t(first),
                                                       info.rateHz);
        }
        // The first sample taken at or after ns.
        uint32_t SampleAt(uint64_t ns) const
        {
            uint32_t i = first;
            while (i < n && TimeOf(i) < ns)
                ++i;
            return i;
        }
    };
    // One Single Run on the simulated unit, with its timeline.
    SimTimeline RunTimed()
    {
        SimTimeline t;
        m_host.onProgress = [&t](int code) {
            if (code == kProgressProcessing)
                t.info = hwproc::SimGetCaptureInfo(0);
        };
        RunOnce(*m_doc);
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
        EXPECT_TRUE(t.info.complete);
        t.n = m_doc->GetRecordLength();
        t.first = m_doc->HasUnknowSamples() ? static_cast<uint32_t>(m_doc->GetUnknowSize()) : 0;
        return t;
    }
    // The records of a bus from sample `from` to before `to`.
    static std::vector<Field> FieldsBetween(const CBusDataItem& bus, uint32_t from, uint32_t to)
    {
        std::vector<Field> got;
        for (int i = 0; i < bus.GetRecordCount(); ++i) {
            const uint32_t pos = bus.GetRecordPos(i);
            if (pos >= from && pos < to)
                got.emplace_back(pos, bus.GetRecordKind(i), bus.GetRecordValue(i));
        }
        return got;
    }
    void RunOnce(CVelmoraDoc& doc)
    {
        const int before = m_host.runEnds.load();
        ASSERT_TRUE(doc.StartSingleRun());
        ASSERT_TRUE(plat::WaitPumping(
            [&] { return m_host.runEnds.load() > before && !doc.IsCaptureThreadAlive(); }, kRunTimeoutMs));
    }

    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<CIoControl> m_io;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<HandshakeWaveView> m_view;
};

} // namespace

TEST_F(DocBusTest, SingleRunDecodesUartAndCounterBusesAndAReopenedProjectDecodesTheSame)
{
    UseUnit();
    MakeBusRows(*m_doc);
    ASSERT_EQ(m_doc->GetBusCount(), 2);
    CBusDataItem* uart = BusNamed(*m_doc, "UART");
    CBusDataItem* counter = BusNamed(*m_doc, "CNT");
    ASSERT_TRUE(uart && counter);
    EXPECT_EQ(counter->GetChannelCount(), 8);
    EXPECT_EQ(counter->GetChannelMask(), 0xFFu);
    BindUart(*uart);

    bool complete = false;
    const SimExpectation want = CaptureAndExpect(*m_doc, m_host, [&] { RunOnce(*m_doc); }, complete);
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    ASSERT_TRUE(complete);
    ASSERT_GT(want.uart.size(), 3u * 40);

    // The buses are the ones the document holds after the run (a rebuild keeps them).
    uart = BusNamed(*m_doc, "UART");
    counter = BusNamed(*m_doc, "CNT");
    ASSERT_TRUE(uart && counter);
    EXPECT_TRUE(uart->IsProtocolBus());
    EXPECT_EQ(UartFields(*uart, want.firstFrame), want.uart);
    std::vector<std::pair<uint32_t, int64_t>> got;
    for (int i = 0; i < counter->GetRecordCount(); ++i)
        got.emplace_back(counter->GetRecordPos(i), counter->GetRecordValue(i));
    EXPECT_EQ(got, want.counter);

    // The waveform view reads the same records through its bus sources.
    auto sources = velmora::MakeWaveSources(*m_doc);
    const velmora::IWaveBusProvider* provider = sources->Sources().buses;
    ASSERT_EQ(provider, sources.get());
    const velmora::IWaveBusData* wave = provider->GetBusById(counter->GetId());
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->GetValueCount(), counter->GetRecordCount());
    EXPECT_EQ(wave->GetValueStart(5), want.counter[5].first);
    EXPECT_EQ(wave->GetValueLength(5), want.counter[6].first - want.counter[5].first);
    EXPECT_EQ(wave->GetValue(5), static_cast<uint64_t>(want.counter[5].second));
    EXPECT_FALSE(wave->IsProtocolBus());
    const velmora::IWaveBusData* waveUart = provider->GetBusById(uart->GetId());
    ASSERT_NE(waveUart, nullptr);
    std::string caption;
    int bits = 0;
    EXPECT_TRUE(waveUart->GetPacketInfo(4000, caption, bits));
    EXPECT_TRUE(waveUart->IsProtocolBus());
    EXPECT_EQ(provider->GetBusById(-5), nullptr);

    // Saved and opened again: the bus keeps its module and block and decodes the same fields.
    const std::string path = (m_dir / "uart.qvs").string();
    ASSERT_TRUE(m_doc->OnSaveDocument(path)) << (Boxes().empty() ? "" : Boxes()[0]);
    CVelmoraDoc reopened;
    HandshakeWaveView view(reopened);
    reopened.AddView(&view);
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << (Boxes().empty() ? "" : Boxes()[0]);
    CBusDataItem* loaded = BusNamed(reopened, "UART");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsProtocolBus());
    EXPECT_NE(loaded->GetModuleTable(), nullptr);
    EXPECT_EQ(loaded->GetModuleSettings(), uart->GetModuleSettings());
    ASSERT_TRUE(reopened.TakePendingReplay());
    RunOnce(reopened);
    loaded = BusNamed(reopened, "UART");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(UartFields(*loaded, want.firstFrame), want.uart);
    CBusDataItem* loadedCounter = BusNamed(reopened, "CNT");
    ASSERT_NE(loadedCounter, nullptr);
    EXPECT_EQ(loadedCounter->GetRecordCount(), static_cast<int>(want.counter.size()));
    reopened.RemoveView(&view);
}

TEST_F(DocBusTest, BuiltInBusesOfOldProjectsBecomeModuleBusesWithTheirBlocks)
{
    CVelmoraDoc& doc = *m_doc;
    doc.ClearViewItems();
    // Five group rows with one member each, then a plain group.
    struct Row {
        const char* name;
        int channel;
    };
    const Row rows[] = {{"I2C", 0}, {"RX", 3}, {"TX", 4}, {"MOSI", 12}, {"MISO", 13}, {"PLAIN", 20}};
    std::vector<int32_t> ids;
    for (const Row& r : rows) {
        auto group = std::make_unique<CViewItem>(r.name);
        group->SetIsBus(1);
        ids.push_back(group->GetId());
        auto member = std::make_unique<CViewItem>("m");
        member->SetChannel(r.channel % 32);
        member->SetDataChannel(r.channel);
        member->SetBusId(group->GetId());
        doc.AppendViewItem(std::move(group));
        doc.AppendViewItem(std::move(member));
    }
    CProjectFileState& p = doc.GetProjectState();
    p.m_nIicBusId = ids[0];
    p.m_nUartRxBusId = ids[1];
    p.m_nUartTxBusId = ids[2];
    p.m_nSpiMosiBusId = ids[3];
    p.m_nSpiMisoBusId = ids[4];
    p.m_nIicOptionA = 6;
    p.m_nIicOptionB = 7;
    p.m_nUartRxOption = 3;
    p.m_nUartTxOption = 4;
    UartSettings& u = doc.GetParam().GetUartSettings();
    u.m_nBaudRate = 19200;
    u.m_nDataBitsIndex = 3; // 7 bits
    std::strcpy(u.m_szRxName, "Receive");
    std::strcpy(u.m_szTxName, "Transmit");
    CSpiParameter& spi = doc.GetParam().GetSpiParameter();
    spi.m_nSckChannel = 11;
    spi.m_dIdleTime = 2.5e-6;
    spi.m_Miso.m_wChannel = 13;

    velmora::GetProjectFileHost().RebuildSpecialBuses(doc);
    ASSERT_EQ(doc.GetBusCount(), 6);
    struct Want {
        const char* module;
        size_t size;
    };
    const Want wants[] = {{"iicv10000", 212}, {"uartv10000", 496}, {"uartv10000", 496},
                          {"spiv10000", 104}, {"spiv10000", 104},  {"", 0}};
    for (int i = 0; i < 6; ++i) {
        CBusDataItem* bus = velmora::AsBusItem(doc.GetBusAt(i));
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->GetId(), ids[static_cast<size_t>(i)]);
        EXPECT_EQ(bus->GetModuleName(), wants[i].module) << i;
        EXPECT_EQ(bus->GetModuleSettings().size(), wants[i].size) << i;
        EXPECT_EQ(bus->IsProtocolBus(), wants[i].size != 0) << i;
        EXPECT_EQ(bus->GetChannelCount(), 1);
        EXPECT_EQ(bus->GetChannel(0), rows[i].channel);
    }
    const std::vector<uint8_t>& iic = velmora::AsBusItem(doc.GetBusAt(0))->GetModuleSettings();
    EXPECT_EQ(Get32(iic, 28), 6u);
    EXPECT_EQ(Get32(iic, 32), 7u);
    EXPECT_EQ(Get32(iic, 24), 8u); // the data width, int 7 of the record
    EXPECT_EQ(TextAt(iic, 60, 50), "ADDRESS");
    EXPECT_EQ(TextAt(iic, 160, 52), "IIC BUS");
    // Each UART bus gets its own direction's channel and name.
    const std::vector<uint8_t>& rx = velmora::AsBusItem(doc.GetBusAt(1))->GetModuleSettings();
    const std::vector<uint8_t>& tx = velmora::AsBusItem(doc.GetBusAt(2))->GetModuleSettings();
    EXPECT_EQ(Get32(rx, 20), 3u);
    EXPECT_EQ(Get32(tx, 20), 4u);
    EXPECT_EQ(TextAt(rx, 52, 76), "Receive");
    EXPECT_EQ(TextAt(tx, 52, 76), "Transmit");
    EXPECT_EQ(Get32(rx, 24), 7u);
    EXPECT_EQ(Get32(rx, 48), 19200u);
    const std::vector<uint8_t>& mosi = velmora::AsBusItem(doc.GetBusAt(3))->GetModuleSettings();
    const std::vector<uint8_t>& miso = velmora::AsBusItem(doc.GetBusAt(4))->GetModuleSettings();
    EXPECT_EQ(TextAt(mosi, 0, 52), "MOSI BUS");
    EXPECT_EQ(TextAt(miso, 0, 52), "MISO BUS");
    EXPECT_EQ(Get32(mosi, 52), 11u);
    double idle = 0;
    std::memcpy(&idle, mosi.data() + 72, 8);
    EXPECT_EQ(idle, 2.5e-6);
    EXPECT_EQ(mosi[90] | (mosi[91] << 8), 2);
    EXPECT_EQ(miso[90] | (miso[91] << 8), 13);
    EXPECT_EQ(Get32(mosi, 92), 0x0032C832u);
    EXPECT_EQ(mosi[96], 8);
    const std::vector<uint8_t> mosiLegacy = mosi;

    // Binding after the load: uartmod takes the converted block; a missing module would
    // leave a plain bus that still carries its block into the next save.
    for (int i = 0; i < 6; ++i)
        velmora::GetProjectFileHost().BindLoadedBus(doc, i);
    CBusDataItem* rxBus = velmora::AsBusItem(doc.GetBusAt(1));
    ASSERT_NE(rxBus->GetModuleInterface(), nullptr);
    EXPECT_TRUE(rxBus->RestoreModuleSettings());
    int32_t size = 0;
    const auto* live = static_cast<const uint8_t*>(rxBus->GetModuleInterface()->GetSettingsBlock(&size));
    ASSERT_EQ(size, 496);
    EXPECT_EQ(std::vector<uint8_t>(live, live + size), rx);
    // The I2C bus is bound to i2cmod: its defaults with the 212 legacy bytes at their own offsets.
    CBusDataItem* iicBus = velmora::AsBusItem(doc.GetBusAt(0));
    EXPECT_TRUE(iicBus->IsProtocolBus());
    const std::vector<uint8_t>& converted = iicBus->GetModuleSettings();
    ASSERT_EQ(converted.size(), 624u);
    EXPECT_TRUE(std::equal(iic.begin(), iic.end(), converted.begin()));
    EXPECT_EQ(TextAt(converted, 60, 50), "ADDRESS");
    EXPECT_EQ(Get32(converted, 212), 0x1D72F9u); // Address colour, past the legacy bytes
    EXPECT_EQ(Get32(converted, 296), 8u);        // register-address width
    EXPECT_EQ(TextAt(converted, 344, 200), "Reg Addr");
    float startHoldMin = 0;
    std::memcpy(&startHoldMin, converted.data() + 552, 4);
    EXPECT_EQ(startHoldMin, 0.5f);
    EXPECT_EQ(Get32(converted, 612), 4u);
    EXPECT_TRUE(iicBus->RestoreModuleSettings());
    // And it decodes: SDA and SCL are the legacy channels 6 and 7, which this bus lacks,
    // so its two-channel need is not met and only the opening Unknown comes back.
    EXPECT_TRUE(iicBus->Decode());
    // The SPI buses are bound to spimod: its defaults with the 104 legacy bytes at their own
    // offsets, the idle time in nanoseconds.
    CBusDataItem* mosiBus = velmora::AsBusItem(doc.GetBusAt(3));
    EXPECT_TRUE(mosiBus->IsProtocolBus());
    const std::vector<uint8_t>& spiBlock = mosiBus->GetModuleSettings();
    ASSERT_EQ(spiBlock.size(), 440u);
    EXPECT_TRUE(std::equal(mosiLegacy.begin(), mosiLegacy.begin() + 72, spiBlock.begin()));
    EXPECT_TRUE(std::equal(mosiLegacy.begin() + 80, mosiLegacy.end(), spiBlock.begin() + 80));
    double idleNs = 0;
    std::memcpy(&idleNs, spiBlock.data() + 72, 8);
    EXPECT_DOUBLE_EQ(idleNs, 2500.0);
    EXPECT_EQ(spiBlock[432] | (spiBlock[433] << 8), 4); // the display radix default, past the legacy bytes
    EXPECT_EQ(TextAt(velmora::AsBusItem(doc.GetBusAt(4))->GetModuleSettings(), 0, 52), "MISO BUS");
    EXPECT_TRUE(mosiBus->RestoreModuleSettings());
    EXPECT_TRUE(mosiBus->Decode());
}

TEST_F(DocBusTest, SingleRunDecodesI2cFromTheSimulatedUnit)
{
    using hwproc::SimSignalPlan;
    UseUnit();
    CBusDataItem* bus = MakeModuleBus("I2C", {SimSignalPlan::kI2cSclChannel, SimSignalPlan::kI2cSdaChannel},
                                      velmora::kLegacyIicModule, 624, [](std::vector<uint8_t>& block) {
                                          Put32(block, 28, SimSignalPlan::kI2cSdaChannel);
                                          Put32(block, 32, SimSignalPlan::kI2cSclChannel);
                                      });
    ASSERT_NE(bus, nullptr);
    const SimTimeline t = RunTimed();
    bus = BusNamed(*m_doc, "I2C");
    ASSERT_NE(bus, nullptr);

    // Each frame: START at quarter 4, address bits from quarter 8 (one bit per
    // four quarters of 2.5 us), STOP at quarter 80; a field shows at the first
    // sample taken at or after its time.
    const SimSignalPlan plan = hwproc::SimGetSignalPlan();
    std::vector<Field> want;
    uint64_t k = SimSignalPlan::FrameAt(hwproc::SimBus::I2c, t.TimeOf(t.first)) + 1;
    const uint32_t first = t.SampleAt(SimSignalPlan::FrameStartNs(hwproc::SimBus::I2c, k));
    for (;; ++k) {
        const uint64_t t0 = SimSignalPlan::FrameStartNs(hwproc::SimBus::I2c, k);
        auto at = [&](int quarter) { return t.SampleAt(t0 + uint64_t(quarter) * SimSignalPlan::kI2cQuarterNs); };
        if (at(84) >= t.n)
            break;
        want.emplace_back(at(4), 3000, 3000);
        want.emplace_back(at(8), 4000, SimSignalPlan::kI2cAddress);
        want.emplace_back(at(36), 3002, 0);
        want.emplace_back(at(40), 3003, 0);
        want.emplace_back(at(44), 4001, plan.StreamByte(hwproc::SimStream::I2c, k));
        want.emplace_back(at(76), 3005, 0);
        want.emplace_back(at(80), 3007, 3007);
    }
    ASSERT_GT(want.size(), 7u * 10);
    EXPECT_EQ(FieldsBetween(*bus, first, t.SampleAt(SimSignalPlan::FrameStartNs(hwproc::SimBus::I2c, k))), want);
}

TEST_F(DocBusTest, SingleRunDecodesSpiFromTheSimulatedUnit)
{
    using hwproc::SimSignalPlan;
    UseUnit();
    // SCLK, SS and DATA; mode 0 and SS active low are the module's defaults.
    CBusDataItem* bus = MakeModuleBus(
        "SPI", {SimSignalPlan::kSpiSckChannel, SimSignalPlan::kSpiMosiChannel, SimSignalPlan::kSpiCsChannel},
        velmora::kLegacySpiModule, 440, [](std::vector<uint8_t>& block) {
            Put32(block, 52, SimSignalPlan::kSpiSckChannel);
            Put32(block, 60, SimSignalPlan::kSpiCsChannel);
            block[90] = SimSignalPlan::kSpiMosiChannel;
            block[91] = 0;
        });
    ASSERT_NE(bus, nullptr);
    const SimTimeline t = RunTimed();
    bus = BusNamed(*m_doc, "SPI");
    ASSERT_NE(bus, nullptr);

    // Each frame of 24 half periods: CS falls at half 4, the bits rise at halves 5, 7, .. 19,
    // CS rises at half 22; a field shows at the first sample taken at or after its time.
    const SimSignalPlan plan = hwproc::SimGetSignalPlan();
    std::vector<Field> want;
    uint64_t k = SimSignalPlan::FrameAt(hwproc::SimBus::Spi, t.TimeOf(t.first)) + 1;
    const uint32_t first = t.SampleAt(SimSignalPlan::FrameStartNs(hwproc::SimBus::Spi, k));
    for (;; ++k) {
        const uint64_t t0 = SimSignalPlan::FrameStartNs(hwproc::SimBus::Spi, k);
        auto at = [&](int half) { return t.SampleAt(t0 + uint64_t(half) * SimSignalPlan::kSpiHalfNs); };
        if (at(24) >= t.n)
            break;
        want.emplace_back(at(4), 2, 2);
        want.emplace_back(at(4), 3, 3);
        want.emplace_back(at(5), 4000, plan.StreamByte(hwproc::SimStream::SpiMosi, k));
        want.emplace_back(at(19), 3, 3);
        want.emplace_back(at(22), 1, 1);
    }
    ASSERT_GT(want.size(), 5u * 100);
    EXPECT_EQ(FieldsBetween(*bus, first, t.SampleAt(SimSignalPlan::FrameStartNs(hwproc::SimBus::Spi, k))), want);
}

TEST_F(DocBusTest, DecoderMessageBoxIsQueuedToTheUiThread)
{
    using Hook = int (*)(const char*, const char*, unsigned);
    const auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "VelmoraPlugInMessageBox"));
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook, &VelmoraPlugInMessageBox);
    // A decode holds its module's lock on the capture thread while it raises the box.
    std::mutex moduleLock;
    int answer = 0;
    std::thread capture([&] {
        std::lock_guard<std::mutex> lock(moduleLock);
        answer = hook("Baud rate too high", "UART", plat::MB_OK);
    });
    capture.join(); // the UI thread has not run a single event yet
    EXPECT_EQ(answer, plat::IDOK);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(plat::WaitPumping([this] { return !Boxes().empty(); }, kRunTimeoutMs));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Baud rate too high"});
}

TEST_F(DocBusTest, FactoryMakesBoundBusItemsAndUninstallTakesThemBack)
{
    MakeBusRows(*m_doc);
    ASSERT_EQ(m_doc->GetBusCount(), 2);
    CBusDataItem* uart = BusNamed(*m_doc, "UART");
    ASSERT_NE(uart, nullptr);
    EXPECT_EQ(uart->GetChannelCount(), 1);
    EXPECT_EQ(uart->GetChannel(0), kUartChannel);
    EXPECT_EQ(uart->GetChannelMask(), 1u << kUartChannel);
    // The plug-in folder three levels above the program folder was scanned.
    std::string path;
    EXPECT_TRUE(velmora::GetBusModuleManager().FindModule("uartv10000", path));
    EXPECT_EQ(std::string(CBusModuleManager::PluginFolderForExecutable(std::string(VELMORA_BIN_DIR).append("/p"))),
              path.substr(0, path.find_last_of('/')));
    velmora::UninstallDecodingHost();
    EXPECT_EQ(velmora::MakeDocBus(*m_doc, 100, 1), nullptr);
}

// The bus record carries the sampling rate of the capture settings: a rate typed before the first
// capture reaches the module (its setup sheet checks the baud rate against it).
TEST_F(DocBusTest, TheBusRecordCarriesTheRateOfTheCaptureSettings)
{
    MakeBusRows(*m_doc);
    CBusDataItem* uart = BusNamed(*m_doc, "UART");
    ASSERT_NE(uart, nullptr);
    CParamClass& p = m_doc->GetParam();
    p.SetFrequencyIndex(11);
    ASSERT_EQ(p.GetSamplingFrequency(), 10e6);
    ASSERT_NE(m_doc->GetSamplingFrequency(), 10e6) << "no capture took the new rate yet";
    ASSERT_TRUE(uart->FillBusRecord());
    EXPECT_EQ(uart->GetBusRecord().m_dSampleFreq, 10e6);
}

// Row edits after the buses were built and decoded: every bus keeps exactly the
// member channels of its group's rows and points at a group row of the list;
// rows taken out and deleted leave nothing behind (the build with
// AddressSanitizer checks the decoding pass that follows each edit).
TEST_F(DocBusTest, RowEditsKeepEveryBusInStepWithItsRows)
{
    MakeBusRows(*m_doc);
    RunOnce(*m_doc);
    ASSERT_TRUE(m_doc->HasWaveData());

    auto rowIndex = [this](const char* name) {
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            if (std::strcmp(m_doc->GetViewItem(i)->GetName(), name) == 0)
                return i;
        return -1;
    };
    // Each bus against the rows: its group row and its members in row order.
    auto checkBuses = [this](int expectedBuses) {
        ASSERT_EQ(m_doc->GetBusCount(), expectedBuses);
        for (int b = 0; b < m_doc->GetBusCount(); ++b) {
            CBusDataItem* bus = velmora::AsBusItem(m_doc->GetBusAt(b));
            ASSERT_NE(bus, nullptr);
            const CViewItem* group = m_doc->FindViewItemById(bus->GetId());
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(bus->GetGroupRow(), group);
            std::vector<int> members;
            for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
                const CViewItem* row = m_doc->GetViewItem(i);
                if (!row->IsBus() && row->GetBusId() == bus->GetId())
                    members.push_back(row->GetDataChannel());
            }
            ASSERT_EQ(bus->GetChannelCount(), static_cast<int>(members.size())) << group->GetName();
            uint32_t mask = 0;
            for (size_t k = 0; k < members.size(); ++k) {
                EXPECT_EQ(bus->GetChannel(static_cast<int>(k)), members[k]);
                mask |= 1u << (members[k] % 32);
            }
            EXPECT_EQ(bus->GetChannelMask(), mask);
        }
    };
    checkBuses(2);

    // the document's bus queries give the records of the bus with that id, and nothing for a missing bus
    const CBusDataItem* counter = BusNamed(*m_doc, "CNT");
    ASSERT_NE(counter, nullptr);
    ASSERT_GT(counter->GetRecordCount(), 2);
    const uint32_t at = counter->GetRecordPos(2);
    int index = -1;
    int64_t value = 0;
    int16_t kind = 0;
    EXPECT_EQ(m_doc->ReadBusAryAtPos(counter->GetId(), at, index, value, kind),
              counter->GetRecordPos(3) - at);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(value, counter->GetRecordValue(2));
    EXPECT_EQ(m_doc->ReadBusAry(counter->GetId(), 2, value, kind), counter->GetRecordSpan(2));
    EXPECT_EQ(m_doc->ReadBusAry(counter->GetId(), -1, value, kind), 0u);
    EXPECT_EQ(m_doc->ReadBusAryAtPos(-77, at, index, value, kind), 0u);
    uint32_t colour = 0;
    std::string name;
    int width = 0;
    EXPECT_TRUE(m_doc->GetBusPacketInfo(counter->GetId(), 0, colour, name, width));
    EXPECT_FALSE(m_doc->GetBusPacketInfo(-77, 0, colour, name, width));

    // a member of CNT leaves and is deleted
    m_doc->RemoveViewItem(rowIndex("CH3")).reset();
    checkBuses(2);
    // the only member of UART leaves: its group row goes too, and so does its bus
    const int uartGroup = rowIndex("UART");
    ASSERT_GE(uartGroup, 0);
    std::unique_ptr<CViewItem> member = m_doc->RemoveViewItem(uartGroup + 1);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(rowIndex("UART"), -1);
    checkBuses(1);
    // the freed channel joins CNT again, inserted as a member after the group row
    const int cnt = rowIndex("CNT");
    const CViewItem* cntRow = m_doc->GetViewItem(cnt);
    member->SetBusId(cntRow->GetId());
    ASSERT_TRUE(m_doc->InsertViewItem(cnt + m_doc->GetChildItemCount(cntRow) + 1, std::move(member)));
    checkBuses(1);
    // the group row of CNT leaves: its members stay as free rows and the bus goes
    m_doc->RemoveViewItem(rowIndex("CNT")).reset();
    checkBuses(0);
    RunOnce(*m_doc);
    checkBuses(0);
}

TEST_F(DocBusTest, EditsWithoutUpdateLeaveTheChannelsButNoStalePointers)
{
    MakeBusRows(*m_doc);
    const int cnt = [this] {
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            if (std::strcmp(m_doc->GetViewItem(i)->GetName(), "CNT") == 0)
                return i;
        return -1;
    }();
    ASSERT_GE(cnt, 0);
    const int32_t cntId = m_doc->GetViewItem(cnt)->GetId();
    CBusDataItem* bus = velmora::AsBusItem(m_doc->GetBusById(cntId));
    ASSERT_NE(bus, nullptr);
    ASSERT_EQ(bus->GetChannelCount(), 8);
    // the group row taken out without a rebuild: the bus keeps its channels, not the row
    std::unique_ptr<CViewItem> group = m_doc->RemoveViewItemNoUpdate(cnt);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(bus->GetChannelCount(), 8);
    EXPECT_EQ(bus->GetGroupRow(), nullptr);
    // put back, it is the bus's group row again
    CViewItem* raw = group.get();
    ASSERT_TRUE(m_doc->InsertViewItemNoUpdate(cnt, std::move(group)));
    EXPECT_EQ(bus->GetGroupRow(), raw);
}

// The packet list after a Single Run: the UART packets' data cells are the simulator's bytes,
// the counter packets carry "Data" cells, and the merged list is numbered 1..N.
TEST_F(DocBusTest, PacketListAfterASingleRunShowsTheSimulatorsBytes)
{
    UseUnit();
    MakeBusRows(*m_doc);
    CBusDataItem* uart = BusNamed(*m_doc, "UART");
    ASSERT_TRUE(uart);
    BindUart(*uart);
    hwproc::SimCaptureInfo info;
    m_host.onProgress = [&info](int code) {
        if (code == kProgressProcessing)
            info = hwproc::SimGetCaptureInfo(0);
    };
    RunOnce(*m_doc);
    ASSERT_TRUE(info.complete);
    const uint32_t n = m_doc->GetRecordLength();
    const uint32_t a = m_doc->HasUnknowSamples() ? static_cast<uint32_t>(m_doc->GetUnknowSize()) : 0;
    const SimExpectation want = Expect(info, a, n);
    std::vector<std::string> sent;
    for (const auto& [pos, kind, value] : want.uart)
        if (kind == 4000) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(value));
            sent.push_back(buf);
        }
    ASSERT_GT(sent.size(), 10u);

    velmora::CDocPacketSource source(*m_doc);
    velmora::CPacketListModel model;
    model.SetDocument(&source);
    model.BuildPackets();
    std::vector<std::string> shown;
    int counterRows = 0;
    for (int r = 0; r < model.GetRowCount(); ++r) {
        const velmora::CPacketRow* row = model.ShownRows().GetRow(r);
        EXPECT_EQ(std::string(row->m_packet.GetText()), std::to_string(r + 1));
        const std::string name = row->m_name.GetText();
        if (name.rfind("UART", 0) == 0) {
            EXPECT_EQ(row->m_bProtocol, 1);
            EXPECT_FALSE(row->m_moduleName.empty());
            for (int i = 0; i < row->GetFieldCount(); ++i)
                if (row->GetField(i)->GetKind() == 4000 && row->GetField(i)->GetPosition() >= int(want.firstFrame))
                    shown.push_back(row->GetField(i)->GetText());
        } else if (name == "CNT(Bus)") {
            ++counterRows;
            ASSERT_GT(row->GetFieldCount(), 0);
            EXPECT_STREQ(row->GetField(0)->GetTitle(), "Data");
        }
        if (r > 0) {
            EXPECT_LE(model.ShownRows().GetRow(r - 1)->m_nStart, row->m_nStart);
        }
    }
    EXPECT_GT(counterRows, 0);
    EXPECT_EQ(shown, sent);
}

// A protocol trigger on the UART bus: the unit triggers on the bus's channel alone (either
// edge), bar T moves to the third data byte and, with the trigger-mark flag on, the later
// data bytes get automatic bars.
TEST_F(DocBusTest, ProtocolTriggerMovesBarTToTheThirdDataByte)
{
    UseUnit();
    MakeBusRows(*m_doc);
    CBusDataItem* uart = BusNamed(*m_doc, "UART");
    ASSERT_TRUE(uart);
    BindUart(*uart);
    ASSERT_TRUE(m_doc->SetChannelTriggerCondition(15, CViewItem::TrigRising)); // switched off by the record
    CProtocolTriggerRecord record;
    record.on = true;
    record.kind = 1;
    record.packetCode = 4000;
    record.busId = uart->GetId();
    m_doc->SetProtocolTrigger(record);
    m_doc->GetParam().SetTriggerCount(3);
    m_doc->OnTriggerMark();
    int channel = -1;
    ASSERT_TRUE(m_doc->GetTriggerMarkChannel(channel));
    EXPECT_EQ(channel, kUartChannel);

    const SimTimeline t = RunTimed();
    ASSERT_TRUE(t.info.triggered);
    const uint32_t trig = static_cast<uint32_t>(t.info.triggerIndex);
    ASSERT_GT(trig, t.first);
    int before = -1, at = -1;
    m_doc->GetChannelLevelAt(kUartChannel, trig - 1, before);
    m_doc->GetChannelLevelAt(kUartChannel, trig, at);
    EXPECT_NE(before, at) << "the unit triggered on an edge of the UART channel";

    uart = BusNamed(*m_doc, "UART");
    ASSERT_TRUE(uart);
    std::vector<uint32_t> data;
    for (int i = 0; i < uart->GetRecordCount(); ++i)
        if (uart->GetRecordKind(i) == 4000)
            data.push_back(uart->GetRecordPos(i));
    ASSERT_GT(data.size(), 5u);
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), data[2]);
    EXPECT_TRUE(m_doc->GetProtocolTrigger().on);
    // marks from the fourth data byte on (the third is bar T itself)
    std::vector<double> marks;
    {
        const auto lock = m_doc->LockBars();
        for (const auto& bar : m_doc->GetBars().Items())
            if (bar->IsAutoBar())
                marks.push_back(bar->GetPosition());
    }
    std::vector<double> want(data.begin() + 3, data.begin() + std::min<size_t>(data.size(), 3 + 128));
    EXPECT_EQ(marks, want);
}

// The oscilloscope beside a Single Run: "DSO.so" from a temporary program folder is armed
// with the units and read after them, the waveform band reads the record, and a saved
// project brings the channels back.
TEST_F(DocBusTest, SingleRunArmsTheScopeReadsItsRecordAndAProjectKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    const std::filesystem::path bin = m_dir / "program";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(FAKE_SCOPE_LIBRARY, bin / "DSO.so");
    velmora::decoding::CDsoModuleHost::ApplyCreationValues(m_doc->GetDsoState());
    velmora::decoding::CDsoModuleHost host(m_doc->GetDsoState(), bin.string());
    ASSERT_TRUE(host.IsBound());
    auto script = reinterpret_cast<FakeScopeScriptFn>(dlsym(host.GetLibraryHandle(), "FakeScopeScriptGet"))();
    script->last = 999;
    host.SetChannelEnabled(0, true);
    host.SetChannelEnabled(2, true);
    host.SetChannelScale(2, 500);
    m_doc->SetDsoScope(&host);

    RunOnce(*m_doc);
    EXPECT_EQ(std::string(script->log, size_t(script->logLength)), "AQW1W3");
    EXPECT_EQ(script->lastNsPerSample, 1e9 / m_doc->GetSamplingFrequency());
    EXPECT_EQ(host.GetRecordLength(), 1000);

    velmora::CWaveDsoSource band(host);
    EXPECT_TRUE(band.HasVisibleChannel());
    EXPECT_EQ(band.GetVisibleChannelCount(), 2);
    EXPECT_TRUE(band.HasChannelData(0));
    EXPECT_FALSE(band.HasChannelData(1));
    EXPECT_EQ(band.GetSample(2, 10), 3010);
    EXPECT_EQ(band.GetGridLabel(2, 0), 2000);
    EXPECT_EQ(band.GetShownHeight(), 160);

    const std::string path = (m_dir / "scope.qvs").string();
    ASSERT_TRUE(m_doc->OnSaveDocument(path)) << (Boxes().empty() ? "" : Boxes()[0]);
    m_doc->SetDsoScope(nullptr);
    CVelmoraDoc reopened;
    HandshakeWaveView view(reopened);
    reopened.AddView(&view);
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << (Boxes().empty() ? "" : Boxes()[0]);
    const velmora::CDsoHostState& back = reopened.GetDsoState();
    EXPECT_EQ(back.m_nRecordLength, 1000u);
    EXPECT_EQ(back.m_nTriggerIndex, m_doc->GetDsoState().m_nTriggerIndex);
    EXPECT_EQ(back.m_channels[2].m_nMilliVoltsPerDiv, 500);
    EXPECT_EQ(back.m_channels[2].m_samplesA, m_doc->GetDsoState().m_channels[2].m_samplesA);
    EXPECT_EQ(back.m_channels[0].m_nWordD, 1);
}

// A run with another maker's scope connected: the first scope's record is gone from the
// channels from the run's start, before either instrument is armed, whichever the maker's order
// (scope first, or the units 200 ms before the scope), and the new scope's record comes with the
// read. The unit's start is held, so that the moment before it is looked at, not sampled.
TEST_F(DocBusTest, ARunHidesAnotherScopesRecordFromItsStartWhicheverInstrumentIsArmedFirst)
{
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    const std::filesystem::path bin = m_dir / "program";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(FAKE_SCOPE_LIBRARY, bin / "DSO.so");
    velmora::decoding::CDsoModuleHost::ApplyCreationValues(m_doc->GetDsoState());
    velmora::decoding::CDsoModuleHost host(m_doc->GetDsoState(), bin.string());
    ASSERT_TRUE(host.IsBound());
    auto script = reinterpret_cast<FakeScopeScriptFn>(dlsym(host.GetLibraryHandle(), "FakeScopeScriptGet"))();
    host.SetChannelEnabled(0, true);
    m_doc->SetDsoScope(&host);
    struct Case {
        const char* what;
        int brand;
        bool unitsFirst;
    } const cases[] = {
        {"a scope armed before the units", 1, false},
        {"a scope armed 200 ms after the units", velmora::kScopeBrandAnalyzerFirst, true},
    };
    for (const Case& c : cases) {
        script->brand = 0;
        RunOnce(*m_doc);
        ASSERT_TRUE(host.IsChannelValid(0)) << c.what << ": the first scope's record";
        script->brand = c.brand;
        script->logLength = 0;
        hwproc::SimSetHold(hwproc::SimOp::Start, true);
        const int before = m_host.runEnds.load();
        ASSERT_TRUE(m_doc->StartSingleRun()) << c.what;
        // The capture thread waits for its first call to this thread: the run has only started.
        EXPECT_FALSE(host.IsChannelValid(0)) << c.what << ": at the run's start";
        const bool held = plat::WaitPumping([] { return hwproc::SimHeldCalls(hwproc::SimOp::Start) > 0; },
                                            kRunTimeoutMs);
        EXPECT_TRUE(held) << c.what;
        EXPECT_EQ(std::string(script->log, size_t(script->logLength)).find('A') == std::string::npos,
                  c.unitsFirst) << c.what;
        EXPECT_FALSE(host.IsChannelValid(0)) << c.what << ": as the units start";
        hwproc::SimSetHold(hwproc::SimOp::Start, false);
        ASSERT_TRUE(plat::WaitPumping(
            [&] { return m_host.runEnds.load() > before && !m_doc->IsCaptureThreadAlive(); }, kRunTimeoutMs))
            << c.what;
        EXPECT_TRUE(host.IsChannelValid(0)) << c.what << ": the new scope's record once read";
        EXPECT_EQ(host.GetSample(0, 7), 1007) << c.what;
    }
    m_doc->SetDsoScope(nullptr);
}
