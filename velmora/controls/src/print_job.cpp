#include "print_job.h"

#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "platform/safe_file.h"
#include "platform/string_table.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTransform>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr unsigned kCommandFailedId = 61705;
// A name no file can be made under (a path below a device): the printer fails to open it and
// writes nothing, where the chosen name could reach through a link.
constexpr const char* kUnwritableName = "/dev/null/print";

}  // namespace

void ReportPrintCommandFailed()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const plat::StringEntry entry{kCommandFailedId, "Command failed.", nullptr, nullptr};
        const std::vector<unsigned> known = plat::StringTable::Instance().RegisteredIds();
        if (std::find(known.begin(), known.end(), kCommandFailedId) == known.end())
            plat::StringTable::Instance().Register(&entry, 1);
    });
    plat::MessageBox(plat::LoadString(kCommandFailedId), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
}

CPrintFileGuard::CPrintFileGuard(QPrinter& printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_name = printer.outputFileName();
    auto file = std::make_unique<plat::CSafeFile>(m_name.toStdString());
    // The printer writes through an inlet: it never says that a write failed, the inlet does.
    auto inlet = file->Open() ? std::make_unique<plat::CSafeFileInlet>(*file) : nullptr;
    if (!inlet || !inlet->Open()) {
        // Never the chosen name itself: the print fails, writes nothing and says so.
        m_failed = true;
        printer.setOutputFileName(QString::fromLatin1(kUnwritableName));
        return;
    }
    printer.setOutputFileName(QString::fromStdString(inlet->Path()));
    m_file = std::move(file);
    m_inlet = std::move(inlet);
}

CPrintFileGuard::~CPrintFileGuard()
{
    Restore();
    m_inlet.reset();
    if (m_failed && !m_reported)
        ReportPrintCommandFailed();
}

void CPrintFileGuard::Restore()
{
    if (m_file || m_failed)
        m_printer.setOutputFileName(m_name);
}

bool CPrintFileGuard::Commit(bool printed)
{
    Restore();
    // Every byte the printer wrote must have reached the file, else the older file stays.
    const bool whole = !m_inlet || m_inlet->End();
    m_inlet.reset();
    bool ok = printed && !m_failed && whole && (!m_file || m_file->Commit());
    m_file.reset();
    if (!ok && !m_reported) {
        m_failed = true;
        m_reported = true;
        ReportPrintCommandFailed();
    }
    return ok;
}

namespace {

PrintDialogHook& DialogHook()
{
    static PrintDialogHook hook;
    return hook;
}

PrintPreviewHook& PreviewHook()
{
    static PrintPreviewHook hook;
    return hook;
}

}  // namespace

bool ExecPrintDialog(QPrintDialog& dlg)
{
    plat::FollowNumberRuleInside(dlg);  // its pages and copies
    if (DialogHook())
        return DialogHook()(dlg);
    return dlg.exec() == QDialog::Accepted;
}

void SetPrintDialogHook(PrintDialogHook hook)
{
    DialogHook() = std::move(hook);
}

void ExecPrintPreview(QPrintPreviewDialog& preview)
{
    // Its zoom (a list box's edit) and its page number; the page number's validator comes with
    // the pages, once the preview shows.
    for (QLineEdit* edit : preview.findChildren<QLineEdit*>())
        plat::FollowNumberRule(edit, qobject_cast<QComboBox*>(edit->parentWidget()) ? plat::NumberKind::Decimal
                                                                                    : plat::NumberKind::Whole);
    if (PreviewHook())
        PreviewHook()(preview);
    else
        preview.exec();
}

void SetPrintPreviewHook(PrintPreviewHook hook)
{
    PreviewHook() = std::move(hook);
}

PrintPageDevice DescribePrintDevice(QPainter& painter)
{
    PrintPageDevice d;
    QPaintDevice* device = painter.device();
    if (!device)
        return d;
    d.dpiX = device->logicalDpiX();
    d.dpiY = device->logicalDpiY();
    d.width = device->width();
    d.height = device->height();
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device))
        d.landscape = paged->pageLayout().orientation() == QPageLayout::Landscape;
    return d;
}

void SetPageViewport(QPainter& painter, const PrintPageDevice& device, int unitsX, int unitsY, int x, int y)
{
    painter.setWorldTransform(QTransform(static_cast<double>(device.dpiX) / unitsX, 0, 0,
                                         static_cast<double>(device.dpiY) / unitsY, x, y));
}

std::string PrintTitle(const QWidget* pane, const std::string& pathName)
{
    for (const QWidget* w = pane; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && !sub->windowTitle().isEmpty())
            return sub->windowTitle().remove(QStringLiteral("[*]")).toStdString();
    if (!pathName.empty())
        return QFileInfo(QString::fromStdString(pathName)).fileName().toStdString();
    return "Untitled";
}

}  // namespace velmora
