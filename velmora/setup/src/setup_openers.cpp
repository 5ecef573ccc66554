/*
 * Runs the set-up dialogs modally on a given document and reports whether the user confirmed them.
 * Two static objects carry the calls: one serves the sampling, filter and channel requests, the
 * other the trigger sheet and the bar dialogs, and InstallSetupDialogs has to register both before
 * calls can reach them. The dialogs receive the document itself, while the trigger sheet also
 * hands its results back through a CTriggerSheetValues that is filled only after OK.
 */
#include "setup_openers.h"

#include "bar_dialogs.h"
#include "channel_trigger_dlg.h"
#include "modal_run.h"
#include "sampling_setup_dlg.h"
#include "signal_filter_dlg.h"
#include "signal_page.h"
#include "trigger_sheet.h"
#include "trigger_sheet_opener.h"

#include "platform/message_box.h"

#include "doc_view.h"
#include "velmora_doc.h"

namespace velmora {

bool CSetupDialogHost::RunSamplingSetup(CVelmoraDoc& doc)
{
    CSamplingSetupDlg dlg(nullptr);
    dlg.SetDocument(&doc);
    return RunModal(dlg) == QDialog::Accepted;
}

bool CSetupDialogHost::RunSignalFilter(CVelmoraDoc& doc)
{
    return RunSignalFilterDialog(doc);
}

bool CSetupDialogHost::RunChannelsSetup(CVelmoraDoc& doc)
{
    return RunChannelsSetupDialog(doc);
}

bool OpenChannelTriggerSetup(CVelmoraDoc& doc)
{
    if (!RunChannelTriggerDialog(doc))
        return false;
    // Runs only after OK, so a cancelled dialog causes no redraw. Views of other kinds are left
    // alone.
    for (CDocView* view : doc.GetViews())
        if (view->GetViewKind() == DocViewKind::ButtonView)
            view->InvalidateView();
    return true;
}

bool RunTriggerSheet(CVelmoraDoc& doc, const std::string& caption, int startPage, CTriggerSheetValues& v)
{
    CTriggerPropertySheet sheet(QString::fromStdString(caption), nullptr, startPage);
    sheet.SetDocument(&doc);
    sheet.m_pageOne.SetDocument(&doc);
    sheet.m_pageTwo.SetDocument(&doc);
    sheet.m_pageThree.SetDocument(&doc);
    if (RunModal(sheet) != plat::IDOK)
        return false;
    // A page that was not initialised leaves its part of v as the caller passed it. The three
    // changed flags tell the caller which groups hold new values.
    if (sheet.m_pageOne.IsInitialised()) {
        v.contentChanged = true;
        v.triggerCount = sheet.m_pageOne.GetTriggerCount();
        for (int p = 0; p < 4; ++p) {
            v.portVoltage[static_cast<size_t>(p)] = sheet.m_pageOne.GetPortVoltage(p);
            v.portPreset[static_cast<size_t>(p)] = sheet.m_pageOne.GetPortLevelType(p);
        }
    }
    if (sheet.m_pageTwo.IsInitialised()) {
        sheet.ApplyTriggerPageMode();
        v.delayChanged = true;
        v.triggerPageMode = sheet.m_pageTwo.GetMode() != 0;
        v.triggerPercent = sheet.m_pageTwo.GetTriggerPercent();
        v.triggerPages = sheet.m_pageTwo.GetTriggerPage();
        v.delay = sheet.m_pageTwo.GetTriggerDelay();
    }
    if (sheet.m_pageThree.IsInitialised()) {
        v.rangeChanged = true;
        v.rangeActive = sheet.m_pageThree.IsRangeActive();
        v.rangeKind = sheet.m_pageThree.GetRangeKind();
        v.rangeTimeUnit = sheet.m_pageThree.GetRangeTimeUnit();
        v.rangeTime = sheet.m_pageThree.GetRangeTime();
        v.rangeCount = sheet.m_pageThree.GetRangeCount();
    }
    return true;
}

bool CSetupDocumentDialogs::RunTriggerPropertySheet(CVelmoraDoc& doc, const std::string& caption, int startPage,
                                                    CTriggerSheetValues& values)
{
    return RunTriggerSheet(doc, caption, startPage, values);
}

bool CSetupDocumentDialogs::RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data)
{
    // The namespace qualification is needed: the plain name would find this member first and call
    // itself without end.
    return velmora::RunAddBarDialog(doc, data);
}

bool CSetupDocumentDialogs::RunDeleteBarDialog(CVelmoraDoc& doc)
{
    return velmora::RunDeleteBarDialog(doc);
}

void InstallSetupDialogs()
{
    // Static because the registration keeps the address after this function returns.
    static CSetupDialogHost host;
    SetSetupDialogHost(&host);
    static CSetupDocumentDialogs dialogs;
    // The test skips a second installation, which would otherwise link the object into the chain
    // again through SetNext.
    if (GetDocumentDialogs() != &dialogs)
        dialogs.SetNext(SetDocumentDialogs(&dialogs));
}

}  // namespace velmora
