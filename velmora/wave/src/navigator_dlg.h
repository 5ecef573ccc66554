// The navigator: a strip that shows the whole record of the active capture
// (up to four chosen rows compressed into its width), the bars with name tags,
// the record outside Ds ... Dp blanked and a box around the stretch that the
// waveform view shows. A click or a drag of the box moves the view there;
// "Select Channel" chooses the rows.
#pragma once
#include "platform/painter.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

class QListWidget;

namespace velmora {

class CVelmoraDoc;
class CViewItem;
class CWaveView;
class IWaveBusProvider;

// The navigator message codes (lParam of the view's notices).
enum NavigatorCode { kNavReset = 0, kNavLayout = 1, kNavCentre = 2, kNavRedraw = 3, kNavColours = 4, kNavFocus = 5 };

inline constexpr unsigned kSelectChannelCommand = 33170;
inline constexpr plat::COLORREF kNavigatorBandColour = plat::Rgb(236, 233, 216);
inline constexpr plat::COLORREF kNavigatorBoxColour = plat::Rgb(128, 255, 255);
inline constexpr int kNavigatorBand = 10;  // the tag band above the plot
inline constexpr int kNavigatorMaxRows = 4;

// The span box's horizontal extent in client pixels.
struct NavSpan {
    int left = 0;
    int right = 0;
    int Width() const { return right - left; }
};

// The span box from the view: centre position, record length, the view's client width and the
// zoom scale, over a client of width clientRight. Sets the visible fraction (at most 1). Without a
// record the box spans the client.
NavSpan NavSpanFromView(double centre, double recordLength, int viewWidth, double zoomScale, int clientRight,
                        double& fraction);
// The box moved to a centre fraction; false (box unchanged) when it already spans the client.
bool NavSpanFromFraction(NavSpan& box, double visible, double centreFraction, int clientRight);
// A jump to mouse x: the box moves (kept inside the client) and the sample position the view
// centres on is given back.
int NavJump(NavSpan& box, int x, bool dragging, int dragOffset, int clientRight, double recordLength);
// The tag's text colour for a bar colour: the complement far from mid-grey, else black.
plat::COLORREF NavTagTextColour(plat::COLORREF barColour);
// The chooser's text of a row: "clock[A0]", four blanks before a bus member, the bare name for
// a bus row or a hidden row.
std::string NavChooserText(const CVelmoraDoc& doc, const CViewItem& row);
// The pin label of a unit channel ("A0" ... "D7"); "" outside 0 ... 31.
std::string NavPinLabel(int channel);
// The chooser's OK check: 1 ... 4 ticked entries.
bool NavChooserCheckCount(const std::vector<bool>& checks);

// Sub-pixel carry along a lane: whole widths are drawn, the fractions carried until they
// make a pixel.
class CNavCarry {
public:
    // Width of a stretch of `samples`: its whole pixels, plus one when the carry reaches 1.
    // extra is set when that carry pixel was added.
    int Step(double pixels, bool& extra)
    {
        const int w = static_cast<int>(pixels);
        m_carry += pixels - w;
        extra = false;
        if (m_carry >= 1.0) {
            m_carry -= 1.0;
            extra = true;
        }
        return w;
    }

    // A run of sub-pixel stretches of `pixels` in all: their fractions added at once; gives the
    // lines they complete (what stepping through them one by one gives).
    int Run(double pixels)
    {
        m_carry += pixels;
        const int n = static_cast<int>(m_carry);
        m_carry -= n;
        return n;
    }

private:
    double m_carry = 0;
};

class CNavigatorDlg : public QWidget {
    Q_OBJECT
public:
    explicit CNavigatorDlg(QWidget* parent = nullptr);

    // Stores a non-null document; false for null.
    bool SetDocument(CVelmoraDoc* doc);
    // Forgets the document (its window closed): the strip is empty until another comes.
    void ForgetDocument(CVelmoraDoc* doc);
    CVelmoraDoc* GetDocument() const { return m_doc; }
    void SetWaveView(CWaveView* view) { m_view = view; }
    CWaveView* GetWaveView() const { return m_view; }
    // What the view hands over.
    void SetViewInfo(int viewWidth, plat::COLORREF unknownLine, plat::COLORREF background);
    void SetCentreFraction(double f) { m_dCentreFraction = f; }
    void SetShowTriggerBar(bool on) { m_bShowTriggerBar = on; }
    void SetBusProvider(const IWaveBusProvider* buses) { m_buses = buses; }
    // Becomes active once a document with displayable data is present.
    void Reset();
    // Suspended: messages ignored until the next Reset.
    void Suspend();
    bool IsIgnoring() const { return m_bIgnore; }
    bool IsInitialised() const { return m_bInitialised; }

    // The navigator message; false when it was ignored.
    bool OnNavigatorMessage(int code);

    // Paints the strip into an image of the client size (what a paint shows), then sends a
    // pending jump.
    QImage Render();
    // Draws the strip of a client size into an image (no jump sent).
    void PaintStrip(QImage& image);
    int RepaintCount() const { return m_nRepaints; }

    // Mouse (client coordinates).
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    void OnMouseLeave();
    bool IsDragging() const { return m_bDragging; }
    bool IsJumpPending() const { return m_bJumpPending; }
    int GetJumpPosition() const { return m_nJumpPosition; }
    NavSpan GetSpanBox() const { return m_box; }
    bool IsOverBox(int x, int y) const;
    // The context menu is offered (no run, a ready document).
    bool CanOfferMenu() const;
    // Runs the chooser; repaints on OK.
    bool OnSelectChannel();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool DocReady() const;
    double RecordLength() const;
    void Repaint();
    void UpdateBoxFromView(int clientRight);
    void DrawLanes(plat::CPainter& dc, const plat::PRect& plot);
    void DrawBusLane(plat::CPainter& dc, const CViewItem& row, int top, int bottom, int right);
    void DrawChannelLane(plat::CPainter& dc, const CViewItem& row, int top, int bottom, int right);
    void DrawBars(plat::CPainter& dc, const plat::PRect& plot);

    CVelmoraDoc* m_doc = nullptr;
    CWaveView* m_view = nullptr;
    const IWaveBusProvider* m_buses = nullptr;
    plat::COLORREF m_background = 0;
    plat::COLORREF m_unknownLine = 0;
    plat::COLORREF m_busUnline = 0x333333;
    int m_nViewWidth = 0;
    double m_dCentreFraction = 0;
    bool m_bIgnore = false;
    bool m_bInitialised = false;
    bool m_bShowTriggerBar = false;
    double m_dVisible = 1;
    NavSpan m_box;
    int m_nBoxTop = 0, m_nBoxBottom = 0;
    int m_nClientRight = 0;
    bool m_bDragging = false;
    int m_nDragOffset = 0;
    bool m_bJumpPending = false;
    int m_nJumpPosition = 0;
    int m_nRepaints = 0;
};

// The chooser of the navigator's rows: a check list of every row of the document.
class CSelectChannelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectChannelDlg(QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);
    // Fills the list and sets the checks.
    bool OnInitDialog();
    // Checks and applies; closes only when that succeeded (the warning otherwise).
    bool OnOK();
    QListWidget* List() const { return m_list; }
    // The warning the last refused OK showed (empty when none).
    const std::string& GetWarning() const { return m_warning; }
    // Tests answer the warning box without a window.
    static inline bool s_quietWarnings = false;

private:
    CVelmoraDoc* m_doc = nullptr;
    QListWidget* m_list = nullptr;
    std::vector<CViewItem*> m_rows;
    std::string m_warning;
};

}  // namespace velmora
