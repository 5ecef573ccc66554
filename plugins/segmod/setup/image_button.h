// The bitmap push button of segmod's Image Display window: four faces
// (normal, hover, pressed, disabled) drawn with a magenta colour key on the
// button-face colour, a face the window can force, the hover face under the
// mouse and a tooltip shown 100 ms after the mouse arrives.
#pragma once
#include <QImage>
#include <QPushButton>
#include <QRgb>
#include <QString>
#include <QTimer>
#include <cstdint>

namespace segmod {

// The colour key of the button bitmaps.
inline constexpr QRgb kFaceKey = qRgb(255, 0, 255);
// The size of every button bitmap.
inline constexpr int kFaceWidth = 39, kFaceHeight = 33;

// The module's button bitmap with resource id (1030 .. 1077); a null image for
// an id that has none.
QImage ImageButtonFace(uint32_t id);

// Copies src into dest at (x, y), stretched to width x height, leaving the
// pixels of key colour as dest had them.
void TransparentBlit(QImage& dest, int x, int y, int width, int height, const QImage& src, QRgb key);

class CImageButton : public QPushButton {
    Q_OBJECT
public:
    enum Face : int { NoFace = -1, Normal = 0, Hover = 1, Pressed = 2, Disabled = 3, Extra = 4 };

    explicit CImageButton(QWidget* parent = nullptr);

    void SetBitmaps(uint32_t normal, uint32_t hover, uint32_t pressed, uint32_t disabled, uint32_t extra = 0);
    void SetFaceState(int face, bool redraw = true);
    int GetFaceState() const { return m_forced; }
    // Ignored for a null text; the tooltip shows 100 ms after the mouse comes over the button.
    void SetTooltipText(const QString* text, bool activate = true);

    bool Hovered() const { return m_hover; }
    QString TooltipText() const { return m_tip; }
    bool TooltipActive() const { return m_tipActive; }
    int TooltipDelay() const { return m_tipTimer.interval(); }
    // The bitmap id a face shows, with the forced face applied.
    uint32_t FaceBitmap(int face) const;
    // The face the button paints in its present state.
    int CurrentFace() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage PaintFace(int face) const;
    void ShowTip();

    bool m_hover = false;
    bool m_bitmapsSet = false;
    uint32_t m_ids[5] = {};
    int m_forced = NoFace;
    QString m_tip;
    bool m_tipActive = false;
    bool m_hasTool = false;
    QTimer m_tipTimer;
};

} // namespace segmod
