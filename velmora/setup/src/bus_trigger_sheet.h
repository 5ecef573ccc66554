// The "Bus Trigger" sheet: the page "Bus Trigger" turns a value or a bit
// pattern on one bus into level conditions of its member rows; the page
// "Protocol Analyzer Trigger" sets the document's protocol trigger record on a
// decoded field of a protocol bus. Nothing reaches the document before OK.
#pragma once
#include "bus_value_controls.h"
#include "protocol_trigger_record.h"

#include "platform/property_sheet.h"

#include <cstdint>

class CBusDataItem;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace velmora {

class CTitleTipComboBox;
class CVelmoraDoc;
class CViewItem;
class CXTipListBox;

enum BusTriggerControl {
    kIdBusTriggerOperator = 1008, kIdBusTriggerBus = 1010, kIdBusTriggerValue = 1015,
    kIdProtocolAllow = 1131, kIdProtocolValue = 1015, kIdProtocolBusList = 1377, kIdProtocolKindList = 1378,
};

// "Bus Trigger" (dialog 403): a value in one of the seven formats, or a pattern, on one bus.
class CBusTriggerGPage : public plat::CPropertyPage {
    Q_OBJECT
public:
    CBusTriggerGPage();
    bool SetDocument(CVelmoraDoc* doc);
    // Checks the page and writes the conditions, the bus value and its format; false (nothing
    // written) when the page refuses its text.
    bool ApplyTrigger();
    bool SetDefaults();
    bool IsModified() const { return m_bModified; }
    void SetModified() { m_bModified = true; }

    int GetFormat() const { return m_nFormat; }
    int64_t GetValue() const { return m_nValue; }
    CViewItem* GetBusRow() const { return m_busRow; }
    // The member count of the chosen bus.
    int MemberCount() const;
    int64_t GetMaxValue() const;
    int MaxCharacters() const;
    QLineEdit* ValueEdit() const { return m_edit; }
    QComboBox* OperatorBox() const { return m_operator; }
    CTitleTipComboBox* BusBox() const { return m_busBox; }
    CFormatRadios& Radios() { return m_radios; }

    // Handlers (the controls' signals run the same).
    void OnChangeValue();
    void OnSelchangeBus();
    void OnSelchangeOperator();
    void OnFormatClicked(int format);
    void OnDefault() override { SetDefaults(); }

protected:
    // The page's controls are filled when it is first shown (they are made with the page, so
    // the sheet has the size of its widest page from the start).
    void OnInitDialog() override;

private:
    // Makes the page's controls and their layout, empty.
    void CreateControls();
    bool FillBusList();
    void TakeBus(int index);
    void InitControls();
    void ShowValue();
    void LimitValueText();
    // The text read in the page's format; ok false when it cannot be read.
    BusValueReading ParseValue() const;
    bool ApplyDontCare();
    bool ApplyBitPattern();
    bool ApplyValue();
    void Refuse(unsigned id);

    CVelmoraDoc* m_doc = nullptr;
    CViewItem* m_busRow = nullptr;
    CBusDataItem* m_busItem = nullptr;
    int m_nFormat = 3;
    int64_t m_nValue = -1;
    bool m_bModified = false;
    int m_nParsedEdits = 0;
    int m_nEdits = 0;
    bool m_showing = false;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_operator = nullptr;
    CTitleTipComboBox* m_busBox = nullptr;
    CFormatRadios m_radios;
};

// "Protocol Analyzer Trigger" (dialog 404): the document's protocol trigger record.
class CBusTriggerSPage : public plat::CPropertyPage {
    Q_OBJECT
public:
    CBusTriggerSPage();
    bool SetDocument(CVelmoraDoc* doc);
    bool ApplyTrigger();
    bool SetDefaults();
    bool IsModified() const { return m_bModified; }
    void SetModified() { m_bModified = true; }

    const CProtocolTriggerRecord& Record() const { return m_record; }
    int GetFormat() const { return m_nFormat; }
    int GetWidth() const { return m_nWidth; }
    QCheckBox* AllowBox() const { return m_check; }
    QLineEdit* ValueEdit() const { return m_edit; }
    CXTipListBox* ProtocolList() const { return m_protocols; }
    CXTipListBox* KindList() const { return m_kinds; }
    CFormatRadios& Radios() { return m_radios; }

    // The room the page needs, no more: its two lists would ask for a sheet twice as wide.
    QSize sizeHint() const override { return minimumSizeHint(); }

    void OnAllowTrigger();
    void OnSelchangeProtocol();
    void OnSelchangePacket();
    void OnChangeValue();
    void OnFormatClicked(int format);
    void OnDefault() override { SetDefaults(); }

protected:
    // The page's controls are filled when it is first shown (they are made with the page, so
    // the sheet has the size of its widest page from the start).
    void OnInitDialog() override;

private:
    // Makes the page's controls and their layout, empty.
    void CreateControls();
    void LoadTrigger();
    bool ShowTrigger();
    bool FillProtocolList();
    void SelectProtocolBus();
    void FillPacketList();
    void SelectPacketKind();
    int GetKindWidth(int kind) const;
    void EnableValueControls(bool on);
    void EnableLists(bool on);
    void LimitValueText();
    void ShowValue();
    void ParseValue();

    CVelmoraDoc* m_doc = nullptr;
    int m_nFormat = 1;
    int m_nWidth = 0;
    CProtocolTriggerRecord m_record;
    CBusDataItem* m_recordBus = nullptr;
    bool m_bModified = false;
    int m_nParsedEdits = 0;
    int m_nEdits = 0;
    bool m_showing = false;
    bool m_filling = false;
    QCheckBox* m_check = nullptr;
    QLineEdit* m_edit = nullptr;
    CXTipListBox* m_kinds = nullptr;
    CXTipListBox* m_protocols = nullptr;
    CFormatRadios m_radios;
};

class CBusTriggerSheet : public plat::CPropertySheet {
    Q_OBJECT
public:
    // The value page, then the protocol page when model option 21 is set.
    explicit CBusTriggerSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CBusTriggerSheet() override;
    bool SetDocument(CVelmoraDoc* doc);
    bool HasProtocolPage() const { return m_bProtocolPage; }

    void OnOK() override;
    void OnApplyButton() override;
    void OnHelp() override;

    CBusTriggerGPage m_valuePage;
    CBusTriggerSPage m_protocolPage;

private:
    bool m_bProtocolPage = false;
    bool m_bValueModified = false;
    bool m_bProtocolModified = false;
};

// The help topic of the sheet in the current language.
std::string BusTriggerHelpTopic();

// "Bus Trigger Setup ..." of the windows: runs the sheet for the document (its result is not used).
void OpenBusTriggerSheet(CVelmoraDoc& doc);

}  // namespace velmora
