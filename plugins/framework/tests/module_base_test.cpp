// Interface layout, the module object's slots, appenders, strings and fixed answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "busmodule/le_bytes.h"
#include "busmodule/module_base.h"
#include "testsignals/trace_record.h"

namespace {

// A module for the framework's own behaviour: two served rows of three, a
// 24-byte block, strings in three languages.
enum Field : int { Word, Level, Name, kFieldCount };
// The enum above gives each entry its index, so the two must stay in the same order. The fields
// fill the block without gaps: 4 bytes at 0, 4 at 4 and 16 of text at 8, which ends at 24.
constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::U32, 0x11111111u), RangeField(4, SettingType::I32, 3, 0, 9), TextField(8, 16, "bus")};
constexpr SettingsCodec kCodec{kFields, 24};
static_assert(SettingsTableFits(kFields, 24));
// The 24 here has to equal the size given to kCodec; a module whose codec and identity disagree is
// refused by InitBusModule, as the last test of the file shows.
constexpr BusModuleIdentity kIdentity = {"plainmod", "PLAIN MODULE", "PLAIN", "plainv10000", 24, 2, 2, 0, false, false,
                                         DescribeAnswer::ByPage, false};
// Only the first two rows are served. The third, 3016, is filled into the storage all the same, so
// that the tests can tell a row that is merely stored from one that is answered for.
constexpr PacketItemRow kRows[] = {{4000, "Data", "D", 0xFF, 8}, {1, "Unknown", "U", 0x333333, 0}, {3016, "End", "E", 0x77, 0}};
constexpr BusStringEntry kStrings[] = {
    {87, "Already the first frame!"}, {88, "zh-CN first frame"}, {89, "zh-TW first frame"},
    {96, "Data Discrepancy"}, // no translations: English for every language
};

// One module per tag: a case that needs a module no other case has touched takes a tag of its own.
template <int Tag>
class PlainModuleOf : public BusModuleStorage<3, 24>, public BusModuleOf<PlainModuleOf<Tag>> {
public:
    // The storage base is listed first and so is constructed first; that is what lets the second
    // base take pointers into image and settingsBlock. The rows themselves are filled afterwards,
    // in the body. The settings block gets no defaults here: they arrive with InitBusModule.
    PlainModuleOf()
        : BusModuleOf<PlainModuleOf<Tag>>(
              {&kIdentity, "BUS MODULE V4.00.00", image.items, 2, settingsBlock, &kCodec, kStrings}, image.table)
    {
        FillPacketItems(kRows, image.items);
    }
    // Counts real decodes. The decode slots return true even when they skip the work, so their
    // result alone cannot show whether DecodeRecord ran.
    int decodes = 0;

protected:
    void DecodeRecord(CBPOParamters&) override
    {
        ++decodes;
        // The base depends on Tag, so its members are found only through this->. The record lands
        // at sample 5 with value 0x42, and its kind 4000 has 8 bits in kRows, which is the 8 read
        // back from the A column later.
        this->AddBusRecord(5, 0x42, 4000, 1);
    }
};
using PlainModule = PlainModuleOf<0>;

// Two channels are just what kIdentity requires, so a record built from this trace is decoded
// until a test lowers its channel count.
testsignals::SignalTrace TwoChannels()
{
    testsignals::SignalTrace t;
    t.length = 100;
    t.sampleRate = 1e6;
    t.channels = {{10, 20}, {30}};
    return t;
}

} // namespace

// Pins the binary layout of the interface by sampling some of its slots. A member added or removed
// between two samples shifts the ones behind it, and the next sample fails. Offsets are counted in
// pointer-sized words, so slot 13 is word 3, at byte 24 where pointers have 8 bytes.
TEST(BusModuleLayout, SlotsLieInTheirOrder)
{
    // Slot n at interface word n - 10, the last (DecodeEx) at word 56.
    struct Slot {
        size_t offset;
        int slot;
    } slots[] = {
        {offsetof(BusModuleInterface, SetHostIdentity), 13}, {offsetof(BusModuleInterface, InitBusModule), 14},
        {offsetof(BusModuleInterface, Decode), 17}, {offsetof(BusModuleInterface, ClearResults), 18},
        {offsetof(BusModuleInterface, LoadSettingsBlock2), 22}, {offsetof(BusModuleInterface, GetPacketItemCount), 24},
        {offsetof(BusModuleInterface, IsPacketItemShown), 29}, {offsetof(BusModuleInterface, IsDescribeShown), 34},
        {offsetof(BusModuleInterface, GetMemAddressMode), 41}, {offsetof(BusModuleInterface, FillMemoryKindLists), 46},
        {offsetof(BusModuleInterface, Null51), 51}, {offsetof(BusModuleInterface, ResetTextList), 57},
        {offsetof(BusModuleInterface, ShowModuleView), 61}, {offsetof(BusModuleInterface, GetRadixKindListsEx), 65},
        {offsetof(BusModuleInterface, DecodeEx), 66},
    };
    for (const Slot& s : slots)
        EXPECT_EQ(s.offset, static_cast<size_t>(s.slot - 10) * sizeof(void*)) << s.slot;
    EXPECT_EQ(sizeof(PacketItemRecord), 796u);
}

// Builds the record from raw bytes rather than through its members, so the member offsets are
// checked independently of the struct's declaration. The numbers are written lowest byte first
// (0xA0, 0x0F is 0x0FA0, or 4000), and the zeroed array supplies the rest of each text.
TEST(BusModuleLayout, PacketItemRecordFromBytes)
{
    // A record laid out by the field table: kind, colour, name at 8, bits at 268,
    // short name at 272, shown at 532, marker at 533.
    uint8_t bytes[796] = {};
    const uint8_t kind[] = {0xA0, 0x0F, 0, 0};        // 4000
    const uint8_t colour[] = {0x00, 0x80, 0xFF, 0x00}; // 0x00FF8000
    std::memcpy(bytes + 0, kind, 4);
    std::memcpy(bytes + 4, colour, 4);
    std::memcpy(bytes + 8, "Data", 5);
    bytes[268] = 8;
    std::memcpy(bytes + 272, "D", 2);
    bytes[532] = 1;
    bytes[533] = 'X';
    PacketItemRecord r;
    std::memcpy(&r, bytes, sizeof r);
    EXPECT_EQ(r.kind, 4000);
    EXPECT_EQ(r.colour, 0x00FF8000u);
    EXPECT_STREQ(r.name, "Data");
    EXPECT_EQ(r.bits, 8);
    EXPECT_STREQ(r.shortName, "D");
    EXPECT_EQ(r.shown, 1);
    EXPECT_EQ(r.marker[0], 'X');
}

TEST(BusModuleBase, TableAndCommonSlots)
{
    // A module of its own: the other cases give theirs a host identity, in any order.
    PlainModuleOf<1>& m = PlainModuleOf<1>::Instance();
    BusModuleTable& t = m.Table();
    ASSERT_NE(t.GetInterface, nullptr);
    BusModuleInterface* i = t.GetInterface();
    EXPECT_EQ(i, &t.iface);
    EXPECT_EQ(t.version, 40000u);
    EXPECT_STREQ(t.description, "PLAIN MODULE");
    EXPECT_STREQ(t.internalName, "plainv10000");
    EXPECT_STREQ(t.extraText1, "");
    EXPECT_STREQ(i->identification, "BUS MODULE V4.00.00");
    // Both names of each pair must hold the same function, so a host gets the same behaviour
    // through either slot.
    EXPECT_EQ(i->LoadSettingsBlock, i->LoadSettingsBlock2);
    EXPECT_EQ(i->GetSettingsBlock, i->GetSettingsBlock2);
    EXPECT_EQ(i->Null51, nullptr);

    // No host identity yet: InitBusModule refuses; then it writes the defaults.
    EXPECT_FALSE(BusIsTrue(i->InitBusModule(i, kBusHostGeneration)));
    EXPECT_TRUE(BusIsTrue(i->SetHostIdentity(kBusHostCode, 7)));
    // Wiping the block first proves that the values read next were written by InitBusModule and
    // were not there already.
    std::memset(m.Settings(), 0, 24);
    EXPECT_TRUE(BusIsTrue(i->InitBusModule(i, kBusHostGeneration)));
    EXPECT_EQ(le::Get32(m.Settings(), 0), 0x11111111u);
    EXPECT_EQ(le::GetText(m.Settings(), 8, 16), "bus");

    // LoadSettingsBlock copies the block out, and only at its own size.
    uint8_t copy[24] = {};
    // A size of 23 does not match the block's 24 and must leave the destination untouched, not
    // copy a part of it. The destination starts at zero, so its first byte still being 0 shows
    // that nothing was written.
    i->LoadSettingsBlock(copy, 23);
    EXPECT_EQ(copy[0], 0);
    i->LoadSettingsBlock(copy, 24);
    EXPECT_EQ(copy[3], 0x11);
    int32_t size = 0;
    EXPECT_EQ(i->GetSettingsBlock(&size), m.Settings());
    EXPECT_EQ(size, 24);

    // Field kinds: only the served rows; an index outside gives an empty record.
    EXPECT_EQ(i->GetPacketItemCount(), 2);
    int32_t kind = 0, colour = 0, bits = 0;
    // The texts start as junk so that an empty name after the out-of-range call shows that the
    // slot cleared it, rather than left it alone.
    char name[kPacketItemTextSize] = "junk", shortName[kPacketItemTextSize] = "junk";
    char shown = 0;
    i->GetPacketItemEx(1, &kind, &colour, name, &bits, shortName, &shown);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(name, "Unknown");
    EXPECT_STREQ(shortName, "U");
    EXPECT_EQ(shown, 1);
    // Index 2 is the row 3016, present in the storage but past the served count, so it answers
    // like an index outside the table.
    i->GetPacketItem(2, &kind, &colour, name, &bits);
    EXPECT_EQ(kind, 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(m.GetFieldKindColour(4000), 0xFFu);
    EXPECT_EQ(m.GetFieldKindColour(3016), 0u); // a row behind the served ones
    EXPECT_TRUE(BusIsTrue(i->GetPacketItemColor(4000, &colour, 0)));
    EXPECT_EQ(colour, 0xFF);
}

TEST(BusModuleBase, DecodeSlotsAreTrueAndPublishTheColumns)
{
    PlainModule& m = PlainModule::Instance();
    BusModuleInterface* i = &m.Interface();
    testsignals::TraceRecord bus(TwoChannels());
    CBPOParamters& record = bus.Record();
    CBusDataArray host;
    // The record starts with the host's own columns. The checks on m_pPositions below therefore
    // show that the module replaced them with its store, even on a call that decoded nothing.
    record.SetMainColumns(host);

    // Without a record, and with fewer channels than the module needs: true, no decode.
    const int before = m.decodes;
    i->AttachBusRecord(i, nullptr);
    EXPECT_TRUE(BusIsTrue(i->DecodeEx(i, 0)));
    // One channel is below the two that kIdentity asks for, so DecodeRecord must not run although
    // a record is attached.
    record.m_nChannels = 1;
    i->AttachBusRecord(i, &record);
    EXPECT_TRUE(BusIsTrue(i->Decode(i, 0)));
    EXPECT_EQ(m.decodes, before);
    ASSERT_EQ(record.m_pPositions, &m.MainStore().m_positions);
    EXPECT_EQ(record.m_pPositions->GetSize(), 0);
    EXPECT_EQ(record.m_pMainA, nullptr); // Decode publishes the four main columns only

    // With enough channels the decode runs once, and DecodeEx also publishes the A column and the
    // second store, which Decode left unset above.
    record.m_nChannels = 2;
    EXPECT_TRUE(BusIsTrue(i->DecodeEx(i, 0)));
    EXPECT_EQ(m.decodes, before + 1);
    EXPECT_EQ(record.m_pPositions->GetSize(), 1);
    EXPECT_EQ(record.m_pMainA, &m.MainStore().m_a);
    EXPECT_EQ(record.m_pSecondPositions, &m.SecondStore().m_positions);
    EXPECT_EQ((*record.m_pMainA)[0], 8);
    // The record still points into the module's store, so clearing the store is visible through
    // the record at once.
    i->ClearResults(i);
    EXPECT_EQ(record.m_pPositions->GetSize(), 0);
}

TEST(BusModuleBase, AppendersClipAndLimit)
{
    PlainModule& m = PlainModule::Instance();
    testsignals::TraceRecord bus(TwoChannels());
    m.AttachBusRecord(&bus.Record());
    CBusDataArray& s = m.MainStore();
    // Other tests use the same instance and may have left records behind; the indices checked
    // below count from an empty store.
    s.Clear();
    // The decode end, 60, is set below the trace length of 100 so that the two limits can be told
    // apart: the plain appender stops at 60, while the text appender stops at 100.
    m.SetDecodeEnd(60);
    m.AddBusRecord(70, 1, 4000, 9);             // clipped to the decode end
    m.AddBusRecord(-3, 2, 4000, 9);             // before the capture: 0
    m.AddBusRecordText(150, 3, 5300, 9, 4, 5, "long text"); // clipped to the 100 samples
    EXPECT_EQ(m.AddBusRecordWithinLimit(60, 4, 1, 9), 3);  // at the limit: kept, its index
    // A dropped record returns 0 and leaves the store as it was. A caller cannot take a 0 alone as
    // proof of a drop, since indices start at 0 too.
    EXPECT_EQ(m.AddBusRecordWithinLimit(61, 5, 1, 9), 0);  // past it: dropped
    m.AddKindRecord(10, 4000, 6);
    // Each entry is position, kind, value, whereas the appenders take position, value, kind. The
    // store keeps the order of the calls and does not sort: position 0 stays behind 60. Value 5 is
    // absent because its record was dropped.
    const std::vector<testsignals::Rec> want = {
        {60, 4000, 1}, {0, 4000, 2}, {100, 5300, 3}, {60, 1, 4}, {10, 4000, 6}};
    EXPECT_EQ(testsignals::Records(s), want);
    // The plain appender was given no bit count, so the 8 comes from the row of kind 4000. The
    // text appender takes its A and B values, 4 and 5, from the call, and its C column holds the
    // index of the text in Texts().
    EXPECT_EQ(s.GetBusAByAry(0), 8);
    EXPECT_EQ(s.GetBusAByAry(2), 4);
    EXPECT_EQ(s.GetBusBByAry(2), 5);
    EXPECT_EQ(m.Texts().GetText(static_cast<int>(s.GetBusCByAry(2))), "long text");
    EXPECT_EQ(s.GetBusClrByAry(4), 0xFFu); // the colour of its kind
    // Records and texts are cleared together, because the C column refers to the texts by index
    // and the instance lives on after this test.
    s.Clear();
    m.Texts().RemoveAll();
}

TEST(BusModuleBase, StringsByLanguageWithEnglishFallback)
{
    // Language 1 selects zh-CN and 2 zh-TW; 0, 3 and -1 give English. An id with no translation
    // falls back to English, and an id not in the table, such as 500, gives an empty text.
    struct Case {
        int language;
        int id;
        const char* text;
    } cases[] = {
        {0, 87, "Already the first frame!"}, {1, 87, "zh-CN first frame"}, {2, 87, "zh-TW first frame"},
        {3, 87, "Already the first frame!"}, {-1, 87, "Already the first frame!"},
        {1, 96, "Data Discrepancy"}, {2, 96, "Data Discrepancy"}, {0, 500, ""},
    };
    PlainModule& m = PlainModule::Instance();
    // Detaches whatever record an earlier test left on the shared instance, so that the next line
    // really runs without one.
    m.AttachBusRecord(nullptr);
    EXPECT_EQ(m.LoadStringById(87), "Already the first frame!"); // before any attach: English
    CBPOParamters record;
    m.AttachBusRecord(&record);
    for (const Case& c : cases) {
        // The language changes while the record stays attached, so the module has to read it at
        // each lookup and may not keep the value it saw on attaching.
        record.m_nLanguage = c.language;
        EXPECT_EQ(m.LoadStringById(c.id), c.text) << c.language << " " << c.id;
    }
    // The record is local and the module outlives it, so it is detached before it goes out of
    // scope.
    m.AttachBusRecord(nullptr);
    EXPECT_EQ(m.App().GetAppName(), "plainmod");
}

TEST(BusModuleBase, ExchangeSignalListKeepsTheWordAt12)
{
    PlainModule& m = PlainModule::Instance();
    BusModuleInterface* i = &m.Interface();
    EXPECT_TRUE(m.BuildBusSignalList("UART", "UART", 5));
    // The two number words differ so that the kept value shows which one was taken: 0x1212, the
    // last, ends up in both kept words. The slot also hands out the module's own signal list by
    // pointer, not a copy.
    BusSignalExchange object{nullptr, nullptr, 0x0808, 0x1212};
    EXPECT_EQ(i->ExchangeSignalList(&object), 0);
    ASSERT_EQ(object.signalList, &m.Signals());
    EXPECT_EQ(m.KeptWord(0), 0x1212);
    EXPECT_EQ(m.KeptWord(1), 0x1212);
    ASSERT_EQ(object.signalList->GetCount(), 1);
    const BusSignalGroup* g = object.signalList->GetAt(0);
    EXPECT_STREQ(g->m_szName, "UART");
    ASSERT_EQ(g->m_items.GetSize(), 1);
    EXPECT_STREQ(g->m_items[0]->m_szName, "UART");
    EXPECT_EQ(g->m_items[0]->m_nChannel, 5);
    // A null object gives the same 0 as a successful exchange, so the return value does not tell
    // the two apart.
    EXPECT_EQ(i->ExchangeSignalList(nullptr), 0);
}

namespace {

// One module per identity of the system, to read the fixed answers through the slots.
template <int I>
class IdentityModule : public BusModuleStorage<1, 4>, public BusModuleOf<IdentityModule<I>> {
public:
    // No codec, no strings and no served rows: only answers fixed by the identity are read from
    // these modules, so InitBusModule is not called on them and the 4-byte block need not match
    // the identity's size.
    IdentityModule()
        : BusModuleOf<IdentityModule<I>>({&kBusModuleIdentities[I], "", this->image.items, 0, this->settingsBlock, nullptr, {}},
                                         this->image.table)
    {
    }

protected:
    void DecodeRecord(CBPOParamters&) override {}
};

struct Answers {
    int channels, buttons;
    bool memory, kindLists, describe, view;
};

// Each index makes a class of its own, with its own instance. The fold over the comma operator
// runs from left to right, so the result has the order of kBusModuleIdentities.
template <int... I>
std::vector<std::pair<std::string, Answers>> AllAnswers(std::integer_sequence<int, I...>)
{
    std::vector<std::pair<std::string, Answers>> out;
    auto one = [&](BusModuleInterface& i, const char* name) {
        out.push_back({name, {i.GetRequiredChannelCount(), i.GetListColumnCount(1), BusIsTrue(i.SupportsMemoryAnalysis()),
                              BusIsTrue(i.SupportsMemoryKindLists()), BusIsTrue(i.IsDescribeShown()),
                              BusIsTrue(i.HasModuleView())}});
    };
    (one(IdentityModule<I>::Instance().Interface(), kBusModuleIdentities[I].module), ...);
    return out;
}

} // namespace

TEST(BusModuleIdentities, FixedAnswersOfTheTwentyModules)
{
    // channels, list buttons, memory analysis, kind lists, describe (no page: only "always"), module view
    const std::pair<const char*, Answers> want[] = {
        {"segmod", {7, 0, false, false, false, true}},     {"ps2mod", {2, 4, false, false, false, false}},
        {"knxmod", {2, 7, false, false, false, false}},    {"canmod", {1, 5, false, false, false, false}},
        {"i2cmod", {2, 0, true, true, false, false}},      {"lptmod", {11, 0, true, false, false, false}},
        {"profibusmod", {1, 0, false, false, false, false}}, {"dmxmod", {1, 0, false, false, true, false}},
        {"uartmod", {1, 0, false, false, false, false}},   {"modbusmod", {1, 0, false, false, false, false}},
        {"midimod", {1, 0, false, false, false, false}},   {"HDQ", {1, 0, true, false, false, false}},
        {"spimod", {2, 0, false, false, false, false}},    {"Manchester", {1, 0, false, false, false, false}},
        {"ssimod", {2, 0, false, false, false, false}},    {"microwiremod", {3, 0, false, false, false, false}},
        {"linmod", {1, 0, false, false, false, false}},    {"i2smod", {3, 0, false, false, true, false}},
        {"onewiremod", {1, 0, false, false, false, false}}, {"millermod", {1, 0, false, false, false, false}},
    };
    const auto got = AllAnswers(std::make_integer_sequence<int, 20>());
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(got[k].first);
        // The names are compared first: the lists are matched by position, so a reordered identity
        // table shows up here and not only as odd answers.
        EXPECT_EQ(got[k].first, want[k].first);
        const Answers& a = got[k].second;
        const Answers& w = want[k].second;
        EXPECT_EQ(a.channels, w.channels);
        EXPECT_EQ(a.buttons, w.buttons);
        EXPECT_EQ(a.memory, w.memory);
        EXPECT_EQ(a.kindLists, w.kindLists);
        EXPECT_EQ(a.describe, w.describe);
        EXPECT_EQ(a.view, w.view);
    }
    // Names and sizes the identities give (examples of the table).
    EXPECT_STREQ(FindModuleIdentity("microwiremod")->internalName, "Micro-wire V10000");
    EXPECT_EQ(FindModuleIdentity("segmod")->settingsSize, 912);
    EXPECT_EQ(FindModuleIdentity("ps2mod")->kindCount, 246);
    EXPECT_EQ(FindModuleIdentity("nosuchmod"), nullptr);
    // Checked at compile time: 496 bytes match the identity of uartmod and 492 do not, the other
    // number being the same in both.
    static_assert(ModuleSizesMatch("uartmod", 496, 8));
    static_assert(!ModuleSizesMatch("uartmod", 492, 8));
}

namespace {

// The identity gives 24 bytes; this module's block has 20.
constexpr SettingsCodec kShortCodec{std::span<const SettingField>(kFields, 2), 20};
// The storage has the 24 bytes of the identity and only the codec says 20, so the disagreement
// under test is between codec and identity.
class MismatchModule : public BusModuleStorage<1, 24>, public BusModuleOf<MismatchModule> {
public:
    MismatchModule() : BusModuleOf({&kIdentity, "", image.items, 0, settingsBlock, &kShortCodec, {}}, image.table) {}

protected:
    void DecodeRecord(CBPOParamters&) override {}
};

} // namespace

TEST(BusModuleIdentities, SettingsOfAnotherSizeThanTheIdentityRefuseInit)
{
    BusModuleInterface& i = MismatchModule::Instance().Interface();
    // Both modules get a host identity first, since InitBusModule also refuses without one. The
    // second module, whose sizes agree, shows that the refusal comes from the size.
    i.SetHostIdentity(kBusHostCode, 1);
    EXPECT_FALSE(BusIsTrue(i.InitBusModule(&i, kBusHostGeneration)));
    BusModuleInterface& j = PlainModule::Instance().Interface();
    j.SetHostIdentity(kBusHostCode, 1);
    EXPECT_TRUE(BusIsTrue(j.InitBusModule(&j, kBusHostGeneration)));
}
