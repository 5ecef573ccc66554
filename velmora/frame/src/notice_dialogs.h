// The warning before the pulse-width trigger module changes the sampling
// frequency and the trigger level, which the user can silence.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;

namespace plat {
class CProfile;
}

namespace velmora {

// "WARNING"/"TMInfo": 1 when the user asked not to see the warning again.
inline constexpr const char* kTriggerModuleInfoSection = "WARNING";
inline constexpr const char* kTriggerModuleInfoKey = "TMInfo";

class CTriggerModuleWarningDlg : public QDialog {
public:
    CTriggerModuleWarningDlg(plat::CProfile& profile, QWidget* parent = nullptr);
    QLabel* TextLabel() const { return m_text; }
    QCheckBox* SilenceBox() const { return m_box; }
    // "Yes": the box's state is kept; "No" keeps nothing.
    void accept() override;

private:
    plat::CProfile& m_profile;
    QLabel* m_text = nullptr;
    QCheckBox* m_box = nullptr;
};

// Whether the trigger-module operation may go on: true without asking once the warning is
// silenced, else the warning's "Yes".
bool ConfirmTriggerModuleChange(plat::CProfile& profile, QWidget* parent = nullptr);

}  // namespace velmora
