// segmod's segment canvas and the segment-to-character editor.
#include "segment_editor.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "busui/setup_kit.h"
#include "segment_setup.h"

namespace segmod {

namespace {

constexpr const char* kRowLabels[kCharacters] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                 "8", "9", "A", "b", "C", "d", "E", "F"};
constexpr const char* kColumnLabels[kSegments] = {"a", "b", "c", "d", "e", "f", "g"};

// A GDI rectangle (right and bottom outside) as the pixels it covers.
QRect Pixels(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QPolygon Moved(const QPolygon& p, int dy)
{
    return p.translated(0, dy);
}

QFont TableFont()
{
    QFont f(QStringLiteral("tahoma"));
    f.setPointSizeF(8.5);
    return f;
}

void CentredText(QPainter& p, const QRect& r, const QString& text)
{
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Uses the control's number as its object name and hands back the same pointer, so creation,
// naming and assignment fit in one statement.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

} // namespace

// One value shared by every canvas and editor in the process, returned by reference so that
// callers can set it. At 1 a segment lights on level 0; at other values it lights on level 1.
int& PolarityValue()
{
    static int value = 0;
    return value;
}

// ---------------------------------------------------------------- canvas

CSegmentCanvas::CSegmentCanvas(const SegmentModule& m)
{
    // The levels are copied, so clicks change only this copy. The module keeps its own table until
    // CommitTable writes the copy back.
    for (int i = 0; i < kCharacters; ++i)
        for (int j = 0; j < kSegments; ++j)
            m_state.table[i][j] = static_cast<int>(m.Entry(i, j));
}

// The right() and bottom() of this rectangle hold the edges just outside the area, not the last
// pixels inside it. The drawing code relies on this when it passes them to Pixels; the same goes
// for DigitRectOf.
QRect CSegmentCanvas::TableRectOf(const QRect& c)
{
    return QRect(QPoint(c.left() + 15, c.top() + 10), QPoint(c.right() + 1 - 125, c.bottom() + 1 - 10));
}

QRect CSegmentCanvas::DigitRectOf(const QRect& c)
{
    // The bottom is the fixed kDigitHeight and does not move with the client's top.
    return QRect(QPoint(c.left() + 355, c.top() + 13), QPoint(c.right() + 1 - 15, kDigitHeight));
}

void CSegmentCanvas::Attach(const QRect& client)
{
    m_table = TableRectOf(client);
    m_digit = DigitRectOf(client);
    // A fresh off-screen image is black: the digit shows on a dark ground.
    m_image = QImage(m_digit.right(), kDigitHeight, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised, so the black ground has to be painted
    // explicitly.
    m_image.fill(Qt::black);
}

// Keeps the polygon twice: by slot, for the segments whose shape is derived from it, and by
// segment number a to g, for the hit test of a click.
void CSegmentCanvas::PaintPolygon(int slot, int segment, const QPolygon& points, QRgb colour)
{
    m_polygon[slot] = points;
    m_segmentRegion[segment] = points;
    QPainter p(&m_image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colour));
    p.drawPolygon(points, Qt::OddEvenFill);
}

void CSegmentCanvas::PaintSegmentA(const QRect& d, QRgb colour)
{
    // Segment a is the base of the whole digit. Its point 0 is the left tip and point 3 the right
    // tip, which place segments f and b, so the order of the points matters.
    const int x = d.left(), y = d.top(), r = d.right();
    const QPolygon a({{x + 15, y + 17}, {x + 23, y + 10}, {r - 36, y + 10}, {r - 28, y + 17}, {r - 36, y + 24},
                      {x + 23, y + 24}});
    PaintPolygon(SlotA, 0, a, colour);
}

void CSegmentCanvas::PaintSegmentG(QRgb colour)
{
    // The bars are 46 pixels apart: the tips of a lie at y + 17, those of g at y + 63 and those of
    // d at y + 109.
    PaintPolygon(SlotG, 6, Moved(m_polygon[SlotA], 46), colour);
}

void CSegmentCanvas::PaintSegmentD(QRgb colour)
{
    PaintPolygon(SlotD, 3, Moved(m_polygon[SlotG], 46), colour);
}

void CSegmentCanvas::PaintSegmentF(QRgb colour)
{
    const QPoint a = m_polygon[SlotA].point(0);
    // Starting 3 pixels below the tip of a leaves a gap at both ends: f runs from y + 20 to y + 60
    // of the digit, and g has its tips at y + 63.
    const int x = a.x(), y = a.y() + 3;
    const QPolygon f({{x, y}, {x + 7, y + 8}, {x + 7, y + 32}, {x, y + 40}, {x - 7, y + 32}, {x - 7, y + 8}});
    PaintPolygon(SlotF, 5, f, colour);
}

void CSegmentCanvas::PaintSegmentB(QRgb colour)
{
    // Takes its x from the right tip of a and its heights from f, so both must have been painted
    // in this pass.
    const int x = m_polygon[SlotA].point(3).x();
    const QPolygon& f = m_polygon[SlotF];
    const QPolygon b({{x, f.point(0).y()}, {x + 7, f.point(1).y()}, {x + 7, f.point(2).y()}, {x, f.point(3).y()},
                      {x - 7, f.point(4).y()}, {x - 7, f.point(5).y()}});
    PaintPolygon(SlotB, 1, b, colour);
}

void CSegmentCanvas::PaintSegmentE(QRgb colour)
{
    PaintPolygon(SlotE, 4, Moved(m_polygon[SlotF], 46), colour);
}

void CSegmentCanvas::PaintSegmentC(QRgb colour)
{
    PaintPolygon(SlotC, 2, Moved(m_polygon[SlotB], 46), colour);
}

// The table has no column for the point, so it is drawn in the unlit colour whatever the
// character.
void CSegmentCanvas::PaintDecimalPoint()
{
    const int r = m_digit.right(), y = m_digit.top();
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(kUnlitSegment));
    p.setBrush(QColor(kUnlitSegment));
    p.drawEllipse(Pixels(r - 20, y + 104, r - 6, y + 118));
}

void CSegmentCanvas::DrawDigit(const QRect& digit)
{
    const int lit = PolarityValue() == 1 ? 0 : 1;
    const int* row = m_state.table[m_state.current];
    for (int j = 0; j < kSegments; ++j)
        m_segmentColour[j] = row[j] == lit ? kLitSegment : kUnlitSegment;
    // The order is fixed, as later segments are built from the polygons of earlier ones: g from a,
    // d from g, f from a, b from a and f, e from f, c from b. Painting also refreshes the regions
    // that HitSegment tests.
    PaintSegmentA(digit, m_segmentColour[0]);
    PaintSegmentG(m_segmentColour[6]);
    PaintSegmentD(m_segmentColour[3]);
    PaintSegmentF(m_segmentColour[5]);
    PaintSegmentB(m_segmentColour[1]);
    PaintSegmentE(m_segmentColour[4]);
    PaintSegmentC(m_segmentColour[2]);
    PaintDecimalPoint();
}

void CSegmentCanvas::PaintHeaderRow(QPainter& p, QRgb colour, const QRect& t)
{
    const int L = t.left(), T = t.top(), R = t.right();
    const QRect header = Pixels(L + 15, T + 15, R - 15, T + 35);
    p.fillRect(header, QColor(colour));
    p.setPen(QColor(kHeaderBorder));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom lines one pixel outside the rectangle given, so
    // it is made smaller by one to keep the border within the header.
    p.drawRect(header.adjusted(0, 0, -1, -1));
    p.setFont(TableFont());
    p.setPen(QApplication::palette().color(QPalette::WindowText));
    CentredText(p, Pixels(L + 15, T + 15, R - 265, T + 35), QStringLiteral("Value"));
    // Columns start 35 pixels apart but are 40 wide, so neighbours overlap by 5. Column c (j = 2)
    // runs from L + 130 to L + 170. PaintRow uses the same numbers to keep the levels under their
    // letters.
    for (int j = 0; j < kSegments; ++j)
        CentredText(p, Pixels(L + 60 + 35 * j, T + 15, L + 100 + 35 * j, T + 35), QString::fromLatin1(kColumnLabels[j]));
}

void CSegmentCanvas::PaintRow(int k, QPainter& p, QRgb colour, const QRect& t)
{
    const int L = t.left(), T = t.top(), R = t.right();
    // Rows are 20 pixels high with a one-pixel gap. Row 0 starts at T + 36, just under the header,
    // and row 15 at T + 351.
    const int top = T + 36 + 21 * k, bottom = T + 56 + 21 * k;
    // Kept for HitCharacter and for the partial repaint after a click.
    m_rowRegion[k] = Pixels(L + 15, top, R - 15, bottom);
    p.fillRect(m_rowRegion[k], QColor(colour));
    p.setFont(TableFont());
    p.setPen(QApplication::palette().color(QPalette::WindowText));
    CentredText(p, Pixels(L + 15, top, R - 265, bottom), QString::fromLatin1(kRowLabels[k]));
    for (int j = 0; j < kSegments; ++j)
        CentredText(p, Pixels(L + 60 + 35 * j, top, L + 100 + 35 * j, bottom), QString::number(m_state.table[k][j]));
}

void CSegmentCanvas::DrawTable(QPainter& p, const QRect& t)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(Pixels(t.left(), t.top(), t.right(), t.bottom()).adjusted(0, 0, -1, -1), 7.5, 7.5);
    for (QRgb& c : m_rowColour)
        c = kRowColour;
    // Entry 0 is the header's colour, so the row of character k uses entry k + 1.
    m_rowColour[m_state.current + 1] = kCurrentRowColour;
    PaintHeaderRow(p, m_rowColour[0], t);
    // Rows beyond Rows() are not painted and may keep an old region. HitCharacter stops at the
    // same bound, so they cannot be selected.
    for (int k = 0; k < m_state.Rows(); ++k)
        PaintRow(k, p, m_rowColour[k + 1], t);
    p.restore();
}

// ---------------------------------------------------------------- editor

CDecodingSettingDlg::CDecodingSettingDlg(SegmentModule& m, QWidget* parent)
    : QDialog(parent), m_module(m), m_canvas(std::make_unique<CSegmentCanvas>(m))
{
    setObjectName(QStringLiteral("1015"));
    State().current = 0;
    State().characterSet = m.Setting(CharacterSet) != 0 ? 1 : 0; // as the decoder reads it
    setFixedSize(kEditorWidth, kEditorHeight);
    // The controls sit below the digit, right of the table.
    const int x = 355, w = 95;
    m_hexadecimal = Named(new QRadioButton(QStringLiteral("0 ~ F"), this), 1117);
    m_decimal = Named(new QRadioButton(QStringLiteral("0 ~ 9"), this), 1118);
    m_hexadecimal->setGeometry(x, 170, w, 22);
    m_decimal->setGeometry(x, 196, w, 22);
    // Qt does not let the checked button of an exclusive group be unchecked directly. With
    // exclusivity off, SetRadios can set both buttons, and calling it after each click also
    // restores a button that the click had unchecked.
    m_hexadecimal->setAutoExclusive(false);
    m_decimal->setAutoExclusive(false);
    m_default = Named(new QPushButton(QStringLiteral("Default"), this), 1121);
    m_ok = Named(new QPushButton(QStringLiteral("OK"), this), 1111);
    m_cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), 1120);
    m_default->setGeometry(x, 250, w, 26);
    m_ok->setGeometry(x, 330, w, 26);
    m_cancel->setGeometry(x, 364, w, 26);
    // Push buttons in a dialog are auto-default at first, which would let Enter press one of them.
    for (QPushButton* b : {m_default, m_ok, m_cancel})
        b->setAutoDefault(false);
    // The clicked signal comes from a user's click and not from setChecked, so SetRadios does not
    // call these handlers again.
    connect(m_hexadecimal, &QRadioButton::clicked, this, [this] { OnHexadecimal(); });
    connect(m_decimal, &QRadioButton::clicked, this, [this] { OnDecimal(); });
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The dialog initialisation.
    SetRadios();
    SetTexts();
    // Must follow setFixedSize, because the table, the digit and the image take their sizes from
    // rect().
    m_canvas->Attach(rect());
}

CDecodingSettingDlg::~CDecodingSettingDlg() = default;

void CDecodingSettingDlg::SetRadios()
{
    m_hexadecimal->setChecked(State().characterSet != 1);
    m_decimal->setChecked(State().characterSet == 1);
}

void CDecodingSettingDlg::SetTexts()
{
    auto text = [this](int id) { return QString::fromStdString(m_module.LoadStringById(id)); };
    setWindowTitle(text(47));
    m_hexadecimal->setText(text(108));
    m_decimal->setText(text(105));
    m_default->setText(text(17));
    m_ok->setText(text(26));
    m_cancel->setText(text(29));
}

void CDecodingSettingDlg::paintEvent(QPaintEvent*)
{
    const QRect& d = m_canvas->GetDigitRect();
    // Draws into the off-screen image first. The image uses client coordinates, so the same
    // rectangle serves below as source and as target.
    m_canvas->DrawDigit(d);
    QPainter p(this);
    const QRect area(QPoint(d.left(), d.top()), QPoint(d.right() - 1, kDigitHeight - 1));
    p.drawImage(area.topLeft(), m_canvas->Image(), area);
    m_canvas->DrawTable(p, m_canvas->GetTableRect());
}

void CDecodingSettingDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->position().toPoint());
    QDialog::mousePressEvent(e);
}

void CDecodingSettingDlg::OnLButtonDown(const QPoint& point)
{
    // The segment test comes first, so it changes the character that was current before the click.
    // Both tests run each time, because HitCharacter also sets m_previous, which the repaint below
    // needs.
    const bool segment = HitSegment(point);
    const bool character = HitCharacter(point);
    if (segment || character) {
        const QRect& d = m_canvas->GetDigitRect();
        update(QRect(QPoint(d.left(), d.top()), QPoint(d.right() - 1, kDigitHeight - 1)));
        // The row left and the row entered both change colour. After a click on a segment they are
        // the same row, whose number has changed.
        update(m_canvas->RowRegion(m_previous));
        update(m_canvas->RowRegion(State().current));
    }
}

bool CDecodingSettingDlg::HitSegment(const QPoint& point)
{
    for (int j = 0; j < kSegments; ++j) {
        if (!m_canvas->SegmentRegion(j).containsPoint(point, Qt::OddEvenFill))
            continue;
        int& level = State().table[State().current][j];
        // Any level other than 1 becomes 1, so the table holds a plain 0 or 1 after the click.
        level = level == 1 ? 0 : 1;
        return true;
    }
    return false;
}

bool CDecodingSettingDlg::HitCharacter(const QPoint& point)
{
    // Set even when no row is hit, so that m_previous is the current row after a miss.
    m_previous = State().current;
    for (int k = 0; k < State().Rows(); ++k) {
        if (!m_canvas->RowRegion(k).contains(point))
            continue;
        State().current = k;
        return true;
    }
    return false;
}

void CDecodingSettingDlg::OnDefault()
{
    State().current = 0;
    // The default codes have 1 for a lit segment. At polarity 1 each bit is flipped, so a lit 1 is
    // stored as 0, which DrawDigit then shows as lit.
    const int inverted = PolarityValue() == 1 ? 1 : 0;
    for (int i = 0; i < kCharacters; ++i)
        for (int j = 0; j < kSegments; ++j)
            State().table[i][j] = ((kDefaultCodes[i] >> (6 - j)) & 1) ^ inverted;
    State().characterSet = 0;
    SetRadios();
    update();
}

void CDecodingSettingDlg::OnHexadecimal()
{
    State().characterSet = 0;
    SetRadios();
    update();
}

void CDecodingSettingDlg::OnDecimal()
{
    State().characterSet = 1;
    // Rows A to F disappear in this mode, so a selection there moves to row 0. Their levels stay
    // in the table and return with the hexadecimal set.
    if (State().current > 9)
        State().current = 0;
    SetRadios();
    update();
}

int CDecodingSettingDlg::SegmentCode(int i) const
{
    int code = 0;
    // Packs the levels with a in bit 6 and g in bit 0. Levels 1 1 0 0 0 0 0 give 64 + 32 = 96.
    for (int j = 0; j < kSegments; ++j)
        code += m_canvas->State().table[i][j] << (6 - j);
    return code;
}

bool CDecodingSettingDlg::CheckUniqueCodes() const
{
    // Only the characters in use are compared. With the decimal set, a code shared with one of A
    // to F does not stop OK.
    const int n = m_canvas->State().Rows();
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (SegmentCode(a) == SegmentCode(b))
                return false;
    return true;
}

void CDecodingSettingDlg::CommitTable()
{
    // Writes all sixteen rows, also with the decimal set, so edits made to A to F before the
    // switch are stored too.
    for (int i = 0; i < kCharacters; ++i)
        for (int j = 0; j < kSegments; ++j)
            m_module.SetEntry(i, j, State().table[i][j]);
    m_module.SetSetting(CharacterSet, State().characterSet);
}

void CDecodingSettingDlg::OnOK()
{
    // When two characters share a code, the message is shown and the dialog stays open with its
    // edits, the module still unchanged.
    if (!CheckUniqueCodes()) {
        busui::ShowSetupMessage(this, kMessageCaption, m_module.LoadStringById(111));
        return;
    }
    CommitTable();
    accept();
}

void CDecodingSettingDlg::OnCancel()
{
    // Nothing has to be undone, since the edits exist only in the canvas's copy.
    reject();
}

} // namespace segmod
