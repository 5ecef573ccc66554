// The LeCroy driver: the scope reached through its scope control, a library of
// our own C interface loaded from the program's folder, connected over GPIB or
// the network and spoken to in LeCroy's command texts.
#pragma once
#include "dso_driver.h"

#include "activedso_api.h"

#include <string>

namespace dso {

// The scope control: one control object of the library, each call forwarded to it.
class CActiveDSO {
public:
    ~CActiveDSO();
    // Loads the library (kept for the module's life) and makes a control; false when it cannot.
    bool Create(const std::string& folder);
    void Destroy();
    bool Exists() const { return m_control != nullptr; }

    bool Connect(const std::string& connection);
    void Method12(int value);
    bool WriteCommand(const std::string& command, bool eoi);
    std::string ReadReply(int maxBytes);
    // The waveform of a source in volts, element i of the array at values[i - lower].
    bool ReadWaveformArray(const std::string& source, int points, int flag, int* lower, int* upper,
                           double* values, int capacity);
    void Disconnect();

private:
    bool Load(const std::string& folder);

    void* m_library = nullptr;
    ActiveDsoControl* m_control = nullptr;
    ActiveDsoCreateFn m_create = nullptr;
    ActiveDsoDestroyFn m_destroy = nullptr;
    ActiveDsoConnectFn m_connect = nullptr;
    ActiveDsoMethod12Fn m_method12 = nullptr;
    ActiveDsoWriteStringFn m_write = nullptr;
    ActiveDsoReadStringFn m_read = nullptr;
    ActiveDsoGetScaledWaveformFn m_waveform = nullptr;
    ActiveDsoDisconnectFn m_disconnect = nullptr;
};

class CLeCroyDSO : public CDsoDriver {
public:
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

    // The page's setters.
    bool SetTimePerDiv(int64_t ns);
    bool SetTriggerDelay(int percent);
    bool SetTriggerSource(bool external, int channel);
    bool SetTriggerLevel(bool external, int channel, float volts);
    bool SetEdgeTrigger(int ignored);

    bool GetTriggerType(int* type);
    bool GetTriggerSource(int* external, int* channel);
    bool GetChannelScale(int channel, double* mvPerDiv);

    bool IsConnected() const { return m_bConnected; }
    bool IsNetworkConnected() const { return m_bNetworkConnected; }
    bool HasControl() const { return m_control.Exists(); }

    // Points of the record.
    static constexpr int kPoints = 2500;

private:
    // Writes a query and reads its reply; false when it cannot be written or the reply is empty.
    bool Query(const std::string& command, int maxBytes, std::string* reply);
    bool QueryNumber(const std::string& command, double* value);
    bool TryConnect(const std::string& connection);

    bool m_bConnected = false;
    bool m_bNetworkConnected = false;
    CActiveDSO m_control;
};

} // namespace dso
