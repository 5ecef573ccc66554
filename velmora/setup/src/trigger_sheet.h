// The "Trigger Property" sheet and its pages "Trigger Content", "Trigger
// Delay" and "Trigger Range". The pages only read the document's parameter
// block; the document takes their values through the getters after OK.
#pragma once
#include "platform/property_sheet.h"

#include "run_limit_edit.h"
#include "toolbar_combos.h"

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace velmora {

class CDigitsEdit;
class CTimeValueEdit;
class CVelmoraDoc;
class CVoltageEdit;

// Ids of the pages' controls (also their object names).
enum TriggerSheetControl {
    kIdPortABox = 1191, kIdPortAEdit = 1192, kIdPortBBox = 1193, kIdPortBEdit = 1194, kIdPortCBox = 1195,
    kIdPortCEdit = 1196, kIdPortDBox = 1197, kIdPortDEdit = 1198, kIdTriggerCountBox = 1199,
    kIdPortLabelA = 1431,  // .. 1434
    kIdPageRadio = 1201, kIdDelayRadio = 1008, kIdPageBox = 1202, kIdPositionBox = 1204,
    kIdDelayTimeEdit = 1015, kIdDelayClockEdit = 1016, kIdPageLimitLabel = 1160, kIdDelayTimeLabel = 1206,
    kIdDelayClockLabel = 1190, kIdReadoutLabel = 1205,
    kIdRangeActive = 1131, kIdRangeKindBox = 1008, kIdRangeValueEdit = 1015, kIdRangeUnitBox = 1010,
    kIdRangeTimesLabel = 1385,
};

// The value edit of the Trigger Range page.
using CRangeValueEdit = CRunLimitEdit;

// "Trigger Content": port thresholds and the trigger count.
class CPropertyPageOne : public plat::CPropertyPage {
    Q_OBJECT
public:
    CPropertyPageOne();
    bool SetDocument(CVelmoraDoc* doc);
    int GetTriggerCount();
    double GetPortVoltage(int port) const { return m_dVoltage[Port(port)]; }
    int GetPortLevelType(int port) const { return m_nPreset[Port(port)]; }
    double GetPortAVoltage() const { return m_dVoltage[0]; }
    double GetPortBVoltage() const { return m_dVoltage[1]; }
    double GetPortCVoltage() const { return m_dVoltage[2]; }
    double GetPortDVoltage() const { return m_dVoltage[3]; }
    int GetPortALevelType() const { return m_nPreset[0]; }
    int GetPortBLevelType() const { return m_nPreset[1]; }
    int GetPortCLevelType() const { return m_nPreset[2]; }
    int GetPortDLevelType() const { return m_nPreset[3]; }
    void OnDefault() override;
    // The thresholds typed into the edits become the page's voltages.
    void OnOK() override;

    // Handlers (the controls' signals run the same).
    void OnPresetChanged(int port);
    void OnThresholdChanged(int port);
    void OnCountChosen(int index);

protected:
    void OnInitDialog() override;

private:
    static size_t Port(int port) { return static_cast<size_t>(port < 0 ? 0 : port > 3 ? 3 : port); }
    void RepairUserTexts();
    void ReadEdits();
    void FillEdits();
    void ApplyPreset(int port, int preset);
    // Ports holding the trigger module's rows (-1: none).
    std::array<int, 2> ModulePorts() const;
    void LockModulePorts();

    std::array<int, 4> m_nPreset{};
    int m_nCount = 1;
    CTriggerCountCombo* m_countBox = nullptr;
    std::array<CVoltageEdit*, 4> m_edits{};
    std::array<QComboBox*, 4> m_boxes{};
    std::array<QLabel*, 4> m_labels{};
    std::array<double, 4> m_dVoltage{};
    CVelmoraDoc* m_doc = nullptr;
    bool m_filling = false;
};

// "Trigger Delay": trigger position, pages or delay, and the read-out of the record's span.
class CPropertyPageTwo : public plat::CPropertyPage {
    Q_OBJECT
public:
    CPropertyPageTwo();
    bool SetDocument(CVelmoraDoc* doc);
    int GetTriggerPercent() const;
    int GetTriggerPage() const;
    int GetTriggerDelay() const { return m_nDelay; }
    int GetMode() const { return m_nMode; }
    int GetPageLimit() const { return m_nPageLimit; }
    int GetTriggerPos() const { return m_nTriggerPos; }
    void OnDefault() override;

    // Handlers (the controls' signals run the same).
    void OnPageRadio();
    void OnDelayRadio();
    void OnPositionChosen(int index);
    void OnPositionTyped();
    void OnPageChosen(int index);
    void OnPageTyped();
    void OnClocksTyped();
    void OnTimeTyped();

protected:
    void OnInitDialog() override;

private:
    double Period() const;
    double RecordLength() const;
    void SetModeControls(bool pageMode);
    void ApplyStackLocks();
    void ShowSpan(double start, double end);
    void ShowByPosition();
    void ShowByPages(int pages);

    int m_nMode = 1;
    int m_nDisplayMode = 2;
    int m_nPageLimit = 0;
    int m_nTriggerPos = 0;
    int m_nPages = 1;
    int m_nDelay = 1;
    int m_nPercent = 50;
    std::vector<int> m_positions;
    std::vector<int> m_pageList;
    CDigitsEdit* m_clockEdit = nullptr;
    CTimeValueEdit* m_timeEdit = nullptr;
    CPageCountCombo* m_pageBox = nullptr;
    CTriggerPosCombo* m_positionBox = nullptr;
    QRadioButton* m_pageRadio = nullptr;
    QRadioButton* m_delayRadio = nullptr;
    QLabel* m_pageLimitLabel = nullptr;
    QLabel* m_delayTimeLabel = nullptr;
    QLabel* m_delayClockLabel = nullptr;
    QLabel* m_readout = nullptr;
    CVelmoraDoc* m_doc = nullptr;
};

// "Trigger Range": the limit of a repetitive run, on the page's own copy of the settings.
class CPropertyPageThree : public plat::CPropertyPage, public IRunLimitOwner {
    Q_OBJECT
public:
    CPropertyPageThree();
    // Stores the document and copies its range settings into the page.
    bool SetDocument(CVelmoraDoc* doc);
    bool IsRangeActive() const { return m_bActive; }
    int GetRangeKind() const override { return m_nKind; }
    int GetRangeTimeUnit() const override { return m_nTimeUnit; }
    int GetRangeTime() const { return m_nTime; }
    int GetRangeCount() const { return m_nCount; }
    void SetRangeTime(int time) override { m_nTime = time; }
    void SetRangeCount(int count) override { m_nCount = count; }
    void OnDefault() override;
    void Refresh();

    void OnActiveClicked();
    void OnKindChosen(int index);
    void OnUnitChosen(int index);

protected:
    void OnInitDialog() override;

private:
    bool m_bActive = false;
    int m_nKind = 0;
    int m_nTimeUnit = 1;
    int m_nTime = 1;
    int m_nCount = 10;
    QCheckBox* m_check = nullptr;
    QComboBox* m_kindBox = nullptr;
    CRangeValueEdit* m_edit = nullptr;
    QComboBox* m_unitBox = nullptr;
    QLabel* m_timesLabel = nullptr;
    CVelmoraDoc* m_doc = nullptr;
};

class CTriggerPropertySheet : public plat::CPropertySheet {
    Q_OBJECT
public:
    CTriggerPropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CTriggerPropertySheet() override;
    bool SetDocument(CVelmoraDoc* doc);
    // Stores page Two's mode in the document's parameter block.
    void ApplyTriggerPageMode();
    void OnHelp() override;

    CPropertyPageOne m_pageOne;
    CPropertyPageTwo m_pageTwo;
    CPropertyPageThree m_pageThree;

private:
    CVelmoraDoc* m_doc = nullptr;
};

// The help topic of the trigger dialogs in the current language.
std::string TriggerHelpTopic();

}  // namespace velmora
