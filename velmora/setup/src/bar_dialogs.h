// The small dialogs on the bars and rows of a capture: "Add Bar" (name,
// colour, position and key of a new user bar, with its shortcut), "Delete
// Bar" (the user bars, one by one) and "Add Channel" (a unit channel for a
// new row of the signal tree).
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora {

class CAlnumEdit;
class CColorButton;
class CPositionEdit;
class CVelmoraDoc;
struct CAddBarData;

// Texts of the bar dialogs by string id.
enum BarDialogStringId : unsigned {
    kIdsBarNameRepeat = 61536,   // "The Bar-name is repeat,Please reEnter the Bar-name!"
    kIdsBarNameIllegal = 61537,  // "    The Bar name has the illegal character!..."
    kIdsNoBarToDelete = 61538,   // "\nNo added bar to delete!"
    kIdsInputNotEmpty = 61547,   // "Please input the data, and the input box can't be empty."
    kIdsKeyDigitOnly = 65019,    // "Please input the number from 0 to 9!"
};

class CAddBarDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 248;
    static constexpr int kMaxNameLength = 10;

    explicit CAddBarDlg(QWidget* parent = nullptr);

    bool SetDocument(CVelmoraDoc* doc);
    void SetPositionText(const std::string& text) { m_strPosition = text; }
    void SetKeyText(const std::string& text) { m_strKey = text; }
    std::string GetName() const { return m_strName; }
    std::string GetPositionText() const { return m_strPosition; }
    std::string GetKeyText() const { return m_strKey; }
    uint32_t GetColor() const { return m_crColor; }

    // The name of name index n: "A".."Z", then "AA".."ZZ"; empty past 701.
    static std::string NameFromIndex(int n);
    // True when a character other than a letter, a digit or '_' is in the name, or it is empty.
    static bool HasIllegalCharacter(const std::string& name);
    // True when a bar of the document has exactly that name.
    bool BarNameExists(const std::string& name) const;

    // Proposes the first free name, its colour and shortcut id and shows the texts (before it runs).
    void OnInitDialog();
    // The key box takes one digit or nothing.
    void OnChangeBarKey();
    // Checks the boxes and the name, registers the bar's shortcut and ends with OK.
    void OnOK();
    void accept() override { OnOK(); }

    QLineEdit* NameBox() const { return m_nameBox; }
    CPositionEdit* PositionBox() const { return m_positionBox; }
    CAlnumEdit* KeyBox() const { return m_keyBox; }
    CColorButton* ColorButton() const { return m_colorButton; }
    QPushButton* OkButton() const { return m_ok; }

    uint32_t m_nCommandId = 0; // the shortcut command after OK

private:
    std::string m_strName;
    std::string m_strPosition;
    std::string m_strKey;
    uint32_t m_crColor = 0;
    CVelmoraDoc* m_doc = nullptr;
    CPositionEdit* m_positionBox = nullptr;
    QLineEdit* m_nameBox = nullptr;
    CAlnumEdit* m_keyBox = nullptr;
    CColorButton* m_colorButton = nullptr;
    QPushButton* m_ok = nullptr;
};

class CDeleteBarDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 258;

    explicit CDeleteBarDlg(QWidget* parent = nullptr);

    bool SetDocument(CVelmoraDoc* doc);
    // Lists the user bars (from index 5, automatic bars left out) and selects the first.
    void FillList();
    void OnInitDialog() { FillList(); }
    // "Delete": the selected bar goes with its shortcut.
    void OnDelete();
    // Index of the bar the last "Delete" removed (-1: none).
    int GetLastDeleted() const { return m_nBarIndex; }

    QListWidget* List() const { return m_list; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* CloseButton() const { return m_close; }

private:
    CVelmoraDoc* m_doc = nullptr;
    int m_nBarIndex = -1;
    QListWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
};

class CAddChannelDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 398;

    explicit CAddChannelDlg(QWidget* parent = nullptr);

    bool SetDocument(CVelmoraDoc* doc);
    int GetChannel() const { return m_nChannel; }
    std::string GetName() const { return m_strName; }
    uint32_t GetColor() const { return m_crColor; }

    // Lists the channels of the model that the compression leaves (before it runs).
    void OnInitDialog();
    // Takes the selected channel, its name and its default colour; nothing with an empty list.
    void OnOK();
    void accept() override { OnOK(); }

    QComboBox* ChannelList() const { return m_list; }

private:
    CVelmoraDoc* m_doc = nullptr;
    int m_nChannel = 0;
    std::string m_strName = "A0";
    uint32_t m_crColor = 255;
    QComboBox* m_list = nullptr;
};

// Runs the Add Bar dialog on the document's fields; false on Cancel.
bool RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data);
// Runs the Delete Bar dialog; true when a bar was deleted.
bool RunDeleteBarDialog(CVelmoraDoc& doc);
// Runs the Add Channel dialog; true on OK with the channel (0..127), its name and colour.
bool RunAddChannelDialog(CVelmoraDoc& doc, int& channel, std::string& name, uint32_t& color);

}  // namespace velmora
