/*
 * Records a key combination instead of editing text. All key presses and releases are caught in
 * event, translated to virtual key codes and fed to HandleKey, which tracks the modifiers until
 * another key completes the combination. The text is rebuilt from that state after each key.
 */
#include "hot_key_edit.h"

#include "input_strings.h"
#include "key_names.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace velmora {

namespace {
constexpr uint16_t kVkShift = 16, kVkControl = 17, kVkMenu = 18;
}  // namespace

CHotKeyEdit::CHotKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    RegisterInputStrings();
    // Without an input method, keys arrive as plain key events and are not held back for
    // composing.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    Clear();
}

void CHotKeyEdit::Clear()
{
    m_key = 0;
    m_ctrl = m_alt = m_shift = false;
    m_complete = false;
    setText(QString());
}

bool CHotKeyEdit::GetHotKey(uint16_t* key, uint8_t* ctrl, uint8_t* alt, uint8_t* shift) const
{
    // The outputs are left untouched while no combination is complete.
    if (!m_complete)
        return false;
    *key = m_key;
    *ctrl = m_ctrl;
    *alt = m_alt;
    *shift = m_shift;
    return true;
}

QString CHotKeyEdit::CombinationText(uint16_t key, bool ctrl, bool alt, bool shift)
{
    QString text;
    auto add = [&text](const QString& part) {
        if (!text.isEmpty())
            text += QLatin1Char('+');
        text += part;
    };
    if (ctrl)
        add(QStringLiteral("Ctrl"));
    if (alt)
        add(QStringLiteral("Alt"));
    if (shift)
        add(QStringLiteral("Shift"));
    if (const char* name = GetVirtualKeyName(key))
        add(QString::fromLatin1(name));
    // A lone one-character key, or nothing at all, shows the hint text instead; a modifier in
    // front makes the text long enough.
    return text.size() > 1 ? text : InputText(kIdsSingleCharKey);
}

void CHotKeyEdit::HandleKey(uint16_t vk, bool down, bool repeat)
{
    // A fresh press starts a new combination, while auto-repeat of a held key must not wipe the
    // finished one. Ctrl down, then A down completes Ctrl+A; the releases that follow change
    // nothing, because the state is frozen once complete.
    if (down && m_complete && !repeat)
        Clear();
    if (!m_complete) {
        if (vk == kVkShift)
            m_shift = down;
        else if (vk == kVkControl)
            m_ctrl = down;
        else if (vk == kVkMenu)
            m_alt = down;
        else {
            m_key = vk;
            if (down)
                m_complete = true;
        }
    }
    setText(CombinationText(m_key, m_ctrl, m_alt, m_shift));
}

bool CHotKeyEdit::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // Menu and dialog shortcuts never see the keys of this field.
        e->accept();
        return true;
    // Taken here and not in keyPressEvent, so that Tab is recorded before Qt uses it to move the
    // focus.
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const uint16_t vk = QtKeyToVirtualKey(k->key(), k->modifiers());
        HandleKey(vk, e->type() == QEvent::KeyPress, k->isAutoRepeat());
        e->accept();
        return true;
    }
    default:
        return QLineEdit::event(e);
    }
}

void CHotKeyEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void CHotKeyEdit::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
}

}  // namespace velmora
