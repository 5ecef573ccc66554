// A print into a PDF file as an ordinary user: where the file cannot be replaced (a link in a
// folder of another user, a read-only PDF) nothing is written, not even through the link, and the
// print fails with its message; a PDF the user may write is printed whole.
#include "print_job.h"

#include "ordinary_user.h"
#include "platform/message_box.h"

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

// One page printed as the print commands do: the guard around the painter, then its commit.
bool PrintInto(const fs::path& file, QString& nameAfter)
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
