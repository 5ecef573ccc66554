// The Image Display window's LED panel.
#include "led_panel.h"

#include <QPainter>

namespace segmod {

namespace {

// The fixed letters: lit segments A (bit 6) .. G (bit 0).
uint8_t LetterSegments(int kind)
{
    static constexpr uint8_t kLetters[5] = {
        0x37, // H: B, C, E, F, G
        0x0E, // L: D, E, F
        0x67, // P: A, B, E, F, G
        0x3E, // U: B, C, D, E, F
        0x3B, // y: B, C, D, F, G
    };
    // Two runs of five kinds share one table: 5316 to 5320 without the point and 5337 to 5341 with
    // it. Kind 5339 gives index 2, the P, just as 5318 does.
    if (kind >= 5316 && kind <= 5320)
        return kLetters[kind - 5316];
    if (kind >= 5337 && kind <= 5341)
        return kLetters[kind - 5337];
    return 0;
}

bool IsLetter(int kind)
{
    return (kind >= 5316 && kind <= 5320) || (kind >= 5337 && kind <= 5341);
}

// GDI rectangle (left, top, right, bottom), right and bottom exclusive.
QRect Gdi(int l, int t, int r, int b)
{
    // QRect built from two points includes both corners, so one is taken off. Gdi(0, 0, 30, 5)
    // covers x 0 to 29 and y 0 to 4.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

} // namespace

bool ComLinesInUse(const SegmentModule& module)
{
    if (module.Checked(Com0Used))
        return true;
    // COM0 has a setting of its own; COM1 to COM7 follow one another from ComUsed, so k = 1 reads
    // ComUsed itself.
    for (int k = 1; k < kComLines; ++k)
        if (module.Checked(ComUsed + k - 1))
            return true;
    return false;
}

CLedDisplayPanel::CLedDisplayPanel(SegmentModule& module, const ImageDisplayRecords& records)
    : m_module(module), m_records(records)
{
}

void CLedDisplayPanel::Create(const QRect& client)
{
    m_panel = Gdi(client.left(), client.top(), client.right() + 1, kPanelHeight);
    m_inner = Gdi(client.left() + 10, client.top() + 10, client.right() + 1 - 10, kPanelHeight - 10);
    // The image has to exist before the two fills below, because Fill does nothing on a null
    // image. It starts at x 0, so client coordinates can be used on it unchanged.
    m_image = QImage(client.right() + 1, kPanelHeight, QImage::Format_RGB32);
    m_image.fill(kPanelBorder);
    Fill(m_panel, kPanelBorder);
    Fill(m_inner, kPanelBackground);
}

void CLedDisplayPanel::Layout(const QRect& client)
{
    const int R = client.right() + 1, T = client.top();
    for (int k = 0; k < kPanelPositions; ++k) {
        // Positions run from right to left, 66 pixels apart. With a client 547 wide, position 0
        // has x = 489 and position 7 has x = 27, its left segments starting at 22.
        const int x = R - 58 - 66 * k, y = T + 53;
        QRect* s = m_segments[k];
        s[PanelA] = Gdi(x, y, x + 30, y + 5);
        s[PanelB] = Gdi(x + 30, y + 5, x + 35, y + 35);
        s[PanelC] = Gdi(x + 30, y + 40, x + 35, y + 70);
        s[PanelD] = Gdi(x, y + 70, x + 30, y + 75);
        s[PanelE] = Gdi(x - 5, y + 40, x, y + 70);
        s[PanelF] = Gdi(x - 5, y + 5, x, y + 35);
        s[PanelG] = Gdi(x, y + 35, x + 30, y + 40);
        s[PanelPoint] = Gdi(x + 39, y + 70, x + 44, y + 75);
        for (const QRect& r : m_segments[k])
            Fill(r, kPanelUnlit);
    }
}

void CLedDisplayPanel::DrawFrame(int record, int textIndex)
{
    m_textIndex = textIndex;
    if (m_records.Count() == 0)
        return;
    // True means that nothing is drawn yet and the single digit goes to position 0. On false,
    // PlaceRecord has already done any drawing itself.
    if (PlaceRecord(record))
        DrawRecordAt(0, record);
}

bool CLedDisplayPanel::PlaceRecord(int record)
{
    const int kind = KindOf(record);
    if (kind == kind::Idle)
        m_message = QStringLiteral("Unknown");
    else if (kind == kind::DataError || kind == kind::ScanError || kind == kind::ConcurrentError ||
             kind == kind::Error)
        m_message = QStringLiteral("Error");
    if (!ComLinesInUse(m_module))
        return true;
    const int texts = static_cast<int>(m_records.texts.size());
    if (texts > 0) {
        // An index outside the texts, such as the -1 the window starts with, falls back to the
        // first text.
        if (m_textIndex < 0 || m_textIndex >= texts)
            m_textIndex = 0;
        if (kind >= kind::Digit) {
            const std::string& text = m_records.texts[static_cast<size_t>(m_textIndex)];
            m_message = QString::fromStdString(text);
            // The first two characters of the text choose the position: a text starting with "C3"
            // draws at position 3, the fourth digit from the right. A text without such a prefix
            // still becomes the message, but nothing is drawn.
            for (int k = 0; k < kComLines; ++k)
                if (text.size() >= 2 && text[0] == 'C' && text[1] == static_cast<char>('0' + k)) {
                    DrawRecordAt(k, record);
                    break;
                }
        }
    }
    return false;
}

void CLedDisplayPanel::DrawRecordAt(int position, int record)
{
    const int kind = KindOf(record);
    // PaintPattern handles the digit kinds and returns at once for letters, which are drawn below
    // from their fixed shapes instead of the module's table.
    PaintPattern(position, kind);
    if (!IsLetter(kind))
        return;
    const uint8_t lit = LetterSegments(kind);
    for (int j = 0; j < kSegments; ++j)
        if (lit & (1 << (6 - j)))
            Fill(m_segments[position][j], kPanelLit);
    if (kind >= 5337)
        Fill(m_segments[position][PanelPoint], kPanelLit);
}

void CLedDisplayPanel::PaintPattern(int position, int kind)
{
    if (IsLetter(kind) || kind < kind::Digit || kind > kind::LastDigit)
        return;
    const int character = kind < kind::DigitWithPoint ? kind - kind::Digit : kind - kind::DigitWithPoint;
    uint8_t codes[kCharacters];
    m_module.PatternCodes(codes);
    // A code bit is the table level; common level 1 lights level 0.
    const int litLevel = m_module.Checked(CommonLevel) == 1 ? 0 : 1;
    // Each segment is filled either lit or unlit, so a digit fully replaces what its position
    // showed before. Segment j sits in bit 6 - j: A in bit 6, G in bit 0.
    for (int j = 0; j < kSegments; ++j) {
        const int level = (codes[character] >> (6 - j)) & 1;
        Fill(m_segments[position][j], level == litLevel ? kPanelLit : kPanelUnlit);
    }
    Fill(m_segments[position][PanelPoint], kind >= kind::DigitWithPoint ? kPanelLit : kPanelUnlit);
}

void CLedDisplayPanel::Fill(const QRect& gdi, QRgb colour)
{
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    p.fillRect(gdi, QColor(colour));
}

int CLedDisplayPanel::KindOf(int record) const
{
    if (record < 0 || record >= m_records.Count())
        return 0;
    // Kinds are stored as signed 16-bit values. The cast stops sign extension, so a stored -1
    // compares as 65535 and not as a negative kind.
    return static_cast<uint16_t>(m_records.kinds[static_cast<size_t>(record)]);
}

} // namespace segmod
