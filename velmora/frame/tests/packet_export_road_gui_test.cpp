// The road of a packet-list export: Single Run on the simulated unit with
// uartmod on channel 8, "Bus Packet List...", "Export..." in the "Export
// Packet List" dialog, and the CSV file the export thread writes, read back
// by Python's csv module.
#include "python_csv.h"
#include "frame_fixture.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bus_data_item.h"
#include "doc_bus_binding.h"
#include "modal_run.h"
#include "packet_export_dlg.h"
#include "packet_export_thread.h"
#include "packet_list_dlg.h"

namespace frametest {
namespace {

std::vector<std::vector<std::string>> ReadCsvWithPython(const std::string& csv, const std::string& dir)
{
    return velmora_test::CsvRowsByPython(csv, dir, "utf-8");
}

TEST_F(MainFrameTest, ExportPacketListWritesTheUartPacketsAsCsv)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    UninstallDecodingHost();
    InstallDecodingHost(VELMORA_BIN_DIR, [this] { return m_io.GetModelId(); });
    InstallPacketExport();
    int finished = 0;
    std::vector<std::string> opened;
    PacketExportHooks hooks;
    hooks.finished = [&finished] { plat::UiCall::Post([&finished] { ++finished; }); };
    hooks.open = [&opened](const std::string& p) { plat::UiCall::Post([&opened, p] { opened.push_back(p); }); };
    const PacketExportHooks previousHooks = SetPacketExportHooks(hooks);

    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_NO_FATAL_FAILURE(AddPlainBus(d, "UART", 1, hwproc::SimSignalPlan::kUartChannel));
    CBusDataItem* uart = AsBusItem(d.GetBusAt(0));
    ASSERT_NE(uart, nullptr);
    uart->SetHasModule(true);
    uart->SetProtocolBus(true);
    uart->SetModuleName(kLegacyUartModule);
    ASSERT_TRUE(uart->ReloadModule());
    ASSERT_TRUE(uart->SaveModuleSettings());
    std::vector<uint8_t> block = uart->GetModuleSettings();
    ASSERT_EQ(block.size(), 496u);
    auto put32 = [&block](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(20, hwproc::SimSignalPlan::kUartChannel);
    put32(48, hwproc::SimSignalPlan::kUartBaud);
    ASSERT_TRUE(uart->SetModuleSettings(block.data(), 496));
    d.GetParam().SetRamSizeIndex(3);
    d.GetParam().SetFrequencyIndex(8);  // 400 kHz for the 9600-baud line
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(f.ExecuteCommand(ID_BUS_PACKET_LIST));
    CPacketListDlg* list = f.GetPacketList();
    const int rows = list->Model().GetRowCount();
    ASSERT_GT(rows, 10);

    const std::string dir = m_dir.path().toStdString();
    const std::string chosen = dir + "/run";
    std::string title;
    SetModalRunner([&](QDialog& dlg) {
        auto& e = dynamic_cast<CPacketExportDlg&>(dlg);
        title = e.windowTitle().toStdString();
        static_cast<QLineEdit*>(e.Control(CPacketExportDlg::kIdFileName))->setText(QString::fromStdString(chosen));
        static_cast<QPushButton*>(e.Control(1))->click();  // the CSV filter, report form, header "Yes"
        return e.result();
    });
    list->Button(CPacketListDlg::kIdExport)->click();
    SetModalRunner({});
    // The end is reported, then the file opens ("Pop up an export file automatically").
    ASSERT_TRUE(plat::WaitPumping([&] { return finished > 0 && !opened.empty(); }, 10000));
    // The profile leaves the language to the system's: English under the C or an English locale.
    if (QLocale::system().language() == QLocale::English || QLocale::system().language() == QLocale::C) {
        EXPECT_EQ(title, "Export Packet List");
    }
    const std::string csv = chosen + ".csv";
    ASSERT_TRUE(std::filesystem::exists(csv));
    ASSERT_EQ(opened, std::vector<std::string>{csv});

    const auto cells = ReadCsvWithPython(csv, dir);
    ASSERT_GT(cells.size(), 10u);
    // The header: a line of row count + 1 commas, the banner, the file name and the stamped size.
    EXPECT_EQ(cells[0], std::vector<std::string>(static_cast<size_t>(d.GetViewItemCount()) + 2, ""));
    size_t at = 0;
    bool sized = false;
    while (at < cells.size() && (cells[at].empty() || cells[at][0] != "//Sieve out the display of the data.")) {
        if (!cells[at].empty() && cells[at][0].rfind("//File size:", 0) == 0)
            sized = cells[at][0].find("KB") != std::string::npos;
        ++at;
    }
    EXPECT_TRUE(sized);
    ASSERT_LT(at + 5, cells.size());
    EXPECT_EQ(cells[at + 2][0], "The style of the Data's display of Bus is Hexadecimal.");
    at += 5;  // dashes, the style line and two empty lines
    // Per packet its titles and its texts: the fixed cells, the fields, the length cell.
    const CPacketRowList& shown = list->Model().ShownRows();
    for (int r = 0; r < rows; ++r) {
        const CPacketRow* row = shown.GetRow(r);
        ASSERT_LE(row->GetFieldCount(), 50);
        std::vector<std::string> titles = {row->m_packet.GetTitle(), row->m_name.GetTitle(), row->m_timeStamp.GetTitle()};
        std::vector<std::string> texts = {row->m_packet.GetText(), row->m_name.GetText(), row->m_timeStamp.GetText()};
        for (int i = 0; i < row->GetFieldCount(); ++i) {
            titles.push_back(row->GetField(i)->GetTitle());
            texts.push_back(row->GetField(i)->GetText());
        }
        titles.push_back(row->m_length.GetTitle());
        texts.push_back(row->m_length.GetText());
        ASSERT_LT(at + 1, cells.size()) << r;
        EXPECT_EQ(cells[at++], titles) << r;
        EXPECT_EQ(cells[at++], texts) << r;
    }
    EXPECT_EQ(at, cells.size());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
    SetPacketExportHooks(previousHooks);
}

}  // namespace
}  // namespace frametest
