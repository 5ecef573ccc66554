#include "print_dialog_cus.h"

#include "print_job.h"

#include <QAbstractButton>
#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>

#include <utility>

namespace velmora {

namespace {

// Qt's dialog has no accessors for these widgets, so they are looked up by object name. The result
// is null when the dialog has no such widget, and callers have to test it.
template <class T>
T* Child(QPrintDialog& dlg, const char* name)
{
    return dlg.findChild<T*>(QString::fromLatin1(name));
}

// The dialog's range buttons as this class sets them once the dialog has laid out its widgets.
class CPrintDialogCus : public QPrintDialog {
public:
    CPrintDialogCus(QPrinter* printer, QWidget* parent, PrintRangeState state)
        : QPrintDialog(printer, parent), m_state(std::move(state))
    {
    }

    void setVisible(bool visible) override
    {
        // The base call goes first so that Adjust has the last word on the widgets.
        QPrintDialog::setVisible(visible);
        if (visible)
            Adjust();
    }

    // Writes the opening state from m_state into the widgets. It runs from DoModal and again at
    // each show, so anything typed before a new show is replaced.
    void Adjust()
    {
        auto* all = Child<QAbstractButton>(*this, "printAll");
        auto* pages = Child<QAbstractButton>(*this, "printRange");
        auto* current = Child<QAbstractButton>(*this, "printCurrentPage");
        if (current) {
            current->setText(QString::fromStdString(CurrentPageLabel(QLocale::system())));
            current->setEnabled(m_state.currentEnabled);
        }
        if (all)
            all->setEnabled(m_state.allEnabled);
        if (pages)
            pages->setEnabled(m_state.pagesEnabled);
        QAbstractButton* checked = m_state.checked == kPrintPageRange    ? pages
                                   : m_state.checked == kPrintCurrentPage ? current
                                                                          : all;
        if (checked)
            checked->setChecked(true);
        if (auto* from = Child<QSpinBox>(*this, "from"))
            from->setValue(m_state.fromPage);
        if (auto* to = Child<QSpinBox>(*this, "to"))
            to->setValue(m_state.toPage);
        if (auto* copies = Child<QSpinBox>(*this, "copies"))
            copies->setValue(m_state.copies);
    }

    // The range choice, pages and copies the widgets show (OK and Cancel alike).
    void Read(int& checked, int& from, int& to, int& copies) const
    {
        auto* self = const_cast<CPrintDialogCus*>(this);
        auto* pages = Child<QAbstractButton>(*self, "printRange");
        auto* current = Child<QAbstractButton>(*self, "printCurrentPage");
        // With neither button checked or found, the answer is all pages; missing spin boxes give
        // back the opening values below.
        checked = pages && pages->isChecked()       ? kPrintPageRange
                  : current && current->isChecked() ? kPrintCurrentPage
                                                    : kPrintAllPages;
        auto* f = Child<QSpinBox>(*self, "from");
        auto* t = Child<QSpinBox>(*self, "to");
        auto* c = Child<QSpinBox>(*self, "copies");
        from = f ? f->value() : m_state.fromPage;
        to = t ? t->value() : m_state.toPage;
        copies = c ? c->value() : m_state.copies;
    }

private:
    PrintRangeState m_state;
};

// Counterpart of ApplyPrinterSettings, with the same coding: orientation 1 is landscape, 0
// portrait, and the paper size is a QPageSize id.
void TakePrinterSettings(CPrintSettings& saved, const QPrinter& printer)
{
    saved.printerName = printer.printerName().toStdString();
    saved.outputFile = printer.outputFileName().toStdString();
    saved.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    saved.paperSize = static_cast<int>(printer.pageLayout().pageSize().id());
}

}  // namespace

void ApplyPrinterSettings(const CPrintSettings& saved, QPrinter& printer)
{
    if (!saved.printerName.empty())
        printer.setPrinterName(QString::fromStdString(saved.printerName));
    // Set even when empty, because an empty name turns Qt's printing to a file off.
    printer.setOutputFileName(QString::fromStdString(saved.outputFile));
    printer.setPageOrientation(saved.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The range test keeps the cast within Qt's page size ids; otherwise the printer keeps its
    // paper.
    if (saved.paperSize >= 0 && saved.paperSize <= QPageSize::LastPageSize)
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(saved.paperSize)));
}

PrintRangeState OpenPrintRange(CPrintSettings& saved, int minPage, int maxPage, int fromPage, int toPage,
                               int copies)
{
    PrintRangeState s;
    saved.used = true;
    s.fromPage = saved.fromPage != 0 && saved.fromPage > minPage ? saved.fromPage : fromPage;
    s.toPage = saved.toPage != 0 && saved.toPage < maxPage ? saved.toPage : toPage;
    s.copies = saved.copies > 0 && saved.copies != copies ? saved.copies : copies;
    if (maxPage == 1) {
        s.allEnabled = s.pagesEnabled = false;
        s.currentEnabled = true;
        s.checked = kPrintCurrentPage;
        return s;
    }
    const int choice = saved.dialogRange >= 0 ? saved.dialogRange : saved.range;
    s.checked = choice == kPrintPageRange || choice == kPrintCurrentPage ? choice : kPrintAllPages;
    return s;
}

void StorePrintRange(CPrintSettings& saved, int checked, int typedFrom, int typedTo, int copies, int minPage,
                     int maxPage, bool accepted)
{
    saved.dialogRange = checked;
    if (accepted)
        saved.range = checked;
    if (checked == kPrintPageRange) {
        saved.fromPage = typedFrom;
        saved.toPage = typedTo;
    } else {
        saved.fromPage = minPage;
        saved.toPage = maxPage;
    }
    saved.copies = copies;
}

std::string CurrentPageLabel(const QLocale& system)
{
    if (system.language() == QLocale::Chinese) {
        if (system.script() == QLocale::SimplifiedChineseScript)
            return "目前页面";
        if (system.script() == QLocale::TraditionalChineseScript)
            return "目前頁面";
    }
    return "Current Page";
}

// The lambda holds this object's address, so the object has to outlive the preview's use of the
// button. The actions are matched by their text, translated in Qt's own context for the dialog.
CPreviewPrintButton::CPreviewPrintButton(QPrintPreviewDialog& preview)
{
    const QString print = QPrintPreviewDialog::tr("Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != print)
            continue;
        // Drops Qt's own handler; otherwise its print dialog would open as well.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, &preview, [this, &preview] {
            m_pressed = true;
            preview.accept();
        });
    }
}

CDlgPrintCus::CDlgPrintCus(bool printSetupOnly, CPrintSettings& settings, unsigned flags, QWidget* parent)
    : m_settings(settings), m_setupOnly(printSetupOnly), m_flags(flags), m_parent(parent)
{
}

bool CDlgPrintCus::DoModal(QPrinter& printer)
{
    // The printer starts from the settings the last dialog of the document closed with.
    if (m_settings.used)
        ApplyPrinterSettings(m_settings, printer);
    const PrintRangeState state = OpenPrintRange(m_settings, m_minPage, m_maxPage, m_minPage, m_maxPage,
                                                 printer.copyCount());
    CPrintDialogCus dlg(&printer, m_parent, state);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange |
                                                       QAbstractPrintDialog::PrintCurrentPage |
                                                       QAbstractPrintDialog::PrintShowPageSize;
    // The PDF output is this system's print-to-file; it stays offered (without it a machine with no
    // printer could not print at all).
    options |= QAbstractPrintDialog::PrintToFile;
    if (m_flags & kPdUseDevModeCopiesAndCollate)
        options |= QAbstractPrintDialog::PrintCollateCopies;
    dlg.setOptions(options);
    dlg.setMinMax(m_minPage, m_maxPage);
    printer.setFromTo(state.fromPage, state.toPage);
    printer.setCopyCount(state.copies);
    printer.setPrintRange(state.checked == kPrintPageRange    ? QPrinter::PageRange
                          : state.checked == kPrintCurrentPage ? QPrinter::CurrentPage
                                                               : QPrinter::AllPages);
    dlg.Adjust();
    const bool ok = ExecPrintDialog(dlg);
    int checked = kPrintAllPages, from = 1, to = 1, copies = 1;
    dlg.Read(checked, from, to, copies);
    StorePrintRange(m_settings, checked, from, to, copies, m_minPage, m_maxPage, ok);
    m_fromPage = m_settings.fromPage;
    m_toPage = m_settings.toPage;
    m_copies = m_settings.copies;
    TakePrinterSettings(m_settings, printer);
    if (!ok)
        return false;
    m_printSelection = checked == kPrintCurrentPage;
    if (m_printSelection)
        m_maxPage = 1;
    printer.setCopyCount(m_copies);
    printer.setFromTo(checked == kPrintPageRange ? m_fromPage : 0, checked == kPrintPageRange ? m_toPage : 0);
    printer.setPrintRange(checked == kPrintPageRange    ? QPrinter::PageRange
                          : checked == kPrintCurrentPage ? QPrinter::CurrentPage
                                                         : QPrinter::AllPages);
    return true;
}

}  // namespace velmora
