// The Color Setting sheet over a small document: both pages, OK, Default,
// Cancel and the automatic contrast.
#include "color_sheet.h"
#include "help_open.h"
#include "temp_profile.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "velmora_doc.h"
#include "view_item.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

// Drives the colour sheet with mouse clicks over a document built from a table of rows, then
// compares the cells, the document and the written keys. The fixture replaces the colour dialog
// with one that answers with a preset colour, and its key writer both records a write and stores
// it in a temporary profile. Values a test wants the sheet to start with are therefore put in the
// profile before Open. Rows on the second page count shown items, while GetViewItem also counts
// hidden ones, so the two indexes can differ.
struct RowSpec {
    const char* name;
    int channel;
    bool bus;       // a bus row
    int busId;      // member of a bus (-1 none)
    bool shown;
    int pen;
    uint32_t color;
};

// Items are appended in table order, so a row's position in the table is its GetViewItem index.
// Ownership of an item passes to the document with the move.
std::unique_ptr<CVelmoraDoc> MakeDoc(const std::vector<RowSpec>& rows)
{
    auto doc = std::make_unique<CVelmoraDoc>();
    for (const RowSpec& r : rows) {
        auto item = std::make_unique<CViewItem>(r.name);
        item->SetChannel(r.channel);
        item->SetIsBus(r.bus ? 1 : 0);
        item->SetBusId(r.busId);
        item->SetShown(r.shown ? 1 : 0);
        item->SetPenWidth(r.pen);
        item->SetColor(r.color);
        doc->AppendViewItem(std::move(item));
    }
    return doc;
}

// The hidden CH2 separates the two ways of counting: CH11 is item 4 in the document but row 3 in
// the list. CH1 belongs to a bus, which indents its name.
const std::vector<RowSpec> kRows = {
    {"CH0", 0, false, -1, true, 1, 0x0000FF},
    {"Bus1", 0, true, -1, true, 1, 0x00FF00},
    {"CH1", 1, false, 7, true, 3, 0xFF0000},
    {"CH2", 2, false, -1, false, 2, 0x00FFFF},  // hidden
    {"CH11", 11, false, -1, true, 7, 0x808080},  // no choice of that width
};

// TearDown destroys the sheet before it puts the former colour dialog back, because the
// replacement captures this fixture and must not outlive it.
struct SheetFixture : ::testing::Test {
    TempProfile temp{"velmora_colorsheet"};
    // Writes pile up here in order across several calls of Open, which does not clear them.
    std::vector<std::pair<std::string, int>> written;
    std::unique_ptr<CVelmoraDoc> doc;
    std::unique_ptr<CColorSheet> sheet;
    XListColorDialog oldDialog;
    uint32_t pick = 0;

    // A failed ASSERT leaves this function but not the test that called it, so later failures in a
    // test may stem from here.
    void Open(const std::vector<RowSpec>& rows, int language = 0)
    {
        doc = MakeDoc(rows);
        sheet = std::make_unique<CColorSheet>("Color Setting", language);
        // A null document is refused, and the refusal must not stop the sheet from taking a real
        // one next.
        ASSERT_FALSE(sheet->SetDocument(nullptr));
        ASSERT_TRUE(sheet->SetDocument(doc.get()));
        sheet->SetKeyWriter([this](const char* key, int value) {
            written.emplace_back(key, value);
            temp.profile->WriteInt("CustomColor", key, value);
        });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    void SetUp() override
    {
        // The lambda reads pick when the dialog is asked for, not when it is installed. Returning
        // true means the user accepted the colour.
        oldDialog = SetXListColorDialog([this](QWidget*, uint32_t& c) {
            c = pick;
            return true;
        });
    }
    void TearDown() override
    {
        sheet.reset();
        SetXListColorDialog(oldDialog);
    }
    // A click on a colour cell of a page's list, the dialog answering with colour.
    void PickColor(CXListCtrl* list, int row, uint32_t colour)
    {
        // The answer has to be in place before the click, since the click is what brings up the
        // dialog.
        pick = colour;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->GetSubItemRect(row, 2).center());
    }
    void Tick(CXListCtrl* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->GetSubItemRect(row, 1).center());
    }
    // Gives the first value recorded under the key, or -1 if there is none. If two sheets were
    // confirmed in one test, the older value would be returned.
    int Written(const std::string& key) const
    {
        for (const auto& [k, v] : written)
            if (k == key)
                return v;
        return -1;
    }
};

}  // namespace

TEST_F(SheetFixture, SecondPageListsTheShownRowsWithTheirColoursAndWidths)
{
    temp.profile->WriteInt("CustomColor", "AnalogPen", 3);
    Open(kRows);
    CXListCtrl* list = sheet->m_page2.List();
    const std::vector<QString> names = {"CH0", "Bus1", "  CH1", "CH11", "Analog Waveform"};
    // CH11 has a width of 7, which matches no choice, so it shows the 3 pixel of CH1 in the row
    // before it. The analog row takes its 3 from the profile.
    const std::vector<QString> widths = {"1 pixel", "1 pixel", "3 pixel", "3 pixel", "3 pixel"};
    const std::vector<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0xFFFFFF};
    ASSERT_EQ(list->GetItemCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(list->GetItemText(row, 0), names[row]);
        EXPECT_EQ(list->GetComboText(row, 3), widths[row]);
        EXPECT_EQ(list->GetItemBkColor(row, 2), colours[row]);
        EXPECT_EQ(list->GetCheckbox(row, 1), 0);
    }
    EXPECT_EQ(sheet->m_page2.AnalogRow(), 4);
    EXPECT_TRUE(sheet->m_page2.IsBusRow(1));
    EXPECT_FALSE(sheet->m_page2.IsBusRow(2));
    // the first page: the 14 rows on a fresh profile
    EXPECT_EQ(sheet->m_page1.List()->GetItemCount(), kSharedColorCount);
    EXPECT_EQ(sheet->m_page1.List()->GetItemText(13, 0), "Bus Unknown Line");
    // This is the value used when the key is missing; the Default button uses 0x313104 for the
    // same row.
    EXPECT_EQ(sheet->m_page1.CellColor(kRowListBackground2), 0x313131u);
    EXPECT_TRUE(sheet->m_page1.WhitePrintBox()->isChecked());
    EXPECT_FALSE(sheet->m_page1.ContrastBox()->isChecked());
    EXPECT_EQ(sheet->Button(plat::kSheetApplyId)->text(), "Default");
}

TEST_F(SheetFixture, UnmatchedWidthsAndAnEmptyDocument)
{
    Open({{"A", 0, false, -1, true, 0, 0}, {"B", 1, false, -1, true, 9, 0}, {"C", 2, false, -1, true, 1, 0}});
    CXListCtrl* list = sheet->m_page2.List();
    EXPECT_EQ(list->GetComboText(0, 3), "2 pixel");  // the first unmatched row
    EXPECT_EQ(list->GetComboText(1, 3), "2 pixel");  // keeps the choice before it
    EXPECT_EQ(list->GetComboText(2, 3), "1 pixel");
    EXPECT_EQ(list->GetComboText(3, 3), "1 pixel");  // "AnalogPen" missing: 1 pixel

    Open({{"hidden", 0, false, -1, false, 1, 0}});
    ASSERT_EQ(sheet->m_page2.List()->GetItemCount(), 1);
    EXPECT_EQ(sheet->m_page2.List()->GetItemText(0, 0), "Analog Waveform");
}

TEST_F(SheetFixture, OkStoresRowColoursWidthsAndTheAnalogKeys)
{
    Open(kRows);
    sheet->SetActivePage(1);
    CXListCtrl* list = sheet->m_page2.List();
    PickColor(list, 2, 0x112233);
    list->SetItemText(2, 3, "2 pixel");
    list->SetItemText(4, 3, "2 pixel");
    PickColor(list, 4, 0x445566);
    sheet->OnOK();
    EXPECT_EQ(sheet->result(), plat::IDOK);
    const CViewItem* ch1 = doc->GetViewItem(2);
    EXPECT_EQ(ch1->GetColor(), 0x112233u);
    EXPECT_EQ(ch1->GetPenWidth(), 2);
    EXPECT_EQ(doc->GetViewItem(0)->GetPenWidth(), 1);
    EXPECT_EQ(doc->GetViewItem(3)->GetColor(), 0x00FFFFu);  // the hidden row is skipped
    EXPECT_EQ(doc->GetViewItem(3)->GetPenWidth(), 2);
    // CH11 showed 3 pixel in place of its 7, and OK stores what the list shows, so the width
    // changes although nobody touched that row.
    EXPECT_EQ(doc->GetViewItem(4)->GetPenWidth(), 3);
    EXPECT_EQ(Written("AnalogClr"), 0x445566);
    EXPECT_EQ(Written("AnalogPen"), 2);
    // Two options, fourteen colours and two analog keys make 18, which puts the first colour at
    // index 2 and the analog colour at 2 + 14 = 16.
    ASSERT_EQ(written.size(), 18u);
    EXPECT_EQ(written[0].first, "WhilePrint");
    EXPECT_EQ(written[2].first, "BKWaveClr");
    EXPECT_EQ(written[16].first, "AnalogClr");
}

TEST_F(SheetFixture, DefaultThenOkStoresTheDefaultColumnAndCancelStoresNothing)
{
    temp.profile->WriteInt("CustomColor", "GRID", 0x010101);
    temp.profile->WriteInt("CustomColor", "WhilePrint", 0);
    temp.profile->WriteInt("CustomColor", "Contrast", 1);
    Open(kRows);
    sheet->reject();
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(doc->GetViewItem(2)->GetPenWidth(), 3);

    // Cancel left the profile as it was, so the new sheet still starts with Contrast set to 1,
    // giving Default something to switch off.
    Open(kRows);
    EXPECT_TRUE(sheet->m_page1.IsContrast());
    // One tick on each page shows that Default clears the ticks on both.
    Tick(sheet->m_page1.List(), 3);
    Tick(sheet->m_page2.List(), 0);
    QTest::mouseClick(sheet->Button(plat::kSheetApplyId), Qt::LeftButton);
    EXPECT_TRUE(sheet->IsDefaultsPressed());
    EXPECT_FALSE(sheet->m_page1.ContrastBox()->isChecked());
    EXPECT_EQ(sheet->m_page1.List()->GetCheckbox(3, 1), 0);
    EXPECT_EQ(sheet->m_page2.List()->GetCheckbox(0, 1), 0);
    CXListCtrl* list = sheet->m_page2.List();
    // Channel defaults repeat every eight channels, so CH11 takes the entry of channel 11 % 8 = 3,
    // 0x00FFFF. The bus row gets its own 0x008000 and the analog row white.
    const std::vector<uint32_t> defaults = {0x000080, 0x008000, 0x0000FF, 0x00FFFF, 0xFFFFFF};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(list->GetItemBkColor(row, 2), defaults[row]) << row;
        EXPECT_EQ(list->GetComboText(row, 3), "1 pixel");
    }
    QTest::mouseClick(sheet->Button(plat::kSheetOkId), Qt::LeftButton);
    const SharedColors d = CColorSettings::DefaultColors();
    // The loop also covers the GRID value of 0x010101 stored at the start, which OK must
    // overwrite.
    for (int i = 0; i < kSharedColorCount; ++i)
        EXPECT_EQ(Written(kSharedColorKeys[i].key), static_cast<int>(d[i])) << kSharedColorKeys[i].key;
    EXPECT_EQ(Written("BKListClr2"), 0x313104);
    EXPECT_EQ(Written("WhilePrint"), 1);
    EXPECT_EQ(Written("Contrast"), 0);
    EXPECT_EQ(Written("AnalogClr"), 0xFFFFFF);
    EXPECT_EQ(Written("AnalogPen"), 1);
    EXPECT_EQ(doc->GetViewItem(2)->GetColor(), 0x0000FFu);
    EXPECT_EQ(doc->GetViewItem(4)->GetPenWidth(), 1);
}

TEST_F(SheetFixture, AfterDefaultContrastAndTheSecondPageResetTheWidthsAgain)
{
    Open(kRows);
    QTest::mouseClick(sheet->Button(plat::kSheetApplyId), Qt::LeftButton);
    CXListCtrl* list = sheet->m_page2.List();
    // A width chosen by hand after Default is the probe: it must survive entering the second page
    // with automatic contrast off, and fall back to 1 pixel once it is on.
    list->SetItemText(2, 3, "3 pixel");
    sheet->SetActivePage(1);
    EXPECT_EQ(list->GetComboText(2, 3), "3 pixel");  // automatic contrast off: kept
    sheet->SetActivePage(0);
    QTest::mouseClick(sheet->m_page1.ContrastBox(), Qt::LeftButton);
    ASSERT_TRUE(sheet->IsContrast());
    sheet->SetActivePage(1);
    EXPECT_EQ(list->GetComboText(2, 3), "1 pixel");
}

TEST_F(SheetFixture, AutomaticContrastOnAWhiteBackground)
{
    Open(kRows);
    CColorPage1& page = sheet->m_page1;
    QTest::mouseClick(page.ContrastBox(), Qt::LeftButton);
    ASSERT_TRUE(page.IsContrast());
    // With the option on, one pick recolours other rows at once. Text becomes the inverse of
    // white, while the cursor and the grid lose blue and red: 0xFFFFFF gives 0x00FF00 and 0xC0C0C0
    // gives 0x00C000.
    PickColor(page.List(), kRowWaveBackground, 0xFFFFFF);
    EXPECT_EQ(page.CellColor(kRowWaveBackground), 0xFFFFFFu);
    EXPECT_EQ(page.CellColor(kRowBusText), 0x000000u);
    EXPECT_EQ(page.CellColor(kRowTimeText), 0x000000u);
    EXPECT_EQ(page.CellColor(kRowCursor), 0x00FF00u);
    EXPECT_EQ(page.CellColor(kRowGrid), 0x00C000u);
    EXPECT_EQ(page.CellColor(kRowBusError), 0x0000FFu);
    // a picked colour survives toggling the option
    PickColor(page.List(), kRowBusUnknownLine, 0x123456);
    // The first click switches the option off and the second on again; neither may bring back the
    // colour the row had before the pick.
    QTest::mouseClick(page.ContrastBox(), Qt::LeftButton);
    QTest::mouseClick(page.ContrastBox(), Qt::LeftButton);
    EXPECT_EQ(page.CellColor(kRowBusUnknownLine), 0x123456u);
    // OK: the rows adjusted against the new background (white row colours lose blue and red)
    sheet->m_page2.List()->SetItemText(0, 2, nullptr, -1, 0xFFFFFF);
    sheet->OnOK();
    EXPECT_EQ(Written("WaveBusTextClr"), 0);
    EXPECT_EQ(Written("Contrast"), 1);
    EXPECT_EQ(doc->GetViewItem(0)->GetColor(), 0x00FF00u);
}

TEST_F(SheetFixture, RelatedRowsOnBothPages)
{
    Open(kRows);
    CColorPage1& first = sheet->m_page1;
    Tick(first.List(), kRowCursor);
    Tick(first.List(), kRowGrid);
    // A colour picked on one ticked row is copied to the other ticked rows, so the grid follows
    // the cursor.
    PickColor(first.List(), kRowCursor, 0x0000FF);
    EXPECT_EQ(first.CellColor(kRowCursor), 0x0000FFu);
    EXPECT_EQ(first.CellColor(kRowGrid), 0x0000FFu);
    EXPECT_EQ(first.Colors()[kRowGrid], 0x0000FFu);

    sheet->SetActivePage(1);
    CXListCtrl* list = sheet->m_page2.List();
    Tick(list, 0);
    Tick(list, 2);
    PickColor(list, 0, 0x445566);
    EXPECT_EQ(list->GetItemBkColor(2, 2), 0x445566u);
    EXPECT_EQ(list->GetItemBkColor(1, 2), 0x00FF00u);   // not ticked
    EXPECT_EQ(list->GetItemBkColor(4, 2), 0xFFFFFFu);   // the analog row is not ticked: kept
    EXPECT_EQ(sheet->m_page2.ChannelTraceColor(), 0x445566u);
    Tick(list, 4);
    // The source can be any ticked row: this pick is made on row 2 and reaches the analog row,
    // ticked just before.
    PickColor(list, 2, 0x778899);
    EXPECT_EQ(list->GetItemBkColor(4, 2), 0x778899u);   // ticked now: it follows
    PickColor(list, 1, 0x00AA00);                       // a bus row colours the preview's bus
    EXPECT_EQ(sheet->m_page2.BusTraceColor(), 0x00AA00u);
}

TEST_F(SheetFixture, HelpOpensTheMainPageInEnglishAndTheColourTopicOtherwise)
{
    EXPECT_EQ(ColorSettingHelpTopic(3), "::/Main.htm");
    for (int language : {0, 1, 2})
        EXPECT_EQ(ColorSettingHelpTopic(language), "::/Reference/Dialog/ColorSetting.htm");
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    std::vector<std::string> opened, expected;
    SetHelpBrowser([&](const std::string& page) { opened.push_back(page); });
    for (int language : {3, 0}) {
        // Both rounds pass 0 as the folder language, so the two paths differ only by topic.
        const std::string page = HelpPagePath(folder, 0, "Velmora.chm", ColorSettingHelpTopic(language));
        // The topics lie in different folders, so the folders are made each time. The page is on
        // disk before Help is clicked.
        std::filesystem::create_directories(std::filesystem::path(page).parent_path());
        std::ofstream(page) << "<html></html>";
        expected.push_back(page);
        Open(kRows, language);
        QTest::mouseClick(sheet->Button(plat::kSheetHelpId), Qt::LeftButton);
    }
    EXPECT_EQ(opened, expected);
    EXPECT_NE(opened[0].find("help/Eng/Velmora/Main.htm"), std::string::npos) << opened[0];
    // This deletes the whole help folder beside the test program, so nothing else should be kept
    // there.
    std::filesystem::remove_all(folder + "/help");
    // The browser callback refers to the local list of opened pages and has to be removed before
    // that list goes away.
    SetHelpBrowser(nullptr);
}
