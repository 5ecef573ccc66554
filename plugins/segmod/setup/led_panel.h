// The eight-digit LED panel of segmod's Image Display window: one decoded
// record per frame, drawn on an off-screen image, and the message the record
// gives ("Unknown", "Error" or, on a multiplexed display, its text).
#pragma once
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "segment_module.h"

namespace segmod {

inline constexpr QRgb kPanelBorder = qRgb(0, 0, 0);
inline constexpr QRgb kPanelBackground = qRgb(30, 0, 132);
inline constexpr QRgb kPanelUnlit = qRgb(40, 0, 200);
inline constexpr QRgb kPanelLit = qRgb(197, 241, 251);
inline constexpr int kPanelHeight = 190;
inline constexpr int kPanelPositions = 8;

// Segment slots of a panel position: A .. G, then the decimal point.
enum PanelSegment : int { PanelA, PanelB, PanelC, PanelD, PanelE, PanelF, PanelG, PanelPoint, kPanelSegments };

// What the window replays: the field kinds of the last decode and the texts
// of its character records, copied when the window opens.
struct ImageDisplayRecords {
    std::vector<int16_t> kinds;
    std::vector<std::string> texts;
    int Count() const { return static_cast<int>(kinds.size()); }
};

// Whether any of COM0 .. COM7 is in use (a multiplexed display).
bool ComLinesInUse(const SegmentModule& module);

class CLedDisplayPanel {
public:
    // The pattern table and common level are read from the module on every draw.
    CLedDisplayPanel(SegmentModule& module, const ImageDisplayRecords& records);

    // Both rectangles and the image; border and background painted once.
    void Create(const QRect& client);
    // Every segment rectangle, filled with the unlit colour.
    void Layout(const QRect& client);
    void DrawFrame(int record, int textIndex);
    // Sets the message; on a multiplexed display draws the record at its
    // position. True only on a single-digit display.
    bool PlaceRecord(int record);
    void DrawRecordAt(int position, int record);
    void PaintPattern(int position, int kind);

    QRect GetPanelRect() const { return m_panel; }
    QRect GetInnerRect() const { return m_inner; }
    QString GetMessageText() const { return m_message; }
    int TextIndex() const { return m_textIndex; }
    // Segment s of position p (0 the rightmost), GDI form: right and bottom exclusive.
    QRect SegmentRect(int position, int segment) const { return m_segments[position][segment]; }
    const QImage& Image() const { return m_image; }

private:
    void Fill(const QRect& gdi, QRgb colour);
    int KindOf(int record) const;

    SegmentModule& m_module;
    const ImageDisplayRecords& m_records;
    QRect m_panel;
    QRect m_inner;
    QRect m_segments[kPanelPositions][kPanelSegments];
    QImage m_image;
    int m_textIndex = 0;
    QString m_message;
};

} // namespace segmod
