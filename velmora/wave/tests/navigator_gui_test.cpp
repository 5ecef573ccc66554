// The navigator: the span box and jump rules, pixel probes on a rendered
// strip (lanes, carry, bars, tags, blanking, the box), the chooser's texts and
// checks, the notices it ignores, and a click that moves a waveform view.
#include "wave_main_stub.h"
#include "navigator_dlg.h"
#include "platform/message_box.h"
#include "view_item.h"
#include "wave_fixture.h"
#include "wave_services.h"
#include "wave_view.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace velmora;
using wavetest::MakeDoc;
using wavetest::Pixel;

namespace {

// A plat::COLORREF holds blue in the high byte and red in the low one, so the pen is green and the
// fill blue, both distinct from the black background.
constexpr plat::COLORREF kPen = 0x00FF00;
constexpr plat::COLORREF kFill = 0xFF0000;
constexpr plat::COLORREF kBack = 0x000000;

// A bus that notes whether the views-busy flag was held while its values were read.
class BusyProbeBus : public wavetest::FakeBus {
public:
    const CVelmoraDoc* doc = nullptr;
    mutable bool sawBusy = false;
    mutable bool sawIdle = false;
    // The flag is sampled on each call and not once, so a single read outside the busy span is
    // enough to set sawIdle. Without a document the call counts as idle. The fields are mutable
    // because this override is const.
    int GetValueCount() const override
    {
        (doc && doc->m_bViewsBusy.load() ? sawBusy : sawIdle) = true;
        return FakeBus::GetValueCount();
    }
};

class NavigatorTest : public ::testing::Test {
protected:
    // The tag probes count on 6 pixels a character, which needs a font that does not vary between
    // machines.
    void SetUp() override { wavetest::UseFixedFont(); }
    // A strip of w x h over the document.
    std::unique_ptr<CNavigatorDlg> MakeNav(CVelmoraDoc& doc, int w = 100, int h = 60)
    {
        auto nav = std::make_unique<CNavigatorDlg>();
        nav->resize(w, h);
        nav->SetDocument(&doc);
        nav->SetViewInfo(800, 0x333333, kBack);
        nav->SetBusProvider(&buses);
        return nav;
    }
    // A bus row only, chosen for the navigator, with values [start, next start).
    int AddBus(CVelmoraDoc& doc, const std::vector<uint32_t>& starts)
    {
        auto row = std::make_unique<CViewItem>("bus");
        row->SetIsBus(1);
        row->SetColor(kPen);
        row->SetInNavigator(1);
        const int id = row->GetId();
        doc.AppendViewItem(std::move(row));
        bus.protocol = true;
        bus.values.clear();
        for (uint32_t s : starts)
            bus.values.push_back({s, 0, 0, 0, kFill, ""});
        // The provider keeps only the address of the fixture's one bus, so a second AddBus refills
        // the same object and changes what earlier rows show.
        buses.byId[id] = &bus;
        return id;
    }
    wavetest::TempProfile profile;
    BusyProbeBus bus;
    wavetest::FakeBuses buses;
};

}  // namespace

TEST(NavigatorSpan, BoxFromTheView)
{
    // Samples shown are view width x zoom / 15, here 150 x 10 / 15 = 100. That is 0.1 of a record
    // of 1000, a box of 10 pixels, and a centre at 500 puts it on 45 ... 55. At the right end 95
    // ... 105 would overrun, so the box is moved back to 89 ... 99. A box narrower than a pixel is
    // widened to one.
    struct Case {
        const char* name;
        double centre, length;
        int viewWidth;
        double zoom;
        int left, right;
        double fraction;
    };
    // Client right 100; view 150 px at zoom 10 shows 100 samples.
    const Case cases[] = {
        {"centre at 0 (left clamp)", 0, 1000, 150, 10, 0, 10, 0.1},
        {"middle", 500, 1000, 150, 10, 45, 55, 0.1},
        {"centre at the end (one pixel inside)", 1000, 1000, 150, 10, 89, 99, 0.1},
        {"view shows more than the record", 500, 1000, 1500, 100, 0, 100, 1},
        {"no record", 0, 0, 150, 10, 0, 100, 1},
        {"box under a pixel", 500000, 1000000, 150, 10, 50, 51, 0.0001},
    };
    for (const Case& c : cases) {
        double f = -1;
        const NavSpan box = NavSpanFromView(c.centre, c.length, c.viewWidth, c.zoom, 100, f);
        EXPECT_EQ(box.left, c.left) << c.name;
        EXPECT_EQ(box.right, c.right) << c.name;
        EXPECT_DOUBLE_EQ(f, c.fraction) << c.name;
    }
}

TEST(NavigatorSpan, BoxFromTheCentreFraction)
{
    // 0.5 of 100 pixels less half the box gives 45. A fraction of 1 is let run flush to 100, while
    // 0.98, which would give 93 ... 103, is held one pixel inside at 89 ... 99. A box as wide as
    // the strip has nowhere to go and the call returns false.
    struct Case {
        const char* name;
        NavSpan before;
        double fraction;
        bool moved;
        int left, right;
    };
    const Case cases[] = {
        {"fraction 0", {40, 50}, 0.0, true, 0, 10},
        {"fraction 1", {40, 50}, 1.0, true, 90, 100},
        {"middle", {0, 10}, 0.5, true, 45, 55},
        {"left clamp", {40, 50}, 0.02, true, 0, 10},
        {"right end one pixel inside", {40, 50}, 0.98, true, 89, 99},
        {"full width: nothing", {0, 100}, 0.5, false, 0, 100},
    };
    for (const Case& c : cases) {
        NavSpan box = c.before;
        EXPECT_EQ(NavSpanFromFraction(box, 0.1, c.fraction, 100), c.moved) << c.name;
        EXPECT_EQ(box.left, c.left) << c.name;
        EXPECT_EQ(box.right, c.right) << c.name;
    }
}

TEST(NavigatorSpan, JumpPositions)
{
    // A click puts the box's left edge under the pointer, and the position is the box centre in
    // samples: x 50 gives 50 ... 60, centre 55, times 10 is 550. At x 95 there is no room to the
    // right, so the box ends at the pointer instead. A drag subtracts the grab offset first: 98 -
    // 3 = 95 would end at 105 and is held at 89 ... 99, position 940.
    struct Case {
        const char* name;
        int x;
        bool dragging;
        int offset;
        int left, right, position;
    };
    // Box 10 wide over a record of 1000 samples on 100 pixels.
    const Case cases[] = {
        {"click left", 2, false, 0, 2, 12, 70},
        {"click middle", 50, false, 0, 50, 60, 550},
        {"click near the right end: box ends there", 95, false, 0, 85, 95, 900},
        {"drag past the right end: one pixel inside", 98, true, 3, 89, 99, 940},
        {"drag past the left end", 1, true, 5, 0, 10, 50},
    };
    for (const Case& c : cases) {
        NavSpan box{40, 50};
        EXPECT_EQ(NavJump(box, c.x, c.dragging, c.offset, 100, 1000), c.position) << c.name;
        EXPECT_EQ(box.left, c.left) << c.name;
        EXPECT_EQ(box.right, c.right) << c.name;
    }
}

TEST(NavigatorSpan, TagTextContrast)
{
    EXPECT_EQ(NavTagTextColour(0x000000), 0xFFFFFFu);
    EXPECT_EQ(NavTagTextColour(0xFFFFFF), 0x000000u);
    EXPECT_EQ(NavTagTextColour(0x0000FF), 0xFFFF00u);  // red: below the grey band
    // A mid grey inverted is again close to itself, so colours from 6579301 get black text:
    // 11184809 would invert to 5592406 but gives 0. One below the band, 6579300 is still inverted.
    EXPECT_EQ(NavTagTextColour(6579301), 0u);
    EXPECT_EQ(NavTagTextColour(11184809), 0u);
    EXPECT_EQ(NavTagTextColour(6579300), 16777215u - 6579300u);
}

TEST_F(NavigatorTest, BusLaneCarriesSubPixelValues)
{
    // 1000 samples on 100 pixels: ten samples a pixel. A cell [0, 500), narrow values over
    // [500, 600), a cell [600, 1000).
    struct Case {
        const char* name;
        int step;
    };
    for (const Case& c : {Case{"half-pixel values: two make a line", 5}, Case{"one-pixel values: one line each", 10}}) {
        auto doc = MakeDoc(1000, 0);
        std::vector<uint32_t> starts{0};
        // Step 5 makes twenty values of half a pixel, step 10 makes ten of one pixel; both fill
        // 500 ... 600, which is x 50 ... 60.
        for (uint32_t s = 500; s < 600; s += static_cast<uint32_t>(c.step))
            starts.push_back(s);
        starts.push_back(600);
        bus.doc = doc.get();
        AddBus(*doc, starts);
        auto nav = MakeNav(*doc);
        const QImage img = nav->Render();
        const int mid = 35;  // lane 12 ... 58
        // The probes stay inside x 50 ... 60, clear of the borders of the two wide cells. Were
        // sub-pixel widths dropped and not carried over, lines would be missing here.
        for (int x = 51; x <= 58; ++x)
            EXPECT_EQ(Pixel(img, x, mid), kPen) << c.name << " x " << x;
        EXPECT_EQ(Pixel(img, 25, mid), kFill) << c.name;
        EXPECT_EQ(Pixel(img, 65, mid), kFill) << c.name << ": the last cell starts after ten lines";
        EXPECT_EQ(Pixel(img, 55, 13), kPen) << c.name;
        EXPECT_TRUE(bus.sawBusy) << "the views-busy flag is held while the lists are read";
        EXPECT_FALSE(bus.sawIdle);
        EXPECT_FALSE(doc->m_bViewsBusy.load()) << "and let go after the paint";
    }
}

TEST_F(NavigatorTest, ChannelLanesAndFirstFourRows)
{
    auto doc = MakeDoc(1000, 6);
    wavetest::FillClock(*doc, 0, 200);  // high 0..200, low 200..400, ...
    auto nav = MakeNav(*doc, 100, 110);
    const QImage img = nav->Render();
    // With no row marked beforehand, the first four are chosen by the time Render returns, so the
    // check has to come after it.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(doc->GetViewItem(i)->IsInNavigator(), i < 4) << "row " << i;
    // Four lanes over plot 10..110: h = 24, the first 12 ... 36.
    EXPECT_EQ(Pixel(img, 10, 13), kPen) << "high line at top + 1";
    // x 10 is sample 100, inside the high span, so only the top line is drawn there.
    EXPECT_EQ(Pixel(img, 10, 35), kBack);
    EXPECT_EQ(Pixel(img, 30, 35), kPen) << "low line at bottom - 1";
    EXPECT_EQ(Pixel(img, 20, 24), kPen) << "the edge";
    // A second render keeps the chosen rows.
    doc->GetViewItem(0)->SetInNavigator(0);
    // Rows 1 to 3 are still marked, so the default choice is not made again and row 0 stays out.
    nav->Render();
    EXPECT_FALSE(doc->GetViewItem(0)->IsInNavigator());
    EXPECT_TRUE(doc->GetViewItem(1)->IsInNavigator());
}

TEST_F(NavigatorTest, BarsTagsBlankingAndBox)
{
    auto doc = MakeDoc(1000, 1);
    // The half period is longer than the record, so the lane is one high line at y 13 and a probe
    // there shows whether a part is drawn or blanked.
    wavetest::FillClock(*doc, 0, 2000);  // one high span over the record
    doc->SetBarPos(0, 500);               // T
    doc->SetBarPos(1, 250);               // A
    doc->SetBarPos(4, 700);               // Dp
    auto nav = MakeNav(*doc);
    const plat::COLORREF t = doc->GetBars().GetBarColor(0), a = doc->GetBars().GetBarColor(1);
    QImage img = nav->Render();
    // Sample 250 of 1000 on 100 pixels is x 25. The tag then runs from 19 to 30.
    EXPECT_EQ(Pixel(img, 25, 40), a) << "bar A's line";
    EXPECT_EQ(Pixel(img, 19, 1), a) << "its tag: 6 x 1 + 6 wide from x - 6";
    EXPECT_EQ(Pixel(img, 18, 1), kNavigatorBandColour);
    EXPECT_NE(Pixel(img, 50, 40), t) << "T only once the view reports it shown";
    EXPECT_EQ(Pixel(img, 60, 13), kPen) << "inside Ds ... Dp the lane is drawn";
    EXPECT_EQ(Pixel(img, 80, 13), kBack) << "right of Dp blanked";
    EXPECT_EQ(Pixel(img, 90, 5), kNavigatorBandColour);
    nav->SetShowTriggerBar(true);
    img = nav->Render();
    EXPECT_EQ(Pixel(img, 50, 40), t);
    // The span box: centre 0 without a view, 150 px at zoom 16 shows 160 of 1000 samples.
    nav->SetViewInfo(150, 0x333333, kBack);
    img = nav->Render();
    EXPECT_EQ(nav->GetSpanBox().left, 0);
    EXPECT_EQ(nav->GetSpanBox().right, 16);
    EXPECT_EQ(Pixel(img, 8, 12), kNavigatorBoxColour) << "box top at plot top + 2";
    EXPECT_EQ(Pixel(img, 8, 57), kNavigatorBoxColour) << "box bottom at plot bottom - 2";
    EXPECT_EQ(Pixel(img, 8, 30), kBack) << "not filled";
}

TEST_F(NavigatorTest, NoRecordDrawsBackgroundAndBandOnly)
{
    auto doc = MakeDoc(0, 2);
    auto nav = MakeNav(*doc);
    const QImage img = nav->Render();
    EXPECT_EQ(Pixel(img, 50, 5), kNavigatorBandColour);
    EXPECT_EQ(Pixel(img, 50, 30), kBack);
    EXPECT_EQ(nav->GetSpanBox().left, 0);
    EXPECT_EQ(nav->GetSpanBox().right, 100);
}

TEST_F(NavigatorTest, NoticesIgnoredWhileDecodingAndAfterReset)
{
    auto doc = MakeDoc(1000, 1);
    auto nav = MakeNav(*doc);
    EXPECT_TRUE(nav->OnNavigatorMessage(kNavRedraw));
    EXPECT_EQ(nav->RepaintCount(), 1);
    doc->m_bDecoding = true;
    // A refused notice returns false and is not counted, so the count stays 1 through decoding and
    // suspension until Reset lets notices in again.
    EXPECT_FALSE(nav->OnNavigatorMessage(kNavRedraw));
    doc->m_bDecoding = false;
    nav->Suspend();
    EXPECT_FALSE(nav->OnNavigatorMessage(kNavColours));
    EXPECT_EQ(nav->RepaintCount(), 1);
    nav->Reset();
    EXPECT_TRUE(nav->IsInitialised());
    EXPECT_TRUE(nav->OnNavigatorMessage(kNavFocus));
    EXPECT_EQ(nav->RepaintCount(), 2);
    // A box over the whole strip: the centre notice repaints nothing.
    nav->SetViewInfo(100000, 0x333333, kBack);
    // The layout notice brings the box up to date with the new width first, and the count is then
    // taken afresh, so that only the centre notice is measured.
    nav->OnNavigatorMessage(kNavLayout);
    nav->SetCentreFraction(0.5);
    const int before = nav->RepaintCount();
    EXPECT_TRUE(nav->OnNavigatorMessage(kNavCentre));
    EXPECT_EQ(nav->RepaintCount(), before);
    EXPECT_FALSE(CNavigatorDlg().SetDocument(nullptr));
    // Its window closed: the strip forgets the document and shows its background only.
    nav->ForgetDocument(doc.get());
    EXPECT_EQ(nav->GetDocument(), nullptr);
    EXPECT_FALSE(nav->OnNavigatorMessage(kNavRedraw));
    const QImage img = nav->Render();
    EXPECT_EQ(Pixel(img, 50, 5), kBack);
    EXPECT_EQ(Pixel(img, 50, 30), kBack);
}

namespace {
class NavServices : public wavetest::WaveMainStub {
public:
    CNavigatorDlg* nav = nullptr;
    CNavigatorDlg* GetNavigator() const override { return nav; }
    void ShowNavigatorBar(bool show) override { shown = show; }
    bool shown = false;
};
}  // namespace

TEST_F(NavigatorTest, ClickMovesTheViewAfterThePaint)
{
    auto doc = MakeDoc(10000, 1);
    auto nav = MakeNav(*doc, 200, 60);
    NavServices services;
    services.nav = nav.get();
    // Declared after the strip and the services it is given, so it is destroyed before them.
    CWaveView view;
    WaveSources sources;
    sources.main = &services;
    view.SetDocument(doc.get(), sources);
    view.OnInitialUpdate();
    view.OnSize(800, 300);
    view.UpdateHorzScrollRange();
    view.OpenNavigator();
    EXPECT_TRUE(services.shown);
    EXPECT_EQ(nav->GetWaveView(), &view);
    nav->Render();
    const int width = nav->GetSpanBox().Width();
    nav->OnLButtonDown(100, 30);
    ASSERT_TRUE(nav->IsJumpPending());
    // One pixel is 10000 / 200 = 50 samples, and the box's left edge goes to x 100, so the new
    // centre lies half a box width further right. The cast drops the fraction.
    const int expected = static_cast<int>(10000.0 * (100 + width / 2.0) / 200);
    EXPECT_NE(view.GetCenterPosition(), expected) << "not before the paint";
    nav->Render();
    EXPECT_FALSE(nav->IsJumpPending());
    EXPECT_DOUBLE_EQ(view.GetCenterPosition(), expected);
    // The view's centre moved the box (code 2).
    EXPECT_EQ(nav->GetSpanBox().left, static_cast<int>(200 * (expected / 10000.0)) - width / 2);
    // Dragging the box follows the mouse.
    const NavSpan box = nav->GetSpanBox();
    // Grabbed 2 pixels inside the box, which is the offset kept while dragging: the pointer at +
    // 22 puts the left edge at + 20.
    nav->OnLButtonDown(box.left + 2, 30);
    EXPECT_TRUE(nav->IsDragging());
    nav->OnMouseMove(box.left + 22, 30);
    EXPECT_EQ(nav->GetSpanBox().left, box.left + 20);
    nav->OnMouseLeave();
    EXPECT_FALSE(nav->IsDragging());
    // A capture run ignores the button.
    doc->m_bRunning = true;
    // This paint carries out any jump the drag left waiting, so that the pending check below
    // speaks for the new click only.
    nav->Render();
    nav->OnLButtonDown(10, 30);
    EXPECT_FALSE(nav->IsJumpPending());
    EXPECT_FALSE(nav->CanOfferMenu());
    doc->m_bRunning = false;
}

TEST_F(NavigatorTest, ChooserTextsAndChecks)
{
    auto doc = MakeDoc(1000, 0);
    auto add = [&](const char* name, int channel, int busId, bool isBus, bool shown) {
        auto row = std::make_unique<CViewItem>(name);
        row->SetChannel(channel);
        row->SetDataChannel(channel);
        row->SetBusId(busId);
        row->SetIsBus(isBus ? 1 : 0);
        row->SetShown(shown ? 1 : 0);
        const int id = row->GetId();
        doc->AppendViewItem(std::move(row));
        return id;
    };
    add("clock", 0, -1, false, true);
    const int busId = add("data", -1, -1, true, true);
    add("d1", 9, busId, false, true);
    add("hidden", 31, -1, false, false);
    add("far", 40, -1, false, true);
    add("e", 2, -1, false, true);
    // Eight channels share a letter: 9 is B1 because 9 = 8 + 1. A bus member is indented by four
    // spaces. The hidden row on channel 31 gets no label although 31 has one, and channel 40 is
    // past the last label, D7.
    const char* expected[] = {"clock[A0]", "data", "    d1[B1]", "hidden", "far", "e[A2]"};
    for (int i = 0; i < doc->GetViewItemCount(); ++i)
        EXPECT_EQ(NavChooserText(*doc, *doc->GetViewItem(i)), expected[i]) << i;
    EXPECT_EQ(NavPinLabel(31), "D7");
    EXPECT_EQ(NavPinLabel(32), "");

    EXPECT_FALSE(NavChooserCheckCount({false, false}));
    EXPECT_TRUE(NavChooserCheckCount({true, false, true, true, true}));
    EXPECT_FALSE(NavChooserCheckCount({true, true, true, true, true}));

    std::vector<plat::MessageBoxRequest> boxes;
    // The handler writes to a local vector, so the previous one has to be put back before the test
    // ends.
    auto previous = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r);
        return plat::IDOK;
    });
    doc->GetViewItem(0)->SetInNavigator(1);
    CSelectChannelDlg dlg;
    EXPECT_FALSE(dlg.SetDocument(nullptr));
    dlg.SetDocument(doc.get());
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.List()->count(), 6);
    EXPECT_EQ(dlg.List()->item(0)->text().toStdString(), "clock[A0]");
    EXPECT_EQ(dlg.List()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.List()->item(1)->checkState(), Qt::Unchecked);
    // Five checks is one too many; then all six are cleared for the refusal at zero.
    for (int i = 0; i < 5; ++i)
        dlg.List()->item(i)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dlg.OnOK());
    dlg.List()->item(0)->setCheckState(Qt::Unchecked);
    for (int i = 1; i < 6; ++i)
        dlg.List()->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dlg.OnOK());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, " Please select 1~4 channels.");
    EXPECT_EQ(boxes[0].caption, "Vexora Logic Analyzer");
    EXPECT_EQ(boxes[0].flags & plat::MB_ICONMASK, plat::MB_ICONWARNING);
    EXPECT_TRUE(doc->GetViewItem(0)->IsInNavigator()) << "a refused OK changes nothing";
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.List()->item(1)->setCheckState(Qt::Checked);
    dlg.List()->item(5)->setCheckState(Qt::Checked);
    // An accepted OK rewrites the mark of every row: row 0 loses the one it had, and only 1 and 5
    // are marked.
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(doc->GetViewItem(i)->IsInNavigator(), i == 1 || i == 5) << i;
    plat::SetMessageBoxHandler(previous);
}

TEST_F(NavigatorTest, UnknownLeadingSamplesComeFirst)
{
    // 200 unknown samples of 1000 on 100 pixels: the unknown line over x 0 ... 20, then the
    // transitions from the one at the unknown size (span 2, high).
    auto doc = MakeDoc(1000, 1);
    // Spans are 100 samples long: the 200 unknown samples cover spans 0 and 1, and drawing takes
    // up at span 2, x 20 ... 30.
    wavetest::FillClock(*doc, 0, 100);
    doc->SetHasUnknowSamples(true);
    doc->m_nUnknownSize = 200;
    auto nav = MakeNav(*doc);
    // At the fixture's width of 800 the box would reach x 85, and its bottom edge at y 57 would
    // run over the low line probed at x 35.
    nav->SetViewInfo(150, 0x333333, kBack);  // a box over x 0 ... 16 only
    const QImage img = nav->Render();
    EXPECT_EQ(Pixel(img, 10, 53), 0x333333u) << "unknown line at bottom - 5";
    // The edge at sample 100 belongs to the unknown part and is not drawn.
    EXPECT_EQ(Pixel(img, 10, 13), kBack);
    EXPECT_EQ(Pixel(img, 25, 13), kPen) << "span 2 is high";
    EXPECT_EQ(Pixel(img, 35, 57), kPen) << "span 3 is low, at bottom - 1";
}
