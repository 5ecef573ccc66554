/*
 * Simulates the box's file store: it generates trace, persistence and recording files and answers
 * the commands that store, load, list, transfer and delete them, plus the three flash update
 * commands. Answer returns a reply, an empty string for a command done or refused without one, or
 * no value when the command is left to the caller. A refusal puts its text in pendingError, which
 * the next error query reports and clears. Sample words come from SampleCounts or a math formula
 * and pass through RecordWord, or are taken from a loaded trace file.
 */
#include "ostrana_sim_files.h"
#include "ostrana_sim_curves.h"
#include "ostrana_sim_math.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace ostranasim {
namespace {

const std::string kEnd = "\n\r";
const std::string kNoError = "0,No error";
const std::string kNotFound = "-256,File name not found";
const std::string kBadCommand = "-102,Syntax error";
const std::string kNotErased = "-300,Flash not erased";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void Put(std::string& b, std::size_t at, std::uint64_t v, int bytes)
{
    // Writes the most significant byte first. The string must already reach at + bytes, since
    // nothing here extends it.
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(std::uint8_t(v >> (8 * (bytes - 1 - i))));
}

std::uint64_t Bits(double d)
{
    // Copies the bit pattern rather than converting the value, so Put can store it as a big-endian
    // floating-point field. The float overload does the same in 4 bytes.
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    return v;
}

std::uint32_t Bits(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// A 34-byte trace header: 1 ms/div (or the 2 s recording), 1 V/div, probe 1, unit "V".
void Header(std::string& b, std::size_t at, const TraceSetup& setup)
{
    // The caller supplies at least 34 zeroed bytes from at; fields not written here stay 0. The
    // position at byte 12 is the one RecordedPosition reads back.
    Put(b, at + 2, setup.timeBase, 2);
    Put(b, at + 4, Bits(setup.probe), 4);
    Put(b, at + 12, Bits(setup.position), 8);
    Put(b, at + 22, setup.sensitivity, 2);
    Put(b, at + 24, 1, 2);
    b[at + 30] = 'V';
}

std::string Block(const std::string& data, long cut)
{
    const std::string n = std::to_string(data.size());
    std::string b = "#" + std::to_string(n.size()) + n + data + kEnd;
    // The cut counts from the "#", so it can fall inside the length digits as well as the data. A
    // negative cut, or one past the end, leaves the block whole.
    if (cut >= 0 && std::size_t(cut) < b.size())
        b.resize(std::size_t(cut));
    return b;
}

// The quoted name at the start of text (after the opening quote at from); npos when none.
bool QuotedName(const std::string& text, std::size_t from, std::string& name, std::size_t& after)
{
    // from must be the index of the opening quote. On success after is one past the closing quote;
    // on failure name and after keep their values. There is no escape, so a name cannot contain a
    // quote.
    if (from >= text.size() || text[from] != '"')
        return false;
    const std::size_t close = text.find('"', from + 1);
    if (close == std::string::npos)
        return false;
    name = text.substr(from + 1, close - from - 1);
    after = close + 1;
    return true;
}

std::string Strip(const std::string& c) { return c.size() > 1 && c[0] == ':' ? c.substr(1) : c; }

std::string Extension(const std::string& name)
{
    // Takes the last four characters whether or not they start with a dot; a shorter name has no
    // extension.
    return name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
}

} // namespace

double SimulatedStore::SampleCounts(int channel, int i, const TraceSetup& setup)
{
    // With a sample time set, the record follows the screen's time axis and noise. Otherwise
    // channel 0 makes one cycle over the 50000 points, channel 1 two and so on: at phase 0,
    // channel 0 peaks at point 12500.
    if (setup.sampleSeconds > 0)
        return SignalCountsAt(channel, setup.instant + (i - setup.triggerPoint) * setup.sampleSeconds, setup.divisions,
                              setup.seed, i);
    return 32768.0 * setup.divisions * std::sin(2 * M_PI * (channel + 1) * i / double(kRecordPoints) + setup.phase);
}

std::uint32_t RecordWord(int channel, double position, double counts)
{
    const std::uint32_t high = (0xA00u | std::uint32_t(channel)) << 20;
    if (!std::isfinite(counts))
        return high;
    // Records grow upwards, opposite to CountsWord. Position 22 with counts 0 gives 524288 + 32768
    // = 557056; RecalledSample turns this into 1048576 - 557056 = 491520, which is what CountsWord
    // gives for the same point. Low bits of 0 are kept for values that are not finite.
    const double v = 0x80000 + position * 32768.0 / 22.0 + counts;
    return high | (std::uint32_t(std::lround(std::fmin(std::fmax(v, 1.0), 1048575.0))) & 0xFFFFF);
}

std::string SimulatedStore::BlockAnswer(const std::string& data) const { return Block(data, cutBlocksAt); }

std::uint32_t SimulatedStore::Sample(int channel, int i, const TraceSetup& setup)
{
    return RecordWord(channel, setup.position, SampleCounts(channel, i, setup));
}

std::string SimulatedStore::ChannelRecord(int channel) const
{
    const TraceSetup& own = traces[channel];
    // A formula comes first, then a loaded trace if memory is on, then the channel's own signal.
    // Each input is computed with its own channel's set-up, while the result is placed at this
    // channel's position.
    if (const auto f = CMathFormula::Parse(formula[channel])) {
        std::string b(200000, '\0');
        for (int i = 0; i < 50000; ++i) {
            double inputs[4];
            for (int c = 0; c < 4; ++c)
                inputs[c] = SampleCounts(c, i, traces[c]);
            Put(b, 4 * std::size_t(i), RecordWord(channel, own.position, f->Evaluate(inputs, i)), 4);
        }
        return b;
    }
    // Only a .TRC file has 200034 bytes, a 34-byte header and 50000 words. A loaded persistence or
    // recording file fails this test, and the channel's own signal is returned.
    if (memory[channel] && loadedTrace[channel].size() == 200034)
        return loadedTrace[channel].substr(34);
    return Record(channel, own);
}

std::string SimulatedStore::Record(int channel, const TraceSetup& setup)
{
    std::string b(200000, '\0');
    for (int i = 0; i < 50000; ++i)
        Put(b, 4 * std::size_t(i), Sample(channel, i, setup), 4);
    return b;
}

std::string SimulatedStore::TraceFile(int channel, const TraceSetup& setup)
{
    std::string b(34, '\0');
    Header(b, 0, setup);
    return b + Record(channel, setup);
}

std::string SimulatedStore::PersistenceFile(int channel, const TraceSetup& setup)
{
    std::string b(44044, '\0');
    Header(b, 0, setup);
    // The byte pattern wraps modulo 256 and differs by channel; for channel 0 the first byte after
    // the header is 34 x 3 = 102.
    for (std::size_t i = 34; i < b.size(); ++i)
        b[i] = char(i * (channel + 3));
    return b;
}

std::string SimulatedStore::RecordingFile()
{
    std::string b(4000, '\0');
    // One hundred descriptors of 40 bytes fill the 4000-byte start of the file; the first differs
    // from the others in its opening word.
    for (int l = 0; l < 100; ++l) {
        const std::size_t at = 40 * std::size_t(l);
        Put(b, at + 0, l == 0 ? 1388534399u : 0u, 4);
        Put(b, at + 4, 1388534400u, 4);
        Put(b, at + 16, Bits(2.0), 8);
        Put(b, at + 24, 50000, 4);
    }
    TraceSetup setups[4];
    std::string records[4];
    for (int c = 0; c < 4; ++c) {
        setups[c].timeBase = 0;
        setups[c].sensitivity = 8;
        records[c] = Record(c);
    }
    return RecordingFile(b, setups, records);
}

std::string SimulatedStore::RecordingFile(const std::string& descriptors, const TraceSetup (&setups)[4],
                                          const std::string (&records)[4])
{
    std::string b = descriptors;
    // Descriptors and records are padded with zeros or cut to size, so the file has 4000 + 4 x
    // 200034 = 804136 bytes, the length the load command accepts.
    b.resize(4000, '\0');
    for (int c = 0; c < 4; ++c) {
        std::string block(34, '\0');
        Header(block, 0, setups[c]);
        std::string record = records[c];
        record.resize(200000, '\0');
        b += block + record;
    }
    return b;
}

std::optional<std::string> SimulatedStore::Answer(const std::string& command)
{
    const std::string c = Strip(command);
    auto fail = [this](const std::string& error) {
        // Only the latest error is kept. The empty string tells the caller that the command was
        // handled but has no reply.
        pendingError = error;
        return std::string();
    };
    if (c == "*CLS") {
        pendingError.clear();
        return std::nullopt;  // the set-up's error queue is cleared too
    }
    // The lower-case query is answered here even without an error. The upper-case one is taken
    // only when an error is held here, and otherwise goes on to the caller. An injected error wins
    // and stays set, while the pending one is cleared by either query.
    if (command == "syst:err?" || (command == "SYST:ERR?" && (!injectedError.empty() || !pendingError.empty()))) {
        std::string e = !injectedError.empty() ? injectedError : !pendingError.empty() ? pendingError : kNoError;
        pendingError.clear();
        return e + kEnd;
    }
    if (c == "MMEM:CAT?") {
        std::string list = std::to_string(files.size()) + ",0,";
        bool first = true;
        for (const auto& [name, content] : files) {
            if (!first)
                list += ",";
            first = false;
            const std::string ext = Extension(name);
            // A single file a.trc of 200034 bytes lists as "1,0,a.trc,trc,200034"; a name under
            // four characters gets the type BIN.
            list += name + "," + (ext.size() == 4 ? ext.substr(1) : "BIN") + "," + std::to_string(content.size());
        }
        return list + "\n" + kEnd;
    }
    if (StartsWith(c, "MMEM:STOR:TRAC INT") || StartsWith(c, "MMEM:LOAD:TRAC TRACE")) {
        const bool store = c[5] == 'S';
        // 18 and 20 are the lengths of the two prefixes, where the channel digit stands. In
        // INT2,"a.trc" the digit gives index 1, and the quoted name must end the command.
        std::size_t at = store ? 18 : 20;
        if (at >= c.size() || c[at] < '1' || c[at] > '4' || at + 1 >= c.size() || c[at + 1] != ',')
            return fail(kBadCommand);
        const int n = c[at] - '1';
        std::string name;
        std::size_t after = 0;
        if (!QuotedName(c, at + 2, name, after) || after != c.size())
            return fail(kBadCommand);
        if (store) {
            // The box takes the extension in either case.
            std::string ext = Extension(name);
            for (char& ch : ext)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            // The header comes from the channel's set-up and the samples from ChannelRecord, so a
            // math result or recalled trace is stored in place of the input signal. The file keeps
            // its name as typed, since only the copied extension was put in upper case.
            if (ext == ".TRC")
                files[name] = TraceFile(n, traces[n]).substr(0, 34) + ChannelRecord(n);
            else if (ext == ".PER")
                files[name] = PersistenceFile(n, traces[n]);
            else if (ext == ".REC")
                files[name] = recording ? recording() : RecordingFile();
            else
                return fail(kNotFound);
            return std::string();
        }
        const auto f = files.find(name);
        // The kind of file is judged by its size alone: trace, persistence or recording. Any other
        // size is reported as not found, and the trace loaded before stays.
        if (f == files.end() || (f->second.size() != 200034 && f->second.size() != 44044 && f->second.size() != 804136))
            return fail(kNotFound);
        loadedTrace[n] = f->second;
        return std::string();
    }
    if (StartsWith(c, "MMEM:DATA? ")) {
        std::string name;
        std::size_t after = 0;
        if (!QuotedName(c, 11, name, after) || after != c.size())
            return fail(kBadCommand);
        const auto f = files.find(name);
        if (f == files.end())
            return fail(kNotFound);
        return Block(f->second, cutBlocksAt);
    }
    if (StartsWith(c, "MMEM:DATA ")) {
        std::string name;
        std::size_t after = 0;
        if (!QuotedName(c, 10, name, after) || after + 2 >= c.size() || c[after] != ',' || c[after + 1] != '#')
            return fail(kBadCommand);
        // For "a",#15hello, d is 1, the length digits are "5" and the data is "hello". With at
        // most nine digits the length fits an unsigned long.
        const int d = c[after + 2] - '0';
        if (d < 1 || d > 9 || after + 3 + std::size_t(d) > c.size())
            return fail(kBadCommand);
        const std::string digits = c.substr(after + 3, std::size_t(d));
        for (char x : digits)
            if (!std::isdigit(static_cast<unsigned char>(x)))
                return fail(kBadCommand);
        const std::size_t n = std::stoul(digits);
        const std::size_t data = after + 3 + std::size_t(d);
        // The length must match exactly, so a line end left on the command is refused.
        if (data + n != c.size())
            return fail(kBadCommand);
        files[name] = c.substr(data, n);
        return std::string();
    }
    if (StartsWith(c, "MMEM:DEL ")) {
        std::string name;
        std::size_t after = 0;
        if (!QuotedName(c, 9, name, after) || after != c.size())
            return fail(kBadCommand);
        if (files.erase(name) == 0)
            return fail(kNotFound);
        return std::string();
    }
    if (StartsWith(c, "TRAC? INT")) {
        if (c.size() != 10 || c[9] < '1' || c[9] > '4')
            return fail(kBadCommand);
        // Sends the 200000 bytes of samples without the trace header.
        return Block(ChannelRecord(c[9] - '1'), cutBlocksAt);
    }
    if (c == "ZC:CAL:RAZS") {
        // Erasing begins an update: it drops the image and the release, and a load is accepted
        // only after it. The flag stays set, so a later load can replace the image.
        flashErased = true;
        flashImage.clear();
        flashReleased = false;
        return std::string();
    }
    if (StartsWith(c, "ZC:CAL:LOADS #")) {
        // The prefix is 14 characters long, so index 14 holds the digit count and the length
        // starts at 15.
        const int d = c.size() > 14 ? c[14] - '0' : 0;
        if (d < 1 || d > 9 || c.size() < 15 + std::size_t(d))
            return fail(kBadCommand);
        const std::size_t n = std::stoul(c.substr(15, std::size_t(d)));
        if (15 + std::size_t(d) + n != c.size())
            return fail(kBadCommand);
        // Checked after the block's form, so a malformed load is a syntax error even when the
        // flash has not been erased.
        if (!flashErased)
            return fail(kNotErased);
        flashImage = c.substr(15 + std::size_t(d));
        return std::string();
    }
    if (c == "ZC:CAL:MAJS") {
        // An image of zero length counts as none, so it cannot be released.
        if (flashImage.empty())
            return fail(kNotErased);
        flashReleased = true;
        return std::string();
    }
    return std::nullopt;
}

} // namespace ostranasim
