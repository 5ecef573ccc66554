// A document for the search tests: channel transition lists set directly and
// buses whose records and packet items a test writes (a plain bus or a
// decoded one), made through the document's bus factory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc_bus.h"
#include "platform/message_box.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora::findtest {

// One bus record, lasting from pos until the next record begins. Tests must list records by
// ascending pos, as the lookup is a binary search.
struct TestRecord {
    uint32_t pos;
    int64_t value;
    int16_t kind;
};

// One kind of packet field in a decoded bus. The tests give events such as START the width 0 and
// value fields their number of bits.
struct TestItem {
    int kind;
    std::string name;
    int width;
};

// A bus without any decoding. A test fills the public vectors after AddBus has returned, and the
// overrides answer from them directly, so a change takes effect at the next call.
class TestBus : public IDocBus {
public:
    TestBus(CVelmoraDoc& doc, int32_t id) : m_doc(doc), m_id(id) {}
    int32_t GetId() const override { return m_id; }
    void SetGroupRow(CViewItem*) override {}
    void ClearChannels() override { m_channels = 0; }
    void AddChannel(int) override { ++m_channels; }
    int GetChannelCount() const override { return m_channels; }
    void SetColor(uint32_t) override {}
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return kNoTriggerValue; }
    void SetTriggerValue(uint64_t) override {}
    // Reports success and leaves the records alone, so a decode asked for by the document cannot
    // wipe what a test wrote.
    bool Decode() override { return true; }
    int GetRecordCount() const override { return static_cast<int>(records.size()); }
    // An index out of range gives 0, which looks the same as a record at sample 0. Callers that
    // need the difference must check the index.
    uint32_t GetRecordPos(int i) const override { return Valid(i) ? records[static_cast<size_t>(i)].pos : 0; }
    uint32_t GetRecordStartAtPos(uint32_t pos) const override { return GetRecordPos(FindRecordAtPos(pos)); }
    // Finds the last record that begins at or before pos, or -1 when the bus is empty or pos lies
    // before the first record. With records at 0, 10 and 20 and pos 15, the middle one (10) fits
    // and is kept in at, then 20 is too far, and the result is 1.
    int FindRecordAtPos(uint32_t pos) const override
    {
        int lo = 0, hi = GetRecordCount() - 1, at = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (records[static_cast<size_t>(mid)].pos <= pos) {
                at = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return at;
    }
    uint64_t GetValueAtPos(uint32_t pos) const override
    {
        const int i = FindRecordAtPos(pos);
        // A negative value wraps to its 64-bit unsigned form here, while ReadRecord hands it out
        // signed.
        return Valid(i) ? static_cast<uint64_t>(records[static_cast<size_t>(i)].value) : 0;
    }
    uint16_t GetKindAtPos(uint32_t pos) const override
    {
        const int i = FindRecordAtPos(pos);
        return Valid(i) ? static_cast<uint16_t>(records[static_cast<size_t>(i)].kind) : 0;
    }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }
    uint32_t ReadRecord(int i, int64_t& value, int16_t& kind) const override
    {
        // On failure value and kind keep what the caller had in them, so the return value must be
        // checked first.
        if (!Valid(i))
            return 0;
        value = records[static_cast<size_t>(i)].value;
        kind = records[static_cast<size_t>(i)].kind;
        return 1;
    }
    bool FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const override
    {
        // A linear scan in which the first item of that kind wins. The outputs stay untouched if
        // none fits, as for a record kind that a test left out of items.
        for (const TestItem& item : items)
            if (item.kind == kind) {
                colour = 0;
                name = item.name;
                width = item.width;
                return true;
            }
        return false;
    }
    // One flag drives this, HasModule and the module name, so setting protocol is enough to turn a
    // plain bus into a decoded one.
    bool IsProtocolBus() const override { return protocol; }
    bool HasModule() const override { return protocol; }
    bool GetCodeRadix(uint16_t code, int& base) const override
    {
        for (const auto& r : radix)
            if (r.first == code) {
                base = r.second;
                return true;
            }
        return false;
    }
    int GetPacketItemCount() const override { return static_cast<int>(items.size()); }
    bool GetPacketItem(int i, int& kind, uint32_t& colour, std::string& name, int& width) const override
    {
        // Looks an item up by its index in the list, unlike FindPacketItem, which goes by kind.
        if (i < 0 || i >= GetPacketItemCount())
            return false;
        kind = items[static_cast<size_t>(i)].kind;
        colour = 0;
        name = items[static_cast<size_t>(i)].name;
        width = items[static_cast<size_t>(i)].width;
        return true;
    }
    std::string GetModuleName() const override { return protocol ? "testmod" : ""; }

    std::vector<TestRecord> records;
    std::vector<TestItem> items;
    std::vector<std::pair<int, int>> radix;
    bool protocol = false;

private:
    bool Valid(int i) const { return i >= 0 && i < GetRecordCount(); }
    CVelmoraDoc& m_doc;
    int32_t m_id;
    int m_channels = 0;
};

// A document of 32 channels with the five fixed bars and a recorder of message boxes.
class FindDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before a bus is created, as AddBus casts the result to
        // TestBus. The previous one is kept for TearDown.
        m_previousFactory = SetDocBusFactory(
            [](CVelmoraDoc& doc, uint32_t, int32_t id) { return std::make_unique<TestBus>(doc, id); });
        // Messages are recorded instead of shown, and answered with OK so that the calling code
        // goes on. The text and caption of one box share the same index.
        m_previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            captions.push_back(r.caption);
            return plat::IDOK;
        });
        doc = std::make_unique<CVelmoraDoc>();
        doc->GetBars().CreateDefaultBars();
        doc->SetChannelCount(32);
        doc->SetTriggered(false);
        // Gives each test 1000 samples with Ds and Dp at the two ends. The bars must exist by now,
        // because SetLength moves them.
        SetLength(1000);
        doc->SetHasData(true);
    }
    void TearDown() override
    {
        // The document goes first, while the test factory and message handler are still installed.
        // The handler holds a pointer to this fixture and must be replaced before the fixture is
        // destroyed.
        doc.reset();
        plat::SetMessageBoxHandler(m_previousBox);
        SetDocBusFactory(m_previousFactory);
    }
    // Sets length and depth alike and spreads Ds and Dp over the whole record. A test that wants
    // other positions for them must set them after this call.
    void SetLength(uint32_t n)
    {
        doc->SetRecordLength(n);
        doc->SetMemoryDepth(n);
        doc->SetBarPos(3, 0);
        doc->SetBarPos(4, n);
    }
    int32_t AddChannelRow(const char* name, int channel)
    {
        auto row = std::make_unique<CViewItem>(name);
        row->SetChannel(channel);
        row->SetDataChannel(channel);
        // The id is read before the row is moved into the document, because the pointer is null
        // afterwards.
        const int32_t id = row->GetId();
        doc->AppendViewItem(std::move(row));
        return id;
    }
    // A bus row with `channels` members from channel `first`; the bus made for it.
    TestBus* AddBus(const char* name, int channels, int first = 0)
    {
        auto busRow = std::make_unique<CViewItem>(name);
        busRow->SetIsBus(1);
        const int32_t id = busRow->GetId();
        doc->AppendViewItem(std::move(busRow));
        // Each member row carries the id of the bus row, which is how CreateBusesFromRows can tell
        // which channels belong to it. The rows must therefore all be appended before that call.
        for (int i = 0; i < channels; ++i) {
            auto m = std::make_unique<CViewItem>(("M" + std::to_string(first + i)).c_str());
            m->SetChannel(first + i);
            m->SetDataChannel(first + i);
            m->SetBusId(id);
            doc->AppendViewItem(std::move(m));
        }
        doc->CreateBusesFromRows();
        lastBusId = id;
        // The cast holds because the factory from SetUp makes nothing but TestBus objects. The
        // document keeps ownership, so the pointer ends with DeleteAllBuses or with the document.
        return static_cast<TestBus*>(doc->GetBusById(id));
    }
    void ClearBoxes()
    {
        boxes.clear();
        captions.clear();
    }

    std::unique_ptr<CVelmoraDoc> doc;
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
    // The row id of the bus added last, which tests hand to the search as rowId. It is -1 until
    // AddBus has run.
    int32_t lastBusId = -1;

private:
    DocBusFactory m_previousFactory;
    plat::MessageBoxHandler m_previousBox;
};

}  // namespace velmora::findtest
