// The "Common Setup" page of the Customize sheet: waveform and display
// switches read from the profile each time the page opens, with the row-height
// and font-size boxes taken from the document.
#pragma once
#include "platform/property_sheet.h"

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace plat {
class CProfile;
}

namespace velmora {

class CFontSizeCombo;
class CItemHeightCombo;
class CVelmoraDoc;

// The row heights and font sizes the page's boxes list.
inline constexpr std::array<int, 14> kRowHeightChoices = {18, 20, 22, 24, 26, 28, 30, 40, 50, 60, 70, 80, 90, 100};
inline constexpr std::array<int, 14> kFontSizeChoices = {8, 9, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48};
// How many row heights are listed: all, or those up to the model's limit (option 4 of the
// second table) when options are loaded.
int ListedRowHeightCount(bool optionsLoaded, int heightLimit);

class CCustomize : public plat::CPropertyPage {
public:
    // Control ids (also the controls' object names).
    enum : int {
        kIdd = 194,
        kIdTimeDisplay = 1008,
        kIdFrequencyDisplay = 1009,
        kIdRowHeight = 1010,
        kIdRegularRuler = 1011,
        kIdReadCaptured = 1012,
        kIdHideTime = 1013,
        kIdRestoreDefaults = 1088,
        kIdSamplingDisplay = 1113,
        kIdCompressionWarning = 1131,
        kIdAutoClose = 1179,
        kIdGridline = 1180,
        kIdTooltip = 1181,
        kIdTimeRuler = 1182,
        kIdCheckUpdate = 1184,
        kIdDoubleWarning = 1325,
        kIdKeepPresent = 1364,
        kIdUseFontSize = 1372,
        kIdFontSize = 1373,
        kIdWheel = 1447,
        kIdTBarMiddle = 1632,
    };

    explicit CCustomize(QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);

    // The row height the user chose or typed, -1 when unchanged.
    int GetItemHeight() const;
    // The font size the user chose or typed, -1 when unchanged.
    int GetFontSize() const;
    // "&Restore Defaults".
    void OnRestoreDefaults();
    // Writes the display, ruler, tooltip, update, warning and stop keys.
    void WriteSettings(plat::CProfile& profile) const;
    void OnOK() override;
    // Runs "Background Colors" on the three colours the page holds; after OK takes them back,
    // raises the changed flags and stores the dialog's custom colours. False on Cancel.
    bool OnBackgroundColors();

    // The values as the page holds them.
    int m_nGrid = 0;
    int m_nAutoClose = 0;
    int m_nTooltip = 0;
    int m_nCheckUpdate = 0;
    int m_nRulerMode = 0;
    int m_nCompressionWarningOff = 0;  // "WARNING"/"MESSAGE"
    int m_nDoubleWarningOff = 0;       // "WARNING"/"SEL256K"
    int m_nKeepPresent = 0;            // "Setting"/"reserve"
    bool m_bUseFontSize = false;
    int m_nTimeShown = -1;             // "AreaDataMode"/"IndexModeShow"
    int m_nTBarMiddle = 0;
    int m_nWheel = 0;
    int m_nDisplayButton = 0;          // 0 sampling site, 1 time, 2 frequency, 3 hidden
    int m_nDisplayMode = 0;            // 1 time, 2 sampling site, 3 frequency
    // Background colours (COLORREF), read from "CustomColor" when the page opens.
    uint32_t m_waveBackground = 0;     // "BKWaveClr"
    uint32_t m_listBackground1 = 0;    // "BKListClr1"
    uint32_t m_listBackground2 = 0;    // "BKListClr2"
    bool m_bWaveColorChanged = false;
    bool m_bListColorChanged = false;

protected:
    void OnInitDialog() override;

private:
    void BuildControls();
    void TickDisplayButton();
    void FillRowHeights();
    void FillFontSizes();
    void ReadDisplayButton();

    CVelmoraDoc* m_doc = nullptr;
    std::array<QRadioButton*, 4> m_display{};  // in display-button order
    QButtonGroup* m_displayGroup = nullptr;
    QRadioButton* m_regularRuler = nullptr;
    QRadioButton* m_timeRuler = nullptr;
    QButtonGroup* m_rulerGroup = nullptr;
    QRadioButton* m_keepPresent = nullptr;
    QRadioButton* m_readCaptured = nullptr;
    QButtonGroup* m_stopGroup = nullptr;
    QCheckBox* m_grid = nullptr;
    QCheckBox* m_autoClose = nullptr;
    QCheckBox* m_tooltip = nullptr;
    QCheckBox* m_checkUpdate = nullptr;
    QCheckBox* m_compressionWarning = nullptr;
    QCheckBox* m_doubleWarning = nullptr;
    QCheckBox* m_useFontSize = nullptr;
    QCheckBox* m_tbarMiddle = nullptr;
    QCheckBox* m_wheel = nullptr;
    CItemHeightCombo* m_rowHeight = nullptr;
    CFontSizeCombo* m_fontSize = nullptr;
    QPushButton* m_restore = nullptr;
};

}  // namespace velmora
