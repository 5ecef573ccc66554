// The version tip: the help folder's "VersionInfo.htm" shown once after
// start-up, with the "Show tips at Startup" box that keeps the choice.
#pragma once
#include <QDialog>
#include <string>

class QCheckBox;
class QTextBrowser;

namespace plat {
class CProfile;
}

namespace velmora {

// The page the tip shows, in the language's help folder.
inline constexpr const char* kVersionInfoPage = "VersionInfo.htm";
// "Setting"/"VerTip": 1 shows the tip at start-up.
inline constexpr const char* kVerTipSection = "Setting";
inline constexpr const char* kVerTipKey = "VerTip";

class CVersionTipDlg : public QDialog {
public:
    // page: the full path of the page; the box writes into profile.
    CVersionTipDlg(const std::string& page, plat::CProfile& profile, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_browser; }
    QCheckBox* ShowAtStartup() const { return m_check; }

private:
    plat::CProfile& m_profile;
    QTextBrowser* m_browser = nullptr;
    QCheckBox* m_check = nullptr;
};

}  // namespace velmora
