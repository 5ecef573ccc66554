// What the capture engine asks of a document's oscilloscope host, and the
// order in which it arms the scope and the analyzer units.
#pragma once

namespace velmora {

class IDsoScopeHooks {
public:
    virtual ~IDsoScopeHooks() = default;
    virtual bool IsConnected() = 0;
    // The scope's maker code (2: the analyzer is started first).
    virtual int GetBrand() = 0;
    // A run starts (before the units or the scope are armed): a record of another scope than
    // the connected one is no longer shown as this run's.
    virtual void BeginRun() = 0;
    virtual bool ArmScope() = 0;
    virtual bool ReadCapture() = 0;
    virtual void SetSampleRate(int hz) = 0;
};

// The document's master instrument of a stacked capture.
enum DsoMaster { kDsoMasterAnalyzer = 0, kDsoMasterScope = 1 };
// Maker code whose scope is armed after the analyzer.
inline constexpr int kScopeBrandAnalyzerFirst = 2;

enum class ScopeArmOrder { kUnitsOnly, kScopeFirst, kUnitsFirst };

inline ScopeArmOrder ChooseScopeArmOrder(bool connected, int master, int brand)
{
    if (!connected)
        return ScopeArmOrder::kUnitsOnly;
    if (master == kDsoMasterScope || brand == kScopeBrandAnalyzerFirst)
        return ScopeArmOrder::kUnitsFirst;
    return ScopeArmOrder::kScopeFirst;
}

} // namespace velmora
