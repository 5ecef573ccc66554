/*
 * An edit field that checks its number after each accepted key instead of at the end of typing.
 * The key goes to the base class first, then the resulting text is held against the rule for the
 * owner's current kind and unit. A value that passes is told to the owner; one that fails brings a
 * message and is replaced by the rule's default, which the owner is told as well.
 */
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
    // Kind 0 with unit 1 gives 1 to 43200 minutes (30 * 24 * 60) and restores 1; any other kind
    // restores 10.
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
    // Character 8 is backspace. Anything else that is not a digit stops here and never changes the
    // text.
    if (!IsAsciiDigit(c) && c != QChar(8)) {
        if (IsDecimalMark(c))
            DecimalMarkRefused();
        return;
    }
    // This must come before text() is read, since the rule judges the edited text: in days, a 1
    // typed after 3 makes 31, above the limit of 30.
    PassOn(e);
    const std::string now = text().toStdString();
    const int value = LeadingNumber(now);
    const NumberRule rule = Rule();
    if (!PassesRule(rule, now, value)) {
        Refuse(rule);
        return;
    }
    Tell(value);
}

void CRunLimitEdit::DecimalMarkRefused()
{
    // not a whole number: refused as a number out of range is
    Refuse(Rule());
}

NumberRule CRunLimitEdit::Rule() const
{
    // Asked anew each time, so a changed kind or unit applies from the next key. Without an owner
    // the rule is that of seconds.
    return RunLimitRule(m_owner ? m_owner->GetRangeKind() : 0, m_owner ? m_owner->GetRangeTimeUnit() : 0);
}

void CRunLimitEdit::Refuse(const NumberRule& rule)
{
    plat::MessageBox(rule.message, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
    PutBack(QString::fromStdString(rule.restoreText), false);
    Tell(rule.restoreValue);
}

void CRunLimitEdit::Tell(int value)
{
    if (!m_owner)
        return;
    if (m_owner->GetRangeKind() != 0)
        m_owner->SetRangeCount(value);
    else
        m_owner->SetRangeTime(value);
}

}  // namespace velmora
