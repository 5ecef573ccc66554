// The Tessaro stack-parameter page: the connected model, the groups the user
// chooses to hand to the scope on OK (sampling frequency, stacking delay,
// trigger position, trigger channel and level, trigger type with its edge,
// video or pulse details), their range checks by dialect (the WQX-3 models
// allow more), and the driver's setters that send them.
#pragma once
#include "stack_page.h"

namespace dso {

class CTessaroPage : public CStackPage {
public:
    // Control ids of the page (also the controls' object names).
    enum Id {
        kGroup = 27000, kModelLabel = 27012, kModel = 27013,
        kFrequencyBox = 1004, kFrequency = 4110, kHz = 27074,
        kDelayBox = 1005, kDelay = 4113, kPs = 27075,
        kPositionBox = 1001, kPosition = 27014, kPercent = 27076,
        kChannelBox = 1002, kChannel = 27011, kLevel = 4114, kVolt = 27077,
        kTypeGroup = 27015, kActivate = 1024, kEdge = 1018, kVideo = 1020, kPulse = 1019,
        kSlope = 1021, kVideoList = 1023, kCondition = 1022, kWidth = 4115, kWidthNs = 27078,
    };

    CTessaroPage(QWidget* dialog, int language);

    bool Validate() override;
    void SendSettings() override;
    void EnableControls(bool enable) override;

    // The Activate box and the trigger radios (a click runs the same; the other boxes
    // enable their fields, see EnableByBox).
    void OnActivate() override;
    // A trigger radio: 0 edge, 1 video, 2 pulse.
    void OnTriggerType(int type) override;

private:
    void ShowValues() override;
    // With Activate the radios, and the lists of the trigger type; without, all grey.
    void ApplyTriggerTypeRule();
    StackGroups Groups() const override;
};

} // namespace dso
