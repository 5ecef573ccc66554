#include "num_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>

#include "platform/number_typing.h"

namespace {

constexpr int kBackspace = 8;

enum Allow : unsigned {
    kDigits = 1,    // '0'..'9' and backspace
    kSign = 2,      // '+', '-'
    kPoint = 4,     // '.'
    kAll = 0x100,   // every character
};

bool Allowed(unsigned allow, int ch)
{
    if (allow & kAll)
        return true;
    // Backspace shares the digits' bit; each filtering mode in both tables has that bit, so
    // erasing works in all of them.
    if ((ch >= '0' && ch <= '9') || ch == kBackspace)
        return (allow & kDigits) != 0;
    if (ch == '+' || ch == '-')
        return (allow & kSign) != 0;
    if (ch == '.')
        return (allow & kPoint) != 0;
    return false;
}

unsigned NumEditAllow(int mode)
{
    switch (mode) {
    case 1: return kDigits | kPoint;
    case 2: return kDigits | kSign;
    case 3: return kDigits;
    case 4: return kDigits | kSign | kPoint;
    case 5: return kDigits | kPoint;
    default: return kAll;   // 0, 6 and any other value
    }
}

// The mode numbers do not mean the same as in NumEditAllow: mode 3 is digits only there, but
// digits, sign and point here.
unsigned NumEditExAllow(int mode)
{
    switch (mode) {
    case 1: return kDigits | kSign;
    case 2: return kDigits | kSign;
    case 3: return kDigits | kSign | kPoint;
    case 4: return kDigits | kPoint;
    case 5: return kDigits | kSign | kPoint;
    case 6: return kDigits | kSign | kPoint;
    default: return kAll;   // 0 and any other value
    }
}

// True when the key press may reach the field's default handling.
bool Passes(unsigned allow, const QKeyEvent& event)
{
    if (allow & kAll)
        return true;
    const int ch = NumEditTypedChar(event);
    if (ch <= 0)
        return true;   // no character typed, or a key of the dialog
    if (ch != kBackspace && ch >= 0x20 && event.text().size() > 1) {
        // Several characters at once (input method): each must be taken.
        for (QChar c : event.text())
            if (!Allowed(allow, c.unicode()))
                return false;
        return true;
    }
    return Allowed(allow, ch);
}

// The key press after the decimal-mark rule; false when it is done with (taken as a point,
// or refused). A field that takes every character takes the marks as they are.
bool TakeDecimalMark(QLineEdit* field, unsigned allow, QKeyEvent* event, const DecimalMarkRefusal& refuse,
                     const std::function<void(QKeyEvent*)>& type)
{
    if ((allow & kAll) || !(allow & (kDigits | kPoint)))
        return true;
    const plat::NumberKind kind = (allow & kPoint) ? plat::NumberKind::Decimal : plat::NumberKind::Whole;
    const int ch = NumEditTypedChar(*event);
    // The page's own refusal is tried before the platform call; with no refusal set, the key falls
    // through to that call.
    if (refuse && ch > 0 && plat::MarkOfTyped(kind, QChar(ch)) == plat::TypedMark::Refused) {
        refuse();
        event->accept();
        return false;
    }
    return !plat::TakeDecimalMarkKey(field, kind, event, type);
}

} // namespace

void TakeCommaAsPoint(QLineEdit* edit)
{
    plat::FollowNumberRule(edit, plat::NumberKind::Decimal);
}

void RefuseDecimalMarkKeys(QLineEdit* edit, DecimalMarkRefusal refuse)
{
    plat::FollowNumberRule(edit, plat::NumberKind::Whole, std::move(refuse));
}

int NumEditTypedChar(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return -1;
    case Qt::Key_Backspace:
        return kBackspace;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl together with Alt is left out because AltGr can arrive as that pair and then types a
    // real character. Ctrl+C becomes 3 and Ctrl+V 22, which no filtering mode takes, while Ctrl+H
    // becomes 8 and counts as backspace.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)
        && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return event.key() - Qt::Key_A + 1;
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    return text.at(0).unicode();
}

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent) {}

bool CNumEdit::Accepts(int mode, int ch)
{
    return Allowed(NumEditAllow(mode), ch);
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter, Escape, Tab and the window's other keys reach the window as from any field.
    if (plat::HandWindowKeyOn(event, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); }))
        return;
    if (!TakeDecimalMark(this, NumEditAllow(m_nMode), event, m_refuse, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); }))
        return;
    if (Passes(NumEditAllow(m_nMode), *event))
        QLineEdit::keyPressEvent(event);
    else
        event->accept();   // dropped: nothing shown, nothing sounded
}

CNumEditEx::CNumEditEx(QWidget* parent) : QLineEdit(parent) {}

bool CNumEditEx::Accepts(int mode, int ch)
{
    return Allowed(NumEditExAllow(mode), ch);
}

void CNumEditEx::keyPressEvent(QKeyEvent* event)
{
    // Enter, Escape, Tab and the window's other keys reach the window as from any field.
    if (plat::HandWindowKeyOn(event, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); }))
        return;
    if (!TakeDecimalMark(this, NumEditExAllow(m_nMode), event, m_refuse,
                         [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); }))
        return;
    if (Passes(NumEditExAllow(m_nMode), *event))
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}
