/*
 * Finds the next or previous place where the selected row meets the entered condition, and counts
 * such places on a bus. A search settles the number format, checks the entries or splits the chain
 * text, looks up the row by id, narrows the range by the list entries, the data bars and the
 * unknown samples, then scans channel transitions, bus records or chains of records. Successive
 * searches share m_position and m_scanIndex and resume beyond the last hit, unless m_firstSearch
 * asks for a fresh start. An entry error met inside a scan sets m_errorShown, which ends the scan
 * and replaces the general failure box.
 */
#include "find_search.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bar_list.h"
#include "doc_bus.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "scan_wait_cursor.h"
#include "value_coding.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

enum : unsigned {
    kIdsVoidCharacter = 61493,
    kIdsRangeHex = 61542,
    kIdsRangeBinary = 61543,
    kIdsRangeDecimal = 61544,
    kIdsAddress = 61545,
    kIdsLeastAboveMax = 61570,
    kIdsErrorMessage = 61575,
    kIdsSearchFailed = 61577,
    kIdsRangeAsciiCount = 61783,
    kIdsRangeAsciiSearch = 65020,
    kIdsChainDecimal = 65034,
    kIdsChainBinary = 65035,
    kIdsChainHex = 65036,
    kIdsInputError = 65050,
};

// Entries given by a bare number are registered here but not loaded by the functions below; those
// with a named id are.
const plat::StringEntry kFindStrings[] = {
    {61459, "Waveform-Find", nullptr, nullptr},
    {61465, "Listing-Find", nullptr, nullptr},
    {kIdsVoidCharacter, "void character!", nullptr, nullptr},
    {kIdsRangeHex, "Range is '0~9 || A~F'\n\n", nullptr, nullptr},
    {kIdsRangeBinary, "Range is '0~1'\n\n", nullptr, nullptr},
    {kIdsRangeDecimal, "Range is '0~9'\n\n", nullptr, nullptr},
    {kIdsAddress, "Address: ", nullptr, nullptr},
    {61565, "Rising Edge", nullptr, nullptr},
    {61566, "Falling Edge", nullptr, nullptr},
    {61567, "Either Edge", nullptr, nullptr},
    {61568, "High", nullptr, nullptr},
    {61569, "Low", nullptr, nullptr},
    {kIdsLeastAboveMax, "the least value is bigger than the max!", nullptr, nullptr},
    {61571, "=", nullptr, nullptr},
    {61572, "!=", nullptr, nullptr},
    {61573, "In Range", nullptr, nullptr},
    {61574, "Not In Range", nullptr, nullptr},
    {kIdsErrorMessage, "Error Message", nullptr, nullptr},
    {kIdsSearchFailed, "The search is failed!", nullptr, nullptr},
    {kIdsRangeAsciiCount, "Range is ASCII (33-126)", nullptr, nullptr},
    {kIdsRangeAsciiSearch, "Range is ASCII (33-126)", nullptr, nullptr},
    {65026, ">", nullptr, nullptr},
    {65027, "<", nullptr, nullptr},
    {65028, "Min Value", nullptr, nullptr},
    {65029, "Pulse Width:", nullptr, nullptr},
    {65030, "Min Pulse Width:", nullptr, nullptr},
    {65031, "Please enter the data between 1 and 65535!", nullptr, nullptr},
    {65032, "The min. value must be less than the max. value.", nullptr, nullptr},
    {65033, "Pulse Width-Find ", nullptr, nullptr},
    {kIdsChainDecimal, "Please input a decimal value", nullptr, nullptr},
    {kIdsChainBinary, "Please input a binary value", nullptr, nullptr},
    {kIdsChainHex, "Please input a hexadecimal value", nullptr, nullptr},
    {kIdsInputError, "Input Error.", nullptr, nullptr},
};

std::string Upper(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// The search goes on behind each inserted text, so a replacement that contains the searched text
// is not replaced again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
}

// Records of these kinds carry a value that is compared with the entry; the other searchable kinds
// match by their kind alone.
bool IsValueKind(int kind)
{
    return kind >= 4000 && kind <= 4999;
}

bool IsKindOnly(int kind)
{
    return kind == 1 || (kind >= 3000 && kind <= 3999) || (kind >= 5000 && kind <= 5999);
}

// The union of the two ranges above: kind 1 and 3000 to 5999. Chain scans step over protocol
// records outside it without breaking a partly matched chain.
bool IsChainEligible(int kind)
{
    return kind == 1 || (kind >= 3000 && kind <= 5999);
}

// A decimal number with an optional sign (0 when it is none).
int64_t SignedNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Without leading zeros: 5 gives 101, and 0 gives a single 0 because the loop adds nothing for it.
std::string BinaryDigits(uint32_t m)
{
    std::string s;
    for (; m; m >>= 1)
        s.insert(s.begin(), static_cast<char>('0' + (m & 1)));
    return s.empty() ? "0" : s;
}

// The plain-bus value conditions on a record's low 32 bits, one loop per condition.
template <class Pred>
int FirstPlainMatch(const int64_t* values, const uint32_t* positions, int from, int to, int step, int current,
                    Pred pred)
{
    // The end record is included in both directions. A record at the current position is passed
    // over, so that repeating the command moves on instead of finding the same place again.
    for (int j = from; step > 0 ? j <= to : j >= to; j += step)
        if (pred(static_cast<int64_t>(static_cast<uint64_t>(values[j]) & 0xFFFFFFFFu)) &&
            static_cast<int>(positions[j]) != current)
            return j;
    return -1;
}

// Counting has no current position to step away from, so unlike the search loop it tests the value
// alone.
template <class Pred>
int CountPlainMatches(const int64_t* values, int from, int to, Pred pred)
{
    int n = 0;
    for (int j = from; j <= to; ++j)
        n += pred(static_cast<int64_t>(static_cast<uint64_t>(values[j]) & 0xFFFFFFFFu)) ? 1 : 0;
    return n;
}

// Runs f with the predicate of a condition on min and max.
template <class F>
auto WithPlainCondition(int condition, int64_t min, int64_t max, F f)
{
    // The condition is chosen once, before the loop, so the column loops do not branch on it per
    // record. Both bounds belong to the range: with 3 and 5, in range accepts 3, 4 and 5, and not
    // in range starts at 2 and 6.
    switch (condition) {
    case kFindEqual: return f([min](int64_t x) { return x == min; });
    case kFindNotEqual: return f([min](int64_t x) { return x != min; });
    case kFindInRange: return f([min, max](int64_t x) { return min <= x && x <= max; });
    default: return f([min, max](int64_t x) { return x < min || x > max; });
    }
}

// A box of a search or a count: answered with the arrow, not the wait cursor.
int SearchBox(const std::string& text, const std::string& caption, unsigned flags)
{
    const CMessageArrowCursor arrow;
    return plat::MessageBox(text, caption, flags);
}

void Warn(unsigned id)
{
    SearchBox(plat::LoadString(id), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
}

}  // namespace

void RegisterFindStrings()
{
    // The static initializer makes the registration run once, however many searches are
    // constructed.
    static const bool done = (plat::RegisterStrings(kFindStrings), true);
    (void)done;
}

// The records of a bus: its columns in place when it keeps them, else one call per record.
struct CFindSearch::Records {
    explicit Records(const IDocBus* b) : bus(b) { direct = bus->GetRecordColumns(cols); }
    void Read(int j, int64_t& value, int& kind) const
    {
        // A negative index stands for a place before the first record and reads as value 0, kind
        // 0, as does an index past the columns. Scans can therefore pass on a lookup result
        // without testing it first.
        if (j < 0) {
            value = 0;
            kind = 0;
        } else if (direct) {
            if (j < cols.count) {
                value = cols.values[j];
                kind = cols.kinds[j];
            } else {
                value = 0;
                kind = 0;
            }
        } else {
            int16_t k = 0;
            value = 0;
            bus->ReadRecord(j, value, k);
            kind = k;
        }
    }
    // Follows the same bounds as Read: an index outside the columns gives position 0.
    uint32_t Pos(int j) const
    {
        if (j < 0)
            return 0;
        if (direct)
            return j < cols.count ? cols.positions[j] : 0;
        return bus->GetRecordPos(j);
    }
    const IDocBus* bus;
    IDocBus::RecordColumns cols;
    bool direct = false;
};

// The parsed value fields of one command: parsed at the first record tested, so that an
// entry error is reported once and only when a record is tested.
struct CFindSearch::ValueTest {
    bool parsed = false;
    bool minOk = false;
    bool maxOk = false;
    int64_t min = 0;
    int64_t max = 0;
    int format = 1;
    // Largest value of the row, kept for the range hint of an entry error.
    uint32_t m = 0;
    int bits = 0;
};

CFindSearch::CFindSearch(CVelmoraDoc* doc, int mode) : m_doc(doc), m_mode(mode)
{
    RegisterFindStrings();
    // In the analytic range the starting position is the data start bar; a bar outside the record
    // counts as 0.
    if (m_doc && m_doc->IsAnalyticRange()) {
        const double d = m_doc->GetBarPos(CBarList::kDataStartBar);
        m_position = d < 0 || d > m_doc->GetRecordLength() ? 0 : static_cast<int>(d);
    }
}

// The exchange reads and clears the document's request in one step, so each request restarts the
// search once. The flag set here makes the next Search begin at the list entries instead of the
// last hit.
bool CFindSearch::TakeRestart()
{
    if (!m_doc || !m_doc->m_bSearchRestart.exchange(false))
        return false;
    m_firstSearch = true;
    return true;
}

// Format numbers are those of ParseValueText: 1 hexadecimal, 2 decimal, 3 binary, 4 ASCII, 5
// signed decimal, 6 Gray code, 7 complement. Modes other than 1 and 2 fall back to hexadecimal.
int CFindSearch::DocumentFormat() const
{
    if (!m_doc)
        return 1;
    if (m_mode == 1)
        return m_doc->GetValueFormat();
    if (m_mode == 2)
        return m_doc->GetListFormat();
    return 1;
}

// A radix the bus gives for the item kind wins over the document's format, provided it is 1 to 4.
// The argument counts only in chain mode, where each record may have its own kind; otherwise the
// selected item decides. Without a bus m_format stays as it was.
void CFindSearch::UpdateFormatForKind(int kind)
{
    if (IDocBus* bus = SelectedBus()) {
        const int k = m_c.chainMode ? kind : m_c.busItemKind;
        int base = 0;
        if (bus->GetCodeRadix(static_cast<uint16_t>(k), base) && base >= 1 && base <= 4)
            m_format = base;
        else
            m_format = DocumentFormat();
    }
    m_lastFormat = m_format;
}

// The id is resolved on each call and no pointer is kept, so callers must expect null once the row
// is gone or when the id is -1.
CViewItem* CFindSearch::SelectedRow() const
{
    return m_doc && m_c.rowId != -1 ? m_doc->FindViewItemById(m_c.rowId) : nullptr;
}

IDocBus* CFindSearch::SelectedBus() const
{
    const CViewItem* row = SelectedRow();
    return row && row->IsBus() ? m_doc->GetBusById(row->GetId()) : nullptr;
}

bool CFindSearch::IsProtocolBus(const IDocBus* bus) const
{
    return bus && bus->IsProtocolBus() && bus->HasModule();
}

int CFindSearch::RowChannelCount() const
{
    const CViewItem* row = SelectedRow();
    return row ? m_doc->GetChildChannelCount(row) : 0;
}

// On a protocol bus the width is that of the selected packet item, and stays 0 if the lookup does
// not set it; elsewhere it is the number of channels.
int CFindSearch::ValueWidth() const
{
    const IDocBus* bus = SelectedBus();
    if (IsProtocolBus(bus)) {
        uint32_t colour = 0;
        std::string name;
        int width = 0;
        bus->FindPacketItem(m_c.busItemKind, colour, name, width);
        return width;
    }
    return RowChannelCount();
}

uint32_t CFindSearch::GetMaxValue() const
{
    const int c = RowChannelCount();
    // Hexadecimal rounds up to whole digits: 5 channels take 2 digits, so 8 bits and a maximum of
    // 255, while the other formats stop at 31.
    const int bits = m_format == 1 ? 4 * std::max((c + 3) / 4, 1) : c;
    // Shifting a 32-bit value by 32 or more is undefined, hence the separate answer for wide rows.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

int CFindSearch::GetValueTextLimit() const
{
    // Takes the item width on a protocol bus, whereas GetMaxValue goes by the channels of the row.
    const int b = ValueWidth();
    auto decimalDigits = [](int bits) {
        // Digits of 2^bits.
        return bits <= 0 ? 1 : static_cast<int>(std::floor(bits * std::log10(2.0))) + 1;
    };
    // For 8 bits this gives 2 hexadecimal digits, 3 decimal digits, 4 characters with a sign, or 8
    // binary digits. ASCII entries are one character, and an unknown format gives 0.
    switch (m_format) {
    case 1: return (b + 3) / 4;
    case 2: return decimalDigits(b);
    case 5: return decimalDigits(b) + 1;
    case 4: return 1;
    case 3: case 6: case 7: return b;
    default: return 0;
    }
}

std::string CFindSearch::MaxValueText() const
{
    const uint32_t m = GetMaxValue();
    char buf[64];
    switch (m_format) {
    case 1: std::snprintf(buf, sizeof buf, "%X", m); return buf;
    case 2: std::snprintf(buf, sizeof buf, "%u", m); return buf;
    case 4: return std::string(1, static_cast<char>(m & 0xFF));
    // Signed values give one bit to the sign, so the magnitude is half the maximum: 8 channels
    // show +127.
    case 5: std::snprintf(buf, sizeof buf, "+%u", m / 2); return buf;
    case 3: case 6: case 7: {
        const int l = GetValueTextLimit();
        std::string s;
        // The digit count can exceed 32 while the value has 32 bits, so higher places are written
        // as 0 instead of being shifted.
        for (int i = l - 1; i >= 0; --i)
            s += i < 32 && ((m >> i) & 1u) ? '1' : '0';
        return s;
    }
    default: return {};
    }
}

std::string CFindSearch::MinValueText() const
{
    // The signed range is symmetric, matching the upper text: 8 channels show -127.
    if (m_format == 5) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "-%u", GetMaxValue() / 2);
        return buf;
    }
    const int l = GetValueTextLimit();
    // Zeros fill the whole entry length, for example 00 for 8 channels in hexadecimal, with at
    // least one digit.
    return l == 0 ? "0" : std::string(static_cast<size_t>(l), '0');
}

int CFindSearch::FindRefusedCharacter(const std::string& text, int format)
{
    // Returns the index of the first character the format does not take, or -1 when all pass.
    // Letters are compared in upper case, so a typed a counts as hexadecimal. Formats 4 and
    // unknown ones take everything, and the place of a sign is left to IsSignedDecimalText.
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        bool ok = true;
        switch (format) {
        case 1: ok = std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'F'); break;
        case 2: ok = std::isdigit(static_cast<unsigned char>(ch)); break;
        case 3: case 6: case 7: ok = ch == '0' || ch == '1' || ch == 'X'; break;
        case 5: ok = std::isdigit(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-'; break;
        default: break;
        }
        if (!ok)
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- texts to values

int CFindSearch::HexTextToValue(const std::string& text, int64_t& value)
{
    // The four text converters share one contract: 0 on success, -1 on empty or unfit text, and
    // then the output is left untouched.
    if (text.empty())
        return -1;
    uint64_t v = 0;
    for (char ch : Upper(text)) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return -1;
        // Each digit moves the earlier ones up by four bits, so 1F becomes 31. More than 16 digits
        // push the leading ones out without an error.
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    value = static_cast<int64_t>(v);
    return 0;
}

int CFindSearch::DecimalTextToValue(const std::string& text, int64_t& value)
{
    if (text.empty())
        return -1;
    uint64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return -1;
        // The unsigned type makes an overlong number wrap around in a defined way; length is not
        // checked here.
        v = v * 10 + static_cast<uint64_t>(ch - '0');
    }
    value = static_cast<int64_t>(v);
    return 0;
}

int CFindSearch::BinaryTextToValue(const std::string& text, int64_t& value)
{
    if (text.empty())
        return -1;
    uint64_t v = 0;
    for (char ch : text) {
        if (ch != '0' && ch != '1')
            return -1;
        v = (v << 1) | static_cast<uint64_t>(ch - '0');
    }
    value = static_cast<int64_t>(v);
    return 0;
}

int CFindSearch::AsciiTextToValue(const std::string& text, int64_t& value)
{
    if (text.size() != 1)
        return -1;
    const unsigned char ch = static_cast<unsigned char>(text[0]);
    // Accepts the printable characters 33 to 126, which leaves out the space. The value is the
    // character code, so A gives 65.
    if (ch < 33 || ch >= 127)
        return -1;
    value = ch;
    return 0;
}

int CFindSearch::ParseValueText(const std::string& text, int64_t& value) const
{
    const int n = RowChannelCount();
    // Gray code is turned into plain binary text first, which needs the channel count. The
    // complement conversion has no failure result here, so format 7 reports success for any text.
    switch (m_format) {
    case 1: return HexTextToValue(text, value);
    case 2: return DecimalTextToValue(text, value);
    case 3: return BinaryTextToValue(text, value);
    case 4: return AsciiTextToValue(text, value);
    case 6: return BinaryTextToValue(CValueCoding::GrayTextToBinaryText(text, n), value);
    case 7: value = CValueCoding::ComplementTextToValue(text, n); return 0;
    default: return DecimalTextToValue(text, value);
    }
}

int64_t CFindSearch::TextToValue(const std::string& text) const
{
    int64_t v = 0;
    // Text that cannot be parsed counts as 0; callers that must tell it from a real 0 use
    // ParseValueText.
    return ParseValueText(text, v) == 0 ? v : 0;
}

bool CFindSearch::IsSignedDecimalText(const std::string& text)
{
    if (text.empty())
        return false;
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    // A single character must be a digit, which admits 0 and refuses a lone sign.
    if (text.size() == 1)
        return digit(text[0]);
    const char first = text[0];
    if (!digit(first) && first != '+' && first != '-')
        return false;
    // Leading zeros are refused with or without a sign: -12 and +7 pass, 07 and -05 do not.
    if (first == '0')
        return false;
    if ((first == '+' || first == '-') && text[1] == '0')
        return false;
    return std::all_of(text.begin() + 1, text.end(), digit);
}

int64_t CFindSearch::SignMagnitudeValue(int64_t value, int bits)
{
    // The low 32 bits go through the sign-magnitude text and back to a number, which puts records
    // on the same signed scale as the typed bounds.
    const int32_t low = static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    return SignedNumber(CValueCoding::ValueToSignMagnitudeText(low, bits));
}

// ---------------------------------------------------------------- checks and chains

std::string CFindSearch::NormalizeFullWidth(const std::string& text, bool colon)
{
    std::string s = text;
    ReplaceAll(s, "\xEF\xBC\x8C", ",");  // U+FF0C
    ReplaceAll(s, "\xEF\xBC\x9F", "?");  // U+FF1F
    // The colon separates an item name from its value in a protocol chain. Signed chains have no
    // such part, so their caller leaves it alone and the digit check then refuses it.
    if (colon)
        ReplaceAll(s, "\xEF\xBC\x9A", ":");  // U+FF1A
    return s;
}

bool CFindSearch::PrepareSearch()
{
    IDocBus* bus = SelectedBus();
    // Chains are split into m_chain before any record is read. Only a signed chain on a bus
    // without protocol takes the stricter parser, and its failures are reported here;
    // ParseChainText shows its own messages and returns false silently for empty text.
    if (m_c.chainMode) {
        if (m_format == 5 && bus && !bus->IsProtocolBus()) {
            if (ParseSignedChainText(m_c.chainText))
                return true;
            Warn(kIdsInputError);
            return false;
        }
        return ParseChainText(m_c.chainText);
    }
    // Signed entries are checked up front. In other formats bad entries come to light in
    // MatchRecord, at the first record tested.
    if (bus && m_format == 5)
        return CheckSignedEntries();
    return true;
}

bool CFindSearch::CheckSignedEntries()
{
    // The upper entry matters only to the two range conditions, so anything in it is ignored for
    // equal and not equal. Equal bounds are accepted.
    const bool range = m_c.condition == kFindInRange || m_c.condition == kFindNotInRange;
    if (!IsSignedDecimalText(m_c.minText) || (range && !IsSignedDecimalText(m_c.maxText))) {
        Warn(kIdsInputError);
        return false;
    }
    if (range && SignedNumber(m_c.minText) > SignedNumber(m_c.maxText)) {
        Warn(kIdsLeastAboveMax);
        // The callback is optional; when set it leads the user back to the field to correct.
        if (selectMinField)
            selectMinField();
        return false;
    }
    return true;
}

bool CFindSearch::CheckChainElement(const std::string& element)
{
    // Stays 0 until a character does not fit, then the box is shown once and the check ends.
    // Hexadecimal letters must be upper case here, binary also takes X, and formats above 3 pass
    // unchecked, as does an empty element.
    unsigned message = 0;
    for (char ch : element) {
        const bool digit = ch >= '0' && ch <= '9';
        if (m_format == 2 && !digit)
            message = kIdsChainDecimal;
        else if (m_format == 3 && ch != '0' && ch != '1' && ch != 'X' && ch != 'x')
            message = kIdsChainBinary;
        else if (m_format == 1 && !digit && !(ch >= 'A' && ch <= 'F'))
            message = kIdsChainHex;
        if (message) {
            Warn(message);
            return false;
        }
    }
    return true;
}

bool CFindSearch::ParseChainText(const std::string& chainText)
{
    if (chainText.empty())
        return false;
    std::string text = chainText;
    // The prefix is brought to one spelling so the steps below look for a single form. In
    // hexadecimal on a plain bus, 0x1A,?,3 ends up as the elements 1A, ? and 3.
    ReplaceAll(text, "0x", "0X");
    text = NormalizeFullWidth(text, true);
    const IDocBus* bus = SelectedBus();
    const bool decoded = IsProtocolBus(bus);
    const bool plain = bus && !bus->IsProtocolBus();
    // The trailing comma itself is put through the check, which refuses it with the message of the
    // current format.
    if (plain && text.back() == ',' && !CheckChainElement(","))
        return false;
    if (text.find(',') == std::string::npos && text.size() == 1 && text != "?" && !CheckChainElement(text))
        return false;
    // Elements are stored as they pass, so a refusal further on leaves a partly filled chain. The
    // false result must end the command before it is scanned.
    m_chain.clear();
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // A question mark is a wildcard for one record and is kept as it stands.
        if (piece != "?") {
            if (!decoded) {
                if (piece.rfind("0X", 0) == 0 && text != "0X") {
                    piece.erase(0, 2);
                    ReplaceAll(piece, "0X", "");
                }
                if (plain && !CheckChainElement(piece))
                    return false;
            } else {
                // On a protocol bus the prefix is removed when it follows the colon, so DATA:0X1F
                // becomes DATA:1F. An element that is a name alone keeps its text.
                const size_t colon = piece.find(':');
                if (colon != std::string::npos && piece.find("0X", colon + 1) != std::string::npos)
                    ReplaceAll(piece, "0X", "");
            }
        }
        m_chain.push_back(piece);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return true;
}

bool CFindSearch::ParseSignedChainText(const std::string& chainText)
{
    if (chainText.empty())
        return false;
    const std::string text = NormalizeFullWidth(chainText, false);
    // A closing comma would leave an empty last element, so it is refused before splitting.
    if (text.back() == ',')
        return false;
    std::vector<std::string> list;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The wildcard is valid only as a whole element. An empty piece between two commas goes to
        // the signed check and fails there. The text -5,?,12 gives three elements.
        const bool ok = piece.size() == 1 ? (std::isdigit(static_cast<unsigned char>(piece[0])) || piece == "?")
                                          : IsSignedDecimalText(piece);
        if (!ok)
            return false;
        list.push_back(piece);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    // The chain is replaced only once the whole text has passed, so a refused entry keeps the
    // previous one.
    m_chain = std::move(list);
    return true;
}

// ---------------------------------------------------------------- the range

int CFindSearch::DsPosition() const
{
    // A start bar outside the record counts as the beginning of the record.
    const double d = m_doc->GetBarPos(CBarList::kDataStartBar);
    return d < 0 || d > m_doc->GetRecordLength() ? 0 : static_cast<int>(d);
}

int CFindSearch::DpPosition() const
{
    // The mirror case: a stop bar outside the record counts as its end, so the pair falls back to
    // the full length.
    const double p = m_doc->GetBarPos(CBarList::kDataStopBar);
    return p < 0 || p > m_doc->GetRecordLength() ? static_cast<int>(m_doc->GetRecordLength()) : static_cast<int>(p);
}

bool IsTriggerBarListed(const CVelmoraDoc& doc)
{
    // The start list has an entry for the trigger bar only under both conditions, and this shifts
    // the numbers of the entries behind it. List filling and position lookup must agree on this
    // answer.
    return doc.IsTriggered() &&
           CBarList::IsTriggerBarVisible(doc.GetParam(), static_cast<int32_t>(doc.GetMemoryDepth()));
}

int FindStartAtPos(const CVelmoraDoc& doc, int e)
{
    const double d = doc.GetBarPos(CBarList::kDataStartBar);
    const double p = doc.GetBarPos(CBarList::kDataStopBar);
    // Entry 0 is the data start bar in either layout of the list.
    if (e <= 0)
        return d < 0 || d > doc.GetRecordLength() ? 0 : static_cast<int>(d);
    double x;
    if (IsTriggerBarListed(doc)) {
        if (e == 1)
            return static_cast<int>(doc.GetBarPos(CBarList::kTriggerBar));
        // With the trigger at entry 1, entries 2 and 3 are bars 1 and 2, and entry 4 is bar 5: the
        // mapping passes over numbers 3 and 4. The position is then held between the data bars;
        // the trigger bar above is returned as it is.
        x = doc.GetBarPos(e <= 3 ? e - 1 : e + 1);
        if (x < d)
            x = d;
        else if (x > p)
            x = p;
    } else {
        // Without the trigger entry the same bars sit one entry earlier: 1 and 2 are bars 1 and 2,
        // and 3 is bar 5. Here a bar outside the data bars gives 0 instead of the nearer bar.
        x = doc.GetBarPos(e <= 2 ? e : e + 2);
        if (x < d || x > p)
            x = 0;
    }
    return static_cast<int>(x);
}

int FindEndAtPos(const CVelmoraDoc& doc, int e)
{
    const double d = doc.GetBarPos(CBarList::kDataStartBar);
    const double p = doc.GetBarPos(CBarList::kDataStopBar);
    if (e <= 0)
        return static_cast<int>(p);
    // The end list has no trigger entry, so its numbering does not depend on the trigger: entry 3
    // is bar 5. Entry 0 is the data stop bar.
    double x = doc.GetBarPos(e <= 2 ? e : e + 2);
    if (x > p)
        x = p;
    // Tested last, so the data start bar wins if the two data bars are crossed.
    if (x < d)
        x = d;
    return static_cast<int>(x);
}

int CFindSearch::GetStartAtPos() const
{
    return m_doc ? FindStartAtPos(*m_doc, m_c.startEntry) : 0;
}

int CFindSearch::GetEndAtPos() const
{
    return m_doc ? FindEndAtPos(*m_doc, m_c.endEntry) : 0;
}

bool CFindSearch::MatchLevel(int level) const
{
    // The level is the one a transition leads to, so a rising edge and a high level both look for
    // 1. Value conditions do not apply to a channel and match nothing.
    switch (m_c.condition) {
    case kFindRising: case kFindHigh: return level == 1;
    case kFindFalling: case kFindLow: return level == 0;
    case kFindEither: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- Next and Previous

bool CFindSearch::Search(bool forward)
{
    if (!m_doc || m_doc->IsRunning())
        return false;
    // The format comes first because the entry checks and parsers below all read m_format.
    UpdateFormatForKind(0);
    if (!PrepareSearch())
        return false;
    // The row and its bus are looked up by id for every command: a row the document no
    // longer holds is never read.
    CViewItem* row = SelectedRow();
    if (!row)
        return false;
    IDocBus* bus = row->IsBus() ? m_doc->GetBusById(row->GetId()) : nullptr;
    if (row->IsBus() && !bus)
        return false;
    m_forward = forward;
    m_counting = false;
    // Only a fresh search starts at the list entries. The flag stays set here and is cleared by
    // the scan, which also needs it to set its own index.
    if (m_firstSearch)
        m_position = forward ? GetStartAtPos() : GetEndAtPos();
    if (RunSearch(row, bus)) {
        const int d = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStartBar));
        // A hit may begin before the range does, so it is moved up to the data start bar and past
        // the unknown samples before the bar is placed and the address is written.
        if (m_position < d)
            m_position = d;
        if (m_doc->HasUnknowSamples() && m_position < m_doc->GetUnknowSize())
            m_position = m_doc->GetUnknowSize();
        if (moveBar)
            moveBar(m_position, m_c.movedBar);
        m_address = plat::LoadString(kIdsAddress) + std::to_string(TriggerRelativeAddress(*m_doc, m_position));
        return true;
    }
    // The user has already seen a box about the entry, so the failure box is left out and the flag
    // is cleared for the next command.
    if (m_errorShown) {
        m_errorShown = false;
        return false;
    }
    SearchBox(plat::LoadString(kIdsSearchFailed), plat::kMessageBoxCaption, plat::MB_ICONERROR);
    return false;
}

bool CFindSearch::RunSearch(CViewItem* row, IDocBus* bus)
{
    const int d = DsPosition(), p = DpPosition();
    // The larger of the two bars is used as upper limit because std::clamp is undefined when its
    // limits are crossed.
    if (m_doc->IsAnalyticRange())
        m_position = std::clamp(m_position, d, std::max(d, p));
    const bool unknown = m_doc->HasUnknowSamples();
    const int n = m_doc->GetUnknowSize();
    if (!m_forward) {
        const int e = GetEndAtPos();
        // A position beyond the end entry, or -1, goes back to the end. A backward search then
        // runs from there down to the start entry, or to the end of the unknown samples if that
        // lies higher.
        if (m_position > e || m_position == -1)
            m_position = e;
        m_from = m_position;
        m_to = GetStartAtPos();
        if (unknown && m_to < n)
            m_to = n;
        if (m_doc->IsAnalyticRange() && m_to < d)
            m_to = d;
    } else {
        const int s = GetStartAtPos();
        // The position is raised when the start entry has moved past it: a hit at 250 continues
        // from 250 with the start at 100, but from 300 once the start is set to 300.
        if (m_position < s || m_position == -1)
            m_position = s;
        m_from = m_position;
        if (unknown && m_from < n)
            m_from = m_position = n;
        m_to = GetEndAtPos();
        // The whole range lies in unknown samples, so there is nothing to search.
        if (unknown && m_to < n)
            return false;
    }
    if (m_from == m_to)
        return false;
    const CParamClass& param = m_doc->GetParam();
    // The channel taken by the active trigger module is excluded from the search.
    if (param.IsTriggerModuleActive() && !row->IsBus() && row->GetChannel() == m_doc->GetTriggerModuleInChannel())
        return false;
    if (!row->IsBus())
        return ScanChannel(row->GetDataChannel());
    return m_c.chainMode ? ScanChain(bus) : ScanBus(bus);
}

bool CFindSearch::ScanChannel(int c)
{
    if (c < 0 || c >= CVelmoraDoc::kDataChannels)
        return false;
    // Entries are positions where the level changes, and the index gives the level: even is high,
    // odd or negative is low. For the list 10, 25, 40 a rising edge can be found at 10 and 40, and
    // a falling edge at 25.
    const std::vector<uint32_t>& list = m_doc->GetChannelAry(c);
    const int n = static_cast<int>(list.size());
    const int f = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(m_from));
    const int t = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(m_to));
    auto posOf = [&](int j) -> int {
        if (j < 0)
            return 0;
        // An index before the list maps to position 0 and one behind it to the record length, so
        // the scan limits need not be valid indexes.
        return j < n ? static_cast<int>(list[static_cast<size_t>(j)]) : static_cast<int>(m_doc->GetRecordLength());
    };
    if (m_firstSearch) {
        m_scanIndex = f;
        m_firstSearch = false;
    }
    // This comparison relies on the edge conditions being numbered up to kFindEither, ahead of the
    // level and value conditions.
    const bool edge = m_c.condition <= kFindEither;
    if (m_forward) {
        if (m_scanIndex < f)
            m_scanIndex = f;
        if (m_scanIndex > t)
            return false;
        for (int j = m_scanIndex; j <= t; ++j) {
            // Entry f is the stretch in which the scan range begins, so its edge does not count as
            // a new one. A level search may still report it.
            if (edge && j == f)
                continue;
            const int level = j >= 0 && (j & 1) == 0 ? 1 : 0;
            if (!MatchLevel(level))
                continue;
            const int pos = posOf(j);
            if (pos != m_position) {
                m_position = pos;
                // Saved beyond the hit, so the next command in this direction does not test the
                // same entry again.
                m_scanIndex = j + 1;
                return true;
            }
        }
        return false;
    }
    // This also handles a change of direction. After a forward hit at entry 6 the saved index is
    // 7; with f at 6 it is pulled back to 6, and the position test below passes over the hit
    // itself.
    if (m_scanIndex > f)
        m_scanIndex = f;
    if (m_scanIndex < t)
        return false;
    for (int j = m_scanIndex; j >= t; --j) {
        const int level = j >= 0 && (j & 1) == 0 ? 1 : 0;
        if (!MatchLevel(level))
            continue;
        const int pos = posOf(j);
        if (pos != m_position) {
            m_position = pos;
            m_scanIndex = j - 1;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- bus values

void CFindSearch::PrepareValueTest(ValueTest& test, IDocBus* bus)
{
    (void)bus;
    test.parsed = true;
    test.format = m_format;
    test.m = GetMaxValue();
    test.bits = RowChannelCount();
    // Signed bounds are read straight from the texts in MatchRecord, so no parse result is needed.
    if (m_format == 5)
        return;
    test.minOk = ParseValueText(m_c.minText, test.min) == 0;
    test.maxOk = ParseValueText(m_c.maxText, test.max) == 0;
    if (!test.maxOk)
        test.max = 0;
}

void CFindSearch::ReportEntryError(ValueTest& test, bool protocol)
{
    // The flag tells the scan loops to stop, since their false result alone could also mean a
    // record that does not match.
    m_errorShown = true;
    std::string text;
    char hint[64] = "";
    switch (test.format) {
    case 2:
        text = plat::LoadString(kIdsRangeDecimal);
        std::snprintf(hint, sizeof hint, "(min:0, max:%u)", test.m);
        break;
    case 3:
        text = plat::LoadString(kIdsRangeBinary);
        if (m_counting)
            std::snprintf(hint, sizeof hint, "(min:0, max:%u)", test.m);
        else
            std::snprintf(hint, sizeof hint, "(min:0, max:%s)", BinaryDigits(test.m).c_str());
        break;
    case 4:
        text = plat::LoadString(m_counting ? kIdsRangeAsciiCount : kIdsRangeAsciiSearch);
        std::snprintf(hint, sizeof hint, "(min:!, max:~)");
        break;
    default:
        text = plat::LoadString(kIdsRangeHex);
        std::snprintf(hint, sizeof hint, "(min:0, max:%x)", test.m);
        break;
    }
    // The hint is derived from the channel count of the row, not from the width of a packet item,
    // so protocol messages give the allowed characters alone.
    if (!protocol)
        text += hint;
    // Upper case is applied to the finished text and so covers the hexadecimal limit too: 8
    // channels read MAX:FF.
    text = Upper(text);
    if (!protocol && !m_counting)
        SearchBox(text, plat::kMessageBoxCaption, plat::MB_ICONERROR);
    else
        SearchBox(text, plat::LoadString(kIdsErrorMessage), plat::MB_ICONERROR);
}

void CFindSearch::ReportRangeWarning(bool protocol)
{
    m_errorShown = true;
    if (!protocol && m_counting)
        SearchBox(plat::LoadString(kIdsLeastAboveMax), plat::kMessageBoxCaption, plat::MB_OK);
    else
        Warn(kIdsLeastAboveMax);
    if (selectMinField)
        selectMinField();
}

bool CFindSearch::MatchRecord(ValueTest& test, IDocBus* bus, int64_t value, int kind)
{
    // Parsed once per command. False from this method means either no match or a reported entry
    // error, and callers tell them apart by m_errorShown.
    if (!test.parsed)
        PrepareValueTest(test, bus);
    const bool protocol = IsProtocolBus(bus);
    const int cond = m_c.condition;
    if (test.format == 5) {
        int bits = bus->GetChannelCount();
        if (protocol) {
            uint32_t colour = 0;
            std::string name;
            // The sign sits in the top bit of the value, so a packet item needs its own width and
            // not the channel count of the bus.
            bits = 0;
            bus->FindPacketItem(kind, colour, name, bits);
        }
        const int64_t v = SignMagnitudeValue(value, bits);
        const int64_t lo = SignedNumber(m_c.minText), hi = SignedNumber(m_c.maxText);
        switch (cond) {
        case kFindEqual: return v == lo;
        case kFindNotEqual: return v != lo;
        case kFindInRange: return lo <= v && v <= hi;
        case kFindNotInRange: return v < lo || v > hi;
        default: return false;
        }
    }
    int64_t v = value;
    if (protocol) {
        const int h = m_c.busItemKind;
        // Only value items use the typed text, so an unfit entry is no error while a kind-only
        // item is selected.
        if (IsValueKind(h) && !test.minOk) {
            ReportEntryError(test, true);
            return false;
        }
        // For these items the presence of the kind is the match; condition and entries play no
        // part.
        if (IsKindOnly(h))
            return kind == h;
        if (!IsValueKind(h) || kind != h)
            return false;
    } else {
        // An unfit upper entry is reported only if the condition reads it.
        const bool needMax = cond != kFindEqual && cond != kFindNotEqual;
        if (!test.minOk || (needMax && !test.maxOk)) {
            ReportEntryError(test, false);
            return false;
        }
        // Plain bus values are compared as unsigned 32-bit numbers, so a record with all 32 bits
        // set is 4294967295 and not -1. Protocol values keep their full width.
        v = static_cast<int64_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    }
    switch (cond) {
    case kFindEqual: return v == test.min;
    case kFindNotEqual: return v != test.min;
    case kFindInRange:
    case kFindNotInRange:
        // Crossed bounds are reported at the first record tested instead of quietly matching
        // nothing or everything.
        if (test.min > test.max) {
            ReportRangeWarning(protocol);
            return false;
        }
        return cond == kFindInRange ? (test.min <= v && v <= test.max) : (v < test.min || v > test.max);
    default: return false;
    }
}

bool CFindSearch::ScanBus(IDocBus* bus)
{
    const Records rec(bus);
    const int f = bus->FindRecordAtPos(static_cast<uint32_t>(m_from));
    const int t = bus->FindRecordAtPos(static_cast<uint32_t>(m_to));
    if (m_firstSearch) {
        m_scanIndex = f;
        m_firstSearch = false;
    }
    ValueTest test;
    if (m_forward) {
        // The saved index is brought back inside the current range, since the entries or bars may
        // have changed since the last command. Beyond the far end nothing is left to find.
        if (m_scanIndex < f)
            m_scanIndex = f;
        if (m_scanIndex > t)
            return false;
    } else {
        if (m_scanIndex > f)
            m_scanIndex = f;
        if (m_scanIndex < t)
            return false;
    }
    const int step = m_forward ? 1 : -1;
    // The column loop needs both ends inside the columns and a plain unsigned comparison; signed
    // and protocol records go through MatchRecord one by one.
    if (rec.direct && !IsProtocolBus(bus) && m_format != 5 && m_scanIndex >= 0 && t >= 0 &&
        m_scanIndex < rec.cols.count && t < rec.cols.count) {
        // The first record through the full test (it reports an entry error), then the column.
        int64_t value;
        int kind;
        rec.Read(m_scanIndex, value, kind);
        // This call parses the entries and reports their errors. Its match result is not used,
        // because the column loop tests the same record again along with its position.
        if (!MatchRecord(test, bus, value, kind) && m_errorShown)
            return false;
        const int j = WithPlainCondition(m_c.condition, test.min, test.max, [&](auto pred) {
            return FirstPlainMatch(rec.cols.values, rec.cols.positions, m_scanIndex, t, step, m_position, pred);
        });
        if (j < 0)
            return false;
        m_position = static_cast<int>(rec.Pos(j));
        m_scanIndex = j + step;
        return true;
    }
    for (int j = m_scanIndex; m_forward ? j <= t : j >= t; j += step) {
        int64_t value;
        int kind;
        rec.Read(j, value, kind);
        if (MatchRecord(test, bus, value, kind)) {
            const int pos = static_cast<int>(rec.Pos(j));
            // Records at the current position are passed over, as in the column loop, so the bar
            // moves with each command.
            if (pos != m_position) {
                m_position = pos;
                m_scanIndex = j + step;
                return true;
            }
        } else if (m_errorShown) {
            return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------- chains

bool CFindSearch::MatchChainField(IDocBus* bus, int64_t value, int kind, const std::string& element)
{
    // The radix can differ between packet items, so the format follows the record's kind before
    // the typed value is read. This changes m_format for each record tested.
    UpdateFormatForKind(kind);
    std::string name = element, wanted = element;
    const size_t colon = element.find(':');
    if (colon != std::string::npos) {
        name = element.substr(0, colon);
        const std::string part = element.substr(colon + 1);
        if (!part.empty()) {
            const int64_t v = m_format == 5 ? SignedNumber(part) : TextToValue(part);
            // The typed value is rewritten as signed 32-bit decimal to compare it as text: in
            // hexadecimal DATA:1F becomes DATA:31. The record side below takes the same cast, so
            // FFFFFFFF is -1 on both.
            wanted = name + ":" + std::to_string(static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
        }
    }
    for (int i = 0; i < bus->GetPacketItemCount(); ++i) {
        int k = 0, width = 0;
        uint32_t colour = 0;
        // Kind and name must both agree, because the element gives a name while the record holds
        // only a kind.
        std::string itemName;
        if (!bus->GetPacketItem(i, k, colour, itemName, width) || k != kind || itemName != name)
            continue;
        // An item without a value is matched by its name alone.
        if (!IsValueKind(kind))
            return true;
        const int64_t v = m_format == 5 ? SignMagnitudeValue(value, width) : value;
        if (itemName + ":" + std::to_string(static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu)) == wanted)
            return true;
    }
    return false;
}

bool CFindSearch::MatchChainElement(IDocBus* bus, int64_t value, int kind, size_t element)
{
    const std::string& e = m_chain[element];
    // The wildcard takes the place of exactly one record of the chain, whatever it holds.
    if (e == "?")
        return true;
    if (IsProtocolBus(bus))
        return MatchChainField(bus, value, kind, e);
    const int64_t want = m_format == 2 || m_format == 5 ? SignedNumber(e) : TextToValue(e);
    if (m_format == 5)
        return SignMagnitudeValue(value, bus->GetChannelCount()) == want;
    // Outside the signed format a plain chain matches only under the equal condition, again on the
    // low 32 bits.
    return m_c.condition == kFindEqual && want == static_cast<int64_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
}

bool CFindSearch::ScanChain(IDocBus* bus)
{
    const Records rec(bus);
    const bool protocol = IsProtocolBus(bus);
    const int n = static_cast<int>(m_chain.size());
    const int f = bus->FindRecordAtPos(static_cast<uint32_t>(m_from));
    const int t = bus->FindRecordAtPos(static_cast<uint32_t>(m_to));
    if (m_firstSearch) {
        m_scanIndex = f;
        m_firstSearch = false;
    }
    if (n == 0)
        return false;
    if (m_forward) {
        if (m_scanIndex < f)
            m_scanIndex = f;
        if (m_scanIndex > t)
            return false;
        // i is the element awaited, restart the record that matched the first element, and noted
        // its position, which is what a hit reports.
        int i = 0, restart = 0, noted = 0;
        for (int j = m_scanIndex; j <= t;) {
            int64_t value;
            int kind;
            rec.Read(j, value, kind);
            // Skipped without resetting i, so such records may lie between two elements of a
            // chain.
            if (protocol && !IsChainEligible(kind)) {
                ++j;
                continue;
            }
            if (MatchChainElement(bus, value, kind, static_cast<size_t>(i))) {
                if (i == 0) {
                    noted = static_cast<int>(rec.Pos(j));
                    restart = j;
                }
                if (i == n - 1) {
                    m_position = noted;
                    // The next search starts one record behind the first element, not behind the
                    // last, so overlapping chains are found one by one.
                    m_scanIndex = n == 1 ? j + 1 : bus->FindRecordAtPos(static_cast<uint32_t>(noted)) + 1;
                    return true;
                }
                ++i;
                ++j;
            } else {
                // After a partial match the scan returns to the record behind the first element.
                // For the chain 1,1,2 on records 1,1,1,2 the try from the first record fails at
                // the third, and the one from the second record succeeds.
                j = i > 0 ? restart + 1 : j + 1;
                i = 0;
                if (m_errorShown)
                    return false;
            }
        }
        return false;
    }
    if (m_scanIndex > f)
        m_scanIndex = f;
    if (m_scanIndex < t)
        return false;
    // Backward the chain is matched from its last element to its first. Here restart is the record
    // of the last element, while the hit is still reported at the first.
    int i = n - 1, restart = 0;
    for (int j = m_scanIndex; j >= t;) {
        int64_t value;
        int kind;
        rec.Read(j, value, kind);
        if (protocol && !IsChainEligible(kind)) {
            --j;
            continue;
        }
        if (MatchChainElement(bus, value, kind, static_cast<size_t>(i))) {
            if (i == n - 1)
                restart = j;
            if (i == 0) {
                const int pos = static_cast<int>(rec.Pos(j));
                // A one-element chain would otherwise find the current position again, for
                // instance right after a change of direction.
                if (n == 1 && !protocol && pos == m_position) {
                    --j;
                    continue;
                }
                m_position = pos;
                m_scanIndex = j - 1;
                return true;
            }
            --i;
            --j;
        } else {
            // After a partial match the scan resumes one record before the one that matched the
            // last element.
            j = i < n - 1 ? restart - 1 : j - 1;
            i = n - 1;
            if (m_errorShown)
                return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------- Statistics

int CFindSearch::Statistics()
{
    // The result is -1 when the command is refused or an entry error was shown, and otherwise the
    // count. A channel row or an empty range gives 0.
    if (!m_doc || m_doc->IsRunning())
        return -1;
    if (!PrepareSearch())
        return -1;
    CViewItem* row = SelectedRow();
    if (!row)
        return -1;
    IDocBus* bus = row->IsBus() ? m_doc->GetBusById(row->GetId()) : nullptr;
    if (row->IsBus() && !bus)
        return -1;
    // The limits are narrowed step by step by the unknown samples, the data bars and the list
    // entries; the tightest one holds on each side.
    int lo = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0;
    int hi = static_cast<int>(m_doc->GetRecordLength());
    if (m_doc->IsAnalyticRange()) {
        lo = std::max(lo, static_cast<int>(m_doc->GetBarPos(CBarList::kDataStartBar)));
        hi = std::min(hi, static_cast<int>(m_doc->GetBarPos(CBarList::kDataStopBar)));
    }
    const int from = GetStartAtPos(), to = GetEndAtPos();
    lo = std::max(lo, from);
    hi = std::min(hi, to);
    if (from == to || !bus)
        return 0;
    // Set only around the count, because the error boxes choose their texts and captions by it.
    // Leaving it set would carry over the count's wording.
    m_counting = true;
    const int count = m_c.chainMode ? CountChain(bus, lo, hi) : CountBus(bus, lo, hi);
    m_counting = false;
    return count;
}

int CFindSearch::CountBus(IDocBus* bus, int lo, int hi)
{
    const Records rec(bus);
    // Negative limits are raised to 0 before the cast, which would turn them into huge positions.
    const int a = bus->FindRecordAtPos(static_cast<uint32_t>(std::max(lo, 0)));
    const int b = bus->FindRecordAtPos(static_cast<uint32_t>(std::max(hi, 0)));
    m_errorShown = false;
    // The selected packet item decides the format; the 0 is ignored outside chain mode.
    if (IsProtocolBus(bus))
        UpdateFormatForKind(0);
    ValueTest test;
    int count = 0;
    if (rec.direct && !IsProtocolBus(bus) && m_format != 5 && a >= 0 && a <= b && b < rec.cols.count) {
        int64_t value;
        int kind;
        rec.Read(a, value, kind);
        // As in ScanBus, the first record is tested for the sake of the entry errors and then
        // counted again by the column loop.
        if (!MatchRecord(test, bus, value, kind) && m_errorShown)
            return -1;
        // Both ends are counted, so equal indexes still cover one record.
        return WithPlainCondition(m_c.condition, test.min, test.max,
                                  [&](auto pred) { return CountPlainMatches(rec.cols.values, a, b, pred); });
    }
    for (int j = a; j <= b; ++j) {
        int64_t value;
        int kind;
        rec.Read(j, value, kind);
        if (MatchRecord(test, bus, value, kind))
            ++count;
        else if (m_errorShown)
            return -1;
    }
    return count;
}

int CFindSearch::CountChain(IDocBus* bus, int lo, int hi)
{
    const Records rec(bus);
    const bool protocol = IsProtocolBus(bus);
    const int n = static_cast<int>(m_chain.size());
    const int a = bus->FindRecordAtPos(static_cast<uint32_t>(std::max(lo, 0)));
    const int b = bus->FindRecordAtPos(static_cast<uint32_t>(std::max(hi, 0)));
    m_errorShown = false;
    if (n == 0)
        return 0;
    int count = 0, i = 0, restart = 0;
    for (int j = a; j <= b;) {
        int64_t value;
        int kind;
        rec.Read(j, value, kind);
        if (protocol && !IsChainEligible(kind)) {
            ++j;
            continue;
        }
        if (MatchChainElement(bus, value, kind, static_cast<size_t>(i))) {
            if (i == 0)
                restart = j;
            if (i == n - 1) {
                ++count;
                // Counting goes on behind the complete chain, so counted chains do not overlap:
                // 1,1 on four records of 1 counts 2, whereas stepping with Next can stop at three
                // places.
                i = 0;
            } else {
                ++i;
            }
            ++j;
        } else {
            // A broken partial match is retried from the record behind its first element, as in
            // the forward scan.
            j = i > 0 ? restart + 1 : j + 1;
            i = 0;
            if (m_errorShown)
                return -1;
        }
    }
    return count;
}

// ---------------------------------------------------------------- address

int TriggerRelativeAddress(const CVelmoraDoc& doc, int position)
{
    const CParamClass& p = doc.GetParam();
    const double r = static_cast<double>(doc.GetRecordLength());
    // In page mode each page before the current one adds a full record length. With 1000 samples,
    // page 3 and the trigger bar at 200, position 250 gives 50 + 2000 = 2050.
    if (p.IsRunTriggerPageMode())
        return static_cast<int>(std::trunc(position - doc.GetBarPos(CBarList::kTriggerBar) +
                                           r * (p.GetRunTriggerPage() - 1)));
    // The samples behind the trigger plus the delay. The 64-bit product keeps long records from
    // overflowing, and negative settings are raised to 0 before the unsigned cast.
    const uint64_t a = static_cast<uint64_t>(doc.GetRecordLength()) *
                           static_cast<uint64_t>(std::max(0, 100 - p.GetTriggerPercent())) / 100 +
                       static_cast<uint64_t>(std::max(0, p.GetRunTriggerDelay()));
    const double ad = static_cast<double>(a);
    // The trigger lies inside the record: 1000 samples, 30 percent and no delay give 700, so the
    // trigger is at 299 and position 350 has address 51.
    if (ad < r)
        return static_cast<int>(std::trunc(position - (r - ad - 1)));
    // The delay has pushed the trigger out before the record, so addresses are offset upward: with
    // a delay of 800 the sum is 1500, and position 350 becomes 850.
    return static_cast<int>(std::trunc(position + (ad - r)));
}

}  // namespace velmora
