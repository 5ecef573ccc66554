// The fourteen main toolbars' names and profile keys, and the "Toolbars" page
// of the options sheet: a check list with which the user picks the toolbars
// that are shown.
#pragma once
#include <QWidget>
#include <array>

class QListWidget;

namespace plat {
class CProfile;
}

namespace velmora {

inline constexpr int kMainToolbarCount = 14;
// Profile section of the toolbars' visibility; keys "t0".."t13".
inline constexpr const char* kToolbarSection = "Toolbar";

struct MainToolbarEntry {
    unsigned titleId;  // string id of its name
    const char* key;
    int defaultShown;
};
// The toolbars by index t0..t13.
extern const std::array<MainToolbarEntry, kMainToolbarCount> kMainToolbars;

// The stored visibility of toolbar index (its default when nothing is stored).
int ReadToolbarShown(const plat::CProfile& profile, int index);

class CToolbarManager : public QWidget {
    Q_OBJECT
public:
    // Dialog template and list control ids.
    static constexpr int kIdd = 230;
    static constexpr int kListId = 1178;

    explicit CToolbarManager(QWidget* parent = nullptr);
    // Fills the list and its checks from the profile; done when the page is first shown.
    bool OnInitDialog();
    bool IsToolbarChecked(int index) const;
    void CheckToolbar(int index);
    // True once the page was shown.
    bool IsInitialised() const { return m_initialised; }
    QListWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Toggle(int row);

    QListWidget* m_list = nullptr;
    std::array<unsigned char, kMainToolbarCount> m_flags{};
    bool m_initialised = false;
    bool m_toggledByMove = false;  // the press that moved the selection toggled already
};

// Writes "Toolbar"/"t0".."t13" from the page's checks; nothing when the page was never shown.
void SaveToolbarChecks(const CToolbarManager* page, plat::CProfile& profile);

}  // namespace velmora
