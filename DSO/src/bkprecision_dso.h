// The BK Precision driver: the first USB instrument through the maker's VISA
// library (bound afresh at every connect), spoken to in SCPI text lines; its
// waveform comes as 4000 binary points after a 10-byte header and is scaled
// with the reference, increment and origin the scope reports. The trigger
// position counts from the centre of a record of 20 divisions.
#pragma once
#include "dso_driver.h"
#include "visa_instrument.h"

#include <cstdint>
#include <string>

namespace dso {

inline constexpr const char* kBKVisaName = "Visa32BK";

class CBKPrecisionDSO : public CDsoDriver {
public:
    bool Open() override;
    bool Identify() override;
    void Close() override { CloseSessions(); }
    bool CloseSessions();
    bool GetTimePerDiv(int64_t* ns) override;
    // position: the page's trigger-channel position (0 CH1 ... 5 Alternating).
    bool GetTriggerLevel(int* mv, int position) override;
    bool GetChannelOffset(int channel, int* mv) override;
    bool GetTriggerTime(double* ns, int64_t durationNs, int flag) override;
    bool ReadWaveform(int channel, int32_t* samples) override;
    bool SetRunState(int mode, int second) override;
    bool GetRecordRange(unsigned* first, unsigned* last) override;

    // The page's commands by list position; a position outside its list writes nothing and
    // gives false, otherwise the result is the write's.
    bool SetTimePerDiv(int position);
    bool SetTimebasePosition(double percent);
    bool SetTriggerSource(int position);
    bool SetTriggerLevel(double volts, int position);
    bool SetTriggerType(int type);
    bool SetEdgeSlope(int slope);
    bool SetVideoSync(int sync);
    bool SetPulseMode(int mode);
    bool SetPulseWidth(double ns);
    bool SetTriggerModeNormal();
    bool SetChannelOffset(double volts, int channel);
    bool SetChannelScale(int voltsPerDiv, int channel, int probe);
    bool SetProbe(int probe, int channel);
    bool SetChannelDisplay(int display);
    bool GetChannelScale(int channel, double* mvPerDiv);

    // Queries and settings nothing in the module calls.
    bool GetTriggerType(int* type);
    bool SetVideoPolarity(int polarity);
    // The trigger position in percent of the record (20 divisions, as SetTimebasePosition).
    bool GetTimebasePosition(double* percent);

    // The model in an identity reply: the text before its second-to-last ";".
    static std::string ModelOf(const std::string& reply);
    // The scale command of a sampling-frequency position; empty outside the list.
    static std::string TimePerDivCommand(int position);

    bool IsOpen() const { return m_visa.IsOpen(); }
    const std::string& Resource() const { return m_visa.Resource(); }

    // The page's lists: sampling frequencies (Hz), volts per division, probe factors.
    static constexpr int kFrequencyCount = 30;
    static const double kFrequencies[kFrequencyCount];
    static constexpr int kVoltsPerDivCount = 11;
    static const double kVoltsPerDiv[kVoltsPerDivCount];
    static constexpr int kProbeCount = 4;
    static const int kProbeFactors[kProbeCount];
    // The trigger sources by position: the word of "TRIGger:SOURce " and "TRIGger:LEVel? ".
    static constexpr int kSourceCount = 6;
    static const char* const kSourceWords[kSourceCount];

    static constexpr unsigned kPoints = 4000;
    static constexpr size_t kHeaderBytes = 10;
    static constexpr size_t kWaveformRead = 4020;
    static constexpr unsigned kTimeoutMs = 2000;

private:
    bool Write(const std::string& command);
    bool Query(const std::string& command, std::string& reply);
    bool QueryNumber(const std::string& command, double* value);
    // Writes the command and reads its reply of at most 20 bytes; the statuses of both.
    bool Exchange(const std::string& command, std::string& reply);

    CVisaInstrument m_visa;
};

} // namespace dso
