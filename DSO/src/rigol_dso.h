// The Rigol driver: the scope over its VISA library (or the Agilent one with
// the GPIB-to-USB option) loaded from the program's folder, found on GPIB, USB,
// a typed TCP/IP address or the own /24, spoken to in its command texts (the
// angle brackets are sent as they stand) and its CSV waveform read in mV.
#pragma once
#include "dso_driver.h"

#include "visa_instrument.h"

#include "platform/visa_library.h"

#include <string>
#include <vector>

namespace dso {

class CRigolDSO : public CDsoDriver {
public:
    ~CRigolDSO() override;

    bool Open() override;
    bool Identify() override;
    void Close() override;
    bool GetTimePerDiv(int64_t* ns) override;
    bool GetTriggerLevel(int* mv, int position) override;
    bool GetChannelOffset(int channel, int* mv) override;
    bool GetTriggerTime(double* ns, int64_t durationNs, int flag) override;
    bool ReadWaveform(int channel, int32_t* samples) override;
    bool SetRunState(int mode, int second) override;
    bool GetRecordRange(unsigned* first, unsigned* last) override;

    // The page's commands.
    void SetTriggerSweep();
    bool SetAcquisition();

    bool GetTriggerMode(int* mode);
    bool GetChannelScale(int channel, double* mvPerDiv);
    bool ConvertWaveform(int channel, const char* text, size_t length, int32_t* samples);

    bool IsTcpIp() const { return m_bTcpIp; }
    const std::string& Descriptor() const { return m_descriptor; }
    bool HasSession() const { return m_session != 0; }

    // Further reads of a TCP/IP waveform after a short one.
    static constexpr int kWaveformRetries = 11;
    // The largest record the driver reads (points).
    static constexpr long kMaxPoints = 25000000;

private:
    bool LoadVisaLibrary(const std::string& name);
    void CloseSessions();
    bool Write(const std::string& command);
    bool Print(const std::string& command);
    // The reply without its line end.
    bool QueryText(const std::string& command, std::string* reply);
    bool QueryNumber(const std::string& command, double* value);
    // QueryNumber as the shared query steps call it.
    NumberQuery Numbers();
    bool SetTriggerSource();
    bool SetLevel(const char* prefix);
    void SetEdgeTrigger();
    void SetVideoMode();
    void SetPulseTrigger();

    int m_nPoints = 0;
    std::vector<char> m_buffer;
    bool m_bTcpIp = false;
    std::string m_descriptor;
    ViSession m_rm = 0;
    ViSession m_session = 0;
    ViStatus m_status = -1;
    plat::visa::CVisaLibrary m_lib;
};

// The module's one Rigol driver.
CRigolDSO& RigolDriver();

} // namespace dso
