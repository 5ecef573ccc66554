// The "Color Setting" sheet: the shared display colours with the two display
// options ("Workaround"), and the colour and line width of every shown row and
// of the analog traces ("Waveform"), each page with its preview.
#pragma once
#include "platform/property_sheet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "color_settings.h"
#include "xlist_ctrl.h"

class QCheckBox;
class QGroupBox;

namespace velmora {

class CVelmoraDoc;
class CColorSheet;

// The channel colours of the document's DSO module, as the sheet adjusts them.
class IDsoChannelColors {
public:
    virtual ~IDsoChannelColors() = default;
    virtual int GetChannelCount() const = 0;
    virtual uint32_t GetChannelColor(int channel) const = 0;
    virtual void SetChannelColor(int channel, uint32_t color) = 0;
};

class CColorPage1 : public plat::CPropertyPage, public IColorPageOps {
public:
    explicit CColorPage1(QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);

    void ShowColors();
    void SetDefaultOptions();
    void ClearRowChecks();
    // The cell colour of a shared row (0..13).
    uint32_t CellColor(int row) const { return m_list->GetItemBkColor(row, 2); }
    SharedColors& Colors() { return m_colors; }
    bool IsWhitePrint() const { return m_whitePrint; }
    bool IsContrast() const { return m_contrast; }
    void SetContrast(bool on);
    void SetWhitePrint(bool on);
    CXListCtrl* List() const { return m_list; }
    QCheckBox* ContrastBox() const { return m_contrastBox; }
    QCheckBox* WhitePrintBox() const { return m_whitePrintBox; }

    bool IsAnyRowChecked() const override;
    bool IsRowChecked(int row) const override;
    void ShowPickedColor(int row, uint32_t color) override;
    void ApplyPickedColor() override;
    void SetRowColor(int row, uint32_t color) override;

    void ContrastFromWaveBackground();
    void ContrastFromListBackground();

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent* e) override;

private:
    SharedColors CellColors() const;

    CXListCtrl* m_list;
    QCheckBox* m_contrastBox;
    QCheckBox* m_whitePrintBox;
    QGroupBox* m_preview;
    SharedColors m_colors{};
    uint32_t m_picked = 0;
    bool m_anyRelated = false;
    bool m_whitePrint = true;
    bool m_contrast = false;
    CVelmoraDoc* m_doc = nullptr;
};

class CColorPage2 : public plat::CPropertyPage, public IColorPageOps {
public:
    explicit CColorPage2(CColorSheet* sheet, QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);

    void ShowRowColors();
    void SetDefaultRowColors();
    void ClearRowChecks();
    void SetDefaultLineWidths();
    // The leading number of a row's line-width text.
    int GetRowLineWidth(int row) const;
    uint32_t CellColor(int row) const { return m_list->GetItemBkColor(row, 2); }
    int AnalogRow() const { return m_analogRow; }
    bool IsBusRow(int row) const;
    CXListCtrl* List() const { return m_list; }
    uint32_t ChannelTraceColor() const { return m_channelTrace; }
    uint32_t BusTraceColor() const { return m_busTrace; }

    bool IsAnyRowChecked() const override;
    bool IsRowChecked(int row) const override;
    void ShowPickedColor(int row, uint32_t color) override;
    void ApplyPickedColor() override;
    void SetRowColor(int row, uint32_t color) override;

protected:
    void OnInitDialog() override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void CollectRowNames();
    void FillLineWidthCombos();
    void SetLineWidth(int row, int index);

    CColorSheet* m_sheet;
    CXListCtrl* m_list;
    QGroupBox* m_preview;
    std::vector<QString> m_rowNames;
    std::vector<QString> m_busRows;
    std::vector<QString> m_widths;
    uint32_t m_channelTrace = 0x00FF00;
    uint32_t m_busTrace = 0x008000;
    bool m_busPicked = false;
    uint32_t m_picked = 0;
    bool m_anyRelated = false;
    int m_analogRow = 0;
    int m_analogWidth = 0;
    uint32_t m_analogColor = kAnalogColorMissing;
    QString m_analogName;
    CVelmoraDoc* m_doc = nullptr;
};

class CColorSheet : public plat::CPropertySheet {
public:
    // language: the interface language (3 English) for the help topic.
    CColorSheet(const QString& caption, int language, QWidget* parent = nullptr, int startPage = 0);
    bool SetDocument(CVelmoraDoc* doc);
    void SetDsoColors(IDsoChannelColors* dso) { m_dso = dso; }
    // Where OK writes the profile keys (the default profile unless replaced).
    void SetKeyWriter(ColorKeyWriter writer) { m_writer = std::move(writer); }

    bool IsContrast() const { return m_page1.IsContrast(); }
    bool IsDefaultsPressed() const { return m_defaultsPressed; }
    // The first page's cells of waveform background, cursor, grid, default bus, bus text, time
    // text and signal-filter bar, for the second page's preview.
    void CopyWaveColors();
    const std::array<uint32_t, 7>& WaveColors() const { return m_wave; }

    void OnOK() override;
    void OnApplyButton() override;  // "Default"
    void OnHelp() override;
    void ApplyContrastToDso();

    CColorPage1 m_page1;
    CColorPage2 m_page2;

private:
    std::array<uint32_t, 7> m_wave{};
    bool m_defaultsPressed = false;
    int m_language = 0;
    CVelmoraDoc* m_doc = nullptr;
    IDsoChannelColors* m_dso = nullptr;
    ColorKeyWriter m_writer;
};

// The help topic of the sheet for an interface language.
std::string ColorSettingHelpTopic(int language);
// The document's "Co&lor Setting ..." command: runs the sheet modally; true after OK.
// With automatic contrast the document's oscilloscope channels take colours that stand out too.
bool RunColorSettingSheet(CVelmoraDoc& doc, const std::string& caption, int language);

}  // namespace velmora
