// "Image Encode ...": a document's protocol bus whose module has a view of its
// own gets the bus record with the view range, the bus's settings before the
// view and saves the view's settings after it; tables of version 50000 also
// get the bus's text list first. A plain bus or a module without a view: no view.
#include "capture_fixture.h"

#include "bus_data_item.h"
#include "doc_bus_binding.h"

#include "busmodule/bus_module.h"
#include "platform/ui_call.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace capture_test;

namespace {

// A decoder module of our own: its slots record what the host does and in which order.
struct ViewModule {
    static inline std::vector<std::string> calls;
    static inline bool hasView = true;
    static inline uint8_t block[8] = {};
    static inline CBPOParamters* record = nullptr;
    static inline void* mainWindow = nullptr;
    static inline const DecodedTextList* texts = nullptr;
    static inline BusModuleInterfaceV5 iface{};
    static inline std::function<void()> duringView; // what the view's own event loop does

    static int32_t AttachBusRecord(BusIface* i, CBPOParamters* r)
    {
        calls.push_back("attach " + std::to_string(r->m_nViewStart) + ".." + std::to_string(r->m_nViewEnd));
        record = r;
        mainWindow = i->hwndMain;
        return 1;
    }
    static void* GetSettingsBlock(int32_t* size)
    {
        calls.push_back("settings block " + std::to_string(block[0]));
        *size = sizeof block;
        return block;
    }
    static BusTruth HasModuleView()
    {
        calls.push_back("has view");
        return hasView ? 1u : 0u;
    }
    static int32_t ShowModuleView()
    {
        calls.push_back("show view " + std::to_string(block[0]));
        if (duringView)
            duringView();
        block[0] = 77; // the user changed the module's settings in its view
        return 1;
    }
    static void SetViewTextList(DecodedTextList* list)
    {
        calls.push_back("text list " + std::to_string(list->GetCount()));
        texts = list;
    }
    static void Reset()
    {
        calls.clear();
        hasView = true;
        std::memset(block, 0, sizeof block);
        record = nullptr;
        mainWindow = nullptr;
        texts = nullptr;
        duringView = nullptr;
        iface = BusModuleInterfaceV5{};
        iface.base.AttachBusRecord = &AttachBusRecord;
        iface.base.GetSettingsBlock = &GetSettingsBlock;
        iface.base.HasModuleView = &HasModuleView;
        iface.base.ShowModuleView = &ShowModuleView;
        iface.SetViewTextList = &SetViewTextList;
    }
};

class ModuleViewTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ViewModule::Reset();
        SetCaptureHost(&m_frame);
        SetDocBusFactory([](CVelmoraDoc& d, uint32_t length, int32_t id) {
            return MakeDocBusItem(d, length, id, nullptr);
        });
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        auto group = std::make_unique<CViewItem>("BUS");
        group->SetIsBus(1);
        m_group = group.get();
        m_doc->AppendViewItem(std::move(group));
        for (int c = 0; c < 2; ++c) {
            auto row = std::make_unique<CViewItem>("m");
            row->SetChannel(c);
            row->SetDataChannel(c);
            row->SetBusId(m_group->GetId());
            m_doc->AppendViewItem(std::move(row));
        }
        ASSERT_TRUE(m_doc->CreateBusesFromRows());
        m_bus = dynamic_cast<CBusDataItem*>(m_doc->GetBusById(m_group->GetId()));
        ASSERT_NE(m_bus, nullptr);
        m_doc->SetSelectedRow(m_doc->FindViewItemIndex(m_group->GetId()));
        m_doc->SetBarPos(CBarList::kDataStartBar, 120.9);
        m_doc->SetBarPos(CBarList::kDataStopBar, 4000.2);
    }
    void TearDown() override
    {
        m_doc.reset();
        SetDocBusFactory(nullptr);
        CaptureFixture::TearDown();
    }
    // The bus becomes a protocol bus of a table of that version.
    void BindModule(uint32_t version)
    {
        m_table.version = version;
        m_bus->SetModuleTable(&m_table);
        m_bus->SetModuleInterface(&ViewModule::iface.base);
        m_bus->SetHasModule(true);
        m_bus->SetProtocolBus(true);
        const uint8_t saved[8] = {5, 1, 2, 3, 4, 5, 6, 7};
        m_bus->SetModuleSettings(saved, sizeof saved);
    }
    bool ImageEncodeEnabled() const
    {
        plat::CCmdUI ui(33223);
        m_doc->UpdateCommandUI(ui);
        return ui.IsEnabled();
    }

    class MainWindowHost : public RecordingCaptureHost {
    public:
        void* GetMainWindowHandle() const override { return const_cast<MainWindowHost*>(this); }
    } m_frame;
    BusModuleTable m_table{};
    std::unique_ptr<CVelmoraDoc> m_doc;
    CViewItem* m_group = nullptr;
    CBusDataItem* m_bus = nullptr;
};

} // namespace

TEST_F(ModuleViewTest, AViewOfAVersion40000TableRestoresAndSavesTheBusSettings)
{
    BindModule(40000);
    EXPECT_TRUE(ImageEncodeEnabled());
    ViewModule::calls.clear();
    ASSERT_TRUE(m_doc->OnImageEncode());
    EXPECT_EQ(ViewModule::calls, (std::vector<std::string>{"attach 120..4000", "has view", "settings block 0",
                                                           "show view 5", "settings block 77"}));
    EXPECT_EQ(ViewModule::record, &m_bus->GetBusRecord());
    EXPECT_EQ(ViewModule::mainWindow, &m_frame);
    EXPECT_EQ(m_bus->GetModuleSettings()[0], 77);  // saved back into the bus
    EXPECT_EQ(m_bus->GetModuleSettings()[3], 3);
    EXPECT_EQ(ViewModule::texts, nullptr);          // no text-list slot below 50000
}

TEST_F(ModuleViewTest, AVersion50000TableGetsTheTextListBeforeItsView)
{
    BindModule(50000);
    ViewModule::calls.clear();
    ASSERT_TRUE(m_doc->OnImageEncode());
    EXPECT_EQ(ViewModule::calls, (std::vector<std::string>{"attach 120..4000", "has view", "settings block 0",
                                                           "text list 0", "show view 5", "settings block 77"}));
    EXPECT_EQ(ViewModule::texts, &m_bus->Texts());
}

TEST_F(ModuleViewTest, NoViewForAModuleWithoutOneOrAPlainBus)
{
    BindModule(50000);
    ViewModule::hasView = false;
    EXPECT_FALSE(ImageEncodeEnabled());
    ViewModule::calls.clear();
    EXPECT_FALSE(m_doc->OnImageEncode());
    EXPECT_EQ(ViewModule::calls, (std::vector<std::string>{"attach 120..4000", "has view"}));
    EXPECT_EQ(m_bus->GetModuleSettings()[0], 5);

    // A plain bus: the command is greyed, and invoked all the same it does nothing.
    ViewModule::hasView = true;
    m_bus->SetProtocolBus(false);
    EXPECT_FALSE(ImageEncodeEnabled());
    ViewModule::calls.clear();
    EXPECT_FALSE(m_doc->OnImageEncode());
    EXPECT_TRUE(ViewModule::calls.empty());

    // A table older than the module-view slot.
    BindModule(30000);
    EXPECT_FALSE(ImageEncodeEnabled());
}

// While the window thread sits in the module's view, a run ends on the capture thread and its
// decode needs the same module: it must wait without holding the bus list, which the view's
// repaints read meanwhile; it decodes once the view is closed.
TEST_F(ModuleViewTest, ADecodeAfterARunWaitsForTheViewWithoutHoldingTheBusList)
{
    using namespace std::chrono_literals;
    // Should the two threads wait for each other after all, the test ends with a message
    // instead of hanging.
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(doneMutex);
        if (!doneSignal.wait_for(lock, 20s, [&] { return done; })) {
            std::fprintf(stderr, "the decode and the module's view waited for each other\n");
            std::abort();
        }
    });
    BindModule(50000);
    m_doc->SetHasData(true);
    std::thread capture;
    bool listReadDuringView = false;
    ViewModule::duringView = [&] {
        capture = std::thread([this] { m_doc->RebuildBuses(false); });
        std::this_thread::sleep_for(50ms); // the decode is waiting for the module by now
        // A repaint reads the bus list (on another thread here, so that a fault shows as a timeout).
        auto read = std::async(std::launch::async, [this] { return m_doc->GetBusCount(); });
        listReadDuringView = plat::WaitPumping([&] { return read.wait_for(0s) == std::future_status::ready; }, 3000);
        ViewModule::calls.push_back("view closed");
    };
    ViewModule::calls.clear();
    const bool shown = m_doc->OnImageEncode();
    capture.join();
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
    }
    doneSignal.notify_all();
    watchdog.join();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(listReadDuringView);
    const auto& calls = ViewModule::calls;
    const auto closed = std::find(calls.begin(), calls.end(), "view closed");
    ASSERT_NE(closed, calls.end());
    EXPECT_EQ(std::count(calls.begin(), closed, "attach 120..4000"), 1) << "nothing decoded during the view";
    EXPECT_EQ(std::count(closed, calls.end(), "attach 120..4000"), 1) << "decoded once the view was closed";
}
