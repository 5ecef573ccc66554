// The "Shortcut Key" page of the Customize sheet: every command that can carry
// a keyboard shortcut, its keys, and Assign, Remove and Reset All on the
// sheet's copy of the shortcut table.
#pragma once
#include "platform/property_sheet.h"

#include <QLabel>
#include <QListWidget>
#include <QString>

#include <cstdint>
#include <string>

class QPushButton;

namespace velmora {

class CAcceleratorManager;
class CHotKeyEdit;

// Item data of the lists: the command id (command list); the key's position in its command and
// its locked flag (key list).
inline constexpr int kCommandIdRole = Qt::UserRole;
inline constexpr int kKeyIndexRole = Qt::UserRole + 1;
inline constexpr int kKeyLockedRole = Qt::UserRole + 2;

// The key list: locked keys in the grey-text colour on the window colour (a selected locked
// key never looks selected), a selected unlocked key on the highlight colour.
class CAccelListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CAccelListBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// The static that names the command already owning a typed key, drawn in red over the control.
class COwnerStatic : public QLabel {
    Q_OBJECT
public:
    explicit COwnerStatic(QWidget* parent = nullptr);
    // Sets the text and wipes the drawn name.
    void SetText(const QString& text);
    // Draws the name in red at the control's top-left corner.
    void DrawName(const QString& name);
    const QString& DrawnName() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_drawn;
};

// The list logic of the page over its controls and the manager it edits.
class CAccelDlgHelper {
public:
    virtual ~CAccelDlgHelper() = default;
    void SetManager(CAcceleratorManager* manager) { m_manager = manager; }
    void SetControls(CHotKeyEdit* key, QListWidget* keys, QListWidget* commands, COwnerStatic* owner);

    // Refills the command list (sorted), selects the first command and shows its keys.
    void Fill();
    // Shows the keys of the selected command; clears the hot-key edit.
    void ShowKeys();
    // Gives the selected command the typed key, unless a command already has it.
    void Assign();
    // Removes the selected key of the selected command (never a locked one).
    void Remove();
    // Every command back to its default keys, then the list refilled.
    void ResetAll();

private:
    CAcceleratorManager* m_manager = nullptr;
    CHotKeyEdit* m_key = nullptr;
    QListWidget* m_keys = nullptr;
    QListWidget* m_commands = nullptr;
    COwnerStatic* m_owner = nullptr;
};

class CAccelMapPage : public plat::CPropertyPage {
public:
    enum : int {
        kIdd = 356,
        kIdAssign = 3,
        kIdRemove = 4,
        kIdResetAll = 5,
        kIdHotKey = 1015,
        kIdCommandsLabel = 1216,
        kIdKeysLabel = 1217,
        kIdCommands = 1218,
        kIdKeys = 1219,
        kIdAffectedLabel = 1220,
        kIdNewKeyLabel = 1221,
        kIdOwner = 1222,
        kIdDescriptionLabel = 1223,
        kIdDescription = 1224,
        kIdIcon = 1225,
    };

    explicit CAccelMapPage(QWidget* parent = nullptr);
    // The manager the page edits (not owned); given before the page is shown.
    void SetManager(CAcceleratorManager* manager) { m_manager = manager; }

    // The icon shown beside the description, 0 when hidden.
    int GetIconId() const { return m_iconId; }

    void OnAssign();
    void OnRemove();
    void OnResetAll();
    void OnSelectCommand();

protected:
    void OnInitDialog() override;

private:
    void ShowDescription(const std::string& text, int icon);
    // The description of the selected command when the selection changes.
    void DescribeSelection();
    // The description of the first command after the page is filled.
    void DescribeOpening();
    void DropEmptyFirstKey();
    std::string SelectedName() const;
    std::string NameOf(uint16_t commandId) const;

    CAcceleratorManager* m_manager = nullptr;
    CAccelDlgHelper m_helper;
    QPushButton* m_assign = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_resetAll = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_description = nullptr;
    CHotKeyEdit* m_hotKey = nullptr;
    CAccelListBox* m_keys = nullptr;
    QListWidget* m_commands = nullptr;
    COwnerStatic* m_owner = nullptr;
    int m_iconId = 0;
};

}  // namespace velmora
