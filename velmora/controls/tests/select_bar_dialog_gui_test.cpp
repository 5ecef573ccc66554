// The Select Bar dialog: which bars each mode lists and which bar OK gives.
#include "select_bar_dialog.h"

#include "temp_profile.h"
#include "velmora_doc.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds the document that both tests list. The five default bars are renamed T, A, B, Ds and Dp
// at indices 0 to 4, then C, P1 and D are appended at 5, 6 and 7. P1 is the one appended bar
// marked automatic. The row and bar numbers expected below rest on this order.
std::unique_ptr<CVelmoraDoc> DocWithBars(bool triggered)
{
    auto doc = std::make_unique<CVelmoraDoc>();
    doc->SetMemoryDepth(1000);
    doc->SetRecordLength(1000);
    doc->GetParam().SetTriggerPageMode(false);
    doc->GetParam().SetTriggerPercent(50);
    doc->SetTriggered(triggered);
    doc->GetBars().CreateDefaultBars();
    const char* names[] = {"T", "A", "B", "Ds", "Dp"};
    for (int i = 0; i < 5; ++i)
        doc->GetBars().GetBar(i)->SetName(names[i]);
    for (const char* n : {"C", "P1", "D"}) {
        auto bar = CBarList::NewBar();
        bar->SetName(n);
        bar->SetAutoBar(std::string(n) == "P1");
        doc->GetBars().AppendBar(std::move(bar));
    }
    return doc;
}

std::vector<std::string> Listed(const SelectBarEntries& e)
{
    std::vector<std::string> out;
    for (const auto& x : e.entries)
        out.push_back(x.name);
    return out;
}

}  // namespace

TEST(SelectBar, ModesListTheirBars)
{
    TempProfile profile("velmora_controls");
    auto doc = DocWithBars(true);
    EXPECT_EQ(Listed(ListSelectableBars(*doc, false, false)),
              (std::vector<std::string>{"T", "A", "B", "Ds", "Dp", "C", "P1", "D"}));
    // The first flag drops T, Ds, Dp and the automatic P1; the second flag, tried next, drops only
    // P1.
    EXPECT_EQ(Listed(ListSelectableBars(*doc, true, false)), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Listed(ListSelectableBars(*doc, false, true)),
              (std::vector<std::string>{"T", "A", "B", "Ds", "Dp", "C", "D"}));
    auto untriggered = DocWithBars(false);
    const SelectBarEntries plain = ListSelectableBars(*untriggered, false, false);
    EXPECT_EQ(plain.entries.front().name, "A");
    // Without a trigger T is left out, so row 0 stands for bar 1 and a row number cannot serve as
    // a bar index.
    EXPECT_EQ(plain.BarOf(0), 1) << "index + start";
    const SelectBarEntries place = ListSelectableBars(*doc, true, false);
    // The rows are A, B, C, D, so row 2 is C, which is bar 5 because Ds and Dp lie between.
    EXPECT_EQ(place.BarOf(2), 5) << "item data: the bar index";
    EXPECT_EQ(place.BarOf(-1), -1);
}

TEST(SelectBar, OkGivesTheSelectedBarAndNoneWithoutSelection)
{
    TempProfile profile("velmora_controls");
    auto doc = DocWithBars(true);
    CSelectBarDlg dlg;
    EXPECT_FALSE(dlg.SetDocument(nullptr));
    ASSERT_TRUE(dlg.SetDocument(doc.get()));
    dlg.SetFlag(true);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.List()->count(), 4);
    EXPECT_EQ(dlg.List()->item(3)->text(), "D");
    dlg.accept();
    EXPECT_EQ(dlg.GetSelBar(), -1);
    dlg.List()->setCurrentRow(3);
    dlg.accept();
    // Row 3 is D, the last bar appended, at index 7.
    EXPECT_EQ(dlg.GetSelBar(), 7);
}
