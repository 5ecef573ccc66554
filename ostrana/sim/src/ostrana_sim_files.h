// The simulated box's file memory and flash: the MMEM commands (catalogue, file data in both
// directions, delete, trace store and load), the error query that follows them, the raw
// channel records of "TRAC? INT<n>" from synthetic waveforms, and the flash steps of a
// firmware upgrade. Tests inject an error or cut block answers short. Used by CInstrument
// under its lock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ostranasim {

// What a channel's record and stored traces take of the box's set-up.
struct TraceSetup {
    std::uint16_t timeBase = 18;    // index of the time base
    std::uint16_t sensitivity = 4;  // index of the V/div (4: 50 mV/div)
    float probe = 1;
    double position = 0;            // in 1/22 division
    double divisions = 2.0;         // the sine's peak on screen (the live display's)
    // Seconds between two samples of the 50000 of a record: the input signal sampled so; 0 draws
    // 1 + channel periods over the record (the recorder's display), moved on by phase.
    double sampleSeconds = 0;
    double phase = 0;  // radians
    // The acquisition the box shows: the record point of its trigger, the instant of the
    // trigger on the box's time axis and the seed of its noise.
    double triggerPoint = 0;
    double instant = 0;
    unsigned seed = 0;
};

// A record word of channel c: counts above position (1/22 division), clipped; a value that is
// not finite is no sample (0 in the low 20 bits). The upper 12 bits carry nothing.
std::uint32_t RecordWord(int channel, double position, double counts);

struct SimulatedStore {
    std::map<std::string, std::string> files;  // the instrument's memory: name -> content
    std::string injectedError;                 // answers every error query while set
    std::string pendingError;                  // the last failed file or flash command's, answered once
    long cutBlocksAt = -1;                     // >= 0: block answers stop after this many bytes
    std::string loadedTrace[4];                // what ":MMEM:LOAD:TRAC TRACE<n>" loaded
    bool flashErased = false;
    std::string flashImage;
    bool flashReleased = false;

    // The answer to one command, or nothing when the command is not one of these.
    std::optional<std::string> Answer(const std::string& command);
    // A definite-length block of data as the box answers it (cut short while cutBlocksAt says so).
    std::string BlockAnswer(const std::string& data) const;

    // The set-up of each channel as the box has it now (the instrument refreshes it): its
    // input, the formula it shows in place of it ("" for none), or the trace recalled into it.
    TraceSetup traces[4];
    std::string formula[4];
    bool memory[4] = {};

    // The 200000 data bytes of channel c's record as the box shows the channel: its math
    // function of the inputs' records, the trace loaded into it, or its input.
    std::string ChannelRecord(int channel) const;

    // Sample i of channel c (0-3): the input as the live display shows it in the acquisition of
    // the set-up (or the recorder display's sine of c + 1 periods over the record), as high as
    // on screen, around mid-scale moved by the channel's position; never 0 in its low 20 bits,
    // with bits in the upper 12 that carry nothing.
    static std::uint32_t Sample(int channel, int i, const TraceSetup& setup = {});
    // The same sample as counts above the channel's position, not clipped.
    static double SampleCounts(int channel, int i, const TraceSetup& setup = {});
    // The 200000 data bytes of a channel record.
    static std::string Record(int channel, const TraceSetup& setup = {});
    // The files a store makes: ".TRC" (200034 bytes), ".PER" (44044), ".REC" (804136); the
    // header carries the channel's set-up.
    static std::string TraceFile(int channel, const TraceSetup& setup = {});
    static std::string PersistenceFile(int channel, const TraceSetup& setup = {});
    static std::string RecordingFile();
    // A ".REC" of 100 descriptors (4000 bytes) and four channels: each its header from its
    // set-up and its record (200000 bytes).
    static std::string RecordingFile(const std::string& descriptors, const TraceSetup (&setups)[4],
                                     const std::string (&records)[4]);
    // The recording a ".REC" store takes while the box records (its recorder's); unset: the
    // fixed one above.
    std::function<std::string()> recording;
};

} // namespace ostranasim
