// The window of a document inside the frame's multiple-document area.
#pragma once
#include <QMdiSubWindow>
#include <functional>

namespace velmora {

class CFrameDocument;

// A document's child window: its close request stops a running capture first.
class CDocChildFrame : public QMdiSubWindow {
public:
    // waitMs: longest wait for the capture thread when closing.
    CDocChildFrame(CFrameDocument& doc, int waitMs, QWidget* parent = nullptr);
    CFrameDocument& GetDocument() const { return m_doc; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CFrameDocument& m_doc;
    int m_waitMs;
};

// Creates the child window of a document (its display inside the window included).
CDocChildFrame* CreateDocumentChild(CFrameDocument& doc, int waitMs);

} // namespace velmora
