// The field of the "Shortcut Key" page that records a key combination: every
// key goes to it (Tab, Enter, Escape and Alt+F4 too) and it shows the
// combination as "Ctrl+Alt+F5".
#pragma once
#include <QLineEdit>

#include <cstdint>

namespace velmora {

class CHotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CHotKeyEdit(QWidget* parent = nullptr);

    // No combination; the field empty.
    void Clear();
    // false while no combination is complete; else the key code and the three modifiers.
    bool GetHotKey(uint16_t* key, uint8_t* ctrl, uint8_t* alt, uint8_t* shift) const;
    // One key message: virtual-key code, down or up, auto-repeat.
    void HandleKey(uint16_t vk, bool down, bool repeat);
    // The text of a combination ("Ctrl+Alt+F5"), or the single-character notice.
    static QString CombinationText(uint16_t key, bool ctrl, bool alt, bool shift);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool m_complete = false;
    uint16_t m_key = 0;
    bool m_ctrl = false;
    bool m_alt = false;
    bool m_shift = false;
};

}  // namespace velmora
