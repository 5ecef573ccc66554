/*
 * Starts and stops captures through two interfaces, one for the document and one for the frame.
 * Run checks its guards, brings the document up to date, starts it and then copies its values to
 * the toolbar.
 */
#include "run_commands.h"

#include "frame_strings.h"

namespace velmora {

void CRunCommands::Run(IRunDocument* doc, bool repetitive)
{
    if (!m_frame.IsContrastIdle()) {
        m_frame.ShowMessage(kIdsContrastBusy);
        return;
    }
    if (!doc || m_frame.ReadSycrun() != 0 || doc->IsRunning() || !m_frame.HasMainWindow())
        return;
    doc->ClearUnusedChannelStates();
    // Clearing the flag after the settings are sent keeps the next run from sending them again.
    if (doc->IsSettingsChanged()) {
        doc->ApplySamplingSettings();
        doc->SetSettingsChanged(false);
    }
    for (int model : kRamResetModels) {
        if (m_frame.GetModelId() == model && !m_frame.RamSizeBoxHasSelection()) {
            doc->ClearTopRamSizeAndCompression();
            m_frame.SelectRamSize(doc->GetRamSizeIndex());
        }
    }
    m_frame.ClearContrastResults();
    doc->CopyStackedUnitsToIoControl();
    doc->SetProcessingLoadedData(false);
    if (repetitive)
        doc->StartRepetitiveRun();
    else
        doc->StartSingleRun();
    // A start can fail, so the toolbar follows only a document that is really running.
    if (doc->IsRunning()) {
        m_frame.ShowTriggerSettings();
        m_frame.ShowItemHeight();
        m_frame.ShowFontSize();
        m_frame.SetTriggerPageText(std::to_string(doc->GetTriggerPage()));
        m_frame.SetTriggerCountText(std::to_string(doc->GetTriggerCount()));
        m_frame.SetRateText(doc->GetFrequencyText());
    }
    doc->SetSearchRestart();
}

void CRunCommands::OnStop(IRunDocument* doc)
{
    if (doc)
        doc->StopRun();
}

bool CRunCommands::CanRun(const IRunDocument* doc)
{
    if (!doc)
        return false;
    // A visible oscilloscope channel is enough to allow a run; the view items and stacked units
    // are then not looked at.
    if (doc->HasVisibleDsoChannel())
        return !doc->IsRunning();
    return !doc->IsRunning() && doc->GetViewItemCount() != 0 && doc->AreUnitsPresent() && !doc->AreAllViewItemsHidden();
}

bool CRunCommands::CanStop(const IRunDocument* doc)
{
    return doc && doc->IsRunning();
}

} // namespace velmora
