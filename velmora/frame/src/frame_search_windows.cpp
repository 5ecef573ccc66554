/*
 * Wraps the two search dialogs in one template so the view can drive either through
 * IWaveSearchWindow. The factory picks the dialog by kind and hands it a callback that moves the
 * view's bars; the wrapper holds the dialog in a QPointer. Since the view is passed to the dialog
 * too, calls on a dialog that is already gone do nothing or return 0 or false.
 */
#include "frame_search_windows.h"

#include <QPointer>

#include "find_dlg.h"
#include "find_pulse_width_dlg.h"
#include "wave_services.h"
#include "wave_view.h"

namespace velmora {

namespace {

// One window of either kind behind the view's interface; the window belongs to the view's
// window tree and goes with this object.
template <class Dialog>
class CSearchWindow : public IWaveSearchWindow {
public:
    explicit CSearchWindow(Dialog* dlg) : m_dlg(dlg) {}
    // The QPointer turns null when Qt destroys the dialog first, and deleting null does nothing,
    // so there is no double delete.
    ~CSearchWindow() override { delete m_dlg.data(); }
    int GetWidth() const override { return m_dlg ? m_dlg->width() : 0; }
    int GetHeight() const override { return m_dlg ? m_dlg->height() : 0; }
    void Move(int x, int y) override
    {
        // x and y count from the parent's top left corner: with the parent at screen point (100,
        // 50), (10, 20) becomes (110, 70). Without a parent they are used unchanged.
        if (m_dlg)
            m_dlg->move(m_dlg->parentWidget() ? m_dlg->parentWidget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y));
    }
    void SetValueFormat(int format) override;
    void Reinitialize() override
    {
        if (m_dlg)
            m_dlg->Reinitialize();
    }
    void Show() override
    {
        if (!m_dlg)
            return;
        // Initialisation waits for the first Show and runs once, so showing the window again keeps
        // its contents; Reinitialize is the separate way to reset them.
        if (!m_initialised) {
            m_dlg->OnInitDialog();
            m_initialised = true;
        }
        m_dlg->show();
        m_dlg->raise();
    }
    bool IsVisible() const override { return m_dlg && m_dlg->isVisible(); }
    Dialog* Window() const { return m_dlg; }

private:
    QPointer<Dialog> m_dlg;
    bool m_initialised = false;
};

template <>
void CSearchWindow<CFindDlg>::SetValueFormat(int format)
{
    if (m_dlg)
        m_dlg->SetValueFormat(format);
}

template <>
void CSearchWindow<CFindPulseWidthDlg>::SetValueFormat(int)
{
}

}  // namespace

std::unique_ptr<IWaveSearchWindow> MakeWaveSearchWindow(CVelmoraDoc* doc, CWaveView* view, int kind)
{
    if (!doc || !view)
        return nullptr;
    QPointer<CWaveView> owner(view);
    // The callback holds a guarded pointer, so a bar move that arrives after the view is destroyed
    // is dropped.
    auto moveBar = [owner](int position, int bar) {
        if (owner)
            owner->OnMoveBar(position, bar);
    };
    if (kind == 0)
        return std::make_unique<CSearchWindow<CFindDlg>>(new CFindDlg(1, doc, moveBar, view));
    if (kind == 1)
        return std::make_unique<CSearchWindow<CFindPulseWidthDlg>>(new CFindPulseWidthDlg(doc, moveBar, view));
    return nullptr;
}

}  // namespace velmora
