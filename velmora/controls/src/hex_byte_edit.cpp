#include "hex_byte_edit.h"

#include <QRegularExpressionValidator>

namespace velmora {

CHexByteEdit::CHexByteEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(2);
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]{0,2}"), this));
}

}  // namespace velmora
