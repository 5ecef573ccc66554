#include "hex_byte_edit.h"

#include "platform/number_typing.h"

namespace velmora {

CHexByteEdit::CHexByteEdit(QWidget* parent) : CFilterEdit(parent)
{
    SetRightButtonIgnored(true);
}

void CHexByteEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (hasSelectedText())
        del();
    const bool hex = IsAsciiDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                     (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    if (c == QChar(8) || (hex && text().size() < 2)) {
        PassOn(e);
        return;
    }
    // A byte is two hexadecimal digits: a decimal mark or a third digit is refused with a word.
    if (IsDecimalMark(c))
        DecimalMarkRefused();
    else if (hex)
        plat::ShowFieldBalloon(this, QString::fromStdString(plat::FieldFullWord()));
}

}  // namespace velmora
