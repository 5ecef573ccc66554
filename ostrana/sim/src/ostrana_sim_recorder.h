// The simulated box's recorder mode: a recording that runs and stops, with the envelopes of
// its display (250 min/max pairs a channel), the fault captures it counts (time of each, up
// to 100), the record files it stores in its file memory in "capture in files" mode, and a
// delayed start. The live display's frames are recorder frames while the box is in recorder
// mode. Used by CInstrument under its lock.
#pragma once
#include "ostrana_sim_files.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ostranasim {

struct RecorderState {
    int capture = 0;              // 0 plain recording, 1 100 faults, 2 capture in files
    std::optional<bool> running;  // unset: the set-up's run/stop word decides
    int faults = 0;               // fault captures in the current record (0-100)
    std::uint32_t times[100] = {};
    std::uint32_t start = 1393496430u;  // 2014-02-27 10:20:30: when the current record began
    // The box's clock, in seconds from 1970 of the date and time it was given: a run that
    // starts takes it as the record's start, so fault times read as the PC's today.
    std::uint32_t clockSet = 1393496430u;
    std::chrono::steady_clock::time_point clockAt = std::chrono::steady_clock::now();
    void SetClock(const std::string& date, const std::string& time);  // "y,m,d", "h,m,s"
    std::uint32_t Now() const;
    // While running in a fault mode, one more fault so often while a channel that is on meets
    // its recorder trigger (its type and levels), timed on the box's clock.
    int framesPerFault = 2;
    unsigned frames = 0;          // recorder frames sent
    unsigned columns = 0;         // display columns recorded so far (0-250)
    int filesStored = 0;          // record files written in "capture in files" mode
    // Delayed start: the date and time of ":ARM:SEQ7:DATE"/":TIME", armed by the source
    // "TIM" (any other source disarms it); an armed run waits so many frames before it
    // records, showing no new columns and no faults.
    std::string delayDate, delayTime;
    bool delayArmed = false;
    int delayFrames = 3;
    int waiting = 0;
    // Tests: fault counts reported in turn by the next frames (each taken once).
    std::deque<int> scriptedCounts;
    // The display's horizontal zoom (":DISP:TRAC:ZOOM:H first,factor"): it shows factor x 500
    // samples of the recording from the first on, in 250 columns.
    int zoomFirst = 0;
    double zoomFactor = 100;

    // The recording in the box's memory, 50000 samples a channel. Input channel ch's sample i in
    // counts above the channel's position, its sine divisions high; NaN where nothing is
    // recorded. A plain recording is the sine of 1 + ch periods over its 50000 samples, as far
    // on as the last frame, recorded as far as the display has filled; fault capture k (samples
    // 500k to 500k + 499) is the sine of 1 + ch periods over its 500 samples from a phase of its
    // own, once the k-th fault has come.
    double RecordedCounts(int ch, int i, double divisions) const;
    // Samples from to from + n - 1 of what channel ch of a set-up (wire order) shows: its input's
    // recording, or the formula it shows of the inputs'; nothing while it is off.
    std::vector<double> ShownCounts(const std::array<std::uint8_t, 1640>& wireRecord, int ch, int from, int n) const;
    // The 200000 data bytes of channel ch's record ("TRAC? INT<n>"): what it shows over the
    // recording, at its position.
    std::string Record(const std::array<std::uint8_t, 1640>& wireRecord, int ch) const;
    // The recording as a ".REC" file: a descriptor a record (its start, its end, the recording
    // time, 50000 samples or 500 a fault) and the four channels' records with their set-ups.
    std::string RecordingFile(const std::array<std::uint8_t, 1640>& wireRecord) const;

    // Runs (from the box's clock on, when it was not running) or stops.
    void Run(bool on);
    // The recorder as a set-up it is given has it (wire order): its capture kind, and running or
    // stopped by its run/stop word.
    void TakeSetUp(const std::array<std::uint8_t, 1640>& wireRecord);

    // The answer to one recorder command, or nothing when it is none of them (the box's
    // other answers still apply: "*OPC?" after a run command).
    std::optional<std::string> Answer(const std::string& command, SimulatedStore& store);
    // The next recorder frame of a set-up record (wire order).
    std::string Frame(const std::array<std::uint8_t, 1640>& wireRecord, SimulatedStore& store);
};

} // namespace ostranasim
