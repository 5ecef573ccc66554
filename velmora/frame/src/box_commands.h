// What the main toolbars' value boxes do to the active capture: choices,
// Up and Next, Enter in a box, the writers that show the document's values,
// the checks of typed values and the rules that grey the boxes. The boxes are
// reached through an interface, so all of it runs without widgets.
#pragma once
#include <cstdint>
#include <string>

namespace plat {
class CProfile;
}

namespace velmora {

class CModelOptions;
class CVelmoraDoc;

// The boxes as the commands see them.
class IToolbarBoxes {
public:
    enum Box { kRamSize, kRate, kTriggerPos, kTriggerPage, kTriggerCount, kHeight, kFontSize, kTriggerDelay };
    virtual ~IToolbarBoxes() = default;
    // The selected list entry, -1 for none.
    virtual int GetSelection(Box box) const = 0;
    virtual void SetSelection(Box box, int index) = 0;
    // The box's text (its edit part, or the selected entry of a list-only box).
    virtual std::string GetText(Box box) const = 0;
    virtual void SetText(Box box, const std::string& text) = 0;
    virtual int GetCount(Box box) const = 0;
    virtual std::string GetItemText(Box box, int index) const = 0;
    // The entry whose text is exactly text, -1 for none.
    virtual int FindExact(Box box, const std::string& text) const = 0;
    virtual void ClearList(Box box) = 0;
    virtual void AddItem(Box box, const std::string& text) = 0;
    // Selects the whole text of the box's edit part.
    virtual void SelectAllText(Box box) = 0;
    // The row-height or font-size edit is marked modified and holds value.
    virtual void SetEditValue(Box box, int value) = 0;
};

// What the commands need of the frame and the program around the boxes.
class IBoxHost {
public:
    virtual ~IBoxHost() = default;
    // The document of the active child window, null when none.
    virtual CVelmoraDoc* ActiveDocument() const = 0;
    virtual plat::CProfile& Profile() const = 0;
    // The model options when the option file was loaded, else null.
    virtual const CModelOptions* Options() const = 0;
    virtual int ModelFamily() const = 0;
    virtual std::string ModelName() const = 0;
    // The double-mode warning; false when the user leaves it with Cancel.
    virtual bool RunDoubleModeWarning() = 0;
    // The statistics panel follows the document's channels.
    virtual void UpdateStatistics(CVelmoraDoc&) = 0;
    // The frame's index-mode flag (sampling-site display).
    virtual bool IsIndexModeFlag() const = 0;
};

// Inputs of the boxes' enable rules.
struct BoxUpdateState {
    bool hasChild = false;
    bool running = false;
    int clockMode = 1;
    bool triggerModule = false;
    bool pageMode = true;
    int stackMode = 0;          // 1 multi-stacked (memory stack)
    bool useFontSize = false;   // "Setting"/"UseFontSize"
    int triggerPosSelection = -1;
};
// Whether a box or its Up/Next button is enabled; false for an id that is none of them.
bool IsBoxCommandEnabled(unsigned id, const BoxUpdateState& s);
// True when id is one of the boxes or Up/Next buttons the rules above cover.
bool IsBoxCommand(unsigned id);

// The next multiple of the typed rate's grid step (values already on the grid stay).
int RaiseToRateGrid(int hz);
// The largest trigger delay a typed value may have; below 1 refuses every delay.
int64_t TriggerDelayMaximum(int ramIndex, int triggerPercent, uint32_t recordLength, const CModelOptions* options);
// The list index Next (next true) or Up selects for a typed percentage, -1 when nothing happens.
int TriggerPosStepTarget(bool shortList, int percent, bool next);
// The decimal number at the start of a text, with an optional sign (0 for none).
int AtoiText(const std::string& text);

class CBoxCommands {
public:
    using Box = IToolbarBoxes::Box;

    CBoxCommands(IToolbarBoxes& boxes, IBoxHost& host) : m_boxes(boxes), m_host(host) {}

    // ---- RAM size ----
    int GetRamSizeIndex() const;
    // Selects RAM size index: the top size enters the double mode, a smaller one leaves it.
    bool SelectRamSize(int index);
    void OnRamSizeSelChange();
    void OnRamSizeNext();
    void OnRamSizeUp();

    // ---- internal rate ----
    // The rate index of the stored "Settings"/"Fre <model>" value.
    int GetRateIndex() const;
    bool SelectRate(int index);
    void OnClockSelChange();
    void OnClockNext();
    void OnClockUp();
    // The rate box's text as a frequency, raised to the grid and stored; the box shows the result.
    bool ApplyTypedSampleRate();

    // ---- trigger position ----
    // Stores the percentage and gives the trigger sample position.
    int ComputeTriggerPos(int percent);
    bool ApplyTriggerPosStep(int listIndex);
    void OnTriggerPosSelChange();
    void OnTriggerPosNext() { StepTriggerPos(true); }
    void OnTriggerPosUp() { StepTriggerPos(false); }
    // A percentage at or below 0 becomes the lowest allowed one, shown in the box.
    int ClampTriggerPercent(int percent);

    // ---- page, count, height, font size ----
    void OnTriggerPageSelChange();
    void OnTriggerCountSelChange();
    void OnHeightSelChange();
    void OnFontSizeSelChange();
    // Refills the trigger-page list for the active document; false without one.
    bool FillTriggerPageList();
    // After a RAM-size change: a page count the size no longer allows shows "1".
    void CheckTriggerPage();

    // ---- Enter in a box ----
    // Takes the typed text of the box; false when the box has no Enter action or there is no document.
    bool OnEnter(Box box);

    // ---- writers ----
    bool ShowTriggerDelay(int clocks);
    void ShowDocTriggerDelay();
    // Stores a typed trigger delay inside its range; the box shows what is in force.
    bool SetTriggerDelay(int clocks);
    void ShowTriggerSettings();
    void ShowItemHeight();
    void ShowFontSize();

    // The enable-rule inputs for the active document.
    BoxUpdateState UpdateState(bool hasChild) const;

private:
    void StepTriggerPos(bool next);
    bool ShowDelay(int clocks, bool clocksMode);
    bool IsShortList() const;

    IToolbarBoxes& m_boxes;
    IBoxHost& m_host;
};

}  // namespace velmora
