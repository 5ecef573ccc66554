// segmod's segment-to-character editor: the table of characters with their
// segment levels, the large digit of the selected character, and the dialog
// that edits the character table and the character set.
#pragma once
#include <QDialog>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QRgb>
#include <array>
#include <memory>

#include "segment_module.h"

class QPainter;
class QRadioButton;
class QPushButton;

namespace segmod {

// The level that lights a segment in the editor's digit: 0 lights level 1,
// 1 lights level 0. The setup page and the wizard keep it with their choice of
// common anode (1) or common cathode (0).
int& PolarityValue();

inline constexpr QRgb kLitSegment = qRgb(0, 255, 1);
inline constexpr QRgb kUnlitSegment = qRgb(92, 92, 92);
inline constexpr QRgb kRowColour = qRgb(214, 214, 214);
inline constexpr QRgb kCurrentRowColour = qRgb(139, 176, 221);
inline constexpr QRgb kHeaderBorder = qRgb(224, 224, 224);
// The height of the digit's off-screen image (also the digit rectangle's bottom).
inline constexpr int kDigitHeight = 140;
// The editor's client area.
inline constexpr int kEditorWidth = 465, kEditorHeight = 409;

// Segment order of the polygons: A, G, D, F, B, E, C.
enum PolygonSlot : int { SlotA, SlotG, SlotD, SlotF, SlotB, SlotE, SlotC };

// The editor's working state: the character table, the character set
// (0: 0-F, 1: 0-9) and the selected character.
struct EditorState {
    int table[kCharacters][kSegments] = {};
    int characterSet = 0;
    int current = 0;
    int Rows() const { return characterSet == 1 ? 10 : kCharacters; }
};

// The drawing of the editor: the table on the left, the digit (drawn into an
// off-screen image) on the right, and the regions of the painted segments and
// rows that clicks are tested against. Rectangles are in GDI form: the right
// and bottom edges lie just outside.
class CSegmentCanvas {
public:
    explicit CSegmentCanvas(const SegmentModule& module);

    void Attach(const QRect& client);
    void DrawDigit(const QRect& digit);
    void PaintSegmentA(const QRect& digit, QRgb colour);
    void PaintSegmentB(QRgb colour);
    void PaintSegmentC(QRgb colour);
    void PaintSegmentD(QRgb colour);
    void PaintSegmentE(QRgb colour);
    void PaintSegmentF(QRgb colour);
    void PaintSegmentG(QRgb colour);
    void PaintDecimalPoint();
    void DrawTable(QPainter& p, const QRect& table);
    void PaintHeaderRow(QPainter& p, QRgb colour, const QRect& table);
    void PaintRow(int k, QPainter& p, QRgb colour, const QRect& table);

    // (left, top, right, bottom) as GDI keeps them.
    const QRect& GetTableRect() const { return m_table; }
    const QRect& GetDigitRect() const { return m_digit; }
    const QImage& Image() const { return m_image; }
    // The polygon of a slot (A, G, D, F, B, E, C) and the region of segment j (0 = A .. 6 = G).
    const QPolygon& Polygon(int slot) const { return m_polygon[slot]; }
    const QPolygon& SegmentRegion(int j) const { return m_segmentRegion[j]; }
    const QRect& RowRegion(int k) const { return m_rowRegion[k]; }
    QRgb SegmentColour(int j) const { return m_segmentColour[j]; }

    EditorState& State() { return m_state; }
    const EditorState& State() const { return m_state; }

    // The table and digit rectangles of a client rectangle.
    static QRect TableRectOf(const QRect& client);
    static QRect DigitRectOf(const QRect& client);

private:
    void PaintPolygon(int slot, int segment, const QPolygon& points, QRgb colour);

    QRect m_table;
    QRect m_digit;
    QRgb m_segmentColour[kSegments] = {};
    QPolygon m_polygon[kSegments];
    QRgb m_rowColour[kCharacters + 1] = {};
    QImage m_image;
    QPolygon m_segmentRegion[kSegments];
    QRect m_rowRegion[kCharacters];
    EditorState m_state;
};

// Dialog 1015: a click on a row selects its character, a click on a segment of
// the digit toggles it for the selected character; OK writes the table and the
// character set back when every character of the set has its own code.
class CDecodingSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDecodingSettingDlg(SegmentModule& module, QWidget* parent = nullptr);
    ~CDecodingSettingDlg() override;

    CSegmentCanvas& Canvas() { return *m_canvas; }
    EditorState& State() { return m_canvas->State(); }

    void OnLButtonDown(const QPoint& point);
    bool HitSegment(const QPoint& point);
    bool HitCharacter(const QPoint& point);
    void OnDefault();
    void OnOK();
    void OnCancel();
    void OnHexadecimal();
    void OnDecimal();
    void CommitTable();
    bool CheckUniqueCodes() const;
    // The code of working character i (A = bit 6 .. G = bit 0).
    int SegmentCode(int i) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void SetTexts();
    void SetRadios();

    SegmentModule& m_module;
    std::unique_ptr<CSegmentCanvas> m_canvas;
    int m_previous = 0;
    QRadioButton* m_hexadecimal;
    QRadioButton* m_decimal;
    QPushButton* m_default;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace segmod
