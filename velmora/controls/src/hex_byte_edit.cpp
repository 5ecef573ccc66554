#include "hex_byte_edit.h"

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
    if (c == QChar(8) || (hex && text().size() < 2))
        PassOn(e);
}

}  // namespace velmora
