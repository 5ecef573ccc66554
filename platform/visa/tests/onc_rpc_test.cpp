// The RPC codec on what a peer may send: records in several fragments (a million empty ones
// too), records too large, items cut short or claiming more bytes than there are, and reply
// headers that are no accepted reply.
#include <gtest/gtest.h>

#include "platform/onc_rpc.h"

#include <string>

using namespace plat::rpc;

namespace {

std::string Words(std::initializer_list<uint32_t> words)
{
    CXdrWriter w;
    for (uint32_t v : words)
        w.U32(v);
    return w.Bytes();
}

TEST(OncRpc, RecordsComeWholeFromFragmentsAndOversizedOnesSpoilTheStream)
{
    CRecordReader r;
    // Two fragments, the first without the last-fragment bit, fed a byte at a time.
    const std::string stream = Words({3}) + "abc" + Words({0x80000002u}) + "de";
    std::string message;
    for (size_t i = 0; i + 1 < stream.size(); ++i) {
        r.Add(&stream[i], 1);
        EXPECT_FALSE(r.Next(message)) << i;
    }
    r.Add(&stream.back(), 1);
    ASSERT_TRUE(r.Next(message));
    EXPECT_EQ(message, "abcde");
    EXPECT_FALSE(r.Next(message));
    // A fragment beyond the limit: nothing is taken and the stream is bad.
    const std::string huge = Words({0x80000000u | 2000});
    r.Add(huge.data(), huge.size());
    EXPECT_FALSE(r.Next(message, 1000));
    EXPECT_TRUE(r.Bad());
}

// A peer may send a record as any number of fragments, empty ones too: each is taken where it
// stands, so a million of them cost what their bytes cost (the reader that moved the rest of
// its buffer for each one took minutes here), and the record and the next one come whole.
TEST(OncRpc, AMillionEmptyFragmentsAreTakenInOnePass)
{
    constexpr size_t kEmpty = 1000000;
    std::string stream(4 * kEmpty, '\0');
    stream += Words({3}) + "abc" + std::string(4 * kEmpty, '\0') + Words({0x80000002u}) + "de";
    const std::string next = Words({0x80000001u}) + "f";
    CRecordReader r;
    r.Add(stream.data(), stream.size());
    r.Add(next.data(), 2);  // the next record's first bytes
    std::string message;
    ASSERT_TRUE(r.Next(message));
    EXPECT_EQ(message, "abcde");
    EXPECT_FALSE(r.Next(message));
    r.Add(next.data() + 2, next.size() - 2);
    ASSERT_TRUE(r.Next(message));
    EXPECT_EQ(message, "f");
    EXPECT_FALSE(r.Bad());
}

TEST(OncRpc, ItemsCutShortOrTooLongFailTheReader)
{
    struct Case {
        const char* what;
        std::string bytes;
        size_t max;
    } cases[] = {
        {"length beyond the bytes", Words({0x7FFFFFFFu}) + "ab", 0x7FFFFFFF},
        {"length beyond the limit", Words({8}) + "abcdefgh", 4},
        {"padding missing", Words({3}) + "abc", 0x7FFFFFFF},
        {"no length", "ab", 0x7FFFFFFF},
        {"largest length", Words({0xFFFFFFFFu}), 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        CXdrReader r(c.bytes);
        EXPECT_TRUE(r.Opaque(c.max).empty()) << c.what;
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.U32(), 0u) << c.what << ": every later read gives 0";
    }
    const std::string good = Words({5}) + std::string("inst0\0\0\0", 8) + Words({7});
    CXdrReader r(good);
    EXPECT_EQ(r.Opaque(), "inst0");
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(OncRpc, OnlyAnAcceptedSuccessfulReplyToTheCallGivesResults)
{
    struct Case {
        const char* what;
        std::string header;
        ReplyState state;
    } cases[] = {
        {"success", Words({9, kReply, kMsgAccepted, 0, 0, kSuccess}), ReplyState::Success},
        {"other xid", Words({8, kReply, kMsgAccepted, 0, 0, kSuccess}), ReplyState::Malformed},
        {"a call", Words({9, kCall, 2, 0, 0, 0}), ReplyState::Malformed},
        {"denied", Words({9, kReply, kMsgDenied, 0, 2, 2}), ReplyState::Denied},
        {"procedure unknown", Words({9, kReply, kMsgAccepted, 0, 0, kProcUnavail}), ReplyState::NotAccepted},
        {"cut short", Words({9, kReply, kMsgAccepted, 0}), ReplyState::Malformed},
        {"verifier too long", Words({9, kReply, kMsgAccepted, 0, 100000}), ReplyState::Malformed},
    };
    for (const Case& c : cases) {
        CXdrReader r(c.header);
        EXPECT_EQ(ReadReplyHeader(r, 9), c.state) << c.what;
    }
}

}  // namespace
