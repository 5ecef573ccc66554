#include "print_job.h"

#include "platform/safe_file.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTransform>

#include <utility>

namespace velmora {

CPrintFileGuard::CPrintFileGuard(QPrinter& printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_name = printer.outputFileName();
    auto file = std::make_unique<plat::CSafeFile>(m_name.toStdString());
    if (!file->Open())
        return;  // the printer then fails to open the file as it would have
    printer.setOutputFileName(QString::fromStdString(file->WritePath()));
    m_file = std::move(file);
}

CPrintFileGuard::~CPrintFileGuard()
{
    Restore();
}

void CPrintFileGuard::Restore()
{
    if (m_file)
        m_printer.setOutputFileName(m_name);
}

bool CPrintFileGuard::Commit()
{
    Restore();
    const bool ok = !m_file || m_file->Commit();
    m_file.reset();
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
