// The waveform view's rows menu as a person meets it: a right click selects
// the row and opens the menu with its pictures, shortcut texts and entry
// states; its entries switch the bus value format and the line style, open
// the search windows, go to and place bars, add named bars at the click,
// step back to the previous zoom and colour a bus.
#include "wave_main_stub.h"
#include "bc_menu.h"
#include "button_pane_fixture.h"
#include "bus_data_item.h"
#include "color_presets.h"
#include "doc_bus_binding.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "platform/profile.h"
#include "project_file.h"
#include "wave_fixture.h"
#include "wave_menu_icons.h"
#include "wave_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace velmora;
using wavetest::FillClock;
using wavetest::MakeDoc;
using panetest::MakeOptions;

namespace {


using panetest::FakeHost;

// A search window that records what the view asks of it.
struct FakeSearch : IWaveSearchWindow {
    // The position starts at -1 so that a missing Move call shows up, since the tests expect
    // positive coordinates.
    int format = 0, reinits = 0, shows = 0, x = -1, y = -1;
    bool visible = false;
    int GetWidth() const override { return 200; }
    int GetHeight() const override { return 100; }
    void Move(int nx, int ny) override { x = nx, y = ny; }
    void SetValueFormat(int f) override { format = f; }
    void Reinitialize() override { ++reinits; }
    // Nothing in this fake clears `visible` again. A test that wants a closed window sets the flag
    // itself.
    void Show() override { ++shows, visible = true; }
    bool IsVisible() const override { return visible; }
};

// The main frame's side of the view's commands. A test sets the answers (chosenBar, colorRuleOk,
// rule, keys) before it sends a command, then reads the counters and records. Services not
// overridden here keep the stub's empty behaviour.
struct FakeMain : wavetest::WaveMainStub {
    int chosenBar = -1;
    std::vector<bool> barDialogPlace;
    int statistics = 0, zoomTexts = 0, contrastResets = 0;
    std::map<unsigned, std::string> keys;
    // These pointers do not own the windows: CreateSearchWindow hands ownership to its caller, so
    // they are good only while that owner keeps the window. The index is the kind passed in, 0 for
    // Find Data Value and 1 for Find Pulse Width; a larger kind would write past the array.
    FakeSearch* lastSearch[2] = {nullptr, nullptr};
    bool colorRuleOk = false;
    WaveColorRule rule;
    // The flag is recorded before the answer is given, so a cancelled dialog counts too. `place`
    // is false for Go To More and true for Place More.
    int RunBarChoiceDialog(CVelmoraDoc*, bool place) override
    {
        barDialogPlace.push_back(place);
        return chosenBar;
    }
    void UpdateStatistics(CVelmoraDoc*) override { ++statistics; }
    void UpdateZoomText() override { ++zoomTexts; }
    void ResetContrast(bool) override { ++contrastResets; }
    std::string GetShortcutText(unsigned id) const override
    {
        auto it = keys.find(id);
        return it == keys.end() ? std::string() : it->second;
    }
    std::unique_ptr<IWaveSearchWindow> CreateSearchWindow(CVelmoraDoc*, CWaveView*, int kind) override
    {
        auto w = std::make_unique<FakeSearch>();
        lastSearch[kind] = w.get();
        return w;
    }
    // The rule is copied out even when the answer is Cancel, so the caller must go by the return
    // value and not by whether `r` changed.
    bool RunBusDataColorDialog(CVelmoraDoc*, WaveColorRule& r) override
    {
        r = rule;
        return colorRuleOk;
    }
};

// The colour dialog of the document: answers with a colour and changes custom colour 3.
struct FakeDialogs : IDocumentDialogs {
    uint32_t answer = 0x123456;
    std::array<uint32_t, 16> seen{};
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData&) override { return false; }
    // `seen` is copied before slot 3 changes, so it holds exactly what the caller loaded. The
    // change to slot 3 then shows whether the caller stores the custom colours after the dialog
    // closes.
    bool RunColorDialog(uint32_t& color, std::array<uint32_t, 16>& custom) override
    {
        seen = custom;
        custom[3] = 0x00AA00;
        color = answer;
        return true;
    }
};

// Bar accelerators the document registers.
struct RecordingFileHost : IProjectFileHost {
    std::vector<std::pair<uint32_t, std::string>> added;
    void AddBarAccelerator(uint32_t id, const std::string& name) override { added.emplace_back(id, name); }
};

// Each test gets a document with four channel rows. The host and the bus factory are global
// settings, so SetUp keeps the previous ones and TearDown puts them back. A test that needs a
// wider setup adds its bus or data and calls Show itself.
class WaveMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wavetest::UseFixedFont();
        previousHost = SetDocumentHost(&host);
        // Installed before any test calls CreateBusesFromRows, so that the buses of this document
        // are made by MakeDocBusItem.
        previousFactory = SetDocBusFactory([](CVelmoraDoc& d, uint32_t length, int32_t id) {
            return MakeDocBusItem(d, length, id, nullptr);
        });
        doc = MakeDoc(100000, 4);
        // Bar 0 is the trigger bar T. The tests also use index 1 for A, 3 for Ds and 4 for Dp;
        // bars added later start at index 5.
        doc->GetBars().SetBarPosition(0, 50000);
    }
    void TearDown() override
    {
        // The view holds a plain pointer to the document, so it goes first. The factory and host
        // are restored once both are gone, because either may still be used until then.
        view.reset();
        doc.reset();
        SetDocBusFactory(previousFactory);
        SetDocumentHost(previousHost);
    }
    // A plain bus over channels 0 and 1 after the four rows; gives its row index.
    int AddPlainBus()
    {
        // The bus row goes in first and its two member rows follow, tied to it by SetBusId.
        // CreateBusesFromRows comes last because it works from the finished rows. With the four
        // starting rows the bus is at index 4 and its members are at 5 and 6, which is why a test
        // can reach a member as bus + 1.
        auto row = std::make_unique<CViewItem>("BUS");
        row->SetIsBus(1);
        // The id is read here because `row` is empty after the move into the document.
        const int32_t id = row->GetId();
        doc->AppendViewItem(std::move(row));
        const int index = doc->GetViewItemCount() - 1;
        for (int c = 0; c < 2; ++c) {
            auto m = std::make_unique<CViewItem>(DefaultRowName(c).c_str());
            m->SetChannel(c);
            m->SetDataChannel(c);
            m->SetBusId(id);
            doc->AppendViewItem(std::move(m));
        }
        doc->CreateBusesFromRows();
        return index;
    }
    // The lookup goes through the row's id, so `row` must be the bus row itself and not one of its
    // members, and the buses must already have been created.
    CBusDataItem* BusOf(int row) { return AsBusItem(doc->GetBusById(doc->GetViewItem(row)->GetId())); }
    // An 800-pixel view centred on sample 50000 at one pixel per sample.
    CWaveView& Show(int h = 300)
    {
        WaveSources sources;
        sources.main = &main;
        view = std::make_unique<CWaveView>();
        view->SetDocument(doc.get(), sources);
        view->OnInitialUpdate();
        view->show();
        // The tests count in viewport pixels, so the widget is enlarged by whatever its frame
        // takes, leaving a drawing area exactly 800 wide. Pixel 400 is then the centre, and at one
        // pixel per sample x = 500 lies about 100 samples to its right.
        const QSize frame = view->size() - view->viewport()->size();
        view->resize(QSize(800, h) + frame);
        // The pending resize must reach the view before the scroll range and the centre are set,
        // as both depend on the new width.
        QApplication::processEvents();
        view->UpdateHorzScrollRange();
        view->SetCenterPosition(50000);
        return *view;
    }
    // A right click (press and release) at a client point, the menu answered by `choose`.
    void RightClick(int x, int y, const std::function<unsigned(BCMenu&)>& choose)
    {
        // The runner takes the place of the menu's own tracking, so no menu waits for a person. It
        // stays in place over both press and release, and sendEvent returns only after each is
        // handled. The old runner is restored at the end because `choose` may refer to locals of
        // the calling test.
        BCMenu::TrackRunner old = BCMenu::SetTrackRunner(choose);
        const QPointF p(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->viewport()->mapToGlobal(p), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
        BCMenu::SetTrackRunner(old);
    }
    // The y of the middle of shown row r.
    int RowY(int r) const { return CWaveView::kLabelStrip + r * view->GetRowHeight() + view->GetRowHeight() / 2; }

    // Members are destroyed in reverse order, so the view goes before the document, and both go
    // before the fakes and the profile they use.
    wavetest::TempProfile profile;
    FakeHost host;
    IDocumentHost* previousHost = nullptr;
    DocBusFactory previousFactory;
    FakeMain main;
    std::unique_ptr<CVelmoraDoc> doc;
    std::unique_ptr<CWaveView> view;
};

TEST_F(WaveMenuTest, RightClickSelectsTheRowAndShowsTheMenuWithPicturesAndCurrentShortcuts)
{
    Show();
    // The keys are set after Show, so the test passes only if the shortcut texts are looked up
    // later than the creation of the view.
    main.keys = {{kFrameFindCommand, "Ctrl+Shift+F"}, {kFramePreviousZoomCommand, "Ctrl+Z"}};
    std::vector<std::pair<unsigned, std::string>> texts;
    std::vector<unsigned> pictured;
    // The runner notes every entry that is not a separator and returns 0, which chooses nothing,
    // so the click has no effect beyond selecting the row and storing its x.
    RightClick(300, RowY(2), [&](BCMenu& menu) -> unsigned {
        for (QAction* a : menu.actions()) {
            if (a->isSeparator())
                continue;
            texts.emplace_back(a->data().toUInt(), a->text().toStdString());
            if (!a->icon().isNull())
                pictured.push_back(a->data().toUInt());
        }
        return 0;
    });
    EXPECT_EQ(doc->GetSelectedRow(), 2);
    EXPECT_EQ(view->GetContextX(), 300);
    std::map<unsigned, std::string> byId(texts.begin(), texts.end());
    EXPECT_EQ(byId[kViewCmdFindData], "Find Data Value ...\tCtrl+Shift+F");
    EXPECT_EQ(byId[kViewCmdPreviousZoom], "Previous Zoom\tCtrl+Z");
    // No key on the keyboard map: no shortcut after the text.
    EXPECT_EQ(byId[kViewCmdNormalMode], "Normal");
    // The fake has no key for this entry, so the T after the tab does not come from
    // GetShortcutText.
    EXPECT_EQ(byId[kViewCmdGoToT], "Go To T Bar\tT");
    // Both lists are sorted because the check is about which entries have a picture, not about
    // their order in the menu.
    std::sort(pictured.begin(), pictured.end());
    std::vector<unsigned> expected = {kViewCmdFindData, kViewCmdGoToT,     kViewCmdGoToA,        kViewCmdGoToB,
                                      kViewCmdZoomMode, kViewCmdHandMode,  kViewCmdNormalMode,   kViewCmdShowAllData,
                                      kViewCmdPreviousZoom, kViewCmdAddBar, kViewCmdFindPulseWidth};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pictured, expected);
    EXPECT_EQ(WaveMenuIconId(kViewCmdFindPulseWidth), 423);
}

TEST_F(WaveMenuTest, RightClickBelowTheRowsOpensNoMenu)
{
    Show();
    doc->SetSelectedRow(-1);
    bool opened = false;
    // The runner is called only when a menu is tracked, so the flag stays false if none opens. The
    // point lies near the bottom of the 300-pixel view, below the four rows.
    RightClick(300, 290, [&](BCMenu&) -> unsigned {
        opened = true;
        return 0;
    });
    EXPECT_FALSE(opened);
}

// The entry-state table for the states the document and the view can be in.
TEST_F(WaveMenuTest, EntryStatesFollowTheDocument)
{
    const int bus = AddPlainBus();
    Show();
    // Both states are compared for each listed entry, so a row that only cares about greying must
    // still give the right check mark.
    struct Expect {
        unsigned id;
        bool enabled;
        bool checked;
    };
    struct Case {
        const char* name;
        std::function<void(CVelmoraDoc&, FakeHost&, CWaveView&)> setup;
        std::vector<Expect> expect;
    };
    const auto none = [](CVelmoraDoc&, FakeHost&, CWaveView&) {};
    // Each setup runs on top of the common state restored in the loop below. Default options count
    // as not loaded and leave Sawtooth enabled, while MakeOptions({}) counts as loaded without
    // entry 1 and greys it.
    const std::vector<Case> cases = {
        {"options not loaded: no search, sawtooth offered",
         none,
         {{kViewCmdFindData, false, false}, {kViewCmdFindPulseWidth, false, false}, {kViewCmdSawtoothWave, true, false},
          {kViewCmdSquareWave, true, true}, {kViewCmdFormatHex, true, true}, {kViewCmdFormatBinary, true, false},
          {kViewCmdAddBar, true, false}, {kViewCmdPreviousZoom, false, false}, {kViewCmdPlaceDs, false, false}}},
        {"options 8 and 1 on",
         [](CVelmoraDoc&, FakeHost& h, CWaveView&) { h.options = MakeOptions({{8, 1}, {1, 1}}); },
         {{kViewCmdFindData, true, false}, {kViewCmdFindPulseWidth, true, false}, {kViewCmdSawtoothWave, true, false}}},
        {"option 8 off, option 1 off",
         [](CVelmoraDoc&, FakeHost& h, CWaveView&) { h.options = MakeOptions({}); },
         {{kViewCmdFindData, false, false}, {kViewCmdSawtoothWave, false, false}, {kViewCmdSquareWave, true, true}}},
        {"no data",
         [](CVelmoraDoc& d, FakeHost& h, CWaveView&) {
             // Options 8 and 1 are on here, so the grey search entries can only come from the
             // missing data. Going to and placing bar A stay possible without data.
             h.options = MakeOptions({{8, 1}, {1, 1}});
             d.SetHasData(false);
         },
         {{kViewCmdFindData, false, false}, {kViewCmdSquareWave, false, false}, {kViewCmdFormatHex, false, false},
          {kViewCmdZoomMode, false, false}, {kViewCmdShowAllData, false, false}, {kViewCmdAddBar, false, false},
          {kViewCmdGoToA, true, false}, {kViewCmdPlaceA, true, false}}},
        {"running",
         [](CVelmoraDoc& d, FakeHost& h, CWaveView&) {
             h.options = MakeOptions({{8, 1}});
             d.m_bRunning = true;
         },
         {{kViewCmdFindData, false, false}, {kViewCmdGoToT, false, false}, {kViewCmdGoToA, false, false},
          {kViewCmdGoToMore, false, false}, {kViewCmdPlaceMore, false, false}, {kViewCmdRowColor, false, false},
          {kViewCmdHandMode, false, false}, {kViewCmdAddBar, false, false}, {kViewCmdFormatDecimal, false, false}}},
        {"stacked oscilloscope",
         [](CVelmoraDoc& d, FakeHost& h, CWaveView&) {
             h.options = MakeOptions({{8, 1}});
             // The loop puts back only m_bEnabled; the mode keeps its 2 in later cases, where it
             // has no effect on their expected states.
             d.GetParam().GetStackedUnits().m_bEnabled = 1;
             d.GetParam().GetStackedUnits().m_nMode = 2;
         },
         {{kViewCmdFindData, false, false}, {kViewCmdFindPulseWidth, false, false}, {kViewCmdSquareWave, true, true}}},
        {"every row hidden",
         [](CVelmoraDoc& d, FakeHost& h, CWaveView&) {
             h.options = MakeOptions({{8, 1}});
             for (int i = 0; i < d.GetViewItemCount(); ++i)
                 d.GetViewItem(i)->SetShown(false);
         },
         {{kViewCmdFindData, false, false}}},
        {"no bus: formats grey",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.DeleteAllBuses(); },
         {{kViewCmdFormatHex, false, false}, {kViewCmdFormatComplement, false, false}}},
        {"format 7 and sawtooth and hand",
         [](CVelmoraDoc&, FakeHost&, CWaveView& v) {
             // The view keeps these three settings itself, so they are changed through its
             // commands. The loop undoes them with the Hex, Square and Normal commands.
             v.OnCommand(kViewCmdFormatComplement);
             v.OnCommand(kViewCmdSawtoothWave);
             v.OnCommand(kViewCmdHandMode);
         },
         {{kViewCmdFormatComplement, true, true}, {kViewCmdFormatHex, true, false}, {kViewCmdSawtoothWave, true, true},
          {kViewCmdSquareWave, true, false}, {kViewCmdHandMode, true, true}, {kViewCmdNormalMode, true, false}}},
        {"zoom changed",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.GetParam().SetZoomChanged(true); },
         {{kViewCmdPreviousZoom, true, false}}},
        {"analytic range on",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.m_bAnalyticRange = true; },
         {{kViewCmdPlaceDs, true, false}, {kViewCmdPlaceDp, true, false}}},
        {"a search window open",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) {
             // The analytic range is switched on so that Place Ds would be enabled; its grey state
             // then comes from the open search window alone.
             d.m_bAnalyticRange = true;
             d.m_bFindOpen[2] = true;
         },
         {{kViewCmdAddBar, false, false}, {kViewCmdPlaceDs, false, false}}},
        {"trigger outside the record",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) {
             d.GetParam().SetTriggerPageMode(false);
             // With page mode off, a delay as long as the whole record puts the trigger outside
             // it, so there is no T to go to, while A can still be reached.
             d.GetParam().SetTriggerDelay(static_cast<int>(d.GetMemoryDepth()));
         },
         {{kViewCmdGoToT, false, false}, {kViewCmdGoToA, true, false}}},
        {"no trigger",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.SetTriggered(false); },
         {{kViewCmdGoToT, false, false}}},
        {"no selected row",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.SetSelectedRow(-1); },
         {{kViewCmdRowColor, false, false}, {kViewCmdBusDataColor, true, false}}},
        {"a channel row selected",
         [](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.SetSelectedRow(1); },
         {{kViewCmdRowColor, true, false}, {kViewCmdBusDataColor, false, false}, {kViewCmdBusSingleDataColor, false, false}}},
        {"a member of the bus selected",
         [bus](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.SetSelectedRow(bus + 1); },
         {{kViewCmdBusDataColor, false, false}}},
        {"a plain bus selected",
         [bus](CVelmoraDoc& d, FakeHost&, CWaveView&) { d.SetSelectedRow(bus); },
         {{kViewCmdBusDataColor, true, false}, {kViewCmdBusSingleDataColor, true, false}}},
        {"a protocol bus selected",
         [this, bus](CVelmoraDoc& d, FakeHost&, CWaveView&) {
             d.SetSelectedRow(bus);
             // The selection is the same as in the plain bus case, so the flag alone makes the two
             // colour entries grey.
             BusOf(bus)->SetProtocolBus(true);
         },
         {{kViewCmdBusDataColor, false, false}, {kViewCmdBusSingleDataColor, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same idle document with data and a selected channel row.
        host.options = CModelOptions();
        // All cases share one document and one view, so whatever a setup changes has to be undone
        // here. A new case that touches another setting needs its reset added to this block, or it
        // will leak into the cases after it.
        doc->SetHasData(true);
        doc->m_bRunning = false;
        doc->m_bAnalyticRange = false;
        for (auto& f : doc->m_bFindOpen)
            f = false;
        doc->GetParam().GetStackedUnits().m_bEnabled = 0;
        doc->GetParam().SetZoomChanged(false);
        doc->GetParam().SetTriggerDelay(0);
        doc->GetParam().SetTriggerPageMode(true);
        doc->SetTriggered(true);
        doc->SetSelectedRow(0);
        for (int i = 0; i < doc->GetViewItemCount(); ++i)
            doc->GetViewItem(i)->SetShown(true);
        // The "no bus" case deletes the buses but leaves their rows, so they can be rebuilt from
        // those rows. This must happen before BusOf below, which needs the bus to exist.
        if (doc->GetBusCount() == 0)
            doc->CreateBusesFromRows();
        BusOf(bus)->SetProtocolBus(false);
        view->OnCommand(kViewCmdFormatHex);
        view->OnCommand(kViewCmdSquareWave);
        view->OnCommand(kViewCmdNormalMode);
        c.setup(*doc, host, *view);
        const WaveMenuStates states = view->UpdateMenuStates();
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.id);
            EXPECT_EQ(states.at(e.id).enabled, e.enabled);
            EXPECT_EQ(states.at(e.id).checked, e.checked);
        }
    }
}

TEST_F(WaveMenuTest, FormatsRedrawTheBusAndOnlyThePlainOnesReachTheFindWindow)
{
    // Find Data Value is enabled only with option 8 loaded, so the option is set before the
    // command.
    host.options = MakeOptions({{8, 1}});
    Show();
    view->OnCommand(kViewCmdFindData);
    FakeSearch* find = main.lastSearch[0];
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->format, 1);
    EXPECT_TRUE(doc->m_bFindOpen[0].load());
    // Centred across the view, a third down plus its own height.
    EXPECT_EQ(find->x, (800 - 200) / 2);
    // With the 300-pixel viewport this is 100 + 100 = 200.
    EXPECT_EQ(find->y, view->viewport()->height() / 3 + 100);
    // The order of the rows matters, because findFormat is what the window still holds after each
    // command. Decimal sets it to 2; Signed, Gray and Complement change the view to 5, 6 and 7 but
    // leave the window at 2; Ascii and Binary reach it again as 4 and 3.
    struct Case {
        unsigned id;
        int format;
        int findFormat;
    } cases[] = {
        {kViewCmdFormatDecimal, 2, 2}, {kViewCmdFormatSigned, 5, 2}, {kViewCmdFormatGray, 6, 2},
        {kViewCmdFormatComplement, 7, 2}, {kViewCmdFormatAscii, 4, 4}, {kViewCmdFormatBinary, 3, 3},
    };
    for (const Case& c : cases) {
        view->OnCommand(c.id);
        EXPECT_EQ(view->GetValueFormat(), c.format);
        EXPECT_EQ(doc->GetValueFormat(), c.format);
        EXPECT_EQ(find->format, c.findFormat);
    }
    // A hidden Find window is left alone; the second opening reuses and restarts it.
    find->visible = false;
    // The view is now in format 1 while the window keeps 3 from the last row of the table, so the
    // 1 seen after reopening must have been passed on by the opening itself.
    view->OnCommand(kViewCmdFormatHex);
    EXPECT_EQ(find->format, 3);
    view->OnCommand(kViewCmdFindData);
    EXPECT_EQ(main.lastSearch[0], find);
    EXPECT_EQ(find->reinits, 1);
    EXPECT_EQ(find->format, 1);
    view->OnCommand(kViewCmdFindPulseWidth);
    ASSERT_NE(main.lastSearch[1], nullptr);
    EXPECT_TRUE(doc->m_bFindOpen[1].load());
}

TEST_F(WaveMenuTest, SquareAndSawtoothLinesDrawDifferently)
{
    // The clock gives the rows edges to draw; on a flat signal the two line styles could look the
    // same.
    FillClock(*doc, 0, 40);
    Show();
    view->OnCommand(kViewCmdSquareWave);
    const QImage square = view->Render();
    view->OnCommand(kViewCmdSawtoothWave);
    EXPECT_EQ(view->GetWaveformMode(), 2);
    EXPECT_NE(view->Render(), square);
    // A mode that is not valid is refused and leaves the current one in force.
    EXPECT_FALSE(view->SetWaveformMode(-1));
    EXPECT_EQ(view->GetWaveformMode(), 2);
}

TEST_F(WaveMenuTest, PlaceAAndAddBarAtTheRightClick)
{
    RecordingFileHost files;
    IProjectFileHost* oldFiles = SetProjectFileHost(&files);
    Show();
    // Place A stores a whole sample, so the expected position is truncated. Add Bar below keeps
    // the fraction, which is why that check uses PixelToPosition as it is.
    const int expected = static_cast<int>(std::trunc(view->PixelToPosition(400)));
    EXPECT_EQ(view->GetCentreX(), 400);
    RightClick(400, RowY(1), [](BCMenu&) -> unsigned { return kViewCmdPlaceA; });
    EXPECT_EQ(doc->GetBars().GetBarPosition(1), expected);
    EXPECT_EQ(doc->GetBars().GetBarPosition(1), std::trunc(view->GetCenterPosition()));
    RightClick(400, RowY(1), [](BCMenu&) -> unsigned { return kViewCmdAddBar; });
    // The document starts with five bars, so the new one is the sixth and has index 5.
    ASSERT_EQ(doc->GetBars().GetBarCount(), 6);
    EXPECT_EQ(doc->GetBars().GetBarName(5), "C");
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(5), view->PixelToPosition(400));
    EXPECT_EQ(view->BarPanel().GetBarX(5), 400);
    EXPECT_GE(main.contrastResets, 1) << "its own reset, and the bars-changed hint's";
    ASSERT_EQ(files.added.size(), 1u);
    EXPECT_EQ(files.added[0], (std::pair<uint32_t, std::string>{61656, "C"}));
    SetProjectFileHost(oldFiles);
}

TEST_F(WaveMenuTest, NewBarsTakeTheFreeLettersWithTheirPresetColourAndKey)
{
    Show();
    // The commands are sent without a menu here, so the x that a right click would have stored is
    // set by hand.
    view->SetContextX(100);
    struct Expect {
        const char* name;
        uint32_t key;
        int preset;
    };
    // Key and preset both count up from "C": 61656 is preset 0, 61657 preset 1. The place of "T"
    // is skipped but still counted, so "U", 18 letters after "C", gets preset 18 and key 61656 +
    // 18 = 61674.
    for (const Expect& e : {Expect{"C", 61656, 0}, Expect{"D", 61657, 1}, Expect{"E", 61658, 2}}) {
        view->OnCommand(kViewCmdAddBar);
        const CBarItem* bar = doc->GetBars().GetBar(doc->GetBars().GetBarCount() - 1);
        EXPECT_EQ(bar->GetName(), e.name);
        EXPECT_EQ(bar->m_nCommandId, e.key);
        EXPECT_EQ(bar->GetColor(), PresetColor(e.preset));
    }
    // Up to "S", then "T" is the trigger bar's: the next is "U" with preset 18.
    while (doc->GetBars().GetBarName(doc->GetBars().GetBarCount() - 1) != "S")
        view->OnCommand(kViewCmdAddBar);
    view->OnCommand(kViewCmdAddBar);
    const CBarItem* u = doc->GetBars().GetBar(doc->GetBars().GetBarCount() - 1);
    EXPECT_EQ(u->GetName(), "U");
    EXPECT_EQ(u->GetColor(), PresetColor(18));
    EXPECT_EQ(u->m_nCommandId, 61674u);
    // A letter freed in the middle comes back first.
    doc->DeleteBar(6);  // "D"
    view->OnCommand(kViewCmdAddBar);
    EXPECT_EQ(doc->GetBars().GetBarName(doc->GetBars().GetBarCount() - 1), "D");
}

TEST(WaveBarNames, NameIndexTable)
{
    // The names run like spreadsheet columns. For two letters the first is k / 26 - 1 and the
    // second k % 26: 52 gives 1 and 0, "BA", and 701 gives 25 and 25, "ZZ". From 702 on a third
    // letter would be needed, and the result is empty.
    const std::pair<int, const char*> cases[] = {{0, "A"},  {25, "Z"},  {26, "AA"}, {27, "AB"},
                                                 {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, ""}};
    for (const auto& [k, name] : cases)
        EXPECT_EQ(CBarList::MakeBarName(k), name) << k;
}

TEST_F(WaveMenuTest, ABarShortcutCentresOnItsBarAndHighlightsIt)
{
    Show();
    view->SetContextX(100);
    view->OnCommand(kViewCmdAddBar);
    view->OnCommand(kViewCmdAddBar);  // "D" at the same place
    // Both new bars start at the same place, so "D" is moved away; otherwise centring on "C" by
    // mistake would go unnoticed.
    doc->GetBars().SetBarPosition(6, 62000);
    EXPECT_TRUE(view->OnBarShortcut(61657));
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 62000);
    EXPECT_EQ(view->BarPanel().GetSelectedBar(), 6);
    EXPECT_EQ(view->BarPanel().GetCurrentBar(), 6);
    // No bar has this id, so the shortcut is reported as not handled.
    EXPECT_FALSE(view->OnBarShortcut(61700));
}

TEST_F(WaveMenuTest, GoToMoreAndPlaceMoreUseTheSelectBarDialog)
{
    Show();
    view->SetContextX(200);
    // Cancel changes nothing.
    main.chosenBar = -1;
    view->OnCommand(kViewCmdGoToMore);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 50000);
    // The view is already centred on 50000, where T stood, so T is moved first to make the jump
    // visible.
    doc->GetBars().SetBarPosition(0, 43000);
    main.chosenBar = 0;
    view->OnCommand(kViewCmdGoToMore);
    EXPECT_DOUBLE_EQ(view->GetCenterPosition(), 43000);
    // Place More moves A to the click and leaves T where the capture put it.
    const double at200 = view->PixelToPosition(200);
    main.chosenBar = 1;
    view->OnCommand(kViewCmdPlaceMore);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(1), at200);
    main.chosenBar = 0;
    view->OnCommand(kViewCmdPlaceMore);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(0), 43000);
    main.chosenBar = 3;
    // This test never turns the analytic range on, and without it Ds keeps its place, here as with
    // the Place Ds command.
    const double ds = doc->GetBars().GetBarPosition(3);
    view->OnCommand(kViewCmdPlaceMore);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(3), ds);
    // One entry for each of the five dialogs, including the cancelled one and those whose chosen
    // bar was not moved.
    EXPECT_EQ(main.barDialogPlace, (std::vector<bool>{false, false, true, true, true}));
}

TEST_F(WaveMenuTest, PlaceDsStaysWithinDpAndTheAnalyticRange)
{
    Show();
    doc->GetBars().SetBarPosition(3, 10000);
    doc->GetBars().SetBarPosition(4, 50000);
    // Pixel 500 is 100 pixels right of the centre, so this is about 50100, past Dp at 50000.
    const int at = [&](int x) { return static_cast<int>(std::trunc(view->PixelToPosition(x))); }(500);
    // Range off: Ds stays.
    view->SetContextX(300);
    view->OnCommand(kViewCmdPlaceDs);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(3), 10000);
    doc->m_bAnalyticRange = true;
    // Right of Dp: Ds stays.
    view->SetContextX(500);
    ASSERT_GT(at, 50000);
    view->OnCommand(kViewCmdPlaceDs);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(3), 10000);
    EXPECT_EQ(main.statistics, 0);
    // Exactly on Dp: taken, statistics refreshed, bar A selected again.
    view->SetContextX(400);
    // Dp is put on the truncated sample because Place Ds truncates as well. The two are then
    // exactly equal, which tests the limit itself: Ds may lie on Dp but not beyond it.
    doc->GetBars().SetBarPosition(4, std::trunc(view->PixelToPosition(400)));
    // Another bar is selected first, so that the selection of A below can only come from the
    // command.
    view->BarPanel().SelectBar(4);
    view->OnCommand(kViewCmdPlaceDs);
    EXPECT_DOUBLE_EQ(doc->GetBars().GetBarPosition(3), doc->GetBars().GetBarPosition(4));
    EXPECT_EQ(main.statistics, 1);
    EXPECT_EQ(view->BarPanel().GetSelectedBar(), 1);
    EXPECT_EQ(view->GetSelectedBar(), 1);
}

TEST_F(WaveMenuTest, PreviousZoomComesBackOnce)
{
    Show();
    CParamClass& prm = doc->GetParam();
    prm.SetPreviousZoomScale(4.0);
    prm.SetZoomScale(16.0);
    prm.SetZoomChanged(true);
    view->OnCommand(kViewCmdPreviousZoom);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 4.0);
    EXPECT_FALSE(prm.IsZoomChanged());
    EXPECT_EQ(main.zoomTexts, 1);
    EXPECT_FALSE(view->UpdateMenuStates().at(kViewCmdPreviousZoom).enabled);
    // The stored scale is changed to 64 so that a second step back would show. The first step
    // cleared the zoom-changed flag, so the command now does nothing and the scale stays at 4.
    prm.SetPreviousZoomScale(64.0);
    view->OnCommand(kViewCmdPreviousZoom);
    EXPECT_DOUBLE_EQ(prm.GetZoomScale(), 4.0);
    EXPECT_EQ(main.zoomTexts, 1);
}

TEST_F(WaveMenuTest, BusColoursGoToThePlainBus)
{
    const int bus = AddPlainBus();
    // Channels 0 and 1 count up every 1000 samples in the raw buffer (4 bytes a sample).
    ASSERT_TRUE(doc->AllocSampleBuffer());
    // The loop below writes at byte 4 * s for each sample, so the buffer must hold four bytes for
    // the whole depth.
    ASSERT_GE(doc->GetAllocatedSize(), 4u * doc->GetMemoryDepth());
    // Bits 0 and 1 of the first byte are channels 0 and 1. Sample 3500 gives 3500 / 1000 = 3, both
    // channels high and bus value 3; from sample 4000 the count starts again at 0.
    for (uint32_t s = 0; s < doc->GetMemoryDepth(); ++s)
        doc->GetSampleBuffer()[4 * s] = static_cast<uint8_t>((s / 1000) & 3);
    // Decoding has to follow the filling of the buffer, since the records and their colours are
    // built from its contents.
    ASSERT_TRUE(BusOf(bus)->Decode());
    ASSERT_GT(BusOf(bus)->GetRecordCount(), 10);
    FakeDialogs dialogs;
    IDocumentDialogs* oldDialogs = SetDocumentDialogs(&dialogs);
    Show();
    doc->SetSelectedRow(bus);
    // Bus Data Color: Cancel adds nothing, OK adds the rule and colours the matching values.
    view->OnCommand(kViewCmdBusDataColor);
    EXPECT_EQ(BusOf(bus)->GetFlagRuleCount(), 0);
    main.colorRuleOk = true;
    main.rule = {0, 3, 0, 0x0000FF};
    view->OnCommand(kViewCmdBusDataColor);
    ASSERT_EQ(BusOf(bus)->GetFlagRuleCount(), 1);
    for (int i = 0; i < BusOf(bus)->GetRecordCount(); ++i)
        if (BusOf(bus)->GetRecordValue(i) == 3) {
            EXPECT_EQ(BusOf(bus)->GetRecordColor(i), 0x0000FFu);
        }
    // Bus Single Data Color: the custom colours come from and go back to the profile.
    plat::CProfile::Default()->WriteInt("CustomColor", "clr0", 0x010203);
    view->SetContextX(400);
    view->OnCommand(kViewCmdBusSingleDataColor);
    EXPECT_EQ(dialogs.seen[0], 0x010203u);
    // No colour was stored for this slot, and it reaches the dialog as white.
    EXPECT_EQ(dialogs.seen[15], 0xFFFFFFu);
    EXPECT_EQ(plat::CProfile::Default()->GetInt("CustomColor", "clr3", 0), 0x00AA00);
    // The click is near sample 50000, where the bus value is 50 & 3 = 2, or 49 & 3 = 1 just before
    // it. Neither is 3, so the rule added above does not colour this record and the dialog's
    // colour must come from the single mark.
    const int p = static_cast<int>(std::trunc(view->PixelToPosition(400)));
    const int record = BusOf(bus)->FindRecordAtPos(static_cast<uint32_t>(p));
    EXPECT_EQ(BusOf(bus)->GetRecordColor(record), 0x123456u);
    ASSERT_EQ(BusOf(bus)->GetDataMarkCount(), 1);
    // The fake is a local object, so the previous dialogs are put back before it goes out of
    // scope.
    SetDocumentDialogs(oldDialogs);
}

}  // namespace
