// What the decoder libraries' slot tests share: the fixture that identifies
// the host to the module, the check of the field-kind table a module serves,
// and one decode of a generated trace through the host (plug-in folder,
// module manager, bus item of a document).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "busmodule/module_base.h"
#include "fake_bus_document.h"
#include "message_hook.h"
#include "testsignals/trace_record.h"

// The slots of module M after SetHostIdentity and InitBusModule; a test's
// settings are put back to their defaults afterwards.
template <class M>
class ModuleSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        i.SetHostIdentity(0x5A5A, 0x1234);
        ASSERT_TRUE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        m.Codec().Reset(m.Settings());
        m.ListPage().Reset();
        m.Signals().RemoveAll();
    }

    M& m = M::Instance();
    BusModuleInterface& i = m.Interface();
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
    ASSERT_EQ(i.GetPacketItemCount(), static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        int32_t k = 0, colour = 0, bits = -1;
        char name[260] = {}, shortName[260] = {}, flag = 0;
        i.GetPacketItemEx(static_cast<int>(r), &k, &colour, name, &bits, shortName, &flag);
        EXPECT_EQ(k, rows[r].kind);
        EXPECT_STREQ(name, rows[r].name);
        EXPECT_EQ(static_cast<uint32_t>(colour), rows[r].colour);
        EXPECT_EQ(bits, rows[r].bits);
        EXPECT_STREQ(shortName, rows[r].shortName);
        EXPECT_EQ(flag, 1);
    }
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
    HostDecode out;
    CBusModuleManager manager;
    manager.SetPluginFolder(folder);
    manager.SetModelIdSource([] { return uint16_t{0x1234}; });
    manager.Scan();
    FakeBusDocument doc;
    doc.manager = &manager;
    doc.recordLength = doc.sampleCount = t.length;
    doc.frequency = t.sampleRate;
    std::vector<int> channels;
    for (size_t c = 0; c < t.channels.size(); ++c) {
        doc.transitions[firstChannel + static_cast<int>(c)] = t.channels[c];
        channels.push_back(firstChannel + static_cast<int>(c));
    }
    if (prepare)
        prepare(doc);
    doc.AddBus(10, "BUS1", channels);
    CBusDataItem bus(&doc, t.length, 10);
    for (size_t c = 0; c < channels.size(); ++c) {
        bus.SetChannel(static_cast<int>(c), channels[c]);
        bus.AddChannelSlot();
    }
    bus.SetHasModule(true);
    bus.SetProtocolBus(true);
    bus.SetModuleName(module);
    EXPECT_TRUE(bus.ReloadModule()) << module;
    EXPECT_TRUE(bus.Decode());
    for (int r = 0; r < bus.GetRecordCount(); ++r)
        out.records.push_back({bus.GetRecordPos(r), bus.GetRecordKind(r), bus.GetRecordValue(r)});
    out.settings = bus.GetModuleSettings();
    return out;
}
