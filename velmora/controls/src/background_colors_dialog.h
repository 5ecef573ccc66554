// "Background Colors": the waveform background and the two alternating list
// backgrounds, each on a colour button. The caller hands the colours in and takes
// them back after OK; Cancel changes nothing.
#pragma once
#include <QDialog>

#include <array>
#include <cstdint>

namespace velmora {

class CColorButton;

class CBackgroundColorsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 228;
    static constexpr int kWaveBackgroundId = 1088;
    static constexpr int kListBackground1Id = 1089;
    static constexpr int kListBackground2Id = 1090;

    explicit CBackgroundColorsDlg(QWidget* parent = nullptr);

    // Colours are COLORREF values (0x00BBGGRR).
    uint32_t m_waveBackground = 0;
    uint32_t m_listBackground1 = 0;
    uint32_t m_listBackground2 = 0;
    // The colour dialog's custom colours: read from the profile at start, current after OK.
    std::array<uint32_t, 16> m_customColors{};

    // Reads the custom colours and shows the three colours handed in (runs before showing).
    void OnInitDialog();
    CColorButton* Button(int id) const;

    int exec() override;
    void accept() override;

private:
    CColorButton* m_wave = nullptr;
    CColorButton* m_list1 = nullptr;
    CColorButton* m_list2 = nullptr;
};

}  // namespace velmora
