// The "Bus Data Color" dialog: one colour rule (condition, minimum, maximum,
// colour) for the records of the selected bus, checked in the bus's number format.
#pragma once
#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora {

class CColorButton;
class CVelmoraDoc;
class CViewItem;

// A rule as the dialog gives it to its caller.
struct CBusColorRule {
    int condition = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    uint32_t color = 0;
};

class CBusDataColorDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kIdBusName = 1323, kIdCondition = 1008, kIdMinimum = 1015, kIdMaximum = 1017, kIdColor = 1087,
                 kIdDefault = 1435, kIdHelp = 1088 };

    explicit CBusDataColorDlg(QWidget* parent = nullptr);
    void SetDocument(CVelmoraDoc* doc) { m_doc = doc; }
    // Fills the dialog from the document's selected bus (done when it is shown).
    void Initialise();
    void OnDefault();
    void accept() override;

    const CBusColorRule& Result() const { return m_result; }
    int Format() const { return m_format; }
    bool IsSignedMode() const { return m_signed; }
    int Bits() const { return m_bits; }
    QComboBox* ConditionBox() const { return m_condition; }
    QLineEdit* MinimumEdit() const { return m_min; }
    QLineEdit* MaximumEdit() const { return m_max; }
    CColorButton* ColorButton() const { return m_color; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnConditionChanged(int index);
    void OnEdited(bool minimum);
    bool IsRange() const;

    CVelmoraDoc* m_doc = nullptr;
    bool m_initialised = false;
    bool m_filled = false;
    int m_format = 1;
    bool m_signed = false;
    int m_bits = 0;
    CBusColorRule m_result;
    QLabel* m_name = nullptr;
    QComboBox* m_condition = nullptr;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_max = nullptr;
    CColorButton* m_color = nullptr;
};

// The bus row of a row (itself when it is a bus row), or null.
CViewItem* BusRowOf(CVelmoraDoc& doc, CViewItem* row);

// Runs the dialog on the document's selected bus: true on OK with the rule.
bool RunBusDataColorDialog(CVelmoraDoc& doc, CBusColorRule& rule);

}  // namespace velmora
