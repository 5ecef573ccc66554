// The pulse-width trigger module: the command that configures it, the send after a project
// load and the correction of bar T after each decode.
#include "velmora_doc.h"

#include "capture_host.h"
#include "time_text.h"
#include "view_hints.h"
#include "view_item.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/trigmod.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace velmora {

namespace {

// These ids are the keys of the table below. TmText hands them to the program-wide string table,
// so an id added here needs an entry there as well.
enum TriggerModuleStringId : unsigned {
    IDS_TM_NOT_CONNECTED = 61694,
    IDS_TM_WRITE_FAILED = 61766,
    IDS_TM_TOO_FEW_CHANNELS = 65058,
    IDS_TM_WARNING = 65060,
    IDS_TM_NOT_DETECTED = 65062,
};

const plat::StringEntry kTriggerModuleStrings[] = {
    {IDS_TM_NOT_CONNECTED, "Please check whether the Pulse Width Trigger Module is connected!", nullptr, nullptr},
    {IDS_TM_WRITE_FAILED, "Trigger Module Write Parameter Failed !", nullptr, nullptr},
    {IDS_TM_TOO_FEW_CHANNELS, "The number of channels must be more than one.", nullptr, nullptr},
    {IDS_TM_WARNING,
     "This operation will change the Internal Sampling Frequency to 100MHz and the Trigger Level to CMOS (3.3V). "
     "Do you want to continue?",
     nullptr, nullptr},
    {IDS_TM_NOT_DETECTED,
     "The hardware of the Pulse Width Trigger Module cannot be detected. Please make sure that the hardware is "
     "connected, and then press \"OK\". Or press \"Cancel\" to exit.",
     nullptr, nullptr},
};

// The first call registers the module's strings, so a text can be asked for without an earlier
// setup step. call_once makes a second thread wait until the registration has finished.
std::string TmText(unsigned id)
{
    static std::once_flag once;
    std::call_once(once, [] { plat::StringTable::Instance().Register(kTriggerModuleStrings); });
    return plat::LoadString(id);
}

constexpr const char* kWarningSection = "WARNING";
constexpr const char* kTmInfoKey = "TMInfo";
constexpr int kModuleFrequencyIndex = 15;   // 100 MHz
// The preset, the code and the voltage describe one and the same threshold, half of the 3.3 V
// named in the warning. ApplyTriggerModuleRequirements writes the three together, so change them
// together.
constexpr int kModuleThresholdPreset = 2;
constexpr int kModuleThresholdCode = 48;    // the 1.65 V entry of the threshold table
constexpr double kModuleThresholdVolts = 1.65;
// Unit indices as UnitSeconds reads them: 3 is seconds, 2 is milliseconds.
constexpr int kUnitSeconds = 3;
constexpr int kUnitMilliseconds = 2;

// Without a profile or without the entry the language is 0.
int UserLanguage()
{
    auto profile = plat::CProfile::Default();
    return profile ? profile->GetInt("Languages", "Language", 0) : 0;
}

// The time of a unit index in seconds (0 ns, 1 us, 2 ms, anything else s).
double UnitSeconds(int unit)
{
    switch (unit) {
    case 0:
        return 1e-9;
    case 1:
        return 1e-6;
    case 2:
        return 1e-3;
    default:
        return 1.0;
    }
}

// The module warning through the program's frame, else a plain Yes/No box.
bool AskTriggerModuleWarning(bool& dontShowAgain)
{
    // Cleared first because the plain box below has no such choice: there the flag stays false and
    // the warning comes again next time.
    dontShowAgain = false;
    const std::string text = TmText(IDS_TM_WARNING);
    if (ICaptureHost* host = GetCaptureHost())
        return host->RunTriggerModuleWarning(text, dontShowAgain);
    return plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_YESNO | plat::MB_ICONWARNING) == plat::IDYES;
}

} // namespace

// The default for a host without a dialog of its own: a plain Yes/No box, which cannot offer to
// silence the warning.
bool ICaptureHost::RunTriggerModuleWarning(const std::string& text, bool& dontShowAgain)
{
    dontShowAgain = false;
    return plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_YESNO | plat::MB_ICONWARNING) == plat::IDYES;
}

void IProjectFileHost::SendTriggerModuleSettings(CVelmoraDoc& doc) { doc.SendTriggerModuleSettings(); }

// The first row with the id wins. The fallback is returned when no row has it, or when a missing
// row ends the search before it is reached.
int CVelmoraDoc::TriggerModuleChannelOfRow(int rowId, int fallback) const
{
    const int n = GetViewItemCount();
    for (int i = 0; i < n; ++i) {
        const CViewItem* row = GetViewItem(i);
        if (!row)
            break; // the search ends at the first missing row
        if (row->GetId() == rowId)
            return row->GetChannel();
    }
    return fallback;
}

// The fallbacks of the two getters differ, 0 here and 1 below, so unresolved ids still give two
// separate channels.
int CVelmoraDoc::GetTriggerModuleInChannel() const { return TriggerModuleChannelOfRow(m_param.GetTcInItemId(), 0); }

int CVelmoraDoc::GetTriggerModuleOutChannel() const { return TriggerModuleChannelOfRow(m_param.GetTcOutItemId(), 1); }

// Asks again after each failed check, until the module answers or the user cancels. The successful
// check also fills in kind, which the caller needs to choose between the two parameter sets.
bool CVelmoraDoc::RetryModuleConnection(trigmod::CTriggerModule& module, int& kind)
{
    for (;;) {
        const int answer = plat::MessageBox(TmText(IDS_TM_NOT_DETECTED), plat::kMessageBoxCaption,
                                            plat::MB_OKCANCEL | plat::MB_ICONWARNING);
        if (answer != plat::IDOK)
            return false;
        if (module.CheckModuleConnectionStatus(kind))
            return true;
    }
}

// Copies the parameter block into the module object. The command passes offerRows as true because
// its dialog needs the list of channels; the send after a project load passes false and leaves out
// the rows and the unit change. Kind 1 has its own time values and two extra flags, so a time must
// be read and written through the A2 calls for that kind.
void CVelmoraDoc::FillTriggerModule(trigmod::CTriggerModule& module, int kind, bool offerRows)
{
    CParamClass& p = m_param;
    if (kind == 1) {
        // For kind 1 the dialog does not start with seconds as the maximum unit. The change goes
        // into the parameter block itself, so it outlasts a cancelled dialog.
        if (offerRows && p.GetTmMaxUnit() == kUnitSeconds)
            p.SetTmMaxUnit(kUnitMilliseconds);
        module.SetDialogDataA2(p.GetTmConditionType(), p.GetTmMinTimeA2(), p.GetTmMinUnit(), p.GetTmMaxTimeA2(),
                               p.GetTmMaxUnit(), p.GetTmOption(), p.IsTmFlag(), p.IsTmSecondFlag1(),
                               p.IsTmSecondFlag2());
    } else {
        module.SetDialogData(p.GetTmConditionType(), p.GetTmMinTime(), p.GetTmMinUnit(), p.GetTmMaxTime(),
                             p.GetTmMaxUnit(), p.GetTmOption(), p.IsTmFlag());
    }
    if (offerRows) {
        const int n = GetViewItemCount();
        for (int i = 0; i < n; ++i) {
            const CViewItem* row = GetViewItem(i);
            if (!row)
                break;
            // Hidden rows and bus rows are not offered, so the dialog lists fewer rows than the
            // command counts as usable.
            if (!row->IsShown() || row->IsBus())
                continue;
            module.SetTCChannel(row->GetName(), row->GetId());
            module.SetIndexInChannel(row->GetChannel());
        }
    }
    module.SetActive(p.IsTriggerModuleActive());
    module.SetTCActive(p.IsTcActive());
    // The names cross here: the module's "out" takes the In item and its "in" takes the Out item.
    // OnPulseWidthTriggerModule reads them back with the same crossing, so each id returns to its
    // own field. Change both places or neither.
    module.SetTCoutch(p.GetTcInItemId());
    module.SetTCinch(p.GetTcOutItemId());
    if (kind == 1)
        module.FormatTimeA2(p.GetTmMinUnit(), p.GetTmMinTimeA2(), p.GetTmMaxUnit(), p.GetTmMaxTimeA2());
    else
        module.FormatTime(p.GetTmMinUnit(), p.GetTmMinTime(), p.GetTmMaxUnit(), p.GetTmMaxTime());
}

// Called after the module has accepted its parameters: sets the clock mode, the sampling rate and
// the threshold of the ports in use.
void CVelmoraDoc::ApplyTriggerModuleRequirements()
{
    if (m_param.GetClockMode() != 1)
        m_param.SetClockMode(1);
    m_param.SetFrequencyIndex(kModuleFrequencyIndex);
    // Read after the index is set, so that the frame shows the new rate.
    const std::string rate = m_param.GetFrequencyText();
    MainFrameCall([&rate](ICaptureHost& host) { host.SetFrequencyText(rate); });

    // The port of the last row that carries the id; port 0 for another channel or no row.
    auto portOf = [this](int rowId) {
        int port = 0;
        const int n = GetViewItemCount();
        for (int i = 0; i < n; ++i) {
            const CViewItem* row = GetViewItem(i);
            // A missing row gives port 0 even if a match was found before it, unlike
            // TriggerModuleChannelOfRow, which stops at the first match.
            if (!row)
                return 0;
            if (row->GetId() == rowId) {
                const int c = row->GetChannel();
                // Eight channels make a port: channel 13 gives 13 / 8 = port 1. The range check
                // keeps negative channels, such as those of rows without one, from being divided.
                port = (c >= 0 && c <= CViewItem::kMaxUnitChannel) ? c / 8 : 0;
            }
        }
        return port;
    };
    // Both ids may lie in the same port; it is then written twice with equal values.
    for (int port : {portOf(m_param.GetTcInItemId()), portOf(m_param.GetTcOutItemId())}) {
        m_param.SetPortLevelType(port, kModuleThresholdPreset);
        m_param.SetPortThresholdCode(port, kModuleThresholdCode);
        m_param.SetPortVoltage(port, kModuleThresholdVolts);
    }
}

void CVelmoraDoc::OnPulseWidthTriggerModule()
{
    CParamClass& p = m_param;
    // Taken before the dialog can change it. It decides between a plain message and the retry box
    // when no module answers, and whether the warning is asked.
    const bool wasActive = p.IsTriggerModuleActive();
    trigmod::CTriggerModule module;
    int kind = 0;
    if (!module.CheckModuleConnectionStatus(kind)) {
        if (!wasActive) {
            plat::MessageBox(TmText(IDS_TM_NOT_CONNECTED), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
            return;
        }
        // Giving up on a module that was active switches it off and resets its settings. The buses
        // and views are then refreshed, because the document has changed.
        if (!RetryModuleConnection(module, kind)) {
            p.SetTriggerModuleActive(false);
            p.ResetTriggerModule();
            RebuildBuses(false);
            UpdateAllViews(nullptr, HintRowsChanged);
            return;
        }
    }
    // Kept for CorrectTriggerBarForModule, which runs later without a module object and must know
    // which minimum time applies.
    m_nTriggerModuleKind = kind;

    // Rows in a bus (the bus rows too) and free channel rows that are shown.
    int usable = 0;
    const int n = GetViewItemCount();
    for (int i = 0; i < n; ++i) {
        const CViewItem* row = GetViewItem(i);
        if (!row) {
            // An incomplete row list counts as no rows at all, so the command ends with the
            // message below.
            usable = 0;
            break;
        }
        if (row->IsShown() && (row->GetBusId() >= 0 || row->IsBus() || row->GetChannel() >= 0))
            ++usable;
    }
    if (usable < 2) {
        plat::MessageBox(TmText(IDS_TM_TOO_FEW_CHANNELS), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        return;
    }

    FillTriggerModule(module, kind, true);

    auto profile = plat::CProfile::Default();
    const bool silenced = profile && profile->GetInt(kWarningSection, kTmInfoKey, 0) == 1;
    // The warning is asked when the module is about to be switched on; a module already active has
    // passed this point before or came with the settings.
    if (!silenced && !wasActive) {
        bool dontShowAgain = false;
        if (!AskTriggerModuleWarning(dontShowAgain))
            return;
        // Reached after a Yes, so answering No leaves the stored choice as it was.
        if (profile)
            profile->WriteInt(kWarningSection, kTmInfoKey, dontShowAgain ? 1 : 0);
    }

    // Holds the module by reference, so a call after the dialog sends what the object contains by
    // then, not the values filled in earlier.
    auto send = [&module, kind] { return kind == 1 ? module.SendParameterToModuleA2() : module.SendParameterToModule(); };
    if (module.ShowDialog(static_cast<uint16_t>(UserLanguage()))) {
        // The dialog's values are stored before the send, so they stay in the parameter block even
        // if the write fails.
        p.SetTmConditionType(module.GetTriggerConditionType());
        if (kind == 1)
            p.SetTmMinTimeA2(module.GetMinimumTimeA2());
        else
            p.SetTmMinTime(module.GetMinimumTime());
        p.SetTmMinUnit(module.GetMinimumTimeUnitIndex());
        if (kind == 1)
            p.SetTmMaxTimeA2(module.GetMaximumTimeA2());
        else
            p.SetTmMaxTime(module.GetMaximumTime());
        p.SetTmMaxUnit(module.GetMaximumTimeUnitIndex());
        p.SetTmOption(module.GetTriggerCountNumber());
        p.SetTmFlag(module.GetDontCareMaximumTimeStatus());
        p.SetTcActive(module.GetTCActive());
        // The counterpart of the crossing in FillTriggerModule.
        p.SetTcInItemId(module.GetTCoutch());
        p.SetTcOutItemId(module.GetTCinch());
        p.SetTriggerModuleActive(module.GetActive());
        if (kind == 1) {
            p.SetTmSecondFlag1(module.GetRising());
            p.SetTmSecondFlag2(module.GetFalling());
        }
        if (p.IsTriggerModuleActive()) {
            // The clock, rate and thresholds change once the write has succeeded; after a failed
            // write they stay as they were.
            if (send())
                ApplyTriggerModuleRequirements();
            else
                plat::MessageBox(TmText(IDS_TM_WRITE_FAILED), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        }
    } else if (p.IsTriggerModuleActive()) {
        if (!send())
            plat::MessageBox(TmText(IDS_TM_WRITE_FAILED), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
    }
    RebuildBuses(false);
    UpdateAllViews(nullptr, HintRowsChanged);
}

// Returns false if the module is inactive or the write fails. With an active module that does not
// answer it returns true without sending, so true is no proof that the hardware received the
// settings.
bool CVelmoraDoc::SendTriggerModuleSettings()
{
    trigmod::CTriggerModule module;
    int kind = 0;
    const bool connected = module.CheckModuleConnectionStatus(kind);
    if (!m_param.IsTriggerModuleActive())
        return false;
    m_nTriggerModuleKind = kind;
    FillTriggerModule(module, kind, false);
    if (connected) {
        const bool sent = kind == 1 ? module.SendParameterToModuleA2() : module.SendParameterToModule();
        if (!sent) {
            plat::MessageBox(TmText(IDS_TM_WRITE_FAILED), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// Moves bar T to the place where the module's condition was met. It searches backwards from the
// present bar along the out channel for a matching level or edge, then takes the start or end of
// that span, with the minimum time added where the maximum counts. Returns false, with the bar
// unmoved, if the module is inactive, the bar is at 0 or the in channel has no row.
bool CVelmoraDoc::CorrectTriggerBarForModule()
{
    const CParamClass& p = m_param;
    if (!p.IsTriggerModuleActive() || p.GetTriggerBarPos() == 0)
        return false;
    const int inChannel = GetTriggerModuleInChannel();
    bool shown = false;
    for (int i = 0, n = GetViewItemCount(); i < n && !shown; ++i) {
        const CViewItem* row = GetViewItem(i);
        if (!row)
            break;
        // A channel row in the list is enough; whether it is hidden is not asked.
        shown = !row->IsBus() && row->GetChannel() == inChannel;
    }
    if (!shown)
        return false;

    // Held to the end of the function, so that reading bar T and writing its new position form one
    // step.
    auto bars = LockBars();
    const int s = GetTriggerModuleOutChannel();
    const double tBar = GetBarPos(CBarList::kTriggerBar);
    const int64_t t = tBar > 0 ? static_cast<int64_t>(tBar) : 0;
    // The lowest position searched and the lower bound of the result. It is at least 1, so the
    // sample before an accepted edge exists.
    const int64_t h = GetUnknowSize() > 0 ? GetUnknowSize() : 1;

    const bool kind1 = m_nTriggerModuleKind == 1;
    const float minTime = kind1 ? static_cast<float>(p.GetTmMinTimeA2()) : p.GetTmMinTime();
    // The minimum time as a number of samples: 10 with unit 1 (us) at a frequency of 100,000,000
    // gives about 10 * 1e-6 * 1e8 = 1000.
    const int64_t w =
        CTimeText::RoundAlmostUp(static_cast<double>(minTime) * UnitSeconds(p.GetTmMinUnit()) * p.GetSamplingFrequency());
    // 0 accepts either edge, 1 a rising and 2 a falling one. Both flags set, or neither, leave 0,
    // as does a module of another kind.
    int edge = 0;
    if (kind1 && p.IsTmSecondFlag1() && !p.IsTmSecondFlag2())
        edge = 1;
    else if (kind1 && p.IsTmSecondFlag2() && !p.IsTmSecondFlag1())
        edge = 2;
    const int condition = p.GetTmConditionType();
    const bool dontCareMax = p.IsTmFlag();

    // A level that cannot be read becomes -1, which matches neither wanted level.
    auto level = [this, s](int64_t pos) {
        int v = 0;
        return GetChannelLevelAt(s, static_cast<uint32_t>(pos), v) ? v : -1;
    };
    // The levels change only at the list's entries: the search visits those, newest first.
    static const std::vector<uint32_t> kNoEdges;
    const bool validChannel = s >= 0 && s < kDataChannels;
    const std::vector<uint32_t>& list = validChannel ? m_transitions[static_cast<size_t>(s)] : kNoEdges;
    const bool haveList = !list.empty();
    int64_t found = 0;
    if (haveList && t >= h) {
        // k is the number of entries at or before T, so the first --k gives the newest of them.
        // With entries 100, 250, 400 and T at 300, k is 2 and the search starts at 250.
        size_t k = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), static_cast<uint32_t>(t)) - list.begin());
        if (condition == 0 || condition == 1) {
            // Condition 0 looks for a high level, condition 1 for a low one. If T already lies on
            // that level no search is needed.
            const int want = condition == 0 ? 1 : 0;
            if (level(t) == want) {
                found = t;
            } else {
                // the last sample of each earlier span
                while (k > 0) {
                    // An entry starts a new span, so the sample before it ends the previous one:
                    // entry 250 gives q = 249.
                    const int64_t q = static_cast<int64_t>(list[--k]) - 1;
                    if (q < h)
                        break;
                    if (level(q) == want) {
                        found = q;
                        break;
                    }
                }
            }
        } else {
            // The other conditions look for an edge: the newest entry at which the level really
            // changes in an accepted direction.
            while (k > 0) {
                const int64_t b = list[--k];
                if (b < h || b < 1)
                    break;
                const int now = level(b);
                const int before = level(b - 1);
                if (now == before)
                    continue;
                // Without a maximum time the direction is ignored and either edge will do.
                const int e = dontCareMax ? 0 : edge;
                if (e == 0 || (e == 1 && now == 1 && before == 0) || (e == 2 && now == 0 && before == 1)) {
                    found = b;
                    break;
                }
            }
        }
    }

    // With no match found is still 0, so the span at position 0 is used and the bar is moved all
    // the same.
    const int span = GetChannelAryIndexByPos(s, static_cast<uint32_t>(found));
    int64_t position = 0;
    if (!dontCareMax) {
        // The minimum time runs from the start of the span, but not from before h: start 100, h
        // 120 and w 1000 give 1120.
        position = std::max<int64_t>(GetChannelPosByAryIndex(s, span), h) + w;
    } else if (condition == 0 || condition == 1) {
        // Without a maximum the level conditions place the bar at the next entry, where the
        // matching span ends.
        position = std::max<int64_t>(GetChannelPosByAryIndex(s, span + 1), h);
    } else {
        position = std::max<int64_t>(GetChannelPosByAryIndex(s, span), h);
    }
    SetBarPos(CBarList::kTriggerBar, static_cast<double>(position));
    return true;
}

} // namespace velmora
