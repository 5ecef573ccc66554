// The two "Warning" dialogs with their "Don't show me this warning again."
// box stored in the profile section "WARNING". Whether to show one at all is
// the caller's decision (it reads the value first).
#pragma once
#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;

namespace velmora {

// A caller's notice ("Perfect value is:" and the corrected value).
class CWarningDlg : public QDialog {
    Q_OBJECT
public:
    CWarningDlg(const std::string& text, QWidget* parent = nullptr);
    // Filter mode stores the box as "MESSAGEEWFILTER" instead of "MESSAGEENABLE".
    void SetFilterMode(bool on) { m_filterMode = on; }
    // Another key of "WARNING" for the box (empty: by the filter mode).
    void SetSilenceKey(std::string key) { m_silenceKey = std::move(key); }
    QString Text() const;
    QCheckBox* SilenceBox() const { return m_box; }
    void accept() override;

private:
    bool m_filterMode = false;
    std::string m_silenceKey;
    QLabel* m_text = nullptr;
    QCheckBox* m_box = nullptr;
};

// What a mode switch of the capture will do, kinds 1..5 (double on, double off,
// compression on, compression off, "Only display DSO").
class CWarningTipDlg : public QDialog {
    Q_OBJECT
public:
    CWarningTipDlg(QWidget* parent, int flag, int kind);
    // The string id the kind shows on the current model family.
    static unsigned TextIdFor(int kind, int family);
    QString Text() const;
    QCheckBox* SilenceBox() const { return m_box; }
    void accept() override;

private:
    int m_kind;
    QLabel* m_text = nullptr;
    QCheckBox* m_box = nullptr;
};

// Registers the dialogs' texts in the string table (done by the constructors).
void RegisterWarningStrings();

}  // namespace velmora
