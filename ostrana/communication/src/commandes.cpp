/*
 * Builds the instrument's text commands, sends them and decodes the answers into the caller's
 * variables or the set-up database `data`. A list choice is looked up by index in a value table,
 * Send formats the command, and CommandWrite, CommandRead and CommandSetAttribute carry it over
 * the services given to SetCommandIo, or over VISA where none is given. A command that asks for an
 * answer has it read before the next query is sent, since a leftover answer would be taken for the
 * next one. Facts about the instrument and the display come through g_context, which points at
 * variables of its own until it is bound to a link. The link lock is not taken here, so the caller
 * holds it around a whole operation.
 */
#include "ostrana/commandes.h"

#include "command_io.h"

#include "ostrana/calendar.h"
#include "ostrana/communication.h"
#include "ostrana/config_scope.h"

#include "platform/cvi_format.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
#include <utility>

namespace ostrana {
namespace {

namespace v = plat::visa;

// --- value tables ----------------------------------------------------------------------
template <std::size_t N>
using Table = const char* const[N];

// In these tables the position is the value callers pass and the text is what the instrument
// receives, so reordering or inserting an entry changes the meaning of values already in use. For
// example, coupling 1 sends "DC".
constexpr Table<3> kCoupling = {"AC", "DC", "GROUND"};
constexpr Table<4> kBandwidth = {"0", "15MHz", "1.5MHz", "5kHz"};
// Time per division in seconds. Index_bdt turns a number back into an index of this table, so its
// own list must keep the same steps in the same order.
constexpr Table<35> kTimeBase = {"1E-9",   "2E-9",   "5E-9",   "10E-9",  "20E-9",  "50E-9",  "0.1E-6",
                                 "0.2E-6", "0.5E-6", "1E-6",   "2E-6",   "5E-6",   "10E-6",  "20E-6",
                                 "50E-6",  "0.1E-3", "0.2E-3", "0.5E-3", "1E-3",   "2E-3",   "5E-3",
                                 "10E-3",  "20E-3",  "50E-3",  "100E-3", "200E-3", "500E-3", "1",
                                 "2",      "5",      "10",     "20",     "50",     "100",    "200"};
constexpr Table<2> kAcquisitionType = {"NORM", "ENV"};
// The null at index 0 makes ModeAffEnveloppe refuse mode 0 instead of sending an empty parameter.
constexpr Table<3> kDisplayMode = {nullptr, "NORM", "ENV"};
constexpr Table<5> kAveraging = {"0", "2", "4", "16", "64"};
constexpr Table<6> kTriggerSource = {"INT1", "INT2", "INT3", "INT4", "", "EXT"};
constexpr Table<2> kSlope = {"POS", "NEG"};
constexpr Table<5> kRecorderTrigger = {"NO", "NEG", "POS", "EIT", "WIND"};
constexpr Table<5> kFftWindow = {"RECT", "HAMM", "HANN", "BLAC", "FLAT"};
constexpr Table<2> kFftScale = {"LIN", "LOG"};
// Durations in seconds: index 8 is one day (86400) and index 11 is 31 days (2678400).
constexpr Table<12> kRecordingDuration = {"2",     "10",    "30",     "60",     "600",    "1800",
                                          "3600",  "43200", "86400",  "172800", "604800", "2678400"};
constexpr Table<9> kPersistence = {"", "100ms", "200ms", "500ms", "1s", "2s", "5s", "10s", "inf"};
constexpr Table<2> kPalette = {"MONO", "MULTI"};
// These entries have neither the leading colon nor the final carriage return, because ModeTrig
// adds both when it joins them with an automatic-trigger command.
constexpr Table<6> kRunContinuous = {"INIT:CONT:NAME EDGE,ON", "INIT:CONT:NAME PUL,ON",  "INIT:CONT:NAME DEL,ON",
                                     "INIT:CONT:NAME EVEN,ON", "INIT:CONT:NAME TV,ON",   "INIT:CONT:NAME LINE,ON"};
constexpr Table<6> kRunSingle = {"INIT:NAME EDGE", "INIT:NAME PUL", "INIT:NAME DEL",
                                 "INIT:NAME EVEN", "INIT:NAME TV",  "INIT:NAME LINE"};
constexpr Table<2> kAutoTrigger = {"TRIG:ATRIG ON", "TRIG:ATRIG OFF"};
// Complete commands with their carriage return, sent as they stand by SendText without passing
// through the formatter.
constexpr Table<4> kTrigCoup = {":TRIG:COUP AC\r", ":TRIG:COUP DC\r", ":TRIG:FILT:HPAS ON\r", ":TRIG:FILT:LPAS ON\r"};
constexpr Table<4> kArmCoup = {":ARM:COUP AC\r", ":ARM:COUP DC\r", ":ARM:FILT:HPAS ON\r", ":ARM:FILT:LPAS ON\r"};
constexpr Table<3> kCaptureKind = {":INIT:CONT:NAME REC,ON\r", ":INIT:NAME CAPT\r", ":INIT:CONT:NAME CAPT,ON\r"};

template <std::size_t N>
const char* Entry(Table<N>& table, int index)
{
    // Null covers both an index out of range and an empty slot of the table. Callers turn it into
    // kCommandRefused, so a bad index puts nothing on the link.
    return index >= 0 && index < int(N) ? table[index] : nullptr;
}

// --- link services ---------------------------------------------------------------------
std::mutex g_ioMutex;
// The mutex guards only this set of services, not the exchanges made through it.
CommandIo g_io;

// Returns a copy, so the mutex is free again before the service is called: a read that waits for
// its timeout does not block SetCommandIo, and a replacement does not destroy a service in
// mid-call.
CommandIo Io()
{
    std::lock_guard<std::mutex> lock(g_ioMutex);
    return g_io;
}

ViStatus RawWrite(ViSession s, const char* bytes, std::size_t n) { return CommandWrite(s, bytes, n); }

// Reads at most count bytes into buffer (count + 1 bytes, terminated after what came).
ViStatus ReadInto(ViSession s, char* buffer, std::size_t count, int& got)
{
    std::size_t n = 0;
    const ViStatus status = CommandRead(s, buffer, count, n);
    got = int(n);
    // Terminated even when nothing came, so a scan of a silent answer sees an empty text.
    // CommandRead limits got to count, which keeps this index inside the buffer.
    buffer[got] = '\0';
    return status;
}

ViStatus SetAttr(ViSession s, ViAttr attr, ViAttrState value) { return CommandSetAttribute(s, attr, value); }

void SetTimeout(ViSession s, ViUInt32 ms) { SetAttr(s, VI_ATTR_TMO_VALUE, ms); }
// While this is on, the END indicator no longer finishes a read, which then goes on until its
// count is reached or another condition such as the timeout stops it. It must be switched off
// again, because ordinary answers rely on END.
void SuppressEnd(ViSession s, bool on) { SetAttr(s, VI_ATTR_SUPPRESS_END_EN, on ? VI_TRUE : VI_FALSE); }

// Formats a command in the 512-byte buffer and writes the bytes formatted.
template <class... A>
ViStatus Send(ViSession s, std::string_view format, const A&... args)
{
    char text[512];
    // A format that fails is refused before anything is written, so the instrument does not
    // receive half a command.
    if (cvi::Fmt(text, format, args...) < 0)
        return kCommandRefused;
    // NumFmtdBytes refers to the latest formatting call, so nothing may be formatted between Fmt
    // and this line.
    return RawWrite(s, text, std::size_t(cvi::NumFmtdBytes()));
}

ViStatus SendText(ViSession s, const char* text) { return RawWrite(s, text, std::strlen(text)); }

// A text that goes between quotes in a command: no quote and no line end.
bool Quotable(const char* text)
{
    // A quote would close the quoted parameter early and a carriage return would end the command,
    // leaving the rest of the text to be read as another command. Null counts as not quotable.
    return text && !std::strpbrk(text, "\"\r\n");
}

// An answer used as text loses its two ending bytes.
void Strip(char* answer, int& got)
{
    // An answer of six bytes becomes four; one shorter than two bytes is left as it is.
    if (got >= 2) {
        got -= 2;
        answer[got] = '\0';
    }
}

// Copies the least of the source length, most and size - 1, then terminates, so a text that is too
// long is cut. from must be a terminated text; a null or zero-sized destination is ignored.
void CopyText(char* to, std::size_t size, const char* from, std::size_t most)
{
    if (!to || size == 0)
        return;
    const std::size_t n = std::min({std::strlen(from), most, size - 1});
    std::memcpy(to, from, n);
    to[n] = '\0';
}

template <std::size_t N>
int TableCommand(ViSession s, std::string_view format, Table<N>& table, int index)
{
    // Returns the write status, or kCommandRefused with nothing sent when the index has no text.
    const char* text = Entry(table, index);
    return text ? Send(s, format, text) : kCommandRefused;
}

// --- shared state ----------------------------------------------------------------------
int g_ownTwoChannels = 0;
int g_ownFftOpen = 0;
char g_ownModele[10] = "NONAME";
// One row per channel. A first word of zero means that the channel has no reference trace, which
// is how ReferencePresent tells.
std::int32_t g_ownPtRef[4][500] = {};

// 0 to 3 clears one channel and 55 clears all four; another value does nothing.
void ClearOwnReference(int n)
{
    auto clear = [](int ch) { std::fill(std::begin(g_ownPtRef[ch]), std::end(g_ownPtRef[ch]), 0); };
    if (n >= 0 && n < 4)
        clear(n);
    else if (n == 55)
        for (int ch = 0; ch < 4; ++ch)
            clear(ch);
}

CommandContext g_context;

// This test and the next two accept a null pointer in the context and answer false, so the
// commands work before the display or the link has given its variables.
bool TwoChannels() { return g_context.Appareil2Voies && *g_context.Appareil2Voies; }
bool FftOpen() { return g_context.AfficheTraceFFT && *g_context.AfficheTraceFFT; }
bool ReferencePresent(int ch) { return g_context.PtRef && g_context.PtRef[ch][0] != 0; }
void ClearReference(int n)
{
    if (g_context.RazTableauPtRef)
        g_context.RazTableauPtRef(n);
}

// Fills the context at program start. It has to stand after g_context and the variables it points
// to, since objects of one source file are built in the order they are written.
struct ContextInit {
    ContextInit() { ResetCommandState(); }
} g_contextInit;

// The probe factor read back after an autoset (0 when nothing scans).
double ReadProbeBack(ViSession s, int channel, std::size_t count, int& status)
{
    Send(s, ":DISP:TRAC:Y:PDIV%d[b4]?\r", channel + 1);
    char answer[513];
    int got = 0;
    status = ReadInto(s, answer, count, got);
    double probe = 0.0;
    // The part before ">" describes the source text and the part after it the target. When no
    // number is found probe keeps 0, which matches neither 1.0 nor 2.0, the values the two
    // autosets test for.
    cvi::Scan(answer, "%s>%f", &probe);
    return probe;
}

int AddressQuery(ViSession s, const char* query, char (&text)[16], bool blankWhenSilent)
{
    SetTimeout(s, kTimeoutAddress);
    SendText(s, query);
    cvi::Delay(kWaitAnswer);
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    // Restored before the silent case is handled, so both ways out leave the link on the normal
    // timeout.
    SetTimeout(s, kTimeoutNormal);
    // Silence returns 1. The caller's text is blanked only on request; otherwise it keeps what it
    // held before the query.
    if (got == 0) {
        if (blankWhenSilent)
            CopyText(text, sizeof text, kBlankAddress, 15);
        return 1;
    }
    Strip(answer, got);
    // Only the dots are counted, not the numbers between them: a text with two or four dots is
    // replaced by kBlankAddress.
    const bool dotted = std::count(answer, answer + got, '.') == 3;
    CopyText(text, sizeof text, dotted ? answer : kBlankAddress, 15);
    return status;
}

} // namespace

ViStatus CommandWrite(ViSession s, const void* bytes, std::size_t n, ViUInt32* taken)
{
    // Starts at zero so that taken receives a defined count even if the write fails before setting
    // it.
    ViUInt32 written = 0;
    const CommandIo io = Io();
    const auto* b = static_cast<const ViByte*>(bytes);
    const ViStatus status = io.write ? io.write(s, b, ViUInt32(n), &written) : v::Write(s, b, ViUInt32(n), &written);
    if (taken)
        *taken = written;
    return status;
}

ViStatus CommandRead(ViSession s, void* buffer, std::size_t n, std::size_t& got)
{
    ViUInt32 count = 0;
    const CommandIo io = Io();
    auto* b = static_cast<ViByte*>(buffer);
    const ViStatus status = io.read ? io.read(s, b, ViUInt32(n), &count) : v::Read(s, b, ViUInt32(n), &count);
    // A service that reports more bytes than were asked for is cut to n, since ReadInto writes its
    // terminator at this position.
    got = std::min<std::size_t>(count, n);
    return status;
}

ViStatus CommandSetAttribute(ViSession s, ViAttr attr, ViAttrState value)
{
    const CommandIo io = Io();
    return io.setAttribute ? io.setAttribute(s, attr, value) : v::SetAttribute(s, attr, value);
}

// Installs new services and hands back the former ones, so a caller can put them back later. A
// member left empty falls back to the VISA call.
CommandIo SetCommandIo(CommandIo io)
{
    std::lock_guard<std::mutex> lock(g_ioMutex);
    return std::exchange(g_io, std::move(io));
}

CommandContext& CommandState() { return g_context; }

// Drops any binding and points the context back at the variables of this file, cleared first. Code
// that had bound a link or a display must bind it again afterwards.
void ResetCommandState()
{
    g_ownTwoChannels = 0;
    g_ownFftOpen = 0;
    std::strcpy(g_ownModele, "NONAME");
    ClearOwnReference(55);
    g_context = CommandContext{&g_ownTwoChannels, g_ownModele, &g_ownFftOpen, g_ownPtRef, ClearOwnReference};
}

// The context keeps addresses inside link, so link must outlive their use. The model pointer and
// the clearing function are taken as they are now: if link.records changes later, bind again. The
// FFT flag and the reference traces are left as they were.
void BindCommandState(InstrumentLink& link)
{
    g_context.Appareil2Voies = &link.Appareil2Voies;
    g_context.Modele = link.records.identity ? link.records.identity->Modele : g_ownModele;
    g_context.RazTableauPtRef = link.records.RazTableauPtRef;
}

// Indexed by a channel's sensitivity; gives the FFT offset stored in `data` after an autoset.
const std::int16_t TableDecadrageFFT[16] = {110, 88, 88, 66, 44, 44, 22, 0, 0, -22, -44, -44, -66, -88, -88, -110};
// Maps a time-base index to the one used while the FFT is shown: index 9 (1E-6) becomes 13
// (20E-6).
const std::int16_t TableBaseDeTempsFFT[24] = {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16,
                                              15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0};

// Finds the step of a time per division read from the instrument. A result of 35 means that no
// step fits, and TimeBase refuses that index.
int Index_bdt(double x)
{
    static const double table[36] = {1e-9, 2e-9, 5e-9, 1e-8, 2e-8, 5e-8, 1e-7, 2e-7, 5e-7, 1e-6, 2e-6, 5e-6,
                                     1e-5, 2e-5, 5e-5, 1e-4, 2e-4, 5e-4, 1e-3, 2e-3, 5e-3, 1e-2, 2e-2, 5e-2,
                                     0.1,  0.2,  0.5,  1,    2,    5,    10,   20,   50,   100,  200,  500};
    // The ten percent margin puts an exact step clearly above its own table entry despite
    // rounding. For x = 1e-6, c is 1.1e-6: position 8 fails because table[9] is not above c, and
    // position 9 fits between 5e-7 and 2e-6.
    const double c = 1.1 * x;
    for (int pos = 1; pos <= 34; ++pos)
        if (table[pos - 1] < c && table[pos + 1] > c)
            return pos;
    return 35;
}

// --- acquisition -----------------------------------------------------------------------
int AcquisitionMinMax(ViSession s, int type) { return TableCommand(s, ":AVER:TYPE %s\r", kAcquisitionType, type); }
// Takes a table index, not the count itself: index 3 asks for 16 averages.
int MoyennageAcquisition(ViSession s, int index) { return TableCommand(s, ":AVER:COUN %s\r", kAveraging, index); }
int SignalRepetitif(ViSession s, int value) { return Send(s, ":AVER %d\r", value); }

int RunStop(ViSession s, int stop)
{
    // The argument is inverted on the way, since the command takes a run state: stop 0 sends 1.
    // The "*OPC?" makes the instrument answer once the change is complete.
    Send(s, ":TRIG:RUN:STAT %i\r*OPC?\r", stop == 0 ? 1 : 0);
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    // The pause comes after the completion answer, so the next command of the caller reaches the
    // instrument only after this extra time.
    cvi::Delay(kWaitRunStop);
    return status;
}

// --- vertical --------------------------------------------------------------------------
int ValidChx(ViSession s, int channel, int on) { return Send(s, ":DISP:TRAC:STAT%d[b4] %i\r", channel + 1, on); }
int SondeVx(ViSession s, int channel, double probe)
{
    return Send(s, ":DISP:TRAC:Y:PDIV%d[b4] %f\r", channel + 1, probe);
}
// The index goes out as a number, without a table or a range check here.
int SensibAffVx(ViSession s, int channel, int index)
{
    return Send(s, ":ZC:VOLT%d[b4]:RANG:PTP %i\r", channel + 1, index);
}
int CouplChx(ViSession s, int channel, int coupling)
{
    const char* text = Entry(kCoupling, coupling);
    return text ? Send(s, ":INP%d[b4]:COUP %s\r", channel + 1, text) : kCommandRefused;
}
int BwLimitChx(ViSession s, int channel, int index)
{
    const char* text = Entry(kBandwidth, index);
    return text ? Send(s, ":BAND%d[b4] %s\r", channel + 1, text) : kCommandRefused;
}
int DecadChx(ViSession s, int channel, double offset)
{
    return Send(s, ":VOLT%d[b4]:RANG:OFFS %f\r", channel + 1, offset);
}
int LabelUniteVoie(ViSession s, int channel, const char* unit)
{
    // Checked before formatting because the unit is sent between quotes; a null unit is refused as
    // well.
    if (!Quotable(unit))
        return kCommandRefused;
    return Send(s, ":DISP:TRAC:Y:LAB%i \"%s\"\r", channel + 1, unit);
}
int ReferenceChx(ViSession s, int channel, int on)
{
    return Send(s, ":DISP:TRAC:REF%d[b4]:STAT %i\r", channel + 1, on);
}

int GetSensibVoie(ViSession s, int channel, char* unit, std::size_t size, double& voltsPerDivision)
{
    char answer[21];
    int got = 0;
    // Waits for earlier commands to finish, so that the range read next is the current one. The
    // answer itself is read and dropped.
    SendText(s, "*opc?\r");
    cvi::Delay(kWaitSensitivity);
    ReadInto(s, answer, 20, got);

    Send(s, ":VOLT%d:RANG:PTP?\r", channel + 1);
    ReadInto(s, answer, 20, got);
    Strip(answer, got);
    double range = 0.0;
    if (cvi::Scan(answer, "%f", &range) != 1)
        range = 0.0;
    // The instrument gives the peak-to-peak range of the whole screen, eight divisions high: 4 V
    // becomes 0.5 V per division. An answer that is no number gives 0.
    voltsPerDivision = range / 8.0;

    Send(s, ":DISP:TRAC:Y:LAB%d?\r", channel + 1);
    const ViStatus status = ReadInto(s, answer, 20, got);
    Strip(answer, got);
    // At most four characters of the label are kept, fewer if size is smaller. The returned status
    // is that of this last read only.
    CopyText(unit, size, answer, 4);
    return status;
}

// Returns 1 when the autoset was accepted and 0 otherwise, not a VISA status.
int Autoset(ViSession s)
{
    // Writes a probe factor of 2 as a marker. Reading back 1.0 afterwards shows that the autoset
    // ran and replaced it.
    SondeVx(s, 0, 2.0);
    SetTimeout(s, kTimeoutAutoset);
    SendText(s, ":AUTOS:EXE\r*OPC?\r");
    cvi::Delay(kWaitAnswer);
    char answer[11];
    int got = 0;
    ReadInto(s, answer, 10, got);
    SetTimeout(s, kTimeoutLong);
    int status = 0;
    const double probe = ReadProbeBack(s, 0, 20, status);
    SetTimeout(s, kTimeoutNormal);
    // A value of 2.0 means the marker is untouched and 0 means no readable answer; both count as
    // failure. EnvoyerConfig is then called from a `data` this function has not changed, so the
    // marker does not stay as the probe setting.
    if (probe != 1.0) {
        EnvoyerConfig(s);
        return 0;
    }
    // Has to come before the loops, which adjust what it leaves in `data`.
    LireConfig(s);
    // An active channel shows its reference if it has one; an inactive channel loses its reference
    // trace.
    for (int ch = 0; ch < 4; ++ch) {
        if (data[VoieActive[ch]])
            data[ReferenceAffichee[ch]] = ReferencePresent(ch) ? 1 : 0;
        else
            ClearReference(ch);
    }
    // A math trace and its channel are not left active together: with both active the math trace
    // goes to 0, otherwise its value is brought to 1.
    for (int ch = 0; ch < 4; ++ch)
        if (data[MathActive[ch]])
            data[MathActive[ch]] = data[VoieActive[ch]] ? 0 : 1;
    if (FftOpen()) {
        // A time base beyond the FFT table keeps its value.
        const int index = data[BaseDeTempsAcquisition];
        if (index >= 0 && index < int(std::size(TableBaseDeTempsFFT))) {
            const auto fft = static_cast<std::uint16_t>(TableBaseDeTempsFFT[index]);
            data[BaseDeTempsAcquisition] = fft;
            data[BaseDeTemps] = fft;
        }
        // Sent because the substitution above changed only `data`; without it the instrument would
        // stay on the time base chosen by the autoset.
        TimeBase(s, data[BaseDeTempsAcquisition]);
        for (int ch = 0; ch < 4; ++ch) {
            const int sens = data[Sensibilite[ch]];
            // Inactive channels and sensitivities beyond the table keep their present FFT offset.
            if (data[VoieActive[ch]] && sens < int(std::size(TableDecadrageFFT)))
                data[DecadrageFFT[ch]] = TableDecadrageFFT[sens];
        }
    }
    return 1;
}

int AutosetChx(ViSession s, int channel)
{
    // Checked first because channel later indexes the probe and sensitivity fields.
    if (channel < 0 || channel > 3)
        return 0;
    // The same marker as in Autoset, but only on this channel.
    SondeVx(s, channel, 2.0);
    SetTimeout(s, kTimeoutLong);
    Send(s, ":AUTOS:VERT INT%d[b4]\r*OPC?\r", channel + 1);
    cvi::Delay(kWaitAnswer);
    char answer[11];
    int got = 0;
    ReadInto(s, answer, 10, got);
    int status = 0;
    const double probe = ReadProbeBack(s, channel, 512, status);
    SetTimeout(s, kTimeoutNormal);
    // Here only an unchanged 2.0 counts as failure, while Autoset demands 1.0. The channel's own
    // probe factor is then sent again from `data`.
    if (probe == 2.0) {
        SondeVx(s, channel, data[Sonde[channel]]);
        return 0;
    }
    LireConfig(s);
    // References are refreshed for all four channels, while the FFT offset below is set for the
    // autoset channel alone.
    for (int ch = 0; ch < 4; ++ch)
        data[ReferenceAffichee[ch]] = ReferencePresent(ch) ? 1 : 0;
    const int sens = data[Sensibilite[channel]];
    if (FftOpen() && data[VoieActive[channel]] && sens < int(std::size(TableDecadrageFFT)))
        data[DecadrageFFT[channel]] = TableDecadrageFFT[sens];
    return 1;
}

// --- horizontal ------------------------------------------------------------------------
int TimeBase(ViSession s, int index) { return TableCommand(s, ":DISP:TRAC:X:PDIV %s\r", kTimeBase, index); }

int AutosetHoriz(ViSession s)
{
    SetTimeout(s, kTimeoutLong);
    SendText(s, ":AUTOS:HORIZ\r*OPC?\r");
    char answer[21];
    int got = 0;
    // Takes the completion answer off the link; otherwise the time-base query below would read it
    // instead of its own answer.
    ReadInto(s, answer, 10, got);
    SetTimeout(s, kTimeoutNormal);
    SendText(s, "DISP:TRAC:X:PDIV?\r");
    const ViStatus status = ReadInto(s, answer, 20, got);
    double perDivision = 0.0;
    cvi::Scan(answer, "%s>%f", &perDivision);
    // An answer of 2E-5 gives index 13. Both time bases receive the same index, so the displayed
    // one matches the acquisition.
    const auto index = static_cast<std::uint16_t>(Index_bdt(perDivision));
    data[BaseDeTemps] = index;
    data[BaseDeTempsAcquisition] = index;
    return status;
}

int RunAfterDelay(ViSession s, double seconds) { return Send(s, ":SWE:OFFS:TIME %f\r", seconds); }
int ZoomH(ViSession s, int position, float factor)
{
    return Send(s, ":DISP:TRAC:ZOOM:H %d,%f\r", position, double(factor));
}
// Both positions go in a single write as two commands, each ended by its own carriage return.
int PositionCurseur(ViSession s, int position1, int position2)
{
    return Send(s, ":DISP:CURS:TIME1:POS %i\r:DISP:CURS:TIME2:POS %i\r", position1, position2);
}
int SourceXY_X(ViSession s, int channel) { return Send(s, ":DISP:TRAC:XY:XDEF INT%i\r", channel + 1); }
int SourceXY_Y(ViSession s, int channel) { return Send(s, ":DISP:TRAC:XY:YDEF INT%i\r", channel + 1); }

// --- trigger ---------------------------------------------------------------------------
int TrigSource(ViSession s, int source)
{
    // On a two-channel instrument source 3 means the external input; with four channels the table
    // gives "INT4". The test must come before the lookup, which would accept 3 in both cases.
    const char* text = source == 3 && TwoChannels() ? "EXT" : Entry(kTriggerSource, source);
    return text ? Send(s, ":TRIG:SOUR %s\r", text) : kCommandRefused;
}
int TrigSourceAux(ViSession s, int source) { return TableCommand(s, ":ARM:SOUR %s\r", kTriggerSource, source); }
int TrigSlopeChx(ViSession s, int slope) { return TableCommand(s, ":TRIG:SLOP %s\r", kSlope, slope); }
int TrigLevelChx(ViSession s, double level) { return Send(s, ":TRIG:LEV %f\r", level); }
int TrigAuxLevel(ViSession s, double level) { return Send(s, ":ARM:LEV %f\r", level); }
int TrigCoup(ViSession s, int kind)
{
    const char* text = Entry(kTrigCoup, kind);
    return text ? SendText(s, text) : kCommandRefused;
}
int TrigCoupAux(ViSession s, int kind)
{
    const char* text = Entry(kArmCoup, kind);
    return text ? SendText(s, text) : kCommandRefused;
}
// The command takes steps of three: n = 0 sends 0 and n = 1 sends 3.
int TrigNoise(ViSession s, int n) { return Send(s, ":TRIG:HYST %i\r", 3 * n); }

// Modes 0 and 1 run continuously, with the automatic trigger on and off; mode 2 arms a single
// acquisition and leaves that setting alone. Mode 1 with kind 0 sends ":INIT:CONT:NAME EDGE,ON"
// and ":TRIG:ATRIG OFF" in one write.
int ModeTrig(ViSession s, int mode, int kind)
{
    if (mode == 0 || mode == 1) {
        const char* run = Entry(kRunContinuous, kind);
        return run ? Send(s, ":%s\r:%s\r", run, kAutoTrigger[mode]) : kCommandRefused;
    }
    if (mode == 2) {
        const char* run = Entry(kRunSingle, kind);
        return run ? Send(s, ":%s\r", run) : kCommandRefused;
    }
    return kCommandRefused;
}

int TrigLevelAuto(ViSession s)
{
    SendText(s, ":TRIG:LEVEL:AUTO\r*OPC?\r");
    cvi::Delay(kWaitAnswer);
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    cvi::Delay(kWaitTrigLevelAuto);
    // The instrument chose the level, so the set-up is read again once it has had time to settle.
    // The returned status is that of the "*OPC?" read, not of this step.
    LireConfig(s);
    return status;
}

int DeclTVLigne(ViSession s, int line) { return Send(s, ":TRIG:VID:LINE:SEL %i\r", line); }
// The flag selects lines per frame: non-zero sends 625, zero sends 525.
int DeclTVStandard625(ViSession s, int is625)
{
    return Send(s, ":TRIG:VID:FIEL:FORM:LPFR %i\r", is625 ? 625 : 525);
}
int TrigLevel1RecChx(ViSession s, int channel, double level)
{
    return Send(s, ":TRIG:SEQ7:LEV%d[b4] %f\r", channel + 1, level);
}
int TrigLevel2RecChx(ViSession s, int channel, double level)
{
    return Send(s, ":TRIG:SEQ7:AUXLEV%d[b4] %f\r", channel + 1, level);
}
int TrigTypeChx(ViSession s, int channel, int type)
{
    const char* text = Entry(kRecorderTrigger, type);
    return text ? Send(s, ":TRIG:SEQ7:SLOP%d[b4] %s\r", channel + 1, text) : kCommandRefused;
}

// --- display ---------------------------------------------------------------------------
int ModeAffEnveloppe(ViSession s, int mode) { return TableCommand(s, ":DISP:TRAC:MODE %s\r", kDisplayMode, mode); }
int DureeSPO(ViSession s, int index) { return TableCommand(s, ":DISP:TRAC:PERS:TIME %s\r", kPersistence, index); }
int PaletteSPO(ViSession s, int index) { return TableCommand(s, ":DISP:TRAC:PERS:PALE %s\r", kPalette, index); }
int RefreshSPO(ViSession s) { return SendText(s, ":DISP:TRAC:PERS:REFR\r"); }

// --- FFT and math ----------------------------------------------------------------------
int FenetreFFT(ViSession s, int index) { return TableCommand(s, ":CALC:TRAN:FREQ:WIND %s\r", kFftWindow, index); }
int EchelleLineaireFFT(ViSession s, int index) { return TableCommand(s, ":DISP:TRAC:Y:SPAC %s\r", kFftScale, index); }
// Only the lowest bit counts: 3 sends 1 and 2 sends 0.
int RepresentationFFT(ViSession s, int value) { return Send(s, ":CALC:TRAN:FREQ %i\r", value & 1); }
int DemandeEchantFFT(ViSession s, int on) { return Send(s, ":ZC:FFT %i\r", on ? 1 : 0); }

// A non-zero define sends the definition between parentheses, and a null definition sends them
// empty; zero deletes the function. The call returns once the instrument has answered or the math
// timeout has run out.
int FonctionMathematique(ViSession s, int function, const char* definition, int define)
{
    SetTimeout(s, kTimeoutMath);
    const ViStatus sent = define ? Send(s, "CALC:MATH%d (%s)\r*OPC?\r", function + 1, definition ? definition : "")
                                 : Send(s, "CALC:MATH%d:DEL\r*OPC?\r", function + 1);
    // Nothing was sent, so no answer will come. Leaving here avoids a full timeout, but the normal
    // timeout has to be put back first.
    if (sent == kCommandRefused) {
        SetTimeout(s, kTimeoutNormal);
        return sent;
    }
    cvi::Delay(kWaitAnswer);
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    SetTimeout(s, kTimeoutNormal);
    return status;
}

// --- measurements ----------------------------------------------------------------------
int MesuresAutomatiques(ViSession s, int on) { return Send(s, ":MEAS:AUTO %i\r", on); }
int MesureReferenceChx(ViSession s, int channel) { return Send(s, ":DISP:CURS:REF INT%d[b4]\r", channel + 1); }
// Ranks count from 0 in the program and from 1 in the command.
int RangHarmonique(ViSession s, int rank) { return Send(s, ":DISP:MEAS:HARM %d\r", rank + 1); }
int HarmonicGamme(ViSession) { return 0; }

// --- recorder --------------------------------------------------------------------------
int DureeEnregistrement(ViSession s, int index) { return TableCommand(s, ":SWE:TIME %s\r", kRecordingDuration, index); }

int ModeCaptureDefauts(ViSession s, int kind)
{
    const char* text = Entry(kCaptureKind, kind);
    return text ? SendText(s, text) : kCommandRefused;
}

// Three separate commands; only the status of the last is returned, so a failed date or time write
// does not show in the result.
int ProgDelayStart(ViSession s, int date1, int date2, int date3, int hours, int minutes, int seconds,
                   const char* source)
{
    Send(s, ":ARM:SEQ7:DATE %i,%i,%i\r", date1, date2, date3);
    Send(s, ":ARM:SEQ7:TIME %i,%i,%i\r", hours, minutes, seconds);
    return Send(s, ":ARM:SEQ7:SOUR %s\r", source ? source : "");
}

// --- system ----------------------------------------------------------------------------
int ScopeMode(ViSession s, int mode)
{
    // Modes 0 and 16 are both the oscilloscope and differ only in persistence, sent next as 0 or
    // 1. The other two modes send no persistence command.
    const char* text = mode == 0 || mode == 16 ? "SCOP" : mode == 1 ? "REC" : mode == 2 ? "ANALYS" : nullptr;
    if (!text)
        return kCommandRefused;
    Send(s, ":DEV:MODE %s\r", text);
    if (mode == 0 || mode == 16)
        Send(s, ":DISP:PERS %i\r", mode == 16 ? 1 : 0);
    // Sent last so that its answer covers both the mode and the persistence change.
    SendText(s, "*OPC?\r");
    char answer[513];
    int got = 0;
    return ReadInto(s, answer, 512, got);
}

int GetScopeMode(ViSession s, int& mode)
{
    SetTimeout(s, kTimeoutLong);
    SendText(s, "DEV:MOD?\r");
    char answer[21];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 20, got);
    SetTimeout(s, kTimeoutNormal);
    // The shortest name, "REC", makes five bytes with its two ending bytes. Anything shorter
    // leaves mode unchanged and returns the read status.
    if (got <= 4)
        return status;
    static constexpr struct {
        const char* name;
        int mode;
    } kModes[] = {{"SCOP", 0}, {"REC", 1}, {"ANALYS", 2}};
    // The name is searched for inside the answer, so the ending bytes need not be removed.
    // Persistence is not part of the answer: "SCOP" gives 0, not 16.
    const std::string_view text(answer, std::size_t(got));
    for (const auto& m : kModes)
        if (text.find(m.name) != std::string_view::npos) {
            mode = m.mode;
            return status;
        }
    // An answer came but names no known mode; mode keeps its value.
    return 1;
}

int ConfigUsine(ViSession s) { return SendText(s, "*RST\r"); }
int ResetSystem(ViSession s) { return SendText(s, ":SYST:RESET\r"); }
int PowerOff(ViSession s, int value) { return Send(s, ":SYST:POW:OFF %i\r", value ? 1 : 0); }

int LancerAutotest(ViSession s)
{
    SendText(s, "SYST:AUTOT\r*OPC?\r");
    // Set after the write, since only the wait for the completion answer needs the self-test
    // timeout.
    SetTimeout(s, kTimeoutSelfTest);
    char answer[11];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 10, got);
    SetTimeout(s, kTimeoutNormal);
    return status;
}

int ValeurAutotest(ViSession s, int& failedMask)
{
    SetTimeout(s, kTimeoutSelfTestValue);
    SendText(s, "*WAI\r:SYST:AUTOTEST?\r");
    char answer[51];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 50, got);
    SetTimeout(s, kTimeoutNormal);
    // Fourteen bits, one per test, set when it passed. This default reports no failure when
    // nothing could be read, so the caller must look at the status as well as the mask.
    int passed = 0x3FFF;
    if (status == VI_SUCCESS && got > 0 && cvi::Scan(answer, "%x", &passed) != 1)
        passed = 0x3FFF;
    // Turns passed bits into failed bits within the fourteen: an answer of 3FFE gives a mask of 1.
    failedMask = ~passed & 0x3FFF;
    return status;
}

int LectureInfoSysteme(ViSession s, double& hours, int& powerOns)
{
    SendText(s, "ZC:CAL:INFOS?\r");
    char answer[101];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 100, got);
    if (got > 4) {
        double seconds = 0;
        int count = 0;
        // Both numbers must be present before either output changes. The first is in seconds: 7200
        // gives 2 hours.
        if (cvi::Scan(answer, "%f,%d", &seconds, &count) == 2) {
            hours = seconds / 3600.0;
            powerOns = count;
        }
    }
    return status;
}

int LectureDateHeureScope(ViSession s, int& year, int& month, int& day, int& hours, int& minutes, int& seconds)
{
    char answer[51];
    int got = 0;
    SendText(s, "SYST:DATE?\r");
    cvi::Delay(kWaitAnswer);
    ViStatus status = ReadInto(s, answer, 50, got);
    // Compared with VI_SUCCESS itself, so a positive completion code also ends the function here,
    // before the date is decoded and the time asked for.
    if (status != VI_SUCCESS)
        return status;
    cvi::Scan(answer, "%s>%i,%i,%i", &year, &month, &day);
    SendText(s, "SYST:TIME?\r");
    cvi::Delay(kWaitAnswer);
    status = ReadInto(s, answer, 50, got);
    if (status != VI_SUCCESS)
        return status;
    cvi::Scan(answer, "%s>%i,%i,%i", &hours, &minutes, &seconds);
    // The outputs have already been overwritten at this point, so after -1 the caller must not use
    // them.
    if (year < 1970 || month > 12 || day > 31 || hours > 23 || minutes > 59 || seconds > 59)
        return -1;
    return status;
}

// Reads the calibration block and formats the date stored inside it. The block starts with '#', a
// digit giving the number of length digits, then the length and the data.
int LectureDateCalibration(ViSession s, char* date, std::size_t size)
{
    constexpr std::size_t kBlock = 1278;
    constexpr std::size_t kEnough = 1270;
    constexpr std::size_t kDateAt = 180;
    SendText(s, ":ZC:CAL:LIST?\r");
    char head[3];
    int got = 0;
    ViStatus status = ReadInto(s, head, 2, got);
    char block[kBlock + 1];
    // The answer is not a block. What remains of it is read and dropped under a separate timeout,
    // so that it does not mix with the next answer, and a placeholder date is returned with 1.
    if (got < 1 || head[0] != '#') {
        SetTimeout(s, kTimeoutCalibrationDrain);
        ReadInto(s, block, kBlock, got);
        SetTimeout(s, kTimeoutNormal);
        CopyText(date, size, "xx/xx/xxxx", 10);
        return 1;
    }
    // With "#41278" the digit is 4, so four more bytes are read. They are only taken off the link:
    // the size used below is the fixed kBlock.
    const int digits = got == 2 && head[1] >= '0' && head[1] <= '9' ? head[1] - '0' : 0;
    if (digits > 0) {
        char length[10];
        status = ReadInto(s, length, std::size_t(digits), got);
    }
    // Zeroed so that a block cut short before the date gives zero bytes there rather than whatever
    // the stack held.
    std::memset(block, 0, sizeof block);
    std::size_t have = 0;
    // The block may arrive in several pieces, each placed after the last. Reading stops at 1270
    // bytes or on a negative status; the capacity left shrinks with have, so the buffer cannot
    // overflow.
    while (have < kEnough) {
        status = ReadInto(s, block + have, kBlock - have, got);
        have += std::size_t(got);
        if (status < 0)
            break;
    }
    // The block's two ending bytes are read too, so that they do not stay on the link.
    if (have == kBlock) {
        char ending[3];
        ReadInto(s, ending, 2, got);
    }
    std::uint8_t field[4];
    std::memcpy(field, block + kDateAt, 4);
    BigToLittleEndian(1, field);
    // Built by shifts from field[3], the highest byte, down to field[0], so the result does not
    // depend on the byte order of the PC. Bytes 03 02 01 00 in field give 0x00010203.
    std::uint32_t when = 0;
    for (int i = 3; i >= 0; --i)
        when = (when << 8) | field[i];
    int y, mo, d, h, mi, se;
    FormatDate01011970(when, y, mo, d, h, mi, se);
    char text[40];
    cvi::Fmt(text, "%d/%d/%d", d, mo, y);
    CopyText(date, size, text, sizeof text);
    return status;
}

int GetConfigHard(ViSession s, int& options)
{
    SendText(s, ":ZC:CAL:HARD?\r");
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    if (got == 0)
        return 1;
    Strip(answer, got);
    const char* p = answer;
    // Leading blanks are skipped before the scan. If no number follows, options keeps its value
    // although the read status is returned.
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    int value = 0;
    if (cvi::Scan(p, "%d", &value) == 1)
        options = value;
    return status;
}

// --- network ---------------------------------------------------------------------------
int AdresseIP(ViSession s, const char* address) { return Send(s, ":SYST:COMM:SOCK:ADDR \"%s\"\r", address); }
int MasqueReseau(ViSession s, const char* mask) { return Send(s, ":SYST:COMM:SOCK:MASK \"%s\"\r", mask); }
int MasqueIP(ViSession s, const char* mask) { return MasqueReseau(s, mask); }
int PasserelleReseau(ViSession s, const char* gateway) { return Send(s, ":SYST:COMM:SOCK:GATE \"%s\"\r", gateway); }

int GetAdresseIP(ViSession s, char (&address)[16])
{
    return AddressQuery(s, ":SYST:COMM:SOCK:ADDR?\r", address, true);
}
// Unlike the address query, silence leaves the caller's mask, and likewise the gateway below, as
// it was.
int GetMasqueReseau(ViSession s, char (&mask)[16]) { return AddressQuery(s, ":SYST:COMM:SOCK:MASK?\r", mask, false); }
int GetPasserelleReseau(ViSession s, char (&gateway)[16])
{
    return AddressQuery(s, ":SYST:COMM:SOCK:GATE?\r", gateway, false);
}

int GetMacAdresse(ViSession s, char (&mac)[18])
{
    SendText(s, ":ZC:CAL:MAC?\r");
    cvi::Delay(kWaitAnswer);
    char answer[51];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 50, got);
    if (got < 2)
        return 1;
    Strip(answer, got);
    // Seventeen characters are six pairs of hex digits and their five separators, which fills the
    // 18 bytes with the terminator.
    CopyText(mac, sizeof mac, answer, 17);
    for (char& c : mac)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return status;
}

int GetProtocoleDHCP(ViSession s, int& on)
{
    SendText(s, ":SYST:COMM:SOCK:ADDR:DHCP?\r");
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    // One digit and two ending bytes make exactly three. Any other answer returns -1 and leaves on
    // unchanged.
    if (got != 3 || (answer[0] != '0' && answer[0] != '1'))
        return -1;
    on = answer[0] - '0';
    return status;
}

int LancerDHCP(ViSession s, int on)
{
    // Switching off asks for no answer, so nothing is read and the timeout stays as it is.
    if (!on)
        return SendText(s, ":SYST:COMM:SOCK:ADDR:DHCP 0\r");
    SetTimeout(s, kTimeoutDhcp);
    SendText(s, ":SYST:COMM:SOCK:ADDR:DHCP 1\r*OPC?\r");
    cvi::Delay(kWaitAnswer);
    char answer[513];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 512, got);
    SetTimeout(s, kTimeoutNormal);
    // Silence gives 1, whatever the read status.
    return got == 0 ? 1 : status;
}

// --- Wi-Fi -----------------------------------------------------------------------------
int WifiActive(ViSession s, int on) { return Send(s, ":SYST:COMM:WIFI %i\r", on); }

int WifiProg(ViSession s)
{
    SendText(s, ":ZC:WIFI ON\r*OPC?\r");
    SetTimeout(s, kTimeoutWifiProg);
    char answer[11];
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 10, got);
    SetTimeout(s, kTimeoutNormal);
    return status;
}

int WifiMonitor(ViSession s, int on)
{
    // The leading carriage return ends any unfinished text in the command channel, so that it does
    // not join this command.
    Send(s, "\rSYST:COMM:WIFI:MON %i\r*OPC?\r", on);
    char answer[11];
    int got = 0;
    // Switching off reads its completion answer under the timeout in force; only switching on gets
    // a special one.
    if (!on)
        return ReadInto(s, answer, 10, got);
    // The length is limited to ten bytes, the size of the field, in case the name fills it without
    // a terminator.
    std::string model = g_context.Modele ? std::string(g_context.Modele, strnlen(g_context.Modele, 10)) : "";
    for (char& c : model)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetTimeout(s, model.find("NONAME") != std::string::npos ? kTimeoutWifiMonitorUnnamed : kTimeoutWifiMonitor);
    const ViStatus status = ReadInto(s, answer, 10, got);
    SetTimeout(s, kTimeoutNormal);
    return status;
}

int WifiGetConf(ViSession s, const char* record, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return kCommandRefused;
    // "*CLS" clears earlier errors from the instrument's status before the query.
    const ViStatus sent = Send(s, "\r*CLS\rSYST:COMM:WIFI:GET? \"%s\"\r", record ? record : "");
    if (sent == kCommandRefused)
        return sent;
    // Lets the read go on past an END inside the record, up to size - 1 bytes. It may then finish
    // on the timeout although data came, and that status is what the caller gets.
    SuppressEnd(s, true);
    int got = 0;
    const ViStatus status = ReadInto(s, buffer, size - 1, got);
    SuppressEnd(s, false);
    return status;
}

// Works in the caller's buffer, which must have room for length + 4 bytes: two record letters, a
// line feed and the terminator are added. The contents stay shifted afterwards, even when the
// command fails.
int WifiSetConf(ViSession s, const char* record, char* buffer, int length)
{
    if (!record || std::strlen(record) != 2 || !buffer || length < 0)
        return kCommandRefused;
    // Source and destination overlap, which memmove allows and memcpy does not.
    std::memmove(buffer + 3, buffer, std::size_t(length));
    buffer[0] = record[0];
    buffer[1] = record[1];
    buffer[2] = '\n';
    buffer[length + 3] = '\0';
    const int total = length + 3;
    // Counts the decimal digits of total for the block header: length 97 makes total 100, so three
    // digits and "#3100". total is at least 3, so the logarithm is defined.
    const int digits = int(std::floor(std::log10(double(total)))) + 1;
    // The data is formatted as text and stops at the first zero byte, so buffer must hold none
    // within length or the announced size would be wrong.
    const ViStatus sent = Send(s, "*CLS\r:SYST:COMM:WIFI:SET #%i%i%s\r", digits, total, buffer);
    if (sent == kCommandRefused)
        return sent;
    cvi::Delay(kWaitWifiError);
    SendText(s, "SYST:ERR?\r");
    char answer[51] = {};
    int got = 0;
    const ViStatus status = ReadInto(s, answer, 50, got);
    // Success is judged by the text of the error answer; "*CLS" went first, so an older error does
    // not count against this write. A silent answer lacks "No error" and gives -1 too.
    if (cvi::FindPattern(answer, 0, got, "No error", 0, 0) < 0)
        return -1;
    return status;
}

// buffer serves both ways: on entry it holds the text placed after "SA", on return the scan
// result.
int WifiScan(ViSession s, char* buffer, std::size_t size)
{
    if (!buffer || size == 0 || !Quotable(buffer))
        return kCommandRefused;
    const ViStatus sent = Send(s, ":SYST:COMM:WIFI:GET? \"SA %s\"\r", buffer);
    if (sent == kCommandRefused)
        return sent;
    cvi::Delay(kWaitWifiScan);
    SuppressEnd(s, true);
    int got = 0;
    // At most 5000 bytes are taken, and one byte of buffer is kept for the terminator.
    const ViStatus status = ReadInto(s, buffer, std::min<std::size_t>(5000, size - 1), got);
    SuppressEnd(s, false);
    // With END suppressed the read may stop on its timeout after the list has come, so any data at
    // all counts as success.
    return got > 0 ? 0 : status;
}

} // namespace ostrana
