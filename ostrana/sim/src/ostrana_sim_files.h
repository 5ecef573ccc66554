// The simulated box's file memory and flash: the MMEM commands (catalogue, file data in both
// directions, delete, trace store and load), the error query that follows them, the raw
// channel records of "TRAC? INT<n>" from synthetic waveforms, and the flash steps of a
// firmware upgrade. Tests inject an error or cut block answers short. Used by CInstrument
// under its lock.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ostranasim {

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

    // Sample i of channel c (0-3): a sine of c + 1 periods over the record around mid-scale,
    // never 0 in its low 20 bits, with bits in the upper 12 that carry nothing.
    static std::uint32_t Sample(int channel, int i);
    // The 200000 data bytes of a channel record.
    static std::string Record(int channel);
    // The files a store makes: ".TRC" (200034 bytes), ".PER" (44044), ".REC" (804136).
    static std::string TraceFile(int channel);
    static std::string PersistenceFile(int channel);
    static std::string RecordingFile();
};

} // namespace ostranasim
