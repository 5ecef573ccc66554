// uartmod through the host: found and bound by the module manager, decoded
// by a bus item over a generated line, its settings block restored and saved.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "fake_bus_document.h"
#include "message_hook.h"
#include "busmodule/le_bytes.h"
#include "testsignals/uart_signal.h"
#include "uart_expect.h"

namespace {

constexpr int32_t kBusId = 10;

class UartModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetPluginFolder(UARTMOD_DIR);
        manager.SetModelIdSource([] { return uint16_t{0x1234}; });
        manager.Scan();
        doc.manager = &manager;
    }

    // A UART line on channel 2 and a protocol bus bound to uartmod over it.
    std::unique_ptr<CBusDataItem> MakeBus(testsignals::UartSignal& gen)
    {
        const testsignals::SignalTrace t = gen.Finish(gen.Position() + 100);
        doc.recordLength = doc.sampleCount = t.length;
        doc.frequency = t.sampleRate;
        doc.transitions[2] = t.channels[0];
        doc.AddBus(kBusId, "UART1", {2});
        auto bus = std::make_unique<CBusDataItem>(&doc, t.length, kBusId);
        bus->SetChannel(0, 2);
        bus->AddChannelSlot();
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName("uartv10000");
        EXPECT_TRUE(bus->ReloadModule());
        return bus;
    }

    // One 8N1 character at 9600 baud, captured at 1 MHz.
    std::unique_ptr<CBusDataItem> OneCharacterBus(uint64_t value)
    {
        testsignals::UartSignal gen({1e6, 9600, 8, 0, 1, true, false});
        gen.Idle(500);
        gen.Character(value);
        gen.Idle(500);
        return MakeBus(gen);
    }

    CBusModuleManager manager;
    FakeBusDocument doc;
};

std::vector<uint8_t> BlockOf(CBusDataItem& bus)
{
    int32_t size = 0;
    const uint8_t* b = static_cast<const uint8_t*>(bus.GetModuleInterface()->GetSettingsBlock(&size));
    return std::vector<uint8_t>(b, b + size);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    le::Put32(b.data(), at, v);
}

} // namespace

TEST_F(UartModule, FoundAndBoundByItsInternalName)
{
    std::string path;
    ASSERT_TRUE(manager.FindModule("uartv10000", path));
    BusModuleTable* table = manager.LoadModule("uartv10000");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->version, 40000u);
    EXPECT_STREQ(table->description, "UART MODULE V2.13.03(CN01)");
    EXPECT_STREQ(table->shortName, "UART");
    BusModuleInterface* i = table->GetInterface();
    ASSERT_EQ(i, &table->iface);
    {
        std::lock_guard<CBusModuleGate> lock(BusModuleGate(table));
        EXPECT_EQ(i->GetPacketItemCount(), 8);
        EXPECT_EQ(i->GetRequiredChannelCount(), 1);
        EXPECT_TRUE(BusIsTrue(i->IsPacketItemShown(5000)));
        EXPECT_FALSE(BusIsTrue(i->IsPacketItemShown(3000)));
        char text[260] = "unchanged";
        EXPECT_TRUE(BusIsTrue(i->GetPacketItemCaption(3000, text)));
        EXPECT_STREQ(text, "unchanged");
        EXPECT_TRUE(BusIsTrue(i->GetItemDescription(3901, text)));
        EXPECT_STREQ(text, "Parity Error,should Low");
        EXPECT_TRUE(BusIsTrue(i->IsPacketEnd(3016)));
        EXPECT_TRUE(BusIsTrue(i->IsPacketStart(2)));
        int32_t size = 0;
        EXPECT_NE(i->GetSettingsBlock(&size), nullptr);
        EXPECT_EQ(size, 496);
        // Radix off: the override flag is cleared and every list emptied.
        CBusCodeQuery q;
        q.m_bOverride = 1;
        i->GetDisplayRadix(&q);
        EXPECT_EQ(q.m_bOverride, 0);
    }
    FreeBusModule(table);
}

TEST_F(UartModule, BusDecodesTheGeneratedLine)
{
    const testsignals::UartLine line{10e6, 115200, 8, 2, 1, true, false};
    testsignals::UartSignal gen(line);
    gen.Idle(1000);
    for (uint64_t v : {0x48, 0x65, 0x6C, 0x6C, 0x6F})
        gen.Character(v);
    gen.Idle(400);
    gen.CharacterBadParity(0x21);
    gen.Idle(500);
    auto bus = MakeBus(gen);
    // The block the bus brings: even parity, 115200 baud, channel 2.
    std::vector<uint8_t> block = BlockOf(*bus);
    Put32(block, 28, 2);
    Put32(block, 48, 115200);
    Put32(block, 20, 2);
    ASSERT_TRUE(bus->SetModuleSettings(block.data(), 496));
    ASSERT_TRUE(bus->Decode());

    std::vector<testsignals::Rec> got;
    for (int i = 0; i < bus->GetRecordCount(); ++i) {
        const int16_t k = bus->GetRecordKind(i);
        if (k == 3000 || k == 4000 || k == 3001 || k == 3002 || k == 3003 || k == 3901 || k == 3902)
            got.push_back({bus->GetRecordPos(i), k, bus->GetRecordValue(i)});
    }
    const std::vector<testsignals::Rec> want = uart_expect::Expected(gen.Fields(), 2, 8, gen.SamplesPerBit());
    EXPECT_EQ(got, want);
    // A table of version 40000 hands over A, B and C (the decoder writes 0 in A).
    EXPECT_EQ(bus->Store().GetBusAByAry(1), 0);
    // Kind colours come from the module's packet items.
    uint32_t colour = 0;
    ASSERT_TRUE(bus->GetKindColor(4000, colour));
    EXPECT_EQ(colour, 0x33CC33u);
    for (int i = 0; i < bus->GetRecordCount(); ++i) {
        if (bus->GetRecordKind(i) == 4000) {
            EXPECT_EQ(bus->GetRecordColor(i), 0x33CC33u) << i;
        }
    }
    EXPECT_EQ(bus->GetModuleSettings().size(), 496u);
}

TEST_F(UartModule, BadSavedBlocksAreRefused)
{
    auto bus = OneCharacterBus(0x5A);
    const std::vector<uint8_t> defaults = BlockOf(*bus);

    // A block of another size is not applied: the module keeps its own settings.
    std::vector<uint8_t> other(104, 0xFF);
    ASSERT_TRUE(bus->SetModuleSettings(other.data(), 104));
    ASSERT_TRUE(bus->Decode());
    EXPECT_EQ(bus->GetModuleSettings().size(), 496u); // saved back from the module
    int data = 0;
    for (int i = 0; i < bus->GetRecordCount(); ++i)
        data += bus->GetRecordKind(i) == 4000;
    EXPECT_EQ(data, 1);

    // Baud 0 in a saved block: reset to the defaults, decoded, no division by zero.
    std::vector<uint8_t> bad = defaults;
    Put32(bad, 48, 0);
    ASSERT_TRUE(bus->SetModuleSettings(bad.data(), 496));
    RecordedMessages().clear();
    ASSERT_TRUE(bus->Decode());
    std::vector<uint8_t> saved = bus->GetModuleSettings();
    EXPECT_EQ(saved[48] | saved[49] << 8, 9600);
    EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(UartModule, DataRadixReachesTheHostThroughTheKindLists)
{
    auto bus = OneCharacterBus(0x5A);
    struct Case {
        uint8_t active;
        int32_t radix;      // the module's base: 0 binary, 1 decimal, 2 hexadecimal, 3 ASCII
        bool overridden;
        int hostBase;       // the host's value format: 1 hexadecimal, 2 decimal, 3 binary, 4 ASCII
    } cases[] = {{1, 0, true, 3}, {1, 1, true, 2}, {1, 2, true, 1}, {1, 3, true, 4}, {0, 2, false, 0}, {1, 4, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radix + 10 * c.active);
        std::vector<uint8_t> block = BlockOf(*bus);
        Put32(block, 20, 2);
        block[486] = c.active;
        Put32(block, 488, static_cast<uint32_t>(c.radix));
        ASSERT_TRUE(bus->SetModuleSettings(block.data(), 496));
        ASSERT_TRUE(bus->Decode());
        int base = 0;
        EXPECT_EQ(bus->GetKindRadix(4000, base), c.overridden);
        if (c.overridden) {
            EXPECT_EQ(base, c.hostBase);
        }
        EXPECT_FALSE(bus->GetKindRadix(3000, base)); // only Data is overridden
    }
}

TEST_F(UartModule, SetupWizardRebuildsTheSignalListOnTheChannel)
{
    BusModuleTable* table = manager.LoadModule("uartv10000");
    ASSERT_NE(table, nullptr);
    BusModuleInterface* i = table->GetInterface();
    {
        std::lock_guard<CBusModuleGate> lock(BusModuleGate(table));
        int32_t size = 0;
        auto* block = static_cast<uint8_t*>(i->GetSettingsBlock(&size));
        le::PutI32(block, 20, 6);
        EXPECT_EQ(i->RunSetupWizard(3), 2);
        EXPECT_EQ(le::GetI32(block, 492), 3); // the wizard's argument is kept
        BusSignalExchange object{nullptr, nullptr, 8, 12};
        EXPECT_EQ(i->ExchangeSignalList(&object), 0);
        ASSERT_NE(object.signalList, nullptr);
        ASSERT_EQ(object.signalList->GetCount(), 1);
        const BusSignalGroup* group = object.signalList->GetAt(0);
        EXPECT_STREQ(group->m_szName, "UART");
        ASSERT_EQ(group->m_items.GetSize(), 1);
        EXPECT_STREQ(group->m_items[0]->m_szName, "UART");
        EXPECT_EQ(group->m_items[0]->m_nChannel, 6);
    }
    FreeBusModule(table);
}
