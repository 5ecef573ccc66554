// Construction, views and accessors of the document base.
#include "velmora_base_doc.h"

#include "doc_host.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// Channel count and model come from the current device identity. The row indexes stay at -1 until
// InitDocument sets them to 0.
CVelmoraBaseDoc::CVelmoraBaseDoc()
{
    const CDeviceIdentity& identity = CurrentIdentity();
    m_nChannelCount = identity.GetChannelCount();
    m_nModelId = identity.GetModelId();
}

CVelmoraBaseDoc::~CVelmoraBaseDoc() = default;

bool CVelmoraBaseDoc::OnNewDocument()
{
    // Must come before InitDocument, whose override in the capture document creates the default
    // rows.
    CViewItem::SetLastId(0); // a new document numbers its rows from 1
    if (!InitDocument())
        return false;
    InitFileInfo();
    // Cleared after the set-up, so that filling in a new document does not count as an unsaved
    // change.
    SetModifiedFlag(false);
    return true;
}

bool CVelmoraBaseDoc::InitDocument()
{
    m_nCurrentRow = 0;
    m_nSelectedRow = 0;
    IDocumentHost* host = GetDocumentHost();
    // Without a host or a connected unit the document is marked as holding demonstration data.
    m_bDemoData = (host && host->IsUnitConnected()) ? 0 : 1;
    m_bReadOnlyFile = 0;
    m_bSaveOverride = 0;
    return true;
}

// Null and repeated views are ignored. The list does not own its views.
void CVelmoraBaseDoc::AddView(CDocView* view)
{
    std::lock_guard<std::mutex> lock(m_viewsMutex);
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CVelmoraBaseDoc::RemoveView(CDocView* view)
{
    std::lock_guard<std::mutex> lock(m_viewsMutex);
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

std::vector<CDocView*> CVelmoraBaseDoc::GetViews() const
{
    std::lock_guard<std::mutex> lock(m_viewsMutex);
    return m_views;
}

void CVelmoraBaseDoc::UpdateAllViews(CDocView* sender, int hint, const CViewHint* detail)
{
    // Walks a copy, so the mutex is not held during OnUpdate and a view may add or remove views
    // from there.
    for (CDocView* view : GetViews())
        if (view != sender)
            view->OnUpdate(sender, hint, detail);
}

bool CVelmoraBaseDoc::HasViewOfKind(DocViewKind kind) const
{
    std::lock_guard<std::mutex> lock(m_viewsMutex);
    // GetViewKind runs under the lock, which is not recursive, so it must not call back into the
    // view list.
    return std::any_of(m_views.begin(), m_views.end(),
                       [kind](const CDocView* v) { return v->GetViewKind() == kind; });
}

int32_t CVelmoraBaseDoc::GetFrameId(int kind) const
{
    switch (kind) {
    case 0: return m_nWaveFrameOpen;
    case 1: return m_nListFrameOpen;
    default: return -1;
    }
}

void CVelmoraBaseDoc::SetFrameId(int kind, int32_t value)
{
    if (kind == 0)
        m_nWaveFrameOpen = value;
    else if (kind == 1)
        m_nListFrameOpen = value;
}

void CVelmoraBaseDoc::CopyText(char* field, size_t size, const char* text)
{
    // Clearing first leaves no remains of a longer old text, and a null text empties the field.
    // The text must not lie inside the field itself. At most size - 1 characters are kept, nine
    // for the ten-byte time field.
    std::memset(field, 0, size);
    if (text && size > 0)
        std::memcpy(field, text, strnlen(text, size - 1));
}

} // namespace velmora
