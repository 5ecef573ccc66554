// The "Export Waveform" dialog: a non-native save chooser with the export's
// options beside it (header, layout, data style, model and format, the buses,
// the From/To range and the lines per file), kept in the profile "WaveExoprt".
// The command behind Ctrl+Shift+E turns its choices into a CExportRequest.
#pragma once
#include <QFileDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wave_export.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace velmora {

// The profile's key of the folder waveforms were last exported to.
inline constexpr const char* kWaveExportFolderKind = "Export Waveform";

class CVelmoraDoc;
class CViewItem;

class CWaveExportDlg : public QFileDialog {
public:
    // Control ids of the options panel (object names "Ctrl<id>").
    enum : int {
        kIdLines = 1015, kIdBusList = 1370, kIdToEdit = 1018, kIdFromEdit = 1017, kIdFrom = 1008, kIdTo = 1009,
        kIdYes = 1178, kIdNo = 1179, kIdVertical = 1180, kIdHorizontal = 1181, kIdDataStyle = 1010,
        kIdDataModel = 1371, kIdDataFormat = 1011, kIdAutoOpen = 1131,
    };
    static constexpr int kMinLines = 1000;
    static constexpr int kMaxLines = 60000;
    static constexpr const char* kFilter = "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|";

    // What a range entry stands for.
    enum RangeEntry { kBeginning, kEnd, kTBar, kABar, kBBar, kUserDefined };

    // filter: "name|pattern|" pairs.
    explicit CWaveExportDlg(const std::string& fileName = {}, const std::string& filter = kFilter,
                            QWidget* parent = nullptr);

    static QString TitleForLanguage(int language);

    void SetDocument(CVelmoraDoc* doc);
    void SetBusRows(const std::vector<CViewItem*>& rows);
    void SetBusIds(const std::vector<int>& ids);
    void SetBusSelection(const std::vector<uint8_t>& selected);

    // Runs it modally; true on OK.
    bool Run();

    int GetHeaderChoice() const { return m_nHeaderChoice; }
    int GetLayout() const { return m_nLayout; }
    int GetFromPosition() const;
    int GetToPosition() const;
    std::string GetFromText() const { return m_strFrom; }
    std::string GetToText() const { return m_strTo; }
    int GetDataModel() const { return m_nDataModel; }
    void GetBusSelection(std::vector<uint8_t>& selected) const;
    int GetDataStyle() const { return m_nDataStyle; }
    int GetDataFormat() const { return m_nDataFormat; }
    int GetLinesPerFile() const { return m_nLinesPerFile; }
    int GetFromChoice() const { return m_nFromChoice; }
    int GetToChoice() const { return m_nToChoice; }
    bool GetAutoOpen() const { return m_bAutoOpen; }
    // The chosen path and the filter index (1 text, 2 CSV).
    std::string GetPathName() const;
    int GetFilterIndex() const;

    // The entries the range lists show, in order; "User Defined" is always the last.
    const std::vector<RangeEntry>& RangeEntries() const { return m_entries; }
    bool IsIndexMode() const { return m_nIndexMode == 2; }

    // The index shown to the user for a sample position, and its text.
    int ToDisplayIndex(int position) const;
    std::string FormatPosition(int position) const;

    void OnInitDialog();
    void OnFromChanged();
    void OnToChanged();
    // The checks of OK; false keeps the dialog open.
    bool OnFileNameOK();
    bool ValidateFrom();
    bool ValidateTo();
    void done(int result) override;
    // The chooser's own OK (its checks of the name, then done).
    using QFileDialog::accept;

    QWidget* Control(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPanel();
    void FillRangeLists();
    void ApplyChoice(bool from, bool initial);
    bool Validate(QLineEdit* edit, const std::string& text, int& position);
    void Refuse(QLineEdit* edit, unsigned stringId, const std::string& tail = {});
    int RecordLength() const;

    CVelmoraDoc* m_doc = nullptr;
    std::vector<CViewItem*> m_busRows;
    std::vector<int> m_busIds;
    std::vector<uint8_t> m_busSelected;
    std::vector<std::string> m_filterPatterns;
    std::vector<RangeEntry> m_entries;
    int m_nHeaderChoice = 1;
    int m_nLayout = 1;
    int m_nFromChoice = 0;
    int m_nToChoice = 1;
    int m_nFromPosition = 0;
    int m_nToPosition = 0;
    int m_nLinesPerFile = kMaxLines;
    int m_nDataModel = 0;
    int m_nDataStyle = 0;
    int m_nDataFormat = 3;
    int m_nIndexMode = 2;
    std::string m_strFrom;
    std::string m_strTo;
    bool m_bAutoOpen = true;
    bool m_bInitialised = false;

    QRadioButton* m_yes = nullptr;
    QRadioButton* m_no = nullptr;
    QRadioButton* m_vertical = nullptr;
    QRadioButton* m_horizontal = nullptr;
    QComboBox* m_dataStyle = nullptr;
    QComboBox* m_dataModel = nullptr;
    QComboBox* m_dataFormat = nullptr;
    QListWidget* m_busList = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QLineEdit* m_fromEdit = nullptr;
    QLineEdit* m_toEdit = nullptr;
    QLineEdit* m_lines = nullptr;
    QCheckBox* m_autoOpen = nullptr;
};

// What the Export Waveform command leaves to its caller.
struct WaveExportCommandHooks {
    // Starts the export of the request and keeps the busy indicator up while it runs; false when
    // it could not start.
    std::function<bool(const CExportRequest&, bool openWhenDone)> start;
};

// The Export Waveform command on a document: the dialog, the request (overwritten in place) and
// the start of the export. False when nothing was started (no document, Cancel, No).
bool RunExportWaveform(CVelmoraDoc* doc, CExportRequest& request, const WaveExportCommandHooks& hooks);

// The radix of a "Data Format" choice.
int WaveExportRadix(int dataFormat);
// The path with the extension of the filter (1 ".txt", otherwise ".csv") unless it ends so already.
std::string WaveExportPath(const std::string& path, int filterIndex);

}  // namespace velmora
