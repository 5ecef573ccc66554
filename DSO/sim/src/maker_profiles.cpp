#include "dso_sim.h"

namespace dsosim {

namespace {

const std::vector<MakerProfile>& Profiles()
{
    static const std::vector<MakerProfile> profiles = {
        {"tektronix", "USB0::0x0699::0x0363::C100001::INSTR",
         {{"*IDN?", "TEKTRONIX,TDS 1002,C100001,CF:91.1CT FV:v22.01"},
          {"HORizontal:MAIn:SCAle?", "5.0E-4"},
          {"TRIGger:MAIn:LEVel?", "1.2E0"}}},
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

std::vector<std::string> ProfileNames()
{
    std::vector<std::string> names;
    for (const MakerProfile& p : Profiles())
        names.push_back(p.maker);
    return names;
}

} // namespace dsosim
