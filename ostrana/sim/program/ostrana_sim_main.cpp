// ostrana-sim: the simulated oscilloscope box on 127.0.0.1 (and, with --serial, on a
// pseudo-terminal as the USB serial bridge). It prints where it listens, appends its
// resources to a VISA remap file when asked, and runs until its standard input closes or it
// is told to stop; with --transcript it writes every byte received to that file at the end.
//
//   ostrana-sim [--command-port N] [--curve-port N] [--remap FILE] [--ip A.B.C.D]
//               [--model TEXT] [--version TEXT] [--serial-number TEXT] [--options N]
//               [--used] [--wifi] [--serial] [--transcript FILE]
//               [--discovery-port N] [--identifier TEXT]
// With --discovery-port it also answers the discovery and IP set-up datagrams there (UDP on
// 127.0.0.1; the box's address is the --ip one until an IP set-up changes it).
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "platform/visa_io.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fstream>
#include <string>

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

int Usage()
{
    std::fprintf(stderr,
                 "usage: ostrana-sim [--command-port N] [--curve-port N] [--remap FILE] [--ip A.B.C.D]\n"
                 "                   [--model TEXT] [--version TEXT] [--serial-number TEXT] [--options N]\n"
                 "                   [--used] [--wifi] [--serial] [--transcript FILE]\n"
                 "                   [--discovery-port N] [--identifier TEXT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Replies carry numbers with "." whatever the desktop's locale (the C library's own
    // default, kept explicit for any library that applies the environment's locale).
    std::setlocale(LC_NUMERIC, "C");
    ostranasim::InstrumentSettings s;
    int commandPort = 0, curvePort = 0;
    int discoveryPort = -1;
    std::string remap, transcript, ip = "127.0.0.1", identifier;
    bool serial = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--used")
            s.used = true;
        else if (a == "--wifi")
            s.wifiActive = true;
        else if (a == "--serial")
            serial = true;
        else if (!(v = value()))
            return Usage();
        else if (a == "--command-port")
            commandPort = std::atoi(v);
        else if (a == "--curve-port")
            curvePort = std::atoi(v);
        else if (a == "--remap")
            remap = v;
        else if (a == "--ip")
            ip = v;
        else if (a == "--model")
            s.model = v;
        else if (a == "--version")
            s.version = v;
        else if (a == "--serial-number")
            s.serial = v;
        else if (a == "--options")
            s.options = int(std::strtol(v, nullptr, 0));
        else if (a == "--discovery-port")
            discoveryPort = std::atoi(v);
        else if (a == "--identifier")
            identifier = v;
        else if (a == "--transcript")
            transcript = v;
        else
            return Usage();
    }
    if (commandPort < 0 || commandPort > 65535 || curvePort < 0 || curvePort > 65535 || discoveryPort > 65535)
        return Usage();

    ostranasim::COstranaSim sim(s);
    if (!sim.Start(commandPort, curvePort)) {
        std::fprintf(stderr, "ostrana-sim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    ostranasim::CSerialBridge bridge(sim.Instrument());
    if (serial && !bridge.Start()) {
        std::fprintf(stderr, "ostrana-sim: no pseudo-terminal\n");
        return 1;
    }
    ostranasim::CDiscoveryResponder discovery(sim.Instrument());
    discovery.SetAddress(ip);
    if (!identifier.empty())
        discovery.SetIdentifier(identifier);
    if (discoveryPort >= 0 && !discovery.Start(discoveryPort)) {
        std::fprintf(stderr, "ostrana-sim: cannot bind UDP port %d on 127.0.0.1\n", discoveryPort);
        return 1;
    }
    std::printf("command 127.0.0.1:%d\ncurve 127.0.0.1:%d\n", sim.CommandPort().Port(), sim.CurvePort().Port());
    if (discoveryPort >= 0)
        std::printf("discovery 127.0.0.1:%d\n", discovery.Port());
    if (serial)
        std::printf("serial %s\n", bridge.Device().c_str());
    std::fflush(stdout);
    if (!remap.empty()) {
        // The program's own resources, by the instrument address it is given.
        auto entry = [](std::string pattern, std::string host, int port, std::string device) {
            plat::visa::RemapEntry e;
            e.pattern = std::move(pattern);
            e.host = std::move(host);
            e.port = port;
            e.device = std::move(device);
            return e;
        };
        plat::visa::AppendRemapEntry(remap, entry("TCPIP0::" + ip + "::23::SOCKET", "127.0.0.1", sim.CommandPort().Port(), ""));
        plat::visa::AppendRemapEntry(remap, entry("TCPIP0::" + ip + "::80::SOCKET", "127.0.0.1", sim.CurvePort().Port(), ""));
        if (serial)
            plat::visa::AppendRemapEntry(remap, entry("ASRL1::INSTR", "", 0, bridge.Device()));
    }

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    while (!g_stop) {
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 100) == 1) {
            char c;
            if (::read(0, &c, 1) <= 0)
                break;  // standard input closed
        }
    }
    discovery.Stop();
    bridge.Stop();
    sim.Stop();
    if (!transcript.empty())
        std::ofstream(transcript, std::ios::binary) << sim.Instrument().Transcript();
    return 0;
}
