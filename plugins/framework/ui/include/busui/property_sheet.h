// The property sheet of the plug-ins' setup: pages initialised when first
// shown, OK applying the initialised pages in order (a page may refuse and the
// sheet stays open), the apply button relabelled "Default" resetting the
// active page, and Help.
#pragma once
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace busui {

// Command ids of the sheet's buttons.
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdHelp = 9, kIdDefault = 12321;

class CSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit CSetupPage(const QString& caption, QWidget* parent = nullptr);
    const QString& Caption() const { return m_caption; }
    bool IsInitialised() const { return m_initialised; }
    // Runs OnInitPage once, when the page is first shown.
    void EnsureInitialised();

    // Loads the page from the module's settings.
    virtual void OnInitPage() = 0;
    // Stores the page into the module's settings; false refuses (the sheet stays open).
    virtual bool OnApply() = 0;
    // Puts the page's controls to their defaults (nothing is stored).
    virtual void OnDefaults() = 0;

private:
    QString m_caption;
    bool m_initialised = false;
};

class CSetupSheet : public QDialog {
    Q_OBJECT
public:
    explicit CSetupSheet(const QString& caption, QWidget* parent = nullptr);
    // Adds a page in the module's order (the sheet owns it).
    void AddPage(CSetupPage* page);
    // The button texts (OK, Cancel, Help, Default).
    void SetButtonTexts(const QString& ok, const QString& cancel, const QString& help, const QString& defaults);
    void SetActivePage(int index);
    int ActiveIndex() const;
    CSetupPage* Page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    QPushButton* Button(int id) const;
    // Called with the index of every page that becomes the active one.
    void SetActivationHook(std::function<void(int)> hook) { m_activation = std::move(hook); }
    void SetHelpHandler(std::function<void()> help) { m_help = std::move(help); }

    // The buttons' commands (a click on the button runs the same).
    void OnOk();
    void OnDefault();
    void OnHelp();
    // Cancel, Escape and the close box: code 2.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Grows the shown sheet to what the page's controls need.
    void FitPage(int index);
    void Activated(int index);

    QTabWidget* m_tabs;
    std::vector<CSetupPage*> m_pages;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_helpButton;
    QPushButton* m_default;
    std::function<void(int)> m_activation;
    std::function<void()> m_help;
};

// The data-format page of a decoder's sheet: "Activate", the "Data:" label
// and the four number-base radio buttons (binary, decimal, hexadecimal,
// ASCII), enabled only while "Activate" is checked. The module's two settings
// come and go through the accessors.
struct DataFormatBinding {
    std::function<bool()> active;
    std::function<int()> base;
    std::function<void(bool active, int base)> store;
};
class CDataFormatPage : public CSetupPage {
    Q_OBJECT
public:
    // ids: "Activate", "Data:", the first radio button (the others follow).
    CDataFormatPage(const QString& caption, DataFormatBinding binding, int activateId, int labelId, int firstRadioId);
    void OnInitPage() override;
    bool OnApply() override;
    // "Activate" clear, hexadecimal, the radio buttons disabled.
    void OnDefaults() override;

private:
    void Enable();
    DataFormatBinding m_binding;
    QCheckBox* m_activate;
    QLabel* m_label;
    QRadioButton* m_base[4];
};

}  // namespace busui
