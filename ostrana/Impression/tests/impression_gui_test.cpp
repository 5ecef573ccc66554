// The Qt print layer printing to a PDF file through the print panel's "PDF" entry, read back with pdftotext and pdfimages: the
// windows' pictures as the view shows them, the date, the title and the page numbers, the
// orientation, and an unknown printer refused.
#include "ostrana/impression.h"

#include "ostrana/langue.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include "modal_answer.h"

#include <QDate>
#include <QFileDialog>
#include <QLocale>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor_room.h"
#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"

namespace ostrana {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        out.append(buffer, n);
    return out;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("which pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no pdftotext";
        cvi::ResetModel();
        view = std::make_unique<cvi::View>();
        LangueAppli = 0;
        ImprimZoom = 0;
        TypOrientation = 1;
        NomPrinter[0] = 0;
        pdf = (fs::temp_directory_path() / ("ostrana_print_" + std::to_string(::getpid()) + ".pdf")).string();
        fs::remove(pdf);
        std::snprintf(NomPrinter, sizeof NomPrinter, "%s", kPdfPrinterName);
        PrintEnvironment env;
        env.FenPrinc = fen;
        env.NomDuScope = "SCOPE box";
        env.layer = &layer;
        env.CapturePanel = [this](int panel) {
            view->Sync();
            QWidget* w = view->PanelWidget(panel);
            return w ? w->grab().toImage() : QImage();
        };
        SetPrintEnvironment(env);
    }
    void TearDown() override
    {
        SetPrintEnvironment({});
        view.reset();
        cvi::ResetModel();
        fs::remove(pdf);
    }
    void Window(int number, int height, int width)
    {
        fen[number] = cvi::NewPanel(0, "window " + std::to_string(number), 0, 0, height, width);
        cvi::NewCtrl(fen[number], cvi::CtrlKind::TextMsg, 2, "", 10, 10);
        cvi::SetCtrlVal(fen[number], 2, std::string("Window ") + std::to_string(number));
        cvi::DisplayPanel(fen[number]);
    }
    void PrintChoices(std::initializer_list<int> choices, int orientation = 1)
    {
        const int p = CreatePanelPrint();
        ASSERT_GT(p, 0);
        cvi::InstallPopup(p);
        cvi::SetCtrlVal(p, kPrOrientation, orientation);
        for (int k : choices)
            cvi::SetCtrlVal(p, kPrChoice1 + k - 1, 1);
        // The "PDF" entry asks for the file to print into.
        auto chooser = velmora_test::AnswerModal<QFileDialog>([this](QFileDialog& dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            velmora_test::ChooseFile(dialog, QString::fromStdString(pdf));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        ASSERT_EQ(cvi::OperateCommit(p, kPrPrint), 0);
        ASSERT_TRUE(chooser.Answered());
        ASSERT_TRUE(fs::exists(pdf));
    }
    std::unique_ptr<cvi::View> view;
    QtPrintLayer layer;
    std::string pdf;
    int fen[50] = {};
};

TEST_F(PrintToPdf, PicturesDateTitleAndPageNumbersOnEveryPage)
{
    Window(4, 200, 300);
    Window(7, 10, 10);
    Window(32, 240, 400);
    Window(36, 120, 200);
    PrintChoices({1, 2, 3});
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_EQ(Count(text, "Ostrana v2.07 - SCOPE box"), 1) << text;
    EXPECT_EQ(Count(text, "page 1 of 1"), 1) << text;
    const std::string date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    EXPECT_EQ(Count(text, date), 1) << date << "\n" << text;
    EXPECT_EQ(Count(Shell("pdfimages -list '" + pdf + "'"), " image "), 3);
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
}

TEST_F(PrintToPdf, TallPicturesGoOnToNewPagesInLandscape)
{
    Window(4, 700, 500);
    Window(7, 10, 10);
    Window(32, 700, 500);
    PrintChoices({1, 2}, 0);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_EQ(Count(text, "page 1 of 2"), 1) << text;
    EXPECT_EQ(Count(text, "page 2 of 2"), 1) << text;
    EXPECT_EQ(Count(text, "Ostrana v2.07 - SCOPE box"), 2);
    double w = 0, h = 0;
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const auto at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
    EXPECT_GT(w, h);
}

TEST(QtPrintLayerPrinters, AnUnknownPrinterIsRefused)
{
    QtPrintLayer layer;
    PrintReport report;
    report.NewLine();
    const int rc = layer.Print(report, "no printer of this name", 1);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(layer.ErrorString(rc), "The printer is not available");
    EXPECT_EQ(layer.ErrorString(-4), "Unknown automation error");
}

// A print into a file named by a link someone put there replaces the link with the PDF: the
// file the link named stays as it was.
TEST(QtPrintLayerFiles, APrintIntoALinkReplacesTheLink)
{
    const fs::path folder = fs::temp_directory_path() / ("ostrana_print_link_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path victim = folder / "victim.txt";
    const fs::path link = folder / "report.pdf";
    std::ofstream(victim) << "the victim's own file";
    fs::create_symlink(victim, link);
    QtPrintLayer layer;
    PrintReport report;
    report.NewLine();
    EXPECT_EQ(layer.PrintToFile(report, link.string()), 0);
    std::ifstream back(victim);
    std::string kept((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the victim's own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    std::ifstream pdf(link, std::ios::binary);
    char head[5] = {};
    pdf.read(head, 4);
    EXPECT_STREQ(head, "%PDF");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"report.pdf", "victim.txt"}));  // no new file left
    fs::remove_all(folder);
}

// Printed by an ordinary user into a PDF that cannot be replaced: a link in a folder of another
// user's (which takes no new file from this user) and a read-only PDF of the user's own. The print
// fails with its message before anything is written: the file behind the link and the read-only
// PDF stay as they were.
TEST(QtPrintLayerFiles, APrintThatCannotReplaceItsFileWritesNothing)
{
    velmora_test::CRefusedPrintTargets t;
    ASSERT_TRUE(t.Make("ostrana_print_refused", "report.pdf", "an older report"));
    QtPrintLayer layer;
    PrintReport report;
    report.NewLine();
    int throughLink = 0;
    int overReadOnly = 0;
    {
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        throughLink = layer.PrintToFile(report, t.link.string());
        overReadOnly = layer.PrintToFile(report, t.readOnly.string());
    }
    EXPECT_EQ(layer.ErrorString(throughLink), "The page could not be printed");
    EXPECT_EQ(layer.ErrorString(overReadOnly), "The page could not be printed");
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(t.victim), "the user's own file");
    EXPECT_EQ(read(t.readOnly), "an older report");
    EXPECT_TRUE(fs::is_symlink(t.link));
    EXPECT_EQ(std::distance(fs::directory_iterator(t.own), fs::directory_iterator()), 2);
}

// A print of which not every byte reaches the disk (a file size limit, as a full disk would)
// fails and keeps the older PDF, the same file with the same bytes, with no file of its own left.
TEST(QtPrintLayerFiles, APrintCutShortByTheDiskKeepsTheOlderPdf)
{
    const fs::path folder = velmora_test::MakeOrdinaryUserFolder("ostrana_print_cut_short");
    ASSERT_FALSE(folder.empty());
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(folder / "report.pdf", "%PDF an older report");
    QImage noise(256, 256, QImage::Format_RGB32);
    unsigned seed = 777;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.setPixel(x, y, seed >> 8);
        }
    PrintReport report;
    report.AppendImage(noise);
    QtPrintLayer layer;
    int rc = 0;
    {
        velmora_test::FileSizeLimit limit(20 * 1024);
        rc = layer.PrintToFile(report, older.Path().string());
    }
    EXPECT_EQ(layer.ErrorString(rc), "The page could not be printed");
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"report.pdf"});
    // Without the limit the same print is written whole.
    EXPECT_EQ(layer.PrintToFile(report, older.Path().string()), 0);
    const std::string whole = velmora_test::KeptFile::Read(older.Path());
    EXPECT_GT(whole.size(), 20u * 1024u);
    EXPECT_NE(whole.find("%%EOF", whole.size() - 16), std::string::npos);
    fs::remove_all(folder);
}

// A print whose painter cannot begin (no descriptor left for the printer to open its way into
// the new file) fails with the print's error and keeps the older PDF.
TEST(QtPrintLayerFiles, APrintWhosePainterCannotBeginKeepsTheOlderPdf)
{
    const fs::path folder = velmora_test::MakeOrdinaryUserFolder("ostrana_print_no_begin");
    ASSERT_FALSE(folder.empty());
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(folder / "report.pdf", "%PDF an older report");
    PrintReport report;
    report.NewLine();
    QtPrintLayer layer;
    int rc = 0;
    {
        velmora_test::DescriptorRoom room(3);  // the new file and the pipe into it
        ASSERT_TRUE(room.Set());
        rc = layer.PrintToFile(report, older.Path().string());
    }
    EXPECT_EQ(layer.ErrorString(rc), "The page could not be printed");
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"report.pdf"});
    fs::remove_all(folder);
}

} // namespace
} // namespace ostrana
