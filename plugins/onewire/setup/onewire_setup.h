// onewiremod's setup windows: the setup sheet (slot 15) with its
// configuration, packet and data-format pages, and the setup dialog (slot 52).
// The page and the dialog share the line controls: channel, speed, bit
// order, data length, presence option, sample points, their illustration and
// the three record colours.
#pragma once
#include <QImage>
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "onewire_module.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace onewire {

void InstallOneWireSetup();
// The slots' windows, modal; without a widget application both give 2.
int32_t RunOneWireSetupSheet(OneWireModule& module);
int32_t RunOneWireSetupDialog(OneWireModule& module, int32_t mode);
// The sheet's "Velmora.chm" (the 1-Wire analysis page for language 3) and the
// dialog's "Protocol Analyzer 1WIRE ModuleEx.chm", both in the module's folder.
std::string OneWireSheetHelpPath(const OneWireModule& module);
std::string OneWireDialogHelpPath(const OneWireModule& module);

// The sample-point illustrations (white is left out): 1023 a standard slot
// marked "30us", 1018 a high-speed slot marked "4us", 1028 the narrower Auto
// picture without a label.
inline constexpr int kStandardPicture = 1023, kHighPicture = 1018, kAutoPicture = 1028;
QImage SamplePointPicture(int id);
// The picture of a speed index (0 standard, 1 high, else Auto).
int PictureOfSpeed(int speed);

struct OneWireLineControls {
    // ids in this order: channel, speed, order, data length, "bit", length
    // range, presence option, standard edit, its "us", its range, high edit,
    // its "us", its range, illustration, the three colour buttons.
    static constexpr int kIdCount = 17;

    busui::CXTipComboBox* channel = nullptr;
    QComboBox* speed = nullptr;
    QComboBox* order = nullptr;
    busui::CRangeDigitsEdit* length = nullptr;
    QLabel* lengthUnit = nullptr;
    QLabel* lengthRange = nullptr;
    QCheckBox* ignorePresence = nullptr;
    busui::CRangeDigitsEdit* standard = nullptr;
    QLabel* standardUnit = nullptr;
    QLabel* standardRange = nullptr;
    busui::CRangeDigitsEdit* high = nullptr;
    QLabel* highUnit = nullptr;
    QLabel* highRange = nullptr;
    busui::CBitmapStatic* picture = nullptr;
    busui::CColorButton* colour[3] = {};
    int shownPicture = 0;  // the id of the illustration shown

    void Create(QWidget* parent, const OneWireModule& module, const int ids[kIdCount], int language);
    void Load(const OneWireModule& module);
    // The speed list's rule: which sample-point field is enabled and which picture shows.
    void SpeedRule();
    // The line part of Default (the colours too).
    void Defaults();
    // The empty-field rules: a required sample point that is empty gets its
    // default text back ("30", "4"; both under Auto), then an empty length
    // gets "8"; false at the first rule that refilled a field.
    bool SamplePointsFilled() const;
    bool LengthFilled() const;
    // Channel, speed and bit order.
    void StoreLine(OneWireModule& module) const;
    // The two sample points (an empty field that is not required gives 0).
    void StoreSamplePoints(OneWireModule& module) const;
    void StoreLength(OneWireModule& module) const;
    // The colours and the presence option.
    void StoreRest(OneWireModule& module) const;
};

// ---------------------------------------------------------------- the sheet

class C1WireSetupPage1 : public busui::CSetupPage {
public:
    C1WireSetupPage1(OneWireModule& module, const QString& caption);
    void OnInitPage() override;
    // Refused (nothing stored) when an empty field had to be refilled.
    bool OnApply() override;
    void OnDefaults() override;
    OneWireLineControls& Controls() { return m_c; }

private:
    OneWireModule& m_module;
    OneWireLineControls m_c;
};

// The packet page: Data and Describe.
class CPacketItemPage : public busui::CPacketListPage {
public:
    CPacketItemPage(OneWireModule& module, const QString& caption);
};

// The data-format page: "Activate" and the base of Data.
class COneWireFormatPage : public busui::CGroupFormatPage {
public:
    COneWireFormatPage(OneWireModule& module, const QString& caption);
};

class C1WireSetupSheet : public busui::CSetupSheet {
public:
    explicit C1WireSetupSheet(OneWireModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialog

class COneWireSetupDialog : public busui::CWizardDialog {
public:
    COneWireSetupDialog(OneWireModule& module, int mode, QWidget* parent = nullptr);
    OneWireLineControls& Controls() { return m_c; }
    // The base list of Data (the five bases, "Default" last).
    QComboBox* DataBase() const { return m_dataBase; }

    // Back writes what passed, the colours and the base, and closes.
    void OnBack();
    // Next and OK write everything and close, or refill an empty field and stay (nothing written).
    void OnNext() { Press(busui::kResultNext); }
    void OnOk() { Press(busui::kResultOk); }
    void OnDefault();

private:
    void Press(int code);
    void StoreBase() const;
    OneWireModule& m_module;
    OneWireLineControls m_c;
    QComboBox* m_fixedBase[2] = {};
    QComboBox* m_dataBase = nullptr;
};

} // namespace onewire
