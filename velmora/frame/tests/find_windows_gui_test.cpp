// The waveform view's Find and Find Pulse Width windows on a capture of the
// simulated unit: Next and Previous move bar A through channel 0's rising
// edges and the view centres on it, Esc hides the window and Find shows it
// again with its bars, the count of a UART data item decoded by uartmod, and
// the pulse widths of the counter's lowest bit.
#include "frame_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bus_data_item.h"
#include "doc_bus_binding.h"
#include "find_dlg.h"
#include "find_pulse_width_dlg.h"
#include "title_tip_combo.h"
#include "wave_view.h"

namespace frametest {
namespace {

int EntryOfRow(QComboBox* list, int32_t id)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toInt() == id)
            return i;
    return -1;
}

int32_t RowOfChannel(CVelmoraDoc& d, int channel)
{
    for (int k = 0; k < d.GetViewItemCount(); ++k) {
        const CViewItem* row = d.GetViewItem(k);
        if (row && !row->IsBus() && row->GetDataChannel() == channel)
            return row->GetId();
    }
    return -1;
}

// The rising edges Next reports on channel 0 from Ds: the even entries after the one at or
// before the search start (Ds, or the end of the samples without valid data).
std::vector<uint32_t> RisingEdgesFromStart(CVelmoraDoc& d)
{
    const std::vector<uint32_t>& list = d.GetChannelAry(0);
    uint32_t start = static_cast<uint32_t>(d.GetBarPos(3));
    if (d.HasUnknowSamples())
        start = std::max<uint32_t>(start, static_cast<uint32_t>(d.GetUnknowSize()));
    const int f = std::max(d.GetChannelAryIndexByPos(0, start), 0);
    std::vector<uint32_t> out;
    for (size_t j = static_cast<size_t>(f) + 1; j < list.size(); ++j)
        if ((j & 1) == 0)
            out.push_back(list[j]);
    return out;
}

TEST_F(MainFrameTest, FindStepsBarAThroughTheRisingEdgesOfChannel0)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    d.GetParam().SetRamSizeIndex(3);
    d.GetParam().SetFrequencyIndex(11);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    const std::vector<uint32_t> rising = RisingEdgesFromStart(d);
    ASSERT_GT(rising.size(), 3u);

    CWaveView* v = f.FindDocumentWindow(doc)->WaveView();
    v->OpenFindDialog();
    ASSERT_NE(v->FindWindow(), nullptr);
    EXPECT_TRUE(v->FindWindow()->IsVisible());
    EXPECT_TRUE(d.m_bFindOpen[0].load());
    CFindDlg* dlg = v->findChild<CFindDlg*>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Waveform-Find");
    const int entry = EntryOfRow(dlg->RowList(), RowOfChannel(d, 0));
    ASSERT_GE(entry, 0);
    dlg->RowList()->setCurrentIndex(entry);
    EXPECT_EQ(dlg->ConditionList()->itemText(0), "Rising Edge");
    EXPECT_EQ(dlg->ConditionList()->itemText(4), "Low");
    EXPECT_FALSE(dlg->StatisticsButton()->isEnabled());
    dlg->ConditionList()->setCurrentIndex(0);
    EXPECT_EQ(dlg->FoundList()->currentText(), "A");

    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d.GetBarPos(1), rising[2]);
    EXPECT_DOUBLE_EQ(v->GetCenterPosition(), rising[2]);
    EXPECT_EQ(dlg->AddressLabel()->text().toStdString(),
              "Address: " + std::to_string(TriggerRelativeAddress(d, static_cast<int>(rising[2]))));
    QTest::mouseClick(dlg->PreviousButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d.GetBarPos(1), rising[1]);
    EXPECT_TRUE(Boxes().empty());

    // When Found on B; Esc hides the window, Find shows it again with the same bars.
    dlg->FoundList()->setCurrentIndex(1);
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d.GetBarPos(2), rising[2]);
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(d.m_bFindOpen[0].load());
    v->OpenFindDialog();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(d.m_bFindOpen[0].load());
    EXPECT_EQ(dlg->FoundList()->currentText(), "B");
    EXPECT_EQ(dlg->RowList()->currentIndex(), entry);

    // A new run: the commands are refused while it runs, and the first mouse-over after it
    // restarts the search from Start At.
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    ASSERT_TRUE(d.m_bSearchRestart.load());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dlg, &enter);
    EXPECT_FALSE(d.m_bSearchRestart.load());
    EXPECT_TRUE(dlg->Search().IsFirstSearch());
    dlg->FoundList()->setCurrentIndex(0);
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(d.GetBarPos(1), RisingEdgesFromStart(d).at(0));

    // Close hides it too.
    QTest::mouseClick(dlg->findChild<QPushButton*>("1063"), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(d.m_bFindOpen[0].load());
}

TEST_F(MainFrameTest, FindCountsADecodedUartDataItem)
{
    UninstallDecodingHost();
    InstallDecodingHost(VELMORA_BIN_DIR, [this] { return m_io.GetModelId(); });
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
    auto put32 = [&block](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            block[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(20, hwproc::SimSignalPlan::kUartChannel);
    put32(48, hwproc::SimSignalPlan::kUartBaud);
    ASSERT_TRUE(uart->SetModuleSettings(block.data(), 496));
    d.GetParam().SetRamSizeIndex(3);
    d.GetParam().SetFrequencyIndex(8);  // 400 kHz for the 9600-baud line
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    uart = AsBusItem(d.GetBusAt(0));
    ASSERT_NE(uart, nullptr);
    ASSERT_GT(uart->GetRecordCount(), 4);

    CWaveView* v = f.FindDocumentWindow(doc)->WaveView();
    v->OpenFindDialog();
    CFindDlg* dlg = v->findChild<CFindDlg*>();
    ASSERT_NE(dlg, nullptr);
    const int entry = EntryOfRow(dlg->RowList(), uart->GetId());
    ASSERT_GE(entry, 0);
    dlg->RowList()->setCurrentIndex(entry);
    EXPECT_TRUE(dlg->StatisticsButton()->isEnabled());
    // The packet item of a value kind and the records of that kind, by a plain loop.
    int dataItem = -1, dataKind = 0;
    for (int i = 0; i < dlg->BusItemList()->count(); ++i) {
        const int kind = dlg->BusItemList()->itemData(i).toInt();
        if (kind >= 4000 && kind <= 4999) {
            dataItem = i;
            dataKind = kind;
            break;
        }
    }
    ASSERT_GE(dataItem, 0);
    dlg->BusItemList()->setCurrentIndex(dataItem);
    EXPECT_TRUE(dlg->MinEdit()->isEnabled());
    int ofKind = 0, ofValue = 0;
    int64_t firstValue = -1;
    // The value of the second record of the kind (the first may come from a character the
    // record's start cut).
    for (int i = 0, seen = 0; i < uart->GetRecordCount() && firstValue < 0; ++i)
        if (uart->GetRecordKind(i) == dataKind && ++seen == 2)
            firstValue = uart->GetRecordValue(i);
    for (int i = 0; i < uart->GetRecordCount(); ++i) {
        if (uart->GetRecordKind(i) != dataKind)
            continue;
        ++ofKind;
        ofValue += uart->GetRecordValue(i) == firstValue ? 1 : 0;
    }
    ASSERT_GT(ofKind, 0);
    // The texts in the number base the decoder gives the kind (else the document's, decimal).
    int base = 2;
    if (!uart->GetKindRadix(dataKind, base) || (base != 1 && base != 2))
        base = 2;
    d.SetValueFormat(2);
    auto text = [base](int64_t value) { return QString::number(value, base == 1 ? 16 : 10).toUpper(); };
    dlg->ConditionList()->setCurrentIndex(kFindEqual);
    dlg->MinEdit()->setText(text(firstValue));
    QTest::mouseClick(dlg->StatisticsButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->CountEdit()->text().toInt(), ofValue);
    dlg->ConditionList()->setCurrentIndex(kFindInRange);
    EXPECT_TRUE(dlg->MaxEdit()->isEnabled());
    dlg->MinEdit()->setText("0");
    dlg->MaxEdit()->setText(text(255));
    QTest::mouseClick(dlg->StatisticsButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->CountEdit()->text().toInt(), ofKind);
    // Next lands on a record of that kind.
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    const int at = uart->FindRecordAtPos(static_cast<uint32_t>(d.GetBarPos(1)));
    EXPECT_EQ(uart->GetRecordKind(at), dataKind);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrameTest, FindPulseWidthCountsTheCounterBit)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    d.GetParam().SetRamSizeIndex(3);
    d.GetParam().SetFrequencyIndex(11);
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    const std::vector<uint32_t> list = d.GetChannelAry(0);
    ASSERT_GT(list.size(), 8u);

    CWaveView* v = f.FindDocumentWindow(doc)->WaveView();
    v->OpenPulseWidthDialog();
    CFindPulseWidthDlg* dlg = v->findChild<CFindPulseWidthDlg*>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(d.m_bFindOpen[1].load());
    EXPECT_EQ(dlg->windowTitle(), "Pulse Width-Find ");
    EXPECT_EQ(dlg->MinEdit()->text(), "1");
    EXPECT_EQ(dlg->MaxEdit()->text(), "65535");
    const int entry = EntryOfRow(dlg->SignalList(), RowOfChannel(d, 0));
    ASSERT_GE(entry, 0);
    dlg->SignalList()->setCurrentIndex(entry);
    // "=" with the width of the second stretch: the plain count over the list.
    const uint32_t w = list[2] - list[1];
    int want = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t e = i + 1 < list.size() ? list[i + 1] : d.GetRecordLength();
        want += e - list[i] == w ? 1 : 0;
    }
    dlg->ModeList()->setCurrentIndex(kPulseEqual);
    EXPECT_FALSE(dlg->MaxEdit()->isVisibleTo(dlg));
    EXPECT_EQ(dlg->MinLabel()->text(), "Pulse Width:");
    dlg->MinEdit()->setText(QString::number(w));
    QTest::mouseClick(dlg->findChild<QPushButton*>("1088"), Qt::LeftButton);
    EXPECT_EQ(dlg->CountEdit()->text().toInt(), want);
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    const int found = d.GetChannelAryIndexByPos(0, static_cast<uint32_t>(d.GetBarPos(1)));
    ASSERT_GE(found, 0);
    ASSERT_LT(static_cast<size_t>(found) + 1, list.size());
    EXPECT_EQ(list[static_cast<size_t>(found) + 1] - static_cast<uint32_t>(d.GetBarPos(1)), w);
    // An entry out of range is corrected and refused.
    dlg->MinEdit()->setText("0");
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->MinEdit()->text(), "1");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter the data between 1 and 65535!"});
    // Enter hides it, the command shows it again.
    QTest::keyClick(dlg, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(d.m_bFindOpen[1].load());
    v->OpenPulseWidthDialog();
    EXPECT_TRUE(dlg->isVisible());
}

}  // namespace
}  // namespace frametest
