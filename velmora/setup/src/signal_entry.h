// The lines of the Channels Setup page: each a bus or a signal over the 128
// channels of the stacked units, loaded from the document's rows and handed
// back to it on OK.
#pragma once
#include "color_settings.h"
#include "doc_bus.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CViewItem;
class CVelmoraDoc;

inline constexpr int kSetupChannels = 128;
inline constexpr int kMaxBusMembers = 64;

// The name of a new row of channel c ("A0".."P7"); its colour is DefaultChannelColor.
std::string DefaultChannelName(int c);

class CSignalEntry {
public:
    explicit CSignalEntry(std::string name = {});

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetChannelCount() const;
    bool HasChannel(int c) const { return c >= 0 && c < kSetupChannels && m_members[c] != 0; }
    // Sets the member flag of c; the previous value.
    uint8_t SetChannel(int c, uint8_t value);
    uint32_t GetChannelColor(int c) const { return m_colors[c]; }
    void SetChannelColor(int c, uint32_t color) { m_colors[c] = color; }
    void GetChannelName(int c, std::string& out) const { out = m_channelNames[c]; }
    CViewItem* GetChannelRow(int c) const { return m_channelRows[c]; }
    void SetChannelRow(int c, CViewItem* row) { m_channelRows[c] = row; }
    CViewItem* GetBusRow() const { return m_busRow; }
    void SetBusRow(CViewItem* row) { m_busRow = row; }
    int32_t GetSourceRowId() const { return m_sourceRowId; }
    void SetSourceRowId(int32_t id) { m_sourceRowId = id; }
    // A line loaded from a bus row (it stays a bus with one member).
    bool IsBus() const { return m_sourceRowId != 0; }

private:
    std::string m_name;
    std::array<uint8_t, kSetupChannels> m_members{};
    std::array<uint32_t, kSetupChannels> m_colors{};
    std::array<std::string, kSetupChannels> m_channelNames;
    std::array<CViewItem*, kSetupChannels> m_channelRows{};
    CViewItem* m_busRow = nullptr;
    int32_t m_sourceRowId = 0;
};

// Which channels the model and the compression mode leave out.
struct CChannelRules {
    int family = 0;
    bool compression = false;
    int compressionType = 0;
    bool IsAvailable(int c) const;
};

// The page's lines with their selection, the channel counts and the trigger conditions.
class CSignalLines {
public:
    CSignalLines();

    int GetEntryCount() const { return static_cast<int>(m_lines.size()); }
    CSignalEntry* GetEntry(int i) const;
    int GetChannelTrigger(int c) const { return c >= 0 && c < kSetupChannels ? m_trigger[c] : 0; }

    // Refills the lines from the document's rows (marking every row).
    void Load(CVelmoraDoc& doc);
    // Inserts "New<n>" at the top from the process-wide counter.
    void Add();
    // Deletes the selected line; false without one.
    bool DeleteSelected();
    void DeleteAll();
    // One signal line per model channel.
    void RestoreDefaults();
    // Inverts (or, with a value, sets) a line's flag of c; false for an unavailable channel.
    bool Toggle(int line, int c);
    bool Paint(int line, int c, uint8_t value);
    // Lines using c; 0 past the model count or for an unavailable channel.
    int Count(int c) const;
    bool IsAvailable(int c) const { return m_rules.IsAvailable(c); }
    // The first line with more than 64 members, -1 when none.
    int FindOversizedLine() const;
    // Whether any line has a member among channels 0..31.
    bool UsesFirstUnit() const;
    // The result as the document applies it.
    CChannelSetupPage ToPage() const;

    int selected = -1;
    int firstVisible = 0;
    int firstChannel = 0;
    int modelChannels = 32;
    int captureChannels = 32;
    bool modified = false;
    CChannelRules& Rules() { return m_rules; }

    // The process-wide counter of new line names.
    static uint32_t NextNewNumber();
    static void ResetNewCounterForTests(uint32_t value);

private:
    std::vector<std::unique_ptr<CSignalEntry>> m_lines;
    std::array<int, kSetupChannels> m_trigger{};
    CChannelRules m_rules;
};

}  // namespace velmora
