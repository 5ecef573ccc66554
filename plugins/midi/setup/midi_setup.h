// midimod's setup windows: the setup sheet (slot 15) with its set, packet
// and format pages, the colour dialog behind "More...", the setup dialog
// (slot 52) and the format dialog behind its "Settings...".
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "midi_module.h"

class QComboBox;
class QPushButton;
class QScrollBar;

namespace midimod {

void InstallMidiSetup();
int32_t RunMidiSetupSheet(MidiModule& module);
int32_t RunMidiSetupDialog(MidiModule& module, int32_t mode);
// "MIDIModule.chm" (the sheet) or "MIDIModuleEx.chm" (the dialog) by the host language.
std::string MidiHelpPath(const MidiModule& module, bool dialog);

// "Protocol Analyzer Color": the 27 MidiColors, stored on OK.
class CMidiColorDlg : public QDialog {
public:
    explicit CMidiColorDlg(MidiModule& module, QWidget* parent = nullptr);
    busui::CColorButton* Colour(int entry) const { return m_colour[entry]; }
    QPushButton* Button(int id) const;
    void OnOk();
    void OnDefault();

private:
    MidiModule& m_module;
    busui::CColorButton* m_colour[kColourCount] = {};
};

class CMIDISetPage : public busui::CSetupPage {
public:
    CMIDISetPage(MidiModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    // "More...": the page's colours into the settings, the colour dialog, the page's colours again.
    void OnMore();
    // Runs the colour dialog modally (tests replace it).
    std::function<void(CMidiColorDlg&)> runColours;

private:
    void LoadColours();
    MidiModule& m_module;
    busui::CXTipComboBox* m_channel;
    QComboBox* m_sample;
    busui::CColorButton* m_colour[9] = {};
};

// The packet page: 28 entries in two columns of 14 on a child that scrolls.
class CMIDIPacketPage : public busui::CPacketListPage {
public:
    CMIDIPacketPage(MidiModule& module, const QString& caption);
    QScrollBar* ScrollBar() const { return m_bar; }
    // The child's offset: 0 .. 2 x 14 x the colour-button height.
    int Offset() const;
    int MaxOffset() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Place();
    QWidget* m_view;
    QScrollBar* m_bar;
};

class CMIDIFormatPage : public busui::CGroupFormatPage {
public:
    CMIDIFormatPage(MidiModule& module, const QString& caption);
};

class CMIDIPageSheet : public busui::CSetupSheet {
public:
    explicit CMIDIPageSheet(MidiModule& module, QWidget* parent = nullptr);
};

// "Protocol Analyzer Format": the 27 colours and the Channel, Reserved and Data bases.
class CMidiFormatDlg : public busui::CColourBaseDialog {
public:
    explicit CMidiFormatDlg(MidiModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    MidiModule& m_module;
};

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(MidiModule& module, int mode, QWidget* parent = nullptr);
    QComboBox* Channel() const { return m_channel; }
    QComboBox* Sample() const { return m_sample; }

    void Press(int result);
    void OnDefault();
    void OnSettings();
    // Runs the format dialog modally (tests replace it).
    std::function<void(CMidiFormatDlg&)> runFormat;

private:
    MidiModule& m_module;
    busui::CXTipComboBox* m_channel;
    QComboBox* m_sample;
};

} // namespace midimod
