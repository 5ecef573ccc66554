// Progress codes of the capture thread: what pane 2 shows and what the
// progress bar does, including the loaded-project and compression cases.
#include <gtest/gtest.h>

#include "frame_strings.h"
#include "progress_display.h"
#include "status_progress.h"

using namespace velmora;

namespace {

// One expected outcome of ApplyProgressCode: a code and two document flags go in, the pane text
// and bar position come out. The position presumes a bar already stepped to 5, so 6 means the code
// stepped it, 5 that it was left alone and 0 that it was reset.
struct CodeCase {
    int code;
    bool loaded;
    bool compressed;
    const char* text;  // nullptr: pane 2 keeps its text
    int position;      // bar position after the code, from 5
};

class ProgressCodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are looked up among the registered strings, so this precedes any
        // check of them.
        RegisterFrameStrings();
        // Starting from 5 rather than 0 lets a test tell a reset bar from an untouched one.
        for (int i = 0; i < 5; ++i)
            progress.Step();
    }
    CStatusProgress progress;
};

} // namespace

TEST_F(ProgressCodes, CodeTable)
{
    const CodeCase cases[] = {
        {0, false, false, "End!", 0},
        {1, false, false, "   6 %", 6},
        {1, false, true, "Decompress", 6},
        {2, false, false, "Waiting.", 5},
        {3, false, false, "Waiting..", 5},
        {4, false, false, "Waiting...", 5},
        {5, false, false, "Reading", 5},
        {6, false, false, "Processing", 5},
        {7, false, false, "Bus Decoding", 5},
        {8, false, false, "Drawing", 5},
        {9, false, false, "Complete", 5},
        {10, false, false, "Opening", 5},
        {11, false, false, nullptr, 5},
        {12, false, false, nullptr, 5},
        {13, false, false, nullptr, 5},
        {-1, false, false, nullptr, 5},
        // While a loaded project is processed codes 1..9 show "Opening" and the bar stands still.
        {1, true, false, "Opening", 5},
        {5, true, false, "Opening", 5},
        {9, true, false, "Opening", 5},
        {0, true, false, "End!", 0},
        {11, true, false, nullptr, 5},
    };
    for (const CodeCase& c : cases) {
        // A fresh bar for each row, because codes 0 and 1 change the position and would shift the
        // rows after them.
        CStatusProgress p;
        for (int i = 0; i < 5; ++i)
            p.Step();
        ProgressDocState doc;
        doc.processingLoadedData = c.loaded;
        doc.compressionOn = c.compressed;
        // Fixed at 1 for the whole table, which matters only where compression is on: there code 1
        // reads "Decompress" instead of the percentage.
        doc.compressionType = 1;
        const ProgressOutcome out = ApplyProgressCode(c.code, doc, p);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " loaded " << c.loaded);
        if (c.text) {
            // Must come before the dereference below, which is undefined on an empty optional. A
            // failure here leaves the whole test, so later rows are not run.
            ASSERT_TRUE(out.paneText.has_value());
            EXPECT_EQ(*out.paneText, c.text);
        } else {
            EXPECT_FALSE(out.paneText.has_value());
        }
        EXPECT_EQ(p.GetPosition(), c.position);
    }
}

TEST_F(ProgressCodes, CompressionTypeTwoShowsTheCounter)
{
    ProgressDocState doc;
    doc.compressionOn = true;
    doc.compressionType = 2;
    // The fixture made five steps, so code 1 makes the sixth and the text reads 6 %.
    EXPECT_EQ(*ApplyProgressCode(1, doc, progress).paneText, "   6 %");
}

TEST_F(ProgressCodes, AutoSaveCodesActOnlyWithTheSwitchOn)
{
    ProgressDocState doc;
    ProgressOutcome out = ApplyProgressCode(12, doc, progress);
    EXPECT_FALSE(out.takeAutoSavePath);
    EXPECT_FALSE(out.refreshSamplingBoxes);
    // The same document is reused with only the switch changed. Code 11 then asks for the path
    // alone, code 12 for the path and the sampling boxes.
    doc.autoSaveOn = true;
    out = ApplyProgressCode(11, doc, progress);
    EXPECT_TRUE(out.takeAutoSavePath);
    EXPECT_FALSE(out.refreshSamplingBoxes);
    out = ApplyProgressCode(12, doc, progress);
    EXPECT_TRUE(out.takeAutoSavePath);
    EXPECT_TRUE(out.refreshSamplingBoxes);
}

TEST(StatusProgress, HundredStepsCountToNinetyNineThenReady)
{
    // This test does not use the fixture, so it registers the strings itself.
    RegisterFrameStrings();
    CStatusProgress p;
    EXPECT_EQ(p.GetText(), "   Ready !!!");
    ProgressDocState doc;
    for (int i = 1; i <= 99; ++i) {
        const ProgressOutcome out = ApplyProgressCode(1, doc, p);
        ASSERT_EQ(*out.paneText, "   " + std::to_string(i) + " %");
    }
    // The 100th step: the counter wraps to 0 while the bar stands at 100. The bar returns to 0
    // only on the 101st.
    EXPECT_EQ(*ApplyProgressCode(1, doc, p).paneText, "Ready!");
    EXPECT_EQ(p.GetCounter(), 0);
    EXPECT_EQ(p.GetPosition(), 100);
    ApplyProgressCode(1, doc, p);
    EXPECT_EQ(p.GetPosition(), 0) << "the bar starts over past its upper limit";
    EXPECT_EQ(*ApplyProgressCode(0, doc, p).paneText, "End!");
    EXPECT_EQ(p.GetCounter(), 0);
}
