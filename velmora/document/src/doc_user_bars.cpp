// User bars (add and delete), the zoom steps, the document's set-up and colour
// dialogs and the new-document memory check.
#include "capture_host.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "doc_strings.h"
#include "setup_dialogs.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {
// Holds a borrowed pointer: nothing here deletes it, so whoever installs an object keeps it alive
// until it is replaced. While it is null, the commands that depend on it give up and return false.
std::atomic<IDocumentDialogs*> g_dialogs{nullptr};

constexpr const char* kNotEnoughMemoryText = "Your Computer have not enough memory to create file !";
constexpr const char* kColorSection = "CustomColor";
} // namespace

IDocumentDialogs* GetDocumentDialogs() { return g_dialogs.load(); }
// Hands back the previous pointer in the same atomic step, so a caller can install its own dialogs
// for a while and restore the old ones afterwards.
IDocumentDialogs* SetDocumentDialogs(IDocumentDialogs* dialogs) { return g_dialogs.exchange(dialogs); }

namespace {
std::function<void(const std::string&)>& UnservedHandler()
{
    // Built on the first call, so a handler can be set even while other files' static objects are
    // still being constructed.
    static std::function<void(const std::string&)> handler;
    return handler;
}
}  // namespace

std::function<void(const std::string&)> SetUnservedDialogHandler(std::function<void(const std::string&)> handler)
{
    // After the swap the parameter holds the previous handler, which is what the return passes
    // back to the caller.
    std::swap(UnservedHandler(), handler);
    return handler;
}

// The name goes to stderr first and then to the handler, if one is set. The answer is false in
// both cases, so a caller can return it directly.
bool IDocumentDialogs::Unserved(const char* dialog)
{
    std::fprintf(stderr, "no dialog serves %s\n", dialog);
    if (UnservedHandler())
        UnservedHandler()(dialog);
    return false;
}

CContrastFileInfo::CContrastFileInfo()
{
    std::strcpy(m_szBasicName, "DATA1");
    std::strcpy(m_szContrastName, "DATA2");
}

bool CVelmoraDoc::OnNewDocument()
{
    const IDocumentHost* host = GetDocumentHost();
    const uint64_t freeBytes = host ? host->GetFreePhysicalMemory() : 0;
    // Zero free bytes stands for "not known", which is also the value used without a host, and it
    // skips the check. The test runs before the base class starts the new document, so a refusal
    // leaves the current one as it was.
    if (freeBytes != 0 && freeBytes < kNewDocumentMemory) {
        plat::MessageBox(kNotEnoughMemoryText, plat::kMessageBoxCaption, plat::MB_OK);
        return false;
    }
    if (!CVelmoraBaseDoc::OnNewDocument())
        return false;
    AutoAdjustColors();
    return true;
}

// Runs the dialog until it is cancelled or a name is given. The bar list stays untouched until the
// name has passed, so each false return leaves the document unchanged.
bool CVelmoraDoc::AddUserBar()
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!dialogs)
        return false;
    RegisterDocumentStrings();
    for (;;) {
        const int mode = plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", CBarList::kIndexModeSamples);
        // The cast gives null both when there is no waveform view and when the view does not offer
        // these operations; either way the code below takes its other branch.
        auto* wave = dynamic_cast<IWaveViewOps*>(GetWaveView());
        const double p0 = wave ? wave->GetCenterPosition() : GetBarPos(CBarList::kTriggerBar);
        const auto length = static_cast<int64_t>(m_nRecordLength);
        const auto depth = static_cast<int32_t>(m_nSampleCount);
        // Made afresh on each pass, so after an empty name the dialog starts from the proposed
        // values again and not from what was typed.
        CAddBarData data;
        data.positionText = m_bars.ProposeUserBarText(p0, mode, m_param, length, depth, m_dSamplePeriod);
        data.keyText.assign(1, '0'); // the key text offered: "0"
        if (!dialogs->RunAddBarDialog(*this, data))
            return false;
        // Reads the text back with the same mode, reference position and sampling values that
        // produced the proposal. Changing one call without the other would make an unedited
        // proposal land somewhere else.
        const double position = m_bars.UserBarPosition(data.positionText, mode, p0, m_param, length, depth,
                                                       m_dSamplePeriod);
        if (data.name.empty()) {
            plat::MessageBox(plat::LoadString(IDS_BAR_NAME_EMPTY), plat::kMessageBoxCaption, plat::MB_OK);
            continue; // asked again from the start
        }
        std::unique_ptr<CBarItem> bar = CBarList::NewBar();
        if (!bar)
            return false;
        bar->SetColor(data.color);
        bar->SetName(data.name);
        // On the whole sample at the typed position, as every placed bar.
        bar->SetPosition(CBarList::WholeSample(position));
        // Text that does not start with a number gives key 0; "12" gives 12.
        bar->SetKey(std::atoi(data.keyText.c_str()));
        bar->m_nCommandId = data.commandId;
        // The list owns the bar from here on and the local pointer is empty, so each setting has
        // to be made before this line.
        m_bars.AppendBar(std::move(bar));
        SetModifiedFlag(true);
        if (wave)
            wave->RebuildBarLabels();
        else
            UpdateAllViews(nullptr, HintBarsChanged);
        return true;
    }
}

// RemoveBar passes ownership to this method, so the bar is already out of the list while its
// shortcut is removed and the labels are rebuilt.
bool CVelmoraDoc::DeleteBar(int index)
{
    std::unique_ptr<CBarItem> bar = m_bars.RemoveBar(index);
    if (!bar)
        return false; // callers pass the index of a listed bar
    if (IDocumentDialogs* dialogs = GetDocumentDialogs())
        dialogs->DeleteBarShortcut(bar->m_nCommandId);
    // Destroyed only after its command id has been used above, and before the views refresh.
    bar.reset();
    SetModifiedFlag(true);
    if (auto* wave = dynamic_cast<IWaveViewOps*>(GetWaveView()))
        wave->RebuildBarLabels();
    else
        UpdateAllViews(nullptr, HintBarsChanged);
    return true;
}

// The partner view is synchronised only when the zoom step took effect; a refused step returns
// false and leaves it alone.
bool CVelmoraDoc::ZoomIn()
{
    if (!CBarList::ZoomIn(m_param))
        return false;
    SyncPartnerAfterZoom();
    return true;
}

bool CVelmoraDoc::ZoomOut()
{
    if (!CBarList::ZoomOut(m_param))
        return false;
    SyncPartnerAfterZoom();
    return true;
}

void CVelmoraDoc::SyncPartnerAfterZoom()
{
    ICaptureHost* host = GetCaptureHost();
    if (host && host->HasMainFrame())
        host->SyncPartnerView(*this);
}

// Takes one of three routes: the sampling dialog, the channels dialog, or the document's own
// dialogs when no setup host is installed. True does not mean that the user accepted: the last two
// routes also return true after a cancel. Only the sampling route answers a cancel with false.
bool CVelmoraDoc::DoSetupDialog(int kind)
{
    if (kind == kSamplingSetup && GetSetupDialogHost()) {
        // the program's Sampling Setup dialog
        if (!RunSamplingSetupDialog())
            return false;
        SetModifiedFlag(true);
        AutoAdjustColors();
        return true;
    }
    ICaptureHost* host = GetCaptureHost();
    if (kind != kSamplingSetup && GetSetupDialogHost()) {
        // the program's Channels Setup dialog; it applies its lines on OK
        if (host && !host->HasMainFrame())
            return false;
        if (GetSetupDialogHost()->RunChannelsSetup(*this))
            SetModifiedFlag(true);
        return true;
    }
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!host || !host->HasMainFrame() || !dialogs)
        return false;
    if (!dialogs->RunSetupDialog(*this, kind))
        return true;
    if (kind != kSamplingSetup)
        m_param.GetSpiParameter().ClearRowReferences(); // the sheet rebuilt the rows
    SetModifiedFlag(true);
    AutoAdjustColors();
    return true;
}

// The colour passes in as the starting choice and out as the result. The sixteen custom colours
// are loaded from keys clr0 to clr15, with white for a missing entry, and are written back only
// after the dialog is accepted.
bool RunColorDialogWithCustomColors(uint32_t& color)
{
    IDocumentDialogs* dialogs = GetDocumentDialogs();
    if (!dialogs)
        return false;
    plat::CProfile& profile = *plat::CProfile::Default();
    std::array<uint32_t, 16> custom{};
    char key[16];
    for (size_t i = 0; i < custom.size(); ++i) {
        std::snprintf(key, sizeof key, "clr%d", static_cast<int>(i));
        custom[i] = static_cast<uint32_t>(profile.GetInt(kColorSection, key, 0xFFFFFF));
    }
    if (!dialogs->RunColorDialog(color, custom))
        return false;
    for (size_t i = 0; i < custom.size(); ++i) {
        std::snprintf(key, sizeof key, "clr%d", static_cast<int>(i));
        profile.WriteInt(kColorSection, key, static_cast<int>(custom[i]));
    }
    return true;
}

// Without a selected row the dialog still opens, starting from colour 0. Accepting it then stores
// the custom colours but returns false, with the document neither changed nor marked as modified.
bool CVelmoraDoc::ChooseRowColor()
{
    CViewItem* row = GetSelectedViewItem();
    uint32_t color = row ? row->GetColor() : 0;
    if (!RunColorDialogWithCustomColors(color))
        return false;
    if (!row)
        return false;
    row->SetColor(color);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, HintDisplayChanged);
    return true;
}

} // namespace velmora
