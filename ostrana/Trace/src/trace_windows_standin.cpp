/*
 * Keeps the state of panels and controls in memory and writes calls down as text lines, so that
 * code driving the windows can be checked without drawing anything. Setters that log store their
 * value first and then hand a line such as "SetCtrlVal 2 5 40" to Record, which appends it and
 * notifies onCall. One mutex guards the shared containers; it is released before Record is called,
 * because Record locks it again and std::mutex is not recursive.
 */
#include "ostrana/trace_windows_standin.h"

#include <algorithm>

namespace ostrana {

void TraceWindowsStandIn::Record(const std::string& call)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    // Runs after the lock is gone, so a handler may call Calls, Count or the other getters without
    // deadlocking.
    if (onCall)
        onCall(call);
}

std::vector<std::string> TraceWindowsStandIn::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

int TraceWindowsStandIn::Count(const std::string& call) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Matches whole lines, arguments included: "SetPanelHeight 2" does not count an entry
    // "SetPanelHeight 2 30".
    return int(std::count(m_calls.begin(), m_calls.end(), call));
}

void TraceWindowsStandIn::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

std::string TraceWindowsStandIn::Text(int panel, int control) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_texts.find({panel, control});
    // A control whose text was never set and one set to an empty text look the same here.
    return it == m_texts.end() ? std::string() : it->second;
}

bool TraceWindowsStandIn::Visible(int panel, int control) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_visible.find({panel, control});
    // A control that was never given a visibility counts as hidden.
    return it != m_visible.end() && it->second;
}

int TraceWindowsStandIn::PanelHeight(int panel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_heights.find(panel);
    return it == m_heights.end() ? 0 : it->second;
}

bool TraceWindowsStandIn::MessageShown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_message;
}

std::vector<std::thread::id> TraceWindowsStandIn::ControleScopeThreads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One entry per ControleScope call, in call order, so a thread that called twice appears
    // twice.
    return m_controleThreads;
}

// Leaves no line in the log, so preparing a panel's geometry does not disturb the calls being
// counted.
void TraceWindowsStandIn::SetGeometry(int panel, const PanelRect& r)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_geometry[panel] = r;
}

void TraceWindowsStandIn::SetOpen(int panel, bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (open)
        m_open.insert(panel);
    else
        m_open.erase(panel);
}

// The panel is marked open before the line is logged, so an onCall handler that asks IsOpen
// already sees the new state. Close keeps the same order.
void TraceWindowsStandIn::Open(int panel, const std::string& call)
{
    SetOpen(panel, true);
    Record(call);
}

void TraceWindowsStandIn::Close(int panel, const std::string& call)
{
    SetOpen(panel, false);
    Record(call);
}

bool TraceWindowsStandIn::IsOpen(int panel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open.count(panel) != 0;
}

bool TraceWindowsStandIn::PanelOpen(int panel) { return IsOpen(panel); }

PanelRect TraceWindowsStandIn::PanelGeometry(int panel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The subscript inserts a value-initialised rectangle for an unknown panel, which is why this
    // getter cannot be const.
    return m_geometry[panel];
}

void TraceWindowsStandIn::DiscardPanel(int panel) { Close(panel, "DiscardPanel " + std::to_string(panel)); }

void TraceWindowsStandIn::SetPanelHeight(int panel, int height)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heights[panel] = height;
    }
    Record("SetPanelHeight " + std::to_string(panel) + " " + std::to_string(height));
}

void TraceWindowsStandIn::ControleScope(int panel, int control, int event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_controleThreads.push_back(std::this_thread::get_id());
    }
    Record("ControleScope " + std::to_string(panel) + " " + std::to_string(control) + " " + std::to_string(event));
}

void TraceWindowsStandIn::SetCtrlVal(int panel, int control, int value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values[{panel, control}] = value;
    }
    Record("SetCtrlVal " + std::to_string(panel) + " " + std::to_string(control) + " " + std::to_string(value));
}

int TraceWindowsStandIn::GetCtrlVal(int panel, int control)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A control that was never set reads as 0 and gains an entry through the subscript.
    return m_values[{panel, control}];
}

void TraceWindowsStandIn::SetCtrlText(int panel, int control, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts[{panel, control}] = text;
    }
    Record("SetCtrlText " + std::to_string(panel) + " " + std::to_string(control) + " " + text);
}

void TraceWindowsStandIn::SetCtrlVisible(int panel, int control, bool visible)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_visible[{panel, control}] = visible;
    }
    Record("SetCtrlVisible " + std::to_string(panel) + " " + std::to_string(control) + " " + (visible ? "1" : "0"));
}

// Only the fact that a message is up is stored; its parent, title and text survive in the log line
// alone.
void TraceWindowsStandIn::AfficherMessage(int parentPanel, const std::string& title, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_message = true;
    }
    Record("AfficherMessage " + std::to_string(parentPanel) + " " + title + " " + text);
}

void TraceWindowsStandIn::EffacerMessage()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_message = false;
    }
    Record("EffacerMessage");
}

void TraceWindowsStandIn::LectureMesuresAutomatiques(const std::uint8_t* block)
{
    // The first two bytes are logged as one big-endian number: 0x01, 0x02 gives 258. A non-null
    // block must therefore hold at least two bytes, while null is logged as "none".
    Record(block ? "LectureMesuresAutomatiques " + std::to_string(block[0] << 8 | block[1])
                 : std::string("LectureMesuresAutomatiques none"));
}

} // namespace ostrana
