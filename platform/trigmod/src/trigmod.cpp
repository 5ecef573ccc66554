#include "platform/trigmod.h"

#include <mutex>
#include <utility>

namespace trigmod {
namespace {

std::mutex g_factoryMutex;
TriggerModuleFactory g_factory; // guarded by g_factoryMutex; empty: the stand-in

// A module that is not plugged in: it keeps what the caller set so that its getters
// answer consistently, but never confirms its dialog and never accepts parameters.
class CDisconnectedModule final : public ITriggerModuleBackend {
public:
    bool CheckModuleConnectionStatus(int& kind) override
    {
        // Set on failure too, so the caller's variable has a defined value after the check.
        kind = 0;
        return false;
    }
    bool SetDialogData(int conditionType, float minTime, int minUnit, float maxTime, int maxUnit, int triggerCount,
                       bool dontCareMax) override
    {
        m_condition = conditionType;
        m_minTime = minTime;
        m_minUnit = minUnit;
        m_maxTime = maxTime;
        m_maxUnit = maxUnit;
        m_count = triggerCount;
        m_dontCare = dontCareMax;
        return true;
    }
    bool SetDialogDataA2(int conditionType, double minTime, int minUnit, double maxTime, int maxUnit,
                         int triggerCount, bool dontCareMax, bool rising, bool falling) override
    {
        // The shared fields go through the float version, which leaves rounded times behind; the
        // two assignments after it must follow to restore full double precision.
        SetDialogData(conditionType, static_cast<float>(minTime), minUnit, static_cast<float>(maxTime), maxUnit,
                      triggerCount, dontCareMax);
        m_minTime = minTime;
        m_maxTime = maxTime;
        // Only the A2 call sets the edges; a later SetDialogData leaves them as they were.
        m_rising = rising;
        m_falling = falling;
        return true;
    }
    bool SetTCChannel(const std::string&, int) override { return true; }
    bool SetIndexInChannel(int) override { return true; }
    bool SetActive(bool on) override
    {
        m_active = on;
        return true;
    }
    bool SetTCActive(bool on) override
    {
        m_tcActive = on;
        return true;
    }
    bool SetTCoutch(int rowId) override
    {
        m_tcOut = rowId;
        return true;
    }
    bool SetTCinch(int rowId) override
    {
        m_tcIn = rowId;
        return true;
    }
    bool FormatTime(int, float, int, float) override { return true; }
    bool FormatTimeA2(int, double, int, double) override { return true; }
    bool ShowDialog(uint16_t) override { return false; }
    uint16_t GetTriggerConditionType() override { return static_cast<uint16_t>(m_condition); }
    uint16_t GetMinimumTimeUnitIndex() override { return static_cast<uint16_t>(m_minUnit); }
    uint16_t GetMaximumTimeUnitIndex() override { return static_cast<uint16_t>(m_maxUnit); }
    uint16_t GetTriggerCountNumber() override { return static_cast<uint16_t>(m_count); }
    float GetMinimumTime() override { return static_cast<float>(m_minTime); }
    float GetMaximumTime() override { return static_cast<float>(m_maxTime); }
    double GetMinimumTimeA2() override { return m_minTime; }
    double GetMaximumTimeA2() override { return m_maxTime; }
    bool GetDontCareMaximumTimeStatus() override { return m_dontCare; }
    bool GetTCActive() override { return m_tcActive; }
    bool GetActive() override { return m_active; }
    bool GetRising() override { return m_rising; }
    bool GetFalling() override { return m_falling; }
    int GetTCoutch() override { return m_tcOut; }
    int GetTCinch() override { return m_tcIn; }
    bool SendParameterToModule() override { return false; }
    bool SendParameterToModuleA2() override { return false; }

private:
    int m_condition = 0;
    // Kept as double for both parameter sets: a float stored here converts back to the same float.
    double m_minTime = 0.0;
    int m_minUnit = 0;
    double m_maxTime = 0.0;
    int m_maxUnit = 0;
    int m_count = 0;
    bool m_dontCare = false;
    bool m_rising = false;
    bool m_falling = false;
    bool m_active = false;
    bool m_tcActive = false;
    int m_tcOut = 0;
    int m_tcIn = 0;
};

std::unique_ptr<ITriggerModuleBackend> MakeBackend()
{
    // Running a copy outside the lock lets a factory call SetTriggerModuleFactory or build a
    // CTriggerModule itself; with the non-recursive mutex held, that would deadlock.
    TriggerModuleFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    if (factory)
        if (auto backend = factory())
            return backend;
    return MakeDisconnectedModule();
}

} // namespace

TriggerModuleFactory SetTriggerModuleFactory(TriggerModuleFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    // Swapping under one lock means two concurrent callers cannot both receive the same previous
    // factory.
    return std::exchange(g_factory, std::move(factory));
}

std::unique_ptr<ITriggerModuleBackend> MakeDisconnectedModule() { return std::make_unique<CDisconnectedModule>(); }

// MakeBackend never returns null, and the forwarding methods rely on that: they use m_impl without
// a check.
CTriggerModule::CTriggerModule() : m_impl(MakeBackend()) {}

CTriggerModule::~CTriggerModule() = default;

} // namespace trigmod
