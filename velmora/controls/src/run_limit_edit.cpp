#include "run_limit_edit.h"

#include "input_strings.h"

#include "platform/message_box.h"

#include <QKeyEvent>

namespace velmora {

NumberRule RunLimitRule(int kind, int timeUnit)
{
    struct Limit {
        int maximum;
        unsigned messageId;
    };
    // Each time range is 30 days in its unit.
    static const Limit kTimeLimits[4] = {{2592000, kIdsRunSecondsRange}, {43200, kIdsRunMinutesRange},
                                         {720, kIdsRunHoursRange}, {30, kIdsRunDaysRange}};
    const Limit limit = kind != 0 ? Limit{100000000, kIdsRunCountRange}
                                  : kTimeLimits[timeUnit >= 0 && timeUnit < 4 ? timeUnit : 0];
    NumberRule rule;
    rule.low = 1;
    rule.high = limit.maximum;
    rule.message = InputText(limit.messageId).toStdString();
    rule.restoreValue = kind != 0 ? 10 : 1;
    rule.restoreText = std::to_string(rule.restoreValue);
    return rule;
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
    const std::string now = text().toStdString();
    const int value = LeadingNumber(now);
    const int kind = m_owner ? m_owner->GetRangeKind() : 0;
    const NumberRule rule = RunLimitRule(kind, m_owner ? m_owner->GetRangeTimeUnit() : 0);
    int stored = value;
    if (!PassesRule(rule, now, value)) {
        plat::MessageBox(rule.message, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
        stored = rule.restoreValue;
        PutBack(QString::fromStdString(rule.restoreText), false);
    }
    if (!m_owner)
        return;
    if (kind != 0)
        m_owner->SetRangeCount(stored);
    else
        m_owner->SetRangeTime(stored);
}

}  // namespace velmora
