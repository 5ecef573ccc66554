// Stand-ins for the Memory Analyzer's tests: a bus given as a record list with
// its kinds' names and widths and its module's memory answers, and a document
// holding such buses and the bars.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "mem_bus.h"
#include "mem_kind_words.h"

namespace memtest {

// One decoded record. FindRecordAtPos searches by halving, so a list of these must be in ascending
// order of `pos`.
struct Rec {
    uint32_t pos;
    int16_t kind;
    int64_t value;
};

// Tests set the public fields directly and the overrides answer from them, so a change to a field
// is seen by the next call. What a caller has already copied, such as filled kind lists, stays as
// it was.
class FakeMemBus : public velmora::IMemBus {
public:
    bool RestoreModuleSettings() override { return ++restores, true; }
    bool IsProtocolBus() const override { return protocol; }
    bool HasModuleInterface() const override { return module; }
    bool SupportsMemoryAnalysis() override { return analysis; }
    bool SupportsMemoryKindLists() override { return kindLists; }
    // `which` runs from 0 to 4 for start, address, read, write and data, and is not checked. With
    // kind lists the answer is the number of kinds in that list, without them the kind itself.
    int32_t GetMemKind(int which) override
    {
        if (kindLists)
            return static_cast<int32_t>(lists[which].size());
        return plain[which];
    }
    int32_t GetMemAddressMode() override { return addressModeAnswer; }
    void FillMemoryKindLists(CMemKindLists& l) override
    {
        // The order must match that of `lists`, since the loop pairs them by index.
        BusKindArray<uint32_t>* out[] = {&l.m_start, &l.m_address, &l.m_read, &l.m_write, &l.m_data};
        for (int i = 0; i < 5; ++i)
            out[i]->FillInPlace(std::span<const uint32_t>(lists[i]));
        l.m_nModuleValue1 = static_cast<uint32_t>(busType);
        l.m_nModuleValue2 = static_cast<uint32_t>(addressMode);
        velmora::SetMemAddressSubMode(l, subMode);
    }
    bool IsPacketStart(uint16_t k) override { return starts.count(k) != 0; }
    bool IsPacketEnd(uint16_t k) override { return ends.count(k) != 0; }
    std::string GetModuleInternalName() const override { return internalName; }
    std::string GetDisplayName() const override { return displayName; }
    int GetRecordCount() const override { return static_cast<int>(records.size()); }
    int16_t GetRecordKind(int i) const override { return In(i) ? records[size_t(i)].kind : int16_t{0}; }
    int64_t GetRecordValue(int i) const override { return In(i) ? records[size_t(i)].value : 0; }
    uint32_t GetRecordPos(int i) const override { return In(i) ? records[size_t(i)].pos : 0; }
    // Gives the last record at or before `p`. With records at 10, 20 and 30, position 25 and
    // position 20 both give index 1, and position 5 gives -1, as it does for an empty list.
    int FindRecordAtPos(uint32_t p) const override
    {
        auto it = std::upper_bound(records.begin(), records.end(), p,
                                   [](uint32_t x, const Rec& r) { return x < r.pos; });
        return static_cast<int>(it - records.begin()) - 1;
    }
    // For a kind without an entry the result is false and `width` keeps the caller's value.
    bool GetKindWidth(int kind, int& width) const override
    {
        auto it = widths.find(kind);
        if (it == widths.end())
            return false;
        width = it->second;
        return true;
    }
    bool GetKindName(int kind, std::string& name) const override
    {
        auto it = names.find(kind);
        if (it == names.end())
            return false;
        name = it->second;
        return true;
    }
    // Gathers the distinct values of records whose kind is accepted by ContainsInFirst for `n`, in
    // order of first appearance: 0x1A, 0x2B, 0x1A gives two pages. It refills `pages`, which
    // GetPageText reads, so it has to run first.
    int CollectPages(const CMemKindLists& l, int n) override
    {
        pages.clear();
        for (const Rec& r : records)
            if (l.m_address.ContainsInFirst(static_cast<uint16_t>(r.kind), n) &&
                std::find(pages.begin(), pages.end(), r.value) == pages.end())
                pages.push_back(r.value);
        return static_cast<int>(pages.size());
    }
    std::string GetPageText(int page, int) const override
    {
        if (page < 0 || page >= static_cast<int>(pages.size()))
            return {};
        char t[24];
        // The cast keeps the low 32 bits of the value. The text is then at most 3 + 8 characters
        // and its end mark, well within the buffer.
        std::snprintf(t, sizeof t, ":0X%X", static_cast<unsigned>(pages[size_t(page)]));
        return t;
    }

    // Records at positions 10, 20, 30 ... from kind/value pairs.
    void SetRecords(const std::vector<std::pair<int16_t, int64_t>>& kv)
    {
        records.clear();
        // Starting at 10 leaves room for a position before the first record, and the steps of 10
        // leave positions between records. The ascending order is what FindRecordAtPos needs.
        uint32_t p = 10;
        for (const auto& [k, v] : kv) {
            records.push_back({p, k, v});
            p += 10;
        }
    }

    bool protocol = true, module = true, analysis = true, kindLists = false;
    int32_t plain[5] = {3000, 4000, 3001, 3002, 4001};
    std::vector<uint32_t> lists[5];
    int busType = 0, addressMode = 0, subMode = 0;
    int32_t addressModeAnswer = 0;
    std::set<uint16_t> starts = {3000}, ends = {3007};
    std::string internalName = "fakemod", displayName = "BUS(FAKE)";
    std::vector<Rec> records;
    std::map<int, int> widths;
    std::map<int, std::string> names;
    std::vector<int64_t> pages;
    int restores = 0;

private:
    // The size is cast to int so that a negative index compares as negative and is refused,
    // instead of turning into a huge unsigned number.
    bool In(int i) const { return i >= 0 && i < static_cast<int>(records.size()); }
};

// Holds plain pointers to buses it does not own. Whoever destroys a bus must also take it out of
// `buses` before the document is used again.
class FakeMemDocument : public velmora::IMemDocument {
public:
    FakeMemDocument() : bars{{"T", 0}, {"A", 0}, {"B", 0}, {"Ds", 0}, {"Dp", 1e9}} {}
    int GetBusCount() const override { return static_cast<int>(buses.size()); }
    // A null result can mean an index out of range or a null entry in the list; the caller can't
    // tell which.
    velmora::IMemBus* GetBusAt(int i) override
    {
        return i >= 0 && i < static_cast<int>(buses.size()) ? buses[size_t(i)] : nullptr;
    }
    int GetBarCount() const override { return static_cast<int>(bars.size()); }
    std::string GetBarName(int n) const override
    {
        return n >= 0 && n < GetBarCount() ? bars[size_t(n)].first : std::string();
    }
    double GetBarPosition(int n) const override
    {
        return n >= 0 && n < GetBarCount() ? bars[size_t(n)].second : 0.0;
    }
    // An index out of range changes nothing and gives false, whereas GetBarPosition answers 0.0
    // for it, which is also a valid position.
    bool SetBarPosition(int n, double p) override
    {
        if (n < 0 || n >= GetBarCount())
            return false;
        bars[size_t(n)].second = p;
        return true;
    }
    bool HasWaveView() const override { return waveView; }
    double GetCenterPosition() const override { return center; }
    void SetCenterPosition(double p) override { center = p; }

    std::vector<velmora::IMemBus*> buses;  // null entries stand for missing items
    std::vector<std::pair<std::string, double>> bars;
    bool waveView = true;
    double center = 0;
};

} // namespace memtest
