#include "voltage_edit.h"

#include "input_strings.h"

#include <QKeyEvent>

#include <cstdlib>
#include "platform/c_number.h"
#include "platform/number_typing.h"

namespace velmora {

CVoltageEdit::CVoltageEdit(QWidget* parent) : CFilterEdit(parent)
{
    RegisterInputStrings();
}

void CVoltageEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (c.unicode() > 127)
        return;
    // A decimal comma as a German keyboard types it: the point, shown as ".".
    if (plat::TakeDecimalMarkKey(this, plat::NumberKind::Decimal, e,
                                 [this](QKeyEvent* point) { OnChar(QLatin1Char('.'), point); }))
        return;
    const bool backspace = c == QChar(8);
    if (!(IsAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.') || backspace))
        return;
    const QString before = text();
    // What stays of the text: the selection goes when the key goes in.
    const QString kept = hasSelectedText() ? before.left(selectionStart()) + before.mid(selectionStart() + selectedText().size())
                                           : before;
    // A second point or sign makes no number: refused with the number-only balloon.
    if ((c == QLatin1Char('.') && kept.contains(QLatin1Char('.'))) || (c == QLatin1Char('-') && kept.contains(QLatin1Char('-')))) {
        plat::ShowNumberOnlyBalloon(this);
        return;
    }
    // The length limit of this key; the edit refuses a character past it, as it would
    // with the limit set, but keeps a longer text the owner put in.
    const int limit = c == QLatin1Char('-') ? 4 : (before.startsWith(QLatin1Char('-')) ? 4 : 3);
    const int after = before.size() - selectedText().size() + 1;
    if (backspace || after <= limit)
        PassOn(e);
    else
        plat::ShowFieldBalloon(this, QString::fromStdString(plat::FieldFullWord()));
    const QString now = text().left(7);
    const double value = plat::AtofC(now.toLatin1().constData());
    if (!now.isEmpty() && value >= -6.0 && value <= 6.0)
        return;
    ShowFieldWarning(this, kIdsVoltageRange);
    PutBack(QString::fromLatin1(kRestoreText), true);
}

}  // namespace velmora
