// The capture header of a packet export: written only when asked, the CSV
// line of commas, and the delay and lengths as counts for format code 2 and
// as times for the other codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "doc_host.h"
#include "known_model_host.h"
#include "packet_export_thread.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        lines.push_back(l);
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct HeaderFixture : ::testing::Test {
    velmora_test::KnownModelHost host;
    std::unique_ptr<CVelmoraDoc> doc;
    PacketExportRequest request;
    void SetUp() override
    {
        SetDocumentHost(&host);
        doc = std::make_unique<CVelmoraDoc>();
        for (const char* name : {"A0", "A1", "A2"})
            doc->InsertViewItem(doc->GetViewItemCount(), std::make_unique<CViewItem>(name));
        doc->GetParam().SetTriggerDelay(250);
        request.doc = doc.get();
        request.busOutput = 1;
        request.sampleCount = 4096;
        request.fileType = 2;
    }
    void TearDown() override
    {
        doc.reset();
        SetDocumentHost(nullptr);
    }
    std::vector<std::string> Header(int format, int fileType)
    {
        request.dataFormat2 = format;
        request.fileType = fileType;
        std::string out;
        WritePacketHeader(request, "run.csv", out);
        return Lines(out);
    }
};

TEST_F(HeaderFixture, NothingWithoutTheBusOutputParameter)
{
    request.busOutput = 0;
    std::string out;
    WritePacketHeader(request, "run.csv", out);
    EXPECT_EQ(out, "");
}

TEST_F(HeaderFixture, CsvStartsWithRowCountPlusOneCommas)
{
    const std::vector<std::string> csv = Header(4, 2);
    ASSERT_GT(csv.size(), 5u);
    EXPECT_EQ(csv[0], std::string(doc->GetViewItemCount() + 1, ','));
    const std::vector<std::string> text = Header(4, 1);
    EXPECT_NE(text[0], csv[0]);
    EXPECT_TRUE(HasLine(text, "//Filename: run.csv"));
    EXPECT_TRUE(HasLine(text, "//File size:"));
    EXPECT_TRUE(HasLine(text, std::string(136, '-')));
    EXPECT_TRUE(HasLine(text, std::string(62, '-')));
    // The channel table, in columns of the text file and cells of the CSV file.
    EXPECT_TRUE(HasLine(csv, "// Channel name:A0,A1,A2,A3,A4,A5,A6,A7,B0,B1,B2,B3,B4,B5,B6,B7,C0,C1,C2,C3,C4,C5,C6,"
                             "C7,D0,D1,D2,D3,D4,D5,D6,D7,"));
}

TEST_F(HeaderFixture, FormatCodeTwoGivesCountsTheOthersTimes)
{
    doc->GetParam().SetTriggerPageMode(false);
    doc->GetParam().TakeRunCopies();
    const std::vector<std::string> counts = Header(2, 1);
    EXPECT_TRUE(HasLine(counts, "//           Trigger delay Clock = 250"));
    EXPECT_TRUE(HasLine(counts, "// Data Length:4096\t"));
    const std::vector<std::string> times = Header(4, 1);
    bool timeDelay = false, timeLength = false;
    for (const std::string& l : times) {
        timeDelay |= l.rfind("//           Trigger delay Time = ", 0) == 0 && l.find('s') != std::string::npos;
        timeLength |= l.rfind("// Data Length:", 0) == 0 && l.find('s') != std::string::npos;
    }
    EXPECT_TRUE(timeDelay);
    EXPECT_TRUE(timeLength);
    EXPECT_FALSE(HasLine(times, "// Data Length:4096\t"));
}

}  // namespace
}  // namespace velmora
