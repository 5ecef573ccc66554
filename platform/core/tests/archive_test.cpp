// Archive primitives, byte for byte against the project-file layout table.
#include "alloc_probe.h"
#include "test_util.h"

#include <cstring>
#include <limits>

using plat::CArchive;
using plat::CArchiveException;

namespace {

// One row of the layout table, shared by three tests: write must produce expected, and
// readAndCheck must accept those bytes and fail on any shorter run of them. A new row therefore
// needs a reader that consumes all of expected.
struct PrimitiveCase {
    const char* name;
    std::function<void(CArchive&)> write;
    Bytes expected;
    std::function<void(CArchive&)> readAndCheck;
};

std::vector<PrimitiveCase> PrimitiveCases()
{
    // Numbers are stored low byte first: 31100 is 0x797C, hence 7C 79 00 00. The bytes are spelled
    // out by hand, not computed, so they do not depend on the machine's byte order.
    return {
        {"BYTE 0xAB", [](CArchive& a) { a.WriteByte(0xAB); }, B({0xAB}),
         [](CArchive& a) { EXPECT_EQ(a.ReadByte(), 0xAB); }},
        {"BYTE 0", [](CArchive& a) { a.WriteByte(0); }, B({0x00}),
         [](CArchive& a) { EXPECT_EQ(a.ReadByte(), 0); }},
        {"WORD 0x1234", [](CArchive& a) { a.WriteWord(0x1234); }, B({0x34, 0x12}),
         [](CArchive& a) { EXPECT_EQ(a.ReadWord(), 0x1234); }},
        {"WORD 0xFFFF", [](CArchive& a) { a.WriteWord(0xFFFF); }, B({0xFF, 0xFF}),
         [](CArchive& a) { EXPECT_EQ(a.ReadWord(), 0xFFFF); }},
        {"DWORD 31100", [](CArchive& a) { a.WriteDword(31100); }, B({0x7C, 0x79, 0x00, 0x00}),
         [](CArchive& a) { EXPECT_EQ(a.ReadDword(), 31100u); }},
        {"DWORD 0x12345678", [](CArchive& a) { a.WriteDword(0x12345678); }, B({0x78, 0x56, 0x34, 0x12}),
         [](CArchive& a) { EXPECT_EQ(a.ReadDword(), 0x12345678u); }},
        {"signed DWORD -2", [](CArchive& a) { a.WriteLong(-2); }, B({0xFE, 0xFF, 0xFF, 0xFF}),
         [](CArchive& a) { EXPECT_EQ(a.ReadLong(), -2); }},
        {"signed DWORD INT32_MIN", [](CArchive& a) { a.WriteLong(std::numeric_limits<int32_t>::min()); },
         B({0x00, 0x00, 0x00, 0x80}),
         [](CArchive& a) { EXPECT_EQ(a.ReadLong(), std::numeric_limits<int32_t>::min()); }},
        {"QWORD low half first", [](CArchive& a) { a.WriteQword(0x0123456789ABCDEFull); },
         B({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}),
         [](CArchive& a) { EXPECT_EQ(a.ReadQword(), 0x0123456789ABCDEFull); }},
        {"QWORD -1 as 64 bits", [](CArchive& a) { a.WriteQword(static_cast<uint64_t>(-1)); },
         B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](CArchive& a) { EXPECT_EQ(static_cast<int64_t>(a.ReadQword()), -1); }},
        {"DOUBLE 1.0", [](CArchive& a) { a.WriteDouble(1.0); }, B({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
         [](CArchive& a) { EXPECT_EQ(a.ReadDouble(), 1.0); }},
        {"DOUBLE -2.5", [](CArchive& a) { a.WriteDouble(-2.5); }, B({0, 0, 0, 0, 0, 0, 0x04, 0xC0}),
         [](CArchive& a) { EXPECT_EQ(a.ReadDouble(), -2.5); }},
        {"DOUBLE 0.1", [](CArchive& a) { a.WriteDouble(0.1); }, B({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}),
         [](CArchive& a) { EXPECT_EQ(a.ReadDouble(), 0.1); }},
        {"bytes", [](CArchive& a) { a.WriteBytes("\x01\x00\xFF", 3); }, B({0x01, 0x00, 0xFF}),
         [](CArchive& a) {
             uint8_t b[3];
             a.ReadBytes(b, 3);
             EXPECT_EQ(Bytes(b, b + 3), B({0x01, 0x00, 0xFF}));
         }},
        {"CHARS[8] \"abc\"", [](CArchive& a) { a.WriteChars("abc", 8); }, B({'a', 'b', 'c', 0, 0, 0, 0, 0}),
         [](CArchive& a) {
             // ReadChars fills a caller's buffer, while the rows below use ReadCharsString, which
             // returns the text; both must stop at the terminator.
             char f[8];
             a.ReadChars(f, 8);
             EXPECT_STREQ(f, "abc");
         }},
        {"CHARS[4] cut at 3", [](CArchive& a) { a.WriteChars("abcdefgh", 4); }, B({'a', 'b', 'c', 0}),
         [](CArchive& a) { EXPECT_EQ(a.ReadCharsString(4), "abc"); }},
        {"CHARS[5] empty", [](CArchive& a) { a.WriteChars("", 5); }, B({0, 0, 0, 0, 0}),
         [](CArchive& a) { EXPECT_EQ(a.ReadCharsString(5), ""); }},
        {"CHARS[3] null text", [](CArchive& a) { a.WriteChars(static_cast<const char*>(nullptr), 3); },
         B({0, 0, 0}), [](CArchive& a) { EXPECT_EQ(a.ReadCharsString(3), ""); }},
        {"CHARS[6] from std::string", [](CArchive& a) { a.WriteChars(std::string("hello world"), 6); },
         B({'h', 'e', 'l', 'l', 'o', 0}), [](CArchive& a) { EXPECT_EQ(a.ReadCharsString(6), "hello"); }},
        {"STRING \"CBarItem\"", [](CArchive& a) { a.WriteString("CBarItem"); },
         B({8, 'C', 'B', 'a', 'r', 'I', 't', 'e', 'm'}),
         [](CArchive& a) { EXPECT_EQ(a.ReadString(), "CBarItem"); }},
        {"COUNT 3", [](CArchive& a) { a.WriteCount(3); }, B({3, 0}),
         [](CArchive& a) { EXPECT_EQ(a.ReadCountOf(0), 3u); }},
    };
}

} // namespace

TEST(ArchivePrimitives, WriteByteExact)
{
    for (const auto& c : PrimitiveCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Store(c.write), c.expected);
    }
}

TEST(ArchivePrimitives, ReadHandWrittenBytes)
{
    for (const auto& c : PrimitiveCases()) {
        SCOPED_TRACE(c.name);
        // The input is the hand-written bytes, not what the writer produced, so a mistake made
        // alike in writer and reader cannot cancel out.
        Load(c.expected, c.readAndCheck);
    }
}

TEST(ArchivePrimitives, TruncatedAtEveryByteIsEndOfFile)
{
    for (const auto& c : PrimitiveCases()) {
        SCOPED_TRACE(c.name);
        // A DWORD is cut to 0, 1, 2 and 3 bytes. Fixed fields must fail even when their text is
        // whole: CHARS[8] "abc" cut to 4 bytes still holds the text and its terminator.
        for (size_t k = 0; k < c.expected.size(); ++k) {
            SCOPED_TRACE(k);
            Bytes cut(c.expected.begin(), c.expected.begin() + k);
            EXPECT_EQ(LoadCause(cut, c.readAndCheck), CArchiveException::endOfFile);
        }
    }
}

TEST(ArchivePrimitives, SequenceIsPackedWithoutPadding)
{
    // The sizes add up to 1 + 4 + 1 + 8 + 2 = 16 bytes. The DWORD starts at offset 1, where a
    // struct with natural alignment would have put it at 4.
    Bytes got = Store([](CArchive& a) {
        a.WriteByte(1);
        a.WriteDword(2);
        a.WriteByte(3);
        a.WriteDouble(0.0);
        a.WriteWord(4);
    });
    EXPECT_EQ(got, B({1, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0}));
}

// ---------------------------------------------------------------- CHARS

TEST(ArchiveChars, StrayBytesAfterTerminatorAreNeverWritten)
{
    // The bytes after the terminator stand for leftovers in a reused buffer; they must come out as
    // zeros, or the same text would give different files.
    const char field[8] = {'a', 'b', 0, 'X', 'Y', 'Z', 'W', 'V'};
    EXPECT_EQ(Store([&](CArchive& a) { a.WriteChars(field, 8); }), B({'a', 'b', 0, 0, 0, 0, 0, 0}));
    // The string knows its length of 5, yet the copy must stop at the inner zero just as it does
    // for a char array.
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(Store([&](CArchive& a) { a.WriteChars(withNul, 6); }), B({'a', 'b', 0, 0, 0, 0}));
}

TEST(ArchiveChars, UnterminatedFieldIsReadCutAtItsSize)
{
    // The two readers differ on a full field: ReadChars needs the last byte for a terminator and
    // loses the 'D', while ReadCharsString returns all four characters.
    const Bytes raw = B({'A', 'B', 'C', 'D'});
    Load(raw, [](CArchive& a) {
        char f[4];
        a.ReadChars(f, 4);
        EXPECT_EQ(std::string(f), "ABC"); // the last byte is forced to the terminator
    });
    Load(raw, [](CArchive& a) { EXPECT_EQ(a.ReadCharsString(4), "ABCD"); });
    // A terminated field keeps what follows its terminator out of the text.
    Load(B({'h', 'i', 0, 'x', 'y'}), [](CArchive& a) { EXPECT_EQ(a.ReadCharsString(5), "hi"); });
}

TEST(ArchiveChars, ZeroSizedFieldIsNothing)
{
    // With no room at all, not even a terminator is written.
    EXPECT_TRUE(Store([](CArchive& a) { a.WriteChars("abc", 0); }).empty());
}

// ---------------------------------------------------------------- STRING

namespace {
// Builds the expected length prefix of a STRING: one byte up to 254, then 0xFF and a WORD, then
// 0xFF, 0xFFFF and a DWORD. A length of 300 (0x012C) gives FF 2C 01.
Bytes StringPrefix(size_t len)
{
    if (len < 255)
        return B({int(len)});
    // The WORD form ends at 65533 because 65534 would be written as FF FE FF, the marker that
    // UnicodeMarkerIsRefused expects to be rejected, and 65535 as FF FF FF, which announces the
    // DWORD.
    if (len < 65534) {
        Bytes b = B({0xFF});
        CatWord(b, uint16_t(len));
        return b;
    }
    Bytes b = B({0xFF, 0xFF, 0xFF});
    CatDword(b, uint32_t(len));
    return b;
}
} // namespace

TEST(ArchiveString, PrefixFormsAtEveryBoundary)
{
    struct Case {
        size_t len;
        Bytes prefix;
    };
    // The rows stand on both sides of each change of form: 254 and 255, 65533 and 65534. In the
    // last row 70000 is 0x00011170, low byte first.
    const Case cases[] = {
        {0, B({0x00})},
        {1, B({0x01})},
        {254, B({0xFE})},
        {255, B({0xFF, 0xFF, 0x00})},
        {256, B({0xFF, 0x00, 0x01})},
        {65533, B({0xFF, 0xFD, 0xFF})},
        {65534, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, B({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        EXPECT_EQ(StringPrefix(c.len), c.prefix); // the helper agrees with the hand-written table
        std::string s(c.len, 'x');
        // A changing pattern, so that a body shifted by some bytes or read from the wrong place
        // does not compare equal, as a run of one letter could.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<char>('a' + i % 26);
        Bytes expected = c.prefix;
        CatText(expected, s);
        EXPECT_EQ(Store([&](CArchive& a) { a.WriteString(s); }), expected);
        Load(expected, [&](CArchive& a) { EXPECT_EQ(a.ReadString(), s); });
    }
}

TEST(ArchiveString, BytesAreKeptAsTheyAre)
{
    // The length is given because the literal has a zero inside. The prefix counts bytes, not
    // characters, and no code page conversion takes place in the archive.
    const std::string ansi("\xD6\xD0\xCE\xC4\x00\x80\xFF", 7); // GBK, an inner zero, high bytes
    Bytes expected = B({7});
    CatText(expected, ansi);
    EXPECT_EQ(Store([&](CArchive& a) { a.WriteString(ansi); }), expected);
    Load(expected, [&](CArchive& a) { EXPECT_EQ(a.ReadString(), ansi); });
}

TEST(ArchiveString, TruncatedInPrefixOrBodyIsEndOfFile)
{
    for (size_t len : {0u, 5u, 300u, 70000u}) {
        SCOPED_TRACE(len);
        Bytes full = StringPrefix(len);
        CatText(full, std::string(len, 'q'));
        const size_t prefix = StringPrefix(len).size();
        std::vector<size_t> cuts;
        // Cuts fall inside the prefix, right after it and up to two bytes into the body. For
        // length 300 the prefix is 3 bytes, so k runs from 0 to 5, and the cut at 302 is added
        // below.
        for (size_t k = 0; k <= prefix + 2 && k < full.size(); ++k)
            cuts.push_back(k);
        // This drops just the last byte. An empty string is its one prefix byte, and its only cut,
        // at 0, is already listed.
        if (full.size() > 1)
            cuts.push_back(full.size() - 1);
        for (size_t k : cuts) {
            SCOPED_TRACE(k);
            Bytes cut(full.begin(), full.begin() + k);
            EXPECT_EQ(LoadCause(cut, [](CArchive& a) { a.ReadString(); }), CArchiveException::endOfFile);
        }
    }
}

TEST(ArchiveString, UnicodeMarkerIsRefused)
{
    // After the 0xFF the WORD reads 0xFFFE. The bytes behind the marker are there, so the cause
    // must be a bad value and not the end of the file.
    EXPECT_EQ(LoadCause(B({0xFF, 0xFE, 0xFF, 0x01, 'a', 0}), [](CArchive& a) { a.ReadString(); }),
              CArchiveException::badValue);
}

TEST(ArchiveString, GarbledLengthFailsBeforeAllocating)
{
    // The prefix announces 0xFFFFFFF0 bytes, close to 4 GiB, and three follow.
    const Bytes garbled = B({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
    // Only the load runs while the probe is armed, so what the checks allocate is not counted. The
    // limit of 4096 leaves room for small allocations on the way, but not for a buffer of the
    // announced size.
    probe::Arm();
    const int cause = LoadCause(garbled, [](CArchive& a) { a.ReadString(); });
    probe::Disarm();
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    EXPECT_LT(probe::Largest(), 4096u);

    // The same in the WORD form: 0xFFF0 is 65520 bytes announced, with one left.
    const Bytes garbled16 = B({0xFF, 0xF0, 0xFF, 'a'});
    EXPECT_EQ(LoadCause(garbled16, [](CArchive& a) { a.ReadString(); }), CArchiveException::endOfFile);
}

// ---------------------------------------------------------------- COUNT

TEST(ArchiveCount, PrefixForms)
{
    struct Case {
        uint32_t n;
        Bytes bytes;
    };
    // A COUNT is a WORD up to 0xFFFE; 0xFFFF announces a DWORD. Unlike in a STRING prefix, 0xFFFE
    // is an ordinary value here.
    const Case cases[] = {
        {0, B({0x00, 0x00})},
        {1, B({0x01, 0x00})},
        {0xFFFE, B({0xFE, 0xFF})},
        {0xFFFF, B({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, B({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Store([&](CArchive& a) { a.WriteCount(c.n); }), c.bytes);
        // The elements that follow a COUNT take at least a byte each: give them.
        Bytes withElements = c.bytes;
        // ReadCount refuses a count larger than the number of bytes left, so n zero bytes stand in
        // for the elements.
        withElements.resize(withElements.size() + c.n, 0);
        Load(withElements, [&](CArchive& a) {
            EXPECT_EQ(a.ReadCount(), c.n);
            // The temporary vector lives until the whole call has ended, so its buffer stays valid
            // during the read. For a count of 0 its data pointer may be null.
            a.ReadBytes(std::vector<uint8_t>(c.n).data(), c.n);
        });
        // An element size of 0 asks for nothing after the count, so the bare prefix is enough.
        Load(c.bytes, [&](CArchive& a) { EXPECT_EQ(a.ReadCountOf(0), c.n); });
    }
}

TEST(ArchiveCount, TruncatedIsEndOfFile)
{
    // Cuts at 0 and 1 end inside the WORD; cuts from 2 to 5 leave 0xFFFF without its full DWORD.
    const Bytes big = B({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00});
    for (size_t k = 0; k < big.size(); ++k) {
        SCOPED_TRACE(k);
        // With element size 0 the failure can come only from the prefix, not from the check on the
        // elements.
        EXPECT_EQ(LoadCause(Bytes(big.begin(), big.begin() + k), [](CArchive& a) { a.ReadCountOf(0); }),
                  CArchiveException::endOfFile);
    }
}

// The count is checked against the bytes left, taking one byte per element for ReadCount and the
// given size for ReadCountOf: two elements of 4 bytes need 8, and 4 are there.
TEST(ArchiveCount, CountPastWhatIsLeftFailsBeforeAllocating)
{
    // 0xFFFFFFFF elements announced, 4 bytes left.
    const Bytes garbled = B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4});
    EXPECT_EQ(LoadCause(garbled, [](CArchive& a) { a.ReadCount(); }), CArchiveException::endOfFile);
    // Two DWORDs announced, one left.
    EXPECT_EQ(LoadCause(B({2, 0, 1, 2, 3, 4}), [](CArchive& a) { a.ReadCountOf(4); }),
              CArchiveException::endOfFile);
    // The exact fit must pass: one element of 4 bytes with 4 left. The check consumes nothing, so
    // the DWORD can still be read afterwards.
    Load(B({1, 0, 1, 2, 3, 4}), [](CArchive& a) {
        EXPECT_EQ(a.ReadCountOf(4), 1u);
        EXPECT_EQ(a.ReadDword(), 0x04030201u);
    });
    // Overflowing count * size.
    EXPECT_EQ(LoadCause(garbled, [](CArchive& a) { a.ReadCountOf(std::numeric_limits<size_t>::max() / 2); }),
              CArchiveException::endOfFile);
}

// ---------------------------------------------------------------- blocks and errors

TEST(ArchiveBytes, BigBlockRoundTripsInOneCall)
{
    // 16 MiB, far beyond the sizes that the other tests pass in a single call.
    Bytes block(16u << 20);
    // Takes bits 24 to 31 of the product, so neighbouring bytes differ (00, 9E, 3C and so on) and
    // a lost or repeated piece of the block would show.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    Bytes got = Store([&](CArchive& a) {
        a.WriteDword(static_cast<uint32_t>(block.size()));
        a.WriteBytes(block.data(), block.size());
    });
    // Stops the test on a wrong size, since the comparison below would read past the end of a
    // shorter result.
    ASSERT_EQ(got.size(), block.size() + 4);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), got.begin() + 4));
    Load(got, [&](CArchive& a) {
        const uint32_t n = a.ReadDword();
        // Comes before the vector is sized, so that a garbled length throws here instead of asking
        // for the memory.
        a.Require(n);
        Bytes back(n);
        a.ReadBytes(back.data(), n);
        EXPECT_EQ(back, block);
    });
}

TEST(ArchiveBytes, RequireChecksWhatIsLeft)
{
    // Require only looks: after one call that passes and one that throws, all three bytes must
    // still be readable. At the end of the data a request for 0 passes and one for 1 throws.
    Load(B({1, 2, 3}), [](CArchive& a) {
        EXPECT_EQ(a.Remaining(), 3u);
        EXPECT_NO_THROW(a.Require(3));
        EXPECT_THROW(a.Require(4), CArchiveException);
        // A read of no bytes must accept a null pointer, as an empty vector may supply one.
        a.ReadBytes(nullptr, 0);
        uint8_t b[3];
        a.ReadBytes(b, 3);
        EXPECT_NO_THROW(a.Require(0));
        EXPECT_THROW(a.Require(1), CArchiveException);
    });
}

namespace {
// A file whose writes all throw, with a message that the test can recognise once it has passed
// through the archive.
class RefusingFile : public plat::CFile {
public:
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void*, size_t) override { throw plat::CFileException("The disk is full."); }
    uint64_t GetPosition() const override { return 0; }
    uint64_t GetLength() const override { return 0; }
    void Seek(uint64_t) override {}
};
} // namespace

TEST(ArchiveErrors, RefusedWriteIsWriteFailed)
{
    // Declared before the archive, which holds a pointer to it, so that it is destroyed after the
    // archive.
    RefusingFile f;
    CArchive ar(&f, CArchive::store);
    try {
        // The refusal must surface from this very call as the archive's own exception type, with
        // the file's message kept; reaching the next line means that nothing was thrown.
        ar.WriteDword(1);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::writeFailed);
        EXPECT_STREQ(e.what(), "The disk is full.");
    }
    // Later writes on the same archive must throw as well, and not pass quietly after the first
    // failure.
    EXPECT_THROW(ar.WriteString("abc"), CArchiveException);
    EXPECT_THROW(ar.WriteBytes("abc", 3), CArchiveException);
}
