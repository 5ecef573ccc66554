// The document's bars over the waveform: one tag (CBarLabel) on the ruler
// strip and one vertical line (CBarLine) per bar, with the screen ruler,
// label stacking, hit tests and moves.
#pragma once
#include "platform/painter.h"
#include "time_ruler.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CVelmoraDoc;

class CBarLine {
public:
    static constexpr int kDefaultTop = 28;
    // 1-pixel line from top down length + extra, unless off the client area.
    void Draw(plat::CPainter& dc, int extra) const;
    // The same with a 2-pixel pen and no extra length.
    void DrawSelected(plat::CPainter& dc) const;

    int x = 0;
    int top = kDefaultTop;
    int length = 110;
    plat::COLORREF color = plat::Rgb(255, 0, 0);
    const IWaveRulerHost* host = nullptr;
    int index = 0;
};

class CBarLabel {
public:
    static constexpr int kHeight = 12;
    static constexpr int kTextTenths = 76;
    // Background and the text colour that contrasts with it.
    void SetColors(plat::COLORREF background);
    // The tag centred on x at the vertical offset, unless off the client area.
    void Draw(plat::CPainter& dc);
    // Tag width for the current text.
    int TagWidth() const { return 6 * static_cast<int>(text.size()) + 6; }

    int x = 0;
    int offset = 0;
    int width = 0;
    int height = 0;
    const IWaveRulerHost* host = nullptr;
    int index = 0;
    std::string text;
    plat::COLORREF background = 0;
    plat::COLORREF textColor = 0;
    bool placed = false;
    bool automatic = false;
};

class CBarPanel {
public:
    static constexpr int kStackDistance = 5;
    static constexpr int kStackStep = 3;
    static constexpr int kMaxStack = 5;

    CBarPanel();
    virtual ~CBarPanel() = default;

    void SetDocument(const CVelmoraDoc* doc) { m_doc = doc; }
    // One label and one line per document bar.
    void Rebuild();
    // Gives the ruler, labels and lines their host; label i and line i get index i.
    void AttachWindow(const IWaveRulerHost* host);
    // Deletes every label and line.
    void Clear();
    // True while the lines no longer match the document's bars.
    bool IsStale() const;

    // Ruler size: the width also refits the ticks.
    void SetRulerWidth(int width) { m_ruler.FitToWidth(width); }
    void SetRulerHeight(int h) { m_ruler.SetHeight(h); }
    CTimeRuler& Ruler() { return m_ruler; }
    const CTimeRuler& Ruler() const { return m_ruler; }

    bool SetBarX(int i, int x);
    int GetBarX(int i) const;
    // x of line i, no stale check.
    int GetLineX(int i) const;
    bool SetLabelOffset(int i, int y);
    int GetLabelOffset(int i) const;
    bool SetLineLength(int i, int length);
    int GetLineLength(int i) const;
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }

    void SetShowTriggerBar(bool on) { m_showTrigger = on; }
    bool IsTriggerBarShown() const { return m_showTrigger; }
    int GetCurrentBar() const { return m_currentBar; }
    void SetCurrentBar(int i) { m_currentBar = i; }
    // Draws bar i emphasised; 0 is refused while the trigger bar is hidden.
    bool SelectBar(int i);
    int GetSelectedBar() const { return m_selectedBar; }

    bool DrawRuler(plat::CPainter& dc);
    void DrawGrid(plat::CPainter& dc, int bottom) { m_ruler.DrawGrid(dc, bottom); }
    // Stacks close labels and draws every bar's label and line.
    bool DrawBars(plat::CPainter& dc);
    // Steps labels within 5 pixels of an earlier one down 3, 6 .. 15 pixels.
    void LayoutLabels();
    // Whether (x, y) hits bar i (never bar 0 or an automatic bar).
    bool HitTest(int i, int x, int y) const;
    // Moves bar i's line and label to x (the view repaints afterwards).
    bool MoveBar(int i, int x);

private:
    bool Valid(int i) const { return !IsStale() && i >= 0 && i < GetLineCount() && i < static_cast<int>(m_labels.size()); }

    int m_currentBar = -1;
    int m_selectedBar = -1;
    CTimeRuler m_ruler;
    std::vector<std::unique_ptr<CBarLabel>> m_labels;
    std::vector<std::unique_ptr<CBarLine>> m_lines;
    const CVelmoraDoc* m_doc = nullptr;
    bool m_showTrigger = true;
};

}  // namespace velmora
