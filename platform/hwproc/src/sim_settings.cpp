// Reading the simulation settings from a small file and the environment.
#include "sim_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hwproc {
namespace {

// Turns "key = value" text and environment variables into simulation settings. The loader starts
// from the defaults, applies the file named by one variable, then the variables for single keys,
// so the environment overrides the file; failure lists add up instead. Both sources pass through
// the same per-key routine, which checks the range before it stores a value. A bad entry is
// reported on stderr and skipped, so loading still returns usable settings.
struct OpName {
    SimOp op;
    const char *name;
};
constexpr OpName kOpNames[] = {
    {SimOp::Check, "check"}, {SimOp::Config, "config"}, {SimOp::Param, "param"},
    {SimOp::Reset, "reset"}, {SimOp::Start, "start"},   {SimOp::Stop, "stop"},
    {SimOp::Busy, "busy"},   {SimOp::Status, "status"}, {SimOp::Read, "read"},
};
// Not an operation of its own, so it stays out of kOpNames and ParseFailure tests for it before
// the table.
constexpr const char *kLostName = "lost";

// Environment variable per setting key.
struct EnvKey {
    const char *variable;
    const char *key;
};
constexpr EnvKey kEnvKeys[] = {
    {"VELMORA_SIM_UNITS", "units"},
    {"VELMORA_SIM_SEED", "seed"},
    {"VELMORA_SIM_FAST_FORWARD", "fast_forward"},
    {"VELMORA_SIM_POLL_US", "poll_us"},
    {"VELMORA_SIM_FAIL", "fail"},
    {"VELMORA_SIM_TRIGGER_MODULE", "trigger_module"},
};
constexpr const char *kConfigVariable = "VELMORA_SIM_CONFIG";

std::string Trim(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Text of blanks only must return here, since substr throws when its start is npos.
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool ParseInt(const std::string &text, long long lo, long long hi, long long *out)
{
    const std::string t = Trim(text);
    // strtoll would turn empty text into 0 with nothing left over, and it would pass as a number.
    if (t.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char *end = nullptr;
    // Base 0 lets the prefix decide: 0x10 is 16, and 010 is octal and gives 8. Leftover text as in
    // "12ab" is refused by the *end test.
    const long long v = std::strtoll(t.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool ParseUnsigned64(const std::string &text, uint64_t *out)
{
    const std::string t = Trim(text);
    // strtoull accepts a minus sign and wraps, so "-1" would become the largest 64-bit value.
    if (t.empty() || t[0] == '-')
        return false;
    errno = 0;
    char *end = nullptr;
    const unsigned long long v = std::strtoull(t.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return false;
    *out = v;
    return true;
}

// One item of a failure list: op[@device]:code.
bool ParseFailure(const std::string &item, SimFailure *f, std::string *error)
{
    // For "read@0:-5" the last colon splits off the code -5, then the '@' splits "read@0" into the
    // operation and device 0. Without '@' the device stays -1.
    const size_t colon = item.rfind(':');
    if (colon == std::string::npos) {
        *error = "failure \"" + item + "\" has no code (op:code)";
        return false;
    }
    std::string op = Trim(item.substr(0, colon));
    long long device = -1;
    const size_t at = op.find('@');
    if (at != std::string::npos) {
        if (!ParseInt(op.substr(at + 1), 0, kMaxUnits - 1, &device)) {
            *error = "failure \"" + item + "\" names no device 0.." + std::to_string(kMaxUnits - 1);
            return false;
        }
        op = Trim(op.substr(0, at));
    }
    long long code = 0;
    if (!ParseInt(item.substr(colon + 1), INT32_MIN, INT32_MAX, &code)) {
        *error = "failure \"" + item + "\" has no whole-number code";
        return false;
    }
    f->deviceIndex = int(device);
    f->code = int(code);
    // Here the code is a poll number and f->op keeps its default, so readers of the entry must
    // look at f->lost first.
    if (op == kLostName) {
        if (code < 1) {
            *error = "loss \"" + item + "\" needs a poll number from 1";
            return false;
        }
        f->lost = true;
        return true;
    }
    for (const OpName &n : kOpNames) {
        if (op == n.name) {
            f->op = n.op;
            return true;
        }
    }
    *error = "failure \"" + item + "\" names no operation";
    return false;
}

} // namespace

const char *SimOpName(SimOp op)
{
    for (const OpName &n : kOpNames)
        if (n.op == op)
            return n.name;
    return "";
}

// `error` must not be null here, unlike in ApplySettingsText, which passes its own string. A
// refused value leaves `s` as it was.
bool ApplySetting(const std::string &rawKey, const std::string &value, SimSettings &s, std::string *error)
{
    const std::string key = Trim(rawKey);
    long long v = 0;
    if (key == "units") {
        if (!ParseInt(value, 0, kMaxUnits, &v)) {
            *error = "units must be 0 to " + std::to_string(kMaxUnits);
            return false;
        }
        s.units = int(v);
    } else if (key == "seed") {
        if (!ParseUnsigned64(value, &s.seed)) {
            *error = "seed must be a whole number";
            return false;
        }
    } else if (key == "fast_forward") {
        if (!ParseInt(value, 1, UINT32_MAX, &v)) {
            *error = "fast_forward must be a whole number from 1";
            return false;
        }
        s.fastForward = uint32_t(v);
    } else if (key == "poll_us") {
        if (!ParseInt(value, 0, 1000000, &v)) {
            *error = "poll_us must be 0 to 1000000";
            return false;
        }
        s.pollSleepUs = uint32_t(v);
    } else if (key == "trigger_module") {
        if (!ParseInt(value, 0, 1, &v)) {
            *error = "trigger_module must be 0 or 1";
            return false;
        }
        s.triggerModule = v != 0;
    } else if (key == "fail") {
        // Items are gathered apart and added only when all of them parse: "read:1,bogus:2" adds
        // nothing. They are appended, so a second "fail" line or the environment extends the list
        // and does not replace it.
        std::vector<SimFailure> list;
        std::stringstream items(value);
        std::string item;
        while (std::getline(items, item, ',')) {
            // Lets a trailing or doubled comma pass.
            if (Trim(item).empty())
                continue;
            SimFailure f;
            if (!ParseFailure(Trim(item), &f, error))
                return false;
            list.push_back(f);
        }
        s.failures.insert(s.failures.end(), list.begin(), list.end());
    } else {
        *error = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

// Goes on after a bad line, so false means that some lines were skipped, not that `s` is
// unchanged. Only the first error is reported, and `error` may be null.
bool ApplySettingsText(const std::string &text, SimSettings &s, std::string *error)
{
    std::stringstream lines(text);
    std::string line;
    bool ok = true;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are dropped, so the number in the message matches
        // the file.
        ++number;
        // A '#' starts a comment anywhere in the line, so a value cannot contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        if (Trim(line).empty())
            continue;
        const size_t eq = line.find('=');
        std::string message;
        if (eq == std::string::npos)
            message = "no \"key = value\"";
        else if (ApplySetting(line.substr(0, eq), line.substr(eq + 1), s, &message))
            continue;
        if (ok && error)
            *error = "line " + std::to_string(number) + ": " + message;
        ok = false;
    }
    return ok;
}

SimSettings LoadSettings()
{
    SimSettings s;
    // A variable set to an empty string counts as unset here.
    if (const char *path = std::getenv(kConfigVariable); path && *path) {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "hwproc: cannot read the simulation settings file %s\n", path);
        } else {
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            if (!ApplySettingsText(text.str(), s, &error))
                std::fprintf(stderr, "hwproc: %s: %s (skipped)\n", path, error.c_str());
        }
    }
    // Must follow the file so that a variable wins over the same key there. A variable that is set
    // but empty is still applied: for "units" that is reported as an error, for "fail" it adds
    // nothing.
    for (const EnvKey &e : kEnvKeys) {
        const char *value = std::getenv(e.variable);
        if (!value)
            continue;
        std::string error;
        if (!ApplySetting(e.key, value, s, &error))
            std::fprintf(stderr, "hwproc: %s: %s (skipped)\n", e.variable, error.c_str());
    }
    return s;
}

} // namespace hwproc
