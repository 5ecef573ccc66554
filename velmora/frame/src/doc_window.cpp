#include "doc_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

#include "capture_host.h"
#include "frame_document.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// Until the waveform window exists: the document's display shows its title and the size
// of its last capture, and answers the capture thread's display handshake.
class CPlaceholderView : public QLabel, public CDocView, public IWaveViewOps {
public:
    explicit CPlaceholderView(CFrameDocument& doc) : m_doc(doc)
    {
        setObjectName("DocumentPlaceholder");
        setAlignment(Qt::AlignCenter);
        setText(QString::fromStdString(doc.GetTitle()));
        m_doc.GetDoc().AddView(this);
    }
    ~CPlaceholderView() override { m_doc.GetDoc().RemoveView(this); }
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    void OnUpdate(CDocView*, int, const CViewHint*) override {}
    // Runs on the capture thread: the text is set on the UI thread, the handshake at once.
    void RedrawAfterData() override
    {
        const QString text = QString::fromStdString(m_doc.GetTitle()) +
                             QString(" (%1 samples)").arg(m_doc.GetDoc().GetRecordLength());
        QPointer<QLabel> self(this);
        plat::UiCall::Post([self, text] {
            if (self)
                self->setText(text);
        });
        m_doc.GetDoc().SetViewEvent(CDisplayEvents::kWaveDisplay, true);
    }

private:
    CFrameDocument& m_doc;
};

} // namespace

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
    child->setWidget(new CPlaceholderView(doc));
    child->resize(640, 400);
    return child;
}

} // namespace velmora
