// A print into a PDF file as an ordinary user: where the file cannot be replaced (a link in a
// folder of another user, a read-only PDF) nothing is written, not even through the link, and the
// print fails with its message; a PDF the user may write is printed whole.
#include "print_job.h"

#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "platform/message_box.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace velmora;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A picture whose PDF is far larger than a few kilobytes (noise does not compress).
QImage Noise()
{
    QImage image(256, 256, QImage::Format_RGB32);
    unsigned seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, seed >> 8);
        }
    return image;
}

// One page printed as the print commands do: the guard around the painter, then its commit.
bool PrintInto(const fs::path& file, QString& nameAfter, const QImage* picture = nullptr)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    bool ok = false;
    {
        CPrintFileGuard guard(printer);
        QPainter painter;
        if (painter.begin(&printer)) {
            painter.drawText(100, 100, "page");
            if (picture)
                painter.drawImage(QRect(100, 200, 2000, 2000), *picture);
            painter.end();
            ok = guard.Commit();
        }
    }
    nameAfter = printer.outputFileName();
    return ok;
}

}  // namespace

TEST(PrintFileGuard, APdfThatCannotBeReplacedIsNotWrittenAndSaysSo)
{
    velmora_test::CRefusedPrintTargets t;
    ASSERT_TRUE(t.Make("print_file_guard", "print.pdf", "an older print"));

    std::vector<std::string> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&boxes](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    struct Case {
        const char* name;
        fs::path file;
        bool printed;
    };
    const Case cases[] = {
        {"a link in another user's folder", t.link, false},
        {"a read-only PDF", t.readOnly, false},
        {"a new PDF in the user's folder", t.own / "new.pdf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QString nameAfter;
        bool printed = false;
        {
            velmora_test::CAsOrdinaryUser user;
            ASSERT_TRUE(user.Ok());
            printed = PrintInto(c.file, nameAfter);
        }
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(boxes, c.printed ? std::vector<std::string>{} : std::vector<std::string>{"Command failed."});
        EXPECT_EQ(nameAfter.toStdString(), c.file.string());  // the printer keeps the chosen name
        if (c.printed) {
            EXPECT_EQ(Read(c.file).substr(0, 4), "%PDF");
        }
    }
    plat::SetMessageBoxHandler(previous);
    EXPECT_EQ(Read(t.victim), "the user's own file");
    EXPECT_EQ(Read(t.readOnly), "an older print");
    EXPECT_TRUE(fs::is_symlink(t.link));
    EXPECT_EQ(std::distance(fs::directory_iterator(t.own), fs::directory_iterator()), 3);
}

// A print whose bytes do not all reach the disk (a file size limit, as a full disk would) keeps
// the older PDF, the same file with the same bytes, leaves no file of its own and says so; the
// same print without the limit is written whole.
TEST(PrintFileGuard, APrintCutShortByTheDiskKeepsTheOlderPdfAndSaysSo)
{
    const fs::path folder = velmora_test::MakeOrdinaryUserFolder("print_cut_short");
    ASSERT_FALSE(folder.empty());
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(folder / "wave.pdf", "%PDF an older print");
    std::vector<std::string> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&boxes](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    const QImage picture = Noise();
    QString nameAfter;
    bool printed = true;
    {
        velmora_test::FileSizeLimit limit(20 * 1024);
        printed = PrintInto(older.Path(), nameAfter, &picture);
    }
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes, std::vector<std::string>{"Command failed."});
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"wave.pdf"});
    EXPECT_EQ(nameAfter.toStdString(), older.Path().string());

    boxes.clear();
    ASSERT_TRUE(PrintInto(older.Path(), nameAfter, &picture));
    EXPECT_TRUE(boxes.empty());
    const std::string whole = velmora_test::KeptFile::Read(older.Path());
    EXPECT_GT(whole.size(), 20u * 1024u);
    EXPECT_EQ(whole.substr(0, 4), "%PDF");
    EXPECT_NE(whole.find("%%EOF", whole.size() - 16), std::string::npos);
    EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"wave.pdf"});
    plat::SetMessageBoxHandler(previous);
    fs::remove_all(folder);
}
