// The external pulse-width trigger module: its dialog, its link to the module hardware
// and the parameter transfer. The module's own library is not part of this system; the
// class here forwards every call to a backend. The built-in backend stands in for a module
// that is not plugged in; tests install a scripted one (trigmod_fake.h), and a real module
// library could be put behind the same backend interface.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace trigmod {

// What a module implementation answers. Kind 0 modules take float times, kind 1 ("A2")
// modules double times and an edge choice.
class ITriggerModuleBackend {
public:
    virtual ~ITriggerModuleBackend() = default;
    virtual bool CheckModuleConnectionStatus(int& kind) = 0;
    virtual bool SetDialogData(int conditionType, float minTime, int minUnit, float maxTime, int maxUnit,
                               int triggerCount, bool dontCareMax) = 0;
    virtual bool SetDialogDataA2(int conditionType, double minTime, int minUnit, double maxTime, int maxUnit,
                                 int triggerCount, bool dontCareMax, bool rising, bool falling) = 0;
    virtual bool SetTCChannel(const std::string& rowName, int rowId) = 0;
    virtual bool SetIndexInChannel(int channel) = 0;
    virtual bool SetActive(bool on) = 0;
    virtual bool SetTCActive(bool on) = 0;
    virtual bool SetTCoutch(int rowId) = 0;
    virtual bool SetTCinch(int rowId) = 0;
    virtual bool FormatTime(int minUnit, float minTime, int maxUnit, float maxTime) = 0;
    virtual bool FormatTimeA2(int minUnit, double minTime, int maxUnit, double maxTime) = 0;
    virtual bool ShowDialog(uint16_t language) = 0;
    virtual uint16_t GetTriggerConditionType() = 0;
    virtual uint16_t GetMinimumTimeUnitIndex() = 0;
    virtual uint16_t GetMaximumTimeUnitIndex() = 0;
    virtual uint16_t GetTriggerCountNumber() = 0;
    virtual float GetMinimumTime() = 0;
    virtual float GetMaximumTime() = 0;
    virtual double GetMinimumTimeA2() = 0;
    virtual double GetMaximumTimeA2() = 0;
    virtual bool GetDontCareMaximumTimeStatus() = 0;
    virtual bool GetTCActive() = 0;
    virtual bool GetActive() = 0;
    virtual bool GetRising() = 0;
    virtual bool GetFalling() = 0;
    virtual int GetTCoutch() = 0;
    virtual int GetTCinch() = 0;
    virtual bool SendParameterToModule() = 0;
    virtual bool SendParameterToModuleA2() = 0;
};

// Makes the backend of each new CTriggerModule.
using TriggerModuleFactory = std::function<std::unique_ptr<ITriggerModuleBackend>()>;

// Installs the factory (empty: the stand-in again); gives the previous one.
TriggerModuleFactory SetTriggerModuleFactory(TriggerModuleFactory factory);

// The stand-in for a module that is not connected: the connection check fails, the dialog
// is never confirmed, nothing is sent, and the getters give back what was set.
std::unique_ptr<ITriggerModuleBackend> MakeDisconnectedModule();

// One use of the module (the caller makes one for each use and drops it afterwards).
class CTriggerModule {
public:
    CTriggerModule();
    ~CTriggerModule();
    CTriggerModule(const CTriggerModule&) = delete;
    CTriggerModule& operator=(const CTriggerModule&) = delete;

    // True when the module hardware answers; kind 0 or 1 chooses the parameter set.
    bool CheckModuleConnectionStatus(int& kind) { return m_impl->CheckModuleConnectionStatus(kind); }
    bool SetDialogData(int conditionType, float minTime, int minUnit, float maxTime, int maxUnit, int triggerCount,
                       bool dontCareMax)
    {
        return m_impl->SetDialogData(conditionType, minTime, minUnit, maxTime, maxUnit, triggerCount, dontCareMax);
    }
    bool SetDialogDataA2(int conditionType, double minTime, int minUnit, double maxTime, int maxUnit,
                         int triggerCount, bool dontCareMax, bool rising, bool falling)
    {
        return m_impl->SetDialogDataA2(conditionType, minTime, minUnit, maxTime, maxUnit, triggerCount, dontCareMax,
                                       rising, falling);
    }
    // Offers one channel row to the module's dialog; SetIndexInChannel gives its channel.
    bool SetTCChannel(const std::string& rowName, int rowId) { return m_impl->SetTCChannel(rowName, rowId); }
    bool SetIndexInChannel(int channel) { return m_impl->SetIndexInChannel(channel); }
    bool SetActive(bool on) { return m_impl->SetActive(on); }
    bool SetTCActive(bool on) { return m_impl->SetTCActive(on); }
    bool SetTCoutch(int rowId) { return m_impl->SetTCoutch(rowId); }
    bool SetTCinch(int rowId) { return m_impl->SetTCinch(rowId); }
    bool FormatTime(int minUnit, float minTime, int maxUnit, float maxTime)
    {
        return m_impl->FormatTime(minUnit, minTime, maxUnit, maxTime);
    }
    bool FormatTimeA2(int minUnit, double minTime, int maxUnit, double maxTime)
    {
        return m_impl->FormatTimeA2(minUnit, minTime, maxUnit, maxTime);
    }
    // True when the user confirmed the module's dialog.
    bool ShowDialog(uint16_t language) { return m_impl->ShowDialog(language); }
    uint16_t GetTriggerConditionType() { return m_impl->GetTriggerConditionType(); }
    uint16_t GetMinimumTimeUnitIndex() { return m_impl->GetMinimumTimeUnitIndex(); }
    uint16_t GetMaximumTimeUnitIndex() { return m_impl->GetMaximumTimeUnitIndex(); }
    uint16_t GetTriggerCountNumber() { return m_impl->GetTriggerCountNumber(); }
    float GetMinimumTime() { return m_impl->GetMinimumTime(); }
    float GetMaximumTime() { return m_impl->GetMaximumTime(); }
    double GetMinimumTimeA2() { return m_impl->GetMinimumTimeA2(); }
    double GetMaximumTimeA2() { return m_impl->GetMaximumTimeA2(); }
    bool GetDontCareMaximumTimeStatus() { return m_impl->GetDontCareMaximumTimeStatus(); }
    bool GetTCActive() { return m_impl->GetTCActive(); }
    bool GetActive() { return m_impl->GetActive(); }
    bool GetRising() { return m_impl->GetRising(); }
    bool GetFalling() { return m_impl->GetFalling(); }
    int GetTCoutch() { return m_impl->GetTCoutch(); }
    int GetTCinch() { return m_impl->GetTCinch(); }
    // True when the module accepted the parameters.
    bool SendParameterToModule() { return m_impl->SendParameterToModule(); }
    bool SendParameterToModuleA2() { return m_impl->SendParameterToModuleA2(); }

private:
    std::unique_ptr<ITriggerModuleBackend> m_impl;
};

} // namespace trigmod
