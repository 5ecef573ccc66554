// The decoding road as a person takes it in the running program, on the simulated unit: a new
// document, the UART, I2C and SPI channels grouped, each bus bound to its decoder in Bus
// Property with its settings and roles chosen in the decoder's own sheet, F5, and the bytes the
// unit sent on the trace and in the packet list; then saved, closed, opened again from the
// recent-file list and captured again with the same result.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QPushButton>

#include "packet_list_dlg.h"
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "bus_property_dlg.h"
#include "find_dlg.h"
#include "frame_states.h"
#include "print_job.h"
#include "bus_trigger_sheet.h"
#include "platform/property_sheet.h"
#include "file_dialogs.h"
#include "frame_document.h"
#include "hwproc_sim.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "printed_page.h"
#include "platform/ui_call.h"
#include "signal_tree.h"
#include "title_tip_combo.h"
#include "wave_view.h"
#include "tip_list_box.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora_road {
namespace {

using namespace velmora;
using hwproc::SimSignalPlan;

// T&rigger > Bus Trigger Setup ...
constexpr unsigned kRoadBusTriggerSetup = 32810;
constexpr unsigned kRoadFindData = 32799;
constexpr int kSda = SimSignalPlan::kI2cSdaChannel, kScl = SimSignalPlan::kI2cSclChannel;

// A control of a decoder's sheet by its id.
template <class W>
W* SheetControl(QWidget& sheet, int id)
{
    return sheet.findChild<W*>(QString::number(id));
}

// Chooses the item of a channel combo whose text is the member's row name.
bool ChooseMember(QComboBox* combo, const std::string& rowName)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().toStdString() == rowName) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

struct RoadBus {
    const char* filter;         // typed into Bus Property's filter box
    const char* module;         // the decoder's internal name
    const char* shortName;      // its name in the packet list's bus column
    std::vector<int> channels;  // the members, in row order
    int16_t dataKind;           // the decoder's data field
    std::vector<hwproc::SimStream> streams;  // what the unit sends (one of them decodes)
    // What a person sets in the decoder's sheet (names: the members' row names); none: the
    // sheet stays closed and the decoder keeps its defaults.
    std::function<void(QDialog&, const std::vector<std::string>&)> sheet;
};

// The data bytes a bus shows on the trace.
std::vector<uint8_t> TraceBytes(const std::vector<TraceValue>& values, int16_t kind)
{
    std::vector<uint8_t> out;
    for (const TraceValue& v : values)
        if (v.kind == kind)
            out.push_back(static_cast<uint8_t>(v.value));
    return out;
}

// True when `bytes` (but the first, which may come from a frame cut by the record's start) is
// a run of consecutive bytes of a stream of the unit, starting near frame `near`.
bool IsRunOfStream(const std::vector<uint8_t>& bytes, hwproc::SimStream stream, uint64_t near)
{
    const SimSignalPlan plan = hwproc::SimGetSignalPlan();
    if (bytes.size() < 2)
        return false;
    for (uint64_t k = near > 4 ? near - 4 : 0; k < near + 16; ++k) {
        size_t i = 1;
        while (i < bytes.size() && plan.StreamByte(stream, k + i) == bytes[i])
            ++i;
        if (i == bytes.size())
            return true;
    }
    return false;
}

std::string Describe(const std::vector<TraceValue>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size() && i < 24; ++i)
        out += std::to_string(values[i].kind) + ":" + std::to_string(values[i].value) + " ";
    return out;
}

class DecodingRoad : public ProgramRoad {
protected:
    // Bus Property on the bus row, the decoder found by its filter, its sheet set, OK twice
    // (`beforeOk` runs just before Bus Property's OK).
    void BindDecoder(int busRow, const RoadBus& b, const std::vector<std::string>& names,
                     const std::function<void()>& beforeOk = {})
    {
        std::function<void(QDialog&)> sheet;
        if (b.sheet)
            sheet = [&](QDialog& s) { b.sheet(s, names); };
        ProgramRoad::BindDecoder(busRow, b.filter, sheet, beforeOk);
    }

    // A new document with these buses grouped and bound, each with its sheet's settings.
    void NewDocumentWith(const std::vector<RoadBus>& buses)
    {
        CFrameDocument* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        for (const RoadBus& b : buses) {
            SCOPED_TRACE(b.filter);
            std::vector<std::string> names;
            for (int c : b.channels)
                names.push_back(doc->GetDoc().GetViewItem(RowOfChannel(doc->GetDoc(), c))->GetName());
            CBusDataItem* bus = GroupChannels(b.channels);
            ASSERT_NE(bus, nullptr);
            ASSERT_NO_FATAL_FAILURE(BindDecoder(RowOfBus(doc->GetDoc(), bus), b, names));
            ASSERT_TRUE(BusOfRow(RowOfBus(doc->GetDoc(), bus))->IsProtocolBus());
        }
    }

    // What every bus shows after a run: its data bytes on the trace, checked against the unit.
    // The row of the bus that a decoder decodes, -1 when none.
    int RowOfModule(const char* module)
    {
        const CVelmoraDoc& d = ActiveDocument()->GetDoc();
        for (int i = 0; i < d.GetViewItemCount(); ++i) {
            const CBusDataItem* bus = d.GetViewItem(i)->IsBus() ? BusOfRow(i) : nullptr;
            if (bus && bus->GetModuleName() == module)
                return i;
        }
        return -1;
    }

    void ExpectDecoded(const std::vector<RoadBus>& buses, const char* when)
    {
        const hwproc::SimCaptureInfo info = LastCapture();
        ASSERT_TRUE(info.complete) << when << ": armed " << info.armed << " stopped " << info.stopped << " polls "
                                   << info.busyPolls << "/" << info.pollsAnswered << " record "
                                   << ActiveDocument()->GetDoc().GetRecordLength() << " boxes " << Boxes().size();
        const std::vector<std::string> packets = PacketListRows();
        for (size_t i = 0; i < buses.size(); ++i) {
            SCOPED_TRACE(std::string(when) + ": " + buses[i].filter);
            const RoadBus& b = buses[i];
            const int row = RowOfModule(b.module);
            ASSERT_GE(row, 0) << "no bus decoded by " << b.module;
            const std::vector<TraceValue> values = TraceValues(row);
            const std::vector<uint8_t> bytes = TraceBytes(values, b.dataKind);
            ASSERT_GE(bytes.size(), 3u) << values.size() << " values on the trace: " << Describe(values);
            const uint64_t startNs = SimSignalPlan::SampleTimeNs(info.armTimeNs, info.firstSample, info.rateHz);
            const hwproc::SimBus bus = b.streams[0] == hwproc::SimStream::Uart  ? hwproc::SimBus::Uart
                                       : b.streams[0] == hwproc::SimStream::I2c ? hwproc::SimBus::I2c
                                                                                 : hwproc::SimBus::Spi;
            const uint64_t near = SimSignalPlan::FrameAt(bus, startNs);
            bool matched = false;
            for (hwproc::SimStream s : b.streams)
                matched = matched || IsRunOfStream(bytes, s, near);
            std::string sent;
            for (uint64_t k = near > 2 ? near - 2 : 0; k < near + 12; ++k)
                sent += std::to_string(hwproc::SimGetSignalPlan().StreamByte(b.streams[0], k)) + " ";
            EXPECT_TRUE(matched) << "the trace's bytes are not what the unit sent: " << Describe(values)
                                 << "; the unit sent from frame " << near << "-2: " << sent;
            // The packet list shows the same bytes, in hexadecimal and in order, in the rows of the bus.
            std::vector<std::string> fields;
            for (const std::string& line : packets) {
                if (line.find(std::string("(") + b.shortName + ")|") == std::string::npos)
                    continue;
                size_t at = line.find('|', line.find('|') + 1);
                while (at != std::string::npos) {
                    const size_t next = line.find('|', at + 1);
                    fields.push_back(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
                    at = next;
                }
            }
            size_t field = 0;
            for (size_t k = 0; k < bytes.size(); ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", bytes[k]);
                while (field < fields.size() && fields[field] != hex)
                    ++field;
                ASSERT_LT(field, fields.size()) << "byte " << k << " (" << hex << ") is not in the packet list's "
                                                << fields.size() << " fields of the bus";
                ++field;
            }
        }
    }
};

TEST_F(DecodingRoad, UartI2cAndSpiDecodeTheUnitsBytesAndDoSoAgainAfterReopening)
{
    const std::vector<RoadBus> buses = {
        {"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart},
         [](QDialog& s, const std::vector<std::string>&) {
             auto* baud = SheetControl<QComboBox>(s, 1009);
             ASSERT_NE(baud, nullptr);
             baud->setEditText(QString::number(SimSignalPlan::kUartBaud));
         }},
        {"i2c", "iicv10000", "I2C", {std::min(kSda, kScl), std::max(kSda, kScl)},
         4001, {hwproc::SimStream::I2c},
         [](QDialog& s, const std::vector<std::string>& names) {
             // SDA and SCL by their channels, whatever their row order.
             ASSERT_TRUE(ChooseMember(SheetControl<QComboBox>(s, 1085), names[kSda < kScl ? 0 : 1]));
             ASSERT_TRUE(ChooseMember(SheetControl<QComboBox>(s, 1086), names[kSda < kScl ? 1 : 0]));
         }},
        {"spi", "spiv10000", "SPI", {11, 12, 13, 14}, 4000, {hwproc::SimStream::SpiMosi, hwproc::SimStream::SpiMiso},
         [](QDialog& s, const std::vector<std::string>& names) {
             auto nameOf = [&](int channel) { return names[static_cast<size_t>(channel - 11)]; };
             ASSERT_TRUE(ChooseMember(SheetControl<QComboBox>(s, 1008), nameOf(SimSignalPlan::kSpiSckChannel)));
             ASSERT_TRUE(ChooseMember(SheetControl<QComboBox>(s, 1009), nameOf(SimSignalPlan::kSpiCsChannel)));
             ASSERT_TRUE(ChooseMember(SheetControl<QComboBox>(s, 1011), nameOf(SimSignalPlan::kSpiMosiChannel)));
         }},
    };
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith(buses));
    CFrameDocument* doc = ActiveDocument();
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST) || PacketList());
    ASSERT_NO_FATAL_FAILURE(ExpectDecoded(buses, "new document"));

    // Saved, closed, opened again from the recent-file list, captured again.
    const std::string path = Folder() + "/road.qvs";
    auto save = velmora_test::AnswerModalOf<CSaveProjectDialog>([&](CSaveProjectDialog& dlg) {
        velmora_test::ChooseFile(dlg, QString::fromStdString(path));
        static_cast<QDialog&>(dlg).accept();
    });
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(plat::WaitPumping([&] { return save.Answered() && std::filesystem::exists(path); }, 20000));
    ASSERT_TRUE(CloseActiveDocument());
    ASSERT_EQ(Frame().GetDocumentCount(), 1);
    ASSERT_TRUE(Trigger(ID_FILE_MRU_FIRST));
    ASSERT_TRUE(plat::WaitPumping([&] { return Frame().GetDocumentCount() == 2; }, 10000));
    doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDoc().GetPathName(), path);
    // The file's own capture is decoded first (a replay); F5 then captures anew.
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(RunSingle());
    ASSERT_NO_FATAL_FAILURE(ExpectDecoded(buses, "reopened document"));
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// A newcomer's first capture: the simulated unit's UART, I2C and SPI lines grouped in their
// channel order, each decoder chosen with its defaults, F5 with the default sampling.
TEST_F(DecodingRoad, TheDecodersDefaultsReadTheSimulatedUnitAtTheDefaultSampling)
{
    const std::vector<RoadBus> buses = {
        {"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart}, {}},
        {"i2c", "iicv10000", "I2C", {9, 10}, 4001, {hwproc::SimStream::I2c}, {}},
        {"spi", "spiv10000", "SPI", {11, 12, 13}, 4000, {hwproc::SimStream::SpiMosi}, {}},
    };
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith(buses));
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST) || PacketList());
    ASSERT_NO_FATAL_FAILURE(ExpectDecoded(buses, "defaults"));
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}


// The packet list open before the buses are decoded: I2C and SPI buses bound after the capture
// show in it as soon as they are decoded, at its Refresh, and again after a new capture.
TEST_F(DecodingRoad, ThePacketListShowsBusesDecodedSinceItOpenedAtItsRefresh)
{
    const std::vector<RoadBus> buses = {
        {"i2c", "iicv10000", "I2C", {9, 10}, 4001, {hwproc::SimStream::I2c}, {}},
        {"spi", "spiv10000", "SPI", {11, 12, 13}, 4000, {hwproc::SimStream::SpiMosi}, {}},
    };
    CFrameDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST) || PacketList());
    ASSERT_NE(PacketList(), nullptr);
    for (const RoadBus& b : buses) {
        SCOPED_TRACE(b.filter);
        CBusDataItem* bus = GroupChannels(b.channels);
        ASSERT_NE(bus, nullptr);
        ASSERT_NO_FATAL_FAILURE(BindDecoder(RowOfBus(doc->GetDoc(), bus), b, {}));
    }
    ASSERT_TRUE(WaitIdle(*doc));
    auto rowsOf = [&](const char* shortName) {
        int n = 0;
        for (const std::string& line : PacketListRows())
            n += line.find(std::string("(") + shortName + ")|") != std::string::npos ? 1 : 0;
        return n;
    };
    // As soon as Bus Property's OK has decoded them, as the waveform shows them.
    QApplication::processEvents();
    for (const RoadBus& b : buses)
        EXPECT_GT(rowsOf(b.shortName), 0) << b.shortName << " after Bus Property";
    auto* refresh = PacketList()->findChild<QPushButton*>(
        QString("PacketButton%1").arg(CPacketListDlg::kIdRefresh));
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    QApplication::processEvents();
    for (const RoadBus& b : buses)
        EXPECT_GT(rowsOf(b.shortName), 0) << b.shortName << " after Refresh";
    ASSERT_TRUE(RunSingle());
    ASSERT_NO_FATAL_FAILURE(ExpectDecoded(buses, "after a new capture"));
}

// Help on the UART sheet where nothing can show the page (no browser on this desktop): the
// program's own message with its caption, naming the sheet's page.
TEST_F(DecodingRoad, TheUartSheetsHelpSpeaksAsTheProgram)
{
    std::vector<std::pair<std::string, std::string>> shown;
    auto remember = [&](const std::string& caption, const std::string& text) { shown.emplace_back(caption, text); };
    const plat::HelpBrowser previousBrowser =
        plat::SetHelpBrowser(plat::HelpBrowser([](const std::string&) { return false; }));
    const RoadBus uart{"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart},
                       [&](QDialog& s, const std::vector<std::string>&) {
                           // The box comes from the program's message road or as a window.
                           auto box = velmora_test::AnswerModal<QMessageBox>([&](QMessageBox& b) {
                               remember(b.windowTitle().toStdString(), b.text().toStdString());
                               b.accept();
                           });
                           QPushButton* help = ButtonWithText(s, "Help");
                           ASSERT_NE(help, nullptr);
                           const size_t before = Boxes().size();
                           help->click();
                           plat::WaitPumping([&] { return box.Answered() || Boxes().size() > before; }, 5000);
                           if (Boxes().size() > before)
                               remember(plat::kMessageBoxCaption, Boxes().back());
                           auto* baud = SheetControl<QComboBox>(s, 1009);
                           ASSERT_NE(baud, nullptr);
                           baud->setEditText(QString::number(SimSignalPlan::kUartBaud));
                       }};
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith({uart}));
    plat::SetHelpBrowser(previousBrowser);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, plat::kMessageBoxCaption);
    // The program's wording: nothing to show the page, or (beside a test program, which has no
    // help folder of its own) no such page.
    const std::string& text = shown[0].second;
    const bool noViewer = text.rfind(plat::kHelpViewerMissingText, 0) == 0;
    const bool noPage = text.rfind(plat::kHelpPageMissingText, 0) == 0;
    ASSERT_TRUE(noViewer || noPage) << shown[0].first << ": " << text;
    const std::string page = text.substr(std::strlen(noViewer ? plat::kHelpViewerMissingText : plat::kHelpPageMissingText));
    // The program's help file, at the sheet's topic for the language in use.
    EXPECT_NE(page.find("/Velmora/"), std::string::npos) << page;
    EXPECT_TRUE(page.ends_with("/UART Analysis/UART Analysis.htm") || page.ends_with("/Seting/SpecBus.htm")) << page;
    if (noViewer) {
        EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    }
}

// A decoded byte found as the trace shows it: Ctrl+F on the UART bus, its Data item, the Min
// Value box taken whole (double click, Ctrl+A) and "4D" typed with Shift, or "0X4D" as the
// trace writes it; Next puts bar A on the byte's packet.
TEST_F(DecodingRoad, FindTakesADecodedByteAsTheTraceShowsIt)
{
    const RoadBus uart{"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart},
                       [](QDialog& s, const std::vector<std::string>&) {
                           auto* baud = SheetControl<QComboBox>(s, 1009);
                           ASSERT_NE(baud, nullptr);
                           baud->setEditText(QString::number(SimSignalPlan::kUartBaud));
                       }};
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith({uart}));
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST) || PacketList());
    CVelmoraDoc& doc = ActiveDocument()->GetDoc();
    const int row = RowOfModule("uartv10000");
    ASSERT_GE(row, 0);
    // The first data byte after the Ds bar whose hexadecimal digits hold a letter (0X4D, say).
    const double ds = doc.GetBars().GetBarPosition(3);
    int64_t expected = -1;
    char hex[8] = "";
    for (const TraceValue& v : TraceValues(row)) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(v.value & 0xFF));
        if (v.kind == 4000 && v.start >= ds && std::strpbrk(hex, "ABCDEF")) {
            expected = v.start;
            break;
        }
    }
    ASSERT_GE(expected, 0) << "no such byte on the trace: " << Describe(TraceValues(row));

    ActivateFrame();
    ASSERT_TRUE(Trigger(kRoadFindData));
    CFindDlg* find = nullptr;
    ASSERT_TRUE(plat::WaitPumping([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CFindDlg*>(w); d && d->isVisible())
                find = d;
        return find != nullptr;
    }, 10000));
    const QString busName = QString::fromLocal8Bit(doc.GetViewItem(row)->GetName());
    const int entry = find->RowList()->findText(busName);
    ASSERT_GE(entry, 0) << busName.toStdString();
    find->RowList()->setCurrentIndex(entry);
    const int data = find->BusItemList()->findText("Data");
    ASSERT_GE(data, 0);
    find->BusItemList()->setCurrentIndex(data);
    QLineEdit* min = find->MinEdit();
    ASSERT_TRUE(min->isEnabled());
    find->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(find));

    struct Typing {
        const char* how;
        std::function<void()> select;
        std::string typed;  // letters go with Shift held, as a person types capitals
    };
    const std::vector<Typing> cases = {
        {"double click",
         [&] {
             QTest::mouseDClick(min, Qt::LeftButton, {}, min->rect().center());
             QTest::mouseRelease(min, Qt::LeftButton, {}, min->rect().center());
         },
         hex},
        {"Ctrl+A", [&] { QTest::keyClick(min, Qt::Key_A, Qt::ControlModifier); }, "0X" + std::string(hex)},
    };
    for (const Typing& t : cases) {
        SCOPED_TRACE(t.how);
        QTest::mouseClick(min, Qt::LeftButton, {}, min->rect().center());
        t.select();
        EXPECT_EQ(min->selectedText(), min->text()) << "the box is not taken whole";
        for (char c : t.typed) {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                QTest::keyPress(min, Qt::Key_Shift);
                QTest::keyClick(min, c, Qt::ShiftModifier);
                QTest::keyRelease(min, Qt::Key_Shift);
            } else {
                QTest::keyClick(min, c);
            }
        }
        EXPECT_EQ(min->text().toStdString(), hex);
        // "=" chosen again: the search starts afresh at the Start At bar (Ds).
        find->ConditionList()->setCurrentIndex(1);
        find->ConditionList()->setCurrentIndex(0);
        find->NextButton()->click();
        EXPECT_DOUBLE_EQ(doc.GetBars().GetBarPosition(1), static_cast<double>(expected));
    }
    // The packet list shows the byte as it was typed.
    bool listed = false;
    for (const std::string& line : PacketListRows())
        listed = listed || line.find(std::string("|") + hex) != std::string::npos;
    EXPECT_TRUE(listed) << hex;
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}


// File > Print of a decoded UART capture to a PDF file at 600 and 1200 dots per inch, on a sheet
// without margins and on one with the printer's own (which leaves less room than the page
// needs): each page reads out its own place, every row name prints whole (its first six
// characters and the decoder's label), and no text of a page runs into or touches another or
// leaves the sheet.
TEST_F(DecodingRoad, APrintedDecodedCaptureReadsEachPageAndKeepsItsTextsApart)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const RoadBus uart{"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart},
                       [](QDialog& s, const std::vector<std::string>&) {
                           auto* baud = SheetControl<QComboBox>(s, 1009);
                           ASSERT_NE(baud, nullptr);
                           baud->setEditText(QString::number(SimSignalPlan::kUartBaud));
                       }};
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith({uart}));
    ASSERT_TRUE(RunSingle());
    // The names a row prints: "--", its first six characters, the decoder's label on a bus.
    std::vector<std::string> names;
    const CVelmoraDoc& d = ActiveDocument()->GetDoc();
    for (int i = 0; i < d.GetViewItemCount(); ++i) {
        const CViewItem* row = d.GetViewItem(i);
        std::string name = "--" + std::string(row->GetName()).substr(0, 6);
        if (const CBusDataItem* bus = row->IsBus() ? BusOfRow(i) : nullptr; bus && bus->IsProtocolBus())
            name += "(UART)";
        names.push_back(name);
    }
    struct Paper {
        int dpi;
        bool landscape;
        bool margins;  // the printer's own margins, else none
    };
    for (const Paper paper : {Paper{600, true, false}, Paper{1200, false, false}, Paper{600, false, true},
                              Paper{600, true, true}}) {
        SCOPED_TRACE(std::to_string(paper.dpi) + (paper.landscape ? " landscape" : " portrait") +
                     (paper.margins ? ", margins" : ""));
        const QString file = QString::fromStdString(Folder()) + QString("/print%1.pdf").arg(paper.dpi);
        SetPrintDialogHook([&](QPrintDialog& dlg) {
            QPrinter* p = dlg.printer();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(file);
            p->setResolution(paper.dpi);
            p->setPageSize(QPageSize(QPageSize::A4));
            p->setPageOrientation(paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            if (!paper.margins)
                p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            return true;
        });
        ActivateFrame();
        const bool printed = Trigger(ID_FILE_PRINT);
        SetPrintDialogHook(nullptr);
        ASSERT_TRUE(printed);
        const std::vector<printtest::PdfPageWords> pages = printtest::PdfWords(file);
        ASSERT_GE(pages.size(), 3u);
        std::vector<std::string> positions;
        for (size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE("page " + std::to_string(n + 1));
            const printtest::PdfPageWords& page = pages[n];
            size_t rowNames = 0;
            for (size_t i = 0; i < page.words.size(); ++i) {
                const printtest::PdfWord& a = page.words[i];
                if (i > 0 && page.words[i - 1].text == "Display" && a.text.rfind("Pos:", 0) == 0)
                    positions.push_back(a.text);
                if (a.text.rfind("--", 0) == 0) {
                    ++rowNames;
                    EXPECT_NE(std::find(names.begin(), names.end(), a.text), names.end()) << "a cut name: " << a.text;
                }
                EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= page.width && a.y1 <= page.height) << a.text;
                for (size_t j = i + 1; j < page.words.size(); ++j) {
                    const printtest::PdfWord& b = page.words[j];
                    // Texts on one line keep a point apart (a blank's width); none overlap.
                    constexpr double e = 0.25, apart = 1.0;
                    const bool oneLine = a.y0 < b.y1 - e && b.y0 < a.y1 - e;
                    EXPECT_FALSE(oneLine && a.x0 < b.x1 + apart && b.x0 < a.x1 + apart)
                        << "\"" << a.text << "\" and \"" << b.text << "\"";
                }
            }
            EXPECT_EQ(rowNames, names.size());
        }
        ASSERT_EQ(positions.size(), 3u);
        EXPECT_NE(positions[0], positions[1]);
        EXPECT_NE(positions[1], positions[2]);
    }
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// With a decoded bus the Bus Trigger sheet offers its "Protocol Analyzer Trigger" page; on it the
// sheet's buttons, Help the last of them, and the page's controls lie wholly inside the sheet.
// Bus Property's OK binds the decoder: the signal tree draws the bus's label with the decoder's
// short name at once, not at some later repaint.
TEST_F(DecodingRoad, TheBusLabelShowsTheDecoderRightAfterBusPropertysOk)
{
    struct Painted : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };
    const RoadBus bus{"i2c", "iicv10000", "I2C", {kSda, kScl}, 4001, {hwproc::SimStream::I2c}, {}};
    CFrameDocument* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    CBusDataItem* item = GroupChannels(bus.channels);
    ASSERT_NE(item, nullptr);
    const int row = RowOfBus(doc->GetDoc(), item);
    CSignalTreeCtrl* tree = SignalTree(doc);
    ASSERT_NE(tree, nullptr);
    Painted painted;
    ASSERT_NO_FATAL_FAILURE(BindDecoder(row, bus, {}, [&] {
        QApplication::processEvents();
        tree->installEventFilter(&painted);
    }));
    // The label the tree draws for the bus row, and a paint that draws it.
    std::string label;
    EXPECT_TRUE(tree->GetBusModuleText(doc->GetDoc().GetViewItem(row), label));
    EXPECT_EQ(label, "(I2C)");
    EXPECT_TRUE(plat::WaitPumping([&] { return painted.count > 0; }, 2000)) << "the tree was not repainted";
    tree->removeEventFilter(&painted);
}

// The Bus Trigger sheet opens at the size of its widest page: choosing the "Protocol Analyzer
// Trigger" page neither widens nor heightens it, and that page fits.
TEST_F(DecodingRoad, TheBusTriggerSheetKeepsOneSizeForBothPages)
{
    const std::vector<RoadBus> buses = {
        {"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart}, {}},
    };
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith(buses));
    QSize opened, after;
    auto sheet = velmora_test::AnswerModalOf<CBusTriggerSheet>([&](CBusTriggerSheet& s) {
        ASSERT_TRUE(s.HasProtocolPage());
        ASSERT_TRUE(plat::WaitPumping([&] { return s.GetPage(0)->isVisible(); }, 5000));
        QApplication::processEvents();
        opened = s.size();
        // As wide as its widest page needs (the protocol page's lists and format list), no wider.
        EXPECT_EQ(opened.width(), s.minimumSizeHint().width());
        s.SetActivePage(1);
        ASSERT_TRUE(plat::WaitPumping([&] { return s.GetPage(1)->isVisible(); }, 5000));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        after = s.size();
        EXPECT_GE(s.GetPage(1)->width(), s.GetPage(1)->minimumSizeHint().width());
        s.reject();
    });
    ASSERT_TRUE(Trigger(kRoadBusTriggerSetup));
    EXPECT_TRUE(sheet.Answered());
    EXPECT_EQ(after, opened);
}

TEST_F(DecodingRoad, TheProtocolTriggerPageShowsTheSheetsButtonsWhole)
{
    const std::vector<RoadBus> buses = {
        {"uart", "uartv10000", "UART", {SimSignalPlan::kUartChannel}, 4000, {hwproc::SimStream::Uart}, {}},
    };
    ASSERT_NO_FATAL_FAILURE(NewDocumentWith(buses));
    bool shown = false;
    auto sheet = velmora_test::AnswerModalOf<CBusTriggerSheet>([&](CBusTriggerSheet& s) {
        ASSERT_TRUE(s.HasProtocolPage());
        s.SetActivePage(1);
        ASSERT_TRUE(plat::WaitPumping([&] { return s.GetActiveIndex() == 1 && s.GetPage(1)->isVisible(); }, 5000));
        QApplication::processEvents();
        shown = true;
        const QRect inside = s.rect();
        for (int id : {plat::kSheetOkId, plat::kSheetCancelId, plat::kSheetApplyId, plat::kSheetHelpId}) {
            QPushButton* b = s.Button(id);
            ASSERT_NE(b, nullptr) << id;
            EXPECT_TRUE(b->isVisible()) << id;
            EXPECT_TRUE(inside.contains(b->geometry())) << b->text().toStdString() << " leaves the sheet";
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString() << " is cut";
        }
        QWidget* page = s.GetPage(1);
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(&s, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(r)) << w->objectName().toStdString() << " leaves the sheet";
        }
        s.reject();
    });
    ASSERT_TRUE(Trigger(kRoadBusTriggerSetup));
    EXPECT_TRUE(sheet.Answered());
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace velmora_road
