// The docked Memory Analyzer window: one tab per analysable bus (and per
// imported table), the hand-drawn address/data grid in compact or complete
// mode, the packet steps, Reset, Display Alteration, the options and Find by
// address.
#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dock_panels.h"
#include "mem_analyzer.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTimer;

namespace velmora {

class CVelmoraDoc;
class CMemDocument;

class CMemoryAnalyzerDlg : public QWidget, public IMemoryAnalyzerPanel {
    Q_OBJECT
public:
    static constexpr int kDialogId = 411;
    static constexpr unsigned ID_COMPACT_MODE = 33179, ID_COMPLETE_MODE = 33180;
    // The Find button and the bitmap it shows.
    static constexpr int kFindButtonId = 1448;
    static constexpr unsigned kFindBitmapId = 440;
    static constexpr unsigned kIdsSearchFailed = 61577, kIdsWidthRange = 65023;
    static constexpr int kLeftMargin = 8, kHeaderTop = 54, kBarThickness = 16, kRowHeight = 16;
    static constexpr uint32_t kCaptionColor = 0xE6C8B4, kGapColor = 0xF5F5F5, kFrameColor = 0xFF0000;
    // Scroll codes of the two scroll bars.
    enum ScrollCode { kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kOther };
    // How often the controls follow the document's run state, in milliseconds.
    static int s_controlUpdateMs;
    // Draws every header and text in place, keeping nothing between redraws (tests compare).
    static bool s_drawInPlace;

    // Texts of the window and its Option dialog.
    static void RegisterStrings();

    explicit CMemoryAnalyzerDlg(QWidget* parent = nullptr, IDockPanelHost* host = nullptr);
    ~CMemoryAnalyzerDlg() override;

    // IMemoryAnalyzerPanel
    QWidget* Widget() override { return this; }
    bool SetDocument(CVelmoraDoc* doc) override;
    void ForgetDocument(CVelmoraDoc* doc) override;
    bool CollectBuses() override;
    void BuildGroups() override { BuildTables(); }
    void Refresh() override { RefreshDisplay(); }
    void RefreshAfterCapture() override { RefreshTables(); }
    void GoToPosition(double position) override;
    bool IsTrackedBar(int bar) const override { return m_model.IsTrackedBar(bar); }
    void ValidateTrackedBar() override { m_model.ValidateTrackedBar(); }

    // Reads an analyzer document directly (one without a capture document behind it).
    void SetMemDocument(IMemDocument* doc);
    CMemAnalyzerModel& Model() { return m_model; }
    CVelmoraDoc* GetDocument() const { return m_doc; }
    bool BuildTables();
    // Collect, build, fill (the "Refresh" of the window); false when no bus can be used (bar hidden).
    bool RefreshTables();
    bool RefreshDisplay();
    bool RedrawBuffer();
    bool ResetVertScroll();
    bool ResetHorzScroll();
    bool FillTabs();
    bool FreeImportedTables();
    void CreateOffscreenImage();

    // Handlers.
    void OnVScroll(int code, int pos);
    void OnHScroll(int code, int pos);
    // delta > 0 up one row, else down one row; false when nothing moved.
    bool OnMouseWheel(int delta);
    void OnTabClick(int index);
    void OnRefresh();
    void OnReset();
    void OnDisplayAlteration();
    void OnAlterationButton();
    void OnCompactMode() { SetMode(0); }
    void OnCompleteMode() { SetMode(1); }
    void OnOption();
    // What OK of the Option dialog hands back: width, bar, colours (address, read, write, alteration),
    // and the alteration colour before the dialog.
    void ApplyOptions(int width, const std::string& barName, int barChoice, std::array<uint32_t, 4> colours,
                      uint32_t oldAlteration);
    void OnFirstPacket();
    void OnPrevPacket();
    void OnNextPacket();
    void OnLastPacket();
    void OnFind();
    void UpdateControls();

    // Analyzer files (memory_files_dlg.cpp): Export..., Import... and Merge....
    void OnExport();
    void OnImport();
    void OnMerge();
    bool ReadTextTable(CMemGroupTable& table, const std::string& path);
    bool ReadSheetTable(CMemGroupTable& table, const std::string& path);
    bool MergeAndSave(CMemGroupTable& object, const CMemGroupTable& merge, const std::string& path);
    bool ParseColumnKinds(const std::string& line, const std::string& separator);
    const std::vector<int16_t>& ColumnKinds() const { return m_columnKinds; }

    // Find.
    static bool NormalizeHexText(std::string& text);
    static int ParseHexText(const std::string& text, uint64_t& value);
    bool FindAddress(const std::string& text);

    // State the tests and the options read.
    QRect GridRect() const { return m_gridRect; }
    const QImage& Image() const { return m_image; }
    int FirstRow() const { return m_firstRow; }
    int FirstColumn() const { return m_firstColumn; }
    int ColumnWidth() const { return m_columnWidth; }
    bool FoundFrameShown() const { return m_foundFrameShown; }
    QRect FoundFrame() const { return m_foundFrame; }
    QScrollBar* VertBar() const { return m_vert; }
    QScrollBar* HorzBar() const { return m_horz; }
    QTabBar* Tabs() const { return m_tabs; }
    QLineEdit* FindEdit() const { return m_findEdit; }
    QCheckBox* AlterationBox() const { return m_alteration; }
    QPushButton* Button(int id) const;
    // The right-click menu's items at a point: false outside the grid (no menu).
    bool MenuState(QPoint p, bool& enabled, int& checkedMode) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void SetMode(int mode);
    void InvalidateGrid();
    bool BusesStillThere();
    void DropBusTables();
    void Step(void (CMemAnalyzerModel::*step)());
    void Layout();
    void DrawHeader(class QPainter& p, const CMemGroupTable& t);
    void DrawBody(class QPainter& p, const CMemGroupTable& t);
    // The header band (fill, left line and header of rows 54-85), drawn again only when what it
    // shows changed; false when its drawing reaches past the band (then it is drawn in place).
    bool HeaderBandFromCache(class QPainter& p, const CMemGroupTable& t);
    // Centred text of one colour over a box of one background, drawn once per text, colours and
    // size and copied from then on; false for a text whose drawing leaves its box (drawn in place).
    bool TextBox(class QPainter& p, int x, int y, int w, const std::string& text, uint32_t colour,
                 uint32_t background);
    static void ShowText(unsigned id, unsigned flags);

    CMemAnalyzerModel m_model;
    IDockPanelHost* m_host = nullptr;
    CVelmoraDoc* m_doc = nullptr;
    // One reader per capture document met, until the document goes.
    std::map<CVelmoraDoc*, std::unique_ptr<CMemDocument>> m_readers;
    IMemDocument* m_reader = nullptr;        // the document the model reads
    IMemDocument* m_tablesReader = nullptr;  // what the bus records were collected from
    QRect m_gridRect{kLeftMargin, kHeaderTop, 0, 0};
    QImage m_image;
    int m_columnWidth = 57;
    int m_firstRow = 0;
    int m_firstColumn = 0;
    int16_t m_displayMode = 0;
    int32_t m_selFirst = -1, m_selLast = -1;
    bool m_foundFrameShown = false;
    QRect m_foundFrame{-1, -1, 0, 0};
    int m_findRow = 0, m_findCell = -1, m_findCount = 0;
    QScrollBar* m_vert = nullptr;
    QScrollBar* m_horz = nullptr;
    QTabBar* m_tabs = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QCheckBox* m_alteration = nullptr;
    QTimer* m_controlTimer = nullptr;
    // Kinds of the fields of the last labels line read from an analyzer file.
    std::vector<int16_t> m_columnKinds;
    // An imported table and its finish; a merge's end after a workbook that cannot be read.
    void AddImportedTable(std::unique_ptr<CMemGroupTable> table);
    bool m_sheetOpenFailed = false;
    // What the header band was last drawn for; an empty image when it could not be kept.
    std::vector<int64_t> m_headerKey;
    QImage m_headerBand;
    bool m_headerBandUsable = false;
    // Text boxes drawn so far by text, colours and width; a null image marks a text drawn in place.
    std::unordered_map<std::string, QImage> m_textBoxes;
};

} // namespace velmora
