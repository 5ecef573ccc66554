// The "Signal Filter Setup" dialog: the filter condition of channels 0..31 on
// a hand-drawn grid of four ports by eight bits (their trigger conditions
// shown above), the filter delay and the filter's bar display.
#pragma once
#include "filter_logic.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace velmora {

class CHexByteEdit;
class CVelmoraDoc;

class CSignalFilterDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kChannels = 32;
    static constexpr int kOriginX = 500;
    static constexpr int kOriginY = 70;
    // Menu 178's commands.
    enum : unsigned { kCmdDontCare = 32893, kCmdHigh = 32894, kCmdLow = 32895 };

    explicit CSignalFilterDlg(CVelmoraDoc* doc, QWidget* parent = nullptr);

    static QRect CellRect(int channel);
    static QRect TriggerCellRect(int channel);
    // The channel whose filter cell strictly contains the point, -1 for none.
    static int HitTest(int x, int y);

    int Condition(int c) const { return m_condition[c]; }
    int TriggerCondition(int c) const { return m_trigger[c]; }
    int Selected() const { return m_selected; }
    bool DelayAllowed() const { return m_delayAllowed; }
    int DelayTime() const { return m_delayTime; }
    int BarWidth() const { return m_barWidth; }

    // The grid as painted.
    QImage Render();
    // Mouse on the client area (what the events do).
    void LeftPress(int x, int y);
    void RightPress(int x, int y);
    void RightRelease(int x, int y, const QPoint& screen);
    void MenuCommand(unsigned id);
    void OnRestoreDefaults();
    // OK: checks first; a refused OK stores nothing and keeps the dialog open.
    void OnOK();
    void accept() override { OnOK(); }

    QCheckBox* m_delayBox = nullptr;      // 1131
    QRadioButton* m_according = nullptr;  // 1136
    QRadioButton* m_opposite = nullptr;   // 1137
    QRadioButton* m_startEdge = nullptr;  // 1133
    QRadioButton* m_endEdge = nullptr;    // 1134
    QRadioButton* m_period = nullptr;     // 1135
    QLineEdit* m_delayEdit = nullptr;     // 1021
    QLabel* m_minLabel = nullptr;         // 1156
    QLabel* m_maxLabel = nullptr;         // 1157
    QLabel* m_unitLabel = nullptr;        // 1109
    QCheckBox* m_showBarBox = nullptr;    // 1326
    QComboBox* m_barStyle = nullptr;      // 1008
    QLineEdit* m_barWidthEdit = nullptr;  // 1015
    std::array<CHexByteEdit*, 4> m_flagEdits{};  // 1329..1332

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool Offered(int c) const;
    bool HasAnyCondition() const;
    void UpdateDelayAvailability();
    void InitDelayAvailability();
    void UpdateDelayControls();
    void UpdateBarControls(bool any, bool show);
    void ShowDelayTime(int maxShown);
    void ShowBarWidth();
    std::string ClocksText(int clocks) const;
    // The delay or bar width check: the edit's text to clocks; false refuses the OK.
    bool ValidateClocks(QLineEdit* edit, bool barWidth, int& clocks);
    // Reports a corrected value; true when the warning dialog showed it.
    bool Report(const std::string& text);
    void StoreDelay();
    void StoreBar();
    void StoreConditions();
    double Rate() const;

    CVelmoraDoc* m_doc;
    std::array<int, kChannels> m_condition{};
    std::array<int, kChannels> m_trigger{};
    int m_selected = -1;
    bool m_delayAllowed = false;
    bool m_delayOn = false;
    filter::DelayMode m_mode;
    int m_displayMode = 2;
    int m_delayTime = 1;
    bool m_showBar = false;
    int m_barStyleValue = 0;
    int m_barWidth = 1;
    std::array<std::string, 4> m_flags{"12", "34", "56", "78"};
};

// Runs the dialog on a document with no parent; true on OK.
bool RunSignalFilterDialog(CVelmoraDoc& doc);

}  // namespace velmora
