// The colour button: a swatch and a "..." part; pressing it opens the colour
// dialog on the current colour with the profile's 16 custom colours.
#pragma once
#include <QAbstractButton>

#include <array>
#include <cstdint>
#include <functional>

namespace velmora {

// Runs the colour dialog: initial colour and the 16 custom colours in (COLORREF),
// the chosen colour and the custom colours as the user left them out; false on Cancel.
using ColorDialogRunner = std::function<bool(QWidget* parent, uint32_t initial, std::array<uint32_t, 16>& custom,
                                             uint32_t& chosen)>;
// Replaces the dialog (tests script it); empty: the real dialog again. Gives the previous one.
ColorDialogRunner SetColorButtonDialog(ColorDialogRunner runner);
// The colour dialog as the colour button runs it (or the replacement): colour in and out, the
// custom colours in and out; false on Cancel.
bool ChooseColor(QWidget* parent, uint32_t& colour, std::array<uint32_t, 16>& custom);

// The profile section and value names of the custom colours ("clr0".."clr15").
inline constexpr const char* kCustomColorSection = "CustomColor";
std::array<uint32_t, 16> ReadCustomColors();
void WriteCustomColors(const std::array<uint32_t, 16>& colors);

class CColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    bool SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_colour; }
    // Preset 0..23 of the table; above 23 a random colour.
    void SetPresetColor(int index);
    void Redraw() { update(); }
    bool IsPressed() const { return m_pressed != 0; }
    QSize sizeHint() const override { return {64, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    uint32_t m_colour = 0x00FF8000;
    int m_enabled = 1;
    int m_pressed = 0;
};

}  // namespace velmora
