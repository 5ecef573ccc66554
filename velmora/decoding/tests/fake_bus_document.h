// A hand-built capture for bus item tests: transition lists, raw sample
// bytes, rows and the capture settings a bus item asks for.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "bus_item_document.h"

// A test fills the public fields, and the interface's getters answer from them at each call
// without caching, so a change between two calls takes effect at once. Channels, markers and rows
// that were not set up give neutral answers such as an empty list, false or -1. Through the
// interface only ClearRowChart changes the data.
class FakeBusDocument : public IBusItemDocument {
public:
    struct Row {
        std::string name;
        // Stays -1 for a bus row, which has members but no channel of its own.
        int channel = -1;
        std::vector<int32_t> children;
        // Starts true and is cleared by ClearRowChart, so a test can tell whether the chart of a
        // row was cleared.
        bool chart = true;
    };

    uint32_t recordLength = 0;
    uint32_t sampleCount = 0;
    double frequency = 1e6;
    bool hasUnknown = false;
    uint32_t unknownSize = 0;
    std::map<int, std::vector<uint32_t>> transitions;
    std::vector<uint8_t> raw;
    std::map<int, bool> inverted;
    bool channelStack = false;
    int noiseFilter = 0;
    bool compression = false;
    int compressionType = 0;
    bool filterOn = false, filterBarShown = false;
    int filterBarStyle = 0;
    uint32_t filterBarWidth = 0;
    std::map<uint32_t, uint32_t> markers;
    bool triggerModule = false;
    int triggerModuleIn = -1;
    bool widthFilter = false;
    uint32_t widthFilterSamples = 0;
    std::map<int32_t, Row> rows;
    int valueFormat = 1;
    int language = 0;
    int32_t fileVersion = 31100;
    bool decodeRange = false;
    double bars[5] = {};
    // Only a pointer handed on by GetModuleManager; the test keeps ownership, and it is null
    // unless set.
    CBusModuleManager* manager = nullptr;

    // A bus row with member channel rows (ids busId+1+i) on the given channels.
    void AddBus(int32_t busId, const std::string& name, const std::vector<int>& channels)
    {
        Row bus{name, -1, {}, true};
        for (size_t i = 0; i < channels.size(); ++i) {
            // Bus 10 on channels {3, 5} gets rows 11 "CH3" and 12 "CH5". Existing rows with these
            // ids are overwritten, so leave enough room between the ids of two buses.
            const int32_t id = busId + 1 + static_cast<int32_t>(i);
            rows[id] = Row{"CH" + std::to_string(channels[i]), channels[i], {}, true};
            bus.children.push_back(id);
        }
        // Stored last because this copies the row, and its child list has to be complete by then.
        rows[busId] = bus;
    }

    uint32_t GetRecordLength() const override { return recordLength; }
    uint32_t GetSampleCount() const override { return sampleCount; }
    double GetSamplingFrequency() const override { return frequency; }
    bool HasUnknowSamples() const override { return hasUnknown; }
    uint32_t GetUnknowSize() const override { return unknownSize; }
    BusTransitionList GetChannelAry(int channel) const override
    {
        auto it = transitions.find(channel);
        if (it == transitions.end())
            return {};
        // Passes the vector's own data pointer, so do not change this channel's transitions while
        // a caller still reads through it.
        return {it->second.data(), static_cast<int32_t>(it->second.size())};
    }
    // Reading past the end gives 0, so a test may supply fewer raw bytes than the record length
    // implies.
    uint8_t GetRawSampleByte(uint64_t offset) const override { return offset < raw.size() ? raw[offset] : 0; }
    bool IsChannelInverted(int channel) const override
    {
        auto it = inverted.find(channel);
        return it != inverted.end() && it->second;
    }
    bool IsChannelStack() const override { return channelStack; }
    int GetNoiseFilter() const override { return noiseFilter; }
    bool IsCompressionOn() const override { return compression; }
    int GetCompressionType() const override { return compressionType; }
    bool IsFilterOn() const override { return filterOn; }
    bool IsFilterBarShown() const override { return filterBarShown; }
    int GetFilterBarStyle() const override { return filterBarStyle; }
    uint32_t GetFilterBarWidth() const override { return filterBarWidth; }
    bool FindInsertMarker(uint32_t sample, uint32_t& gap) const override
    {
        // Matches the exact sample only; when there is no marker, gap keeps the caller's value.
        auto it = markers.find(sample);
        if (it == markers.end())
            return false;
        gap = it->second;
        return true;
    }
    bool IsTriggerModuleActive() const override { return triggerModule; }
    int GetTriggerModuleInChannel() const override { return triggerModuleIn; }
    bool IsWidthFilterOn() const override { return widthFilter; }
    uint32_t GetWidthFilter() const override { return widthFilterSamples; }
    bool HasRow(int32_t id) const override { return rows.count(id) != 0; }
    // Uses at() because operator[] is not available on a const map; the HasRow check keeps it from
    // throwing for an unknown id.
    std::string GetRowName(int32_t id) const override { return HasRow(id) ? rows.at(id).name : std::string(); }
    int GetRowChannel(int32_t id) const override { return HasRow(id) ? rows.at(id).channel : -1; }
    int32_t GetChildRowId(int32_t group, int n) const override
    {
        // An unknown group and an index outside the list both give -1, so a caller can count n
        // upwards until it gets -1.
        if (!HasRow(group) || n < 0 || n >= static_cast<int>(rows.at(group).children.size()))
            return -1;
        return rows.at(group).children[static_cast<size_t>(n)];
    }
    void ClearRowChart(int32_t id) override
    {
        // Without this check operator[] would create an empty row for an unknown id, and HasRow
        // would then report it.
        if (HasRow(id))
            rows[id].chart = false;
    }
    int GetValueFormat() const override { return valueFormat; }
    std::string ValueToSignMagnitudeText(int32_t value, int width) const override
    {
        const uint32_t u = static_cast<uint32_t>(value);
        // The top bit of the given width is the sign. From 32 bits up the mask is fixed, as
        // shifting a 32-bit value by 32 or more is undefined; width must be at least 1.
        const uint32_t top = width < 32 ? (1u << (width - 1)) : 0x80000000u;
        // Keeps the bits below the sign and drops those above the width. With width 8, 0x85 has
        // magnitude 5 and gives "-5", while 0x80 gives "-0".
        const uint32_t magnitude = u & (top - 1);
        return (u & top) ? "-" + std::to_string(magnitude) : std::to_string(magnitude);
    }
    int GetLanguage() const override { return language; }
    int32_t GetFileVersion() const override { return fileVersion; }
    bool IsDecodeRangeOn() const override { return decodeRange; }
    double GetBarPosition(int bar) const override { return bar >= 0 && bar < 5 ? bars[bar] : 0.0; }
    CBusModuleManager* GetModuleManager() override { return manager; }
};
