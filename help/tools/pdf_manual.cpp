// Renders an HTML manual into PDF files with Qt's own text layout, so no other tool is needed:
//     velmora-pdf-manual <source.htm> <out.pdf> [<out.pdf> ...]
// It needs no display (it runs on the offscreen platform); images are found beside the source.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source.htm> <out.pdf>...\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(source.readAll());
    for (int i = 2; i < argc; ++i) {
        {
            QPdfWriter writer(QString::fromLocal8Bit(argv[i]));
            writer.setTitle(QStringLiteral("Ostrana"));
            writer.setCreator(QStringLiteral("Ostrana"));
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
            writer.setResolution(300);
            QTextDocument document;
            document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(source).absolutePath() + "/"));
            document.setHtml(text);
            document.print(&writer);
        }  // the writer completes the file when it goes
        if (!QFileInfo(QString::fromLocal8Bit(argv[i])).size()) {
            std::fprintf(stderr, "nothing written to %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
