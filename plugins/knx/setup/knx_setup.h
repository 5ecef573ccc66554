// knxmod's setup windows: the setup sheet (slot 15) with its Configuration,
// Packet and Data Format pages, the setup dialog (slot 52) and the format
// dialog behind its "Settings...". The page and the dialog share the line
// controls: the Tx and Rx lists, the bit rate and the sample position.
#pragma once
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "knx_module.h"

class QComboBox;
class QPushButton;

namespace knx {

void InstallKnxSetup();
int32_t RunKnxSetupSheet(KnxModule& module);
int32_t RunKnxSetupDialog(KnxModule& module, int32_t mode);
// "KNXModule.chm" (the sheet) or "KNXModuleEx.chm" (the dialog) in the
// folder of knxmod's own library, by the host language.
std::string KnxHelpPath(const KnxModule& module, bool dialog);

// Tx, Rx, bit rate and sample position.
struct KnxLineControls {
    busui::CXTipComboBox* tx = nullptr;
    busui::CXTipComboBox* rx = nullptr;
    QComboBox* rate = nullptr;
    QComboBox* sample = nullptr;

    void Create(QWidget* parent, int txId, int rxId);
    void Load(const KnxModule& module);
    // Tx and Rx to items 0 and 1 when the bus has two channel numbers,
    // sample position 10 (0.5) and 9600.
    void Defaults(const KnxModule& module);
    // False with string 59 when Tx and Rx select the same item.
    bool CheckChannels(QWidget* parent, const KnxModule& module) const;
    void StoreChannels(KnxModule& module) const;
    void StoreRate(KnxModule& module) const;
};

// The bit rate of a list item (19200 for item 1, else 9600) and the sample
// point of a position item (item x 0.05 for 0..20, else 0.5).
uint32_t KnxRateOfItem(int item);
double KnxSampleOfItem(int item);

// ---------------------------------------------------------------- the sheet

class CKNXSetupPage : public busui::CSetupPage {
public:
    CKNXSetupPage(KnxModule& module, const QString& caption);
    void OnInitPage() override;
    // Checks first: a refusal writes nothing.
    bool OnApply() override;
    void OnDefaults() override;
    KnxLineControls& Controls() { return m_c; }

private:
    KnxModule& m_module;
    KnxLineControls m_c;
    busui::CColorButton* m_colour[15] = {};
};

class CPacketPage : public busui::CPacketListPage {
public:
    CPacketPage(KnxModule& module, const QString& caption);
};

class CDataFormatPage : public busui::CGroupFormatPage {
public:
    CDataFormatPage(KnxModule& module, const QString& caption);
};

class CSetupSheet : public busui::CSetupSheet {
public:
    explicit CSetupSheet(KnxModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialogs

// "Protocol Analyzer Format": the fifteen colours and the fifteen RadixEx
// entries (five of them greyed, keeping what they hold), written on its own OK.
class CFormatDialog : public busui::CColourBaseDialog {
public:
    explicit CFormatDialog(KnxModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    KnxModule& m_module;
};

class CKnxSetupDialog : public busui::CWizardDialog {
public:
    CKnxSetupDialog(KnxModule& module, int mode, QWidget* parent = nullptr);
    KnxLineControls& Controls() { return m_c; }

    // Back stores the channels; Next and OK the channels, bit rate and sample position.
    void OnBack();
    void OnNext();
    void OnOk();
    void OnDefault();
    void OnSettings();
    // Runs the format dialog modally (tests replace it).
    std::function<void(CFormatDialog&)> runFormat;

private:
    KnxModule& m_module;
    KnxLineControls m_c;
};

} // namespace knx
