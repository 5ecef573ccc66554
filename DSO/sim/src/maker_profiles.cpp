#include "dso_sim.h"

namespace dsosim {

namespace {

const std::vector<MakerProfile>& Profiles()
{
    static const std::vector<MakerProfile> profiles = {
        {"tektronix", "USB0::0x0699::0x0363::C100001::INSTR",
         {{"*IDN?", "TEKTRONIX,TDS 1002,C100001,CF:91.1CT FV:v22.01"},
          {"HORizontal:MAIn:SCAle?", "5.0E-4"},
          {"TRIGger:MAIn:LEVel?", "1.2E0"},
          {"TRIGger:MAIn:TYPe?", "EDGE"},
          {"HORizontal:MAIn:POSition?", "0.0E0"},
          {"HORizontal:DELAY:TIME?", "0.0E0"},
          {"DATa:STARt?", "1"},
          {"DATa:STOP?", "3"},
          {"CH1:SCAle?", "1.0E0"},
          {"CH1:POSition?", "0.0E0"},
          {"CURV?", "25,-25,0"}}},
        {"agilent", "GPIB0::7::INSTR",
         {{"*IDN?", "AGILENT TECHNOLOGIES,DSO6012A,MY00000007,05.10"},
          {":TIMebase:SCALe?", "1.0E-3"}}},
        {"bkprecision", "USB0::0xF4EC::0xEE3A::BK000001::INSTR",
         {{"*IDN?", "BK;2542;BK000001;1.0;"}}},
        {"rigol", "USB0::0x1AB1::0x0588::DS1A000001::INSTR",
         {{"*IDN?", "RIGOL TECHNOLOGIES,DS1052E,DS1A000001,00.04.02"},
          {":TIMebase:SCALe?", "1.000e-03"}}},
    };
    return profiles;
}

} // namespace

MakerProfile Profile(const std::string& maker)
{
    for (const MakerProfile& p : Profiles())
        if (p.maker == maker)
            return p;
    MakerProfile none;
    none.maker = maker;
    return none;
}

MakerProfile TektronixModel(const std::string& model)
{
    MakerProfile p = Profile("tektronix");
    p.replies["*IDN?"] = "TEKTRONIX," + model + ",C100001,CF:91.1CT FV:v22.01";
    if (model.find("TDS6") != std::string::npos) {
        // These models answer with the header in front of the value.
        for (auto& [command, reply] : p.replies)
            if (command != "*IDN?" && command != "CURV?")
                reply = ":" + command.substr(0, command.size() - 1) + " " + reply;
        p.replies["TRIGger:A:TYPe?"] = ":TRIGGER:A:TYPE EDGE";
        p.replies["HORizontal:MAIn:POSition?"] = ":HORIZONTAL:MAIN:POSITION 50.0";
    }
    return p;
}

std::vector<std::string> ProfileNames()
{
    std::vector<std::string> names;
    for (const MakerProfile& p : Profiles())
        names.push_back(p.maker);
    return names;
}

} // namespace dsosim
