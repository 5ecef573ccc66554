#include "doc_export.h"

#include <utility>

#include "platform/ui_call.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

IExportIndicatorHost* g_indicatorHost = nullptr;

}  // namespace

bool CExportState::Begin()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running)
        return false;
    m_running = true;
    m_close = nullptr;
    return true;
}

void CExportState::End()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
        if (!m_close)
            return;
    }
    // The indicator belongs to the UI thread; its close is taken there, so a detach in between wins.
    plat::UiCall::Post([self = shared_from_this()] {
        if (std::function<void()> close = self->TakeClose())
            close();
    });
}

bool CExportState::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

bool CExportState::AttachIndicator(std::function<void()> close)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_running)
        return false;
    m_close = std::move(close);
    return true;
}

void CExportState::DetachIndicator()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_close = nullptr;
}

std::function<void()> CExportState::TakeClose()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::function<void()> close = std::move(m_close);
    m_close = nullptr;
    return close;
}

void CExportState::StopAndWait(std::atomic<bool>& cancel)
{
    if (!IsRunning())
        return;
    cancel = true;
    // The worker notices the request at its next record; no limit, for the document must not go
    // while it is read.
    plat::WaitPumping([this] { return !IsRunning(); });
    // The indicator goes now, not when the posted close comes: the document it points at is
    // about to go.
    if (std::function<void()> close = TakeClose())
        close();
}

std::unique_ptr<CExportPin> CExportPin::Take(CVelmoraDoc& doc)
{
    CExportState& state = doc.GetExportState();
    if (!state.Begin())
        return nullptr;
    // An Escape from before this export does not stop it.
    doc.m_bExportCancel = false;
    return std::unique_ptr<CExportPin>(new CExportPin(doc, state.shared_from_this()));
}

CExportPin::CExportPin(CVelmoraDoc& doc, std::shared_ptr<CExportState> state) : m_doc(doc), m_state(std::move(state))
{
}

CExportPin::~CExportPin()
{
    m_state->End();
}

void CVelmoraDoc::StopExport()
{
    if (!m_exportState->IsRunning())
        return;
    m_exportState->StopAndWait(m_bExportCancel);
    m_bExportCancel = false;
}

void SetExportIndicatorHost(IExportIndicatorHost* host)
{
    g_indicatorHost = host;
}

IExportIndicatorHost* GetExportIndicatorHost()
{
    return g_indicatorHost;
}

}  // namespace velmora
