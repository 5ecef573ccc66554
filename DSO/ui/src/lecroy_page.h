// The LeCroy stack-parameter page: sampling frequency (sent as the time per
// division), stacking delay, trigger position, trigger channel with level and
// the edge slope, each group taken only when its box is ticked. OK checks the
// ticked groups, stores them in the LeCroy block and sends them to the scope.
#pragma once
#include "dso_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class CNumEdit;

namespace dso {

class CLeCroyPage : public CDsoPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27002, kModelLabel = 27003, kModel = 27017,
        kFrequencyBox = 27025, kFrequency = 27019, kHz = 27004,
        kDelayBox = 27026, kDelay = 27027, kPs = 27005,
        kPositionBox = 27028, kPosition = 27042, kPercent = 27006,
        kChannelBox = 27032, kChannel = 27033, kLevel = 27021, kVolt = 27007,
        kTypeGroup = 27008, kEdgeBox = 27086, kEdge = 1021,
    };

    CLeCroyPage(QWidget* dialog, int language);

    void SetConnected(bool connected) override;
    bool Apply() override;

    void LoadFromSettings();
    void EnableControls(bool enable);
    // The check boxes' handler: each ticked box enables its fields.
    void OnCheck();
    // Sends the ticked groups to the connected scope.
    void SendSettings();

    // The frequency check's bounds (the upper one is what its message names).
    static constexpr double kMinFrequency = 0.02;
    static constexpr double kMaxFrequency = 200000000.0;

private:
    void FillLists();
    void UpdateData(bool save) override;
    void EnableChecked();

    QLineEdit* m_model;
    CNumEdit* m_frequency;
    CNumEdit* m_delay;
    CNumEdit* m_position;
    CNumEdit* m_level;
    QComboBox* m_channel;
    QComboBox* m_edge;
    QCheckBox* m_frequencyBox;
    QCheckBox* m_delayBox;
    QCheckBox* m_positionBox;
    QCheckBox* m_channelBox;
    QCheckBox* m_edgeBox;

    int m_bFrequency = 0;
    int m_bDelay = 0;
    int m_bChannel = 0;
    int m_bPosition = 0;
    int m_bEdge = 0;
    int m_nStackingDelay = 0;  // taken by Apply, stored by SendSettings
};

} // namespace dso
