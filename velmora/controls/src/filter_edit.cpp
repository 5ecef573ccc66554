#include "filter_edit.h"

#include "platform/message_box.h"
#include "platform/number_typing.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace velmora {

CFilterEdit::CFilterEdit(QWidget* parent) : QLineEdit(parent) {}

void CFilterEdit::SetRightButtonIgnored(bool on)
{
    m_ignoreRight = on;
    // PreventContextMenu keeps the right-button events in this widget; NoContextMenu would hand
    // the menu request on to the parent.
    setContextMenuPolicy(on ? Qt::PreventContextMenu : Qt::DefaultContextMenu);
}

QChar CFilterEdit::TypedChar(const QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Backspace)
        return QChar(8);
    if (key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
        key == Qt::Key_End || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Insert)
        return QChar();
    // Select-all types nothing: it selects, as the arrows with Shift do.
    if (e->matches(QKeySequence::SelectAll))
        return QChar();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Ctrl together with Alt is left out because AltGr can arrive as that pair and types real
    // characters, which the text below supplies. Ctrl+C gives 3 and Ctrl+V gives 22 (0x16).
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        return QChar();
    }
    const QString text = e->text();
    if (text.isEmpty())
        return QChar();
    return text.at(0);
}

void CFilterEdit::OnChar(QChar, QKeyEvent* e)
{
    PassOn(e);
}

void CFilterEdit::PassOn(QKeyEvent* e)
{
    // The paste key itself stops here: its text comes back through keyPressEvent character by
    // character. Those events carry no modifiers, so they do not match Paste again and the
    // recursion ends.
    if (e->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            TypeText(QGuiApplication::clipboard()->text());
        return;
    }
    // A character the length limit would cut off: refused with a word, not in silence.
    if (e->text().size() == 1 && plat::RefuseAtLengthLimit(this, e->text().at(0))) {
        // Also ends a running TypeText, so a long paste is refused once and not again for each
        // character left over.
        m_putBack = true;
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CFilterEdit::TypeText(const QString& text)
{
    // Refusals of ordinary typing leave the flag set, and without this reset the next paste would
    // be dropped whole.
    m_putBack = false;
    for (QChar c : text) {
        if (m_putBack)
            break;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // Called directly and not posted, so a refusal has already set m_putBack when the loop
        // tests it for the next character.
        keyPressEvent(&key);
    }
}

QMenu* CFilterEdit::CreateTypingContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        // the standard menu's Paste, told by its text (before the key's name)
        if (!a->text().startsWith(QLineEdit::tr("&Paste")))
            continue;
        // The standard action would insert the clipboard in one piece, past OnChar; only its
        // connections to this field are cut.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this] {
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
            keyPressEvent(&paste);
        });
    }
    return menu;
}

// setText does not pass through OnChar, so the fixed text need not satisfy the filter. Selecting
// it all lets the next accepted character replace it.
void CFilterEdit::PutBack(const QString& text, bool takeFocus)
{
    m_putBack = true;
    setText(text);
    if (takeFocus)
        setFocus();
    selectAll();
}

void CFilterEdit::DecimalMarkRefused()
{
    m_putBack = true;  // the rest of a dropped or pasted text goes with it
    if (!m_markMessage) {
        plat::ShowNumberOnlyBalloon(this);
        return;
    }
    plat::MessageBox(m_markMessage(), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
    // Writes the current text back unchanged, for the sake of the selection and the focus, which
    // the message box had taken.
    PutBack(text(), true);
}

void CFilterEdit::keyPressEvent(QKeyEvent* e)
{
    // Enter, Escape, Tab and the window's other keys reach the window as from any field.
    if (plat::HandWindowKeyOn(e, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); }))
        return;
    QChar c = TypedChar(e);
    // Every paste key (Shift+Insert too) is the character of Ctrl+V to the filters.
    if (e->matches(QKeySequence::Paste))
        c = QChar(0x16);
    if (c.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    OnChar(c, e);
}

void CFilterEdit::mousePressEvent(QMouseEvent* e)
{
    if (m_ignoreRight && e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void CFilterEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_ignoreRight && e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    // The middle button pastes the selection where the system has one: typed as well.
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            // QLineEdit would insert the selection unfiltered on this release, so the base class
            // is not called; the caret goes to the click first because TypeText types at the
            // caret.
            setCursorPosition(cursorPositionAt(e->position().toPoint()));
            TypeText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void CFilterEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_ignoreRight) {
        e->accept();
        return;
    }
    QMenu* menu = CreateTypingContextMenu();
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

bool PlaceTextDrop(QLineEdit& edit, QDropEvent* e)
{
    if (edit.isReadOnly() || !e->mimeData() || !e->mimeData()->hasText())
        return false;
    int at = edit.cursorPositionAt(e->position().toPoint());
    if (e->source() == &edit && edit.hasSelectedText()) {
        // Moved within the field: the text leaves its place first, as Delete takes it.
        const int from = edit.selectionStart();
        const int n = static_cast<int>(edit.selectedText().size());
        // Both ends count as inside: dropping a selection onto itself or its edges would change
        // nothing, so the drop is refused.
        if (at >= from && at <= from + n)
            return false;
        // Deleting the selection shifts what lies after it. With "bc" selected in "abcdef" (from
        // 1, n 2) and a drop at 5, "adef" remains and the target becomes 3, giving "adebcf". A
        // copy leaves the text and the position alone.
        if (e->dropAction() == Qt::MoveAction) {
            edit.del();
            if (at > from)
                at -= n;
        }
    }
    edit.deselect();
    edit.setCursorPosition(at);
    return true;
}

void CFilterEdit::dropEvent(QDropEvent* e)
{
    if (!PlaceTextDrop(*this, e)) {
        e->ignore();
        return;
    }
    TypeText(e->mimeData()->text());
    e->acceptProposedAction();
}

CCharSetEdit::CCharSetEdit(QString accepted, bool rightIgnored, int maxLength, QWidget* parent)
    : CFilterEdit(parent), m_accepted(std::move(accepted))
{
    SetRightButtonIgnored(rightIgnored);
    // Digits without a decimal mark (letters too: a value in hexadecimal, a key): a field of whole numbers.
    m_wholeNumber = std::any_of(m_accepted.begin(), m_accepted.end(), IsAsciiDigit) &&
                    !m_accepted.contains(QLatin1Char('.')) && !m_accepted.contains(QLatin1Char(','));
    // Zero sets no limit of its own and leaves QLineEdit's default in force.
    if (maxLength > 0)
        setMaxLength(maxLength);
}

// An accept list takes precedence over the refused characters, and backspace passes without being
// listed. Control characters are judged like others: a list without the character 22 swallows the
// paste key, while a field with only a refused set lets it through.
bool CCharSetEdit::Accepts(QChar c) const
{
    if (!m_accepted.isEmpty())
        return c == QChar(8) || m_accepted.contains(c);
    return !m_refused.contains(c);
}

void CCharSetEdit::OnChar(QChar c, QKeyEvent* e)
{
    if (Accepts(c)) {
        PassOn(e);
        return;
    }
    // A decimal comma as a German keyboard types it: the point of a number field that takes
    // one (a time "12,5us" is 12.5us), shown as "."; a field of whole numbers refuses either mark.
    if (!m_accepted.isEmpty() && Accepts(QLatin1Char('.'))) {
        // For "12,5us" the comma is not in the accepted set but "." is, so a point is passed on in
        // its place. Any other character that is not accepted falls through and is dropped
        // silently.
        if (plat::MarkOfTyped(plat::NumberKind::Decimal, c) == plat::TypedMark::AsPoint) {
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, e->modifiers(), QStringLiteral("."));
            PassOn(&point);
        }
    } else if (m_wholeNumber && plat::MarkOfTyped(plat::NumberKind::Whole, c) == plat::TypedMark::Refused) {
        DecimalMarkRefused();
    }
}

namespace {
const QString kDigits = QStringLiteral("0123456789");
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}  // namespace

CFileNameEdit::CFileNameEdit(QWidget* parent) : CCharSetEdit(QString(), false, 0, parent)
{
    // The empty accept list given to the base makes Accepts use this set, and it also keeps the
    // field from counting as a whole-number one.
    SetRefused(QStringLiteral("\\/:*?\"<>|"));
}

CAlnumEdit::CAlnumEdit(QWidget* parent) : CCharSetEdit(kDigits + kLetters + "+-", true, 0, parent) {}

CTimeValueEdit::CTimeValueEdit(QWidget* parent) : CCharSetEdit(kDigits + ".kmnpsu", false, 14, parent) {}

// Nine digits give at most 999999999, which fits a 32-bit int.
CDigitsEdit::CDigitsEdit(QWidget* parent) : CCharSetEdit(kDigits, true, 9, parent) {}

CBusWidthEdit::CBusWidthEdit(QWidget* parent) : CFilterEdit(parent)
{
    SetRightButtonIgnored(true);
}

void CBusWidthEdit::OnChar(QChar c, QKeyEvent* e)
{
    // The mode is read once and kept, so the owner has to be set before the first character
    // arrives; without one the mode is 0 and the field takes a time.
    if (!m_modeRead) {
        m_mode = m_owner ? m_owner->GetDisplayMode() : 0;
        m_modeRead = true;
    }
    // In a sample count this also stops control characters, the paste key's among them. Only a
    // decimal mark gets a message; the rest is dropped silently.
    if (m_mode == 2 && !(IsAsciiDigit(c) || c == QChar(8))) {
        if (plat::MarkOfTyped(plat::NumberKind::Whole, c) == plat::TypedMark::Refused)
            DecimalMarkRefused();
        return;
    }
    // A time: a typed "," is its decimal point, shown as ".".
    if (m_mode != 2 && plat::MarkOfTyped(plat::NumberKind::Decimal, c) == plat::TypedMark::AsPoint) {
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, e->modifiers(), QStringLiteral("."));
        PassOn(&point);
        return;
    }
    PassOn(e);
}

}  // namespace velmora
