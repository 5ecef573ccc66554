// The Memory Analyzer's "Option" dialog: the reaction bar, the display width
// and the four colours of the grid.
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;

namespace velmora {

class CVelmoraDoc;
class CColorButton;

class CMemoryOptionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 413;
    static constexpr int kBarListId = 1008, kWidthId = 1010, kDefaultId = 1087;
    static constexpr int kAddressButton = 1447, kReadButton = 1448, kWriteButton = 1449, kAlterationButton = 1450;

    explicit CMemoryOptionDlg(CVelmoraDoc* doc, QWidget* parent = nullptr);

    CVelmoraDoc* document = nullptr;
    int displayWidth = 16;
    uint32_t readColor = 0xFD7D3C, writeColor = 0x5949E6, addressColor = 0x000000, alterationColor = 0xC8C8C8;
    std::string reactionBarName;
    int reactionBarChoice = 0;

    // Fills the controls from the fields (runs before showing).
    void OnInitDialog();
    void OnDefault();
    void accept() override;
    int exec() override;

    QComboBox* BarList() const { return m_bars; }
    QComboBox* WidthBox() const { return m_width; }
    CColorButton* ColorButton(int id) const;

private:
    QComboBox* m_bars = nullptr;
    QComboBox* m_width = nullptr;
    bool m_initialised = false;
};

} // namespace velmora
