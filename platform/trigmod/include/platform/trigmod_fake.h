// A scripted trigger module for tests: the test says what the module answers (connected or
// not per check, its kind, the dialog's answer and the values read back, the send result)
// and reads the log of every call with its arguments.
#pragma once
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/trigmod.h"

namespace trigmod {

// The state a test shares with the fake modules it causes to be made. They keep a reference to it
// and read it at each call, so a field changed between two calls shows in the next answer, and the
// log outlives the module that wrote it.
struct FakeTriggerModuleScript {
    // Answers of the connection checks in turn; when used up, `connected`.
    std::deque<bool> connectedAnswers;
    // Read only while the queue above is empty. With connectedAnswers {false, true} and connected
    // false, the checks answer false, true, and then false from there on.
    bool connected = true;
    // Handed out by each connection check, also by one that answers false.
    int kind = 0;
    bool dialogAnswer = true;
    bool sendResult = true;
    // What the getters give back after the dialog.
    struct Values {
        // The setters only log and never write here, so a getter returns what the test put in,
        // even right after SetDialogData was given something else.
        int conditionType = 0;
        // Serves both time getters: GetMinimumTimeA2 returns it as it is, GetMinimumTime narrows
        // it to float, so 0.1 comes back there as the nearest float and not as the same double.
        double minTime = 0.0;
        int minUnit = 0;
        double maxTime = 0.0;
        int maxUnit = 0;
        int triggerCount = 1;
        bool dontCareMax = false;
        bool tcActive = true;
        int tcOut = 0;
        int tcIn = 0;
        bool active = true;
        bool rising = false;
        bool falling = false;
    } values;
    // "Name(arg,arg,...)" for every call, in order; bools as 0/1.
    std::vector<std::string> log;
    // Goes up by one for each run of the factory, which is once per CTriggerModule built while the
    // fake is installed.
    int modulesMade = 0;
};

// Holds nothing but the reference to the script, so several modules made one after another
// continue the same answer queue and the same log.
class CFakeTriggerModule final : public ITriggerModuleBackend {
public:
    // The script must outlive the module, because every call goes through this reference.
    explicit CFakeTriggerModule(FakeTriggerModuleScript& script) : m_s(script) {}

    bool CheckModuleConnectionStatus(int& kind) override
    {
        bool ok = m_s.connected;
        // A queued answer takes precedence over `connected` and is used up by this one check.
        if (!m_s.connectedAnswers.empty()) {
            ok = m_s.connectedAnswers.front();
            m_s.connectedAnswers.pop_front();
        }
        kind = m_s.kind;
        Log("CheckModuleConnectionStatus");
        return ok;
    }
    bool SetDialogData(int c, float minT, int minU, float maxT, int maxU, int n, bool dc) override
    {
        // The times are logged as floats: a call with 0, 1.5, 1, 2, 1, 3, false gives
        // "SetDialogData(0,1.5,1,2,1,3,0)".
        Log("SetDialogData", c, minT, minU, maxT, maxU, n, dc);
        return true;
    }
    bool SetDialogDataA2(int c, double minT, int minU, double maxT, int maxU, int n, bool dc, bool r, bool f) override
    {
        Log("SetDialogDataA2", c, minT, minU, maxT, maxU, n, dc, r, f);
        return true;
    }
    // The comma operator runs the void Log first and then yields the answer; the one-line methods
    // below work the same way.
    bool SetTCChannel(const std::string& name, int id) override { return Log("SetTCChannel", name, id), true; }
    bool SetIndexInChannel(int c) override { return Log("SetIndexInChannel", c), true; }
    bool SetActive(bool on) override { return Log("SetActive", on), true; }
    bool SetTCActive(bool on) override { return Log("SetTCActive", on), true; }
    bool SetTCoutch(int id) override { return Log("SetTCoutch", id), true; }
    bool SetTCinch(int id) override { return Log("SetTCinch", id), true; }
    bool FormatTime(int minU, float minT, int maxU, float maxT) override
    {
        return Log("FormatTime", minU, minT, maxU, maxT), true;
    }
    bool FormatTimeA2(int minU, double minT, int maxU, double maxT) override
    {
        return Log("FormatTimeA2", minU, minT, maxU, maxT), true;
    }
    bool ShowDialog(uint16_t language) override { return Log("ShowDialog", language), m_s.dialogAnswer; }
    uint16_t GetTriggerConditionType() override { return Log("GetTriggerConditionType"), U16(m_s.values.conditionType); }
    uint16_t GetMinimumTimeUnitIndex() override { return Log("GetMinimumTimeUnitIndex"), U16(m_s.values.minUnit); }
    uint16_t GetMaximumTimeUnitIndex() override { return Log("GetMaximumTimeUnitIndex"), U16(m_s.values.maxUnit); }
    uint16_t GetTriggerCountNumber() override { return Log("GetTriggerCountNumber"), U16(m_s.values.triggerCount); }
    float GetMinimumTime() override { return Log("GetMinimumTime"), static_cast<float>(m_s.values.minTime); }
    float GetMaximumTime() override { return Log("GetMaximumTime"), static_cast<float>(m_s.values.maxTime); }
    double GetMinimumTimeA2() override { return Log("GetMinimumTimeA2"), m_s.values.minTime; }
    double GetMaximumTimeA2() override { return Log("GetMaximumTimeA2"), m_s.values.maxTime; }
    bool GetDontCareMaximumTimeStatus() override { return Log("GetDontCareMaximumTimeStatus"), m_s.values.dontCareMax; }
    bool GetTCActive() override { return Log("GetTCActive"), m_s.values.tcActive; }
    bool GetActive() override { return Log("GetActive"), m_s.values.active; }
    bool GetRising() override { return Log("GetRising"), m_s.values.rising; }
    bool GetFalling() override { return Log("GetFalling"), m_s.values.falling; }
    int GetTCoutch() override { return Log("GetTCoutch"), m_s.values.tcOut; }
    int GetTCinch() override { return Log("GetTCinch"), m_s.values.tcIn; }
    bool SendParameterToModule() override { return Log("SendParameterToModule"), m_s.sendResult; }
    bool SendParameterToModuleA2() override { return Log("SendParameterToModuleA2"), m_s.sendResult; }

private:
    // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
    static uint16_t U16(int v) { return static_cast<uint16_t>(v); }
    // For a bool this plain overload is preferred to the template below, which takes the other
    // argument types.
    static void Put(std::ostringstream& out, bool v) { out << (v ? 1 : 0); }
    template <class T>
    static void Put(std::ostringstream& out, const T& v) { out << v; }
    template <class... A>
    void Log(const char* name, const A&... args)
    {
        // A new stream for each entry has default formatting, so floating-point values are written
        // with six significant digits: 1234567.0 appears as 1.23457e+06, and an expected log line
        // must be spelled that way.
        std::ostringstream out;
        out << name << '(';
        bool first = true;
        // Puts the comma before each argument except the first. The fold below calls it from left
        // to right; with no arguments it is not called at all and the entry is "Name()".
        auto one = [&out, &first](const auto& v) {
            if (!first)
                out << ',';
            first = false;
            Put(out, v);
        };
        (one(args), ...);
        (void)one;
        out << ')';
        m_s.log.push_back(out.str());
    }

    FakeTriggerModuleScript& m_s;
};

// Installs the fake for as long as it lives; the stand-in comes back afterwards.
class ScopedFakeTriggerModule {
public:
    ScopedFakeTriggerModule()
    {
        // The factory captures this object's address, so the fake has to stay where it is while
        // installed, and modules made by it must be dropped before it goes.
        m_previous = SetTriggerModuleFactory([this] {
            ++script.modulesMade;
            return std::unique_ptr<ITriggerModuleBackend>(new CFakeTriggerModule(script));
        });
    }
    // Runs before the members are destroyed, so the factory that refers to `script` is uninstalled
    // while `script` still exists. Nested fakes must end in reverse order for each to put back the
    // right predecessor.
    ~ScopedFakeTriggerModule() { SetTriggerModuleFactory(std::move(m_previous)); }
    ScopedFakeTriggerModule(const ScopedFakeTriggerModule&) = delete;
    ScopedFakeTriggerModule& operator=(const ScopedFakeTriggerModule&) = delete;

    FakeTriggerModuleScript script;

private:
    TriggerModuleFactory m_previous;
};

} // namespace trigmod
