/*
 * Turns fault start times into list rows, and a choice in the list or a press of a step button
 * into a zoom command, number labels and a view flag. The state shared with the rest of the
 * recorder is Defaut, CurrentDefault (the zero-based fault shown, or the first of ten) and
 * ZoomDefaut (1 in the single-fault view). A step press moves CurrentDefault and then runs the
 * list's own commit path, so both ways end in the same zoom and labels. Changes of view finish in
 * Relayout, after the state is set.
 */
#include "ostrana/affich_defaut.h"

#include "ostrana/calendar.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/langue_textes.h"
#include "ostrana/recorder_curseurs.h"
#include "ostrana/recorder_reperes.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"
#include "platform/ui_call.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace ostrana {

DefautRecord Defaut;

// MAJListeDefaut limits its index by kNbDefautsMax alone, also when it reads ListeDefautsMem.
static_assert(kNbDescripteurs >= kNbDefautsMax, "the recalled fault times hold every fault the list takes");

namespace {

constexpr int kFaultControls[4] = {kDefautList, kDefautHeader, kDefautStepBack, kDefautStepForward};

// Gives 0 when there is no window table, no panel in it or the panel no longer exists.
// EffacerDefauts then skips the drawing but still resets the zoom and the view.
int RecorderWindow()
{
    const int* fen = GetTraceREnvironment().FenPrinc;
    const int panel = fen ? fen[kPanelTraceR] : 0;
    return panel > 0 && cvi::PanelExists(panel) ? panel : 0;
}

// The recording's duration in whole seconds; an index the table does not hold reads as
// its last entry.
std::uint32_t DureeEnregistrement()
{
    const int index = std::min<int>(data[IndexDureeEnregistrement], kTbaseRangeRecorderSize - 1);
    return static_cast<std::uint32_t>(TbaseRangeRecorder[index]);
}

// Takes no hold of DialCom itself: AffichDefaut takes it around the call, and EffacerDefauts is
// called with it held. Without a link nothing is sent, and the caller's view still changes.
void Zoom(int first, float factor)
{
    if (InstrumentLink* link = GetTraceEnvironment().link)
        ostrana::ZoomH(link->session, first, factor);
}

// The window laid out for the view shown, then the cursor read-out. The layout takes the
// display model's lock itself. The refresh thread holds that lock when it rebuilds the list:
// then the layout is queued to the user-interface thread (without a user-interface loop,
// in a program without windows, it is left to the next layout).
void Relayout(int panel)
{
    if (panel > 0) {
        std::unique_lock<std::mutex> probe(TraceModelMutex(), std::try_to_lock);
        if (probe.owns_lock()) {
            // Released before the layout, which locks the same mutex; a std::mutex locked twice by
            // one thread would block it.
            probe.unlock();
            AjustTraceR(panel, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
        } else if (QCoreApplication::instance()) {
            // The window may be gone by the time the queued call runs, so the panel is looked up
            // again there.
            plat::UiCall::Post([panel] {
                if (cvi::PanelExists(panel))
                    AjustTraceR(panel, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
            });
        }
    }
    // Runs at once on the calling thread, even when the layout was only queued or there is no
    // panel.
    if (const auto& valeur = GetTraceRParts().ValeurCurseursR)
        valeur();
}

} // namespace

std::string TexteLigneDefaut(int index, std::uint32_t start, std::uint32_t duration, int langue)
{
    int y, mo, d, h, mi, s;
    FormatDate01011970(start, y, mo, d, h, mi, s);
    // The end gets a full date of its own, so a recording over midnight shows the next day:
    // 23:59:59 plus 10 s ends at 00:00:09 on the following date.
    const std::uint32_t end = start + duration;
    int ey, emo, ed, eh, emi, es;
    FormatDate01011970(end, ey, emo, ed, eh, emi, es);
    const int n = index + 1;
    if (langue == 0)
        return cvi::FmtString("%d[w3] :  %d[w2p0]/%d[w2p0]/%d[w4p0]-%d[w2p0]:%d[w2p0]:%d[w2p0]", n, mo, d, y, h, mi,
                              s) +
               cvi::FmtString("   %d[w2p0]/%d[w2p0]/%d[w4p0]    %d[w2p0]:%d[w2p0]:%d[w2p0]", emo, ed, ey, eh, emi, es);
    return cvi::FmtString("%d[w3] :  %d[w2p0]/%d[w2p0]/%d[w4p0]-%d[w2p0]:%d[w2p0]:%d[w2p0]", n, d, mo, y, h, mi, s) +
           cvi::FmtString("     %d[w2p0]/%d[w2p0]/%d[w4p0]-%d[w2p0]:%d[w2p0]:%d[w2p0]", ed, emo, ey, eh, emi, es);
}

void MAJListeDefaut(int panel)
{
    // Undoes the dimming left by EffacerDefauts, even when no fault is listed.
    for (int c : kFaultControls) {
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_VISIBLE, 1);
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_DIMMED, 0);
    }
    // The recalled recording's list once one has been recalled for display, else the live one.
    const bool recalled = data[MemoireAffichee[0]] != 0;
    const int count = recalled ? NbDefautsMem : DataTrace.NbDefauts;
    // The cap keeps every index below inside the arrays: 120 faults are listed as 100. Entries
    // from NbDefautsListe upwards keep their old times, so readers must stop at that count.
    Defaut.NbDefautsListe = static_cast<std::uint32_t>(std::min(count, kNbDefautsMax));
    for (std::uint32_t i = 0; i < Defaut.NbDefautsListe; ++i)
        Defaut.HeureDefaut[i] = recalled ? static_cast<std::uint32_t>(ListeDefautsMem[i])
                                         : ListeDefauts[i];

    cvi::ClearListCtrl(panel, kDefautList);
    // Every row is inserted at position 0, so this item, put in first, sinks to the bottom and the
    // latest fault ends on top. An item's value is its fault index, not its position: three faults
    // give 2, 1, 0, 100 from top to bottom, and 100 can't collide with an index of 0 to 99.
    cvi::InsertListItem(panel, kDefautList, 0, TexteEn(PanelDefautItem10Defauts, LangueAppli), kItemDixDefauts);
    const std::uint32_t duration = DureeEnregistrement();
    for (std::uint32_t i = 0; i < Defaut.NbDefautsListe; ++i) {
        if (Defaut.HeureDefaut[i] == 0)
            continue;
        const std::string row = TexteLigneDefaut(int(i), Defaut.HeureDefaut[i], duration, LangueAppli);
        std::snprintf(Defaut.TexteDefaut[i], kTexteDefautSize, "%s", row.c_str());
        cvi::InsertListItem(panel, kDefautList, 0, Defaut.TexteDefaut[i], int(i));
    }
    // The fault shown stays one of those listed (0 when none is).
    const int last = std::max(0, int(Defaut.NbDefautsListe) - 1);
    if (CurrentDefault > last)
        CurrentDefault = last;

    // Selecting the item here sends no zoom command; that takes a commit on the list.
    cvi::SetCtrlVal(panel, kDefautList, kItemDixDefauts);
    Relayout(panel);
}

int AffichDefaut(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control == kDefautList) {
        int v = kItemDixDefauts;
        cvi::GetCtrlVal(panel, kDefautList, v);
        if (v == kItemDixDefauts) {
            if (CurrentDefault < 0)
                CurrentDefault = 0;
            {
                // The hold ends with this block, so the link is free again before the labels and
                // the layout. Fault index 12 starts at sample 500 * 12 = 6000.
                DialComHold hold;
                Zoom(kEchantillonsDefaut * CurrentDefault, kZoomDixDefauts);
            }
            for (int i = 0; i < 10; ++i)
                TexteControle(panel, kDefautLabelFirst + i, cvi::FmtString("%d", CurrentDefault + 1 + i));
            ZoomDefaut = 0;
        } else {
            CurrentDefault = v;
            {
                DialComHold hold;
                Zoom(kEchantillonsDefaut * v, kZoomUnDefaut);
            }
            ZoomDefaut = 1;
            TexteControle(panel, kDefautLabelSingle, cvi::FmtString("%d", v + 1));
        }
        Relayout(panel);
        return 0;
    }
    if (control == kDefautStepBack || control == kDefautStepForward) {
        int v = kItemDixDefauts;
        cvi::GetCtrlVal(panel, kDefautList, v);
        // The list's selection, not ZoomDefaut, decides the size of the step.
        const int step = v == kItemDixDefauts ? 10 : 1;
        CurrentDefault += control == kDefautStepBack ? -step : step;
        // The upper limit leaves room for a whole view: 90 for ten faults, 99 for one. From 85 a
        // step forward gives 95, held to 90; from 4 a step back gives -6, held to 0.
        CurrentDefault = std::clamp(CurrentDefault, 0, kNbDefautsMax - step);
        // A fault past the last one listed has no item: the selection stays where it was.
        if (step == 1)
            cvi::SetCtrlVal(panel, kDefautList, CurrentDefault);
        // In the single-fault view this reads the selection again and stores it in CurrentDefault.
        // That undoes a step past the last fault: with three listed, 2 becomes 3, the selection
        // stays at 2 and CurrentDefault returns to 2.
        return AffichDefaut(panel, kDefautList, cvi::EVENT_COMMIT, nullptr, 0, 0);
    }
    return 0;
}

void EffacerDefauts()
{
    const int panel = RecorderWindow();
    if (panel)
        for (int c : kFaultControls)
            cvi::SetCtrlAttribute(panel, c, cvi::ATTR_DIMMED, 1);
    // The start and factor are stored first and the command is built from them, so the stored zoom
    // and the one sent agree.
    data[DebutZoom] = 0;
    data[FacteurZoom] = kZoomDixDefauts;
    Zoom(data[DebutZoom], data[FacteurZoom]);
    CurrentDefault = 0;
    ZoomDefaut = 0;
    if (panel)
        for (int i = 0; i < 10; ++i)
            TexteControle(panel, kDefautLabelFirst + i, cvi::FmtString("%d", i + 1));
    Relayout(panel);
}

void InstallAffichDefaut()
{
    cvi::BindCtrlCallback("AffichDefaut", AffichDefaut);
    TraceRParts& parts = GetTraceRParts();
    parts.MAJListeDefaut = MAJListeDefaut;
    parts.EffacerDefauts = EffacerDefauts;
}

void InstallerLecturesRecorder(const std::string& programFolder)
{
    InstallAffichDefaut();
    InstallReperesR();
    InstallCurseursR();
    SetDossierProgrammeR(programFolder);
}

} // namespace ostrana
