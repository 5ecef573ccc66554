// The packet list's "Setting" dialog: the listed buses, the number base, the
// packet length of plain buses with its correction, the cell colours and the
// three fixed cells.
#pragma once
#include <QDialog>

#include <string>

#include "packet_list_model.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace velmora {

class CColorButton;

class CPacketListSettingDlg : public QDialog {
public:
    // Control ids (object names "Ctrl<id>").
    enum : int {
        kIdBusList = 1345, kIdLength = 1015, kIdMin = 1347, kIdMax = 1348, kIdTextColor = 1354,
        kIdTextFixed = 1135, kIdTextAuto = 1136, kIdShowPacket = 1355, kIdShowName = 1356, kIdShowTime = 1357,
        kIdHelp = 1088, kIdDefault = 1087, kIdIdel = 1133, kIdLengthMode = 1134,
    };
    // Radix radios in radix order 1..7, and the five item colour buttons.
    static constexpr int kRadixIds[7] = {1009, 1008, 1346, 1010, 1011, 1012, 1013};
    static constexpr int kColorIds[5] = {1349, 1350, 1351, 1352, 1353};

    explicit CPacketListSettingDlg(IPacketListSource* doc, QWidget* parent = nullptr);

    void SetSettings(const PacketListSettings& s) { m_settings = s; }
    const PacketListSettings& GetSettings() const { return m_settings; }
    void SetShowFlags(bool packet, bool name, bool time);
    bool GetShowPacket() const { return m_bShowPacket; }
    bool GetShowName() const { return m_bShowName; }
    bool GetShowTimeStamp() const { return m_bShowTimeStamp; }
    int GetPositionMode() const { return m_nPositionMode; }

    // Fills every control (done when the dialog is first shown, and by "Default").
    void OnInitDialog();
    void OnDefault();
    void OnHelp();
    void accept() override;
    // The packet length text: false (and the message or warning) when it is refused or corrected.
    bool CheckPacketLength();
    bool CheckLengthSamples(long long n);
    bool CheckLengthTime(double seconds);

    QWidget* Control(int id) const;
    QLineEdit* LengthEdit() const { return m_length; }
    QListWidget* BusList() const { return m_busList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillControls();
    void Warn(const std::string& text);
    uint32_t RecordLength() const;
    std::string TimeText(double samples) const;

    IPacketListSource* m_doc;
    PacketListSettings m_settings;
    int m_nPositionMode = 2;
    bool m_bCheckAll = false;
    bool m_bShowPacket = true, m_bShowName = true, m_bShowTimeStamp = true;
    bool m_bInitialised = false;

    QListWidget* m_busList = nullptr;
    QRadioButton* m_radix[7] = {};
    QRadioButton* m_idel = nullptr;
    QRadioButton* m_lengthMode = nullptr;
    QLineEdit* m_length = nullptr;
    QLabel* m_min = nullptr;
    QLabel* m_max = nullptr;
    CColorButton* m_colors[5] = {};
    CColorButton* m_textColor = nullptr;
    QRadioButton* m_textFixed = nullptr;
    QRadioButton* m_textAuto = nullptr;
    QCheckBox* m_show[3] = {};
};

}  // namespace velmora
