// The Agilent driver: the scope on GPIB board 0 through the Agilent VISA library
// (bound only where the IO Libraries Suite is installed), spoken to in SCPI text
// lines; its waveform comes as 2000 ASCII values in volts and is read in
// millivolts. The trigger time counts from the display reference (one division
// from the left, the centre or one division from the right).
#pragma once
#include "dso_driver.h"
#include "visa_instrument.h"

#include <string>
#include <vector>

namespace dso {

class CAgilentDSO : public CDsoDriver {
public:
    bool Open() override;
    bool Identify() override;
    void Close() override { CloseSessions(); }
    // True when nothing was open or both sessions closed; clears the connected flag then.
    bool CloseSessions();
    bool GetTimePerDiv(int64_t* ns) override;
    bool GetTriggerLevel(int* mv, int position) override;
    bool GetChannelOffset(int channel, int* mv) override;
    bool GetTriggerTime(double* ns, int64_t durationNs, int flag) override;
    bool ReadWaveform(int channel, int32_t* samples) override;
    bool SetRunState(int mode, int second) override;
    bool GetRecordRange(unsigned* first, unsigned* last) override;

    // The page's commands; true when the write succeeded.
    bool SetTimePerDiv(int64_t ns);
    bool SetTimebasePosition(int percent);
    // kind 0 channel (1..), 1 external, 4 mains line; the command follows the trigger mode.
    bool SetTriggerSource(int kind, int channel);
    bool SetTriggerLevel(float volts);
    // kind 1 edge, 2 glitch; polarity 0 positive, 1 negative.
    bool SetEdgeSlope(int kind, int polarity);
    // 0 less than, 1 greater than, 2 range.
    bool SetGlitchQualifier(int qualifier);
    bool SetGlitchTime(int qualifier, int64_t time1Ns, int64_t time2Ns);

    // Queries and settings nothing in the module calls.
    bool GetChannelScale(int channel, double* mvPerDiv);
    bool GetTriggerSource(int* kind, int* channel);
    bool GetSampleRate(float* samplesPerSecond);
    bool GetEdgeSlope(int kind, int* polarity);
    bool SetTriggerMode(int mode);
    bool SetTimebaseReference(int reference);

    // The trigger mode: 0 NONE, 1 EDGE, 2 GLIT, 3 PATT, ... 11 USB; an unknown reply leaves mode,
    // a failed query sets -1 and gives false.
    bool GetTriggerMode(int* mode);
    // 0 LEFT, 1 CENT, 2 RIGH; an unknown reply leaves reference.
    bool GetTimebaseReference(int* reference);
    // The reference's distance from the record's left edge in a record of span ns.
    static int64_t ReferenceOffset(int reference, int64_t span);
    // The samples of an ASCII waveform text of length bytes (its last nine characters are the
    // reply's end): one per comma-separated field, a leading block header skipped, at most max.
    // Gives the number of samples stored.
    static int ParseWaveform(const char* text, size_t length, int32_t* samples, int max);

    bool IsOpen() const { return m_visa.IsOpen(); }
    const std::string& Resource() const { return m_visa.Resource(); }

    static constexpr unsigned kFirstPoint = 1;
    static constexpr unsigned kLastPoint = 2000;
    static constexpr int kGpibAddresses = 31;
    static constexpr unsigned kTimeoutMs = 5000;

private:
    bool Write(const std::string& command);
    // The reply without its terminator; short queries read at most 19 bytes.
    bool Query(const std::string& command, std::string& reply, size_t size = 20);
    bool QueryNumber(const std::string& command, double* value);

    CVisaInstrument m_visa;
};

// The module's one Agilent driver (the page sends through it).
CAgilentDSO& AgilentDSO();

} // namespace dso
