// Synthetic capture documents for the listing tests: channel rows with
// transition lists filled directly, one bus with fixed records, and a
// throw-away profile.
#pragma once
#include "doc_bus.h"
#include "list_bus_source.h"
#include "temp_profile.h"
#include "velmora_doc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace listtest {

// A bus whose records are given: record i covers [starts[i], starts[i+1]).
class FakeDocBus : public velmora::IDocBus {
public:
    // Records have to be listed in ascending start order, since a lookup takes the highest index
    // whose start is at or before the position. The last record has no end of its own.
    struct Rec {
        uint32_t start;
        uint64_t value;
        uint16_t kind;
        std::string text;
    };
    explicit FakeDocBus(int32_t id) : m_id(id) {}
    std::vector<Rec> recs;
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(velmora::CViewItem*) override {}
    // Channels are just counted here; the numbers passed to AddChannel are dropped.
    void ClearChannels() override { m_channels = 0; }
    void AddChannel(int) override { ++m_channels; }
    int GetChannelCount() const override { return m_channels; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return kNoTriggerValue; }
    void SetTriggerValue(uint64_t) override {}
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(recs.size()); }
    // An index outside the list gives 0, the same answer as a record that starts at sample 0.
    // GetRecordStartAtPos passes on the -1 of a failed lookup and so ends at 0 too.
    uint32_t GetRecordPos(int i) const override { return i >= 0 && i < GetRecordCount() ? recs[i].start : 0; }
    uint32_t GetRecordStartAtPos(uint32_t pos) const override { return GetRecordPos(FindRecordAtPos(pos)); }
    // With starts 0, 10 and 25, position 12 gives record 1 and position 400 gives record 2. An
    // empty list or a position before the first start gives -1.
    int FindRecordAtPos(uint32_t pos) const override
    {
        int found = -1;
        for (int i = 0; i < GetRecordCount(); ++i)
            if (recs[i].start <= pos)
                found = i;
        return found;
    }
    uint64_t GetValueAtPos(uint32_t pos) const override
    {
        const int i = FindRecordAtPos(pos);
        return i < 0 ? 0 : recs[i].value;
    }
    uint16_t GetKindAtPos(uint32_t pos) const override
    {
        const int i = FindRecordAtPos(pos);
        return i < 0 ? 0 : recs[i].kind;
    }
    uint32_t GetRecordColor(int) const override { return 0; }
    // On a bad index the caller's text is left as it was.
    bool GetRecordText(int i, std::string& text) const override
    {
        if (i < 0 || i >= GetRecordCount())
            return false;
        text = recs[i].text;
        return true;
    }

private:
    int32_t m_id;
    int m_channels = 0;
};

// Field names, widths and bases by kind.
class FakeFields : public velmora::IListBusFields {
public:
    struct Kind {
        std::string name;
        int bits;
        int base;  // 0: none listed
    };
    std::map<int, Kind> kinds;
    int GetPacketItemCount(int) const override { return static_cast<int>(kinds.size()); }
    // i counts the kinds in ascending order, as the map keeps them. It must lie below
    // GetPacketItemCount, because the iterator is advanced and read without a range check.
    bool GetPacketItem(int, int i, int& kind, std::string& name, int& bits) const override
    {
        auto it = kinds.begin();
        std::advance(it, i);
        kind = it->first;
        name = it->second.name;
        bits = it->second.bits;
        return true;
    }
    bool GetPacketInfo(int, int16_t kind, std::string& name, int& bits) const override
    {
        auto it = kinds.find(kind);
        if (it == kinds.end())
            return false;
        name = it->second.name;
        bits = it->second.bits;
        return true;
    }
    // A kind with base 0 is answered like an unknown one: false, with base left unwritten.
    bool GetCodeCategory(int, int16_t kind, int& base) const override
    {
        auto it = kinds.find(kind);
        if (it == kinds.end() || it->second.base == 0)
            return false;
        base = it->second.base;
        return true;
    }
};

// Bus members take the ids 901 to 904 and channel rows count up from 1, so the ids stay distinct
// up to 899 channel rows.
constexpr int32_t kBusId = 900;

// A record of `length` samples with `channels` channel rows ("A0"...); channel c toggles every
// 2^c samples (a counter). With a bus: a row "Bus" of four member rows (data channels 0..3).
inline std::unique_ptr<velmora::CVelmoraDoc> MakeDoc(uint32_t length, int channels, FakeDocBus** busOut = nullptr)
{
    using namespace velmora;
    auto doc = std::make_unique<CVelmoraDoc>();
    doc->m_dSamplingFrequency = 1e6;
    doc->m_dSamplePeriod = 1e-6;
    doc->SetRecordLength(length);
    doc->SetMemoryDepth(length);
    // At least eight channels, so that the members' data channels 0 to 3 exist even when fewer
    // channel rows are asked for. Only channels with a row of their own get transitions below.
    doc->SetChannelCount(std::max(channels, 8));
    doc->GetBars().CreateDefaultBars();
    doc->GetBars().SetBarPosition(0, length / 2);
    doc->GetBars().SetBarPosition(4, length);
    doc->GetParam().SetTriggerPercent(50);
    for (int c = 0; c < channels; ++c) {
        auto row = std::make_unique<CViewItem>(DefaultRowName(c).c_str());
        row->SetId(c + 1);
        row->SetChannel(c % 32);
        row->SetDataChannel(c);
        doc->AppendViewItem(std::move(row));
        auto* list = doc->GetTransitionList(c);
        // Channel 2 of a record of 10 gets 0, 4 and 8; the record's start is an entry too. The cap
        // at 20 keeps the shift inside 32 bits, so channels above 20 share one period.
        const uint32_t period = 1u << std::min(c, 20);
        for (uint32_t p = 0; p < length; p += period)
            list->push_back(p);
    }
    if (busOut) {
        auto bus = std::make_unique<CViewItem>("Bus");
        bus->SetId(kBusId);
        bus->SetIsBus(1);
        bus->SetExpanded(0);
        doc->AppendViewItem(std::move(bus));
        for (int m = 0; m < 4; ++m) {
            auto member = std::make_unique<CViewItem>(("M" + std::to_string(m)).c_str());
            member->SetId(kBusId + 1 + m);
            member->SetBusId(kBusId);
            member->SetChannel(m);
            member->SetDataChannel(m);
            doc->AppendViewItem(std::move(member));
        }
        // The caller's pointer is taken before ownership moves through the factory; it is for
        // filling in records and must not be deleted.
        auto fake = std::make_unique<FakeDocBus>(kBusId);
        *busOut = fake.get();
        // The factory can hand the fake over once, as the pointer is null after the move; one bus
        // row above matches that. It refers to a local, so the previous factory is put back before
        // the block ends.
        DocBusFactory old = SetDocBusFactory([&fake](CVelmoraDoc&, uint32_t, int32_t) {
            return std::unique_ptr<IDocBus>(std::move(fake));
        });
        doc->CreateBusesFromRows();
        SetDocBusFactory(old);
    }
    doc->SetHasData(true);
    return doc;
}

}  // namespace listtest
