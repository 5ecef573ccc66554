// dso-sim: simulated oscilloscopes on loopback ports until stopped (Ctrl+C).
//   dso-sim --remap FILE [--maker NAME]... [--port N] [--tessaro IDENTITY]...
// Each maker's instrument gets a port of its own (from N upwards, or free high ports); its
// resource goes into the VISA remap FILE, so a program with VISA_REMAP=FILE reaches it (the
// instruments are dsosim::RunProfiles: the Tektronix over USB and TCP/IP alike). The
// scopes on TCP/IP answer as LAN instruments as well: a port mapper of their own and the core
// channel on free high ports, the port mapper written into the remap line after the raw
// socket ("TCPIP::127.0.0.1::INSTR = 127.0.0.1:N, portmapper 127.0.0.1:M").
// A Tessaro scope answers on a pseudo-terminal whose path is printed ("tessaro = PATH") and
// written into the remap FILE as a serial resource ("ASRL1::INSTR = PATH");
// its identity reply chooses the dialect ("TESSARO,WQX-3102,TS0001,2.1" or another model).
#include "dso_sim.h"
#include "tessaro_sim.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    // Replies carry numbers with "." whatever the desktop's locale (the C library's own
    // default, kept explicit for any library that applies the environment's locale).
    std::setlocale(LC_NUMERIC, "C");
    std::string remap;
    std::vector<std::string> makers;
    std::vector<std::string> tessaros;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--remap" && i + 1 < argc)
            remap = argv[++i];
        else if (a == "--maker" && i + 1 < argc)
            makers.push_back(argv[++i]);
        else if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--tessaro" && i + 1 < argc)
            tessaros.push_back(argv[++i]);
        else {
            std::fprintf(stderr, "usage: dso-sim --remap FILE [--maker NAME]... [--port N] [--tessaro IDENTITY]...\n");
            return 2;
        }
    }
    const std::vector<dsosim::MakerProfile> profiles = dsosim::RunProfiles(makers);
    if (profiles.empty()) {
        std::fprintf(stderr, "dso-sim: unknown maker\n");
        return 2;
    }
    std::vector<std::unique_ptr<dsosim::CDsoSim>> sims;
    for (const dsosim::MakerProfile& p : profiles) {
        auto sim = std::make_unique<dsosim::CDsoSim>(p);
        const bool lan = dsosim::IsLan(p);
        if (!sim->Start(port ? port++ : 0) || (lan && !sim->StartLan())) {
            std::fprintf(stderr, "dso-sim: cannot listen for %s\n", p.maker.c_str());
            return 1;
        }
        if (!remap.empty() && !sim->WriteRemap(remap)) {
            std::fprintf(stderr, "dso-sim: cannot write %s\n", remap.c_str());
            return 1;
        }
        if (lan)
            std::printf("%s = 127.0.0.1:%d, portmapper 127.0.0.1:%d\n", sim->Resource().c_str(), sim->Port(),
                        sim->PortMapperPort());
        else
            std::printf("%s = 127.0.0.1:%d\n", sim->Resource().c_str(), sim->Port());
        sims.push_back(std::move(sim));
    }
    std::vector<std::unique_ptr<dsosim::CTessaroSim>> serial;
    for (const std::string& identity : tessaros) {
        auto sim = std::make_unique<dsosim::CTessaroSim>(identity);
        // Something to see: a sine of two divisions on channel 1, one division on channel 2.
        const int points = sim->IsWqx3() ? 25000 : 4000;
        sim->SetMemory(1, dsosim::SineCounts(points, 1000, 50));
        sim->SetMemory(2, dsosim::SineCounts(points, 500, 25));
        if (!sim->Start()) {
            std::fprintf(stderr, "dso-sim: no pseudo-terminal for %s\n", identity.c_str());
            return 1;
        }
        if (!remap.empty()) {
            // The serial resource names the pseudo-terminal: the Tessaro driver finds it there.
            std::ofstream f(remap, std::ios::app);
            f << "ASRL" << serial.size() + 1 << "::INSTR = " << sim->PortPath() << '\n';
            if (!f) {
                std::fprintf(stderr, "dso-sim: cannot write %s\n", remap.c_str());
                return 1;
            }
        }
        std::printf("tessaro = %s\n", sim->PortPath().c_str());
        serial.push_back(std::move(sim));
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop)
        pause();
    return 0;
}
