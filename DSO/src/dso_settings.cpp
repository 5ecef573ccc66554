/*
 * Keeps the single settings record and the helpers that read the ini file, pick message texts and
 * convert values. The record is built on first use and handed out by reference, so callers share
 * one object until ResetSettings replaces it. Ini lookups go from model to section name to key,
 * with a default when the key is missing. Messages sit in their own mutex-guarded table; the
 * language selects the text, and the box is shown by the host when it exports a hook, otherwise by
 * the module.
 */
#include "dso_settings.h"

#include "busmodule/bus_module.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/c_number.h"

namespace dso {

namespace {

// The module's messages; the Chinese texts are not given, so English stands for them.
const plat::StringEntry kMessages[] = {
    {kMsgRuntimeFailed, "The Runtime Enviroment  is failed to innitialize, please check whether the driver of the "
                        "oscilloscope is installed successfully!", nullptr, nullptr, true},
    {kMsgScopeNotFound, "The ocilloscope can't be found, please check whether the connnection is right or not.",
     nullptr, nullptr, true},
    {kMsgUsbtmcFailed, "Failed to  open the USBTMC Device.", nullptr, nullptr, true},
    {kMsgIniMissing, "The Oscilloscope.ini can't be found.", nullptr, nullptr, true},
    {kMsgConnected, "The Connect is successful.", nullptr, nullptr, true},
    {kMsgModelIncorrect, "The current captured Model is incorrect, please click the Connect button or restart the "
                         "ocilloscope.", nullptr, nullptr, true},
    {kMsgConnect, "Connect", nullptr, nullptr, true},
    {kMsgDisconnect, "Disconnect", nullptr, nullptr, true},
};

struct MessageTable {
    std::mutex mutex;
    std::vector<plat::StringEntry> entries{std::begin(kMessages), std::end(kMessages)};
};
MessageTable& Messages()
{
    static MessageTable table;
    return table;
}

// Each entry covers three consecutive ids: its base for English, then Simplified and Traditional.
// Id 11 finds the entry with base 10 and, as its Simplified text is null, returns the English one.
// An unknown id gives an empty text. New base ids must lie at least three apart.
std::string MessageText(int id)
{
    MessageTable& table = Messages();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const plat::StringEntry& e : table.entries) {
        const int base = int(e.id);
        if (id < base || id > base + 2)
            continue;
        const char* t = id == base ? e.english : id == base + 1 ? e.simplified : e.traditional;
        return t && *t ? t : e.english;
    }
    return {};
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Returns the owning pointer, not the record, so that ResetSettings can put a new record in its
// place.
std::unique_ptr<CDsoSettings>& Record()
{
    static std::unique_ptr<CDsoSettings> record = std::make_unique<CDsoSettings>();
    return record;
}

} // namespace

void AddMessages(const plat::StringEntry* entries, size_t count)
{
    MessageTable& table = Messages();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (size_t i = 0; i < count; ++i) {
        bool known = false;
        // The table is searched afresh for each entry, so a repeated id inside the passed array is
        // dropped too.
        for (const plat::StringEntry& e : table.entries)
            known = known || e.id == entries[i].id;
        if (!known)
            table.entries.push_back(entries[i]);
    }
}

// The default is ten divisions: 5000 gives 50000. Below 5000 the duration is fixed at 25000, and
// the listed steps take 12.5 divisions, so 20000 gives 250000.
double CDsoDriver::GetRecordDurationWQX3(int64_t t)
{
    if (t < 5000)
        return 25000.0;
    switch (t) {
    case 20000: return 250000.0;
    case 200000: return 2500000.0;
    case 2000000: return 25000000.0;
    case 20000000: return 250000000.0;
    case 200000000: return 2500000000.0;
    default: return double(t * 10);
    }
}

CDsoSettings::CDsoSettings() = default;

std::string CDsoSettings::ProgramFolder() const
{
    if (!m_strProgramFolder.empty())
        return m_strProgramFolder;
    std::error_code ec;
    // The link names the running executable, so the folder does not depend on the working
    // directory; that serves only when the link cannot be read.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string CDsoSettings::LoadMessage(int id) const
{
    const int offset = m_nLanguage == 1 ? 1 : m_nLanguage == 2 ? 2 : 0;
    return MessageText(id + offset);
}

void CDsoSettings::ShowMessage(int id) const
{
    ShowText(LoadMessage(id));
}

void CDsoSettings::ShowText(const std::string& text, const std::string& caption) const
{
    const std::string& title = caption.empty() ? m_strCaption : caption;
    // In the host the box is the host's own; on its own the module shows it itself.
    const auto hook = reinterpret_cast<PlugInMessageHookFn>(dlsym(RTLD_DEFAULT, kPlugInMessageHook));
    if (hook)
        hook(text.c_str(), title.c_str(), plat::MB_OK | plat::MB_ICONWARNING);
    else
        plat::MessageBox(text, title, plat::MB_OK | plat::MB_ICONWARNING);
}

bool CDsoSettings::FindIniFile(const std::string& folder)
{
    // Stored before the check, so the path is set even when the result is false; GetPinCount can
    // then still read a file whose name differs only in letter case.
    m_strIniPath = folder + "/" + kIniFileName;
    // The name must be exactly this one, letter case included.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* e = readdir(dir))
        if (std::string(e->d_name) == kIniFileName) {
            found = true;
            break;
        }
    closedir(dir);
    return found;
}

// "ABC1234" becomes "ABC 1234", while "ABC 1234" and names of up to three characters stay as they
// are.
std::string CDsoSettings::SectionName(const std::string& model)
{
    if (model.size() > 3 && model[3] != ' ')
        return model.substr(0, 3) + " " + model.substr(3);
    return model;
}

bool CDsoSettings::LoadSamplingType(const std::string& model)
{
    if (!FindIniFile(ProgramFolder())) {
        m_bSamplingType = false;
        ShowMessage(kMsgIniMissing);
        return true;
    }
    std::string value;
    ReadIniValue(m_strIniPath, SectionName(model), "SamplingType", value);
    // Only a value beginning with 0 clears the flag. A missing section or key leaves value empty,
    // which sets it.
    m_bSamplingType = value.substr(0, 1) != "0";
    return true;
}

int CDsoSettings::GetPinCount() const
{
    // The stored path names the file; a name in other letter case is read all the same.
    std::string path = m_strIniPath;
    if (path.empty())
        path = ProgramFolder() + "/" + kIniFileName;
    std::string value;
    const std::string section = m_nBrand == kPicoScope ? m_strModel : SectionName(m_strModel);
    // A missing or empty value gives 2; otherwise only the first character counts, so "4" gives 4
    // and a non-digit gives 0.
    if (!ReadIniValue(path, section, "PinCount", value) || value.empty())
        return 2;
    const char c = value[0];
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
}

int CDsoSettings::StackingDelay() const
{
    switch (m_nBrand) {
    case kTessaro: return m_tessaroSettings.m_nStackingDelay;
    case kPicoScope: return m_picoSettings.m_nStackingDelay;
    case kAgilent: return m_agilentSettings.m_nStackingDelay;
    case kOwon: return m_owonSettings.m_nStackingDelay;
    case kLeCroy: return m_lecroySettings.m_nStackingDelay;
    case kRigol: return m_rigolSettings.m_nStackingDelay;
    case kBKPrecision: return m_bkSettings.m_nStackingDelay;
    default: return m_tektronixSettings.m_nStackingDelay;
    }
}

bool CDsoSettings::ParseSecondsToNs(const std::string& value, const std::string& unit, int64_t* out)
{
    if (unit != "S" && unit != "s")
        return false;
    const double ns = plat::StrtodC(value.c_str(), nullptr) * 1e9;
    // The bound lies just under the int64_t limit of about 9.22e18, since converting a larger or
    // non-finite double is undefined; such values become 0. "1.5" with "S" gives 1500000000.
    if (out)
        *out = std::isfinite(ns) && std::fabs(ns) < 9.2e18 ? int64_t(std::trunc(ns)) : 0;
    return true;
}

std::string CDsoSettings::FormatIPAddress(uint32_t a)
{
    if (!a)
        return {};
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF),
                  int(a & 0xFF));
    return text;
}

CDsoSettings& Oscilloscopeparamdata() { return *Record(); }

// Destroys the old record together with the drivers inside it, so references taken from it earlier
// become invalid.
void ResetSettings() { Record() = std::make_unique<CDsoSettings>(); }

bool ReadIniValue(const std::string& path, const std::string& section, const std::string& key, std::string& value)
{
    std::ifstream f(path);
    if (!f) {
        // Profile files are found whatever the letter case of their names.
        const std::filesystem::path p(path);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec))
            if (Lower(e.path().filename().string()) == Lower(p.filename().string())) {
                f.open(e.path());
                break;
            }
        if (!f)
            return false;
    }
    const std::string wantSection = Lower(section);
    const std::string wantKey = Lower(key);
    std::string line;
    bool inSection = false;
    while (std::getline(f, line)) {
        // Trimming also removes the carriage return of files with CR LF line ends.
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        // A header without a closing bracket matches no section, so the keys after it are skipped
        // until the next header.
        if (t.front() == '[') {
            const size_t close = t.find(']');
            inSection = close != std::string::npos && Lower(Trim(t.substr(1, close - 1))) == wantSection;
            continue;
        }
        // Splits at the first equals sign, so "Key = a=b" gives "a=b". The first match wins, and
        // an empty value still counts as found.
        const size_t eq = t.find('=');
        if (inSection && eq != std::string::npos && Lower(Trim(t.substr(0, eq))) == wantKey) {
            value = Trim(t.substr(eq + 1));
            return true;
        }
    }
    return false;
}

bool IsAgilentIOInstalled()
{
    std::error_code ec;
    return std::filesystem::is_regular_file(
        Oscilloscopeparamdata().ProgramFolder() + "/" + kAgilentVisaName + ".so", ec);
}

// Outside the NT family 4.10 gives 3, 4.90 gives 4 and anything else from major 4 up gives 2.
// Within it 4.x gives 5, 5.0 gives 6, 5.1 gives 7, and the rest, such as 6.1, gives 1.
int WindowsVersionCode(bool ntFamily, int major, int minor)
{
    if (!ntFamily) {
        if (major < 4)
            return 0;
        if (major == 4 && minor == 10)
            return 3;
        if (major == 4 && minor == 90)
            return 4;
        return 2;
    }
    if (major == 4)
        return 5;
    if (major == 5 && minor == 0)
        return 6;
    if (major == 5 && minor == 1)
        return 7;
    return 1;
}

int GetWindowsVersionCode() { return 1; }

} // namespace dso
