// The Color Setting command over a waveform view: a colour chosen in the sheet
// and OK show in the next rendering of the view.
#include "color_sheet.h"
#include "doc_dialogs.h"
#include "modal_answer.h"
#include "modal_run.h"
#include "wave_fixture.h"
#include "wave_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The document's dialogs with the Color Setting sheet only.
struct SheetDialogs : IDocumentDialogs {
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData&) override { return false; }
    bool RunColorSheet(CVelmoraDoc& doc, const std::string& caption) override
    {
        return RunColorSettingSheet(doc, caption, 3);
    }
};

// Red goes into the lowest byte, so 0x0000FF reads as red and 0x00FF00 as green, the order of the
// colour constants below.
uint32_t Pixel(const QImage& img, int x, int y)
{
    const QRgb v = img.pixel(x, y);
    return static_cast<uint32_t>(qRed(v)) | (static_cast<uint32_t>(qGreen(v)) << 8) |
           (static_cast<uint32_t>(qBlue(v)) << 16);
}

// Both ends of the range count: 26 to 48 looks at 23 pixels. Each comparison adds 0 or 1.
int CountInColumn(const QImage& img, int x, int y0, int y1, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += Pixel(img, x, y) == colour;
    return n;
}

void Click(QWidget* w, QPoint p)
{
    const QPointF at(p), global(w->mapToGlobal(p));
    // The events are sent directly, so the widget has handled both when the function returns. The
    // release names the left button as its cause but holds no button down.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void ClickCell(CXListCtrl* list, int row, int column)
{
    // The cell rectangle is relative to the viewport, which is also the widget that takes the
    // mouse events of an item view.
    Click(list->viewport(), list->GetSubItemRect(row, column).center());
}

}  // namespace

TEST(WaveColorSheet, ChosenBackgroundRowColourAndWidthReachTheRenderedView)
{
    wavetest::UseFixedFont();
    wavetest::TempProfile profile;
    auto doc = wavetest::MakeDoc(1000, 1);
    // Edges at 0, 50, 100 and so on, so samples 0 to 49 form a high span.
    wavetest::FillClock(*doc, 0, 50);
    CWaveView view;
    view.SetDocument(doc.get());
    view.OnInitialUpdate();
    view.OnSize(800, 200);
    view.UpdateHorzScrollRange();
    // At one pixel per sample, centre 400 puts sample 0 at the left edge of the 800-pixel view.
    // Column 20 then lies inside the first high span, where the line runs along the top and the
    // pixel near the bottom shows background.
    view.SetCenterPosition(400);
    view.SetWaveformMode(1);
    const QImage before = view.Render();
    const int top = 28, bottom = 46;
    ASSERT_EQ(Pixel(before, 20, bottom - 3), 0x000000u);
    // The count with the original pen is the baseline for the wider line at the end.
    const int thinHigh = CountInColumn(before, 20, top - 2, bottom + 2, 0x00FF00);

    SheetDialogs dialogs;
    IDocumentDialogs* oldDialogs = SetDocumentDialogs(&dialogs);
    uint32_t next = 0;
    // The picker returns whatever `next` holds at the moment of the click, so `next` has to be set
    // before each ClickCell.
    XListColorDialog oldPicker = SetXListColorDialog([&next](QWidget*, uint32_t& c) {
        c = next;
        return true;
    });
    ModalRunner oldRunner = SetModalRunner([&](QDialog& d) {
        // A reference cast throws if another dialog arrives, so a wrong dialog cannot pass
        // unnoticed.
        auto& sheet = dynamic_cast<CColorSheet&>(d);
        sheet.show();
        // Pending layout work has to finish before cell rectangles are used as click targets.
        QApplication::processEvents();
        next = 0xFFFFFF;  // white waveform background
        ClickCell(sheet.m_page1.List(), kRowWaveBackground, 2);
        sheet.SetActivePage(1);
        next = 0x0000FF;  // the channel row in red, two pixels wide
        ClickCell(sheet.m_page2.List(), 0, 2);
        sheet.m_page2.List()->SetItemText(0, 3, "2 pixel");
        sheet.Button(plat::kSheetOkId)->click();
        return sheet.result();
    });
    doc->OnColorSetting();
    // The replaced hooks refer to locals of this test, so the earlier ones go back before those
    // locals end.
    SetModalRunner(oldRunner);
    SetXListColorDialog(oldPicker);
    SetDocumentDialogs(oldDialogs);

    EXPECT_EQ(doc->GetViewItem(0)->GetColor(), 0x0000FFu);
    EXPECT_EQ(doc->GetViewItem(0)->GetPenWidth(), 2);
    const QImage after = view.Render();
    EXPECT_EQ(Pixel(after, 20, bottom - 3), 0xFFFFFFu);  // the new background
    EXPECT_EQ(CountInColumn(after, 20, top - 2, bottom + 2, 0x00FF00), 0);
    EXPECT_GT(CountInColumn(after, 20, top - 2, bottom + 2, 0x0000FF), thinHigh);  // wider line
}

// With automatic contrast, OK gives the document's oscilloscope channels colours that stand out
// from the waveform background, as the rows' colours do.
TEST(WaveColorSheet, AutomaticContrastReachesTheScopeChannelColours)
{
    wavetest::TempProfile profile;
    auto doc = wavetest::MakeDoc(1000, 1);
    CDsoModuleHost dso = doc->GetDsoHost();
    SheetDialogs dialogs;
    IDocumentDialogs* oldDialogs = SetDocumentDialogs(&dialogs);
    uint32_t background = 0;
    auto answered = velmora_test::AnswerModalOf<CColorSheet>([&](CColorSheet& sheet) {
        background = sheet.m_page1.CellColor(kRowWaveBackground);
        // The background is known only once the sheet is open, so the channels get their hidden
        // colour here, before OK.
        for (int i = 0; i < CDsoModuleHost::kChannels; ++i)
            dso.SetChannelColor(i, background);  // traces the background hides
        sheet.m_page1.SetContrast(true);
        sheet.Button(plat::kSheetOkId)->click();
    });
    doc->OnColorSetting();
    SetDocumentDialogs(oldDialogs);
    // Without an answered sheet the comparisons below would say nothing about the OK handling.
    ASSERT_TRUE(answered.Answered());
    for (int i = 0; i < CDsoModuleHost::kChannels; ++i) {
        EXPECT_EQ(dso.Channel(i)->m_crColor, ContrastColor(background, background)) << "channel " << i;
        // This also rules out a ContrastColor that hands its input back, which the comparison
        // above would accept.
        EXPECT_NE(dso.Channel(i)->m_crColor, background) << "channel " << i;
    }
}
