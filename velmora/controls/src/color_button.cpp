/*
 * Draws a button that shows a colour and lets the user pick another in a modal dialog, with
 * sixteen custom colours kept in the default profile. Colours travel as integers with red in the
 * lowest byte and are converted to QColor only for painting and for the dialog. A replaceable
 * runner stands in front of the built-in dialog, and both ChooseColor and the button's press
 * handler consult it. A chosen colour is taken over only when the dialog reports success.
 */
#include "color_button.h"

#include "color_presets.h"

#include "platform/number_typing.h"
#include "platform/profile.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {

// Red is the lowest byte, unlike in QRgb: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor FromRef(uint32_t ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

uint32_t ToRef(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// An empty runner means that the built-in dialog is used.
ColorDialogRunner& Runner()
{
    static ColorDialogRunner runner;
    return runner;
}

bool RunColorDialog(QWidget* parent, uint32_t initial, std::array<uint32_t, 16>& custom, uint32_t& chosen)
{
    // Qt holds the custom colours for all its colour dialogs together, so the caller's set is
    // loaded before the dialog is built and copied back only after it is accepted.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, FromRef(custom[i]));
    QColorDialog dialog(FromRef(initial), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Its hue, saturation, value, red, green, blue and alpha are whole numbers.
    plat::FollowNumberRuleInside(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = ToRef(dialog.selectedColor());
    for (int i = 0; i < 16; ++i)
        custom[i] = ToRef(QColorDialog::customColor(i));
    return true;
}

std::string ColorKey(int i)
{
    return "clr" + std::to_string(i);
}

}  // namespace

// After the swap the parameter holds the previous runner, which is returned so that the caller can
// put it back later.
ColorDialogRunner SetColorButtonDialog(ColorDialogRunner runner)
{
    std::swap(Runner(), runner);
    return runner;
}

// Leaves the profile alone: the caller supplies the custom colours and stores them if they should
// last.
bool ChooseColor(QWidget* parent, uint32_t& colour, std::array<uint32_t, 16>& custom)
{
    uint32_t chosen = colour;
    const bool ok =
        Runner() ? Runner()(parent, colour, custom, chosen) : RunColorDialog(parent, colour, custom, chosen);
    if (ok)
        colour = chosen;
    return ok;
}

// The keys run from clr0 to clr15; without a profile all sixteen colours are white.
std::array<uint32_t, 16> ReadCustomColors()
{
    std::array<uint32_t, 16> colors{};
    auto profile = plat::CProfile::Default();
    for (int i = 0; i < 16; ++i)
        colors[i] = profile ? static_cast<uint32_t>(profile->GetInt(kCustomColorSection, ColorKey(i), 0xFFFFFF))
                            : 0xFFFFFF;
    return colors;
}

void WriteCustomColors(const std::array<uint32_t, 16>& colors)
{
    auto profile = plat::CProfile::Default();
    if (!profile)
        return;
    for (int i = 0; i < 16; ++i)
        profile->WriteInt(kCustomColorSection, ColorKey(i), static_cast<int>(colors[i]));
}

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool CColorButton::SetColor(uint32_t colour)
{
    m_colour = colour;
    Redraw();
    return true;
}

void CColorButton::SetPresetColor(int index)
{
    m_colour = PresetColor(index);
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width(), H = height();
    // The dots get a quarter of the width, rounded down, and the swatch the rest: 80 splits into
    // 60 and 20.
    const int split = W - W / 4;
    const QRect swatch(0, 0, split, H);
    const QRect part(split, 0, W - split, H);
    p.fillRect(swatch, FromRef(m_colour));
    p.fillRect(part, QColor(0xC0, 0xC0, 0xC0));
    // The left and top lines are drawn last, so their colour takes the two corners shared with the
    // other pair.
    auto frame = [&](const QColor& rightBottom, const QColor& leftTop) {
        p.setPen(rightBottom);
        p.drawLine(W - 1, 0, W - 1, H - 1);
        p.drawLine(0, H - 1, W - 1, H - 1);
        p.setPen(leftTop);
        p.drawLine(0, 0, 0, H - 1);
        p.drawLine(0, 0, W - 1, 0);
    };
    const QColor grey(0x80, 0x80, 0x80);
    if (m_enabled) {
        frame(Qt::black, Qt::white);
        // Drawing the frame again with the colours swapped makes the button look sunken.
        if (m_pressed)
            frame(Qt::white, Qt::black);
        p.setPen(Qt::black);
    } else {
        // Without a pen the hatching gets no outline of its own; the brush is then reset so that
        // it does not affect later drawing.
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(grey, Qt::DiagCrossPattern));
        p.drawRect(rect());
        p.setBrush(Qt::NoBrush);
        frame(Qt::white, Qt::black);
        p.setPen(grey);
    }
    p.drawText(part, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("..."));
}

// Runs the whole choice inside the press. The base class is not told of a left press on an enabled
// button, so it does not start its own click handling.
void CColorButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_enabled) {
        QAbstractButton::mousePressEvent(e);
        return;
    }
    e->accept();
    m_pressed = 1;
    Redraw();
    // Paints at once, because the dialog blocks this handler and the pressed look must be visible
    // before it opens.
    repaint();
    std::array<uint32_t, 16> custom = ReadCustomColors();
    uint32_t chosen = m_colour;
    const bool ok = Runner() ? Runner()(this, m_colour, custom, chosen)
                             : RunColorDialog(window(), m_colour, custom, chosen);
    if (ok) {
        m_colour = chosen;
        // Custom colours edited in a cancelled dialog are dropped with the local array.
        WriteCustomColors(custom);
    }
    m_pressed = 0;
    Redraw();
}

// Swallows the release of any button, since the press handler has already done the work.
void CColorButton::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
}

void CColorButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        // Painting and the press handler read this copy of the enabled state, so it must follow
        // each change.
        m_enabled = isEnabled() ? 1 : 0;
        Redraw();
    }
    QAbstractButton::changeEvent(e);
}

}  // namespace velmora
