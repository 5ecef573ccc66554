// The Tektronix driver: the scope over a VISA library loaded from the program's
// folder, found over USB, TCP/IP, GPIB-to-USB or by an AUTO search, spoken to in
// SCPI text lines, its curve read as ASCII counts and turned into millivolts.
// Commands that differ between models choose by the family in the model text.
#pragma once
#include "dso_driver.h"

#include "visa_instrument.h"

#include "platform/visa_library.h"

#include <string>
#include <vector>

namespace dso {

enum class TekFamily { Standard, TDS3, TDS4, TDS5, TDS6 };
// The family of a model text ("TDS 3", "TDS 4", "TDS 5", "TDS6" as written).
TekFamily TektronixFamily(const std::string& model);

class CTektronixDSO : public CDsoDriver {
public:
    ~CTektronixDSO() override;

    bool Open() override;
    bool Identify() override;
    void Close() override { CloseSessions(); }
    bool CloseSessions();
    bool GetTimePerDiv(int64_t* ns) override;
    bool GetTriggerLevel(int* mv, int position) override;
    bool GetChannelOffset(int channel, int* mv) override;
    bool GetTriggerTime(double* ns, int64_t durationNs, int flag) override;
    bool ReadWaveform(int channel, int32_t* samples) override;
    bool SetRunState(int mode, int second) override;
    bool GetRecordRange(unsigned* first, unsigned* last) override;
    bool SetAcquireState(int state) override;

    // The page's commands; true when the write succeeded.
    bool SetTimePerDiv(double frequency);
    bool SetTriggerLevel(double volts);
    bool SetTriggerType(int type);
    bool SetEdgeSlope(int slope);
    bool SetPulseWhen(int when);
    bool SetPulseWidth(double ns);
    bool SetVideoSync(int sync);
    bool SetHorizontalPosition(double percent);
    bool SetTriggerSource(int ignored, int source);
    bool SetPulsePolarity(int polarity);
    bool SetPulseWithin(int within);
    bool SetPulseHighLimit(double ns);
    bool SetPulseLowLimit(double ns);

    bool GetChannelScale(int channel, double* mvPerDiv);
    bool GetTriggerType(int* type);
    bool ParseCurve(int channel, const char* text, size_t length, int32_t* samples);

    bool IsTcpIp() const { return m_bTcpIp; }
    const std::string& Descriptor() const { return m_descriptor; }
    ViStatus Status() const { return m_status; }
    int PointCount() const { return m_nPoints; }

    // Number of attempts of the retry loop of a TCP/IP curve read.
    static constexpr int kCurveRetries = 11;

private:
    bool LoadVisaLibrary(const std::string& name);
    bool Write(const std::string& command);
    std::string StripHeader(const std::string& reply) const;
    bool QueryDouble(const std::string& command, double* value);
    bool QueryText(const std::string& command, std::string* value);
    // QueryDouble as the shared query steps call it.
    NumberQuery Numbers();
    void ForgetSessions();
    TekFamily Family() const;

    ViStatus m_status = -1;
    ViSession m_rm = 0;
    ViSession m_session = 0;
    std::string m_descriptor;
    int m_nPoints = 0;
    std::vector<char> m_curve;
    bool m_bTcpIp = false;
    plat::visa::CVisaLibrary m_lib;
};

} // namespace dso
