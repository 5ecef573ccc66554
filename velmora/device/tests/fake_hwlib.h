// A stand-in for the unit library: attached devices, results to hand back and
// a log of the calls, so the unit-access layer can be checked without units.
#pragma once
#include "hw_library.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fakehw {

// One attached unit and the results the library hands back for it. The defaults describe an idle
// unit of the known model whose calls succeed.
struct Device {
    int pid = 28944;
    std::string serial = "SN0000000001";
    int startResult = 0;
    int readResult = 0;
    int statusResult = 0;
    int running = 0;
    int busyResult = 0;
    uint32_t nowAddress = 0;
    int triggered = 0;
    // Read_RAM_Data lends a pointer into this storage instead of copying it, so resizing it after
    // a read can leave the record with a dangling pointer.
    std::vector<uint8_t> ram;
};

// What belongs to the library as a whole: the selected unit, common results, the call log and the
// arrays that Check_Device lends to the hardware record.
struct State {
    std::vector<Device> devices;
    int checkResult = 0;
    int configResult = 0;
    int paramResult = 0;
    int current = 0;
    std::vector<std::string> calls;
    uint16_t trigger[32] = {};
    uint16_t levels[4] = {};
    uint16_t filter[32] = {};
    int32_t positionAtSend = 0;
    // Starts at -1 so that "no parameters sent yet" differs from 0, "all status words were zero".
    int32_t wordsAtSend = -1;
};

// A static inside an inline function is one object for the whole program, so the tests and the
// call table see the same state.
inline State& S()
{
    static State s;
    return s;
}

inline void Log(const std::string& what) { S().calls.push_back(what); }

// The selected unit, or null when the index fits no attached device; SetWorkDevice stores its
// index unchecked.
inline Device* Cur()
{
    State& s = S();
    return s.current >= 0 && s.current < static_cast<int>(s.devices.size()) ? &s.devices[s.current] : nullptr;
}

// Adds the selected index counted from 0, so a start of the third device is logged as "Start(2)".
inline std::string Tag(const char* name) { return std::string(name) + "(" + std::to_string(S().current) + ")"; }

inline velmora::HwLibrary Library()
{
    // The lambdas capture nothing and reach the devices through S(), so a table fetched earlier
    // also sees devices and results changed later.
    velmora::HwLibrary l{};
    l.GetTotalDeviceCount = [] { Log("Count"); return static_cast<int>(S().devices.size()); };
    l.GetDevPID = [](int i) { return i < static_cast<int>(S().devices.size()) ? S().devices[i].pid : 0; };
    // Copies at most 12 characters and writes no terminator, so the reader has to bound the text
    // itself. An index outside the list throws from at().
    l.GetDevSerialNumber = [](char* b, int i) {
        const std::string& s = S().devices.at(static_cast<size_t>(i)).serial;
        std::memcpy(b, s.data(), s.size() < 12 ? s.size() : 12);
        return 0;
    };
    l.Try_Check_Device = [](uint16_t, uint16_t, uint8_t*, uint32_t*) { Log("Try"); return 0; };
    l.Check_Device = [](uint16_t, uint16_t, Analyzer_HardWare_Data_Struct* hw, Analyzer_HardWare_Function*) {
        Log(Tag("Check"));
        // A failed check returns before the record is touched, so it gets no arrays to write to.
        if (S().checkResult != 0)
            return S().checkResult;
        hw->ChannelTriggerState = S().trigger;
        hw->TriggerLevel = S().levels;
        hw->ChannelFilterState = S().filter;
        return 0;
    };
    l.Start_Config_OutSide_Device = [](Analyzer_HardWare_Data_Struct* hw) {
        Log(Tag("Config"));
        // Kept at the moment of the call, so a test sees the value sent even if the record changes
        // afterwards.
        S().positionAtSend = hw->TriggerPosition;
        return S().configResult;
    };
    l.SetWorkDevice = [](int i) { S().current = i; Log("Select(" + std::to_string(i) + ")"); return 0; };
    l.Set_HardWare_All_Control_Parameter = [](Analyzer_HardWare_Data_Struct* hw) {
        Log(Tag("Param"));
        // All words are joined by OR: the result is 0 only if every one of them was 0.
        S().wordsAtSend = 0;
        for (int w : hw->StatusWords)
            S().wordsAtSend |= w;
        return S().paramResult;
    };
    l.Analyzer_Reset = [](Analyzer_HardWare_Data_Struct*) { Log(Tag("Reset")); return 0; };
    l.Analyzer_Start_Work = [](Analyzer_HardWare_Data_Struct*) {
        Log(Tag("Start"));
        return Cur() ? Cur()->startResult : -1;
    };
    l.Analyzer_Stop_Work = [](Analyzer_HardWare_Data_Struct*) { Log(Tag("Stop")); return 0; };
    l.Check_Device_Busy = [](Analyzer_HardWare_Data_Struct*) {
        Log(Tag("Busy"));
        return Cur() ? Cur()->busyResult : -1;
    };
    l.Read_RAM_Data = [](Analyzer_HardWare_Data_Struct* hw) {
        Log(Tag("Read"));
        Device* d = Cur();
        // A failed read leaves the record as it was, with the image and addresses of an earlier
        // read.
        if (!d || d->readResult != 0)
            return d ? d->readResult : -1;
        hw->RamImage = d->ram.data();
        hw->TriggerNowAddress = d->nowAddress;
        hw->Triggered = d->triggered;
        return 0;
    };
    l.Read_Device_Status_Flag = [](Analyzer_HardWare_Data_Struct* hw) {
        Log(Tag("Status"));
        Device* d = Cur();
        if (!d)
            return -1;
        // The flag is written even when the status result reports a failure.
        hw->Running = d->running;
        return d->statusResult;
    };
    return l;
}

// Fresh state with n attached units of the known model.
inline void Reset(int n)
{
    // Assigning keeps the same object, so array pointers lent to a record stay valid and now see
    // zeros.
    S() = State();
    for (int i = 0; i < n; ++i) {
        Device d;
        // Numbers start at 1: device 0 gets SN0000000001. The text has 12 characters for up to
        // nine units.
        d.serial = "SN000000000" + std::to_string(i + 1);
        S().devices.push_back(d);
    }
}

// Compares whole entries, so calls logged with an index need it in the text: "Param(0)", but plain
// "Try".
inline int Count(const std::string& call)
{
    int n = 0;
    for (const std::string& c : S().calls)
        n += c == call;
    return n;
}

} // namespace fakehw
