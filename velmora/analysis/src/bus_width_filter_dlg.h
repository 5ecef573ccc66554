// "Bus Width Filter": whether plain buses drop their short values, and the
// width at or below which a value is dropped, in samples or as a time.
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

#include "filter_edit.h"

class QCheckBox;

namespace velmora {

class CVelmoraDoc;

class CBusWidthFilterDlg : public QDialog, public IBusWidthOwner {
    Q_OBJECT
public:
    static constexpr int kDialogId = 436;
    static constexpr int kMaxWidth = 65535;
    // Display mode that shows and takes the width as a sample count.
    static constexpr int kIndexMode = 2;

    explicit CBusWidthFilterDlg(QWidget* parent = nullptr);

    bool SetDocument(CVelmoraDoc* doc);
    void SetWidth(int width) { m_width = width; }
    int GetWidth() const { return m_width; }
    void SetEnabled(bool on) { m_on = on; }
    bool IsEnabled() const { return m_on; }
    void SetIndexMode(int mode) { m_mode = mode; }
    int GetDisplayMode() const override { return m_mode; }

    // Fills the controls (runs before the dialog is shown).
    void OnInitDialog();
    // The width for a time t in seconds: true when it is taken without a notice or the
    // notice was confirmed; false keeps the dialog open.
    bool TimeToWidth(double t);

    QCheckBox* FilterBox() const { return m_box; }
    CBusWidthEdit* WidthEdit() const { return m_edit; }

    int exec() override;
    void accept() override;

private:
    double SampleRate() const;

    CVelmoraDoc* m_doc = nullptr;
    int m_mode = kIndexMode;
    int m_width = 0;
    bool m_on = false;
    QCheckBox* m_box = nullptr;
    CBusWidthEdit* m_edit = nullptr;
};

// Runs the dialog on a width and flag; true after OK with both taken back.
bool RunBusWidthFilterDialog(CVelmoraDoc& doc, int indexMode, int& width, bool& on);

}  // namespace velmora
