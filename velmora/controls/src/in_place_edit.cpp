#include "in_place_edit.h"

#include "platform/number_typing.h"

#include <QApplication>
#include <QKeyEvent>

namespace velmora {

namespace {
// One in-place edit is active at a time.
CInPlaceEdit* g_current = nullptr;

bool IsEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}
}  // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QLineEdit(parent) {}

CInPlaceEdit::~CInPlaceEdit()
{
    if (m_catching)
        qApp->removeEventFilter(this);
    if (g_current == this)
        g_current = nullptr;
}

CInPlaceEdit* CInPlaceEdit::Current()
{
    return g_current;
}

void CInPlaceEdit::Attach(INameEditOwner* owner)
{
    m_owner = owner;
    hide();
}

void CInPlaceEdit::SetText(const QString& text)
{
    setText(text);
    setCursorPosition(text.size());
}

int CInPlaceEdit::Show(const QRect* rect, int flag)
{
    // m_catching keeps install and removal of the filter paired however often Show is called.
    if (!rect || flag != 1) {
        m_shown = false;
        hide();
        if (m_catching) {
            qApp->removeEventFilter(this);
            m_catching = false;
        }
        return 0;
    }
    g_current = this;
    setGeometry(*rect);
    if (!m_shown) {
        show();
        m_shown = true;
        if (!m_catching) {
            qApp->installEventFilter(this);
            m_catching = true;
        }
    }
    update();
    return 1;
}

bool CInPlaceEdit::Commit()
{
    if (m_owner)
        m_owner->CommitNameEdit();
    return true;
}

bool CInPlaceEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Enter anywhere in the thread commits while the edit is shown; the key is not delivered.
    if (event->type() == QEvent::KeyPress && g_current == this && m_shown &&
        IsEnter(static_cast<QKeyEvent*>(event))) {
        Commit();
        return true;
    }
    // Accepting the override makes Qt deliver Enter as a key press instead of firing a shortcut;
    // that press then commits above.
    if (event->type() == QEvent::ShortcutOverride && g_current == this && m_shown &&
        IsEnter(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e)
{
    if (IsEnter(e)) {
        e->accept();
        Commit();
        return;
    }
    // Escape, Tab and the window's other keys reach the window as from any field.
    if (plat::HandWindowKeyOn(e, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); }))
        return;
    QLineEdit::keyPressEvent(e);
}

}  // namespace velmora
