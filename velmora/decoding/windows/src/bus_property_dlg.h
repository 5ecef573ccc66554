// The "Bus Property" dialog: a bus becomes a plain (optionally latched) channel
// group or a protocol bus bound to a decoder module, with the module's own
// setup sheet and an optional colour rule.
#pragma once
#include "bus_data_color_dlg.h"
#include "module_filter_edit.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class CBusDataItem;
class CBusModuleManager;

namespace velmora {

// "Bus Property ..." of the Tools menu.
inline constexpr unsigned kIdBusProperty = 33075;

class CTitleTipComboBox;
class CVelmoraDoc;
class CXTipListBox;

class CBusPropertyDlg : public QDialog, public IModuleFilterOwner {
    Q_OBJECT
public:
    enum : int { kIdBusMode = 1321, kIdColorConfig = 1322, kIdLatch = 1450, kIdClockRow = 1009, kIdEdge = 1010,
                 kIdProtocolMode = 1008, kIdModuleSetup = 1087, kIdModuleList = 1320, kIdFilter = 1015,
                 kIdDsDp = 1131, kIdMore = 1361, kIdStop = 1089, kIdHelp = 1323 };

    // The manager whose modules are listed (null: the program's).
    explicit CBusPropertyDlg(QWidget* parent = nullptr, CBusModuleManager* manager = nullptr);
    ~CBusPropertyDlg() override;

    bool SetDocument(CVelmoraDoc* doc);
    // Takes the selected row's bus and fills the controls (done when shown).
    void Initialise();
    CBusDataItem* Bus() const { return m_bus; }

    // Binds the module of that internal name to the bus; false (nothing changed) when it cannot.
    bool SelectModule(const std::string& internalName);
    // Drops the bus's module; its saved settings block stays until OK.
    bool UnloadModule();
    void FillModuleList();
    void FilterModuleList(const std::string& text) override;
    int FindModuleIndex(const std::string& internalName) const;

    void OnModuleSelChange();
    void OnModuleSetup();
    void OnBusMode();
    void OnProtocolMode();
    void OnStop();
    void OnColorConfig();
    void accept() override;
    void reject() override;

    // The Bus Data Color dialog of "Color Config ..." (tests answer it); false on Cancel.
    using ColorRuleRunner = std::function<bool(CVelmoraDoc& doc, CBusColorRule& rule)>;
    static ColorRuleRunner SetColorRuleRunner(ColorRuleRunner runner);

    CXTipListBox* ModuleList() const { return m_list; }
    CModuleFilterEdit* FilterEdit() const { return m_filter; }
    QRadioButton* BusRadio() const { return m_busRadio; }
    QRadioButton* ProtocolRadio() const { return m_protocolRadio; }
    QPushButton* SetupButton() const { return m_setup; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateModeControls();
    void EnableBusControls(bool on);
    void EnableProtocolControls(bool on);
    void SelectCurrentModule();
    void AddListItem(int moduleIndex, const std::string& description);
    bool RowForbidsDecoding() const;
    void RebuildBuses();

    CBusModuleManager& m_manager;
    CVelmoraDoc* m_doc = nullptr;
    CBusDataItem* m_bus = nullptr;
    bool m_initialised = false;
    bool m_atStart = false;
    std::string m_startName;
    std::vector<uint8_t> m_startBlock;
    std::string m_selectedName;
    bool m_protocol = false;
    bool m_hasModule = false;
    bool m_colorChanged = false;
    CBusColorRule m_rule;
    bool m_latch = false;
    std::vector<int> m_indexMap;
    int m_previous = -1;

    QRadioButton* m_busRadio = nullptr;
    QRadioButton* m_protocolRadio = nullptr;
    QPushButton* m_colorConfig = nullptr;
    QCheckBox* m_latchBox = nullptr;
    CTitleTipComboBox* m_clockRow = nullptr;
    QComboBox* m_edge = nullptr;
    QPushButton* m_setup = nullptr;
    CXTipListBox* m_list = nullptr;
    CModuleFilterEdit* m_filter = nullptr;
    QCheckBox* m_dsdp = nullptr;
    QLabel* m_more = nullptr;
    QPushButton* m_stop = nullptr;
};

// Runs Bus Property on the document's selected bus; after OK the views get hint 10. True on OK.
bool RunBusPropertyDialog(CVelmoraDoc& doc, QWidget* parent = nullptr);
// Whether "Bus Property ..." may run: rows exist, not all hidden, and a selected row is a bus or a member.
bool CanRunBusProperty(const CVelmoraDoc& doc);

}  // namespace velmora
