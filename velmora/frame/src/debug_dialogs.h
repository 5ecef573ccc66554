// The two debug views of the Help menu: "Display Parameter" (the document's
// sampling, trigger and filter settings and the unit's trigger registers) and
// "Display Memory Data" (the raw sample memory, one line per sample).
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QListView;
class QListWidget;
class QPushButton;

namespace velmora {

class CIoControl;
class CVelmoraDoc;

// The lines of "Display Parameter": 58 from the document, 37 more while a unit is open (io state 1).
std::vector<std::string> ParameterDumpLines(CVelmoraDoc& doc, const CIoControl* io);
// Line i of "Display Memory Data": "No.%d   " and the sample's four bytes in hexadecimal, with
// "   Trigger Bar Pos" on the trigger line.
std::string MemoryDataLine(const CVelmoraDoc& doc, int64_t sample, int64_t triggerSample);

class CParameterDumpDlg : public QDialog {
public:
    static constexpr int kIdList = 1110;
    static constexpr int kIdReset = 1087;

    explicit CParameterDumpDlg(QWidget* parent = nullptr);
    // Stores the document (filled when shown); true.
    bool SetDocument(CVelmoraDoc* doc);
    // "Reset": only while a unit is open: empties the list, resets the unit and fills again.
    void OnReset();

    QListWidget* List() const { return m_list; }
    QPushButton* ResetButton() const { return m_reset; }

private:
    void Fill();
    CIoControl* Unit() const;

    CVelmoraDoc* m_doc = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_reset = nullptr;
};

class CMemoryDataDlg : public QDialog {
public:
    static constexpr int kIdList = 1110;

    explicit CMemoryDataDlg(QWidget* parent = nullptr);
    // Stores the document and lists its record (lines made as they are shown); true.
    bool SetDocument(CVelmoraDoc* doc);

    QListView* List() const { return m_list; }
    // Number of lines and the text of one of them.
    int LineCount() const;
    QString LineText(int row) const;
    // The selected line, -1 for none.
    int SelectedLine() const;

private:
    CVelmoraDoc* m_doc = nullptr;
    QListView* m_list = nullptr;
};

}  // namespace velmora
