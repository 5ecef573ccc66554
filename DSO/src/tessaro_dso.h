// The Tessaro driver: the scope on its USB virtual serial port, found among the
// CDC-ACM ports, spoken to with one write and one read per query. Its models
// speak two dialects: a model whose text holds "WQX-3" gets the mixed-case
// commands, a 25000-point record in a "#550000" block; the others get the older
// forms and a 4000-point record behind a 14-byte header.
#pragma once
#include "dso_driver.h"
#include "serial_port.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dso {

class CTessaroDSO : public CDsoDriver {
public:
    ~CTessaroDSO() override;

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
    // Writes command and gives the reply of one read; empty on failure.
    std::string Query(const std::string& command) override;

    // The page's setters.
    void SetTimePerDiv(double frequency);
    bool SetTimebasePosition(double percent);
    bool SetTriggerSource(int index);
    bool SetTriggerLevel(double volts);
    bool SetTriggerType(int type);
    bool SetEdgeSlope(int slope);
    bool SetVideoField(int index);
    bool SetPulseTime(double ns);
    bool SetPulseWhen(int when);

    bool GetChannelScale(int channel, double* mvPerDiv);
    // The trigger position in percent as the scope holds it.
    int GetTimebaseDelay();

    bool IsOpen() const { return m_port.IsOpen(); }
    // The model text of the record names a WQX-3 model.
    static bool IsWqx3();

    static constexpr unsigned kPointsWqx3 = 25000;
    static constexpr unsigned kPointsOther = 4000;
    static constexpr size_t kHeaderWqx3 = 500;
    static constexpr size_t kHeaderOther = 14;
    static constexpr size_t kReplyMax = 256;
    static constexpr const char* kBlockMark = "#550000";
    // How long the line must stay quiet before a query after a setter ending in "?" (whose
    // answer nobody reads) may speak; tests shorten it.
    static int s_nSetterAnswerMs;

private:
    bool Write(const std::string& command);
    void DiscardWaiting();
    bool ParseWaveform(int channel, const unsigned char* bytes, size_t end, int32_t* samples, size_t position);

    CSerialPort m_port;
    std::vector<unsigned char> m_buffer;
    bool m_bAnswerPending = false;  // a setter ending in "?" was written since the last query
};

} // namespace dso
