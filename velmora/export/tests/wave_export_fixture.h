// A tiny capture for the waveform export tests: 40 samples with a three-sample
// invalid lead-in, a free channel, a plain bus of two member channels and a
// protocol bus (one member channel) whose records include a kind without a value.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "doc_bus.h"
#include "doc_host.h"
#include "known_model_host.h"
#include "param_class.h"
#include "velmora_doc.h"
#include "view_item.h"
#include "wave_export.h"

namespace wave_export_test {

using namespace velmora;

// A bus whose records and field kinds a test lists.
class TableBus : public IDocBus {
public:
    // A record holds from its position up to the position of the next one; the last holds to the
    // end of the capture.
    struct Record {
        uint32_t pos;
        uint64_t value;
        uint16_t kind;
        std::string text;
    };
    // What a record kind is called and how many bits its value has. Width 0 marks a kind without a
    // value, such as Start.
    struct Item {
        std::string name;
        int width;
    };
    TableBus(int32_t id, bool protocol) : m_id(id), m_protocol(protocol) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(CViewItem*) override {}
    void ClearChannels() override {}
    void AddChannel(int) override {}
    int GetChannelCount() const override { return 0; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return 0; }
    void SetTriggerValue(uint64_t) override {}
    // Nothing is decoded, so the records a test has listed stay as they are.
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(records.size()); }
    uint32_t GetRecordPos(int i) const override
    {
        return i >= 0 && i < GetRecordCount() ? records[static_cast<size_t>(i)].pos : 0;
    }
    // Before the first record the index is -1, which GetRecordPos turns into 0.
    uint32_t GetRecordStartAtPos(uint32_t pos) const override { return GetRecordPos(FindRecordAtPos(pos)); }
    // Finds the last record that starts at or before the position, or -1 if there is none. The
    // scan stops at the first later record, so the list must be in ascending order. With records
    // at 0, 8 and 14, position 13 gives index 1.
    int FindRecordAtPos(uint32_t pos) const override
    {
        int found = -1;
        for (size_t i = 0; i < records.size() && records[i].pos <= pos; ++i)
            found = static_cast<int>(i);
        return found;
    }
    uint64_t GetValueAtPos(uint32_t pos) const override
    {
        // A position without a record reads as 0, which can't be told apart from a real value of
        // 0.
        const int i = FindRecordAtPos(pos);
        return i < 0 ? 0 : records[static_cast<size_t>(i)].value;
    }
    uint16_t GetKindAtPos(uint32_t pos) const override
    {
        const int i = FindRecordAtPos(pos);
        return i < 0 ? 0 : records[static_cast<size_t>(i)].kind;
    }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int i, std::string& text) const override
    {
        if (i < 0 || i >= GetRecordCount())
            return false;
        text = records[static_cast<size_t>(i)].text;
        return true;
    }
    bool FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const override
    {
        // An unknown kind returns false and leaves the three outputs untouched.
        const auto it = items.find(kind);
        if (it == items.end())
            return false;
        colour = 0;
        name = it->second.name;
        width = it->second.width;
        return true;
    }
    bool IsProtocolBus() const override { return m_protocol; }
    bool HasModule() const override { return m_protocol; }

    // Open to the tests, which may change names or values between two writes; keep the positions
    // ascending.
    std::vector<Record> records;
    std::map<int, Item> items;

private:
    int32_t m_id;
    bool m_protocol;
};

// Owns the host and the document. The row and bus pointers are borrowed from the document and are
// valid just as long as it lives. The host is declared before the document, so it is also
// destroyed after it.
struct Capture {
    velmora_test::KnownModelHost host;
    std::unique_ptr<CVelmoraDoc> doc;
    CViewItem* free = nullptr;
    CViewItem* plain = nullptr;
    CViewItem* protocol = nullptr;
    TableBus* plainBus = nullptr;
    TableBus* protocolBus = nullptr;

    Capture()
    {
        // The host is registered before the document is built, so that it is in place during
        // construction.
        SetDocumentHost(&host);
        doc = std::make_unique<CVelmoraDoc>();
        doc->SetChannelCount(32);
        free = AddChannel("A0", 0, -1);
        plain = AddBusRow("PB");
        AddChannel("P0", 1, plain->GetId());
        AddChannel("P1", 2, plain->GetId());
        protocol = AddBusRow("UB");
        AddChannel("U", 3, protocol->GetId());
        // Sample positions where each channel changes level. P0 changes at 12 and 25 and P1 at 16,
        // which matches the plain bus records below: value 1 from 12, 3 from 16 and 2 from 25,
        // with P0 as bit 0. Change both together.
        doc->GetChannelAry(0) = {0, 5, 9, 20, 21, 30};
        doc->GetChannelAry(1) = {0, 0, 12, 25};
        doc->GetChannelAry(2) = {0, 0, 16};
        doc->GetChannelAry(3) = {0, 10, 11, 33};

        auto pb = std::make_unique<TableBus>(plain->GetId(), false);
        pb->records = {{0, 0, 0, ""}, {12, 1, 0, ""}, {16, 3, 0, ""}, {25, 2, 0, ""}};
        // Taken before the move: ownership passes to the document, but the object keeps its
        // address.
        plainBus = pb.get();
        doc->InsertBusInRowOrder(plain, std::move(pb));
        auto ub = std::make_unique<TableBus>(protocol->GetId(), true);
        ub->items = {{1, {"Idle", 0}}, {3000, {"Start", 0}}, {4000, {"Data", 8}}};
        // 0x22 is the double quote, which has no character text, and the equal records at 31 and
        // 35 test the merging of neighbours.
        ub->records = {{0, 0, 1, ""},         {8, 0, 3000, ""},     {14, 0x41, 4000, ""}, {22, 0x22, 4000, ""},
                       {28, 0, 3000, ""},     {31, 0x41, 4000, ""}, {35, 0x41, 4000, ""}};
        protocolBus = ub.get();
        doc->InsertBusInRowOrder(protocol, std::move(ub));

        doc->SetMemoryDepth(40);
        doc->SetRecordLength(40);
        // At 1 MHz one sample lasts 1 us, so sample counts and times in us have the same number.
        doc->m_dSamplingFrequency = 1e6;
        doc->m_dSamplePeriod = 1e-6;
        doc->SetSamplePeriod(1e-6);
        doc->SetHasUnknowSamples(true);
        // Positions 0 to 2 are the invalid lead-in.
        doc->SetUnknowSize(3);
        doc->SetHasData(true);
        doc->GetBars().CreateDefaultBars();
        doc->GetParam().SetTriggerPageMode(false);
        doc->GetParam().SetTriggerDelay(0);
        // Copies the settings made above as those of the last run, so it has to follow them.
        doc->GetParam().TakeRunCopies();
        // Bar 0 is the trigger, 1 is A and 2 is B. They must exist before they can be placed.
        doc->SetBarPos(0, 19);
        doc->SetBarPos(1, 5);
        doc->SetBarPos(2, 30);
    }
    ~Capture()
    {
        // The document goes first, while its host is still registered.
        doc.reset();
        SetDocumentHost(nullptr);
    }
    CViewItem* AddChannel(const char* name, int channel, int32_t busId)
    {
        auto row = std::make_unique<CViewItem>(name);
        row->SetChannel(channel);
        row->SetDataChannel(channel);
        row->SetBusId(busId);
        CViewItem* r = row.get();
        doc->InsertViewItem(doc->GetViewItemCount(), std::move(row));
        return r;
    }
    CViewItem* AddBusRow(const char* name)
    {
        auto row = std::make_unique<CViewItem>(name);
        row->SetIsBus(1);
        // A bus row has no channel of its own, hence -1 in both channel fields; members refer to
        // it by its id.
        row->SetChannel(-1);
        row->SetDataChannel(-1);
        CViewItem* r = row.get();
        doc->InsertViewItem(doc->GetViewItemCount(), std::move(row));
        return r;
    }
    // A request over the whole record with both buses chosen.
    CExportRequest Request() const
    {
        // Fields not set here keep their defaults. The three bus lists run in parallel, one entry
        // per bus, so they must stay the same length and order. The request borrows the document
        // and must not outlive this capture.
        CExportRequest r;
        r.document = doc.get();
        r.hasWaveData = 1;
        r.recordLength = 40;
        r.start = 0;
        r.end = 40;
        r.busRows = {plain, protocol};
        r.busIds = {plain->GetId(), protocol->GetId()};
        r.busSelected = {1, 1};
        return r;
    }
};

}  // namespace wave_export_test
