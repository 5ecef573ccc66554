/*
 * Wraps one capture document for the main frame: creates it empty or from a file, gives it an
 * oscilloscope host and a command table, and passes the run commands' queries and orders on to it.
 * CreateNew and Open make the wrapper only after the document has accepted its initialisation or
 * its file. Destruction runs in a fixed order: the capture thread ends, the scope is detached,
 * then the members go.
 */
#include "frame_document.h"

#include "dso_host.h"
#include "io_control.h"
#include "setup_openers.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"
#include "wave_bus_sources.h"
#include "wave_dso_source.h"

#include <QCoreApplication>

namespace velmora {

CFrameDocument::CFrameDocument(std::unique_ptr<CVelmoraDoc> doc, std::string title, CIoControl* io)
    : m_doc(std::move(doc)), m_title(std::move(title)), m_io(io)
{
    // The host works on the document's own DSO state and the waveform source on the host, so the
    // three are made in this order. The document passed in must not be null.
    m_dso = std::make_unique<decoding::CDsoModuleHost>(m_doc->GetDsoState(),
                                                       QCoreApplication::applicationDirPath().toStdString());
    m_waveDso = std::make_unique<CWaveDsoSource>(*m_dso);
    m_doc->SetDsoScope(m_dso.get());
    m_doc->RegisterCommands(m_commands);
    // Evaluated each time the command's state is asked for, so the set-up is disabled during a run
    // and comes back after it. The lambdas hold `this`, which owns the command table.
    auto notRunning = [this](plat::CCmdUI& ui) { ui.Enable(!m_doc->m_bRunning); };
    m_commands.OnCommand(kIdChannelTriggerSetup, [this] { OpenChannelTriggerSetup(*m_doc); }, notRunning);
}

bool CFrameDocument::SaveModified()
{
    return m_doc->SaveModified(m_saveDialog);
}

CFrameDocument::~CFrameDocument()
{
    // The document never goes while its capture thread still runs.
    StopAndWait(-1);
    // Members are destroyed in reverse order, so the host goes before the document. Detaching here
    // keeps the document from holding a pointer to a destroyed host.
    m_doc->SetDsoScope(nullptr);
}

std::unique_ptr<CFrameDocument> CFrameDocument::CreateNew(const std::string& title, CIoControl* io)
{
    auto doc = std::make_unique<CVelmoraDoc>();
    if (!doc->OnNewDocument())
        return nullptr;
    // Done before the wrapper builds its host over this state. Open leaves this step out, so an
    // opened document keeps the DSO state it has after reading.
    decoding::CDsoModuleHost::ApplyCreationValues(doc->GetDsoState());
    return std::make_unique<CFrameDocument>(std::move(doc), title, io);
}

std::unique_ptr<CFrameDocument> CFrameDocument::Open(const std::string& path, CIoControl* io)
{
    auto doc = std::make_unique<CVelmoraDoc>();
    if (!doc->OnOpenDocument(path))
        return nullptr;
    std::string title = path;
    // The title is what follows the last slash: "/data/run1" gives "run1", and a path without a
    // slash is used whole.
    if (const auto slash = title.find_last_of('/'); slash != std::string::npos)
        title = title.substr(slash + 1);
    auto out = std::make_unique<CFrameDocument>(std::move(doc), title, io);
    out->m_processingLoadedData = true;
    return out;
}

CDocWaveBuses& CFrameDocument::GetWaveBuses()
{
    if (!m_waveBuses)
        m_waveBuses = MakeWaveSources(*m_doc);
    return *m_waveBuses;
}

bool CFrameDocument::StopAndWait(int timeoutMs)
{
    if (m_doc->m_bRunning)
        m_doc->StopRun();
    // Events are pumped while waiting, so a capture thread blocked in a call to the UI thread can
    // get its answer and end.
    const bool ended = plat::WaitPumping([this] { return !m_doc->IsCaptureThreadAlive(); }, timeoutMs);
    // Joined only once the thread has ended, so the join cannot outlast the timeout. After a
    // timeout the thread is left as it is and the caller gets false.
    if (ended)
        m_doc->JoinCaptureThread();
    return ended;
}

bool CFrameDocument::TakePendingReplay()
{
    return m_doc->TakePendingReplay();
}

void CFrameDocument::SetSearchRestart()
{
    // The mark is kept twice: here for IsSearchRestartSet, and in the document for its own use.
    m_searchRestart = true;
    m_doc->m_bSearchRestart = true;
}

bool CFrameDocument::IsRunning() const
{
    return m_doc->m_bRunning;
}

void CFrameDocument::ClearUnusedChannelStates()
{
    m_doc->ClearUnusedChannelStates();
}

bool CFrameDocument::IsSettingsChanged() const
{
    return m_doc->IsSettingsChanged();
}

void CFrameDocument::SetSettingsChanged(bool on)
{
    m_doc->SetSettingsChanged(on);
}

void CFrameDocument::ApplySamplingSettings()
{
    m_doc->PrepareRun();
}

void CFrameDocument::ClearTopRamSizeAndCompression()
{
    m_doc->GetParam().SetCompression(0);
}

int CFrameDocument::GetRamSizeIndex() const
{
    return m_doc->GetParam().GetRamSizeIndex();
}

void CFrameDocument::CopyStackedUnitsToIoControl()
{
    m_doc->CopyStackedUnitsToUnitAccess();
}

void CFrameDocument::StartSingleRun()
{
    m_doc->StartSingleRun();
}

void CFrameDocument::StartRepetitiveRun()
{
    m_doc->StartRepetitiveRun();
}

void CFrameDocument::StopRun()
{
    m_doc->StopRun();
}

int CFrameDocument::GetTriggerPage() const
{
    return m_doc->GetParam().GetTriggerPage();
}

int CFrameDocument::GetTriggerCount() const
{
    return m_doc->GetParam().GetTriggerCount();
}

std::string CFrameDocument::GetFrequencyText() const
{
    return m_doc->GetParam().GetFrequencyText();
}

int CFrameDocument::GetViewItemCount() const
{
    return m_doc->GetViewItemCount();
}

bool CFrameDocument::AreUnitsPresent() const
{
    // Without a unit-access layer the check runs with state -1 and no units found.
    const int state = m_io ? m_io->GetState() : -1;
    const int found = m_io ? m_io->GetFoundUnitCount() : 0;
    return m_doc->GetParam().GetStackedUnits().AreUnitsPresent(state, found);
}

bool CFrameDocument::AreAllViewItemsHidden() const
{
    return m_doc->AreAllViewItemsHidden();
}

// A shown oscilloscope channel of a stacked scope is enough for a run.
bool CFrameDocument::HasVisibleDsoChannel() const
{
    return m_doc->GetDsoHost().HasVisibleChannel();
}

} // namespace velmora
