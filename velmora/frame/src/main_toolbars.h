// The main window's fourteen toolbars t0..t13: their buttons and images, the
// value boxes, edit and labels in place of placeholder buttons, the two fixed
// rows they are docked in, and their visibility from the profile.
#pragma once
#include <QString>
#include <array>
#include <functional>

#include "toolbar_combos.h"
#include "toolbar_label.h"
#include "toolbar_manager.h"
#include "true_color_toolbar.h"

class QAction;
class QComboBox;
class QMainWindow;
class QMenu;

namespace plat {
class CProfile;
}

namespace velmora {

// Command ids of the toolbars' buttons, boxes and menus.
enum ToolbarCommand : unsigned {
    ID_ZOOM_BOX = 32976,
    ID_RAM_SIZE_UP = 32978,
    ID_RAM_SIZE_BOX = 32979,
    ID_RAM_SIZE_NEXT = 32980,
    ID_CLOCK_UP = 32981,
    ID_CLOCK_BOX = 32982,
    ID_CLOCK_NEXT = 32983,
    ID_TRIGGER_POS_UP = 32986,
    ID_TRIGGER_POS_BOX = 32987,
    ID_TRIGGER_POS_NEXT = 32988,
    ID_SHOW_ALL_DATA = 32996,
    ID_HIDE_TIME = 32997,
    ID_DISPLAY_MODE_BUTTON = 33012,
    ID_TIME_DISPLAY = 33013,
    ID_FREQUENCY_DISPLAY = 33014,
    ID_SAMPLING_SITE_DISPLAY = 33197,
    ID_TRIGGER_PAGE_BOX = 33031,
    ID_PAGE_LABEL = 33032,
    ID_COUNT_LABEL = 33039,
    ID_TRIGGER_COUNT_BOX = 33042,
    ID_HEIGHT_LABEL = 33072,
    ID_HEIGHT_BOX = 33073,
    ID_TRIGGER_DELAY_LABEL = 33076,
    ID_NO_COMMAND = 33078,
    ID_TRIGGER_DELAY_EDIT = 33079,
    ID_ADJUST_DS_DP = 33085,
    ID_SHOW_ALL_DATA_ITEM = 33086,
    ID_TOOLBAR_TOGGLE_FIRST = 33090,  // t0; t12 is 33102
    ID_TOOLBAR_TOGGLE_LAST = 33102,
    ID_FONT_SIZE_LABEL = 33143,
    ID_FONT_SIZE_BOX = 33144,
    ID_TOOLBAR_CONTRAST_SCREEN = 33191,  // t13
};

// Toolbar indexes.
enum MainToolbarIndex {
    kTbStandard = 0, kTbTrigger, kTbRunStop, kTbSampling, kTbTriggerContent, kTbDisplayMode, kTbWindows,
    kTbMousePattern, kTbZoom, kTbData, kTbHeight, kTbTriggerDelay, kTbFontSize, kTbContrastScreen
};
// The toolbar a toggle command shows or hides, -1 for another id.
int ToolbarIndexOfToggle(unsigned id);
// Rows of the fixed layout, left to right.
inline constexpr std::array<int, 6> kToolbarRow1 = {kTbStandard, kTbTrigger, kTbRunStop, kTbSampling,
                                                   kTbTriggerContent, kTbContrastScreen};
inline constexpr std::array<int, 8> kToolbarRow2 = {kTbWindows, kTbMousePattern, kTbZoom, kTbData,
                                                   kTbHeight, kTbDisplayMode, kTbTriggerDelay, kTbFontSize};

class CZoomToolBar : public CTrueColorToolBar {
public:
    using CTrueColorToolBar::CTrueColorToolBar;
    CToolbarCombo* zoomBox = nullptr;
};
class CSamplingToolBar : public CTrueColorToolBar {
public:
    using CTrueColorToolBar::CTrueColorToolBar;
    QComboBox* ramSizeBox = nullptr;
    CToolbarCombo* rateBox = nullptr;
};
class CTriggerContentToolBar : public CTrueColorToolBar {
public:
    using CTrueColorToolBar::CTrueColorToolBar;
    CPageCountCombo* pageBox = nullptr;
    CTriggerCountCombo* countBox = nullptr;
    CTriggerPosCombo* posBox = nullptr;
    CToolbarLabel* pageLabel = nullptr;
    CToolbarLabel* countLabel = nullptr;
};
class CHeightToolBar : public CTrueColorToolBar {
public:
    using CTrueColorToolBar::CTrueColorToolBar;
    CItemHeightCombo* heightBox = nullptr;
    CToolbarLabel* label = nullptr;
};
class CFontSizeToolBar : public CTrueColorToolBar {
public:
    using CTrueColorToolBar::CTrueColorToolBar;
    CFontSizeCombo* fontBox = nullptr;
    CToolbarLabel* label = nullptr;
};
class CTriggerDelayToolBar : public CTrueColorToolBar {
public:
    using CTrueColorToolBar::CTrueColorToolBar;
    CToolbarEdit* delayEdit = nullptr;
    CToolbarLabel* label = nullptr;
};

class CMainToolbars {
public:
    // Makes a command button or menu item in owner (the frame keeps it up to date).
    using ActionMaker = std::function<QAction*(QWidget* owner, const QString& text, unsigned id)>;

    CMainToolbars(QMainWindow& frame, plat::CProfile& profile, ActionMaker makeAction);

    // Creates the fourteen toolbars in their order, then the boxes, edit and labels.
    void Create();
    CTrueColorToolBar* Toolbar(int index) const { return m_bars[static_cast<size_t>(index)]; }
    // Docks the toolbars in the two fixed rows again (after a resize, a move or floating).
    void DockToolbars();
    // Shows and hides the toolbars by "Toolbar"/"t0".."t13".
    void LoadToolbarState();
    // A toggle command: flips the toolbar's key, then shows or hides it.
    void OnToolbarToggle(unsigned id);
    // The check mark of a toggle command: the stored value.
    bool IsToggleChecked(unsigned id) const;
    // The toolbar menu (menu 361), made once.
    QMenu* ToolbarMenu();
    // The Display Mode button's image from "AreaDataMode"/"IndexModeShow" and "IndexMode".
    void UpdateDisplayModeButton();
    // Empties the RAM-size box and lists the model's sizes (one fewer without the top size).
    void FillRamSizeList(bool withoutTop);

    CToolbarCombo* ZoomBox() const { return m_zoom->zoomBox; }
    QComboBox* RamSizeBox() const { return m_sampling->ramSizeBox; }
    CToolbarCombo* RateBox() const { return m_sampling->rateBox; }
    CTriggerPosCombo* TriggerPosBox() const { return m_trigger->posBox; }
    CPageCountCombo* TriggerPageBox() const { return m_trigger->pageBox; }
    CTriggerCountCombo* TriggerCountBox() const { return m_trigger->countBox; }
    CItemHeightCombo* HeightBox() const { return m_height->heightBox; }
    CFontSizeCombo* FontSizeBox() const { return m_font->fontBox; }
    CToolbarEdit* TriggerDelayEdit() const { return m_delay->delayEdit; }
    // The toolbar action that holds the control a placeholder id became, null when none.
    QAction* ControlAction(unsigned id) const;
    // The label a placeholder id became, null when none.
    CToolbarLabel* Label(unsigned id) const;

private:
    struct Button;
    void Build(int index, const Button* buttons, size_t count);
    void CreateControls();
    // The slot of a placeholder in its toolbar turned into the control (false when missing).
    bool PlaceControl(int index, unsigned placeholder, QWidget* control, int width);

    QMainWindow& m_frame;
    plat::CProfile& m_profile;
    ActionMaker m_makeAction;
    std::array<CTrueColorToolBar*, kMainToolbarCount> m_bars{};
    CZoomToolBar* m_zoom = nullptr;
    CSamplingToolBar* m_sampling = nullptr;
    CTriggerContentToolBar* m_trigger = nullptr;
    CHeightToolBar* m_height = nullptr;
    CFontSizeToolBar* m_font = nullptr;
    CTriggerDelayToolBar* m_delay = nullptr;
    // The placeholder actions by toolbar, in button order (id, action).
    std::array<std::vector<std::pair<unsigned, QAction*>>, kMainToolbarCount> m_placeholders;
    QMenu* m_menu = nullptr;
    bool m_docking = false;
};

}  // namespace velmora
