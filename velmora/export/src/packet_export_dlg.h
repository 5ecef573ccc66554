// The "Export Packet List" dialog: the file to write (name and the text or
// CSV filter) with the export's options: header, data format, layout and its
// columns ("Option..."), the packet range and the packets per file.
#pragma once
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "packet_export.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

// The profile's key of the folder packet lists were last exported to.
inline constexpr const char* kPacketExportFolderKind = "Export Packet List";

// The "Option" dialog of the pure data form: the five columns.
class CPacketOptionDlg : public QDialog {
public:
    CPacketOptionDlg(const uint8_t columns[5], QWidget* parent = nullptr);
    void GetColumns(uint8_t columns[5]) const;
    QCheckBox* Box(int i) const { return m_boxes[i]; }

private:
    QCheckBox* m_boxes[5] = {};
};

class CPacketExportDlg : public QDialog, public IPacketExportDialog {
public:
    // Control ids (object names "Ctrl<id>"); 1 and 2 are OK and Cancel, 1152 the file name, 1136 the filter.
    enum : int {
        kIdYes = 1366, kIdNo = 1367, kIdFormat = 1008, kIdLayout = 1386, kIdOption = 1087, kIdFrom = 1010,
        kIdTo = 1368, kIdFromEdit = 1015, kIdToEdit = 1017, kIdPerFile = 1019, kIdAutoOpen = 1131,
        kIdFileName = 1152, kIdFilter = 1136,
    };
    static constexpr int kMinPerFile = 100;
    static constexpr int kMaxPerFile = 5000;

    explicit CPacketExportDlg(const PacketExportDialogSetup& setup, QWidget* parent = nullptr);

    // The title the profile's language picks (empty: none).
    static QString TitleForLanguage(int language);

    // ---- IPacketExportDialog
    void SetDocument(CVelmoraDoc* doc) override { m_doc = doc; }
    void SetPacketCount(int count) override { m_nPacketCount = count; }
    void SetDataFormat(int format) override { m_nFormat = format; }
    void SetRange(int mode, int end) override;
    void SetColumns(const uint8_t columns[5], bool custom) override;
    bool Run() override;
    void GetColumns(uint8_t columns[5], bool& custom) const override;
    std::string GetPathName() const override;
    int GetFilterIndex() const override;
    int GetDataFormat() const override { return m_nFormat; }
    bool GetBusOutput() const override { return m_nWriteHeader != 0; }
    int GetFromChoice() const override { return m_nFromMode; }
    int GetToChoice() const override { return m_nToMode; }
    std::string GetFromText() const override { return m_strFrom; }
    std::string GetToText() const override { return m_strTo; }
    int GetPacketsPerFile() const override { return m_nPacketsPerFile; }
    bool GetPopUp() const override { return m_bAutoOpen; }

    int GetLayout() const { return m_nLayout; }
    int GetFirstPacket() const { return m_nFirstPacket; }
    int GetLastPacket() const { return m_nLastPacket; }

    // Fills the controls (done when it is first shown).
    void OnInitDialog();
    void OnFromChanged();
    void OnToChanged();
    void OnOption();
    // OK: the checks of the range values and the packets per file; false keeps the dialog open.
    bool OnFileNameOK();
    bool ValidateFrom();
    bool ValidateTo();
    void accept() override;
    void done(int result) override;

    QWidget* Control(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Validate(QLineEdit* edit, const std::string& text);
    void OnRangeChanged(QComboBox* combo, QLineEdit* edit, std::string& text, int& mode);
    void Refuse(QLineEdit* edit, const std::string& message);

    CVelmoraDoc* m_doc = nullptr;
    int m_nWriteHeader = 1;
    int m_nFormat = 4;
    int m_nFirstPacket = 0;
    int m_nLastPacket = 0;
    int m_nFromMode = 0;
    int m_nToMode = 1;
    int m_nPacketsPerFile = kMaxPerFile;
    int m_nPacketCount = 0;
    std::string m_strFrom;
    std::string m_strTo;
    uint8_t m_columns[5] = {1, 1, 1, 1, 1};
    int m_nLayout = 0;
    bool m_bAutoOpen = true;
    bool m_bInitialised = false;

    QLineEdit* m_fileName = nullptr;
    QComboBox* m_filter = nullptr;
    QRadioButton* m_yes = nullptr;
    QRadioButton* m_no = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_layout = nullptr;
    QPushButton* m_option = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QLineEdit* m_fromEdit = nullptr;
    QLineEdit* m_toEdit = nullptr;
    QLineEdit* m_perFile = nullptr;
    QCheckBox* m_autoOpen = nullptr;
};

// Installs the dialog as the packet list's export dialog.
void InstallPacketExportDialog();
// The packet-list export of the program: the dialog, the export thread, and its reports to the
// main frame (the busy indicator closes) and the desktop (a finished file opens; when the desktop
// has no program for it, a message says so).
void InstallPacketExport();

// The text of the message when no program of the desktop opens an exported file (its path follows).
inline constexpr const char* kExportViewerMissingText = "No program to open the export file is available: ";
// Replaces the desktop's opener of exported files (tests); empty: the desktop's again. The opener
// answers false when nothing could open the file. Gives the previous one.
using ExportFileOpener = std::function<bool(const std::string& path)>;
ExportFileOpener SetExportFileOpener(ExportFileOpener opener);

}  // namespace velmora
