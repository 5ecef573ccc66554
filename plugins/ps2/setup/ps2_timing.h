// ps2mod's timing settings: the time-limit edit, the transparent picture, the
// timing panel that the sheet's Timing page and the wizard's Timing dialog
// share, the page and the dialog.
#pragma once
#include <QDialog>
#include <QImage>
#include <QString>

#include "busui/checked_sheet.h"
#include "busui/setup_kit.h"
#include "ps2_module.h"

class QCheckBox;

namespace ps2mod {

// A limit as the edits show it: "%f", cut after the second decimal (no rounding
// beyond the six-decimal print: 3.999999 gives "3.99", 3.9999999 "4.00").
QString FormatTimeLimit(double value);
// A limit's text: cut after the second decimal, then its longest leading
// decimal number (0 without one).
double ParseTimeLimit(const QString& text);

// Microseconds 0.01 .. 65535.00, two decimals: digits, point and backspace;
// each result is tested (entries in progress such as "0." pass), a refusal
// shows text 59 and puts back the default text; an emptied edit shows text 56.
// The clipboard keys are dropped; the context menu stays, its Paste typing
// the clipboard's text through the same tests.
class CTimeLimitEdit : public busui::CKeyFilterEdit {
public:
    explicit CTimeLimitEdit(const Ps2Module& module, QWidget* parent = nullptr);
    void SetDefaultText(const QString& text) { m_default = text; }
    const QString& DefaultText() const { return m_default; }

protected:
    bool AllowChar(QChar c) const override;
    void CheckText() override;
    // The edit keeps its context menu.
    void mousePressEvent(QMouseEvent* e) override { QLineEdit::mousePressEvent(e); }
    void contextMenuEvent(QContextMenuEvent* e) override { ShowTypingContextMenu(e); }

private:
    void Emptied();
    const Ps2Module& m_module;
    QString m_default = QStringLiteral("5");
};

// The timing picture with white as the transparent colour.
class CTransparentStatic : public busui::CBitmapStatic {
public:
    using busui::CBitmapStatic::CBitmapStatic;
    void SetPicture(const QImage& image) { SetBitmap(image, 0xFFFFFF, 1.0, 1.0); }
};

// Bitmap 11005: a device-to-host and a host-to-device transfer with t1..t4 marked.
QImage Ps2TimingPicture();

// Ids of the timing controls (the same on the page and in the dialog).
namespace timing_ids {
inline constexpr int Picture = 11071, Activate = 11031;
inline constexpr int Flags[4] = {11038, 11035, 11044, 11041};
// Minimum and maximum edits of t1, t2, t3, t4.
inline constexpr int Edits[8] = {11039, 11053, 11062, 11065, 11054, 11058, 11063, 11066};
} // namespace timing_ids

// The picture, "Activate Time Settings", the four interval boxes and their
// eight limit edits, with the page's and the dialog's six operations.
class CTimingPanel : public QWidget {
public:
    CTimingPanel(Ps2Module& module, QWidget* parent);
    void SetEditDefaults();
    void LoadSettings();
    void OnActivateTimeSettings();
    void OnIntervalCheck(int interval);
    void SetDefaults();
    // Rewrites the eight texts, then tests them (the first zero, else the
    // first order error, of the tested intervals); a refusal shows text 59,
    // focuses the edit and puts its default text back.
    bool Check();
    // Stores the flags and the rewritten limits.
    void Store();
    bool SaveSettings() { return Check() && (Store(), true); }

    QCheckBox* activate;
    QCheckBox* flags[4];
    CTimeLimitEdit* edits[8];
    CTransparentStatic* picture;

private:
    Ps2Module& m_module;
};

class CTimeSetup : public busui::CCheckedPage {
public:
    CTimeSetup(Ps2Module& module, const QString& caption);
    void OnInitPage() override;
    bool OnCheck() override { return m_panel->Check(); }
    void OnStore() override { m_panel->Store(); }
    void OnDefaults() override { m_panel->SetDefaults(); }
    CTimingPanel& Panel() { return *m_panel; }

private:
    CTimingPanel* m_panel;
};

// The wizard's Timing dialog: its Ok stores at once.
class CWizardTimingDlg : public QDialog {
public:
    explicit CWizardTimingDlg(Ps2Module& module, QWidget* parent = nullptr);
    void OnOk();
    CTimingPanel& Panel() { return *m_panel; }

private:
    CTimingPanel* m_panel;
};

} // namespace ps2mod
