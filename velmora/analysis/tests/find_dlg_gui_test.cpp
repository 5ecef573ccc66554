// The two search windows as a person uses them: the row and bar lists, the
// enabling of the value controls, what a value field accepts, chain mode,
// When Found with automatic bars before the user bars, and the pulse-width
// window's modes, display modes and disabled states.
#include "platform/number_typing.h"
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

#include "bar_item.h"
#include "bar_list.h"
#include "find_dlg.h"
#include "find_pulse_width_dlg.h"
#include "find_test_support.h"
#include "temp_profile.h"
#include "title_tip_combo.h"

namespace velmora::findtest {
namespace {

std::vector<std::string> Items(QComboBox* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->itemText(i).toStdString());
    return out;
}

void AddBar(CVelmoraDoc& doc, const char* name, double at, bool automatic)
{
    auto bar = CBarList::NewBar();
    bar->SetName(name);
    bar->SetPosition(at);
    bar->SetAutoBar(automatic);
    doc.GetBars().AppendBar(std::move(bar));
}

class FindDialogTest : public FindDocTest {
protected:
    std::unique_ptr<CFindDlg> Open()
    {
        auto dlg = std::make_unique<CFindDlg>(1, doc.get(), [this](int p, int bar) { moves.push_back({p, bar}); });
        EXPECT_TRUE(dlg->OnInitDialog());
        dlg->show();
        return dlg;
    }
    int Entry(QComboBox* list, int32_t id)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->itemData(i).toInt() == id)
                return i;
        return -1;
    }
    TempProfile profile{"velmora_find_dialogs"};
    std::vector<std::pair<int, int>> moves;
};

TEST_F(FindDialogTest, ListsAndEnablingFollowTheRow)
{
    const int32_t ch0 = AddChannelRow("CH0", 0);
    const int32_t hidden = AddChannelRow("HID", 1);
    doc->FindViewItemById(hidden)->SetShown(0);
    TestBus* bus = AddBus("BUS", 8, 2);
    bus->records = {{0, 0x10, 0}, {50, 0x20, 0}};
    auto dlg = Open();
    EXPECT_EQ(dlg->windowTitle(), "Waveform-Find");
    EXPECT_EQ(Items(dlg->RowList()),
              (std::vector<std::string>{"CH0", "BUS", "   M2", "   M3", "   M4", "   M5", "   M6", "   M7", "   M8",
                                        "   M9"}));
    // Without a trigger the Start At list reads Ds, A, B; End At Dp, A, B.
    EXPECT_EQ(Items(dlg->StartList()), (std::vector<std::string>{"Ds", "A", "B"}));
    EXPECT_EQ(Items(dlg->EndList()), (std::vector<std::string>{"Dp", "A", "B"}));
    // A channel row: edge and level conditions, no value fields, no count.
    EXPECT_EQ(Items(dlg->ConditionList()),
              (std::vector<std::string>{"Rising Edge", "Falling Edge", "Either Edge", "High", "Low"}));
    EXPECT_FALSE(dlg->MinEdit()->isEnabled());
    EXPECT_FALSE(dlg->StatisticsButton()->isEnabled());
    EXPECT_FALSE(dlg->BusItemList()->isEnabled());
    // The bus row: value conditions, "Data", Min on, Max only for the ranges, full-range texts.
    dlg->RowList()->setCurrentIndex(Entry(dlg->RowList(), lastBusId));
    EXPECT_EQ(Items(dlg->ConditionList()), (std::vector<std::string>{"=", "!=", "In Range", "Not In Range"}));
    EXPECT_EQ(Items(dlg->BusItemList()), std::vector<std::string>{"Data"});
    EXPECT_TRUE(dlg->MinEdit()->isEnabled());
    EXPECT_FALSE(dlg->MaxEdit()->isEnabled());
    EXPECT_TRUE(dlg->StatisticsButton()->isEnabled());
    EXPECT_EQ(dlg->MinEdit()->text(), "00");
    EXPECT_EQ(dlg->MaxEdit()->text(), "FF");
    EXPECT_EQ(dlg->MinEdit()->maxLength(), 2);
    dlg->ConditionList()->setCurrentIndex(kFindInRange);
    EXPECT_TRUE(dlg->MaxEdit()->isEnabled());
    // A value accepted in lower case; a refused character empties the field after the box.
    dlg->MinEdit()->setText("1f");
    EXPECT_TRUE(boxes.empty());
    dlg->MinEdit()->setText("1g");
    EXPECT_EQ(boxes, std::vector<std::string>{"void character!"});
    EXPECT_TRUE(dlg->MinEdit()->text().isEmpty());
    // Statistics counts both records of the range.
    dlg->MinEdit()->setText("0");
    dlg->MaxEdit()->setText("FF");
    QTest::mouseClick(dlg->StatisticsButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->CountEdit()->text(), "2");

    // Chain mode lists the buses only (its values match while the hidden condition reads "="); switched off, the channels come back and the row stays.
    dlg->ConditionList()->setCurrentIndex(kFindEqual);
    dlg->ChainBox()->click();
    EXPECT_EQ(Items(dlg->RowList()), std::vector<std::string>{"BUS"});
    EXPECT_TRUE(dlg->ChainEdit()->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->MinEdit()->isVisibleTo(dlg.get()));
    dlg->ChainEdit()->setText("10,20");
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_EQ(moves.back(), (std::pair<int, int>{0, 1}));
    dlg->ChainBox()->click();
    EXPECT_EQ(dlg->RowList()->count(), 10);
    EXPECT_EQ(dlg->RowList()->currentData().toInt(), lastBusId);
    (void)ch0;
}

TEST_F(FindDialogTest, WhenFoundMovesTheBarItsEntryHolds)
{
    const int32_t ch0 = AddChannelRow("CH0", 0);
    doc->GetChannelAry(0) = {0, 10, 20, 30, 40};
    // Automatic trigger-page bars stand before the user bar C.
    AddBar(*doc, "T1", 300, true);
    AddBar(*doc, "T2", 400, true);
    AddBar(*doc, "C", 500, false);
    auto dlg = Open();
    EXPECT_EQ(Items(dlg->FoundList()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Items(dlg->StartList()), (std::vector<std::string>{"Ds", "A", "B", "T1", "T2", "C"}));
    dlg->RowList()->setCurrentIndex(Entry(dlg->RowList(), ch0));
    dlg->FoundList()->setCurrentIndex(2);
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    // Bar C (index 7), not bar 2 + 3 = 5 (T1).
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (std::pair<int, int>{20, 7}));
    EXPECT_EQ(dlg->AddressLabel()->text().left(9), "Address: ");
    // Esc hides and remembers the bars; Reinitialize selects them again.
    dlg->StartList()->setCurrentIndex(1);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->Reinitialize());
    EXPECT_EQ(dlg->FoundList()->currentText(), "C");
    EXPECT_EQ(dlg->StartList()->currentText(), "A");
    // While a capture runs nothing happens.
    doc->m_bRunning = true;
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_EQ(moves.size(), 1u);
    doc->m_bRunning = false;
}

class PulseDialogTest : public FindDialogTest {
protected:
    std::unique_ptr<CFindPulseWidthDlg> OpenPulse()
    {
        auto dlg =
            std::make_unique<CFindPulseWidthDlg>(doc.get(), [this](int p, int bar) { moves.push_back({p, bar}); });
        EXPECT_TRUE(dlg->OnInitDialog());
        dlg->show();
        return dlg;
    }
};

// The limits as a person types them: in samples a decimal mark is refused with the number-only
// balloon ("12,5" never 125); in times "," is the point.
TEST_F(PulseDialogTest, LimitsTakeATypedMarkAsWhatTheDisplayShows)
{
    struct Case {
        int indexMode;
        const char* typed;
        const char* shown;
        bool balloon;
    };
    const Case cases[] = {{2, "12,", "12", true}, {2, "2.", "2", true}, {1, "12,5us", "12.5us", false}};
    doc->m_dSamplingFrequency = 1e6;
    doc->m_dSamplePeriod = 1e-6;
    doc->GetParam().SetInternalFrequency(1000000);
    AddChannelRow("CH0", 0);
    doc->GetChannelAry(0) = {0, 1, 3, 4, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        profile.profile->WriteInt("AreaDataMode", "IndexMode", c.indexMode);
        auto dlg = OpenPulse();
        for (QLineEdit* edit : {dlg->MinEdit(), dlg->MaxEdit()}) {
            edit->setEnabled(true);
            edit->clear();
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(edit->text().toStdString(), c.shown);
            EXPECT_EQ(!plat::FieldBalloonText(edit).isEmpty(), c.balloon);
        }
    }
}

TEST_F(PulseDialogTest, ModesDisplayModesAndDisabledStates)
{
    doc->m_dSamplingFrequency = 1e6;
    doc->m_dSamplePeriod = 1e-6;
    doc->GetParam().SetInternalFrequency(1000000);
    const int32_t ch0 = AddChannelRow("CH0", 0);
    doc->GetChannelAry(0) = {0, 1, 3, 4, 6};
    AddBus("BUS", 2, 4);
    auto dlg = OpenPulse();
    EXPECT_EQ(dlg->windowTitle(), "Pulse Width-Find ");
    EXPECT_EQ(Items(dlg->ModeList()), (std::vector<std::string>{"In Range", "Min Value", ">", "=", "<"}));
    EXPECT_EQ(dlg->MinEdit()->text(), "1");
    EXPECT_EQ(dlg->MaxEdit()->text(), "65535");
    EXPECT_EQ(dlg->MinLabel()->text(), "Min Pulse Width:");
    dlg->ModeList()->setCurrentIndex(kPulseMinValue);
    EXPECT_FALSE(dlg->MinEdit()->isVisibleTo(dlg.get()));
    dlg->ModeList()->setCurrentIndex(kPulseBelow);
    EXPECT_TRUE(dlg->MinEdit()->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->MaxEdit()->isVisibleTo(dlg.get()));
    EXPECT_EQ(dlg->MinLabel()->text(), "Pulse Width:");
    dlg->ModeList()->setCurrentIndex(kPulseInRange);
    // Min not below Max: corrected, with box 65032.
    dlg->MinEdit()->setText("9");
    dlg->MaxEdit()->setText("5");
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->MinEdit()->text(), "1");
    EXPECT_EQ(boxes, std::vector<std::string>{"The min. value must be less than the max. value."});
    // Time display: the texts become times and the count reads them.
    profile.profile->WriteInt("AreaDataMode", "IndexMode", 1);
    dlg->SyncDisplayMode();
    EXPECT_EQ(dlg->MinEdit()->text(), "1us");
    EXPECT_EQ(dlg->MaxEdit()->text(), "5us");
    dlg->ModeList()->setCurrentIndex(kPulseEqual);
    dlg->MinEdit()->setText("2us");
    QTest::mouseClick(dlg->findChild<QPushButton*>("1088"), Qt::LeftButton);
    EXPECT_EQ(dlg->CountEdit()->text(), "2");
    // Frequency display, or a bus row, disables the search.
    profile.profile->WriteInt("AreaDataMode", "IndexMode", 3);
    dlg->EnableByMode();
    EXPECT_FALSE(dlg->NextButton()->isEnabled());
    EXPECT_FALSE(dlg->SignalList()->isEnabled());
    profile.profile->WriteInt("AreaDataMode", "IndexMode", 2);
    dlg->EnableByMode();
    EXPECT_TRUE(dlg->NextButton()->isEnabled());
    dlg->SignalList()->setCurrentIndex(Entry(dlg->SignalList(), lastBusId));
    EXPECT_FALSE(dlg->NextButton()->isEnabled());
    EXPECT_TRUE(dlg->SignalList()->isEnabled());
    // Enter hides the window and clears the pulse-search flag.
    doc->m_bFindOpen[1] = true;
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(doc->m_bFindOpen[1].load());
    (void)ch0;
}

// Find's search and count and Find Pulse Width's count run under the wait cursor, a box that
// opens meanwhile has the arrow, and afterwards the cursor from before is back.
TEST_F(PulseDialogTest, ScansRunUnderTheWaitCursor)
{
    constexpr uint32_t kLength = 200000;
    SetLength(kLength);
    const int32_t ch0 = AddChannelRow("CH0", 0);
    std::vector<uint32_t> edges;
    for (uint32_t p = 0; p < kLength; p += 10)
        edges.push_back(p);
    doc->GetChannelAry(0) = edges;
    const int32_t quiet = AddChannelRow("CH1", 1);  // no edge to find
    TestBus* bus = AddBus("BUS", 8, 2);
    for (uint32_t i = 0; i < kLength / 20; ++i)
        bus->records.push_back({i * 20, static_cast<int64_t>(i & 0xFF), 0});
    const int32_t busId = lastBusId;

    std::vector<int> seen;  // the program's cursor shape at each probe, -1 for none
    const auto probe = [&seen] {
        const QCursor* c = QGuiApplication::overrideCursor();
        seen.push_back(c ? static_cast<int>(c->shape()) : -1);
    };
    plat::SetMessageBoxHandler([&probe](const plat::MessageBoxRequest&) {
        probe();
        return plat::IDOK;
    });
    CFindDlg find(1, doc.get(), [&probe](int, int) { probe(); });
    ASSERT_TRUE(find.OnInitDialog());
    find.show();
    QObject::connect(find.CountEdit(), &QLineEdit::textChanged, [&probe] { probe(); });
    CFindPulseWidthDlg pulse(doc.get(), [&probe](int, int) { probe(); });
    ASSERT_TRUE(pulse.OnInitDialog());
    pulse.show();
    QObject::connect(pulse.CountEdit(), &QLineEdit::textChanged, [&probe] { probe(); });

    const struct {
        const char* name;
        std::function<void()> command;
        Qt::CursorShape during;
    } cases[] = {
        {"Find Next: the bar moves",
         [&] {
             find.RowList()->setCurrentIndex(Entry(find.RowList(), ch0));
             QTest::mouseClick(find.NextButton(), Qt::LeftButton);
         },
         Qt::WaitCursor},
        {"Find Next without a match: its box",
         [&] {
             find.RowList()->setCurrentIndex(Entry(find.RowList(), quiet));
             QTest::mouseClick(find.NextButton(), Qt::LeftButton);
         },
         Qt::ArrowCursor},
        {"Find Statistics: the count",
         [&] {
             find.RowList()->setCurrentIndex(Entry(find.RowList(), busId));
             find.ConditionList()->setCurrentIndex(kFindInRange);
             find.MinEdit()->setText("0");
             find.MaxEdit()->setText("FF");
             QTest::mouseClick(find.StatisticsButton(), Qt::LeftButton);
         },
         Qt::WaitCursor},
        {"Find Pulse Width Statistics: the count",
         [&] {
             pulse.SignalList()->setCurrentIndex(Entry(pulse.SignalList(), ch0));
             QTest::mouseClick(pulse.findChild<QPushButton*>("1088"), Qt::LeftButton);
         },
         Qt::WaitCursor},
    };
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        c.command();
        EXPECT_EQ(seen, std::vector<int>{static_cast<int>(c.during)});
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    }
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(find.CountEdit()->text(), QString::number(kLength / 20));
}

}  // namespace
}  // namespace velmora::findtest
