/*
 * Shows two child windows with a movable bar between them, each with optional border, caption,
 * close button and bar arrow. m_layout holds the styles, flags and rectangles and does the
 * geometry; this widget feeds it the current size, repaints as it asks and moves the child windows
 * to the result. Mouse handlers turn a press into m_mouseState, follow it on moves and act on
 * release. Splitters can nest: one that is itself a pane asks its parent splitter to hide or show
 * it.
 */
#include "bi_splitter.h"

#include "doc_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

namespace velmora {

namespace {

// The system colours the splitter draws with (as on a classic desktop).
const QColor kButtonFace(240, 240, 240);
const QColor kButtonShadow(160, 160, 160);
const QColor kButtonHighlight(255, 255, 255);
const QColor kWindowFrame(100, 100, 100);
const QColor kLineColour(0, 0, 0);
const QColor kHotFill(182, 189, 210);
const QColor kHotFrame(10, 36, 106);

// Glyph pictures: '#' ink, '.' background. Index 0 left, 1 right, 2 up, 3 down, 4 close cross.
struct Glyph {
    // All rows of a glyph must be as long as row 0, because DrawButton takes the width from row 0
    // and reads each row up to it. count is the number of rows in use, so the large up arrow is 7
    // wide and 4 high.
    const char* rows[8];
    int count;
};
const Glyph kLargeGlyphs[5] = {
    {{"...#", "..##", ".###", "####", ".###", "..##", "...#"}, 7},
    {{"#...", "##..", "###.", "####", "###.", "##..", "#..."}, 7},
    {{"...#...", "..###..", ".#####.", "#######"}, 4},
    {{"#######", ".#####.", "..###..", "...#..."}, 4},
    {{"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"}, 7},
};
const Glyph kSmallGlyphs[5] = {
    {{"..#", ".##", "###", ".##", "..#"}, 5},
    {{"#..", "##.", "###", "##.", "#.."}, 5},
    {{"..#..", ".###.", "#####"}, 3},
    {{"#####", ".###.", "..#.."}, 3},
    {{"#....#", ".#..#.", "..##..", "..##..", ".#..#.", "#....#"}, 6},
};

// PRect's right and bottom lie just outside the area, while QRect's own right() and bottom() lie
// inside it, so the conversion goes through width and height.
QRect ToQRect(const PRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Top/left lines in one colour, bottom/right lines in the other.
void Draw3dRect(QPainter& p, const PRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // The first two lines stop one pixel short, leaving the top-right and bottom-left corners to
    // the second colour. For a 10 by 6 rectangle at 0,0 the top line covers x 0 to 8, the right
    // line x 9, and the bottom line y 5 over the full width.
    p.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), topLeft);
    p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), bottomRight);
    p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), bottomRight);
}

void FrameRect(QPainter& p, const PRect& r, const QColor& c)
{
    Draw3dRect(p, r, c, c);
}

// Takes d off all four sides, so a width of 20 with d = 2 becomes 16. A small rectangle can end up
// with a negative size, which Draw3dRect ignores.
PRect Deflate(const PRect& r, int d)
{
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// A glass pane over the children that shows the drag tracker.
class TrackerWidget : public QWidget {
public:
    // Mouse events pass through the pane, so it can lie under the pointer during a drag without
    // taking the moves from the splitter.
    explicit TrackerWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The half-dense brush leaves gaps, so the windows below stay visible through the tracker.
        p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

}  // namespace

CBiSplitterWnd::CBiSplitterWnd(QWidget* parent) : QWidget(parent)
{
    m_trackerWidget = new TrackerWidget(this);
    m_trackerWidget->hide();
    // Without tracking, Qt reports moves only while a button is held, and the hot buttons and the
    // sizing cursor would not react to plain hovering.
    setMouseTracking(true);
}

CBiSplitterWnd::~CBiSplitterWnd() = default;

// The splitter starts hidden with an empty rectangle; SetPane shows it once a pane that counts as
// shown gets its window.
bool CBiSplitterWnd::Create(QWidget* parent, uint32_t style, int id)
{
    m_layout.style = style;
    setParent(parent);
    setProperty(kControlIdProperty, id);
    setGeometry(0, 0, 0, 0);
    hide();
    return true;
}

bool CBiSplitterWnd::IsView(QWidget* w)
{
    return dynamic_cast<CDocView*>(w) != nullptr;
}

// The style and caption are stored before the window is checked, so a null window still updates
// them although the result is false. An index other than 0 or 1 changes nothing.
bool CBiSplitterWnd::SetPane(int i, uint32_t paneStyle, const char* caption, QWidget* window)
{
    if (i < 0 || i > 1)
        return false;
    BiPane& p = m_layout.panes[i];
    p.style = paneStyle;
    p.caption = caption ? caption : "";
    if (!window)
        return false;
    // Changing the parent makes a widget invisible, so it is done only when needed;
    // ApplyPaneWindows shows the window again at the next layout.
    if (window->parentWidget() != this)
        window->setParent(this);
    window->setGeometry(ToQRect(p.client));
    window->raise();
    // The window has just been raised above its siblings, so the tracker must be raised after it
    // to stay on top during a drag.
    m_trackerWidget->raise();
    m_windows[i] = window;
    // isHidden() asks for this widget's own state, so it works even while the parent has not been
    // shown yet.
    if (p.shown && isHidden())
        show();
    SetActivePane(i);
    return true;
}

QWidget* CBiSplitterWnd::CreateChild(const PaneFactory& make, int id, const char* failure)
{
    // An empty factory and one that returns null both end in the warning and a null result. The
    // new window belongs to the splitter as its Qt child, but it has no place in the layout until
    // SetPane is called with it.
    QWidget* w = make ? make(this) : nullptr;
    if (!w) {
        qWarning("%s", failure);
        return nullptr;
    }
    w->setParent(this);
    w->setProperty(kControlIdProperty, id);
    w->setGeometry(0, 0, 0, 0);
    w->show();
    return w;
}

QWidget* CBiSplitterWnd::CreateView(const PaneFactory& make, int id)
{
    return CreateChild(make, id, "Warning: couldn't create view for splitter.\n");
}

QWidget* CBiSplitterWnd::CreatePane(const PaneFactory& make, int id)
{
    return CreateChild(make, id, "Warning: couldn't create pane window for splitter.\n");
}

CBiSplitterWnd* CBiSplitterWnd::CreateNestedSplitter(int id, uint32_t style)
{
    // Built without a parent; Create makes it a child of this splitter, which from then on deletes
    // it.
    auto* s = new CBiSplitterWnd();
    if (!s->Create(this, style, id)) {
        delete s;
        qWarning("Warning: couldn't create subsplitter.\n");
        return nullptr;
    }
    return s;
}

void CBiSplitterWnd::SetSplitPos(int pos)
{
    // The layout keeps its own copy of the client area, so it is refreshed before a position is
    // computed from it. The repaint covers what the splitter draws itself, and ApplyPaneWindows
    // then moves the children.
    m_layout.client = {0, 0, width(), height()};
    Repaint(m_layout.SetSplitPos(pos));
    ApplyPaneWindows();
}

QWidget* CBiSplitterWnd::GetPane(int i) const
{
    return i == 0 || i == 1 ? m_windows[i] : nullptr;
}

int CBiSplitterWnd::GetPaneID(int i) const
{
    QWidget* w = GetPane(i);
    return w ? w->property(kControlIdProperty).toInt() : 0;
}

std::string CBiSplitterWnd::GetPaneCaption(int i) const
{
    return i == 0 || i == 1 ? m_layout.panes[i].caption : std::string();
}

void CBiSplitterWnd::SetPaneCaption(int i, const std::string& text)
{
    if (i != 0 && i != 1)
        return;
    m_layout.panes[i].caption = text;
    RecalcLayout();
}

void CBiSplitterWnd::SetBarWidth(int w)
{
    m_layout.barWidth = w;
    RecalcLayout();
}

void CBiSplitterWnd::ModifySplitterStyle(uint32_t remove, uint32_t add)
{
    // Bits are removed first and added second, so a bit named in both ends up set: 5 with remove 1
    // and add 3 becomes 7.
    m_layout.style = (m_layout.style & ~remove) | add;
    RecalcLayout();
}

uint32_t CBiSplitterWnd::GetPaneStyle(int i) const
{
    return i == 0 || i == 1 ? m_layout.panes[i].style : 0;
}

void CBiSplitterWnd::ModifyPaneStyle(int i, uint32_t remove, uint32_t add)
{
    if (i != 0 && i != 1)
        return;
    m_layout.panes[i].style = (m_layout.panes[i].style & ~remove) | add;
    RecalcLayout();
}

void CBiSplitterWnd::RecalcLayout()
{
    m_layout.client = {0, 0, width(), height()};
    Repaint(m_layout.RecalcLayout());
    ApplyPaneWindows();
}

void CBiSplitterWnd::Repaint(BiRepaint how)
{
    if (how != BiRepaint::None)
        update();
}

// Pane windows follow the computed rectangles; hidden and collapsed panes hide theirs.
void CBiSplitterWnd::ApplyPaneWindows()
{
    for (int i = 0; i < 2; ++i) {
        QWidget* w = m_windows[i];
        if (!w)
            continue;
        const BiPane& p = m_layout.panes[i];
        // shown and collapsed are separate flags: a collapsed pane loses its window here but still
        // counts as shown, so expanding it needs no ShowPane.
        if (!p.shown || p.collapsed) {
            w->hide();
            continue;
        }
        w->setGeometry(ToQRect(p.client));
        w->show();
    }
}

// A null window gives -1 and can't match an empty pane slot.
int CBiSplitterWnd::PaneOf(QWidget* window) const
{
    for (int i = 0; i < 2; ++i)
        if (window && m_windows[i] == window)
            return i;
    return -1;
}

void CBiSplitterWnd::HideView(QWidget* window)
{
    int i = PaneOf(window);
    if (i >= 0)
        HidePane(i);
}

void CBiSplitterWnd::ShowView(QWidget* window)
{
    int i = PaneOf(window);
    if (i >= 0)
        ShowPane(i);
}

// There are three cases. While the other pane is shown, this one and the bar go and the layout
// gives the room away. If it is the last pane of a nested splitter, the parent hides the whole
// splitter. If it is the last pane of an outer splitter, the splitter hides itself.
void CBiSplitterWnd::HidePane(int i)
{
    if (i != 0 && i != 1)
        return;
    BiPane& p = m_layout.panes[i];
    if (m_layout.panes[1 - i].shown) {
        if (m_windows[i])
            m_windows[i]->hide();
        p.shown = false;
        m_layout.bar.shown = false;
        RecalcLayout();
        return;
    }
    // The pane's shown flag stays set on this path; ShowPane later finds it set on a hidden
    // splitter and only has to bring the splitter back.
    if (auto* parentSplitter = qobject_cast<CBiSplitterWnd*>(parentWidget())) {
        parentSplitter->HideView(this);
        return;
    }
    QRect area = geometry();
    if (m_windows[i])
        m_windows[i]->hide();
    p.shown = false;
    hide();
    // geometry() is given in the parent's coordinates, which is what the parent's update() expects
    // for the uncovered area.
    if (parentWidget())
        parentWidget()->update(area);
}

void CBiSplitterWnd::ShowPane(int i)
{
    if (i != 0 && i != 1)
        return;
    BiPane& p = m_layout.panes[i];
    BiPane& other = m_layout.panes[1 - i];
    // Read before anything is shown, because showSplitter changes this state and the branch below
    // needs the earlier one.
    bool visible = !isHidden();
    // A nested splitter comes back through its parent, so that the parent marks the pane as shown
    // and makes room for it; show() alone would leave the parent's layout unchanged.
    auto showSplitter = [this]() {
        if (auto* parentSplitter = qobject_cast<CBiSplitterWnd*>(parentWidget()))
            parentSplitter->ShowView(this);
        else
            show();
    };
    if (p.shown) {
        if (!visible)
            showSplitter();
        return;
    }
    if (m_windows[i])
        m_windows[i]->show();
    p.shown = true;
    if (visible) {
        // The bar returns only when both panes are shown, matching HidePane, which drops it as
        // soon as one goes.
        if (other.shown)
            m_layout.bar.shown = true;
    } else {
        // A hidden splitter comes back with only this pane.
        if (other.shown) {
            if (m_windows[1 - i])
                m_windows[1 - i]->hide();
            other.shown = false;
        }
        showSplitter();
    }
    // Comes last, so that ApplyPaneWindows works from the flags set above.
    RecalcLayout();
}

void CBiSplitterWnd::TogglePane(int i)
{
    if (i != 0 && i != 1)
        return;
    m_layout.client = {0, 0, width(), height()};
    Repaint(m_layout.TogglePane(i));
    ApplyPaneWindows();
}

void CBiSplitterWnd::SetActivePane(int i)
{
    m_activePane = i;
}

// A collapsed pane still counts as visible here, because only its shown flag and the splitter's
// own hidden state are asked.
bool CBiSplitterWnd::IsPaneVisible(int i) const
{
    return (i == 0 || i == 1) && m_layout.panes[i].shown && !isHidden();
}

bool CBiSplitterWnd::IsSplitterVisible() const
{
    return !isHidden();
}

void CBiSplitterWnd::DestroyWindow()
{
    hide();
    // Deletion waits for the event loop, so this may be called from one of the splitter's own
    // event handlers.
    deleteLater();
}

void CBiSplitterWnd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A minimised or nearly flat window keeps the rectangles of its last usable size; the height
    // must be greater than kMinLayoutHeight for a new layout.
    if (isMinimized() || width() <= 0 || height() <= kMinLayoutHeight)
        return;
    RecalcLayout();
}

// Draws the background for the button's state and look, then the glyph centred on it. In the
// normal state the look makes no difference: the button is plain face colour without an edge.
void CBiSplitterWnd::DrawButton(QPainter& p, const BiButton& b, uint32_t look, int glyph, bool large) const
{
    const PRect& r = b.rect;
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    QColor face = kButtonFace;
    PRect inner = Deflate(r, 1);
    if (b.state == kButtonNormal) {
        p.fillRect(ToQRect(r), kButtonFace);
    } else if (look == kPaneLookThin) {
        // Hot and pressed use the same edges with light and dark swapped, which makes the button
        // look raised or sunken.
        if (b.state == kButtonHot)
            Draw3dRect(p, r, kButtonHighlight, kButtonShadow);
        else
            Draw3dRect(p, r, kButtonShadow, kButtonHighlight);
        p.fillRect(ToQRect(inner), kButtonFace);
    } else if (look == kPaneLookThick) {
        if (b.state == kButtonHot) {
            Draw3dRect(p, r, kButtonHighlight, kWindowFrame);
            Draw3dRect(p, inner, kButtonFace, kButtonShadow);
        } else {
            Draw3dRect(p, r, kWindowFrame, kButtonHighlight);
            Draw3dRect(p, inner, kButtonShadow, kButtonFace);
        }
        p.fillRect(ToQRect(Deflate(r, 2)), kButtonFace);
    } else if (look == kPaneLookFlat) {
        if (b.state == kButtonHot) {
            FrameRect(p, r, kHotFrame);
            p.fillRect(ToQRect(inner), kHotFill);
            // The box behind the glyph is filled again below, so it has to take the hot colour or
            // a grey patch would show.
            face = kHotFill;
        } else {
            FrameRect(p, r, kLineColour);
            p.fillRect(ToQRect(inner), kButtonFace);
        }
    }
    const Glyph& g = (large ? kLargeGlyphs : kSmallGlyphs)[glyph];
    int gw = static_cast<int>(std::char_traits<char>::length(g.rows[0]));
    int gh = g.count;
    // Integer division rounds the margin down: a 7 wide glyph in a 16 wide button starts 4 pixels
    // from the left and leaves 5 on the right.
    int x0 = r.left + (r.Width() - gw) / 2;
    int y0 = r.top + (r.Height() - gh) / 2;
    p.save();
    // The clip keeps a glyph that is larger than its button from painting over the surroundings.
    p.setClipRect(ToQRect(r));
    p.fillRect(QRect(x0, y0, gw, gh), face);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
            if (g.rows[y][x] == '#')
                p.fillRect(QRect(x0 + x, y0 + y, 1, 1), Qt::black);
    p.restore();
}

void CBiSplitterWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const CBiSplitLayout& L = m_layout;
    bool threeD = (L.style & kBi3D) != 0;
    // With no pane shown there is no bar or caption to draw, so the whole widget is just cleared.
    if (!L.panes[0].shown && !L.panes[1].shown) {
        p.fillRect(rect(), kButtonFace);
        return;
    }
    if (L.bar.shown) {
        p.fillRect(ToQRect(L.bar.rect), kButtonFace);
        for (int i = 0; i < 2; ++i) {
            uint32_t arrow = L.panes[i].style & kPaneArrowMask;
            if (arrow == kPaneArrowLarge || arrow == kPaneArrowSmall)
                DrawButton(p, L.bar.arrow[i], L.panes[i].style & kPaneLookMask, L.ArrowGlyph(i),
                           arrow == kPaneArrowLarge);
        }
    }
    for (int i = 0; i < 2; ++i) {
        const BiPane& pane = L.panes[i];
        if (!pane.shown || pane.collapsed)
            continue;
        // Only widths 1 and 2 draw a border; in the two-pixel case the second frame sits one pixel
        // inside the first.
        int b = L.BorderWidth(i);
        if (b == 1) {
            if (threeD)
                Draw3dRect(p, pane.pane, kButtonShadow, kButtonHighlight);
            else
                FrameRect(p, pane.pane, kButtonShadow);
        } else if (b == 2) {
            if (threeD) {
                Draw3dRect(p, pane.pane, kButtonShadow, kButtonHighlight);
                Draw3dRect(p, Deflate(pane.pane, 1), kWindowFrame, kButtonFace);
            } else {
                FrameRect(p, pane.pane, kLineColour);
                FrameRect(p, Deflate(pane.pane, 1), kLineColour);
            }
        }
        if (pane.captionRect.Width() <= 0)
            continue;
        PRect c = pane.captionRect;
        // The shift turns the style field into a number of edge lines: a masked value of 4 gives
        // one and 8 gives two.
        int e = static_cast<int>((pane.style & kPaneEdgeMask) >> 2);
        if (c.Width() >= 2 * b) {
            // A 3D pass frames the caption and shrinks it on all sides, while a flat pass draws
            // one line at the bottom and takes off only that. With two passes a caption 20 high
            // keeps 16 in 3D and 18 when flat, and the text is laid out in what remains.
            for (int k = 0; k < e; ++k) {
                if (threeD) {
                    Draw3dRect(p, c, k == 0 ? kButtonHighlight : kButtonFace, k == 0 ? kWindowFrame : kButtonShadow);
                    c = Deflate(c, 1);
                } else {
                    p.fillRect(QRect(c.left, c.bottom - 1, c.Width(), 1), kLineColour);
                    c.bottom -= 1;
                }
            }
        }
        p.fillRect(ToQRect(c), kButtonFace);
        bool large = (pane.style & kPaneCaptionMask) == kPaneLargeCaption;
        QFont f("Tahoma");
        f.setPixelSize((large ? L.metrics.captionHeight : L.metrics.smallCaptionHeight) - 2);
        p.setFont(f);
        p.setPen(Qt::black);
        // The text ends where the close button begins, so a long caption is shortened with dots
        // and does not run under the button.
        int right = pane.close.rect.Width() > 0 ? pane.close.rect.left : c.right;
        QRect textRect(c.left + b, c.top, right - c.left - b, c.Height());
        QString text = p.fontMetrics().elidedText(QString::fromStdString(pane.caption), Qt::ElideRight,
                                                  textRect.width());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if (pane.style & kPaneCloseButton)
            DrawButton(p, pane.close, pane.style & kPaneLookMask, 4, large);
    }
}

void CBiSplitterWnd::UpdateCursor(int hit)
{
    // Checking m_mouseState as well keeps the sizing cursor during a drag when the pointer runs
    // off the bar.
    bool sizing = m_layout.IsSideBySide() && (hit == kHitBar || m_mouseState == kHitBar);
    setCursor(sizing ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CBiSplitterWnd::ShowTracker(bool on)
{
    if (on) {
        m_trackerWidget->setGeometry(ToQRect(m_tracker));
        m_trackerWidget->raise();
        m_trackerWidget->show();
    } else {
        m_trackerWidget->hide();
    }
}

void CBiSplitterWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // A press that a pane let pass comes up from that pane, not from the splitter itself: on
    // Windows the splitter never sees it, so it takes no focus from the pane that holds it.
    QWidget* under = childAt(e->position().toPoint());
    if (under && under != m_trackerWidget)
        return;
    setFocus();
    // A press that arrives while another is still being followed must not replace its state.
    if (m_mouseState != kHitNone)
        return;
    PPoint pt{e->position().toPoint().x(), e->position().toPoint().y()};
    int hit = m_layout.HitTest(pt);
    // Qt keeps sending moves and the release to the widget that was pressed, even outside its
    // area, so this one value carries the action until the button goes up.
    m_mouseState = hit;
    if (hit == kHitBar) {
        m_tracker = m_layout.bar.rect;
        ShowTracker(true);
    } else if (hit == kHitClose0 || hit == kHitClose1) {
        // The subtraction gives the pane index, so the two close codes must be consecutive, and
        // likewise the two arrow codes.
        m_layout.panes[hit - kHitClose0].close.state = kButtonPressed;
        update();
    } else if (hit == kHitArrow0 || hit == kHitArrow1) {
        m_layout.bar.arrow[hit - kHitArrow0].state = kButtonPressed;
        update();
    }
}

void CBiSplitterWnd::mouseMoveEvent(QMouseEvent* e)
{
    PPoint pt{e->position().toPoint().x(), e->position().toPoint().y()};
    int hit = m_layout.HitTest(pt);
    UpdateCursor(hit);
    if (m_mouseState == kHitNone) {
        // The first button whose look must change changes.
        BiButton* buttons[4] = {&m_layout.panes[0].close, &m_layout.panes[1].close, &m_layout.bar.arrow[0],
                                &m_layout.bar.arrow[1]};
        const int codes[4] = {kHitClose0, kHitClose1, kHitArrow0, kHitArrow1};
        // One event changes at most one button. Going straight from close button 0 to arrow 0
        // takes two moves: the first resets the close button and stops, the second makes the arrow
        // hot.
        for (int k = 0; k < 4; ++k) {
            BiButton& b = *buttons[k];
            if (hit == codes[k] && b.state != kButtonHot) {
                b.state = kButtonHot;
                update();
                break;
            }
            if (hit != codes[k] && b.state != kButtonNormal) {
                b.state = kButtonNormal;
                update();
                break;
            }
        }
    } else if (m_mouseState == kHitBar) {
        // Only the tracker follows the pointer; the panes keep their place until the release
        // passes the final position to SetSplitPos.
        m_tracker = m_layout.MoveTracker(m_tracker, pt);
        ShowTracker(true);
    } else {
        // The comparison relies on both close codes being lower than the arrow codes.
        BiButton& b = m_mouseState <= kHitClose1 ? m_layout.panes[m_mouseState - kHitClose0].close
                                                 : m_layout.bar.arrow[m_mouseState - kHitArrow0];
        // The button springs up when the pointer leaves it and goes down again on return, showing
        // whether a release would act.
        int want = CBiSplitLayout::Contains(b.rect, pt) ? kButtonPressed : kButtonNormal;
        if (b.state != want) {
            b.state = want;
            update();
        }
    }
    QWidget::mouseMoveEvent(e);
}

void CBiSplitterWnd::EndMouseState()
{
    if (m_mouseState == kHitBar)
        ShowTracker(false);
    m_mouseState = kHitNone;
}

void CBiSplitterWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    PPoint pt{e->position().toPoint().x(), e->position().toPoint().y()};
    int state = m_mouseState;
    if (state == kHitBar) {
        // The tracker is hidden before the new layout, while m_tracker keeps its last rectangle.
        // Its left edge is the position for side-by-side panes and its top edge for stacked ones,
        // so a tracker at left 120 gives 120.
        EndMouseState();
        SetSplitPos(m_layout.IsSideBySide() ? m_tracker.left : m_tracker.top);
    } else if (state == kHitClose0 || state == kHitClose1) {
        int i = state - kHitClose0;
        BiButton& b = m_layout.panes[i].close;
        b.state = kButtonNormal;
        // The press is ended before HidePane runs, since that may hide this splitter or change the
        // layout.
        m_mouseState = kHitNone;
        update();
        // A release away from the button cancels the press, so the user can back out by dragging
        // off it.
        if (CBiSplitLayout::Contains(b.rect, pt))
            HidePane(i);
    } else if (state == kHitArrow0 || state == kHitArrow1) {
        int i = state - kHitArrow0;
        BiButton& b = m_layout.bar.arrow[i];
        b.state = kButtonNormal;
        m_mouseState = kHitNone;
        update();
        // The rectangle is tested before TogglePane, which computes a new layout and may move the
        // arrow.
        if (CBiSplitLayout::Contains(b.rect, pt))
            TogglePane(i);
    }
    if (m_activePane >= 0)
        SetActivePane(m_activePane);
}

void CBiSplitterWnd::leaveEvent(QEvent* e)
{
    bool changed = false;
    for (BiButton* b : {&m_layout.panes[0].close, &m_layout.panes[1].close, &m_layout.bar.arrow[0],
                        &m_layout.bar.arrow[1]}) {
        // During a press the looks stay as they are, because moves keep arriving and
        // mouseMoveEvent goes on updating the pressed button.
        if (m_mouseState == kHitNone && b->state != kButtonNormal) {
            b->state = kButtonNormal;
            changed = true;
        }
    }
    if (changed)
        update();
    QWidget::leaveEvent(e);
}

}  // namespace velmora
