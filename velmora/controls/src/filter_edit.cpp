#include "filter_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace velmora {

CFilterEdit::CFilterEdit(QWidget* parent) : QLineEdit(parent) {}

void CFilterEdit::SetRightButtonIgnored(bool on)
{
    m_ignoreRight = on;
    setContextMenuPolicy(on ? Qt::PreventContextMenu : Qt::DefaultContextMenu);
}

QChar CFilterEdit::TypedChar(const QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Backspace)
        return QChar(8);
    if (key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
        key == Qt::Key_End || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Insert)
        return QChar();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        return QChar();
    }
    const QString text = e->text();
    if (text.isEmpty())
        return QChar();
    return text.at(0);
}

void CFilterEdit::OnChar(QChar, QKeyEvent* e)
{
    PassOn(e);
}

void CFilterEdit::PutBack(const QString& text, bool takeFocus)
{
    setText(text);
    if (takeFocus)
        setFocus();
    selectAll();
}

void CFilterEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const bool dialogKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                           key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const QChar c = dialogKey ? QChar() : TypedChar(e);
    if (c.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    OnChar(c, e);
}

void CFilterEdit::mousePressEvent(QMouseEvent* e)
{
    if (m_ignoreRight && e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void CFilterEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_ignoreRight && e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void CFilterEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_ignoreRight) {
        e->accept();
        return;
    }
    QLineEdit::contextMenuEvent(e);
}

CCharSetEdit::CCharSetEdit(QString accepted, bool rightIgnored, int maxLength, QWidget* parent)
    : CFilterEdit(parent), m_accepted(std::move(accepted))
{
    SetRightButtonIgnored(rightIgnored);
    if (maxLength > 0)
        setMaxLength(maxLength);
}

bool CCharSetEdit::Accepts(QChar c) const
{
    if (!m_accepted.isEmpty())
        return c == QChar(8) || m_accepted.contains(c);
    return !m_refused.contains(c);
}

void CCharSetEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (Accepts(c))
        PassOn(e);
}

namespace {
const QString kDigits = QStringLiteral("0123456789");
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}  // namespace

CFileNameEdit::CFileNameEdit(QWidget* parent) : CCharSetEdit(QString(), false, 0, parent)
{
    SetRefused(QStringLiteral("\\/:*?\"<>|"));
}

CAlnumEdit::CAlnumEdit(QWidget* parent) : CCharSetEdit(kDigits + kLetters + "+-", true, 0, parent) {}

CTimeValueEdit::CTimeValueEdit(QWidget* parent) : CCharSetEdit(kDigits + ".kmnpsu", false, 14, parent) {}

CDigitsEdit::CDigitsEdit(QWidget* parent) : CCharSetEdit(kDigits, true, 9, parent) {}

CBusWidthEdit::CBusWidthEdit(QWidget* parent) : CFilterEdit(parent)
{
    SetRightButtonIgnored(true);
}

void CBusWidthEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (!m_modeRead) {
        m_mode = m_owner ? m_owner->GetDisplayMode() : 0;
        m_modeRead = true;
    }
    if (m_mode == 2 && !(IsAsciiDigit(c) || c == QChar(8)))
        return;
    PassOn(e);
}

}  // namespace velmora
