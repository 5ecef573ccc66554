// The time ruler across the top of the waveform view (ticks, centre marker,
// labels in three modes) with the vertical grid, and its printed variant.
#pragma once
#include "platform/painter.h"

#include <string>

namespace velmora {

class CVelmoraDoc;

// What the rulers and bar panel read from the view they belong to.
class IWaveRulerHost {
public:
    virtual ~IWaveRulerHost() = default;
    virtual const CVelmoraDoc* GetRulerDocument() const = 0;
    // Sample position under the centre tick.
    virtual double GetCenterPosition() const = 0;
    // Samples per minor tick (unit time / sample period).
    virtual double GetSamplesPerTick() const = 0;
    virtual int GetClientWidth() const = 0;
    // Height of the oscilloscope band.
    virtual int GetDsoAreaHeight() const = 0;
};

// Division layout of a width: spacing, count and centre tick.
struct TickLayout {
    int spacing = 16;
    int count = 50;
    // 25 for 50 ticks, else (count / 10) x 5.
    int CentreTick() const { return count == 50 ? 25 : (count / 10) * 5; }
};
// Spacing width / 50 with 50 ticks while below 20 pixels, else 20 pixels and width / 20 ticks.
TickLayout FitTicks(int width);

class CTimeRuler {
public:
    static constexpr int kMinorTick = 4;
    static constexpr int kMajorTick = 8;
    static constexpr int kLabelTenths = 85;

    CTimeRuler(int left = 0, int top = 0, int width = 800, int height = 25);
    virtual ~CTimeRuler() = default;

    // Band, centre marker, ticks and labels.
    virtual bool Draw(plat::CPainter& dc);
    // Vertical grid lines at every fifth tick from y 25 to bottom.
    void DrawGrid(plat::CPainter& dc, int bottom);
    // Centre tick of the current layout.
    int GetCentreTick() const { return m_layout.CentreTick(); }
    // Tick spacing and count for a new width.
    virtual void FitToWidth(int width);
    // Label text of major tick i (no label at 0), as the current modes give it.
    std::string LabelText(int i, int rulerMode, int indexMode) const;

    void SetHost(const IWaveRulerHost* host) { m_host = host; }
    const IWaveRulerHost* GetHost() const { return m_host; }
    void SetHeight(int h) { m_height = h; }
    int GetHeight() const { return m_height; }
    int GetWidth() const { return m_width; }
    int GetTickSpacing() const { return m_layout.spacing; }
    int GetTickCount() const { return m_layout.count; }

protected:
    // Sample position the centre tick stands for.
    virtual double CentrePosition() const;
    // Trigger reference subtracted from the label values.
    double TriggerReference() const;
    bool IsPrinting() const;
    void DrawTicks(plat::CPainter& dc, bool stopAtEdge);
    // Band and bottom edge of the width, the centre marker, then the ticks.
    void DrawBand(plat::CPainter& dc, int width, bool stopAtEdge);

    int m_left, m_top, m_width, m_height;
    TickLayout m_layout;
    plat::COLORREF m_background = plat::Rgb(192, 192, 192);
    plat::COLORREF m_tickColor = plat::Rgb(17, 17, 17);
    plat::COLORREF m_edgeColor = 0;
    plat::COLORREF m_textColor = 0;
    const IWaveRulerHost* m_host = nullptr;
};

class CPrintTimeRuler : public CTimeRuler {
public:
    static constexpr int kPrintWidth = 760;
    using CTimeRuler::CTimeRuler;

    bool Draw(plat::CPainter& dc) override;
    // As the screen ruler, then at most 760 pixels wide.
    void FitToWidth(int width) override;
    void SetCentrePosition(double p) { m_centre = p; }

protected:
    double CentrePosition() const override { return m_centre; }

private:
    double m_centre = 0;
};

}  // namespace velmora
