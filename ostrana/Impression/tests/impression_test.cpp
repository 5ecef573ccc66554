// The print panel on the panel model with a fake print layer: the window choices, the
// printers, the report's attributes and pictures, and the retry with wider margins.
#include "ostrana/impression.h"

#include "ostrana/langue.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace ostrana {
namespace {

// Runs the print panel against recorders instead of a real printer and real dialogs. The fixture
// puts its window table, a FakeLayer and a capture function into the print environment; a test
// then opens windows by filling the table, creates the panel, ticks choices and commits Print.
// What reached the layer is read back from its lists of reports, printers, files and margins, and
// what reached the person from Dialogs. The orientation, printer and zoom settings are globals
// that outlive a panel, so SetUp resets them before each test.
class FakeLayer : public IPrintLayer {
public:
    void GetPrinters(std::string& d, std::vector<std::string>& n) override
    {
        d = defaultPrinter;
        n = names;
    }
    // Stores a copy of the report, because Print changes the margins of the same object between
    // attempts.
    int Print(const PrintReport& report, const std::string& printer, int copies) override
    {
        reports.push_back(report);
        printers.push_back(printer);
        margins.push_back(report.Number(kRaMarginLeft));
        EXPECT_EQ(copies, 1);
        if (results.empty())
            return 0;
        // The last result stays in the queue and repeats: {-4} fails without end, while {-4, -4,
        // 0} succeeds from the third call on. An empty queue means success.
        const int r = results.front();
        if (results.size() > 1)
            results.pop_front();
        return r;
    }
    // Goes through Print so that a file shares the scripted results and the recorded margins with
    // a printer. The entry Print added to printers is taken off again, which leaves that list to
    // real printer names.
    int PrintToFile(const PrintReport& report, const std::string& path) override
    {
        files.push_back(path);
        const int r = Print(report, "", 1);
        printers.pop_back();
        return r;
    }
    std::string ErrorString(int code) override { return code == -4 ? "Unknown automation error" : "other"; }
    std::vector<std::string> files;
    std::string defaultPrinter = "Office";
    // Two names differ only in case, which shows which of several matches the panel selects.
    std::vector<std::string> names = {"Lab", "office", "Office"};
    std::deque<int> results;
    std::vector<PrintReport> reports;
    std::vector<std::string> printers;
    std::vector<double> margins;
};

// Answers the panel's dialogs without showing them and keeps each message and file request for the
// test to read.
class Dialogs : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        asked.push_back(r.title + " / " + r.text);
        return 1;
    }
    bool SelectFile(const cvi::FileRequest& r, std::string& path) override
    {
        requests.push_back(r);
        // An empty answer plays the cancelled chooser.
        path = answer;
        return !answer.empty();
    }
    std::vector<cvi::FileRequest> requests;
    std::string answer;
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::vector<std::string> asked;
};

// Holds the objects that the environment and the dialog hook point to, so both have to be let go
// in TearDown before the fixture is destroyed.
class PrintPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        cvi::SetDialogs(&dialogs);
        LangueAppli = 0;
        ImprimZoom = 0;
        TypOrientation = 1;
        // With no name kept, CreatePanelPrint starts from the layer's default printer.
        NomPrinter[0] = 0;
        PrintEnvironment env;
        env.FenPrinc = fen;
        env.NomDuScope = "SCOPE box";
        env.layer = &layer;
        // Each window's picture is as wide as its panel number.
        env.CapturePanel = [this](int panel) {
            // Looks the handle up in the table to get back its number, so a picture of width 32
            // can only come from fen[32].
            for (int n = 0; n < 50; ++n)
                if (fen[n] == panel)
                    return QImage(n, 3, QImage::Format_RGB32);
            return QImage();
        };
        SetPrintEnvironment(env);
    }
    void TearDown() override
    {
        SetPrintEnvironment({});
        cvi::SetDialogs(nullptr);
        cvi::ResetModel();
        ImprimZoom = 0;
    }
    void OpenWindows(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            fen[n] = cvi::NewPanel(0, "window " + std::to_string(n), 0, 0, 100, 100);
    }
    // Installs the panel as a popup too, since closing it after a print or a cancel removes a
    // popup.
    int Create()
    {
        const int p = CreatePanelPrint();
        EXPECT_GT(p, 0);
        cvi::InstallPopup(p);
        return p;
    }
    // Sets the value directly, which also works on a dimmed choice; the tests use this to show
    // that such a tick is ignored.
    void Tick(int p, std::initializer_list<int> choices)
    {
        for (int k : choices)
            cvi::SetCtrlVal(p, kPrChoice1 + k - 1, 1);
    }
    bool Dimmed(int p, int k)
    {
        int d = 0;
        cvi::GetCtrlAttribute(p, kPrChoice1 + k - 1, cvi::ATTR_DIMMED, d);
        return d != 0;
    }
    // The panel numbers of the report's pictures, with "-" for each line break.
    static std::string Items(const PrintReport& report)
    {
        // Windows 4 and 32, each followed by its two line breaks, give " 4-- 32--".
        std::string out;
        for (const auto& item : report.items)
            out += item.image.isNull() ? std::string("-") : " " + std::to_string(item.image.width());
        return out;
    }
    int fen[50] = {};
    FakeLayer layer;
    Dialogs dialogs;
};

// The pictures follow the order of the choices, not of the panel numbers: XY (36) is choice 3 and
// comes before FFT (34), choice 4.
TEST_F(PrintPanel, FiveWindowsPrintInOrderEachFollowedByTwoLinesWithTheReportAttributes)
{
    OpenWindows({4, 7, 32, 34, 36, 19});
    const int p = Create();
    for (int k = 1; k <= 5; ++k)
        EXPECT_FALSE(Dimmed(p, k)) << k;
    Tick(p, {1, 2, 3, 4, 5});
    ASSERT_EQ(cvi::OperateCommit(p, kPrPrint), 0);
    ASSERT_EQ(layer.reports.size(), 1u);
    const PrintReport& r = layer.reports[0];
    EXPECT_EQ(Items(r), " 4-- 32-- 36-- 34-- 19--");
    // The fallback of -1 proves that 0 was really stored, since a missing attribute would
    // otherwise read the same as portrait.
    EXPECT_EQ(r.Number(kRaOrientation, -1), 0.0);  // portrait
    EXPECT_EQ(r.Number(kRaPictureLayout), 9.0);
    EXPECT_EQ(r.Number(kRaTextLayout), 2.0);
    for (int a : {4, 5, 6, 7})
        EXPECT_DOUBLE_EQ(r.Number(a), 1.3);
    // The placeholders arrive unreplaced: putting in the date and page numbers is the layer's
    // work.
    EXPECT_EQ(r.Text(kRaHeaderLeft), "<shortdate>");
    EXPECT_EQ(r.Text(kRaHeaderRight), "Ostrana v2.07 - SCOPE box");
    EXPECT_EQ(r.Text(kRaFooter), "<pagenofm>");
    EXPECT_EQ(layer.printers[0], "Office");
    EXPECT_TRUE(dialogs.asked.empty());
    // Closing has to clear the slot as well as discard the panel and take down the popup.
    EXPECT_EQ(fen[kPanelPrint], 0);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_TRUE(cvi::Popups().empty());
    EXPECT_EQ(cvi::GetWaitCursor(), 0);
}

TEST_F(PrintPanel, NothingChosenOrOnlyADimmedChoiceClosesThePanelWithoutPrinting)
{
    OpenWindows({4, 7, 32});
    // Nothing is ticked here, although the windows of choices 1 and 2 are open.
    int p = Create();
    cvi::OperateCommit(p, kPrPrint);
    EXPECT_TRUE(layer.reports.empty());
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_EQ(fen[kPanelPrint], 0);
    EXPECT_EQ(cvi::GetWaitCursor(), 0);

    // The XY window is not open: its choice stays dimmed and a tick there prints nothing.
    p = Create();
    EXPECT_TRUE(Dimmed(p, 3));
    Tick(p, {3});
    cvi::OperateCommit(p, kPrPrint);
    EXPECT_TRUE(layer.reports.empty());
    EXPECT_TRUE(dialogs.asked.empty());

    // A choice whose windows are all closed is left out of the report.
    p = Create();
    Tick(p, {1, 2});
    // Closed after the tick, with its old handle still in fen[32]. Print looks windows up only
    // when the button is pressed, and the existence check turns the stale handle into 0.
    cvi::DiscardPanel(fen[32]);
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(layer.reports.size(), 1u);
    EXPECT_EQ(Items(layer.reports[0]), " 4--");
}

// In the first case the analyser's trace window 33 is open too, but the recorder's panel 6 makes
// it 35. In the third both scope and recorder are open, and the scope is asked first.
TEST_F(PrintPanel, TheTraceWindowFollowsTheModeWhosePanelIsOpen)
{
    struct Case {
        std::vector<int> open;
        std::string items;
    };
    const Case cases[] = {
        {{4, 6, 35, 33}, " 35--"},
        {{4, 5, 33}, " 33--"},
        {{4, 7, 6, 32, 35}, " 32--"},
        {{4, 7, 35}, ""},  // the scope's own window is closed
    };
    for (const Case& c : cases) {
        // Panels and table are cleared together, so that no window of one case is open in the
        // next.
        cvi::ResetModel();
        std::fill(std::begin(fen), std::end(fen), 0);
        layer.reports.clear();
        for (int n : c.open)
            fen[n] = cvi::NewPanel(0, "w", 0, 0, 10, 10);
        const int p = Create();
        Tick(p, {2});
        cvi::OperateCommit(p, kPrPrint);
        // No report at all counts as an empty string, which is what the last case expects.
        EXPECT_EQ(layer.reports.empty() ? std::string() : Items(layer.reports[0]), c.items) << c.open.size();
    }
}

TEST_F(PrintPanel, FromAZoomWindowTheInformationPanelAndTheZoomWindowArePrinted)
{
    // The normal windows are open as well, so the result shows that zoom mode passes over 4 and
    // 32.
    OpenWindows({4, 7, 32, 34, 36, 19, 14, 15, 39, 40});
    ImprimZoom = 1;
    int p = Create();
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Capture: Print");
    // Dimmed although 36, 34 and 19 are open; the ticks set on them below must add nothing.
    for (int k = 3; k <= 5; ++k)
        EXPECT_TRUE(Dimmed(p, k)) << k;
    Tick(p, {1, 2, 3, 4, 5});
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(layer.reports.size(), 1u);
    EXPECT_EQ(Items(layer.reports[0]), " 15-- 40--");

    // Without the scope zoom window the recorder's are printed.
    cvi::DiscardPanel(fen[15]);
    cvi::DiscardPanel(fen[40]);
    p = Create();
    Tick(p, {1, 2});
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(layer.reports.size(), 2u);
    EXPECT_EQ(Items(layer.reports[1]), " 14-- 39--");
}

TEST_F(PrintPanel, PrintersListedTheSavedNameKeptAndTheListChoiceTaken)
{
    OpenWindows({4});
    int p = Create();
    std::string box;
    cvi::GetCtrlVal(p, kPrPrinterName, box);
    EXPECT_EQ(box, "Office");
    int count = 0, index = -1;
    cvi::GetNumListItems(p, kPrPrinterList, count);
    cvi::GetCtrlIndex(p, kPrPrinterList, index);
    EXPECT_EQ(count, 4);  // the system's three and the PDF file
    EXPECT_EQ(index, 2);  // the last name equal without regard to case
    // Changing the row sends the list's value event to Imprimer, which copies the label into the
    // name box.
    ASSERT_EQ(cvi::OperateSetIndex(p, kPrPrinterList, 0), 0);
    cvi::GetCtrlVal(p, kPrPrinterName, box);
    EXPECT_EQ(box, "Lab");
    cvi::SetCtrlVal(p, kPrOrientation, 0);
    Tick(p, {1});
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(layer.printers.size(), 1u);
    EXPECT_EQ(layer.printers[0], "Lab");
    EXPECT_EQ(layer.reports[0].Number(kRaOrientation), 1.0);  // landscape
    // Print wrote the switch back to the global, and that is where the next panel gets it from.
    EXPECT_EQ(TypOrientation, 0);

    // The next opening keeps the printer and the orientation.
    p = Create();
    int on = 1;
    cvi::GetCtrlVal(p, kPrOrientation, on);
    EXPECT_EQ(on, 0);
    cvi::GetCtrlVal(p, kPrPrinterName, box);
    EXPECT_EQ(box, "Lab");
    cvi::OperateCommit(p, kPrCancel);
    EXPECT_FALSE(cvi::PanelExists(p));

    // A saved printer the system does not know: kept in the box, the first of the list chosen.
    std::snprintf(NomPrinter, sizeof NomPrinter, "Gone");
    p = Create();
    cvi::GetCtrlVal(p, kPrPrinterName, box);
    cvi::GetCtrlIndex(p, kPrPrinterList, index);
    EXPECT_EQ(box, "Gone");
    EXPECT_EQ(index, 0);
    Tick(p, {1});
    cvi::OperateCommit(p, kPrPrint);
    EXPECT_EQ(layer.printers.back(), "Gone");
    cvi::RemovePopup(1);

}

TEST_F(PrintPanel, WithoutAPrinterThePdfEntryAsksForAFileAndPrintsIntoIt)
{
    // With neither a default nor a list of printers, the PDF entry becomes both the single row and
    // the name in the box.
    layer.names.clear();
    layer.defaultPrinter.clear();
    OpenWindows({4});
    int p = Create();
    int count = 0, index = -1;
    std::string box;
    cvi::GetNumListItems(p, kPrPrinterList, count);
    cvi::GetCtrlIndex(p, kPrPrinterList, index);
    cvi::GetCtrlVal(p, kPrPrinterName, box);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(box, kPdfPrinterName);

    // The file chooser cancelled: nothing printed, the panel stays for another try.
    Tick(p, {1});
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].mode, cvi::FILE_SAVE);
    EXPECT_EQ(dialogs.requests[0].defaultName, "Ostrana.pdf");
    EXPECT_FALSE(dialogs.requests[0].folder.empty());
    EXPECT_TRUE(layer.files.empty());
    EXPECT_TRUE(cvi::PanelExists(p));

    // A file named: the report goes into it, with the retry of a -4 as for a printer.
    dialogs.answer = "/tmp/reports/bench.pdf";
    // One failure and one success make two calls for the same path; the chooser is asked once,
    // before the first.
    layer.results = {-4, 0};
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(layer.files.size(), 2u);
    EXPECT_EQ(layer.files[1], "/tmp/reports/bench.pdf");
    EXPECT_TRUE(layer.printers.empty()) << "no printer was asked";
    EXPECT_FALSE(cvi::PanelExists(p));
    // The next time the chooser starts in that folder.
    p = Create();
    Tick(p, {1});
    // The chooser is cancelled this time, as only the folder it was offered is of interest.
    dialogs.answer.clear();
    cvi::OperateCommit(p, kPrPrint);
    EXPECT_EQ(dialogs.requests.back().folder, "/tmp/reports");
}

TEST_F(PrintPanel, MinusFourIsRetriedWithWiderMarginsNineTimesThenOneMessage)
{
    OpenWindows({4});
    // A single -4 repeats for as long as the panel asks, so the margin limit is what ends the
    // attempts.
    layer.results = {-4};
    int p = Create();
    Tick(p, {1});
    cvi::OperateCommit(p, kPrPrint);
    // The margins run 1.3, 1.5 and so on up to 2.9; the next, 3.1, is over the limit and is not
    // tried.
    ASSERT_EQ(layer.margins.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(layer.margins[i], 1.3 + 0.2 * double(i), 1e-9);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "ERROR Impression / -4 : Unknown automation error");
    EXPECT_FALSE(cvi::PanelExists(p));

    // A success at the third attempt: no message; the next print starts at 1.3 again.
    layer.results = {-4, -4, 0};
    layer.margins.clear();
    dialogs.asked.clear();
    p = Create();
    Tick(p, {1});
    cvi::OperateCommit(p, kPrPrint);
    EXPECT_EQ(layer.margins.size(), 3u);
    EXPECT_TRUE(dialogs.asked.empty());
    // Any code other than -4 is final: one attempt at the starting margin, then the message.
    layer.results = {-7};
    layer.margins.clear();
    p = Create();
    Tick(p, {1});
    cvi::OperateCommit(p, kPrPrint);
    ASSERT_EQ(layer.margins.size(), 1u);
    EXPECT_DOUBLE_EQ(layer.margins[0], 1.3);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "ERROR Impression / -7 : other");
}

TEST_F(PrintPanel, ReportTextsAndRelabelling)
{
    // ReportText fills in whichever placeholder it finds and leaves a text without one unchanged.
    EXPECT_EQ(ReportText("<pagenofm>", 2, 3, "05/03/2009"), "page 2 of 3");
    EXPECT_EQ(ReportText("<shortdate> x", 1, 1, "05/03/2009"), "05/03/2009 x");
    EXPECT_EQ(ReportText("Ostrana v2.07 - A", 1, 1, "d"), "Ostrana v2.07 - A");
    // Set before the panel is created, because the labels are chosen while CreatePanelPrint runs.
    LangueAppli = 1;
    const int p = Create();
    std::string text;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, text);
    EXPECT_EQ(text, "Impression");
    cvi::GetCtrlAttribute(p, kPrCancel, cvi::ATTR_LABEL_TEXT, text);
    EXPECT_EQ(text, "__Annuler");
    cvi::GetCtrlAttribute(p, kPrChoice1 + 1, cvi::ATTR_LABEL_TEXT, text);
    EXPECT_EQ(text, "Waveform panel");
    cvi::GetCtrlVal(p, kPrLandscape, text);
    EXPECT_EQ(text, "Landscape");
    LangueAppli = 0;
}

} // namespace
} // namespace ostrana
