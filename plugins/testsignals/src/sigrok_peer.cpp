// Running sigrok-cli as a peer decoder.
#include "testsignals/sigrok_peer.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "platform/c_number.h"

// Runs sigrok-cli on a capture and compares its rows with our own. StartPeerCheck settles whether
// a run is possible and prepares the work directory. WritePeerCapture then puts the trace in a
// file, RunSigrokDecoder starts the program on it through RunCapture and has ParsePeerRows split
// the output, and ComparePeerRows prints the outcome. Writing and running must be given the same
// format and trace, because a raw file does not say its own rate or channel count.
extern char** environ;

namespace testsignals {

namespace {

// Runs argv (no shell) and collects its standard output; the exit status,
// 128 + the signal for a program ended by a signal, or -1.
int RunCapture(const std::vector<std::string>& args, std::string& out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Error messages are dropped, so that out receives only what the program writes to standard
    // output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which must stay alive until the spawn call returns.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write end before reading; while it is open, read would never
    // report the end of the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[65536];
    ssize_t n;
    // All output is read before waitpid: a child that fills the pipe blocks until someone reads,
    // and waiting for it first would hang both.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool SigrokCliFound()
{
    std::string out;
    return RunCapture({"sigrok-cli", "--version"}, out) == 0;
}

int StartPeerCheck(int argc, char** argv, std::string& workDir)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKDIR\n", argc > 0 ? argv[0] : "peer-check");
        return 2;
    }
    // Checked before the directory is created, so a skipped run leaves nothing behind.
    if (!SigrokCliFound()) {
        std::printf("sigrok-cli is not installed: skipped\n");
        return kPeerSkipped;
    }
    workDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(workDir, ec);
    return 0;
}

bool WritePeerCapture(const SignalTrace& trace, const std::string& path, PeerFormat format)
{
    if (format == PeerFormat::Vcd) {
        const double ns = 1e9 / trace.sampleRate;
        // VCD is written only when a sample lasts a whole number of nanoseconds: 1 MHz gives 1000
        // and passes, 24 MHz gives 41.67 and is refused. The negated comparison also refuses a
        // rate that is not a number.
        if (!(trace.sampleRate > 0) || std::fabs(ns - std::round(ns)) > 1e-9)
            return false;
        return WriteVcd(trace, path);
    }
    // One byte per sample has room for eight channels.
    if (trace.channels.size() > 8)
        return false;
    const std::vector<uint8_t> raw = RawSamples(trace, 1);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    return static_cast<bool>(out);
}

bool RunSigrokDecoder(const std::string& capturePath, PeerFormat format, const SignalTrace& trace,
                      const std::string& decoder, const std::string& annotations, std::vector<PeerRow>& rows,
                      std::string* error)
{
    std::vector<std::string> args = {"sigrok-cli"};
    if (format == PeerFormat::Vcd) {
        args.insert(args.end(), {"-I", "vcd"});
    } else {
        char inputFormat[128];
        plat::SnprintfC(inputFormat, sizeof inputFormat, "binary:numchannels=%zu:samplerate=%.0f", trace.channels.size(),
                      trace.sampleRate);
        args.insert(args.end(), {"-I", inputFormat});
    }
    // The sample number option puts the start-end prefix on each row, without which ParsePeerRows
    // would drop it.
    args.insert(args.end(), {"-i", capturePath, "-P", decoder, "--protocol-decoder-samplenum"});
    if (!annotations.empty())
        args.insert(args.end(), {"-A", annotations});
    std::string out;
    const int rc = RunCapture(args, out);
    // The rows it wrote are kept even when it fails, for a caller that knows a failure of its own.
    rows = ParsePeerRows(out);
    if (rc != 0) {
        if (error)
            *error = rc < 0 ? "sigrok-cli could not be run" : "sigrok-cli ended with " + std::to_string(rc);
        return false;
    }
    return true;
}

bool ComparePeerRows(const std::string& label, const std::vector<PeerCell>& ours, const std::vector<PeerCell>& theirs)
{
    if (ours == theirs) {
        std::printf("%s and sigrok-cli agree on %zu rows\n", label.c_str(), ours.size());
        return true;
    }
    std::fprintf(stderr, "%s: %zu rows, sigrok-cli %zu rows\n", label.c_str(), ours.size(), theirs.size());
    int shown = 0;
    // Rows are compared by index, so one row absent on either side shifts the later ones against
    // each other; the limit keeps the listing to 11 differences. The side that has run out prints
    // 0 and a dash.
    for (size_t i = 0; (i < ours.size() || i < theirs.size()) && shown <= 10; ++i) {
        if (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
            continue;
        std::fprintf(stderr, "  row %zu: ours %llu %s / theirs %llu %s\n", i,
                     i < ours.size() ? static_cast<unsigned long long>(ours[i].first) : 0ull,
                     i < ours.size() ? ours[i].second.c_str() : "-",
                     i < theirs.size() ? static_cast<unsigned long long>(theirs[i].first) : 0ull,
                     i < theirs.size() ? theirs[i].second.c_str() : "-");
        ++shown;
    }
    return false;
}

// Keeps lines of the form "10-20 uart-1: 41", here start 10, end 20, decoder uart-1 and text 41,
// and skips other lines.
std::vector<PeerRow> ParsePeerRows(const std::string& text)
{
    std::vector<PeerRow> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        PeerRow r;
        char* end = nullptr;
        r.start = std::strtoull(line.c_str(), &end, 10);
        // With no digits to read, strtoull leaves end at the start of the line, which tells a
        // missing number from a real 0.
        if (end == line.c_str() || *end != '-')
            continue;
        const char* p = end + 1;
        r.end = std::strtoull(p, &end, 10);
        if (end == p || *end != ' ')
            continue;
        const std::string rest(end + 1);
        // The first ": " divides the line, so the text may contain another one.
        const size_t colon = rest.find(": ");
        if (colon == std::string::npos || colon == 0)
            continue;
        r.decoder = rest.substr(0, colon);
        r.text = rest.substr(colon + 2);
        rows.push_back(r);
    }
    return rows;
}

} // namespace testsignals
