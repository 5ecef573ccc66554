// The kit's controls: colour button, tip boxes, key-filter edits, numeric
// combo box and bitmap static.
#include "busui/setup_kit.h"

#include "platform/number_typing.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace busui {

// ---------------------------------------------------------------- colour button

namespace {
// A function-local static gives every caller the same runner, built on first use. The reference
// lets SetColorDialogRunner swap in a new one, and an empty function means ChooseColour uses the
// system dialog.
ColorDialogRunner& Runner()
{
    static ColorDialogRunner runner;
    return runner;
}

// Seeds the dialog's 16 custom slots first, since Qt keeps them for the whole application and not
// per dialog. A cancelled dialog returns an invalid colour, so the result is false and *chosen
// stays untouched.
bool RunSystemColourDialog(QWidget* parent, QColor initial, QColor custom[16], QColor* chosen)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, custom[i]);
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return false;
    *chosen = c;
    return true;
}

bool IsBasicColour(uint32_t ref)
{
    for (int i = 0; i < 48; ++i)
        if (ToColorRef(QColorDialog::standardColor(i)) == ref)
            return true;
    return false;
}
} // namespace

ColorDialogRunner SetColorDialogRunner(ColorDialogRunner runner)
{
    // After the swap the parameter holds the previous runner, so the caller can keep it and
    // install it again later.
    std::swap(Runner(), runner);
    return runner;
}

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &CColorButton::ChooseColour);
}

bool CColorButton::SetColor(uint32_t colour)
{
    // Keeps the low 24 bits, so 0xFF112233 is stored as 0x112233 and later comparisons with basic
    // colours are not upset by a top byte.
    m_colour = colour & 0xFFFFFF;
    Redraw();
    return true;
}

void CColorButton::ChooseColour()
{
    // Qt has already released the button when clicked arrives, so isDown() is false by now. This
    // flag keeps the button painted sunken while the dialog is open.
    m_pressed = true;
    Redraw();
    QColor custom[16];
    for (QColor& c : custom)
        c = QColor(255, 255, 255);
    // A colour outside the 48 basic ones goes into the first custom slot, so the dialog can still
    // offer it. The other slots stay white.
    if (!IsBasicColour(m_colour))
        custom[0] = FromColorRef(m_colour);
    QColor chosen;
    const bool ok = Runner() ? Runner()(this, FromColorRef(m_colour), custom, &chosen)
                             : RunSystemColourDialog(this, FromColorRef(m_colour), custom, &chosen);
    if (ok)
        m_colour = ToColorRef(chosen);
    m_pressed = false;
    Redraw();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool sunken = m_pressed || isDown();
    p.fillRect(r, palette().color(QPalette::Button));
    const QRect inner = r.adjusted(2, 2, -2, -2);
    // The swatch takes the left three quarters, the dots the rest. On a button 64 wide, inner runs
    // from 2 to 61, split is 2 + 45 = 47, the swatch covers 2 to 46 and the dots 47 to 61.
    // QRect::right() is the last pixel inside, hence the + 1 in the dots' width.
    const int split = inner.left() + inner.width() * 3 / 4;
    const QRect swatch(inner.left(), inner.top(), split - inner.left(), inner.height());
    const QRect dots(split, inner.top(), inner.right() - split + 1, inner.height());
    p.fillRect(swatch, FromColorRef(m_colour));
    p.fillRect(dots, QColor(0xC0, 0xC0, 0xC0));
    p.setPen(Qt::black);
    p.drawText(dots, Qt::AlignCenter, QStringLiteral("..."));
    if (!isEnabled()) {
        p.setBrush(QBrush(QColor(0x80, 0x80, 0x80), Qt::DiagCrossPattern));
        p.setPen(Qt::NoPen);
        p.drawRect(swatch);
    }
    // Raised: light top-left, dark bottom-right; pressed the reverse.
    const QColor light = sunken ? QColor(0x40, 0x40, 0x40) : QColor(255, 255, 255);
    const QColor dark = sunken ? QColor(255, 255, 255) : QColor(0x40, 0x40, 0x40);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// ---------------------------------------------------------------- tips

TipWindow::~TipWindow()
{
    // The label is built without a parent, so no widget deletes it. It may also be null when no
    // tip was ever shown, which delete accepts.
    delete m_label.data();
}

void TipWindow::Show(const QString& text, const QPoint& globalPos)
{
    // Built at the first showing and reused afterwards. It is a top-level window, so it can reach
    // beyond the control it belongs to.
    if (!m_label) {
        m_label = new QLabel(nullptr, Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
        m_label->setAutoFillBackground(true);
        m_label->setMargin(2);
    }
    // The colours are set again before each showing, whatever the focus or the system colours.
    QPalette pal = m_label->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, FromColorRef(0x00DCF5F5));
        pal.setColor(group, QPalette::WindowText, Qt::black);
    }
    m_label->setPalette(pal);
    m_label->setText(text);
    m_label->adjustSize();
    m_label->move(globalPos);
    m_label->show();
}

void TipWindow::Hide()
{
    if (m_label)
        m_label->hide();
}

bool TipWindow::IsShown() const
{
    return m_label && m_label->isVisible();
}

namespace {
// The style's scroll bar width. The list reserves it for its scroll bar, the combo box for its
// arrow button.
int ThumbWidth(const QWidget* w)
{
    return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
}
} // namespace

CXTipListBox::CXTipListBox(QWidget* parent) : QListView(parent)
{
    // Without tracking, Qt sends mouse moves only while a button is held, and hovering would show
    // no tip.
    setMouseTracking(true);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, &CXTipListBox::CheckLeave);
}

void CXTipListBox::HoverAt(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        m_tip.Hide();
        return;
    }
    const QString text = index.data().toString();
    // The scroll bar's width is taken off the viewport even when no bar is shown. With a viewport
    // of 200 and a bar of 16, a text wider than 184 gets a tip.
    const int room = viewport()->width() - ThumbWidth(this);
    if (fontMetrics().horizontalAdvance(text) <= room) {
        m_tip.Hide();
        return;
    }
    m_tip.Show(text, viewport()->mapToGlobal(visualRect(index).topLeft()));
    // Moves stop arriving once the pointer is elsewhere, so from here the timer asks for the
    // pointer's position every 80 ms until CheckLeave hides the tip.
    m_timer.start();
}

void CXTipListBox::mouseMoveEvent(QMouseEvent* e)
{
    HoverAt(e->position().toPoint());
    QListView::mouseMoveEvent(e);
}

void CXTipListBox::hideEvent(QHideEvent* e)
{
    // The tip is a window of its own and would stay on the screen after the drop-down list closes.
    m_tip.Hide();
    m_timer.stop();
    QListView::hideEvent(e);
}

void CXTipListBox::CheckLeave()
{
    if (!isVisible() || !viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
        m_tip.Hide();
        m_timer.stop();
    }
}

CXTipComboBox::CXTipComboBox(QWidget* parent) : QComboBox(parent), m_list(new CXTipListBox)
{
    // The list is created without a parent; setView hands it to the combo box, which owns it from
    // then on.
    setView(m_list);
    setMouseTracking(true);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, &CXTipComboBox::CheckLeave);
}

int CXTipComboBox::VisibleTextWidth() const
{
    return width() - ThumbWidth(this) - 2;
}

void CXTipComboBox::HoverAt(const QPoint& pos)
{
    const QRect area(0, 0, VisibleTextWidth(), height());
    const QString text = currentText();
    // The text counts as cut off 6 pixels before the visible width is used up. A box 120 wide with
    // a 16 pixel arrow shows 102, so a text wider than 96 gets a tip, and only while the pointer
    // is left of the arrow.
    if (!area.contains(pos) || fontMetrics().horizontalAdvance(text) <= VisibleTextWidth() - 6) {
        m_tip.Hide();
        return;
    }
    m_tip.Show(text, mapToGlobal(QPoint(0, 0)));
    m_timer.start();
}

void CXTipComboBox::mouseMoveEvent(QMouseEvent* e)
{
    HoverAt(e->position().toPoint());
    QComboBox::mouseMoveEvent(e);
}

void CXTipComboBox::CheckLeave()
{
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_tip.Hide();
        m_timer.stop();
    }
}

// ---------------------------------------------------------------- edits

CKeyFilterEdit::CKeyFilterEdit(QWidget* parent) : QLineEdit(parent)
{
    // Right clicks come in as plain mouse events and no context menu event is sent. A subclass
    // that wants the typing menu has to set another policy.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CKeyFilterEdit::SetClipboardAllowed(bool cut, bool copy, bool paste)
{
    m_cut = cut;
    m_copy = copy;
    m_paste = paste;
}

bool CKeyFilterEdit::AllowChar(QChar) const
{
    return true;
}

void CKeyFilterEdit::DecimalMarkRefused()
{
    // TypeText reads this flag after every character and drops what is left of the text.
    m_putBack = true;  // the rest of a pasted or dropped text goes with it
    plat::ShowNumberOnlyBalloon(this);
}

void CModuleBaudRateEdit::DecimalMarkRefused()
{
    Refuse(m_message ? m_message() : std::string(), m_default);
}

void CKeyFilterEdit::Refuse(const std::string& message, const QString& resetText)
{
    // Set before the text changes, so a running TypeText stops instead of adding its remaining
    // characters to the reset text. setText bypasses keyPressEvent, so CheckText does not run
    // again from here. Selecting everything lets the next key replace the reset text.
    m_putBack = true;
    ShowSetupMessage(this, moduleName_, message);
    setText(resetText);
    setFocus();
    selectAll();
}

// Sends each character through the virtual keyPressEvent, so pasted and dropped text meets the
// same filter and checks as typing. With a baud rate limit of 1000, "12345" is refused at 1234:
// the default text is put back and the 5 is dropped. The flag is cleared first because a refusal
// during ordinary typing leaves it set.
void CKeyFilterEdit::TypeText(const QString& text)
{
    m_putBack = false;
    for (QChar c : text) {
        if (m_putBack)
            break;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        keyPressEvent(&key);
    }
}

QMenu* CKeyFilterEdit::CreateTypingContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        // the standard menu's Paste, told by its text (before the key's name)
        if (!a->text().startsWith(QLineEdit::tr("&Paste")))
            continue;
        // The standard Paste inserts the whole text at once, past the filter. Its connection is
        // cut before the new one is made, as the same call would remove that one too.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this] { TypeText(QGuiApplication::clipboard()->text()); });
    }
    return menu;
}

void CKeyFilterEdit::ShowTypingContextMenu(QContextMenuEvent* e)
{
    QMenu* menu = CreateTypingContextMenu();
    // popup() returns at once, so the menu must delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

void CKeyFilterEdit::keyPressEvent(QKeyEvent* e)
{
    // Enter, Escape, Tab and the window's other keys reach the window as from any field.
    if (plat::HandWindowKeyOn(e, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); }))
        return;
    if ((e->matches(QKeySequence::Cut) && !m_cut) || (e->matches(QKeySequence::Copy) && !m_copy))
        return;
    if (e->matches(QKeySequence::Paste)) {
        // what the clipboard holds counts as typed
        if (m_paste && !isReadOnly())
            TypeText(QGuiApplication::clipboard()->text());
        e->accept();
        return;
    }
    const QString typed = e->text();
    const bool shortcut = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool character = !shortcut && typed.size() == 1 && (typed[0].isPrint() || typed[0] == QChar(0x08));
    const bool backspace = e->key() == Qt::Key_Backspace;
    if (!character && !backspace) {
        QLineEdit::keyPressEvent(e);  // moves, selection, clipboard
        return;
    }
    const QChar c = backspace ? QChar(0x08) : typed[0];
    if (!AllowChar(c)) {
        // A decimal mark as any keyboard types it: "," is the point of an edit that takes one;
        // an edit of whole numbers refuses either mark in its own way, never running the
        // digits around it together unnoticed.
        if (AllowChar(QLatin1Char('.'))) {
            if (plat::MarkOfTyped(plat::NumberKind::Decimal, c) == plat::TypedMark::AsPoint) {
                QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, e->modifiers(), QStringLiteral("."));
                keyPressEvent(&point);
            }
        } else if (AllowChar(QLatin1Char('0')) &&
                   plat::MarkOfTyped(plat::NumberKind::Whole, c) == plat::TypedMark::Refused) {
            DecimalMarkRefused();
        }
        return;
    }
    if (m_holdToWidth && !backspace) {
        QString next = text();
        next.replace(selectionStart() < 0 ? cursorPosition() : selectionStart(), selectedText().size(), c);
        if (fontMetrics().horizontalAdvance(next) > width() - 8) {
            WidthFull();
            return;
        }
    }
    // A character the length limit would cut off: refused with a word, not in silence.
    if (!backspace && plat::RefuseAtLengthLimit(this, c)) {
        m_putBack = true;
        return;
    }
    QLineEdit::keyPressEvent(e);
    CheckText();
}

void CKeyFilterEdit::mousePressEvent(QMouseEvent* e)
{
    // Swallowed so that a right click moves neither the cursor nor the selection.
    if (e->button() == Qt::RightButton)
        return;
    QLineEdit::mousePressEvent(e);
}

void CKeyFilterEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle button pastes the selection where the system has one: typed as well.
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (m_paste && !isReadOnly()) {
            // The selection is dropped first, otherwise the first typed character would replace
            // it; the text then goes in where the pointer is.
            deselect();
            setCursorPosition(cursorPositionAt(e->position().toPoint()));
            TypeText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void CKeyFilterEdit::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
}

void CKeyFilterEdit::dropEvent(QDropEvent* e)
{
    if (isReadOnly() || !e->mimeData() || !e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    // Taken before any text is removed, so the position refers to the text the user sees.
    int at = cursorPositionAt(e->position().toPoint());
    if (e->source() == this && hasSelectedText()) {
        // Moved within the edit: the text leaves its place first, as Delete takes it.
        const int from = selectionStart();
        const int n = static_cast<int>(selectedText().size());
        // Dropped on itself or at either of its ends, the text would land where it already is, so
        // nothing is changed.
        if (at >= from && at <= from + n) {
            e->ignore();
            return;
        }
        if (e->dropAction() == Qt::MoveAction) {
            del();
            // Removing the text shifts everything behind it to the left. Moving "bc" in "abcdef"
            // from 1 to position 5 leaves "adef" and makes at 3, which gives "adebcf".
            if (at > from)
                at -= n;
        }
    }
    deselect();
    setCursorPosition(at);
    TypeText(e->mimeData()->text());
    e->acceptProposedAction();
}

void TakeWholeNumber(QWidget* field)
{
    plat::FollowNumberRule(field, plat::NumberKind::Whole);
}

void TakeDecimalNumber(QWidget* field)
{
    plat::FollowNumberRule(field, plat::NumberKind::Decimal);
}

bool CDigitsOnlyEdit::AllowChar(QChar c) const
{
    // 0x08 has to be listed, as keyPressEvent sends Backspace through this test. The range holds
    // the ASCII digits alone; digits of other scripts are refused.
    return c == QChar(0x08) || (c >= '0' && c <= '9');
}

void CDigitsOnlyEdit::keyPressEvent(QKeyEvent* e)
{
    const QString typed = e->text();
    // Unless leading zeros are allowed, a 0 is ignored at the start, in an empty edit or over a
    // fully selected text. "125" takes a 0 after the 1 but not before it. Pasted text comes
    // through here one character at a time, so "0012" in an empty edit becomes "12".
    if (!m_leadingZero && typed == QStringLiteral("0")) {
        const int at = selectionStart() < 0 ? cursorPosition() : selectionStart();
        const bool wholeSelected = selectedText() == text() && !text().isEmpty();
        if (at == 0 || wholeSelected || text().isEmpty())
            return;
    }
    CKeyFilterEdit::keyPressEvent(e);
}

bool CDigitEdit::AllowChar(QChar c) const
{
    return c == QChar(0x08) || (c >= '0' && c <= '9');
}

CModuleBaudRateEdit::CModuleBaudRateEdit(int64_t limit, const QString& defaultText,
                                         std::function<std::string()> message, QWidget* parent)
    : CKeyFilterEdit(parent), m_limit(limit), m_default(defaultText), m_message(std::move(message))
{
}

bool CModuleBaudRateEdit::AllowChar(QChar c) const
{
    return c == QChar(0x08) || (c >= '0' && c <= '9');
}

// Reads at most 1024 characters and stops at the first that is no digit: "96x00" gives 96, an
// empty text 0.
int64_t CModuleBaudRateEdit::ValueOf(const QString& text)
{
    const QString read = text.left(1024);
    int64_t value = 0;
    for (QChar c : read) {
        if (c < '0' || c > '9')
            break;
        const int digit = c.unicode() - '0';
        // Tests before multiplying, so the sum cannot overflow. After 922337203685477580 a 7 still
        // fits and gives INT64_MAX exactly, while an 8 returns INT64_MAX as the ceiling.
        if (value > (INT64_MAX - digit) / 10)
            return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

void CModuleBaudRateEdit::CheckText()
{
    const int64_t value = ValueOf(text());
    // Runs after every accepted key, so deleting the last digit counts as 0 and brings the message
    // and the default text back at once.
    if (value <= 0 || value > m_limit)
        Refuse(m_message ? m_message() : std::string(), m_default);
}

CNumericComboBox::CNumericComboBox(QWidget* parent, CKeyFilterEdit* edit)
    : CXTipComboBox(parent), m_edit(edit ? edit : new CDigitsOnlyEdit)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Replaces the edit that setEditable created, and the combo box takes ownership of this one.
    // The completer is removed afterwards because Qt gives an editable box one that would fill in
    // text past the key filter.
    setLineEdit(m_edit);
    setCompleter(nullptr);
}

void CNumericComboBox::mousePressEvent(QMouseEvent* e)
{
    if (m_swallowRight && e->button() == Qt::RightButton) {
        e->accept();
        return;
    }
    CXTipComboBox::mousePressEvent(e);
}

void CNumericComboBox::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_swallowRight) {
        e->accept();
        return;
    }
    CXTipComboBox::contextMenuEvent(e);
}

// ---------------------------------------------------------------- bitmap static

namespace {
// The image with every pixel of the transparent colour made fully transparent.
QImage KeyedOut(const QImage& image, uint32_t transparent)
{
    // ARGB32 gives each pixel an alpha value and lets a line be read as QRgb. The caller's image
    // stays as it is, and a null image passes through with no lines to visit.
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out on both sides, so a pixel matches by its exact red, green and blue,
    // however opaque it is.
    const QRgb key = FromColorRef(transparent).rgb() & 0xFFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return keyed;
}
} // namespace

CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent) {}

void CBitmapStatic::SetBitmap(const QImage& image, uint32_t transparent, double scaleX, double scaleY)
{
    m_transparent = transparent;
    m_sx = scaleX;
    m_sy = scaleY;
    m_image = KeyedOut(image, transparent);
    // The widget takes the unscaled size. With scales above 1 the excess is cut off until the
    // widget is made larger.
    resize(image.width(), image.height());
    m_fillPending = true;
    update();
}

void CBitmapStatic::ChangeBitmap(const QImage& image)
{
    // The transparent colour, the scales and the widget's size stay as SetBitmap left them, so
    // that has to be called first.
    m_image = KeyedOut(image, m_transparent);
    m_fillPending = true;
    update();
}

void CBitmapStatic::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    // The canvas is kept between paints and rebuilt for a new image or a new widget size. The
    // inner painter ends with this block, before the canvas itself is drawn.
    if (m_fillPending || m_canvas.size() != size()) {
        m_canvas = QImage(size(), QImage::Format_ARGB32);
        m_canvas.fill(palette().color(QPalette::Button));
        QPainter c(&m_canvas);
        // The whole image stretched to its size times the scales, truncated.
        const QRect target(0, 0, static_cast<int>(m_image.width() * m_sx), static_cast<int>(m_image.height() * m_sy));
        c.drawImage(target, m_image);
        m_fillPending = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
}

QImage BannerImage(int width, int height, const QString& caption)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 2));
    p.drawRect(1, 1, width - 3, height - 3);
    // A square wave as the line drawing.
    const int mid = height / 2, hi = height / 4, lo = height * 3 / 4;
    int x = 8;
    bool up = true;
    QPolygon wave;
    wave << QPoint(x, mid);
    // Each pass adds a vertical edge and a level run of 16 pixels. A width of 60 gives runs 8 to
    // 24, 24 to 40 and 40 to 56, then stops since 56 is not below 44. At a width of 24 or less no
    // run is drawn.
    while (x < width - 16) {
        wave << QPoint(x, up ? hi : lo);
        x += 16;
        wave << QPoint(x, up ? hi : lo);
        up = !up;
    }
    p.drawPolyline(wave);
    if (!caption.isEmpty()) {
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, width, height), Qt::AlignBottom | Qt::AlignHCenter, caption);
    }
    return img;
}

} // namespace busui
