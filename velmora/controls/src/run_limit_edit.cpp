#include "run_limit_edit.h"

#include "input_strings.h"

#include <QKeyEvent>

namespace velmora {

CRunLimitRange RunLimitRange(int kind, int timeUnit)
{
    if (kind != 0)
        return {100000000, kIdsRunCountRange};
    // Each time range is 30 days in its unit.
    switch (timeUnit) {
    case 1: return {43200, kIdsRunMinutesRange};
    case 2: return {720, kIdsRunHoursRange};
    case 3: return {30, kIdsRunDaysRange};
    default: return {2592000, kIdsRunSecondsRange};
    }
}

CRunLimitEdit::CRunLimitEdit(QWidget* parent) : CFilterEdit(parent)
{
    RegisterInputStrings();
    SetRightButtonIgnored(true);
}

void CRunLimitEdit::keyPressEvent(QKeyEvent* e)
{
    // The Delete key is swallowed: text goes only with backspace, which is checked like a digit.
    if (e->key() == Qt::Key_Delete) {
        e->accept();
        return;
    }
    CFilterEdit::keyPressEvent(e);
}

void CRunLimitEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (!IsAsciiDigit(c) && c != QChar(8))
        return;
    PassOn(e);
    const int value = LeadingNumber(text());
    const int kind = m_owner ? m_owner->GetRangeKind() : 0;
    const CRunLimitRange range = RunLimitRange(kind, m_owner ? m_owner->GetRangeTimeUnit() : 0);
    int stored = value;
    if (value <= 0 || value > range.maximum) {
        ShowFieldWarning(this, range.messageId);
        stored = kind != 0 ? 10 : 1;
        PutBack(QString::number(stored), false);
    }
    if (!m_owner)
        return;
    if (kind != 0)
        m_owner->SetRangeCount(stored);
    else
        m_owner->SetRangeTime(stored);
}

}  // namespace velmora
