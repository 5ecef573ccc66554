#include "doc_window.h"

#include <QCloseEvent>
#include <QLabel>

#include "frame_document.h"

namespace velmora {

CDocChildFrame::CDocChildFrame(CFrameDocument& doc, int waitMs, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_waitMs(waitMs)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(doc.GetTitle()));
}

void CDocChildFrame::closeEvent(QCloseEvent* event)
{
    // The document never goes under its running capture thread.
    if (!m_doc.StopAndWait(m_waitMs)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

CDocChildFrame* CreateDocumentChild(CFrameDocument& doc, int waitMs)
{
    auto* child = new CDocChildFrame(doc, waitMs);
    // Until the waveform window exists the child shows the document's title.
    auto* label = new QLabel(QString::fromStdString(doc.GetTitle()));
    label->setObjectName("DocumentPlaceholder");
    label->setAlignment(Qt::AlignCenter);
    child->setWidget(label);
    child->resize(640, 400);
    return child;
}

} // namespace velmora
