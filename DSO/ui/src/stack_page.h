// What the stack-parameter pages of the Tektronix and the Tessaro share: the same controls
// (the connected model, the sampling frequency, stacking delay, trigger position, trigger
// channel and level boxes with their fields, the Activate box with the edge, video and pulse
// radios and their lists), the exchange of boxes and radios, and the groups a page stores
// into its maker's settings on OK or clears on a disconnect.
#pragma once
#include "dso_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CNumEdit;

namespace dso {

// Where a maker's settings keep the groups the stack pages share.
struct StackGroups {
    int* frequencyUsed;
    int* delayUsed;
    int* positionUsed;
    int* channelUsed;
    int* active;
    double* frequency;
    int* delay;
    int* position;
    int* channel;
    double* level;
    int* triggerType;
    int* slope;
    int* video;
    int* condition;
    double* width;
};

class CStackPage : public CDsoPage {
public:
    // The shared controls' ids (also their object names), the same on both pages.
    enum StackId {
        kStackModel = 27013, kStackFrequencyBox = 1004, kStackFrequency = 4110, kStackDelayBox = 1005,
        kStackDelay = 4113, kStackPositionBox = 1001, kStackPosition = 27014, kStackChannelBox = 1002,
        kStackChannel = 27011, kStackLevel = 4114, kStackActivate = 1024, kStackEdge = 1018,
        kStackVideo = 1020, kStackPulse = 1019, kStackSlope = 1021, kStackVideoList = 1023,
        kStackCondition = 1022, kStackWidth = 4115,
    };

    CStackPage(QWidget* dialog, int language) : CDsoPage(dialog, language) {}

    // Connected: the model and the settings' values, controls enabled; disconnected: every
    // group unticked in the settings, the controls grey.
    void SetConnected(bool connected) override;
    // OK: validates, stores the ticked groups into the maker's settings and sends them.
    bool Apply() override;
    // Checks the ticked fields in order; on the first bad one shows its message, selects
    // and focuses it and gives false.
    virtual bool Validate() = 0;
    // Sends the ticked groups to the connected scope (answers ignored).
    virtual void SendSettings() = 0;
    virtual void EnableControls(bool enable) = 0;

    // The Activate box (its click runs it).
    virtual void OnActivate() = 0;
    // A trigger radio: 0 edge, 1 video, 2 pulse (its click runs it).
    virtual void OnTriggerType(int type) = 0;

protected:
    // The end of a page's construction: a connected scope's model and values, else all grey.
    void OnInitDialog();
    // The maker's settings as the shared groups.
    virtual StackGroups Groups() const = 0;
    // The settings' values into the fields, lists and boxes.
    virtual void ShowValues() = 0;
    // What a page stores beyond the shared groups on OK, and clears beyond them on a
    // disconnect.
    virtual void StoreOwnGroups() {}
    virtual void ClearOwnGroups() {}
    // After BuildControls: takes the shared controls, fills the pulse conditions, lets each
    // box enable its fields and connects Activate and the radios.
    void BindStackControls();
    void UpdateData(bool save) override;
    void ShowModel();
    // The ticked groups' values from the fields into the settings (an empty field keeps the
    // value it had).
    void StoreStackGroups(const StackGroups& g) const;
    // A disconnect: every group unticked for the next connection.
    static void ClearStackGroups(const StackGroups& g);

    QLineEdit* m_model = nullptr;
    CNumEdit* m_frequency = nullptr;
    CNumEdit* m_delay = nullptr;
    CNumEdit* m_position = nullptr;
    CNumEdit* m_level = nullptr;
    CNumEdit* m_width = nullptr;
    QComboBox* m_channel = nullptr;
    QComboBox* m_slope = nullptr;
    QComboBox* m_video = nullptr;
    QComboBox* m_condition = nullptr;
    QCheckBox* m_frequencyBox = nullptr;
    QCheckBox* m_delayBox = nullptr;
    QCheckBox* m_positionBox = nullptr;
    QCheckBox* m_channelBox = nullptr;
    QCheckBox* m_activeBox = nullptr;
    QRadioButton* m_edgeRadio = nullptr;
    QRadioButton* m_videoRadio = nullptr;
    QRadioButton* m_pulseRadio = nullptr;

    int m_bActive = 0;
    int m_bChannel = 0;
    int m_bDelay = 0;
    int m_bFrequency = 0;
    int m_bPosition = 0;
    int m_nTriggerType = -1;
};

} // namespace dso
