// The modal "DSO Settings" dialog that the module's ShowDsoSettings runs: the
// maker list, the connection mode (USB, TCP/IP with its address, AUTO) with
// the GPIB-to-USB switching card, Connect/Disconnect, and below them the
// chosen maker's stack-parameter page (dso_page.h). Connect and OK commit the
// maker and the connection to the module's record; Cancel commits nothing.
#pragma once
#include "dso_page.h"

#include "dso_driver.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dso {

class CDsoSettingsDlg : public QDialog {
public:
    explicit CDsoSettingsDlg(QWidget* parent = nullptr);
    ~CDsoSettingsDlg() override;

    // The brand of a list position: the position, "BK Precision" brand 7.
    static int BrandOfEntry(int position, const QString& text);
    // The address control's text as the record keeps it (fields above 255 read as 255, a
    // missing field as 0), and back.
    static uint32_t ParseIPAddress(const QString& text);

    // The handlers of the controls (a click or a choice in the list runs the same).
    void OnSelchangeBrand();
    void OnUsbMode();
    void OnTcpIpMode();
    void OnAutoMode();
    void OnAgilentGpibToUsb();
    void OnConnect();
    void OnOK();

    QComboBox* BrandList() const { return m_brandList; }
    QRadioButton* UsbRadio() const { return m_usb; }
    QRadioButton* TcpIpRadio() const { return m_tcpIp; }
    QRadioButton* AutoRadio() const { return m_auto; }
    QLabel* IpLabel() const { return m_ipLabel; }
    QLineEdit* IpAddress() const { return m_ip; }
    QCheckBox* GpibToUsbCheck() const { return m_gpib; }
    QGroupBox* ConnectionGroup() const { return m_group; }
    QPushButton* ConnectButton() const { return m_connect; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The page of a brand once it was shown, else null.
    CDsoPage* Page(int brand) const;

private:
    void OnInitDialog();
    void FillBrandList();
    void UpdateConnectionControls(int brand, bool brandChanged, bool fromInit = false);
    void ShowBrandPage(int brand);
    void UpdateConnectButton();
    // save: the radios and the check into the members; else the members into them.
    void UpdateData(bool save);
    int SelectedBrand() const;
    // Brand, GPIB-to-USB option, mode and address into the record.
    void CommitConnection();

    QComboBox* m_brandList;
    QGroupBox* m_group;
    QRadioButton* m_usb;
    QRadioButton* m_tcpIp;
    QRadioButton* m_auto;
    QLabel* m_ipLabel;
    QLineEdit* m_ip;
    QCheckBox* m_gpib;
    QPushButton* m_connect;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::array<std::unique_ptr<CDsoPage>, kBrandCount> m_pages;
    int m_nConnectMode = -1;  // 0 USB, 1 TCP/IP, 2 AUTO
    int m_bGpibToUsb = 0;
};

// Runs the dialog modally over the active window (ShowDsoSettings); nothing without a
// QApplication.
void RunDsoSettingsDialog();

} // namespace dso
