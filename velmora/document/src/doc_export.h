// An export's hold on the capture it reads: the export takes it on the UI thread
// before its worker starts and lets go once the worker is done with the
// document. While it is held, the document's modal busy indicator stays up, and
// closing, destroying or capturing into the document first stops the export
// (as Escape does) and waits for the worker to let go.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace velmora {

class CVelmoraDoc;

// The export side of one document. Shared by the document, the pin and the calls posted to the
// UI thread, so that a close that comes late finds it still there.
class CExportState : public std::enable_shared_from_this<CExportState> {
public:
    // UI thread: an export starts; false when one holds the document already.
    bool Begin();
    // Any thread: the export is done with the document (completed, stopped or failed). The
    // indicator's close runs on the UI thread.
    void End();
    bool IsRunning() const;
    // UI thread, as the indicator comes up: close is what ends it. False when no export runs
    // (close is not kept), so an export that ended first never leaves the indicator up.
    bool AttachIndicator(std::function<void()> close);
    // UI thread, before the indicator goes: nothing will call its close any more.
    void DetachIndicator();
    // UI thread: sets cancel when an export runs and waits, handling events (so that a worker
    // waiting on the UI thread can finish), until it has ended; the indicator is closed at once.
    void StopAndWait(std::atomic<bool>& cancel);

private:
    std::function<void()> TakeClose();
    mutable std::mutex m_lock;
    bool m_running = false;
    std::function<void()> m_close;
};

// What an export holds while its worker reads the document; letting it go ends the export.
class CExportPin {
public:
    // Null when the document has an export running already.
    static std::unique_ptr<CExportPin> Take(CVelmoraDoc& doc);
    ~CExportPin();
    CExportPin(const CExportPin&) = delete;
    CExportPin& operator=(const CExportPin&) = delete;
    // The document; its m_bExportCancel is the export's stop request (Escape, a close, a capture).
    CVelmoraDoc& Doc() const { return m_doc; }

private:
    CExportPin(CVelmoraDoc& doc, std::shared_ptr<CExportState> state);
    CVelmoraDoc& m_doc;
    std::shared_ptr<CExportState> m_state;
};

// The main window's modal busy indicator of an export (message 0x413, lParam 1): up, bound to
// the document, until the document's export has ended.
class IExportIndicatorHost {
public:
    virtual ~IExportIndicatorHost() = default;
    virtual void RunExportIndicator(CVelmoraDoc& doc) = 0;
};
// The program's main window sets itself; null when none.
void SetExportIndicatorHost(IExportIndicatorHost* host);
IExportIndicatorHost* GetExportIndicatorHost();

}  // namespace velmora
