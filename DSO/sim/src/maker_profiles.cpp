/*
 * Builds the tables of canned queries and replies for simulated oscilloscopes of four makers.
 * Profiles holds the constant table, and Profile hands out a copy of one entry by name. The model,
 * sine and run variants change such copies, so the table keeps its values. The waveform functions
 * turn samples into the block replies stored in it, and RunProfiles picks the instruments of a
 * run.
 */
#include "dso_sim.h"

#include <cmath>
#include <cstdio>
#include "platform/c_number.h"

namespace dsosim {

namespace {

// 2000 points of a ramp from -1 V in steps of 1 mV.
std::vector<double> AgilentRamp()
{
    std::vector<double> v;
    for (int i = 0; i < 2000; ++i)
        v.push_back(-1.0 + 0.001 * i);
    return v;
}

// 4000 points of a triangle around the reference byte 128.
std::vector<unsigned char> BKTriangle()
{
    std::vector<unsigned char> p;
    for (int i = 0; i < 4000; ++i) {
        // One period is 200 points: k = 0 gives 78, k = 100 gives 178 and k = 199 gives 79, so the
        // wave stays within 50 counts of the reference.
        const int k = i % 200;
        p.push_back(static_cast<unsigned char>(78 + (k < 100 ? k : 200 - k)));
    }
    return p;
}

const std::vector<MakerProfile>& Profiles()
{
    // Built at the first call, then shared. Replies must agree: in the first entry DATa:STOP? says
    // 3 and CURV? holds three values.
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
          {"CURV?", "25,-25,0"}},
         ""},
        {"agilent", "GPIB0::7::INSTR",
         {{"*IDN?", "AGILENT TECHNOLOGIES,DSO6012A,MY00000007,05.10"},
          {"TIMebase:SCALe?", "1.00000E-03"},
          {":TIMebase:POSition?", "0.00000E+00"},
          {":TIMebase:REFerence?", "CENT"},
          {":TRIGger:Level?", "1.20000E+00"},
          {":TRIGger:MODE?", "EDGE"},
          {":TRIGger:SOURce?", "CHAN1"},
          {":TRIGger:PATTern?", "HLXX,CHAN1,POS"},
          {":TRIGger:EDGE:SLOPe?", "POS"},
          {":TRIGger:GLITch:POLarity?", "NEG"},
          {":CHANnel1:OFFSet?", "0.00000E+00"},
          {":CHANnel2:OFFSet?", "-5.00000E-01"},
          {":CHANnel1:SCAle?", "1.00000E+00"},
          {":CHANnel2:SCAle?", "5.00000E-01"},
          {":ACQuire:SRATe?", "2.00000E+09"},
          {":WAVeform:DATA?", AgilentWaveform(AgilentRamp())}},
         ""},
        {"bkprecision", "USB0::0xF4EC::0xEE3A::BK000001::INSTR",
         {{"*IDN?", "2542B;BK000001;V1.02"},
          {"TIMebase:SCALe?", "1.000000e-03"},
          {"TIMebase:POSition?", "0.000000e+00"},
          {"TRIGger:LEVel? CHANnel1", "1.00"},
          {"TRIGger:LEVel? CHANnel2", "1.00"},
          {"TRIGger:LEVel? EXT", "0.50"},
          {"TRIGger:LEVel? EXT5", "2.50"},
          {"TRIGger:LEVel? ACLine", "0.00"},
          {"TRIGger:LEVel? ALTernating", "0.00"},
          {"TRIGger:TYPE?", "EDGE"},
          {"CHANnel1:OFFSet?", "0.00"},
          {"CHANnel2:OFFSet?", "0.00"},
          {"CHANnel1:SCAle?", "1.000000e+00"},
          {"CHANnel2:SCAle?", "1.000000e+00"},
          {"CHANnel1:DISPlay?", "1"},
          {"CHANnel2:DISPlay?", "1"},
          {"WAVeform:DATA?", BKPrecisionWaveform(BKTriangle())},
          {"WAVeform:YREFerence?", "128"},
          {"WAVeform:YINCrement?", "0.04"},
          {"WAVeform:YORigin?", "0"}},
         ""},
        {"rigol", "USB0::0x1AB1::0x0588::DS1A000001::INSTR",
         {{"*IDN?", "RIGOL TECHNOLOGIES,DS1052E,DS1A000001,00.04.02"},
          {":TIMebase:SCALe?", "1.000e-03"}},
         ""},
    };
    return profiles;
}

} // namespace

MakerProfile Profile(const std::string& maker)
{
    for (const MakerProfile& p : Profiles())
        if (p.maker == maker)
            return p;
    // An unknown maker is no error here: the result carries the name alone, and RunProfiles
    // recognises it by its empty resource.
    MakerProfile none;
    none.maker = maker;
    return none;
}

MakerProfile TektronixModel(const std::string& model)
{
    MakerProfile p = Profile("tektronix");
    p.replies["*IDN?"] = "TEKTRONIX," + model + ",C100001,CF:91.1CT FV:v22.01";
    // Turns the reply "1.0E0" to "CH1:SCAle?" into ":CH1:SCAle 1.0E0"; the identity and the curve
    // stay bare.
    if (model.find("TDS6") != std::string::npos) {
        // These models answer with the header in front of the value.
        for (auto& [command, reply] : p.replies)
            if (command != "*IDN?" && command != "CURV?")
                reply = ":" + command.substr(0, command.size() - 1) + " " + reply;
        // Set after the loop, which would put a second header in front of these texts.
        p.replies["TRIGger:A:TYPe?"] = ":TRIGGER:A:TYPE EDGE";
        p.replies["HORizontal:MAIn:POSition?"] = ":HORIZONTAL:MAIN:POSITION 50.0";
    }
    return p;
}

MakerProfile TektronixSine(int points)
{
    MakerProfile p = Profile("tektronix");
    std::string text;
    for (int i = 0; i < points; ++i) {
        // The remainder makes the periods of 500 points repeat exactly. Rounding gives 0 at i = 0,
        // 75 at 125 and -75 at 375.
        const int v = static_cast<int>(std::lround(75.0 * std::sin(2.0 * M_PI * (i % 500) / 500.0)));
        text += (i ? "," : "") + std::to_string(v);
    }
    // Keeps the announced last point equal to the number of values in the curve.
    p.replies["DATa:STOP?"] = std::to_string(points);
    p.replies["CURV?"] = text;
    return p;
}

std::string DefiniteBlock(const std::string& bytes)
{
    const std::string length = std::to_string(bytes.size());
    // The digit after "#" counts the digits of the length: 5 bytes are preceded by "#15", 1200
    // bytes by "#41200".
    return "#" + std::to_string(length.size()) + length + bytes;
}

std::string AgilentWaveform(const std::vector<double>& volts)
{
    std::string text;
    for (size_t i = 0; i < volts.size(); ++i) {
        char value[32];
        plat::SnprintfC(value, sizeof value, "%s%.4E", i ? "," : "", volts[i]);
        text += value;
    }
    // The closing value counts in the length: 1.0 and -0.5 give "1.0000E+00,-5.0000E-01,9.9E+37",
    // 30 bytes, so the block starts with "#230".
    return DefiniteBlock(text + ",9.9E+37");
}

std::string BKPrecisionWaveform(const std::vector<unsigned char>& points)
{
    // The scope pads the length to eight digits: the points start at byte 10.
    char header[16];
    std::snprintf(header, sizeof header, "#8%08zu", points.size());
    // Built from a range, so zero bytes among the points are kept. 4000 points get "#800004000",
    // where DefiniteBlock would write "#44000".
    return header + std::string(points.begin(), points.end());
}

std::vector<MakerProfile> RunProfiles(const std::vector<std::string>& makers)
{
    std::vector<MakerProfile> out;
    // An empty list stands for the whole table. The conditional yields a temporary vector either
    // way, which the loop keeps alive.
    for (const std::string& m : makers.empty() ? ProfileNames() : makers) {
        if (m == "tektronix") {
            MakerProfile usb = TektronixSine(2500);
            usb.library = "visa32";
            out.push_back(usb);
            MakerProfile lan = TektronixSine(2500);
            lan.resource = "TCPIP::127.0.0.1::INSTR";
            out.push_back(lan);
            continue;
        }
        MakerProfile p = Profile(m);
        // One unknown name discards the whole run, including the entries already collected.
        if (p.resource.empty())
            return {};
        if (m == "bkprecision")
            p.library = "Visa32BK";
        else if (m == "rigol")
            p.resource = "TCPIP::127.0.0.2::INSTR";
        out.push_back(p);
    }
    return out;
}

std::vector<std::string> ProfileNames()
{
    std::vector<std::string> names;
    for (const MakerProfile& p : Profiles())
        names.push_back(p.maker);
    return names;
}

} // namespace dsosim
