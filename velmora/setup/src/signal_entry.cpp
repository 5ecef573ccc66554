/*
 * Holds the editable list of buses and signals behind the channel set-up, apart from the document
 * until the result is handed back. Load turns the document's rows into lines, the editing methods
 * change the list and the member flags, and ToPage converts the outcome into the structure the
 * document takes. Trigger conditions are kept per channel beside the lines, and the channel rules
 * decide which flags may be edited or counted. Lines hold plain pointers to document rows and do
 * not own them.
 */
#include "signal_entry.h"

#include "velmora_doc.h"
#include "view_item.h"

#include <algorithm>
#include <atomic>

namespace velmora {

namespace {
std::atomic<uint32_t> g_newCounter{0};
}  // namespace

std::string DefaultChannelName(int c)
{
    // Eight channels share a letter: channel 19 gives 19 / 8 = 2 and 19 % 8 = 3, so "C3".
    return std::string(1, static_cast<char>('A' + c / 8)) + std::to_string(c % 8);
}

CSignalEntry::CSignalEntry(std::string name) : m_name(std::move(name))
{
    for (int c = 0; c < kSetupChannels; ++c) {
        m_colors[c] = DefaultChannelColor(c);
        m_channelNames[c] = DefaultChannelName(c);
    }
}

int CSignalEntry::GetChannelCount() const
{
    return static_cast<int>(std::count_if(m_members.begin(), m_members.end(), [](uint8_t m) { return m != 0; }));
}

uint8_t CSignalEntry::SetChannel(int c, uint8_t value)
{
    // An index out of range returns 0, the same as a flag that was clear before.
    if (c < 0 || c >= kSetupChannels)
        return 0;
    const uint8_t old = m_members[c];
    m_members[c] = value;
    return old;
}

bool CChannelRules::IsAvailable(int c) const
{
    if (c < 0 || c >= kSetupChannels)
        return false;
    // Sixteen-channel families stop at channel 15 and skip the type 1 test. For the others, type 1
    // compression takes the last eight channels of every 32, such as 24..31 and 56..63.
    if (family == 3 || family == 4 || family == 7 || family == 8) {
        if (c >= 16)
            return false;
    } else if (compression && compressionType == 1 && c % 32 >= 24) {
        return false;
    }
    // Type 2 compression limits every family to the first 16 channels.
    if (compression && compressionType == 2 && c >= 16)
        return false;
    return true;
}

CSignalLines::CSignalLines() = default;

uint32_t CSignalLines::NextNewNumber()
{
    return g_newCounter.fetch_add(1);
}

void CSignalLines::ResetNewCounterForTests(uint32_t value)
{
    g_newCounter = value;
}

CSignalEntry* CSignalLines::GetEntry(int i) const
{
    return i >= 0 && i < GetEntryCount() ? m_lines[static_cast<size_t>(i)].get() : nullptr;
}

void CSignalLines::Load(CVelmoraDoc& doc)
{
    m_lines.clear();
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        CViewItem* row = doc.GetViewItem(i);
        if (!row)
            break;
        row->SetMark(1);
        const int index = row->GetDataChannel();
        const bool inRange = index >= 0 && index < kSetupChannels;
        if (row->GetBusId() != -1) {
            // member rows follow their bus row, so they belong to the line made last
            if (!m_lines.empty() && inRange) {
                m_lines.back()->SetChannel(index, 1);
                m_lines.back()->SetChannelRow(index, row);
                // The condition belongs to the channel, not the line, so with several rows for one
                // channel the last row read decides.
                m_trigger[index] = row->GetTriggerCondition();
            }
            continue;
        }
        auto line = std::make_unique<CSignalEntry>(row->GetName());
        // Channel -1 marks a bus row, whose id later makes IsBus true. A signal row with a channel
        // outside 0..127 still becomes a line, but one without members.
        if (row->GetChannel() == -1) {
            line->SetSourceRowId(row->GetId());
            line->SetBusRow(row);
        } else if (inRange) {
            line->SetChannel(index, 1);
            line->SetChannelRow(index, row);
            m_trigger[index] = row->GetTriggerCondition();
        }
        m_lines.push_back(std::move(line));
    }
}

void CSignalLines::Add()
{
    m_lines.insert(m_lines.begin(), std::make_unique<CSignalEntry>("New" + std::to_string(NextNewNumber())));
}

bool CSignalLines::DeleteSelected()
{
    if (selected < 0 || selected >= GetEntryCount())
        return false;
    m_lines.erase(m_lines.begin() + selected);
    const int count = GetEntryCount();
    if (count > 0) {
        // The line after the deleted one moves into its index. Deleting the last of five leaves
        // count 4, so the selection steps from 4 to 3.
        selected = std::min(std::max(selected, 0), count - 1);
    } else {
        selected = -1;
        firstVisible = 0;
    }
    // Keeps a window of eight lines filled: with 9 lines left and firstVisible 3, only 6 would
    // show, so it moves back to 1.
    if (count - firstVisible < 8)
        firstVisible = std::max(0, count - 8);
    return true;
}

void CSignalLines::DeleteAll()
{
    m_lines.clear();
    modified = true;
    selected = -1;
    firstVisible = 0;
}

void CSignalLines::RestoreDefaults()
{
    m_lines.clear();
    modified = true;
    // The smaller limit keeps a large model count from running past the 128 channel arrays.
    for (int c = 0; c < std::min(modelChannels, kSetupChannels); ++c) {
        auto line = std::make_unique<CSignalEntry>(DefaultChannelName(c));
        line->SetChannel(c, 1);
        line->SetChannelColor(c, DefaultChannelColor(c));
        m_lines.push_back(std::move(line));
    }
    selected = m_lines.empty() ? -1 : 0;
    firstVisible = 0;
}

bool CSignalLines::Toggle(int line, int c)
{
    CSignalEntry* e = GetEntry(line);
    if (!e || !IsAvailable(c))
        return false;
    e->SetChannel(c, e->HasChannel(c) ? 0 : 1);
    return true;
}

bool CSignalLines::Paint(int line, int c, uint8_t value)
{
    CSignalEntry* e = GetEntry(line);
    if (!e || !IsAvailable(c))
        return false;
    e->SetChannel(c, value);
    return true;
}

int CSignalLines::Count(int c) const
{
    // An unavailable channel counts as 0 even while lines still carry its flag.
    if (c < 0 || c >= modelChannels || !IsAvailable(c))
        return 0;
    return static_cast<int>(
        std::count_if(m_lines.begin(), m_lines.end(), [c](const auto& l) { return l->HasChannel(c); }));
}

int CSignalLines::FindOversizedLine() const
{
    // Exactly 64 members are still accepted.
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_lines[static_cast<size_t>(i)]->GetChannelCount() > kMaxBusMembers)
            return i;
    return -1;
}

bool CSignalLines::UsesFirstUnit() const
{
    for (const auto& l : m_lines)
        for (int c = 0; c < 32; ++c)
            if (l->HasChannel(c))
                return true;
    return false;
}

CChannelSetupPage CSignalLines::ToPage() const
{
    CChannelSetupPage page;
    for (const auto& l : m_lines) {
        CChannelSetupPage::Group g;
        g.name = l->GetName();
        g.groupFlag = l->IsBus();
        g.row = l->GetBusRow();
        for (int c = 0; c < kSetupChannels; ++c) {
            g.members[static_cast<size_t>(c)] = l->HasChannel(c);
            if (!l->HasChannel(c))
                continue;
            // A channel's row, name and colour come from the line that holds it.
            CChannelSetupPage::Channel& ch = page.channels[static_cast<size_t>(c)];
            // When several lines hold the same channel, the last line in the list supplies its
            // name and colour.
            l->GetChannelName(c, ch.name);
            ch.color = l->GetChannelColor(c);
            g.memberRows[static_cast<size_t>(c)] = l->GetChannelRow(c);
            ch.triggerCondition = m_trigger[c];
        }
        page.groups.push_back(std::move(g));
    }
    // An empty name marks a channel that no line holds, because each line fills its channel names
    // with non-empty defaults. Such channels still get a default name, colour and their trigger
    // condition.
    for (int c = 0; c < kSetupChannels; ++c)
        if (page.channels[static_cast<size_t>(c)].name.empty()) {
            page.channels[static_cast<size_t>(c)].name = DefaultChannelName(c);
            page.channels[static_cast<size_t>(c)].color = DefaultChannelColor(c);
            page.channels[static_cast<size_t>(c)].triggerCondition = m_trigger[c];
        }
    return page;
}

}  // namespace velmora
