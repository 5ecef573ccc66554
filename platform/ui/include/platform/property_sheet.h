// The host's property sheet: pages made when first shown (each then carries
// its initialised flag), OK, Cancel, Help and the apply button relabelled
// "Default", always enabled, which resets the active page; a start page by
// index; the close box and Escape read as Cancel.
#pragma once
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>
#include <vector>

class QTabWidget;

namespace plat {

// The ids of the sheet's buttons (also their object names).
inline constexpr int kSheetOkId = 1, kSheetCancelId = 2, kSheetHelpId = 9, kSheetApplyId = 12321;

// (no meta-object of its own: the pages and sheets built on it declare theirs)
class CPropertyPage : public QWidget {
public:
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    // True once the page was shown in this run of its sheet.
    bool IsInitialised() const { return m_initialised; }
    // Makes the page (OnInitDialog) the first time it is shown.
    void EnsureCreated();

protected:
    // Builds the page's controls and fills them; runs once.
    virtual void OnInitDialog() = 0;

public:
    // The sheet's Default button while this page is active.
    virtual void OnDefault() {}
    // OK of the sheet, for a page that was shown: takes the controls' values into the page.
    virtual void OnOK() {}

private:
    QString m_caption;
    bool m_initialised = false;
};

class CPropertySheet : public QDialog {
public:
    // The sheet opens on the page of that index.
    CPropertySheet(const QString& caption, QWidget* parent = nullptr, int startPage = 0);
    // Adds a page after the others; the sheet does not own it when it has another parent.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    // Chooses the active page (before the run: the start page).
    void SetActivePage(int index);
    int GetActiveIndex() const;
    // The button of an id above, null for others.
    QPushButton* Button(int id) const;
    void SetButtonTexts(const QString& ok, const QString& cancel, const QString& help, const QString& apply);
    void SetHelpHandler(std::function<void()> help) { m_help = std::move(help); }

    // The buttons' work (a click runs the same).
    virtual void OnOK();
    virtual void OnApplyButton();
    virtual void OnHelp();
    // Cancel, Escape and the close box: IDCANCEL.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Activated(int index);
    // Grows the shown sheet to what the page's controls need.
    void FitPage(QWidget* page);

    QTabWidget* m_tabs;
    std::vector<CPropertyPage*> m_pages;
    int m_startPage;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
    QPushButton* m_helpButton;
    std::function<void()> m_help;
};

}  // namespace plat
