/*
 * Changes the program's cursor for the lifetime of a guard object. Qt stacks override cursors, so
 * a guard pushes at most one, notes it in m_set, and pops it in its destructor only then; guards
 * must end in reverse order of creation.
 */
#include "scan_wait_cursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace velmora {

namespace {

// Cursors belong to a program with windows; without one (a logic test) nothing changes.
bool HasWindows()
{
    // The cast gives null both for a console application and when no application object exists.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

CScanWaitCursor::CScanWaitCursor()
{
    if (HasWindows()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

CScanWaitCursor::~CScanWaitCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

CMessageArrowCursor::CMessageArrowCursor()
{
    if (!HasWindows())
        return;
    // Null when no override is active; the arrow is pushed only over a wait cursor, leaving other
    // cursors alone.
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (shown && shown->shape() == Qt::WaitCursor) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_set = true;
    }
}

CMessageArrowCursor::~CMessageArrowCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace velmora
