// A hand-built capture for the packet list: buses of scripted records and a
// protocol module whose packet answers are tables.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture_host.h"
#include "packet_list_model.h"

namespace velmora::testing_packets {

// Feeds a packet list model from plain public fields instead of a decoder and a document. A test
// fills the records and kind sets of a bus, puts the bus's address in the source's list, then
// hands the source to the model, which asks its questions through the overridden interface
// methods. Answers are read from the fields at call time, so a test can change the setup between
// calls. Requests going the other way, such as rebuilds, warnings and new wave centres, are
// counted or stored for the test to check.
struct FakeRecord {
    uint32_t pos;
    int64_t value;
    // The defaults for kind and text let a plain record be written as position and value alone, as
    // FillSteps does.
    uint16_t kind = 0;
    std::string text = {};
};

class FakePacketBus : public IPacketBus {
public:
    std::vector<FakeRecord> records;
    // End of the last record's span, so it has to be set along with the records and be no smaller
    // than the last position.
    uint32_t recordLength = 0;
    bool valid = true, listed = true, protocol = false;
    int channels = 8;
    std::string name = "Bus1(Bus)";
    // Sets of record kinds that script the module's answers; a kind in none of them is shown and
    // is neither start, end nor data.
    std::set<uint16_t> starts, ends, dataKinds, hidden;
    // Left empty, it turns descriptions off: IsDescribeShown and GetItemDescription both return
    // false.
    std::function<bool(uint16_t, std::string&)> describe;
    std::string module = "fakemod";

    bool IsValid() const override { return valid; }
    bool IsInPacketList() const override { return listed; }
    bool IsProtocolBus() const override { return protocol; }
    int GetRecordCount() const override { return static_cast<int>(records.size()); }
    int FindRecordAtPos(uint32_t p) const override
    {
        // Stays -1 when p lies before the first record or there are no records.
        int r = -1;
        // The scan runs to the end and keeps the last match, so records must be in ascending
        // position order. With records at 0, 10 and 20, p = 15 gives index 1; of two records at
        // one position the later wins.
        for (int i = 0; i < GetRecordCount(); ++i)
            if (records[static_cast<size_t>(i)].pos <= p)
                r = i;
        return r;
    }
    // An index out of range, -1 included, throws std::out_of_range through at().
    uint32_t GetRecordPos(int i) const override { return records.at(static_cast<size_t>(i)).pos; }
    int64_t GetRecordValue(int i) const override { return records.at(static_cast<size_t>(i)).value; }
    uint16_t GetRecordKind(int i) const override { return records.at(static_cast<size_t>(i)).kind; }
    uint32_t GetRecordSpan(int i) const override
    {
        // A record lasts until the next one starts, and the last until recordLength: records at 0
        // and 100 with length 250 span 100 and 150.
        const uint32_t end = i + 1 < GetRecordCount() ? records[static_cast<size_t>(i) + 1].pos : recordLength;
        return end - records.at(static_cast<size_t>(i)).pos;
    }
    int GetChannelCount() const override { return channels; }
    std::string GetDisplayName() const override { return name; }
    bool FindPacketItem(int kind, uint32_t& colour, std::string& n, int& width) const override
    {
        colour = 0x123456;
        // The prefix differs from the "C" of GetPacketItemCaption, so a test can tell which call
        // supplied a text: kind 11 gives "K11" here and "C11" there.
        n = "K" + std::to_string(kind);
        width = 8;
        return true;
    }
    std::string GetRecordText(int i) const override { return records.at(static_cast<size_t>(i)).text; }
    bool GetKindRadix(int, int&) const override { return false; }
    bool OverridesRadix() const override { return false; }
    std::string GetModuleName() const override { return module; }
    bool IsPacketStart(uint16_t k) override { return starts.count(k) > 0; }
    bool IsPacketEnd(uint16_t k) override { return ends.count(k) > 0; }
    bool IsDescribeShown() override { return static_cast<bool>(describe); }
    bool GetItemDescription(uint16_t k, std::string& t) override { return describe && describe(k, t); }
    bool IsPacketItemShown(uint16_t k) override { return hidden.count(k) == 0; }
    bool GetPacketItemCaption(uint16_t k, std::string& t) override
    {
        t = "C" + std::to_string(k);
        return true;
    }
    int IsDataKind(uint16_t k) override { return dataKinds.count(k) ? 1 : 0; }
    // Gives each kind its own colour, distinct from the fixed one in FindPacketItem: kind 11 gives
    // 0x10B.
    uint32_t GetPacketItemColor(uint16_t k) override { return 0x100 + k; }
    void SetInPacketList(bool on) override { listed = on; }
};

// A waveform view that records where it was sent.
class RecordingWaveView : public IWaveViewOps {
public:
    double center = 0, half = 100;
    std::vector<double> centres;
    double GetCenterPosition() const override { return center; }
    bool SetCenterPosition(double p) override
    {
        // Logged even when the position is unchanged, so the list's size is the number of moves
        // requested.
        centres.push_back(p);
        center = p;
        return true;
    }
    double GetHalfScreenSamples() const override { return half; }
};

class FakePacketSource : public IPacketListSource {
public:
    // Not owned: the buses must outlive the source's use, and the same holds for the views.
    std::vector<FakePacketBus*> buses;
    // Bar 4 starts at the default recordLength; a test that changes one sets the other itself, as
    // they are not linked.
    double bars[5] = {0, 0, 0, 0, 1000};
    uint32_t recordLength = 1000;
    bool decoding = false, running = false, useDsDp = true, showBar = false;
    bool unknown = false;
    uint32_t unknownSize = 0;
    double period = 1e-6;
    bool pageMode = true;
    int runPages = 1, runDelay = 0, percent = 50;
    PacketListSettings settings;
    std::vector<std::pair<uint32_t, uint32_t>> gaps;  // start, length
    std::vector<IWaveViewOps*> views;

    bool IsDecoding() const override { return decoding; }
    bool IsRunning() const override { return running; }
    int GetBusCount() const override { return static_cast<int>(buses.size()); }
    IPacketBus* GetBus(int i) override { return buses.at(static_cast<size_t>(i)); }
    double GetBarPosition(int bar) const override { return bars[bar]; }
    bool HasUnknownSamples() const override { return unknown; }
    uint32_t GetUnknownSize() const override { return unknownSize; }
    uint32_t GetRecordLength() const override { return recordLength; }
    double GetSamplePeriod() const override { return period; }
    bool UseDsDp() const override { return useDsDp; }
    bool IsFilterBarShown() const override { return showBar; }
    bool FindGapLength(uint32_t p, uint32_t& length) const override
    {
        for (auto [s, l] : gaps)
            if (p >= s && p <= s + l) {
                length = l;
                return true;
            }
        return false;
    }
    bool IsRunTriggerPageMode() const override { return pageMode; }
    int GetRunTriggerPage() const override { return runPages; }
    int GetRunTriggerDelay() const override { return runDelay; }
    int GetTriggerPercent() const override { return percent; }
    PacketListSettings GetPacketSettings() const override { return settings; }
    // Stored settings come back from the next GetPacketSettings, so changes made by the model
    // persist as in a document.
    void SetPacketSettings(const PacketListSettings& s) override { settings = s; }
    std::vector<IWaveViewOps*> GetWaveViews() const override { return views; }

    // What the list's settings, export and plug-in buttons asked.
    double frequency = 1e6;
    uint32_t sampleCount = 1000;
    bool compression = false, hasData = true;
    int rebuilds = 0, busy = 0;
    // Hints are kept in call order, so a test can check the sequence as well as the number of
    // updates.
    std::vector<int> hints;
    std::vector<std::string> warnings;
    double GetSamplingFrequency() const override { return frequency; }
    void RebuildBuses() override { ++rebuilds; }
    void UpdateViews(int hint) override { hints.push_back(hint); }
    void ShowWarningText(const std::string& text) override { warnings.push_back(text); }
    bool HasWaveData() const override { return hasData; }
    uint32_t GetSampleCount() const override { return sampleCount; }
    bool IsCompressionOn() const override { return compression; }
    void ShowBusyIndicator() override { ++busy; }
};

// A plain bus whose value changes every `span` samples from 0 up to length.
inline void FillSteps(FakePacketBus& bus, uint32_t span, uint32_t length, int64_t first = 0)
{
    // Gives the last step its end: span 10 and length 25 make records at 0, 10 and 20, the last
    // spanning 5.
    bus.recordLength = length;
    int64_t v = first;
    // The span must be above zero or the loop never advances. Records are appended, so a bus that
    // is reused has to be emptied first.
    for (uint32_t p = 0; p < length; p += span)
        bus.records.push_back({p, v++});
}

}  // namespace velmora::testing_packets
