// "DSO-stacked Settings": which oscilloscope channels are captured and shown,
// their volts per division, colours and row heights, "Only display DSO" and
// the master instrument; also the DSO module's own settings and the help page.
#pragma once
#include "doc_dialogs.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class CColorButton;
class CVelmoraDoc;
namespace decoding {
class CDsoModuleHost;
}

class CDsoStackedDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kChannels = 4;
    static constexpr int kMinHeight = 30;
    static constexpr int kMaxHeight = 400;

    explicit CDsoStackedDlg(QWidget* parent = nullptr);

    // Stores the document and fills the controls from its channels; false for null.
    bool SetDocument(CVelmoraDoc* doc);
    // The values after OK.
    CDsoStackedValues Values() const { return m_values; }

    void OnDefault();
    void OnDsoSettings();
    void OnHelp();
    void accept() override;

    // Runs the "Only display DSO" warning; true when the user went on (tests replace it).
    std::function<bool()> runWarning;

    QComboBox* VdivList(int i) const { return m_vdiv[size_t(i)]; }
    QCheckBox* ChannelBox(int i) const { return m_enabled[size_t(i)]; }
    CColorButton* ColorButton(int i) const { return m_color[size_t(i)]; }
    QLineEdit* HeightBox(int i) const { return m_height[size_t(i)]; }
    QCheckBox* OnlyDsoBox() const { return m_onlyDso; }
    QRadioButton* AnalyzerMaster() const { return m_analyzer; }
    QRadioButton* ScopeMaster() const { return m_scope; }
    QPushButton* DsoSettingsButton() const { return m_settings; }

private:
    decoding::CDsoModuleHost* Host() const;
    void ShowHeights();

    CVelmoraDoc* m_doc = nullptr;
    CDsoStackedValues m_values;
    std::array<int, kChannels> m_heights{};
    std::array<QComboBox*, kChannels> m_vdiv{};
    std::array<QCheckBox*, kChannels> m_enabled{};
    std::array<CColorButton*, kChannels> m_color{};
    std::array<QLineEdit*, kChannels> m_height{};
    QCheckBox* m_onlyDso = nullptr;
    QRadioButton* m_analyzer = nullptr;
    QRadioButton* m_scope = nullptr;
    QPushButton* m_settings = nullptr;
};

} // namespace velmora
