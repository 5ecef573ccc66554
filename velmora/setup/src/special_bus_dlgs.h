// The settings dialogs of the built-in buses every document keeps in its capture settings:
// "SPECIAL BUS IIC SETUP" with its "Customize", "SPECIAL BUS SPI SETUP" with its
// "Customize", and "SPECIAL BUS UART SETUP". Each works on a copy of the document's record
// and writes it back only with its OK; a refused entry writes nothing and keeps it open.
#pragma once
#include <QDialog>

#include "param_class.h"
#include "spi_parameter.h"

#include <array>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class CAlnumEdit;
class CBaudRateCombo;
class CBitCountEdit;
class CColorButton;
class CNameEdit;
class CUartNameEdit;
class CUartPercentCombo;
class CVelmoraDoc;
class CViewItem;

enum SpecialBusStringId : unsigned {
    IDS_SCL_SAME_AS_SDA = 61548,   // "SCL channel can't be the same as SDA channel"
    IDS_CHOOSE_SDA = 61549,        // "Please choose SDA channel "
    IDS_CHOOSE_SCL = 61550,        // "Please choose SCL channel"
    IDS_READ_LOW = 61551,          // "Read Bit = Low\nWrite Bit = High"
    IDS_READ_HIGH = 61552,         // "Read Bit = High\nWrite Bit = Low"
    IDS_ACK_HIGH = 61553,          // "Ack Bit = High\nNoAck Bit = Low"
    IDS_ACK_LOW = 61554,           // "Ack Bit = Low\nNoAck Bit = High"
    IDS_NAME_NOT_EMPTY = 61555,    // "Name can't be established as the empty"
};

inline constexpr const char* kNoDataLineActive = "You do not active mosi or miso. Please active one of them";
inline constexpr const char* kNoUartBusActive = "You do not active Rx Bus or Tx Bus. Please active one of them";
inline constexpr const char* kSampleRateRange = "Please enter a number between 50% and 90% within Sample Rate!";
inline constexpr const char* kBaudTooHigh =
    " Sampling Frequency and  Buad Rate can't collocate , \r\n The UART analysis  will stop .";
inline constexpr const char* kPerfectValue = "Perfect value is:";
inline constexpr const char* kInternalClockOnly = "Only use interal sample clock can use.";

// Registers the dialogs' texts (done by their constructors).
void RegisterSpecialBusStrings();

// ------------------------------------------------------------------ I2C

// "Customize" (304): read/write and acknowledge bits, stop on NACK, address and data fields.
class CIicCustomizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CIicCustomizeDlg(QWidget* parent = nullptr);
    // Works on the document's record; false for null.
    bool SetDocument(CVelmoraDoc* doc);
    // Works on another record (the setup dialog's copy) instead.
    void SetTarget(IicSettings* target);
    void OnDefault();
    void accept() override;
    bool HasError() const { return m_error; }

    QCheckBox* m_active = nullptr;        // 1191
    QRadioButton* m_readHigh = nullptr;   // 1199
    QRadioButton* m_readLow = nullptr;    // 2002
    QLabel* m_readText = nullptr;         // 2000
    QCheckBox* m_continueNack = nullptr;  // 1215
    QRadioButton* m_ackHigh = nullptr;    // 2003
    QRadioButton* m_ackLow = nullptr;     // 2004
    QLabel* m_ackText = nullptr;          // 2005
    CNameEdit* m_addressName = nullptr;   // 1015
    CNameEdit* m_dataName = nullptr;      // 1016
    CBitCountEdit* m_addressBits = nullptr; // 1017
    CBitCountEdit* m_dataBits = nullptr;  // 1018
    QCheckBox* m_leftShift = nullptr;     // 1131

private:
    void Show();
    void ShowReadLevel();
    void ShowAckLevel();

    IicSettings* m_target = nullptr;
    IicSettings m_work;
    bool m_error = false;
};

// "SPECIAL BUS IIC SETUP" (303): SDA and SCL, the bus text base, colours and the bus name.
class CIicSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CIicSetupDlg(QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);
    int GetSdaChannel() const { return m_sda; }
    void SetSdaChannel(int c) { m_sda = c; }
    int GetSclChannel() const { return m_scl; }
    void SetSclChannel(int c) { m_scl = c; }
    int GetRunning() const { return m_running; }
    void SetRunning(int on) { m_running = on; }
    bool ChannelsAreAvailable() const { return m_available; }
    const IicSettings& Working() const { return m_work; }

    void OnStart();
    void OnStop();
    void OnDefault();
    void OnCustomize();
    void accept() override;
    void reject() override;

    CNameEdit* m_busName = nullptr;       // 1015
    QComboBox* m_sdaList = nullptr;       // 1008
    QComboBox* m_sclList = nullptr;       // 1009
    std::array<QRadioButton*, 4> m_base{}; // 1197 Bin, 1133 Dec, 1134 Hex, 1135 ASCII
    std::array<CColorButton*, 6> m_colors{}; // start, data, read, write, ack, stop
    QPushButton* m_customize = nullptr;   // 1190
    QPushButton* m_start = nullptr;       // 1087
    QPushButton* m_stop = nullptr;        // 1198
    QPushButton* m_default = nullptr;     // 1088

private:
    void FillLists();
    void ShowColors();
    void ApplyRunning();
    void CheckSame();
    bool CheckChannels();

    CVelmoraDoc* m_doc = nullptr;
    IicSettings m_work;
    std::array<std::string, 32> m_names{};
    bool m_available = false;
    int m_sda = 0;
    int m_scl = 1;
    int m_running = 0;
    int m_previousRunning = 0;
    std::vector<QWidget*> m_runLocked;
};

// ------------------------------------------------------------------ SPI

// "Customize" (367): SS level, the two bus names and word lengths, the virtual SS rule.
class CSpiCustomizeDlg : public QDialog {
    Q_OBJECT
public:
    // The record copy to edit, the document's clock mode (1 internal) and internal rate in Hz.
    CSpiCustomizeDlg(const CSpiParameter& record, int clockMode, double frequencyHz, QWidget* parent = nullptr);
    const CSpiParameter& Result() const { return m_record; }
    void OnDefault();
    // The idle-time check; false after the correction (and its warning).
    bool ValidateIdleTime();
    void accept() override;

    QRadioButton* m_levelHigh = nullptr;  // 1240
    QRadioButton* m_levelLow = nullptr;   // 1241
    QLabel* m_levelText = nullptr;        // 1277
    CNameEdit* m_mosiName = nullptr;      // 1019
    CBitCountEdit* m_mosiBits = nullptr;  // 1238
    CNameEdit* m_misoName = nullptr;      // 1021
    CBitCountEdit* m_misoBits = nullptr;  // 1239
    CAlnumEdit* m_idleTime = nullptr;     // 1017
    QLabel* m_idleUnit = nullptr;         // 1280
    QCheckBox* m_dontCare = nullptr;      // 1131
    QLabel* m_minText = nullptr;          // 1284
    QLabel* m_maxText = nullptr;          // 1285

private:
    void Show();
    void ShowLevel();
    bool Internal() const { return m_clockMode == 1 && m_frequency > 0; }

    CSpiParameter m_record;
    int m_clockMode;
    double m_frequency;
    bool m_idleChecked = false;
    std::vector<QWidget*> m_levelGroup;
    std::vector<QWidget*> m_virtualGroup;
};

// "SPECIAL BUS SPI SETUP" (366): SCK, SS, MOSI and MISO with their modes and colours.
class CSpiSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSpiSetupDlg(QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);
    const CSpiParameter& Working() const { return m_work; }
    const CSpiParameter& Customized() const { return m_custom; }

    void OnStart();
    void OnStop();
    void OnDefault();
    void OnCustomize();
    void accept() override;

    QComboBox* m_sck = nullptr;         // 1008
    QComboBox* m_follow = nullptr;      // 1009
    std::array<QRadioButton*, 4> m_mode{}; // 1237 Bin, 1010 Dec, 1011 Hex, 1017 ASCII
    QCheckBox* m_ssActive = nullptr;    // 1131
    QComboBox* m_ss = nullptr;          // 1012
    QPushButton* m_customize = nullptr; // 1234
    QCheckBox* m_mosiActive = nullptr;  // 1132
    QCheckBox* m_misoActive = nullptr;  // 1133
    QComboBox* m_mosiMode = nullptr;    // 1013
    QComboBox* m_misoMode = nullptr;    // 1014
    QComboBox* m_mosi = nullptr;        // 1015
    QComboBox* m_miso = nullptr;        // 1016
    CColorButton* m_mosiColor = nullptr; // 1235
    CColorButton* m_misoColor = nullptr; // 1236
    QPushButton* m_start = nullptr;     // 1087
    QPushButton* m_stop = nullptr;      // 1088
    QPushButton* m_default = nullptr;   // 1232

private:
    void Show();
    void ApplyActives();
    void SetLocked(bool locked);
    const CViewItem* RowOf(QComboBox* list) const;

    CVelmoraDoc* m_doc = nullptr;
    CSpiParameter m_work;
    CSpiParameter m_custom;
    std::vector<const CViewItem*> m_rows; // behind each list entry
    std::vector<QWidget*> m_settings;
};

// ------------------------------------------------------------------ UART

// "SPECIAL BUS UART SETUP" (360): the Rx and Tx buses and their common line settings.
class CUartSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUartSetupDlg(QWidget* parent = nullptr);
    bool SetDocument(CVelmoraDoc* doc);
    int GetRunning() const { return m_running; }
    void SetRunning(int on) { m_running = on; }
    const UartSettings& Values() const { return m_values; }

    void OnStart();
    void OnStop();
    void OnDefault();
    void accept() override;
    void reject() override;

    QCheckBox* m_txActive = nullptr;     // 1302
    CUartNameEdit* m_txName = nullptr;   // 1018
    QComboBox* m_txList = nullptr;       // 1304
    QCheckBox* m_rxActive = nullptr;     // 1301
    CUartNameEdit* m_rxName = nullptr;   // 1017
    QComboBox* m_rxList = nullptr;       // 1303
    CBaudRateCombo* m_baud = nullptr;    // 1009
    QComboBox* m_dataBits = nullptr;     // 1010
    QComboBox* m_order = nullptr;        // 1013
    QComboBox* m_parity = nullptr;       // 1011
    QComboBox* m_stopBits = nullptr;     // 1012
    CUartPercentCombo* m_point = nullptr; // 1008
    QCheckBox* m_reverse = nullptr;      // 1131
    std::array<QRadioButton*, 4> m_mode{}; // 1231 Binary, 1014 Decimal, 1015 Hexadecimal, 1270 ASCII
    std::array<CColorButton*, 4> m_colors{}; // 1092 start, 1093 data, 1090 parity, 1091 stop
    QPushButton* m_start = nullptr;      // 1087
    QPushButton* m_stop = nullptr;       // 1088
    QPushButton* m_default = nullptr;    // 1089

private:
    void Show();
    void ApplyActives();
    void SetLocked(bool locked);
    int ChannelOfList(QComboBox* list, int previous) const;

    CVelmoraDoc* m_doc = nullptr;
    UartSettings m_values;
    std::array<std::string, 32> m_names{};
    int m_running = 0;
    int m_previousRunning = 0;
    std::vector<QWidget*> m_settings;
};

// Opens each dialog modally for the document; true on OK.
bool RunIicSetupDialog(CVelmoraDoc& doc, QWidget* parent = nullptr);
bool RunSpiSetupDialog(CVelmoraDoc& doc, QWidget* parent = nullptr);
bool RunUartSetupDialog(CVelmoraDoc& doc, QWidget* parent = nullptr);

}  // namespace velmora
