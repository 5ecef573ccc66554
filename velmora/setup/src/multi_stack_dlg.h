// "Multi-stacked Logic Analyzer Settings": how the attached units stack, by memory depth
// ("Memory Stack") or by channels ("Channel Stack").
#pragma once
#include <QDialog>

class QRadioButton;

namespace velmora {

class CVelmoraDoc;

class CMultiStackDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 416;
    static constexpr int kMemoryStackId = 1394;
    static constexpr int kChannelStackId = 1395;

    // Shows the document's stacking mode.
    explicit CMultiStackDlg(CVelmoraDoc& doc, QWidget* parent = nullptr);

    QRadioButton* MemoryStackButton() const { return m_memory; }
    QRadioButton* ChannelStackButton() const { return m_channel; }
    // OK: stacking on in the chosen mode (1 memory, 2 channels), written to the document's
    // stacked-unit record.
    void accept() override;

private:
    CVelmoraDoc& m_doc;
    QRadioButton* m_memory = nullptr;
    QRadioButton* m_channel = nullptr;
};

// Runs the dialog on the document; true on OK.
bool RunMultiStackDialog(CVelmoraDoc& doc);

}  // namespace velmora
