/*
 * Hands the trimmed text to the owner after typing and on a plain Escape; without an owner the
 * list is left alone.
 */
#include "module_filter_edit.h"

#include <QKeyEvent>

namespace velmora {

CModuleFilterEdit::CModuleFilterEdit(QWidget* parent) : CFilterEdit(parent) {}

void CModuleFilterEdit::Hand(const QString& text)
{
    if (m_owner)
        m_owner->FilterModuleList(text.trimmed().toStdString());
}

void CModuleFilterEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Empties the filter; the dialog stays open.
        e->accept();
        setText(QString());
        Hand(QString());
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        e->accept();
        return;
    }
    CFilterEdit::keyPressEvent(e);
}

void CModuleFilterEdit::OnChar(QChar, QKeyEvent* e)
{
    // The key goes in first, so that text() below already holds it.
    PassOn(e);
    Hand(text());
}

}  // namespace velmora
