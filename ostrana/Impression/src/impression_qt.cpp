// The print layer on Qt PrintSupport: the system's printers by name, and a report laid out as
// pictures one under the other (at their screen size, smaller where the page needs it) with
// the header texts at the top of every page and the footer text at its bottom.
#include "ostrana/impression.h"
#include "platform/safe_file.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <algorithm>
#include <memory>

namespace ostrana {

namespace {

constexpr int kNoPrinter = -1;
constexpr int kCannotPrint = -2;
constexpr double kScreenDpi = 96.0;

struct Placed {
    int page = 0;
    QRectF rect;
    const QImage* image = nullptr;
};

std::string Replace(std::string text, const std::string& what, const std::string& by)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

} // namespace

std::string ReportText(const std::string& text, int page, int pages, const std::string& date)
{
    std::string out = Replace(text, kShortDate, date);
    return Replace(out, kPageNofM, "page " + std::to_string(page) + " of " + std::to_string(pages));
}

void QtPrintLayer::GetPrinters(std::string& defaultPrinter, std::vector<std::string>& names)
{
    defaultPrinter = QPrinterInfo::defaultPrinterName().toStdString();
    names.clear();
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
}

int QtPrintLayer::PrintToFile(const PrintReport& report, const std::string& path)
{
    const std::string kept = m_outputFile;
    m_outputFile = path;
    const int result = Print(report, kPdfPrinterName, 1);
    m_outputFile = kept;
    return result;
}

std::string QtPrintLayer::ErrorString(int code)
{
    switch (code) {
    case 0: return "No error";
    case kNoPrinter: return "The printer is not available";
    case kCannotPrint: return "The page could not be printed";
    case kPrintRetryError: return "Unknown automation error";
    default: return "Unknown error";
    }
}

int QtPrintLayer::Print(const PrintReport& report, const std::string& printerName, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    // A print into a file goes into a new file beside it that takes the name once complete.
    // The printer never says that a write failed: it writes through an inlet that does.
    std::unique_ptr<plat::CSafeFile> pdf;
    std::unique_ptr<plat::CSafeFileInlet> inlet;
    if (!m_outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdf = std::make_unique<plat::CSafeFile>(m_outputFile);
        // Never the name itself where that file cannot be made: a link there would be followed.
        if (!pdf->Open())
            return kCannotPrint;
        inlet = std::make_unique<plat::CSafeFileInlet>(*pdf);
        if (!inlet->Open())
            return kCannotPrint;
        printer.setOutputFileName(QString::fromStdString(inlet->Path()));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
        if (printerName.empty() || info.isNull())
            return kNoPrinter;
        printer.setPrinterName(info.printerName());
        if (!printer.isValid())
            return kNoPrinter;
    }
    printer.setCopyCount(std::max(copies, 1));
    printer.setPageOrientation(report.Number(kRaOrientation) != 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QMarginsF margins(report.Number(kRaMarginLeft, kPrintMargin) * 10, report.Number(kRaMarginTop, kPrintMargin) * 10,
                            report.Number(kRaMarginRight, kPrintMargin) * 10,
                            report.Number(kRaMarginBottom, kPrintMargin) * 10);
    // Margins the printer cannot take are retried wider by the caller.
    if (!printer.setPageMargins(margins, QPageLayout::Millimeter))
        return kPrintRetryError;

    QPainter painter;
    if (!painter.begin(&printer))
        return kCannotPrint;
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, paper.width(), paper.height());
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    const double line = QFontMetricsF(font, &printer).height();
    const QRectF content(area.left(), area.top() + 2 * line, area.width(), area.height() - 4 * line);
    if (content.height() <= 0 || content.width() <= 0) {
        painter.end();
        return kPrintRetryError;
    }

    // Layout first, so that every page knows how many there are.
    std::vector<Placed> placed;
    int page = 1;
    double y = content.top();
    const double scale = printer.resolution() / kScreenDpi;
    for (const PrintReport::Item& item : report.items) {
        if (item.image.isNull()) {
            y += line;
            continue;
        }
        double w = item.image.width() * scale, h = item.image.height() * scale;
        const double fit = std::min({1.0, content.width() / w, content.height() / h});
        w *= fit;
        h *= fit;
        if (y + h > content.bottom() && y > content.top()) {
            ++page;
            y = content.top();
        }
        placed.push_back({page, QRectF(content.left(), y, w, h), &item.image});
        y += h;
    }
    const int pages = page;
    const std::string date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    std::size_t next = 0;
    for (int p = 1; p <= pages; ++p) {
        if (p > 1 && !printer.newPage()) {
            painter.end();
            return kCannotPrint;
        }
        const QRectF header(area.left(), area.top(), area.width(), line);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(ReportText(report.Text(kRaHeaderLeft), p, pages, date)));
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(ReportText(report.Text(kRaHeaderRight), p, pages, date)));
        const QRectF footer(area.left(), area.bottom() - line, area.width(), line);
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                         QString::fromStdString(ReportText(report.Text(kRaFooter), p, pages, date)));
        for (; next < placed.size() && placed[next].page == p; ++next)
            painter.drawImage(placed[next].rect, *placed[next].image);
    }
    if (!painter.end())
        return kCannotPrint;
    return !pdf || (inlet->End() && pdf->Commit()) ? 0 : kCannotPrint;
}

} // namespace ostrana
