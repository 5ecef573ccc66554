// A printed PDF page read back for the print tests: its words with their boxes (poppler's
// pdftotext -bbox, in points), a text found among them, and the pixels of a rasterised page.
#pragma once
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace printtest {

// One word of a page as pdftotext -bbox gives it (points).
struct PdfWord {
    double x0, y0, x1, y1;
    std::string text;
};

struct PdfPageWords {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};

// The words of every page of a PDF file; none when pdftotext is missing or fails.
inline std::vector<PdfPageWords> PdfWords(const QString& file)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", file, "-"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const std::string html = p.readAllStandardOutput().toStdString();
    auto number = [&](size_t from, const char* key) {
        const size_t at = html.find(std::string(key) + "=\"", from);
        return at == std::string::npos ? 0.0 : std::stod(html.substr(at + std::strlen(key) + 2));
    };
    std::vector<PdfPageWords> pages;
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html.compare(at, 6, "<page ") == 0) {
            pages.push_back({number(at, "width"), number(at, "height"), {}});
        } else if (html.compare(at, 6, "<word ") == 0 && !pages.empty()) {
            const size_t open = html.find('>', at), close = html.find("</word>", at);
            pages.back().words.push_back({number(at, "xMin"), number(at, "yMin"), number(at, "xMax"),
                                          number(at, "yMax"), html.substr(open + 1, close - open - 1)});
        }
    }
    return pages;
}

// The words of a page that spell text (split at its blanks) one after another: the first and
// the last of them, or nulls.
inline std::pair<const PdfWord*, const PdfWord*> FindPrintedText(const PdfPageWords& page, const std::string& text)
{
    std::vector<std::string> parts;
    for (size_t from = 0; from <= text.size();) {
        const size_t blank = std::min(text.find(' ', from), text.size());
        if (blank > from)
            parts.push_back(text.substr(from, blank - from));
        from = blank + 1;
    }
    for (size_t i = 0; !parts.empty() && i + parts.size() <= page.words.size(); ++i) {
        size_t n = 0;
        while (n < parts.size() && page.words[i + n].text == parts[n])
            ++n;
        if (n == parts.size())
            return {&page.words[i], &page.words[i + parts.size() - 1]};
    }
    return {nullptr, nullptr};
}

// Pixels of an image in a rectangle (clipped to the image): how many are dark (below 100 in
// every channel) and how many are not white (below 230 in some channel).
struct PixelCount {
    int dark = 0, notWhite = 0;
};
inline PixelCount CountPixels(const QImage& img, QRect r)
{
    PixelCount c;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb v = img.pixel(x, y);
            c.dark += qRed(v) < 100 && qGreen(v) < 100 && qBlue(v) < 100;
            c.notWhite += qRed(v) < 230 || qGreen(v) < 230 || qBlue(v) < 230;
        }
    return c;
}

}  // namespace printtest
