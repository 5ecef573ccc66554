#include "position_edit.h"

#include <QKeyEvent>

#include "platform/number_typing.h"

namespace velmora {

namespace {
constexpr char16_t kBackspace = 8;

bool IsSignOrDigit(QChar c)
{
    return IsAsciiDigit(c) || c == QLatin1Char('-');
}
}  // namespace

CPositionEdit::CPositionEdit(QWidget* parent) : CFilterEdit(parent) {}

bool CPositionEdit::Accepts(QChar c, const QString& text, int start)
{
    const bool backspace = c.unicode() == kBackspace;
    const bool digit = IsAsciiDigit(c);
    // The unit letters of the times the box shows ("120us", "-1.8752ms", "3ns", "2s").
    if (!digit && !backspace && !QStringLiteral("-.MNSUmnsu").contains(c))
        return false;
    // At the start of the box only a digit, the sign or backspace.
    if (start == 0 && !digit && !backspace && c != QLatin1Char('-'))
        return false;
    if (text.isEmpty())
        return IsSignOrDigit(c);
    if (!backspace && !digit) {
        const char16_t last = text.back().unicode();
        // Nothing but a digit after a sign, a point or a blank.
        if (last >= 10 && last <= 47)
            return false;
        // No sign after a digit.
        if (IsAsciiDigit(text.back()) && c == QLatin1Char('-'))
            return false;
    }
    return true;
}

void CPositionEdit::OnChar(QChar c, QKeyEvent* e)
{
    // A decimal comma as a German keyboard types it: the point, shown as ".".
    if (plat::TakeDecimalMarkKey(this, plat::NumberKind::Decimal, e,
                                 [this](QKeyEvent* point) { OnChar(QLatin1Char('.'), point); }))
        return;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    if (Accepts(c, text(), start))
        PassOn(e);
}

}  // namespace velmora
