// The "Auto Save" page of the Customize sheet: the document's auto-save
// switch, file-name prefix, folder, interval and renewal mode, copied back into
// the document's record after OK.
#pragma once
#include "platform/property_sheet.h"

#include <functional>
#include <string>

#include "auto_save_setting.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class CCharSetEdit;
class CFileNameEdit;
class CVelmoraDoc;

// Picks a folder (title, folder shown first); empty when the user cancels.
using FolderChooser = std::function<std::string(QWidget* owner, const std::string& title, const std::string& start)>;
// Replaces the folder dialog (tests answer it); empty: the desktop's folder dialog again.
FolderChooser SetFolderChooser(FolderChooser chooser);

// Interval in milliseconds of a number in a unit (0 s, 1 m, 2 hr); 0 becomes 1.
int IntervalMilliseconds(int number, int unit);
// The range the interval of a unit may take, as the message names it ("1~86400").
const char* IntervalRangeText(int unit);
// True when the number is inside its unit's range.
bool IsIntervalInRange(int number, int unit);
// The message of an interval outside its unit's range (or not a whole number).
std::string IntervalRangeMessage(int unit);

class CAoutSave : public plat::CPropertyPage {
public:
    enum : int {
        kIdd = 401,
        kIdUnit = 1008,
        kIdPrefix = 1015,
        kIdFolder = 1017,
        kIdInterval = 1019,
        kIdBrowse = 1087,
        kIdActivate = 1131,
        kIdOpenFirst = 1133,
        kIdDefault = 1232,
        kIdEveryRenewal = 1367,
        kIdFinalOnly = 1368,
    };

    explicit CAoutSave(QWidget* parent = nullptr);
    // The document whose record the page shows; its switch as it is now is what a page
    // never shown gives back.
    bool SetDocument(CVelmoraDoc* doc);
    // Copies the page's values into the document's record.
    void Apply();
    // "Default".
    void OnDefault() override;

    // The values the sheet's OK checks.
    bool IsActivated() const { return m_nActivate != 0; }
    const CAutoSaveSetting& Values() const { return m_setting; }
    const std::string& FolderText() const { return m_folderText; }

protected:
    void OnInitDialog() override;

private:
    void EnableFields(bool on);
    void OnBrowse();

    CVelmoraDoc* m_doc = nullptr;
    bool m_docEnabledAtOpen = false;
    CAutoSaveSetting m_setting;
    int m_nIntervalMs = 0;
    std::string m_folderText;
    int m_nActivate = 0;

    QPushButton* m_browse = nullptr;
    QCheckBox* m_activate = nullptr;
    CCharSetEdit* m_interval = nullptr;
    CFileNameEdit* m_prefix = nullptr;
    QLineEdit* m_folder = nullptr;
    QComboBox* m_unit = nullptr;
    QRadioButton* m_everyRenewal = nullptr;
    QRadioButton* m_finalOnly = nullptr;
    QRadioButton* m_openFirst = nullptr;
    QPushButton* m_default = nullptr;
};

}  // namespace velmora
