// Two one-window forms over the selected bus row: "Bus Trigger Setup" (a
// trigger value in binary, decimal or hexadecimal, or a bit pattern) and "Bus
// Filter Setup" (the signal filter conditions of the bus's channels from a
// value in one of the seven formats, or a pattern). Both write only on OK.
#pragma once
#include "bus_value_controls.h"

#include <QDialog>

#include <cstdint>

class CBusDataItem;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// "Bus Trigger Setup" (dialog 179).
class CBusTriggerSetupDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kIdName = 1015, kIdValue = 1017, kIdOperator = 1100, kIdBinary = 1101, kIdDecimal = 1010,
                 kIdHex = 1102 };

    explicit CBusTriggerSetupDlg(CVelmoraDoc* doc, QWidget* parent = nullptr);
    CVelmoraDoc* GetDocument() const { return m_doc; }
    bool SetDocument(CVelmoraDoc* doc);

    // Fills the dialog from the selected bus row (done when it is shown); false when it is none.
    bool OnInitDialog();
    void OnBaseClicked(int base);
    void OnSelchangeOperator();
    void OnChangeValue();
    void OnOK();
    void accept() override { OnOK(); }

    int GetBase() const { return m_nBase; }
    int64_t GetValue() const { return m_nValue; }
    int MemberCount() const;
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* ValueEdit() const { return m_edit; }
    QComboBox* OperatorBox() const { return m_operator; }
    QRadioButton* BaseRadio(int base) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    int MaxCharacters() const;
    uint64_t MaxValue() const;
    void LimitValueText();
    void ShowValue();
    BusValueReading ReadValue() const;
    void CheckBase();
    void EnableValue(bool on);
    bool ApplyPattern(std::vector<MemberCondition>& out, int64_t& value);

    CVelmoraDoc* m_doc;
    CViewItem* m_busRow = nullptr;
    CBusDataItem* m_busItem = nullptr;
    int m_nBase = 3;
    int32_t m_nLowWord = 0;
    int64_t m_nValue = -1;
    bool m_initialised = false;
    bool m_showing = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_operator = nullptr;
    QRadioButton* m_binary = nullptr;
    QRadioButton* m_decimal = nullptr;
    QRadioButton* m_hex = nullptr;
};

// "Bus Filter Setup" (dialog 383).
class CBusFilterDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kIdName = 1015, kIdOperator = 1008, kIdValue = 1016 };

    explicit CBusFilterDlg(CVelmoraDoc* doc, QWidget* parent = nullptr);

    bool OnInitDialog();
    void OnFormatClicked(int format);
    void OnSelchangeOperator();
    void OnChangeValue();
    void OnOK();
    void accept() override { OnOK(); }

    int GetFormat() const { return m_nFormat; }
    int64_t GetValue() const { return m_nValue; }
    int MemberCount() const;
    // The largest value: the low n bits (n-1 in signed decimal), at most 32.
    int64_t MaxValue() const;
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* ValueEdit() const { return m_edit; }
    QComboBox* OperatorBox() const { return m_operator; }
    CFormatRadios& Radios() { return m_radios; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void LimitValueText();
    void ShowValue();
    BusValueReading ReadValue() const;
    std::string ChannelPattern() const;

    CVelmoraDoc* m_doc;
    CViewItem* m_row = nullptr;
    CBusDataItem* m_bus = nullptr;
    int m_nFormat = 1;
    int m_nFilterMode = 0;
    int64_t m_nValue = -1;
    int m_nEdits = 0;
    int m_nParsedEdits = 0;
    bool m_initialised = false;
    bool m_showing = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_operator = nullptr;
    CFormatRadios m_radios;
};

// The button pane's "Bus Filter Setup...": runs the dialog for the document; true on OK.
bool RunBusFilterDialog(CVelmoraDoc& doc);

}  // namespace velmora
