// What a capture document knows of the views that show it.
#pragma once
#include "view_hints.h"

namespace velmora {

// The kinds of view the document tells apart when it refreshes them.
enum class DocViewKind {
    WaveView,         // the waveform view (at most one per document)
    ListDataView,     // the listing's data view
    ListPosView,      // the listing's position view
    ButtonView,       // channel button pane
    ButtonEnableView, // per-row button pane
    TopPane,          // waveform window's top pane
    ListTopPane,      // listing window's top pane
    TreeForm,         // signal tree form
    Other,
};

// A view of a capture document; the document calls it, never the reverse order of ownership.
class CDocView {
public:
    virtual ~CDocView() = default;
    // Which kind of view this is.
    virtual DocViewKind GetViewKind() const = 0;
    // Reacts to an update hint (detail may be null).
    virtual void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) = 0;
    // Waveform view: rebuilds its bar labels from the document's bars.
    virtual void ResetBarLabels() {}
    // Waveform and listing data view: redraws after new data (and signals its display event).
    virtual void RedrawAfterData() {}
    // Listing position view: reloads its index mode.
    virtual void ReloadIndexMode() {}
    // Top panes: takes the index mode (2 sample offsets, else times).
    virtual void SetIndexMode(int mode) {}
    // Marks the whole view for repainting.
    virtual void InvalidateView() {}
    // Waveform view: back to the mouse modes it starts with (Normal, neither Hand nor Zoom).
    virtual void ResetMouseModes() {}
    // Listing data view: a row was renamed; the next drawing measures the columns again.
    virtual void RemeasureNames() {}
};

} // namespace velmora
