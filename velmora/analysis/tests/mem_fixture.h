// A Memory Analyzer model over stand-in buses, with the message boxes recorded.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mem_analyzer.h"
#include "mem_fakes.h"
#include "platform/message_box.h"

namespace memtest {

using namespace velmora;

// Field kinds of the stand-in buses.
inline constexpr int16_t kStart = 3000, kRead = 3001, kWrite = 3002, kStop = 3007, kAddr = 4000, kData = 4001,
                         kAddr2 = 4002, kAddr3 = 4003, kAddr4 = 4004, kAddr5 = 4005;

class MemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            EXPECT_EQ(r.caption, "Vexora Logic Analyzer");
            return plat::IDOK;
        });
        model.SetDocument(&doc);
        model.SetRedrawHandler([this] { ++redraws; });
    }
    void TearDown() override { plat::SetMessageBoxHandler(m_previous); }

    // A plain bus: start, address, read, write and data kinds given directly, 8-bit data.
    FakeMemBus& PlainBus(int addressWidth)
    {
        FakeMemBus& b = NewBus();
        b.widths = {{kAddr, addressWidth}, {kData, 8}};
        return b;
    }
    // A kind-list bus of a type: start 3000, read 3001, write 3002, the address kinds, data kinds.
    FakeMemBus& ListBus(int type, std::vector<uint32_t> address, int addressModeAnswer,
                        std::vector<uint32_t> data = {uint32_t(kData)})
    {
        FakeMemBus& b = NewBus();
        b.kindLists = true;
        b.busType = type;
        b.lists[0] = {uint32_t(kStart)};
        b.lists[1] = std::move(address);
        b.lists[2] = {uint32_t(kRead)};
        b.lists[3] = {uint32_t(kWrite)};
        b.lists[4] = std::move(data);
        b.addressModeAnswer = addressModeAnswer;
        b.widths = {{kData, 8}, {kAddr, 8}, {kAddr2, 8}, {kAddr3, 8}, {kAddr4, 8}, {kAddr5, 32}};
        b.names = {{kAddr, "Address"}, {kAddr2, "Reg"}};
        return b;
    }
    FakeMemBus& NewBus()
    {
        buses.emplace_back();
        doc.buses.push_back(&buses.back());
        return buses.back();
    }
    // Collect and build; both must succeed.
    void Build()
    {
        ASSERT_TRUE(model.CollectBuses());
        ASSERT_TRUE(model.BuildTables());
    }
    CMemGroupTable& Table(size_t i = 0) { return *model.BusTables().at(i); }
    // Row kinds and labels: "C:caption", "G:gap", "D:first address label".
    static std::vector<std::string> Layout(const CMemGroupTable& t)
    {
        std::vector<std::string> out;
        for (int r = 0; r < t.GetRowCount(); ++r) {
            const CMemRow& row = *t.GetRow(r);
            if (row.isCaption)
                out.push_back("C:" + row.caption);
            else if (row.isGap)
                out.push_back("G:" + row.gapText);
            else
                out.push_back("D:" + (row.cells.empty() ? std::string("-") : row.cells[0].addressSlot.text));
        }
        return out;
    }
    // The data slot of the cell with this address in the rows after the caption (any row when empty).
    static const CMemSlot* Slot(const CMemGroupTable& t, int64_t address, const std::string& group = "")
    {
        bool in = group.empty();
        for (int r = 0; r < t.GetRowCount(); ++r) {
            const CMemRow& row = *t.GetRow(r);
            if (row.isCaption) {
                if (!group.empty())
                    in = row.caption == group;
                continue;
            }
            if (!in || row.isGap)
                continue;
            for (const CMemCell& c : row.cells)
                if (c.dataSlot.address == address)
                    return &c.dataSlot;
        }
        return nullptr;
    }
    // Every shown value: address -> text (within a group when given).
    static std::map<int64_t, std::string> Shown(const CMemGroupTable& t, const std::string& group = "")
    {
        std::map<int64_t, std::string> out;
        bool in = group.empty();
        for (int r = 0; r < t.GetRowCount(); ++r) {
            const CMemRow& row = *t.GetRow(r);
            if (row.isCaption) {
                if (!group.empty())
                    in = row.caption == group;
                continue;
            }
            if (!in || row.isGap)
                continue;
            for (const CMemCell& c : row.cells)
                if (c.dataSlot.hasData)
                    out[c.dataSlot.address] = c.dataSlot.text;
        }
        return out;
    }
    void SetRange(double ds, double dp)
    {
        doc.bars[3].second = ds;
        doc.bars[4].second = dp;
    }

    FakeMemDocument doc;
    std::deque<FakeMemBus> buses;
    velmora::CMemAnalyzerModel model;
    std::vector<std::string> boxes;
    int redraws = 0;

private:
    plat::MessageBoxHandler m_previous;
};

inline const std::string kLengthMessage =
    "The Address Length of the Protocol Analyzer can't be more than 16bits, \nor it will be stopped using.";

} // namespace memtest
