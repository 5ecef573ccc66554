// A small capture document for the waveform window's pane tests: a
// throw-away profile, a unit host that records trigger states, plain buses
// and rows built from a list of channels and bus groups.
#pragma once
#include "doc_bus.h"
#include "doc_host.h"
#include "host_stubs.h"
#include "temp_profile.h"
#include "velmora_doc.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace panetest {

using namespace velmora;

class FakeHost : public velmora_test::WithoutProgram<> {
public:
    const CDeviceIdentity& GetIdentity() const override { return identity; }
    const CModelOptions& GetModelOptions() const override { return options; }
    bool IsUnitConnected() const override { return false; }
    void SetChannelTriggerState(int channel, int condition) override { states.emplace_back(channel, condition); }

    CDeviceIdentity identity;
    CModelOptions options;
    std::vector<std::pair<int, int>> states;
};

// Model options loaded from an option image with the given feature switches.
inline CModelOptions MakeOptions(std::initializer_list<std::pair<int, int>> switches)
{
    std::vector<uint8_t> image(kModelOptionFileSize, 0);
    const size_t at = 4 + 4 + 2 + 8 * 4;
    for (auto [i, v] : switches)
        for (int b = 0; b < 4; ++b)
            image[at + static_cast<size_t>(i) * 4 + static_cast<size_t>(b)] =
                static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
    CModelOptions options;
    options.ReadImage(image.data(), image.size());
    options.SetLoaded(true);
    return options;
}

// A bus that only keeps its members and trigger value.
class FakeBus : public IDocBus {
public:
    explicit FakeBus(int32_t id) : m_id(id) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(CViewItem*) override {}
    void ClearChannels() override { m_channels.clear(); }
    void AddChannel(int c) override { m_channels.push_back(c); }
    int GetChannelCount() const override { return static_cast<int>(m_channels.size()); }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return m_trigger; }
    void SetTriggerValue(uint64_t v) override { m_trigger = v; }
    bool Decode() override { return true; }
    int GetRecordCount() const override { return 0; }
    uint32_t GetRecordPos(int) const override { return 0; }
    uint32_t GetRecordStartAtPos(uint32_t) const override { return 0; }
    int FindRecordAtPos(uint32_t) const override { return -1; }
    uint64_t GetValueAtPos(uint32_t) const override { return 0; }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }

private:
    int32_t m_id;
    std::vector<int> m_channels;
    uint64_t m_trigger = kNoTriggerValue;
};

struct PaneDocFixture {
    TempProfile profile{"velmora_panes"};
    FakeHost host;
    IDocumentHost* previousHost = nullptr;
    DocBusFactory previousFactory;
    std::unique_ptr<CVelmoraDoc> doc;

    PaneDocFixture()
    {
        previousHost = SetDocumentHost(&host);
        previousFactory = SetDocBusFactory(
            [](CVelmoraDoc&, uint32_t, int32_t id) -> std::unique_ptr<IDocBus> { return std::make_unique<FakeBus>(id); });
        doc = std::make_unique<CVelmoraDoc>();
        doc->SetChannelCount(8);
        doc->SetActiveChannelCount(8);
    }
    ~PaneDocFixture()
    {
        doc.reset();
        SetDocBusFactory(previousFactory);
        SetDocumentHost(previousHost);
    }

    // Appends a channel row of a unit channel; gives its index.
    int AddChannel(int channel, int32_t busId = -1)
    {
        auto row = std::make_unique<CViewItem>(("CH" + std::to_string(channel)).c_str());
        row->SetChannel(channel);
        row->SetDataChannel(channel);
        row->SetBusId(busId);
        doc->AppendViewItem(std::move(row));
        return doc->GetViewItemCount() - 1;
    }
    // Appends a bus row and member rows of the channels; gives the bus row's index.
    int AddBus(const std::vector<int>& channels)
    {
        auto row = std::make_unique<CViewItem>("BUS");
        row->SetIsBus(1);
        const int32_t id = row->GetId();
        doc->AppendViewItem(std::move(row));
        const int index = doc->GetViewItemCount() - 1;
        for (int c : channels)
            AddChannel(c, id);
        doc->CreateBusesFromRows();
        return index;
    }
    // Rows for channels 0..n-1, current row 0.
    void AddChannels(int n)
    {
        for (int c = 0; c < n; ++c)
            AddChannel(c);
        doc->SetCurrentRow(0);
    }
};

}  // namespace panetest
