/*
 * Drives an oscilloscope over a serial port with text commands and turns its replies into
 * nanoseconds, millivolts and sample arrays. Open takes a port, then Identify stores the model
 * text in the shared settings record; IsWqx3 reads that text at each call, so Identify has to run
 * before the other commands can pick the right dialect. Setters go through Write, which notes a
 * command that ends in a question mark; Query and ReadWaveform first drain such a leftover answer,
 * so that replies stay paired with their queries.
 */
#include "tessaro_dso.h"

#include "dso_settings.h"
#include "scpi_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include "platform/c_number.h"

namespace dso {

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }

std::string FormatValue(const char* format, double value)
{
    char text[96];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

std::string FormatIndex(const char* format, int value)
{
    char text[96];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

// The mnemonic of a list position followed by "\n"; the prefix alone for any other index.
std::string Mnemonic(const char* prefix, std::initializer_list<const char*> names, int index)
{
    std::string command = prefix;
    // The bound check keeps the iterator inside the list; index 1 of CH1, CH2, EXT appends "CH2"
    // and the line end.
    if (index >= 0 && index < int(names.size()))
        command += std::string(*(names.begin() + index)) + "\n";
    return command;
}

// A value from the scope as an int, truncated; values beyond the range are held at its ends.
int ToInt(double v)
{
    // Converting NaN or an out-of-range double to int is undefined, and the clamp below does not
    // catch NaN. 1234.9 becomes 1234 and -0.7 becomes 0.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

int64_t ToInt64(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    // The largest int64_t rounds up to 2^63 as a double, about 9.223e18, which no longer fits; a
    // limit of 9.2e18 stays below that, so the final cast is in range.
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

} // namespace

int CTessaroDSO::s_nSetterAnswerMs = 100;

// Leaves the shared record alone, unlike Close, which also clears its connected flag.
CTessaroDSO::~CTessaroDSO() { m_port.Close(); }

// Looked up afresh at each call, so a new model text switches commands, record length and header
// size at once.
bool CTessaroDSO::IsWqx3() { return S().m_strModel.find("WQX-3") != std::string::npos; }

// A port held from before is released first, so that it can be opened again as a candidate. The
// first candidate that opens wins; nothing is sent to it here, and only Identify shows whether a
// scope answers.
bool CTessaroDSO::Open()
{
    CDsoSettings& s = S();
    m_port.Close();
    std::vector<std::string> ports;
    if (!ListSerialCandidates(&ports)) {
        s.ShowMessage(kMsgUsbtmcFailed);
        return false;
    }
    for (const std::string& path : ports) {
        if (m_port.Open(path)) {
            s.ShowMessage(kMsgConnected);
            return true;
        }
    }
    s.ShowMessage(kMsgScopeNotFound);
    return false;
}

void CTessaroDSO::Close()
{
    m_port.Close();
    S().m_bConnected = false;
}

bool CTessaroDSO::Write(const std::string& command)
{
    if (!m_port.IsOpen())
        return false;
    // Raised before the write, so a write that fails partway still makes the next query wait for a
    // quiet line.
    if (command.size() >= 2 && command.compare(command.size() - 2, 2, "?\n") == 0)
        m_bAnswerPending = true;
    return m_port.Write(command.data(), command.size());
}

void CTessaroDSO::DiscardWaiting()
{
    // An answer nobody read (a setter ending in "?") is not the next query's reply.
    m_port.Discard(m_bAnswerPending ? s_nSetterAnswerMs : 0);
    m_bAnswerPending = false;
}

// Writes straight to the port instead of through Write: the reply is read right here, so the
// pending flag must stay clear, or the next query would wait for an answer already taken.
std::string CTessaroDSO::Query(const std::string& command)
{
    if (!m_port.IsOpen())
        return {};
    DiscardWaiting();
    if (!m_port.Write(command.data(), command.size()))
        return {};
    // One read of at most 256 bytes, ended by the reply's line end rather than the time-out.
    char reply[kReplyMax];
    const long n = m_port.Read(reply, sizeof reply, '\n');
    return n > 0 ? std::string(reply, size_t(n)) : std::string();
}

bool CTessaroDSO::Identify()
{
    CDsoSettings& s = S();
    if (!m_port.IsOpen())
        return false;
    const std::string reply = Query("*IDN?\n");
    // The answer to *IDN? lists maker, model, serial number and firmware between commas; field 1,
    // counted from 0, is the model.
    const std::string model = CommaField(reply, 1);
    if (model.empty()) {
        s.ShowMessage(kMsgModelIncorrect);
        s.m_bConnected = false;
        return false;
    }
    s.m_strModel = model;
    s.LoadSamplingType(model);
    return true;
}

bool CTessaroDSO::GetTimePerDiv(int64_t* ns)
{
    if (!m_port.IsOpen())
        return false;
    const std::string reply = Query(":TIMebase:SCALe?\n");
    if (reply.empty())
        return false;
    // Starts at 0, so callers that divide by the scale check for 0 first.
    int64_t value = 0;
    CDsoSettings::ParseSecondsToNs(reply, "S", &value);
    if (ns)
        *ns = value;
    return true;
}

bool CTessaroDSO::GetTriggerLevel(int* mv, int)
{
    // Without a port there is no level to give: a success here would hand the host a stale value.
    if (!m_port.IsOpen())
        return false;
    const std::string reply = Query(IsWqx3() ? ":TRIGger:HLEVel?\n" : ":trigger:level?\n");
    if (reply.empty())
        return false;
    // The scope answers in volts: "1.25" gives 1250 mV.
    if (mv)
        *mv = ToInt(LeadingNumber(reply) * 1000.0);
    return true;
}

bool CTessaroDSO::GetChannelScale(int channel, double* mvPerDiv)
{
    if (!m_port.IsOpen())
        return false;
    const std::string reply = Query(FormatIndex(":channel%d:scale?\n", channel));
    if (reply.empty())
        return false;
    if (mvPerDiv)
        *mvPerDiv = LeadingNumber(reply) * 1000.0;
    return true;
}

bool CTessaroDSO::GetChannelOffset(int channel, int* mv)
{
    if (!m_port.IsOpen())
        return false;
    const std::string reply =
        Query(FormatIndex(IsWqx3() ? ":CHANnel%d:POSition?\n" : ":CHANnel%d:OFFSet?\n", channel));
    if (reply.empty())
        return false;
    // The offset reply counts divisions, so the channel's scale is needed to get millivolts: 1.5
    // divisions at 200 mV give 300. If the scale cannot be read, *mv stays as it was.
    double scale = 0.0;
    if (!GetChannelScale(channel, &scale))
        return false;
    if (mv)
        *mv = ToInt(LeadingNumber(reply) * scale);
    return true;
}

// Positions count from 1 and both ends belong to the record, so its length is last - first + 1.
// Needs the model text but no open port.
bool CTessaroDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    if (first)
        *first = 1;
    if (last)
        *last = IsWqx3() ? kPointsWqx3 : kPointsOther;
    return true;
}

bool CTessaroDSO::GetTriggerTime(double* ns, int64_t durationNs, int)
{
    if (!m_port.IsOpen())
        return false;
    const bool wqx3 = IsWqx3();
    const std::string reply = Query(wqx3 ? ":TIMebase:POSition?\n" : ":TIMebase:DELay?\n");
    if (reply.empty())
        return false;
    int64_t delay = 0;
    CDsoSettings::ParseSecondsToNs(reply, "S", &delay);
    unsigned first = 0, last = 0;
    GetRecordRange(&first, &last);
    // The delay is weighted by g / points: 25000 / 25000 = 1 for a WQX-3 model, 2500 / 4000 =
    // 0.625 otherwise. A duration of 10000 ns and a delay of 1000 ns give 5000 - 1000 = 4000 or
    // 5000 - 625 = 4375, cut to whole nanoseconds.
    const double points = double(last - first + 1);
    const double g = wqx3 ? 25000.0 : 2500.0;
    if (ns)
        *ns = double(ToInt64(double(durationNs / 2) - g / points * double(delay)));
    return true;
}

bool CTessaroDSO::ReadWaveform(int channel, int32_t* samples)
{
    if (!m_port.IsOpen())
        return false;
    const bool wqx3 = IsWqx3();
    // A channel switched off is not asked for its memory; it counts as a good read of 25000 zeros.
    if (wqx3 && Query(FormatIndex(":CHANnel%d:DISPlay?\n", channel)).find("OFF") != std::string::npos) {
        if (samples)
            std::fill(samples, samples + kPointsWqx3, 0);
        return true;
    }
    const unsigned points = wqx3 ? kPointsWqx3 : kPointsOther;
    const size_t header = wqx3 ? kHeaderWqx3 : kHeaderOther;
    const size_t size = header + 2 * size_t(points);
    // The dialect may have changed since the last transfer: a smaller buffer is replaced.
    if (m_buffer.size() < size)
        m_buffer.assign(size, 0);
    // Bytes of the last transfer must not show through: for the other models the parse runs to the
    // full size however few bytes arrived, and then finds zeros.
    std::fill(m_buffer.begin(), m_buffer.begin() + long(size), 0);
    DiscardWaiting();
    // The memory's answer is read here: no later query waits for it to pass.
    const std::string command = FormatIndex(":acquire%d:memory?\n", channel);
    if (!m_port.IsOpen() || !m_port.Write(command.data(), command.size()))
        return false;
    unsigned char* buf = m_buffer.data();
    size_t position = kHeaderOther;
    size_t end = size;
    if (!wqx3) {
        if (m_port.Read(buf, size) < 0)
            return false;
        return ParseWaveform(channel, buf, end, samples, position);
    }
    // Read while the reads bring bytes; the block's mark gives its length, so the transfer ends
    // with its last pair instead of waiting out the time-out of a read that would bring none.
    const size_t markLength = std::strlen(kBlockMark);
    const size_t blockBytes = 2 * size_t(points);
    size_t received = 0, want = size;
    bool marked = false;
    // Holds only if the mark never turns up; the samples are then taken to begin after 500 bytes.
    position = kHeaderWqx3;
    while (received < want) {
        const long n = m_port.ReadSome(buf + received, want - received);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        received += size_t(n);
        if (!marked) {
            // The search starts at the front of the buffer each time, so a mark split between two
            // reads is still found. A mark at offset 0 gives position 7 and want 50007; one
            // further in is held to the buffer's 50500 bytes.
            const auto* mark = std::search(buf, buf + received, kBlockMark, kBlockMark + markLength);
            if (mark != buf + received) {
                marked = true;
                position = size_t(mark - buf) + markLength;
                want = std::min(size, position + blockBytes);
            }
        }
    }
    // Only what arrived is parsed, so after a short transfer the tail of samples keeps the
    // caller's values.
    end = received;
    return ParseWaveform(channel, buf, end, samples, position);
}

bool CTessaroDSO::ParseWaveform(int channel, const unsigned char* bytes, size_t end, int32_t* samples,
                                size_t position)
{
    double scale = 0.0;
    if (!GetChannelScale(channel, &scale))
        return false;
    // One count is 0.04 of a division: at 500 mV per division the byte 0xE7, -25 when signed,
    // gives -500 mV.
    const double factor = scale * 0.04;
    const size_t most = IsWqx3() ? kPointsWqx3 : kPointsOther;
    size_t k = 0;
    // Each sample takes two bytes and the value is read from the second, hence the start at
    // position + 1.
    for (size_t i = position + 1; i < end && k < most; i += 2, ++k)
        if (samples)
            samples[k] = ToInt(double(static_cast<signed char>(bytes[i])) * factor);
    return true;
}

bool CTessaroDSO::SetRunState(int mode, int)
{
    if (mode == 0)
        return Write(":STOP\n");
    if (mode != 1)
        return false;
    if (!Write(":SINGle\n"))
        return false;
    // Once the capture is armed, a trigger point outside the ten divisions is put back to the
    // middle. None of this changes the result; if the trigger time cannot be read, t stays 0,
    // which counts as inside.
    int64_t perDiv = 0;
    if (!GetTimePerDiv(&perDiv))
        perDiv = 0;
    const int64_t duration = 10 * perDiv;
    double t = 0.0;
    GetTriggerTime(&t, duration, 1);
    if (t < 0 || t > double(duration))
        SetTimebasePosition(50.0);
    return true;
}

void CTessaroDSO::SetTimePerDiv(double frequency)
{
    if (!m_port.IsOpen())
        return;
    Write(FormatValue(IsWqx3() ? ":timebase:scale %f\n" : ":timebase:scale %f?\n", 1.0 / frequency));
    // The page shows what the scope took; a scale it cannot tell keeps the frequency asked for.
    int64_t perDiv = 0;
    // Reverses the conversion above: 1000000 ns per division gives a frequency of 1000.
    if (GetTimePerDiv(&perDiv) && perDiv > 0)
        S().m_tessaroSettings.m_dSamplingFrequency = 1.0 / (double(perDiv) * 1e-9);
}

bool CTessaroDSO::SetTimebasePosition(double percent)
{
    if (!m_port.IsOpen())
        return false;
    int64_t perDiv = 0;
    if (!GetTimePerDiv(&perDiv))
        return false;
    // 50 percent means no delay. At 1 ms per division 20 percent gives (0.5 - 0.2) * 0.001 * 10 =
    // 0.003 s; values above 50 give a negative delay.
    const std::string value = FormatValue("%f", (0.5 - percent * 0.01) * (double(perDiv) * 1e-9) * 10.0);
    return Write(IsWqx3() ? ":TIMebase:POSition " + value + "\n" : ":timebase:delay " + value + "?\n");
}

bool CTessaroDSO::SetTriggerSource(int index)
{
    if (!m_port.IsOpen())
        return false;
    // The order of the names is the index order of the callers, so a new name can only go at the
    // end.
    return Write(IsWqx3() ? Mnemonic(":TRIGger:SOURce ", {"CH1", "CH2", "EXT"}, index)
                          : FormatIndex(":TRIGger:SOURce %d\n", index));
}

bool CTessaroDSO::SetTriggerLevel(double volts)
{
    if (!m_port.IsOpen())
        return false;
    return Write(FormatValue(IsWqx3() ? ":TRIGger:HLEVel %f\n" : ":trigger:level %f\n", volts));
}

bool CTessaroDSO::SetTriggerType(int type)
{
    if (!m_port.IsOpen())
        return false;
    return Write(IsWqx3() ? Mnemonic(":TRIGger:TYPe ", {"EDGe", "VIDeo", "PULSEWidth"}, type)
                          : FormatIndex(":TRIGger:TYPe %d\n", type));
}

// True even when the port is closed or the write fails, as with the video and pulse setters below.
bool CTessaroDSO::SetEdgeSlope(int slope)
{
    if (m_port.IsOpen())
        Write(IsWqx3() ? Mnemonic(":TRIGger:EDGe:SLOP ", {"RISe", "FALL"}, slope)
                       : FormatIndex(":TRIGger:SLOP %d?\n", slope));
    return true;
}

bool CTessaroDSO::SetVideoField(int index)
{
    if (m_port.IsOpen())
        Write(IsWqx3() ? Mnemonic(":TRIGger:VIDeo:FIELd ", {"FIELD1", "FIELD2", "ALLFields", "ALLLines"}, index)
                       : FormatIndex(":trigger:video:field %d?\n", index));
    return true;
}

bool CTessaroDSO::SetPulseTime(double ns)
{
    // Nine decimals of a second keep single nanoseconds: 20 ns is sent as 0.000000020.
    if (m_port.IsOpen())
        Write(FormatValue(IsWqx3() ? ":TRIGger:PULSe:TIMe %0.9f\n" : ":TRIGger:PULSe:TIMe %0.9f?\n", ns * 1e-9));
    return true;
}

bool CTessaroDSO::SetPulseWhen(int when)
{
    if (m_port.IsOpen())
        Write(IsWqx3() ? Mnemonic(":TRIGger:PULSe:WHEn ", {"LESSthan", "THAN", "EQual", "UNEQual"}, when)
                       : FormatIndex(":trigger:pulse:mode %d?\n", when));
    return true;
}

// The inverse of SetTimebasePosition: a delay of 0 gives 50. A result of 0 also stands for a
// closed port, a missing reply or a zero scale.
int CTessaroDSO::GetTimebaseDelay()
{
    if (!m_port.IsOpen())
        return 0;
    int64_t perDiv = 0;
    if (!GetTimePerDiv(&perDiv) || perDiv == 0)
        return 0;
    const std::string reply = Query(":timebase:delay?\n");
    if (reply.empty())
        return 0;
    return ToInt((0.5 - LeadingNumber(reply) / (double(perDiv) * 1e-9 * 10.0)) * 100.0);
}

} // namespace dso
