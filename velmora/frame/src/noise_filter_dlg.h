// The "Noise Filter" dialog: the width, in sampling clocks, of the pulses the
// unit filters out (0 none, 1..10), limited by the model options.
#pragma once
#include <QDialog>

#include <string>

class QComboBox;

namespace velmora {

class CModelOptions;
class CVelmoraDoc;

// Labels of the widths 0..10: "None", "1 clock" .. "10 clock".
inline constexpr int kNoiseFilterLabels = 11;
std::string NoiseFilterLabel(int width);
// How many labels the list offers: option value 1 of the second option table + 1 when the
// model options are loaded (never more than the 11 labels), else all 11.
int NoiseFilterLabelCount(const CModelOptions* options);

class CNoiseFilterDlg : public QDialog {
public:
    static constexpr int kIdList = 1008;

    // options: the model options (null or not loaded: all widths).
    explicit CNoiseFilterDlg(const CModelOptions* options, QWidget* parent = nullptr);
    // A null document leaves the one set before.
    void SetDocument(CVelmoraDoc* doc);
    // Whether the user changed the choice since the dialog was filled.
    bool IsChanged() const { return m_changed; }
    QComboBox* List() const { return m_list; }

    // Stores the selected width in the document (nothing when no entry is selected).
    void accept() override;

private:
    void Fill();

    const CModelOptions* m_options = nullptr;
    CVelmoraDoc* m_doc = nullptr;
    QComboBox* m_list = nullptr;
    bool m_changed = false;
};

}  // namespace velmora
