// The two channel button columns between the signal tree and the waveform
// view: "Trigger" (`CButtonView`) and "Filter" (`CButtonEnableView`). One
// button per shown row from the document's current row, drawn off screen;
// clicks select a row or step its condition, right clicks open a menu.
#pragma once
#include "button_pane_logic.h"
#include "doc_view.h"
#include "platform/ui_call.h"
#include "wave_sources.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QMenu;
class QScrollBar;

namespace velmora {

class CVelmoraDoc;
class IDocBus;

// Dialogs and neighbours the panes reach through the frame; each may be missing (then nothing happens).
struct ButtonPaneServices {
    IWaveDsoHost* dso = nullptr;
    // True while the document takes part in a data contrast whose basic or contrast document runs.
    std::function<bool(const CVelmoraDoc&)> inRunningContrast;
    // False when the bus fails its channel checks.
    std::function<bool(const IDocBus&)> busChannelsOk;
    // Modal dialogs; true on OK.
    std::function<bool(CVelmoraDoc&)> busFilterDialog;
    std::function<bool(CVelmoraDoc&)> signalFilterDialog;
    std::function<bool(CVelmoraDoc&)> channelTriggerDialog;
    std::function<void(CVelmoraDoc&)> busTriggerSheet;
    std::function<void(CVelmoraDoc&)> triggerPropertyDialog;
    std::function<void(CVelmoraDoc&, int row)> chooseRowColor;
    // The frame's key commands for left, right, A, B and T (Qt key codes).
    std::function<void(int key)> frameKey;
};

// Ids of the panes' menu commands.
enum ButtonPaneCommand {
    kCmdBusFilterSetup = 33111, kCmdSignalFilter = 33112, kCmdFilterDontCare = 33113, kCmdFilterHigh = 33114,
    kCmdFilterLow = 33115,
    kCmdBusTriggerSetup = 32848, kCmdTrigDontCare = 32849, kCmdTrigRising = 32850, kCmdTrigFalling = 32851,
    kCmdTrigEither = 32852, kCmdTrigHigh = 32853, kCmdTrigLow = 32854, kCmdRowColor = 32855,
    kCmdChannelTriggerSetup = 32856, kCmdTriggerProperty = 32892,
};

class CButtonPaneBase : public QWidget, public CDocView {
    Q_OBJECT
public:
    // Shows a document (added to its view list) with the frame's services.
    void SetDocument(CVelmoraDoc* doc, const ButtonPaneServices& services = ButtonPaneServices());
    CVelmoraDoc* GetDocument() const { return m_doc; }

    void OnUpdate(CDocView* sender, int hint, const CViewHint* detail) override;
    // Repaints (on the UI thread, whichever thread asks).
    void InvalidateView() override;

    // Recomputes the bus values and paints the pane into its off-screen image.
    QImage Render();
    // The buttons of the last paint.
    const std::vector<ButtonRow>& Buttons() const { return m_buttons; }
    // Top of the first button.
    int BandTop() const;
    int RowHeight() const;
    // Height of the pane's client area (above its scroll bar).
    int ClientHeight() const;

    // A left click at a client point.
    void ClickAt(int x, int y);
    // A right click at a client point; gives whether the context menu may open.
    bool RightClickAt(int x, int y);
    // Enable state of each command of the context menu for the selected row.
    virtual std::map<int, bool> MenuItemStates() const = 0;
    // Runs a menu command on the selected row.
    virtual void RunCommand(int id) = 0;
    // Arrow keys and the frame's bar keys.
    void HandleKey(int key);
    // Fills the context menu as it opens for the selected row: items, grey states and icons.
    void FillMenu(QMenu& menu) const;

protected:
    explicit CButtonPaneBase(QWidget* parent);
    ~CButtonPaneBase() override;

    virtual const char* HeaderText() const = 0;
    virtual int ButtonLeft() const = 0;
    virtual bool HeaderGrey() const { return false; }
    virtual void UpdateBusValues() = 0;
    virtual void DrawContent(plat::CPainter& dc, const CViewItem& row, const plat::PRect& r) = 0;
    virtual void DrawDsoBox(plat::CPainter& dc, int channel, const plat::PRect& box, bool first) = 0;
    // The click on the already selected row; false when a rule ended the click.
    virtual bool ClickSelected(int row) = 0;
    // What the menu of the pane holds, in order (0 a separator).
    virtual std::vector<std::pair<int, const char*>> MenuItems() const = 0;

    bool SelectRow(int row);
    bool IsStackingOn() const;
    bool IsMultiStacked() const;
    int StackTriggerChannel() const;
    void DrawCentred(plat::CPainter& dc, const plat::PRect& r, int picture);
    void DrawCentredText(plat::CPainter& dc, const plat::PRect& r, const std::string& text);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    CVelmoraDoc* m_doc = nullptr;
    ButtonPaneServices m_services;
    plat::COLORREF m_shadow = 0xA0A0A0;
    plat::COLORREF m_face = 0xF0F0F0;
    plat::COLORREF m_selectedFace = 0xF0F0F0;
    plat::COLORREF m_highlight = 0xFFFFFF;
    plat::COLORREF m_dark = 0x000000;
    int m_rowHeight = 18;

private:
    void OpenMenu(const QPoint& globalPos);

    QImage m_image;
    QScrollBar* m_hbar = nullptr;
    std::vector<ButtonRow> m_buttons;
    plat::UiCallReceiver m_uiCalls;  // the document's calls from the capture thread
};

// The "Filter" column: signal-filter conditions of channels and bus filter values.
class CButtonEnableView : public CButtonPaneBase {
    Q_OBJECT
public:
    explicit CButtonEnableView(QWidget* parent = nullptr);
    DocViewKind GetViewKind() const override { return DocViewKind::ButtonEnableView; }
    // Recomputes every bus's filter value from its members.
    void UpdateBusFilters();
    // The filter value of a bus row id as of the last recomputation.
    BusFilterValue GetBusFilter(int rowId) const;
    std::map<int, bool> MenuItemStates() const override;
    void RunCommand(int id) override;

protected:
    const char* HeaderText() const override;
    int ButtonLeft() const override { return 1; }
    bool HeaderGrey() const override;
    void UpdateBusValues() override { UpdateBusFilters(); }
    void DrawContent(plat::CPainter& dc, const CViewItem& row, const plat::PRect& r) override;
    void DrawDsoBox(plat::CPainter& dc, int channel, const plat::PRect& box, bool first) override;
    bool ClickSelected(int row) override;
    std::vector<std::pair<int, const char*>> MenuItems() const override;

private:
    bool NotAvailable(const CViewItem& row) const;
    void UpdateFilterOn();
    std::map<int, BusFilterValue> m_busFilters;
};

// The "Trigger" column: trigger conditions of channels and bus trigger values.
class CButtonView : public CButtonPaneBase {
    Q_OBJECT
public:
    explicit CButtonView(QWidget* parent = nullptr);
    DocViewKind GetViewKind() const override { return DocViewKind::ButtonView; }
    // Recomputes every bus's trigger value from its members and stores it in the bus.
    void UpdateBusTriggers();
    // The trigger value of a bus row id as of the last recomputation.
    BusTriggerValue GetBusTrigger(int rowId) const;
    // Steps the selected row's trigger condition as a click on it does (the Space key).
    void StepSelectedCondition();
    std::map<int, bool> MenuItemStates() const override;
    void RunCommand(int id) override;

protected:
    const char* HeaderText() const override;
    int ButtonLeft() const override { return 0; }
    void UpdateBusValues() override { UpdateBusTriggers(); }
    void DrawContent(plat::CPainter& dc, const CViewItem& row, const plat::PRect& r) override;
    void DrawDsoBox(plat::CPainter& dc, int channel, const plat::PRect& box, bool first) override;
    bool ClickSelected(int row) override;
    std::vector<std::pair<int, const char*>> MenuItems() const override;

private:
    bool NotAvailable(const CViewItem& row) const;
    bool BusChannelsOk(const CViewItem& busRow) const;
    void SetRowCondition(int row, int code);
    std::map<int, BusTriggerValue> m_busTriggers;
};

// Registers the panes' texts with the string table (once).
void RegisterButtonPaneStrings();

}  // namespace velmora
