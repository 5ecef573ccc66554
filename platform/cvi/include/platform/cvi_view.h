// The panel model shown with Qt Widgets. One View per program, made on the UI thread after
// the QApplication: it installs itself as the model's observer, dialogs and event pump, keeps
// one widget per panel and control, repaints from the model whenever the model says it
// changed (from any thread), and turns what a person does into the model's Operate* calls.
// It also shows the one-button MessagePopup (cvi_popup.h) as a message box.
#pragma once
#include "platform/cvi_panel.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <string>

class QMenuBar;
class QWidget;

namespace cvi {

// How long one turn of the event pump waits for a person's action, in milliseconds.
inline constexpr int kPumpIntervalMs = 10;

// Keys as the panel callbacks receive them in event data 1: a printable key is its upper-case
// character; others are the VKEY codes; modifiers are or-ed in.
enum KeyCode {
    VKEY_UP = 0x100, VKEY_DOWN, VKEY_LEFT, VKEY_RIGHT, VKEY_PAGE_UP, VKEY_PAGE_DOWN,
    VKEY_HOME, VKEY_END, VKEY_ENTER, VKEY_ESC, VKEY_TAB, VKEY_BACKSPACE, VKEY_DELETE,
    VKEY_F1 = 0x120,  // F1 .. F12 follow
    KEY_CTRL = 0x10000,
    KEY_SHIFT = 0x20000,
    KEY_ALT = 0x40000,
};
int KeyFromQt(int qtKey, int qtModifiers);

class View : public QObject, public IModelObserver, public IDialogs {
public:
    // A widget for a Custom control (graphs); it reads the model itself.
    using CustomFactory = std::function<QWidget*(int panel, int control, QWidget* parent)>;

    View();
    ~View() override;

    void SetCustomFactory(CustomFactory factory) { m_customFactory = std::move(factory); }
    // Brings every widget in line with the model now (also done on its own after a change).
    void Sync();

    // For tests and for code that needs the window of a panel.
    QWidget* PanelWidget(int panel) const;
    QWidget* CtrlWidget(int panel, int control) const;
    QMenuBar* MenuBarWidget(int panel) const;

    // IModelObserver
    void ModelChanged(int panel) override;
    void CopyPanelImage(int panel) override;
    bool MonitorSize(int panel, int& height, int& width) override;
    void Repaint() override;
    // IDialogs
    int MessageBox(const MessageBoxRequest& request) override;
    bool SelectFile(const FileRequest& request, std::string& path) override;
    bool SelectFolder(const std::string& title, const std::string& folder, std::string& path) override;

private:
    struct PanelView;
    PanelView* EnsurePanel(int panel);
    void SyncPanel(int panel, PanelView& pv);
    void SyncControl(int panel, int control, PanelView& pv);
    // Where a pop-up first shows: centred on its owner when the program gave it no place,
    // its title bar inside the screen (the place goes back to the model).
    void PlacePopup(int panel, QWidget* w, int& top, int& left, int height, int width);
    // The window a box or chooser asked by the panel `asking` (0: none known) belongs to.
    QWidget* OwnerOf(int asking);
    QWidget* MakeControl(int panel, int control, CtrlKind kind, QWidget* parent, bool inToolbar);
    void SyncMenuBar(int panel, PanelView& pv);
    void Pump();

    std::map<int, PanelView*> m_panels;
    CustomFactory m_customFactory;
    std::atomic<bool> m_scheduled{false};
    bool m_syncing = false;
    bool m_cursorShown = false;
    int m_activated = 0;  // the model's active panel whose window was last brought up
};

} // namespace cvi
