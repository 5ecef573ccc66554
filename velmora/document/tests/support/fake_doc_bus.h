// A bus of the document that records what is done to it, with the answers a
// test gives it (protocol bus, module view, radix of a field code).
#pragma once
#include "doc_bus.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora_test {

class FakeBus : public velmora::IDocBus {
public:
    explicit FakeBus(int32_t id) : m_id(id) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(velmora::CViewItem* row) override { groupRow = row; }
    void ClearChannels() override
    {
        mask = 0;
        channels.clear();
    }
    void AddChannel(int d) override
    {
        // The mask folds channels onto 32 bits while the list keeps the full number: channel 40
        // sets bit 8 and is stored as 40. Adding a channel twice leaves the mask alone but counts
        // twice.
        mask |= 1u << (d % 32);
        channels.push_back(d);
    }
    int GetChannelCount() const override { return static_cast<int>(channels.size()); }
    void SetColor(uint32_t c) override { color = c; }
    void SetValid(bool v) override { valid = v; }
    uint64_t GetTriggerValue() const override { return trigger; }
    void SetTriggerValue(uint64_t v) override { trigger = v; }
    bool Decode() override
    {
        ++decodes;
        return true;
    }
    int GetRecordCount() const override { return static_cast<int>(starts.size()); }
    // The index is not checked, so it must lie from 0 to GetRecordCount() - 1; a test fills starts
    // to create records.
    uint32_t GetRecordPos(int i) const override { return starts[static_cast<size_t>(i)]; }
    uint32_t GetRecordStartAtPos(uint32_t) const override { return 0; }
    int FindRecordAtPos(uint32_t) const override { return 0; }
    uint64_t GetValueAtPos(uint32_t) const override { return 0; }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }

    bool IsProtocolBus() const override { return protocol; }
    bool AreChannelsBelow(int limit) override
    {
        // The limit itself is accepted and the channel is taken modulo 32: with limit 7, channels
        // 7 and 39 pass and 8 fails. A bus without channels passes.
        for (int c : channels)
            if (c % 32 > limit)
                return false;
        return true;
    }
    bool GetCodeRadix(uint16_t code, int& base) const override
    {
        const auto it = radix.find(code);
        // For an unknown code, base keeps the caller's value.
        if (it == radix.end())
            return false;
        base = it->second;
        return true;
    }
    bool HasModuleView() const override { return moduleView; }
    bool ShowModuleView(uint32_t start, uint32_t end, void*) override
    {
        // The range is recorded even when moduleView is false, so views shows the attempt and not
        // that a view opened.
        views.push_back({start, end});
        return moduleView;
    }

    int32_t m_id;
    velmora::CViewItem* groupRow = nullptr;
    uint32_t mask = 0;
    std::vector<int> channels;
    uint32_t color = 0;
    bool valid = false;
    // Starts non-zero, so a test can tell a trigger value set to 0 from one never set.
    uint64_t trigger = 0x1234;
    int decodes = 0;
    std::vector<uint32_t> starts;
    bool protocol = false;
    bool moduleView = false;
    std::map<uint16_t, int> radix;
    struct ViewRange {
        uint32_t start, end;
        bool operator==(const ViewRange&) const = default;
    };
    std::vector<ViewRange> views;
};

} // namespace velmora_test
