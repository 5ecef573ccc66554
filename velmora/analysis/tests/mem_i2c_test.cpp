// The Memory Analyzer over i2cmod: a Single Run of the simulated unit with the
// I2C channels as one bus (register address off), its tables and its window, and
// generated traffic to two devices with the register address on.
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QImage>
#include <QTabBar>

#include <cstring>

#include "bus_data_item.h"
#include "busmodule/le_bytes.h"
#include "capture_fixture.h"
#include "decoding_host.h"
#include "doc_bus_binding.h"
#include "host_bus.h"
#include "hwproc_sim.h"
#include "mem_analyzer.h"
#include "mem_doc_bus.h"
#include "platform/ui_call.h"
#include "doc_bus.h"
#include "mem_fakes.h"
#include "mem_file_support.h"
#include "memory_analyzer_dlg.h"
#include "sim_unit.h"
#include "testsignals/i2c_signal.h"

using namespace capture_test;
using hwproc::SimSignalPlan;

namespace {

// Upper bound for the wait in RunI2cBus. It limits a run that hangs and is not a delay, since the
// wait returns as soon as its condition holds.
constexpr int kRunTimeoutMs = 60000;
// Byte offsets into the 624-byte module settings block, each the start of a 32-bit field written
// with le::Put32. They have to agree with the layout the decoder module uses, and the size checks
// before the writes are the only guard on that here.
constexpr size_t kRegAddrEnabled = 264, kSdaChannel = 28, kSclChannel = 32;

// A cell's shown text by address (within the rows after a caption when given).
std::map<int64_t, std::string> Shown(const CMemGroupTable& t, const std::string& group = "")
{
    // Keyed by address, so where two groups hold the same address the later row wins. Pass the
    // caption to look at one device of a grouped table.
    std::map<int64_t, std::string> out;
    // Without a group, rows count from the start. With one, nothing counts until its caption has
    // been met.
    bool in = group.empty();
    for (int r = 0; r < t.GetRowCount(); ++r) {
        const CMemRow& row = *t.GetRow(r);
        if (row.isCaption) {
            // Each caption decides anew, so the next different caption ends the group. Without a
            // group the captions are stepped over and the flag stays true.
            if (!group.empty())
                in = row.caption == group;
            continue;
        }
        // Cells without data are left out, so comparing the whole map with an expected one also
        // proves that no other cell was filled.
        if (in && !row.isGap)
            for (const CMemCell& c : row.cells)
                if (c.dataSlot.hasData)
                    out[c.dataSlot.address] = c.dataSlot.text;
    }
    return out;
}

// Gives one string per row in table order, with a prefix for the kind of row: C for a caption, G
// for a gap, D for a data row. A data row is named by the address label of its first cell, so
// "D:0X50" stands for the row that begins at 0X50. A data row without cells makes at(0) throw.
std::vector<std::string> Layout(const CMemGroupTable& t)
{
    std::vector<std::string> out;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        const CMemRow& row = *t.GetRow(r);
        out.push_back(row.isCaption ? "C:" + row.caption
                      : row.isGap   ? "G:" + row.gapText
                                    : "D:" + row.cells.at(0).addressSlot.text);
    }
    return out;
}

// Fixture that owns the application, the simulated unit and a document with one view. RunI2cBus
// leaves a decoded bus at index 0 of the document, and LastFrame reads that bus, so it can be
// called only after a run.
class MemI2cRun : public CaptureFixture {
protected:
    void SetUp() override
    {
        // Called from SetUp and not from a constructor, so the virtual call reaches the override
        // in MemI2cWindow. It comes first because the objects made below run under this
        // application.
        MakeApplication();
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        velmora::InstallDecodingHost(VELMORA_BIN_DIR);
        // Made after the decoding host is installed; TearDown drops the document before it
        // uninstalls the host, so the document lives wholly within the host's lifetime.
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<HandshakeWaveView>(*m_doc);
        // The document is handed a plain pointer to the view, which is why TearDown removes the
        // view before it destroys the document.
        m_doc->AddView(m_view.get());
    }
    void TearDown() override
    {
        // A fatal failure in SetUp still leads here, possibly before the document was made.
        if (m_doc)
            m_doc->RemoveView(m_view.get());
        m_doc.reset();
        m_io.reset();
        velmora::UninstallDecodingHost();
        hwproc::SimReset();
        CaptureFixture::TearDown();
        m_app.reset();
    }

    virtual void MakeApplication()
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both are static and outlast this function.
        static int argc = 1;
        static char name[] = "mem_i2c_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // A Single Run of the simulated unit with its I2C channels as one i2cmod bus.
    void RunI2cBus(hwproc::SimCaptureInfo& info)
    {
        m_io = std::make_unique<CIoControl>();
        // A fatal assertion leaves only the function it stands in. The wrapper carries the failure
        // up, so this function stops as well; the tests wrap their call of RunI2cBus for the same
        // reason.
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
        m_host.io = m_io.get();
        CParamClass& p = m_doc->GetParam();
        p.SetRamSizeIndex(3);
        // At these rates one I2C clock period covers 400 / 10 = 40 samples.
        p.SetFrequencyIndex(8);  // 400 kHz: the simulated I2C runs at 10 kHz
        // Half of the record depth lies before the trigger and half after it.
        p.SetTriggerBarPos(p.GetRecordDepth() / 2);
        ASSERT_TRUE(m_doc->PrepareRun());

        CChannelSetupPage page;
        CChannelSetupPage::Group group;
        group.name = "I2C";
        group.groupFlag = true;
        // Both lines are members of the same group with its flag set, so the setup yields one bus
        // of two channels and not two separate signals. The bus count below checks this.
        group.members[SimSignalPlan::kI2cSclChannel] = group.members[SimSignalPlan::kI2cSdaChannel] = true;
        page.groups = {group};
        for (int c = 0; c < CChannelSetupPage::kChannels; ++c)
            page.channels[size_t(c)].name = "CH" + std::to_string(c);
        ASSERT_TRUE(m_doc->ApplyChannelSetup(&page));
        ASSERT_EQ(m_doc->GetBusCount(), 1);
        CBusDataItem* bus = velmora::AsBusItem(m_doc->GetBusAt(0));
        ASSERT_NE(bus, nullptr);
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        // The name is set before ReloadModule, which has to know the module to bind.
        bus->SetModuleName(velmora::kLegacyIicModule);
        ASSERT_TRUE(bus->ReloadModule());
        ASSERT_TRUE(bus->SaveModuleSettings());
        // This is a copy of the saved block. Changing it has no effect on the bus until
        // SetModuleSettings hands it back.
        std::vector<uint8_t> block = bus->GetModuleSettings();
        // Guards the writes at fixed offsets and the length of 624 passed below.
        ASSERT_EQ(block.size(), 624u);
        // Points the decoder at the channels on which the simulator drives the bus. The field at
        // kRegAddrEnabled is not written, so it keeps the value the module saved.
        le::Put32(block.data(), kSdaChannel, SimSignalPlan::kI2cSdaChannel);
        le::Put32(block.data(), kSclChannel, SimSignalPlan::kI2cSclChannel);
        ASSERT_TRUE(bus->SetModuleSettings(block.data(), 624));

        // The capture info is read from the simulator during the run, when processing is reported.
        // The handler stays in m_host and writes through a reference, so the caller's info must
        // outlive the run.
        m_host.onProgress = [&info](int code) {
            if (code == velmora::kProgressProcessing)
                info = hwproc::SimGetCaptureInfo(0);
        };
        // Read before the start, so that even a run that ends at once is seen as a new end.
        const int before = m_host.runEnds.load();
        ASSERT_TRUE(m_doc->StartSingleRun());
        // Both conditions are needed: the end has been reported and the capture thread is gone, so
        // the tests read the document with no capture still working on it.
        ASSERT_TRUE(plat::WaitPumping([&] { return m_host.runEnds.load() > before && !m_doc->IsCaptureThreadAlive(); },
                                      kRunTimeoutMs));
        ASSERT_TRUE(info.complete);
    }
    // The simulator's byte of the last I2C data frame that ends inside the record.
    uint64_t LastFrame(const hwproc::SimCaptureInfo& info)
    {
        CBusDataItem* bus = velmora::AsBusItem(m_doc->GetBusAt(0));
        // Number of unknown samples at the front of the record. Record positions count them but
        // the simulator's sample numbers do not, so they are subtracted: with 100 of them,
        // position 350 is the simulator's sample firstSample + 250.
        const uint32_t first = m_doc->HasUnknowSamples() ? uint32_t(m_doc->GetUnknowSize()) : 0;
        uint64_t last = 0;
        // Kind 4001 is a data byte. Each match overwrites the result, so the last one remains;
        // without any match the result is 0, which the callers reject. The casts to int64_t keep
        // the difference signed when a position is smaller than the unknown part.
        for (int r = 0; r < bus->GetRecordCount(); ++r)
            if (bus->GetRecordKind(r) == 4001)
                last = SimSignalPlan::FrameAt(
                    hwproc::SimBus::I2c, SimSignalPlan::SampleTimeNs(info.armTimeNs,
                                                                     info.firstSample + int64_t(bus->GetRecordPos(r)) -
                                                                         int64_t(first),
                                                                     info.rateHz));
        return last;
    }

    // Members are destroyed in reverse order, so the application would go last even without the
    // resets in TearDown.
    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<CIoControl> m_io;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<HandshakeWaveView> m_view;
};

} // namespace

// The expected bytes come from the simulator's signal plan and the time of each sample, not from
// the decoder, so an error in decoding or in the table cannot hide in the expectation.
TEST_F(MemI2cRun, CellsOfASingleRunEqualTheSimulatorsI2cBytes)
{
    hwproc::SimCaptureInfo info;
    ASSERT_NO_FATAL_FAILURE(RunI2cBus(info));
    CBusDataItem* bus = velmora::AsBusItem(m_doc->GetBusAt(0));
    ASSERT_NE(bus, nullptr);
    const uint32_t n = m_doc->GetRecordLength();
    const uint32_t first = m_doc->HasUnknowSamples() ? uint32_t(m_doc->GetUnknowSize()) : 0;
    // Same conversion from record position to simulator time as in LastFrame.
    auto timeOf = [&](uint32_t i) {
        return SimSignalPlan::SampleTimeNs(info.armTimeNs, info.firstSample + int64_t(i) - int64_t(first), info.rateHz);
    };
    const SimSignalPlan plan = hwproc::SimGetSignalPlan();

    velmora::CMemDocument memDoc(*m_doc);
    velmora::CMemAnalyzerModel model;
    model.SetDocument(&memDoc);
    // Bars 3 and 4 go to the first and the last sample, because the byte expected in alteration
    // mode is that of the last data record in the whole record.
    m_doc->GetBars().SetBarPosition(3, 0);
    m_doc->GetBars().SetBarPosition(4, n - 1);
    ASSERT_TRUE(model.Refresh());
    ASSERT_EQ(model.BusTables().size(), 1u);
    const CMemBusInfo& rec = *model.BusRecords()[0];
    EXPECT_EQ(rec.moduleName, "iicv10000");
    EXPECT_EQ(MemBusType(rec.kindLists), 41);
    EXPECT_EQ(rec.addressBits, 7);
    const CMemGroupTable& table = *model.BusTables()[0];
    EXPECT_EQ(table.tableKind, 12);
    // Seven address bits give 0X00 to 0X7F. With 16 cells a row, the five rows before the device's
    // row and the two after it are each folded into one gap.
    EXPECT_EQ(Layout(table), (std::vector<std::string>{"G:...Unused:0X00~0X4F", "D:0X50", "G:...Unused:0X60~0X7F"}));

    // Alteration mode: the byte of the last frame that ends inside the record.
    const uint64_t lastFrame = LastFrame(info);
    ASSERT_GT(lastFrame, 0u);
    EXPECT_EQ(Shown(table), (std::map<int64_t, std::string>{
                                {0x50, velmora::FormatValue(plan.StreamByte(hwproc::SimStream::I2c, lastFrame), 8)}}));

    // Position mode: the transaction at each data record.
    model.showAlteration = false;
    int checked = 0;
    for (int r = 0; r < bus->GetRecordCount(); ++r) {
        if (bus->GetRecordKind(r) != 4001)
            continue;
        const uint32_t pos = bus->GetRecordPos(r);
        ASSERT_TRUE(model.GoToPosition(pos));
        const uint64_t k = SimSignalPlan::FrameAt(hwproc::SimBus::I2c, timeOf(pos));
        EXPECT_EQ(Shown(table), (std::map<int64_t, std::string>{
                                    {0x50, velmora::FormatValue(plan.StreamByte(hwproc::SimStream::I2c, k), 8)}}))
            << "frame " << k;
        ++checked;
    }
    // Makes sure the loop compared a fair number of frames; with no data records it would pass
    // without testing anything.
    EXPECT_GT(checked, 10);
    // Exported as analyzer text and CSV files, the table imports back the same.
    {
        QTemporaryDir folder;
        memfiletest::ExpectFilesRoundTrip(table, folder.path().toStdString());
    }
    // The bus begins with an idle record: there the table is empty.
    ASSERT_EQ(bus->GetRecordKind(0), 1);
    ASSERT_TRUE(model.GoToPosition(bus->GetRecordPos(0)));
    EXPECT_TRUE(Shown(table).empty());
}

// Drives hand-made traffic through the decoder. With register addresses on, the first byte after
// the device address selects the cell and the following bytes go to consecutive cells: 0x05, 0xA1,
// 0xA2 puts 0XA1 at 0x05 and 0XA2 at 0x06.
TEST(MemI2cTraffic, RegisterAddressesGroupTheCellsByDevice)
{
    testsignals::I2cSignal g;
    g.Idle(100);
    g.Transaction(0x50, false, {0x05, 0xA1, 0xA2});
    g.Transaction(0x68, false, {0x30, 0xB1});
    // 0xC1 goes to 0x1F, the last cell of row 0X10, and 0xC2 to 0x20, so row 0X20 becomes a data
    // row too.
    g.Transaction(0x50, false, {0x1F, 0xC1, 0xC2});  // runs over into the next block
    const testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    HostBus host(MEM_PLUGIN_DIR, t.length, t.sampleRate, {{0, t.channels[0]}, {1, t.channels[1]}}, "iicv10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    ASSERT_TRUE(bus.SaveModuleSettings());
    std::vector<uint8_t> block = bus.GetModuleSettings();
    ASSERT_EQ(block.size(), 624u);
    // The only field changed here; the channel fields stay as the module saved them.
    le::Put32(block.data(), kRegAddrEnabled, 1);
    ASSERT_TRUE(bus.SetModuleSettings(block.data(), 624));
    ASSERT_TRUE(bus.RestoreModuleSettings());
    ASSERT_TRUE(bus.Decode());

    memtest::FakeMemDocument doc;
    velmora::CMemBusItem reader(bus);
    // The document stores a plain pointer, so the reader has to stay alive while the model uses
    // the document.
    doc.buses.push_back(&reader);
    velmora::CMemAnalyzerModel model;
    model.SetDocument(&doc);
    ASSERT_TRUE(model.Refresh());
    ASSERT_EQ(model.BusTables().size(), 1u);
    const CMemGroupTable& table = *model.BusTables()[0];
    EXPECT_EQ(MemAddressMode(model.BusRecords()[0]->kindLists), 2);
    // Each device gets its own caption and a full range of 0X00 to 0XFF. Device 0X50 uses rows
    // 0X00, 0X10 and 0X20 and the rest is one gap; device 0X68 uses only row 0X30, so it has a gap
    // on both sides.
    EXPECT_EQ(Layout(table), (std::vector<std::string>{
                                 "C:Address:0X50", "D:0X00", "D:0X10", "D:0X20", "G:...Unused:0X30~0XFF",
                                 "C:Address:0X68", "G:...Unused:0X00~0X2F", "D:0X30", "G:...Unused:0X40~0XFF"}));
    EXPECT_EQ(Shown(table, "Address:0X50"), (std::map<int64_t, std::string>{
                                                 {0x05, "0XA1"}, {0x06, "0XA2"}, {0x1F, "0XC1"}, {0x20, "0XC2"}}));
    EXPECT_EQ(Shown(table, "Address:0X68"), (std::map<int64_t, std::string>{{0x30, "0XB1"}}));
    // Captions, gaps and the chip-group width of 16 through both analyzer files.
    QTemporaryDir folder;
    memfiletest::ExpectFilesRoundTrip(table, folder.path().toStdString());
}

namespace {

// The same run under a widget application, for the window.
class MemI2cWindow : public MemI2cRun {
protected:
    void MakeApplication() override
    {
        // Set before the QApplication is made, which picks its platform on construction. A value
        // already in the environment is kept, so the test can also be run on a real display.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "mem_i2c_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
};

// Whether some pixel of the rectangle has the colour (COLORREF).
bool HasColour(const QImage& img, QRect r, uint32_t colour)
{
    // QRect's right and bottom are the last pixels inside, hence the <=. The rectangle must lie
    // within the image, as QImage::pixel has no defined result outside.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            // A COLORREF has red in the lowest byte and blue in the third, the reverse of QRgb, so
            // pure red is 0x0000FF.
            if (static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16)) == colour)
                return true;
        }
    return false;
}

} // namespace

// Follows one byte all the way from the simulated unit to the pixels: first the slot text is
// compared with the simulator's byte, then the cell is searched for the colour of that byte's
// direction.
TEST_F(MemI2cWindow, AfterASingleRunTheWindowDrawsTheSimulatorsByteInTheDevicesCell)
{
    hwproc::SimCaptureInfo info;
    ASSERT_NO_FATAL_FAILURE(RunI2cBus(info));
    m_doc->GetBars().SetBarPosition(3, 0);
    m_doc->GetBars().SetBarPosition(4, m_doc->GetRecordLength() - 1);
    const uint64_t frame = LastFrame(info);
    ASSERT_GT(frame, 0u);
    const std::string expected =
        velmora::FormatValue(hwproc::SimGetSignalPlan().StreamByte(hwproc::SimStream::I2c, frame), 8);

    velmora::CMemDocument memDoc(*m_doc);
    velmora::CMemoryAnalyzerDlg dlg;
    // The size is fixed because the checks below use absolute pixel positions.
    dlg.resize(800, 300);
    dlg.show();
    dlg.SetMemDocument(&memDoc);
    ASSERT_TRUE(dlg.RefreshTables());
    ASSERT_EQ(dlg.Tabs()->count(), 1);
    EXPECT_TRUE(dlg.Tabs()->tabText(0).startsWith("I2C")) << dlg.Tabs()->tabText(0).toStdString();
    const CMemGroupTable* t = dlg.Model().GetCurrentTable();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetRowCount(), 3);
    // Mode 0 is the compact grid, the only layout for which the coordinates below hold.
    ASSERT_EQ(t->displayMode, 0);
    const CMemSlot& slot = t->GetRow(1)->cells.at(0).dataSlot;
    ASSERT_TRUE(slot.hasData);
    EXPECT_EQ(slot.text, expected);

    // Compact grid: row 1 (device 0X50) at y 102, its label column, then the cell of 0X50 in the
    // colour of the byte's direction, the next cell (no data) without it.
    const int w = dlg.ColumnWidth();
    const uint32_t colour = slot.kind == 1 ? dlg.Model().writeColor : dlg.Model().readColor;
    // The header ends at y 86 and each row is 16 high, so row 1 starts at 102. Cell 0 follows the
    // label column at x 8 + w. The extra pixel keeps the grid lines out of the rectangle.
    const QRect cell(8 + w + 1, 86 + 16 + 1, w - 1, 15), next(8 + 2 * w + 1, 86 + 16 + 1, w - 1, 15);
    EXPECT_TRUE(HasColour(dlg.Image(), cell, colour));
    // Shows that the colour found above comes from the text of the cell and not from a background
    // or line that runs along the row.
    EXPECT_FALSE(HasColour(dlg.Image(), next, colour));
    EXPECT_TRUE(HasColour(dlg.Image(), QRect(9, 86 + 16 + 1, w - 2, 14), dlg.Model().addressColor)) << "the label";
}
