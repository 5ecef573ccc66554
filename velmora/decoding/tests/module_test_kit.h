// What the decoder libraries' slot tests share: the fixture that identifies
// the host to the module, the check of the field-kind table a module serves
// (ServedItemRows), and one decode of a generated trace through the host
// (HostBus).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "busmodule/module_base.h"
#include "host_bus.h"
#include "message_hook.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

// The slots of module M after SetHostIdentity and InitBusModule; a test's
// settings are put back to their defaults afterwards. A fixture that adds
// to SetUp or TearDown calls these first; one whose module keeps more than
// its settings block (a ResetSettings of its own) overrides RestoreSettings.
// Each case starts on the field-kind table the module had before the first
// case of the program: a decode of another test's bus (random settings in the
// hostile ones) writes its colours and sizes into it.
template <class M>
class ModuleSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)s_initialItems;
        const std::vector<PacketItemRecord>& initial = InitialItems();
        std::copy(initial.begin(), initial.end(), m.Items());
        // The field-kind table as the case finds it: settings and decodes write into it.
        m_items.assign(m.Items(), m.Items() + m.GetPacketItemCount());
        i.SetHostIdentity(0x5A5A, 0x1234);
        ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        RestoreSettings();
        std::copy(m_items.begin(), m_items.end(), m.Items());
        m.ListPage().Reset();
        m.Signals().RemoveAll();
    }
    virtual void RestoreSettings() { m.Codec().Reset(m.Settings()); }

    M& m = M::Instance();
    BusModuleInterface& i = m.Interface();
    std::vector<PacketItemRecord> m_items;

private:
    static std::vector<PacketItemRecord>& InitialItems()
    {
        static std::vector<PacketItemRecord> items;
        return items;
    }
    // Taken once the program runs, before its first case.
    class InitialItemsTaken : public ::testing::Environment {
    public:
        void SetUp() override
        {
            if (!InitialItems().empty())
                return;
            M& module = M::Instance();
            InitialItems().assign(module.Items(), module.Items() + module.GetPacketItemCount());
        }
    };
    static inline ::testing::Environment* const s_initialItems =
        ::testing::AddGlobalTestEnvironment(new InitialItemsTaken);
};

// One row of a served field-kind table as GetPacketItemEx gives it (shown flag 1).
struct ExpectedItem {
    int kind;
    const char* name;
    uint32_t colour;
    int bits;
    const char* shortName;
};

inline void ExpectPacketItems(BusModuleInterface& i, const std::vector<ExpectedItem>& rows)
{
    std::vector<testsignals::ItemRow> want;
    for (const ExpectedItem& r : rows)
        want.push_back({r.kind, r.name, r.colour, r.bits, r.shortName});
    EXPECT_EQ(testsignals::ServedItemRows(i), want);
}

// The caption GetPacketItemCaption gives a kind, into a buffer that holds
// "untouched" first: a kind the module leaves alone expects "untouched".
struct ExpectedCaption {
    uint16_t kind;
    const char* text;
};

inline void ExpectCaptions(BusModuleInterface& i, const std::vector<ExpectedCaption>& rows)
{
    for (const ExpectedCaption& c : rows) {
        char text[kPacketItemTextSize] = "untouched";
        EXPECT_TRUE(BusIsTrue(i.GetPacketItemCaption(c.kind, text))) << c.kind;
        EXPECT_STREQ(text, c.text) << c.kind;
    }
}

// One signal of the group a module hands the host: its name and channel.
struct ExpectedSignal {
    std::string name;
    int channel;
    bool operator==(const ExpectedSignal&) const = default;
};

inline void PrintTo(const ExpectedSignal& s, std::ostream* os)
{
    *os << '{' << s.name << ", " << s.channel << '}';
}

// list (from ExchangeSignalList) holds one group, named group, whose signals
// are want in this order. Fatal when there is no such group; a test that goes
// on with the list wraps the call in ASSERT_NO_FATAL_FAILURE.
inline void ExpectOneSignalGroup(const BusSignalList* list, const char* group, const std::vector<ExpectedSignal>& want)
{
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    const BusSignalGroup* g = list->GetAt(0);
    EXPECT_STREQ(g->m_szName, group);
    std::vector<ExpectedSignal> got;
    for (int s = 0; s < g->m_items.GetSize(); ++s)
        got.push_back({g->m_items[s]->m_szName, g->m_items[s]->m_nChannel});
    EXPECT_EQ(got, want);
}

// The records of one decode through the host and the bus's block after it.
struct HostDecode {
    std::vector<testsignals::Rec> records;
    std::vector<uint8_t> settings;
};

// The library with internal name `module` from `folder` bound to a bus over
// trace channel c on document channel firstChannel + c, decoded once;
// prepare may change the document first (bars, ranges).
inline HostDecode DecodeThroughHost(const char* folder, const char* module, const testsignals::SignalTrace& t,
                                    int firstChannel, const std::function<void(FakeBusDocument&)>& prepare = {})
{
    HostBus::Channels channels;
    for (size_t c = 0; c < t.channels.size(); ++c)
        channels.emplace_back(firstChannel + static_cast<int>(c), t.channels[c]);
    HostBus host(folder, t.length, t.sampleRate, channels, module);
    if (prepare)
        prepare(host.doc);
    HostDecode out;
    EXPECT_TRUE(host.bus->ReloadModule()) << module;
    EXPECT_TRUE(host.bus->Decode());
    for (int r = 0; r < host.bus->GetRecordCount(); ++r)
        out.records.push_back({host.bus->GetRecordPos(r), host.bus->GetRecordKind(r), host.bus->GetRecordValue(r)});
    out.settings = host.bus->GetModuleSettings();
    return out;
}
