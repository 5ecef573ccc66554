// An outside program against libbuscore: reads channels and stores through the exported
// classes, in the layout of buscore.h, and checks what the library exports.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "buscore/buscore.h"

namespace {

// Byte distance of a member from the start of its object, measured on a live object because the
// classes have virtual functions and offsetof is only conditionally supported for such types.
template <class Object, class Member>
std::ptrdiff_t OffsetOf(const Object& o, const Member& m)
{
    return reinterpret_cast<const char*>(&m) - reinterpret_cast<const char*>(&o);
}

// The channel keeps only the pointer, so the list passed in must outlive it and its copies.
CBPOSubItem Channel(const plat::CDWordArray* t, uint32_t end)
{
    CBPOSubItem c;
    c.m_pTransitions = t;
    c.m_nEnd = end;
    return c;
}

}  // namespace

// Transitions 10, 20, 30 and the end at 100, a channel without transitions and one with a
// single transition.
TEST(Buscore, ChannelIntervalsLevelsAndLengths)
{
    const plat::CDWordArray t = {10, 20, 30};
    const CBPOSubItem c = Channel(&t, 100);
    // Expected answers of GetFirstData: inside an interval, on the last transition, before the
    // first one and on the first one. The result is the distance to the interval's end, for
    // example 30 - 25 = 5.
    const struct {
        uint32_t position;
        int index;
        bool level;
        uint32_t length, result;
    } first[] = {
        {25, 1, false, 10, 5},
        {30, 2, true, 70, 70},
        {5, -1, false, 10, 5},
        {10, 0, true, 10, 10},
    };
    for (const auto& f : first) {
        SCOPED_TRACE(f.position);
        int index = 7;
        // Starts as the opposite of the expected level, so a call that fails to write it is
        // caught. The 7 in index does the same.
        bool level = !f.level;
        uint32_t length = 0;
        EXPECT_EQ(c.GetFirstData(f.position, index, level, length), f.result);
        EXPECT_EQ(index, f.index);
        EXPECT_EQ(level, f.level);
        if (f.index >= 0) {
            EXPECT_EQ(length, f.length);
        }
    }
    bool level = false;
    // The last interval opens at 30 and runs to the end: 100 - 30 = 70.
    EXPECT_EQ(c.GetCurData(2, level), 70u);
    EXPECT_TRUE(level);
    // The assignment yields level itself, so it is reset to the wrong answer and then passed by
    // reference in one expression. The length is 100 - 1 - 30 = 69.
    EXPECT_EQ(c.GetNextData(1, level = false), 69u) << "the last interval measured to the end - 1";
    EXPECT_TRUE(level);
    // No interval follows the last transition, so the length is 0, yet the level is still written.
    EXPECT_EQ(c.GetNextData(2, level = true), 0u);
    EXPECT_FALSE(level);
    // The interval before index 2 runs from 20 to 30.
    EXPECT_EQ(c.GetPreData(2, level = true), 10u);
    EXPECT_FALSE(level);
    // Both starting values are tried, since with one alone a call that wrote that same value would
    // go unnoticed.
    for (bool kept : {false, true}) {
        level = kept;
        EXPECT_EQ(c.GetPreData(-1, level), 0u);
        EXPECT_EQ(c.GetCurData(-1, level), 0u);
        EXPECT_EQ(c.GetNextData(-1, level), 0u);
        EXPECT_EQ(level, kept) << "a negative index leaves the level";
    }
    // 25 lies in the interval opened at 20, while 5 lies before all transitions and is given the
    // first one, 10.
    EXPECT_EQ(c.GetPosByPos(25), 20u);
    EXPECT_EQ(c.GetPosByPos(5), 10u);
    EXPECT_EQ(c.GetPerSignal(35), 1);
    // Index 1 opens a low interval and index 2 a high one, so 20 is a falling edge and 30 a rising
    // one; 25 has the same level as 24.
    EXPECT_EQ(c.GetEdgeType(20), 1);
    EXPECT_EQ(c.GetEdgeType(30), 0);
    EXPECT_EQ(c.GetEdgeType(25), -1);

    // An attached list with no entries is a different case from no list at all, which the
    // default-constructed channel below covers.
    const plat::CDWordArray none;
    const CBPOSubItem empty = Channel(&none, 100);
    int index = 5;
    uint32_t length = 0;
    // The whole record is one high interval of 100 samples, of which 100 - 40 = 60 are left.
    EXPECT_EQ(empty.GetFirstData(40, index, level = false, length), 60u);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(level);
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(CBPOSubItem().GetAryCount(), 0) << "no list";

    const plat::CDWordArray one = {40};
    const CBPOSubItem single = Channel(&one, 100);
    // The only transition is also the last, so the interval runs to the end: 100 - 40 = 60 for
    // both the length and the samples left.
    EXPECT_EQ(single.GetFirstData(40, index, level = false, length), 60u);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(level);
    EXPECT_EQ(length, 60u);
    // With one transition each position maps to it, whether before or after.
    EXPECT_EQ(single.GetPosByPos(3), 40u);
    EXPECT_EQ(single.GetPosByPos(99), 40u);
}

// A copy shares the transition list; destroying it leaves the list.
TEST(Buscore, ChannelCopiesShareTheirList)
{
    const plat::CDWordArray t = {10, 20, 30};
    CBPOSubItem c = Channel(&t, 100);
    c.m_strName = "CLK";
    {
        const CBPOSubItem copy(c);
        EXPECT_EQ(copy.m_pTransitions, &t);
        EXPECT_EQ(copy.m_strName, "CLK");
        CBPOSubItem assigned;
        assigned = c;
        EXPECT_EQ(assigned.GetAryCount(), 3);
    }
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(c.GetPosByAryIndex(2), 30u);
}

// Defaults, copies and FreeArray of the parameter record.
TEST(Buscore, ParameterRecord)
{
    const CBPOParamters fresh;
    EXPECT_TRUE(fresh.m_strBusName.empty());
    EXPECT_EQ(fresh.m_nChannels, 0);
    EXPECT_EQ(fresh.m_nRecordLength, 0);
    EXPECT_EQ(fresh.m_dSampleFreq, 0.0);
    EXPECT_FALSE(fresh.m_bHasUnknown);
    EXPECT_FALSE(fresh.m_bDecodeRange);
    EXPECT_EQ(fresh.m_nRangeStart, 0);
    EXPECT_EQ(fresh.m_nRangeEnd, 0);
    EXPECT_EQ(fresh.GetUnknowSize(), 0);

    CBusDataArray store;
    store.Add(100, 1, 4000, 0);
    CBPOParamters record;
    // The size is set before the flag to show that the stored number alone does not count.
    record.m_nUnknownSize = 12;
    EXPECT_EQ(record.GetUnknowSize(), 0) << "without the flag";
    record.m_bHasUnknown = true;
    EXPECT_EQ(record.GetUnknowSize(), 12);
    record.m_nRangeStart = -5;  // a signed position
    record.m_pPositions = &store.m_positions;
    record.m_pData = &store.m_data;
    record.m_pKinds = &store.m_kinds;
    record.m_pColours = &store.m_colours;
    // The copy takes over the column pointers, so it refers to the same store as the record.
    const CBPOParamters copy(record);
    EXPECT_EQ(copy.m_pPositions, &store.m_positions);
    EXPECT_EQ(copy.m_nRangeStart, -5);
    // The store is still alive here, and the checks after the null pointers show that its row was
    // not touched.
    record.FreeArray();
    EXPECT_EQ(record.m_pPositions, nullptr);
    EXPECT_EQ(record.m_pData, nullptr);
    EXPECT_EQ(record.m_pKinds, nullptr);
    EXPECT_EQ(record.m_pColours, nullptr);
    EXPECT_EQ(store.GetAryCount(), 1) << "the columns are left alone";
    EXPECT_EQ(store.GetBusPerData(100), 1);
}

// Rows, checked access and the searches by position of the result store.
TEST(Buscore, ResultStoreRows)
{
    CBusDataArray s;
    // An empty store has no row, and the value lookup turns the -1 into 0.
    EXPECT_EQ(s.GetBusAryByPos(5), -1);
    EXPECT_EQ(s.GetBusPerData(5), 0);
    EXPECT_FALSE(s.MatchLastFlag(0));
    EXPECT_EQ(s.Add(100, 10, 1, 0xFF), 0);
    EXPECT_EQ(s.Add(200, 20, 2, 0xFF00), 1);
    EXPECT_EQ(s.Add(300, 30, 3, 0xFF0000), 2);
    EXPECT_TRUE(s.MatchLastFlag(3));
    // Row starts are 100, 200 and 300: 199 still belongs to row 0, 200 opens row 1, and positions
    // outside the range go to the first or last row.
    for (const auto& [position, row] : std::vector<std::pair<uint32_t, int>>{
             {50, 0}, {100, 0}, {199, 0}, {200, 1}, {300, 2}, {5000, 2}})
        EXPECT_EQ(s.GetBusAryByPos(position), row) << position;
    EXPECT_EQ(s.GetBusPerClr(250), 0xFF00u);

    // Out of range: nothing changes, the neutral answers.
    EXPECT_EQ(s.Modify(3, 1, 1, 1, 1), 3);
    // Delete answers true even though row 3 does not exist; the count of 3 further down shows that
    // nothing was removed.
    EXPECT_TRUE(s.Delete(3));
    EXPECT_FALSE(s.SetBusAryData(-1, 7));
    EXPECT_EQ(s.GetAryCount(), 3);
    // The 9s make sure that Read really writes zeros for a missing row instead of leaving the
    // outputs alone.
    uint32_t position = 9, colour = 9;
    int64_t data = 9;
    int16_t kind = 9;
    EXPECT_TRUE(s.Read(3, position, data, kind, colour));
    EXPECT_EQ(position + data + kind + colour, 0u);

    // Removing row 0 moves the others down, so row 0 then holds position 200. The four sizes must
    // still agree, or the rows would be out of step.
    EXPECT_TRUE(s.Delete(0));
    EXPECT_EQ(s.GetAryCount(), 2);
    EXPECT_EQ(s.GetBusPosArySize(), s.GetAryCount());
    EXPECT_EQ(s.GetBusDataArySize(), 2);
    EXPECT_EQ(s.GetBusFlagArySize(), 2);
    EXPECT_EQ(s.GetBusClrArySize(), 2);
    ASSERT_TRUE(s.Read(0, position, data, kind, colour));
    EXPECT_EQ(position, 200u);
    EXPECT_EQ(data, 20);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(colour, 0xFF00u);
    // Row 1 is the former row 2. Its position becomes 310, so 400 lies after the last row and
    // finds the new value -31.
    EXPECT_EQ(s.Modify(1, 310, -31, 4, 7), 1);
    EXPECT_EQ(s.GetBusPerData(400), -31);

    EXPECT_TRUE(s.Clear());
    EXPECT_EQ(s.m_positions.GetCapacity(), 0) << "Clear frees the storage";
    // Numbering starts again at 0 after Clear.
    EXPECT_EQ(s.Add(7, 0, 0, 0), 0);
}

// A column grows by an eighth of its length, at least 4 and at most 1024 entries; new
// entries are zero; removing keeps the storage.
TEST(Buscore, ColumnsGrowByTheClassLibrarysStep)
{
    CBusColumn<uint32_t> c;
    int32_t capacity = 0;
    int growths = 0;
    // Entry n holds n + 1, so no entry written here is zero and the zeros added later by SetSize
    // can be told apart.
    for (int32_t n = 0; n < 20000; ++n) {
        c.Add(static_cast<uint32_t>(n) + 1);
        if (c.GetCapacity() != capacity) {
            // n is the length before the append. Lengths below 40 give a step of 4, 8000 gives
            // 1000, and 10000 would give 1250 but is held at 1024.
            const int32_t step = std::min(std::max(n / 8, 4), 1024);
            ASSERT_EQ(c.GetCapacity(), capacity + step) << "at length " << n;
            capacity = c.GetCapacity();
            ++growths;
        }
    }
    // Shows that the step was checked many times and not just once for a large first allocation.
    EXPECT_GT(growths, 30);
    // 5000 more than the capacity is beyond the largest step of 1024, so the step rule cannot be
    // what sets the new capacity.
    const int32_t wanted = capacity + 5000;
    c.SetSize(wanted);
    EXPECT_EQ(c.GetCapacity(), wanted) << "a length beyond the step is taken as it is";
    EXPECT_EQ(c[19999], 20000u);
    // Covers the entries between the old length of 20000 and the new one.
    for (int32_t i = 20000; i < wanted; ++i)
        ASSERT_EQ(c[i], 0u) << i;
    // The entries move down by one, so the former second entry, 2, comes first.
    c.RemoveAt(0);
    EXPECT_EQ(c.GetSize(), wanted - 1);
    EXPECT_EQ(c[0], 2u);
    EXPECT_EQ(c.GetCapacity(), wanted);
}

// The members lie in the declared order after the class table; the store holds four columns.
TEST(Buscore, MembersInTheDeclaredOrder)
{
    const CBPOSubItem c;
    const std::ptrdiff_t accessor[] = {OffsetOf(c, c.m_strName), OffsetOf(c, c.m_nChannel), OffsetOf(c, c.m_nEnd),
                                       OffsetOf(c, c.m_pTransitions), OffsetOf(c, c.m_reserved),
                                       OffsetOf(c, c.m_flags), OffsetOf(c, c.m_reserved64),
                                       OffsetOf(c, c.m_reserved2), OffsetOf(c, c.m_strExtra1),
                                       OffsetOf(c, c.m_strExtra2)};
    // The first member follows directly after the pointer to the class table.
    EXPECT_EQ(accessor[0], static_cast<std::ptrdiff_t>(sizeof(void*)));
    EXPECT_TRUE(std::is_sorted(std::begin(accessor), std::end(accessor)));
    // Ending exactly at the last member rules out a further member or padding behind it, which
    // would change the size outside programs compile against.
    EXPECT_EQ(sizeof(CBPOSubItem), accessor[9] + sizeof(std::string));

    const CBPOParamters r;
    const std::ptrdiff_t record[] = {
        OffsetOf(r, r.m_pChannels), OffsetOf(r, r.m_nChannels), OffsetOf(r, r.m_strBusName),
        OffsetOf(r, r.m_pPositions), OffsetOf(r, r.m_pData), OffsetOf(r, r.m_pKinds),
        OffsetOf(r, r.m_pColours), OffsetOf(r, r.m_nRecordLength), OffsetOf(r, r.m_dSampleFreq),
        OffsetOf(r, r.m_bHasUnknown), OffsetOf(r, r.m_nUnknownSize), OffsetOf(r, r.m_nLanguage),
        OffsetOf(r, r.m_nFileVersion), OffsetOf(r, r.m_bDecodeRange), OffsetOf(r, r.m_nRangeStart),
        OffsetOf(r, r.m_nRangeEnd), OffsetOf(r, r.m_reserved), OffsetOf(r, r.m_flags),
        OffsetOf(r, r.m_reserved2), OffsetOf(r, r.m_strSpare1), OffsetOf(r, r.m_strSpare2)};
    EXPECT_EQ(record[0], static_cast<std::ptrdiff_t>(sizeof(void*)));
    EXPECT_TRUE(std::is_sorted(std::begin(record), std::end(record)));
    // Entry 20 is the last of the 21 offsets, so the record too must end with its last string.
    EXPECT_EQ(sizeof(CBPOParamters), record[20] + sizeof(std::string));

    const CBusDataArray s;
    EXPECT_EQ(OffsetOf(s, s.m_positions), static_cast<std::ptrdiff_t>(sizeof(void*)));
    EXPECT_LT(OffsetOf(s, s.m_positions), OffsetOf(s, s.m_data));
    EXPECT_LT(OffsetOf(s, s.m_data), OffsetOf(s, s.m_kinds));
    EXPECT_LT(OffsetOf(s, s.m_kinds), OffsetOf(s, s.m_colours));
    // The store ends with its fourth column; a fifth would make the object larger.
    EXPECT_EQ(sizeof(CBusDataArray), OffsetOf(s, s.m_colours) + sizeof(CBusColumn<uint32_t>));
}

TEST(Buscore, ExportsTheThreeClassesAndNothingElse)
{
    // RTLD_NOLOAD only finds a library that is already in the process, so the symbols are looked
    // up in the copy this program runs with.
    void* h = dlopen(BUSCORE_PATH, RTLD_NOW | RTLD_NOLOAD);
    // Has to stop the test: in glibc a null handle means RTLD_DEFAULT, and dlsym would then search
    // the whole program instead of this library.
    ASSERT_NE(h, nullptr) << dlerror();
    const char* exported[] = {
        "_ZNK11CBPOSubItem11GetAryCountEv",          // CBPOSubItem::GetAryCount
        "_ZNK11CBPOSubItem10GetPreDataEiRb",         // CBPOSubItem::GetPreData
        "_ZNK11CBPOSubItem12GetFirstDataEjRiRbRj",   // CBPOSubItem::GetFirstData
        "_ZNK11CBPOSubItem11GetPosByPosEj",          // CBPOSubItem::GetPosByPos
        "_ZNK11CBPOSubItem12BinarySearchEjiii",      // CBPOSubItem::BinarySearch
        "_ZNK13CBPOParamters13GetUnknowSizeEv",      // CBPOParamters::GetUnknowSize
        "_ZN13CBPOParamters9FreeArrayEv",            // CBPOParamters::FreeArray
        "_ZN13CBusDataArray3AddEjlsj",               // CBusDataArray::Add
        "_ZN13CBusDataArray6ModifyEijlsj",           // CBusDataArray::Modify
        "_ZNK13CBusDataArray14GetBusAryByPosEj",     // CBusDataArray::GetBusAryByPos
        "_ZNK13CBusDataArray16GetBusPosArySizeEv",   // the four size getters
        "_ZNK13CBusDataArray17GetBusDataArySizeEv",
        "_ZNK13CBusDataArray17GetBusFlagArySizeEv",
        "_ZNK13CBusDataArray16GetBusClrArySizeEv",
        "_ZNK13CBusDataArray11GetAryCountEv",
        "_ZNK13CBusDataArray8OverflowEv",            // private members belong to the declaration
        "_ZN13CBusDataArray17RemoveBusPosByAryEi",
        "_ZTV11CBPOSubItem", "_ZTV13CBPOParamters", "_ZTV13CBusDataArray",
    };
    // dlsym knows only the symbol names as linked, hence the mangled spellings; a changed
    // parameter type changes the name and fails here.
    for (const char* name : exported)
        EXPECT_NE(dlsym(h, name), nullptr) << name;
    // GetAryCount is GetBusPosArySize under a second name.
    EXPECT_EQ(dlsym(h, "_ZNK13CBusDataArray11GetAryCountEv"), dlsym(h, "_ZNK13CBusDataArray16GetBusPosArySizeEv"));
    // Neither the decoders' framework nor its own additions to these classes.
    const char* hidden[] = {
        "_Z16FieldKindClassOfi",                         // FieldKindClassOf
        "_ZN15DecodedTextList7AddTextEPKc",              // DecodedTextList::AddText
        "_ZN9BusModule12AddBusRecordEllsj",              // BusModule::AddBusRecord
        "_ZN13CBusDataArray5AddExEjlsjssj",              // the framework's extra columns
        "_ZNK13CBusDataArray12GetBusAByAryEi",
        "_ZN11CBPOSubItem14SetTransitionsEPKji",         // the framework's list stand-in
        "_ZN13CBPOParamters14SetMainColumnsER13CBusDataArray",
        "BusCoreVersion",
    };
    // A lookup through a handle also covers the libraries it depends on, so these names must be
    // absent there as well.
    for (const char* name : hidden)
        EXPECT_EQ(dlsym(h, name), nullptr) << name;
    // Gives back the reference that dlopen took, which it does with RTLD_NOLOAD too.
    dlclose(h);
}
