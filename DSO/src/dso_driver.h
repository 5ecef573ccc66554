// The driver contract of the DSO module: what each maker's driver offers to
// the brand dispatch. The makers' drivers fill these; until a maker's driver
// is built its class answers every operation with a failure.
#pragma once
#include <cstdint>
#include <string>

namespace dso {

enum Brand {
    kTektronix = 0,
    kTessaro = 1,
    kPicoScope = 2,
    kAgilent = 3,
    kOwon = 4,
    kLeCroy = 5,
    kRigol = 6,
    kBKPrecision = 7,
    kBrandCount = 8,
};

class CDsoDriver {
public:
    virtual ~CDsoDriver() = default;
    // Finds and opens the instrument for the record's connection choices.
    virtual bool Open() { return false; }
    // After Open: asks for the identity and stores the model text.
    virtual bool Identify() { return false; }
    virtual void Close() {}
    virtual bool GetTimePerDiv(int64_t* ns) { return false; }
    // position: the trigger channel's position (BK Precision only).
    virtual bool GetTriggerLevel(int* mv, int position) { return false; }
    virtual bool GetChannelOffset(int channel, int* mv) { return false; }
    virtual bool GetTriggerTime(double* ns, int64_t durationNs, int flag) { return false; }
    virtual bool ReadWaveform(int channel, int32_t* samples) { return false; }
    virtual bool SetRunState(int mode, int second) { return false; }
    virtual bool GetRecordRange(unsigned* first, unsigned* last) { return false; }
    // Tektronix only.
    virtual bool SetAcquireState(int state) { return false; }
    // Tessaro only: record duration of the WQX-3 models by time per division, and one query.
    virtual double GetRecordDurationWQX3(int64_t timePerDivNs);
    virtual std::string Query(const std::string& command) { return {}; }
    // PicoScope only: the sample interval in ns.
    virtual double GetSampleInterval() { return 0.0; }
};

// The makers' drivers (one instance each for the life of the module).
class CTektronixDSO;  // tektronix_dso.h
class CTessaroDSO;    // tessaro_dso.h
class CPicoScopeDSO;  // picoscope_dso.h
class CAgilentDSO;    // agilent_dso.h
class COwonDSO;       // owon_dso.h
class CLeCroyDSO;     // lecroy_dso.h
class CRigolDSO;      // rigol_dso.h
class CBKPrecisionDSO;  // bkprecision_dso.h

// The driver of a brand index; any other value is served by Tektronix's.
CDsoDriver& DriverOf(int brand);
// Puts a driver in place of a brand's own (null: the own one again); tests use mocks so.
void ReplaceDriver(int brand, CDsoDriver* driver);

} // namespace dso
