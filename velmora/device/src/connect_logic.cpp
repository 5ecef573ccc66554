/*
 * Runs the search for a connected unit and turns its outcome into visible controls, a status text
 * and a row choice. OnInitDialog, timer 0 and OnRetry branch on the unit-count class: class 1
 * selects row 0 and closes, class 2 offers a list, and class 0 keeps the timers going. Rows are
 * collected in m_rows, copied to m_shown for display, and a chosen row is passed to CIoControl by
 * SelectRow before Close. Once m_closed is set, further timer calls do nothing.
 */
#include "connect_logic.h"

#include "io_control.h"

#include <utility>

namespace velmora {
namespace {

const std::pair<int, const char*> kEnglish[] = {
    {kStrSearchFailed, "Hardware Searching failed!"},
    {kStrSearchSuccess, "Hardware Searching Success."},
    {kStrSearching, "Searching Hardware"},
    {kStrModuleNo, "Module No"},
};

constexpr int kMaxRetries = 10;
constexpr int kMaxDots = 6;

} // namespace

std::string ConnectEnglishString(int id)
{
    for (const auto& [key, text] : kEnglish)
        if (key == id)
            return text;
    return "";
}

// Fallback for hosts that don't override it: the text comes from the English table, and an id
// missing there gives an empty string.
std::string IConnectHost::LoadString(int id)
{
    return ConnectEnglishString(id);
}

CHardwareConnectLogic::CHardwareConnectLogic(CIoControl& io, IConnectHost& host, const ConnectTimings& timings,
                                             bool retryOnTimer)
    : m_io(io), m_host(host), m_timings(timings), m_retryOnTimer(retryOnTimer)
{
    // A control missing from the map counts as hidden, so the starting state has to be written out
    // for the eight controls.
    for (int c : {kConnectLabel, kConnectList, kConnectStatus, kConnectRunDemo, kConnectRetry, kConnectExit,
                  kConnectConnect, kConnectDemo})
        m_visible[c] = true;
}

bool CHardwareConnectLogic::IsVisible(int control) const
{
    auto it = m_visible.find(control);
    return it != m_visible.end() && it->second;
}

std::array<std::string, 2> CHardwareConnectLogic::GetColumnCaptions() const
{
    return {m_host.LoadString(kStrModuleNo), "S/N"};
}

void CHardwareConnectLogic::Show(std::initializer_list<int> controls, bool visible)
{
    for (int c : controls)
        m_visible[c] = visible;
}

// Also reached from OnRetry while timers may still be running, so the host can be asked to start a
// timer that is already active.
void CHardwareConnectLogic::StartTimers()
{
    const int intervals[3] = {m_timings.searchTimerMs, m_timings.endTimerMs, m_timings.dotsTimerMs};
    for (int t = 0; t < 3; ++t) {
        m_timers[t] = true;
        m_host.StartTimer(t, intervals[t]);
    }
}

void CHardwareConnectLogic::KillTimer(int timer)
{
    m_timers[timer] = false;
    m_host.KillTimer(timer);
}

void CHardwareConnectLogic::RowsFromSelectable()
{
    // Indexes are asked for from 0 upward until the first refusal, so a gap would end the list.
    // When none is accepted, m_rows ends up empty.
    m_rows.clear();
    Row r;
    for (int i = 0; m_io.GetSelectableUnit(i, r.name, r.serial, r.modelId, r.deviceIndex); ++i)
        m_rows.push_back(r);
}

void CHardwareConnectLogic::RowsFromDefault()
{
    m_rows.clear();
    Row r;
    for (int i = 0; m_io.GetDefaultUnit(i, r.name, r.serial, r.modelId, r.deviceIndex); ++i)
        m_rows.push_back(r);
}

void CHardwareConnectLogic::ShowRows()
{
    // OnConnect and OnDemo look the selected index up in m_rows, not in m_shown. After a refill
    // the user is to choose from, this copy keeps the two in step.
    m_shown = m_rows;
}

void CHardwareConnectLogic::SelectRow(int k, int state)
{
    // No range check here: the caller must make sure that row k exists. OnConnect and OnDemo test
    // the index first and pass state 1 and -1 respectively.
    const Row& r = m_rows[static_cast<size_t>(k)];
    m_io.SetModelId(r.modelId);
    m_io.SetDeviceIndex(r.deviceIndex);
    m_io.SetState(state);
}

void CHardwareConnectLogic::Close()
{
    for (int t = 0; t < 3; ++t)
        if (m_timers[t])
            KillTimer(t);
    // Set before the host closes the window, so a timer call arriving during CloseDialog returns
    // at once.
    m_closed = true;
    m_host.CloseDialog();
}

bool CHardwareConnectLogic::SearchAndList()
{
    // After a failed search m_rows keeps its former content. The callers ignore the result and
    // decide by the unit-count class instead.
    if (!m_io.SearchUnits())
        return false;
    m_io.ListConnectableUnits();
    RowsFromSelectable();
    return true;
}

void CHardwareConnectLogic::ShowSeveralUnits()
{
    ShowRows();
    Show({kConnectConnect, kConnectList, kConnectRetry, kConnectExit, kConnectLabel}, true);
    Show({kConnectRunDemo, kConnectDemo}, false);
}

void CHardwareConnectLogic::OnInitDialog()
{
    m_dots = 0;
    m_success = false;
    int c = m_io.UpdateUnitCountClass();
    // The class is not read again after this search, so even when it finds a unit the dialog goes
    // on to the timers, and timer 0 picks the unit up.
    if (c == 0)
        m_io.SearchUnits();
    if (c == 1) {
        RowsFromSelectable();
        SelectRow(0, 1);
        m_host.SetAppModelId(m_rows[0].modelId);
        Close();
    } else if (c == 2) {
        RowsFromSelectable();
        ShowRows();
        Show({kConnectRunDemo, kConnectDemo, kConnectStatus}, false);
    } else {
        m_status = m_host.LoadString(kStrSearching);
        Show({kConnectExit, kConnectRunDemo, kConnectRetry, kConnectConnect, kConnectList, kConnectDemo,
              kConnectLabel},
             false);
        StartTimers();
    }
}

void CHardwareConnectLogic::OnTimer(int timer)
{
    if (m_closed)
        return;
    if (timer == 0) {
        // The search has to come first, since it refreshes both the rows and the count that the
        // class below is taken from.
        SearchAndList();
        const int c = m_io.UpdateUnitCountClass();
        if (c == 1) {
            // Keeps timer 2 from replacing the success text with the dotted one, should it fire
            // before Close sets m_closed.
            m_success = true;
            m_status = m_host.LoadString(kStrSearchSuccess);
            m_host.Pause(m_timings.successPauseMs);
            SelectRow(0, 1);
            Close();
        } else if (c == 0) {
            Show({kConnectStatus}, true);
        } else {
            // Several units: the list is offered at once and the search ends here,
            // so the end timer cannot report a failed search.
            for (int t = 0; t < 3; ++t)
                KillTimer(t);
            ShowSeveralUnits();
        }
    } else if (timer == 1) {
        // The search period is over whatever the outcome, so the timers stop before the last look
        // at the count.
        for (int t = 0; t < 3; ++t)
            KillTimer(t);
        if (m_io.UpdateUnitCountClass() != 0) {
            // Units were found meanwhile: offer them instead of a failure.
            ShowSeveralUnits();
            return;
        }
        m_status = m_host.LoadString(kStrSearchFailed);
        Show({kConnectExit, kConnectRunDemo, kConnectRetry}, true);
        Show({kConnectConnect, kConnectList}, false);
    } else if (timer == 2) {
        if (m_retryOnTimer) {
            // OnRetry may find a single unit and close the dialog, hence the second m_closed test
            // before the count goes up.
            if (m_retryCount < kMaxRetries)
                OnRetry();
            if (m_closed)
                return;
            ++m_retryCount;
            const int c = m_io.GetUnitCountClass();
            if (c == 1 || c == 2 || m_retryCount >= kMaxRetries) {
                m_host.Pause(m_timings.retryPauseMs);
                // When a unit turns up before the tenth attempt, the search timers stop too. On
                // the tenth they are left alone, and timer 1 can still report the failure.
                if (m_retryCount != kMaxRetries) {
                    KillTimer(0);
                    KillTimer(1);
                }
                KillTimer(2);
                m_retryCount = 0;
            }
        }
        // The dots run 1 to 6, then 0, and start over: with m_dots at 6 the next text is the bare
        // "Searching Hardware".
        m_dots = m_dots >= kMaxDots ? 0 : m_dots + 1;
        if (!m_success)
            m_status = m_host.LoadString(kStrSearching) + std::string(static_cast<size_t>(m_dots), '.');
    }
}

// Searches at once, then ends like the first search: one unit closes the dialog, several show the
// list, none hides the buttons again and restarts the timers.
void CHardwareConnectLogic::OnRetry()
{
    m_status = m_host.LoadString(kStrSearching);
    Show({kConnectExit, kConnectRunDemo, kConnectRetry, kConnectConnect, kConnectList, kConnectDemo}, false);
    SearchAndList();
    const int c = m_io.UpdateUnitCountClass();
    if (c == 1) {
        SelectRow(0, 1);
        if (m_retryOnTimer)
            m_host.SetFileModel(m_rows[0].modelId, m_rows[0].name);
        Close();
    } else if (c == 2) {
        ShowSeveralUnits();
    } else {
        m_status = m_host.LoadString(kStrSearching);
        Show({kConnectExit, kConnectRunDemo, kConnectRetry, kConnectDemo, kConnectLabel}, false);
        StartTimers();
    }
}

void CHardwareConnectLogic::OnRunDemo()
{
    // Replaces the found units in m_rows with the default ones, so the index later given to OnDemo
    // refers to a default unit.
    RowsFromDefault();
    ShowRows();
    Show({kConnectExit, kConnectList, kConnectDemo, kConnectLabel}, true);
    Show({kConnectRunDemo, kConnectRetry, kConnectConnect, kConnectStatus}, false);
}

void CHardwareConnectLogic::OnConnect(int selected)
{
    if (selected < 0 || selected >= static_cast<int>(m_rows.size())) {
        m_host.ShowMessage("Please sel you device.");
        return;
    }
    SelectRow(selected, 1);
    m_host.SetFileModel(m_rows[static_cast<size_t>(selected)].modelId, m_rows[static_cast<size_t>(selected)].name);
    Close();
}

void CHardwareConnectLogic::OnDemo(int selected)
{
    if (selected < 0 || selected >= static_cast<int>(m_rows.size())) {
        // With the initial label this reads "Please Select Machine!".
        m_host.ShowMessage(m_label + "!");
        return;
    }
    SelectRow(selected, -1);
    m_host.SetFileModel(m_rows[static_cast<size_t>(selected)].modelId, m_rows[static_cast<size_t>(selected)].name);
    Close();
}

void CHardwareConnectLogic::OnExit()
{
    m_host.ExitProgram(0);
}

} // namespace velmora
