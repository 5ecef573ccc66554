// The profile on QSettings: one INI file per root and application key, one
// group per section. Texts are kept one byte per character (Latin-1), so any
// byte string comes back unchanged; binary values are QByteArray values.
//
// QSettings formats and parses the text, but never writes the profile itself: it works on a
// copy in a folder of this process's own, and a write's text reaches the profile only once it
// has been read back whole (QSettings says nothing of a write the disk cut short), through the
// safe writer, which keeps the older file when it fails.
#include "platform/profile.h"

#include "platform/file.h"
#include "platform/safe_file.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace plat {

// A profile file's working copy, which the QSettings of every profile of that file share (as
// they share one file's cache): QSettings reads and writes it, the safe writer takes its text on.
struct ProfileWorkingCopy {
    std::string profile;  // the profile file
    std::string work;     // the working copy (named once its folder is there)
    // One write of the file at a time, taken after a profile's own lock.
    std::mutex mutex;
    // Guarded by mutex:
    std::string known;      // the profile file's bytes as last read or written ("" for none)
    bool seeded = false;    // the working copy holds known, or what was written into it since
    bool pending = false;   // the working copy holds a change the profile file has not taken
    long generation = 0;    // the working copy's made-up times, one per seed
    // Guarded by the lock of CWorkingCopies:
    int users = 0;
};

namespace {

bool InMemory(const std::string& folder)
{
    struct statfs fs {};
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

// The folder for the working copies (scratch files, best kept in memory): the user's runtime
// folder where it is in memory, else the system's shared memory folder, else the runtime
// folder, else the temporary folder.
std::string WorkingBase()
{
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    const bool runUsable = run && *run == '/' && ::lstat(run, &st) == 0 && S_ISDIR(st.st_mode) &&
                           st.st_uid == ::geteuid() && ::access(run, W_OK | X_OK) == 0;
    if (runUsable && InMemory(run))
        return run;
    const char* shared = "/dev/shm";
    if (::lstat(shared, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && ::access(shared, W_OK | X_OK) == 0 &&
        InMemory(shared))
        return shared;
    return runUsable ? std::string(run) : QDir::tempPath().toStdString();
}

// The working copies of this process, in a folder of its own (mode 0700) that goes with the
// last of them. Never destroyed: a profile may end during the program's exit.
class CWorkingCopies {
public:
    static CWorkingCopies& Instance()
    {
        static CWorkingCopies* copies = new CWorkingCopies;
        return *copies;
    }

    std::shared_ptr<ProfileWorkingCopy> Acquire(const std::string& profile)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::shared_ptr<ProfileWorkingCopy>& copy = m_copies[profile];
        if (!copy) {
            copy = std::make_shared<ProfileWorkingCopy>();
            copy->profile = profile;
        }
        ++copy->users;
        return copy;
    }

    void Release(const std::shared_ptr<ProfileWorkingCopy>& copy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--copy->users > 0)
            return;
        if (!copy->work.empty())
            ::unlink(copy->work.c_str());
        m_copies.erase(copy->profile);
        if (m_copies.empty() && !m_folder.empty()) {
            ::rmdir(m_folder.c_str());
            m_folder.clear();
        }
    }

    // Gives the copy its name once the folder is there (made again where it has gone); false
    // when there is no folder of this process's own.
    bool Place(ProfileWorkingCopy& copy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!EnsureFolderLocked())
            return false;
        if (copy.work.empty())
            copy.work = m_folder + "/" + std::to_string(++m_names) + ".ini";
        return true;
    }

    // A name no file in the folder has, for a look at a working copy.
    std::string CheckName()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!EnsureFolderLocked())
            return std::string();
        return m_folder + "/check-" + std::to_string(++m_names) + ".ini";
    }

private:
    bool EnsureFolderLocked()
    {
        if (m_folder.empty()) {
            std::string pattern = WorkingBase() + "/profile-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr)
                return false;
            m_folder = pattern;
            return true;
        }
        struct stat st {};
        if (::lstat(m_folder.c_str(), &st) != 0 &&
            (errno != ENOENT || ::mkdir(m_folder.c_str(), 0700) != 0 || ::lstat(m_folder.c_str(), &st) != 0))
            return false;
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    }

    std::mutex m_mutex;
    std::string m_folder;
    unsigned long m_names = 0;  // names are never given twice (QSettings keeps files it read in mind)
    std::map<std::string, std::shared_ptr<ProfileWorkingCopy>> m_copies;
};

std::string ReadBytes(const std::string& path, bool* read = nullptr)
{
    std::vector<uint8_t> bytes;
    const bool ok = ReadWholeFile(path, bytes);
    if (read)
        *read = ok;
    return ok ? std::string(bytes.begin(), bytes.end()) : std::string();
}

// Makes the working copy hold the profile file where it does not (the first time, or since the
// file was changed from outside, or the copy has gone); true when it holds the file or what was
// written into it since, reseeded set when it was made anew.
bool Seed(ProfileWorkingCopy& copy, bool& reseeded)
{
    reseeded = false;
    const std::string now = ReadBytes(copy.profile);
    if (!CWorkingCopies::Instance().Place(copy)) {
        copy.seeded = false;
        return false;
    }
    struct stat st {};
    const bool present = ::lstat(copy.work.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (copy.seeded && present && now == copy.known)
        return true;
    if (!WriteFileSafely(copy.work, now)) {
        copy.seeded = false;
        return false;
    }
    // A made-up time of its own: QSettings, which knows a file by its size and time, reads it
    // anew even where a write within the same millisecond left the same size.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(++copy.generation), 0}};
    ::utimensat(AT_FDCWD, copy.work.c_str(), times, 0);
    copy.known = now;
    copy.seeded = true;
    copy.pending = false;
    reseeded = true;
    return true;
}

// Section and key names: '/' and '\' would nest groups, so they are kept escaped.
QString EncodeName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        switch (c) {
        case '%': out += "%25"; break;
        case '/': out += "%2F"; break;
        case '\\': out += "%5C"; break;
        default: out += c; break;
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString KeyPath(const std::string& section, const std::string& key)
{
    return EncodeName(section) + QLatin1Char('/') + EncodeName(key);
}

// The stored path of a value: an existing section and key are found whatever their case (as the
// registry does), so "setting"/"scroll" and "Setting"/"Scroll" are one value. A value not yet
// stored keeps the case it is given.
QString ResolvePath(const QSettings& settings, const std::string& section, const std::string& key)
{
    const QString path = KeyPath(section, key);
    if (settings.contains(path))
        return path;
    const QStringList keys = settings.allKeys();
    for (const QString& stored : keys)
        if (stored.compare(path, Qt::CaseInsensitive) == 0)
            return stored;
    return path;
}

bool IsBinary(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray;
}

// The text of a non-binary value as it is stored (a list read from a hand-edited file is joined).
QString TextOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// The two hold the same values, as a reader of the profile sees them.
bool SameValues(const QSettings& a, const QSettings& b)
{
    QStringList keysA = a.allKeys();
    QStringList keysB = b.allKeys();
    keysA.sort();
    keysB.sort();
    if (keysA != keysB)
        return false;
    for (const QString& key : keysA) {
        const QVariant va = a.value(key);
        const QVariant vb = b.value(key);
        if (IsBinary(va) != IsBinary(vb))
            return false;
        if (IsBinary(va) ? va.toByteArray() != vb.toByteArray() : TextOf(va) != TextOf(vb))
            return false;
    }
    return true;
}

// The working copy's text, when it reads back as every value that settings holds; false when
// it does not (a write the disk cut short) or cannot be looked at.
bool ReadBackWhole(const std::string& work, const QSettings& settings, std::string& text)
{
    // A second name of the very file (no byte written): QSettings reads it as a file of its own.
    const std::string check = CWorkingCopies::Instance().CheckName();
    if (check.empty() || ::link(work.c_str(), check.c_str()) != 0)
        return false;
    bool read = false;
    text = ReadBytes(check, &read);
    bool same = false;
    if (read) {
        const QSettings back(QString::fromStdString(check), QSettings::IniFormat);
        same = SameValues(settings, back);
    }
    ::unlink(check.c_str());
    return same;
}

std::mutex g_defaultMutex;
std::shared_ptr<CProfile> g_default;
// The folder the process-wide profile was made for, when it was made for the default folder
// (empty when the profile was set from outside).
std::string g_defaultFolder;

}  // namespace

CProfile::CProfile(const std::string& root, const std::string& appKey, const std::string& configDir)
    : m_root(root), m_appKey(appKey)
{
    const std::string dir = configDir.empty() ? DefaultConfigDir() : configDir;
    const QString folder = QString::fromStdString(dir) + QLatin1Char('/') + QString::fromStdString(root);
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + QString::fromStdString(appKey) + QStringLiteral(".ini");
    m_path = file.toStdString();
    // Profiles of one file share its working copy, whatever the spelling of its path.
    m_copy = CWorkingCopies::Instance().Acquire(QFileInfo(file).absoluteFilePath().toStdString());
    bool seeded = false;
    {
        std::lock_guard<std::mutex> lock(m_copy->mutex);
        bool reseeded = false;
        seeded = Seed(*m_copy, reseeded);
    }
    // Without a working copy the file is read as it is; QSettings writes nothing it was not
    // given, and writes say false until a copy can be made.
    m_readOnly = !seeded;
    m_settings = std::make_unique<QSettings>(seeded ? QString::fromStdString(m_copy->work) : file, QSettings::IniFormat);
}

CProfile::~CProfile()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool pending = false;
        if (!m_readOnly) {
            std::lock_guard<std::mutex> copyLock(m_copy->mutex);
            pending = m_copy->pending;
        }
        // A change the file did not take is tried once more.
        if (pending)
            SyncLocked();
        m_settings.reset();
    }
    CWorkingCopies::Instance().Release(m_copy);
}

std::string CProfile::DefaultConfigDir()
{
    const char* env = std::getenv(kProfileDirEnv);
    if (env && *env)
        return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir.toStdString();
}

std::shared_ptr<CProfile> CProfile::Default()
{
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    // The default folder moved (VELMORA_CONFIG_DIR set anew): the profile of its root there.
    const std::string folder = DefaultConfigDir();
    if (g_default && !g_defaultFolder.empty() && g_defaultFolder != folder)
        g_default = std::make_shared<CProfile>(g_default->GetRoot(), g_default->GetAppKey());
    else if (!g_default)
        g_default = std::make_shared<CProfile>();
    else
        return g_default;
    g_defaultFolder = folder;
    return g_default;
}

void CProfile::SetDefault(std::shared_ptr<CProfile> profile)
{
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    g_default = std::move(profile);
    g_defaultFolder.clear();
}

void CProfile::SetRegistryKey(const std::string& root)
{
    auto profile = std::make_shared<CProfile>(root);
    std::lock_guard<std::mutex> lock(g_defaultMutex);
    g_default = std::move(profile);
    g_defaultFolder = DefaultConfigDir();
}

bool CProfile::UseWorkingCopyLocked()
{
    if (!m_readOnly)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_copy->mutex);
        bool reseeded = false;
        if (!Seed(*m_copy, reseeded))
            return false;
    }
    m_settings = std::make_unique<QSettings>(QString::fromStdString(m_copy->work), QSettings::IniFormat);
    m_readOnly = false;
    return true;
}

bool CProfile::ChangeLocked(const std::function<void(QSettings&)>& change)
{
    if (!UseWorkingCopyLocked())
        return false;
    std::lock_guard<std::mutex> lock(m_copy->mutex);
    bool reseeded = false;
    if (!Seed(*m_copy, reseeded))
        return false;
    // The file as changed from outside first, then the change on top of it.
    QSettings& workingCopy = *m_settings;
    if (reseeded)
        workingCopy.sync();
    if (change) {
        change(workingCopy);
        m_copy->pending = true;
    } else if (m_copy->pending) {
        // A change the file did not take (the copy may have been cut short): QSettings writes
        // only what it is given, so a value it holds, given again, has it write the copy anew.
        const QStringList keys = workingCopy.allKeys();
        if (!keys.isEmpty())
            workingCopy.setValue(keys.front(), workingCopy.value(keys.front()));
    }
    workingCopy.sync();
    std::string text;
    if (!ReadBackWhole(m_copy->work, *m_settings, text))
        return false;
    if (text != m_copy->known) {
        // A profile kept behind a link of the user's own (a folder of settings kept elsewhere)
        // is written where the link leads, as QSettings did.
        if (!WriteFileSafely(m_path, text, CSafeFile::kFollowOwnLink))
            return false;
        m_copy->known = text;
    }
    m_copy->pending = false;
    return true;
}

bool CProfile::SyncLocked()
{
    return ChangeLocked(nullptr);
}

int CProfile::GetInt(const std::string& section, const std::string& key, int def) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QVariant v = m_settings->value(ResolvePath(*m_settings, section, key));
    if (!v.isValid() || IsBinary(v))
        return def;
    bool ok = false;
    const qlonglong n = TextOf(v).trimmed().toLongLong(&ok);
    // A 32-bit value, read as signed or unsigned.
    if (!ok || n < -2147483648LL || n > 4294967295LL)
        return def;
    return static_cast<int>(static_cast<uint32_t>(n));
}

bool CProfile::WriteInt(const std::string& section, const std::string& key, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ChangeLocked([&](QSettings& copy) { copy.setValue(ResolvePath(copy, section, key), value); });
}

std::string CProfile::GetString(const std::string& section, const std::string& key, const std::string& def) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QVariant v = m_settings->value(ResolvePath(*m_settings, section, key));
    if (!v.isValid() || IsBinary(v))
        return def;
    const QString text = TextOf(v);
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text)
        out += static_cast<char>(c.unicode() <= 0xFF ? c.unicode() : '?');
    return out;
}

bool CProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString text = QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
    return ChangeLocked([&](QSettings& copy) { copy.setValue(ResolvePath(copy, section, key), text); });
}

bool CProfile::WriteBinary(const std::string& section, const std::string& key, const void* data, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty QByteArray would be stored as an invalid value; "@ByteArray()" keeps it a binary value.
    QByteArray bytes = n ? QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(n)) : QByteArray("");
    return ChangeLocked([&](QSettings& copy) { copy.setValue(ResolvePath(copy, section, key), bytes); });
}

ProfileQuery CProfile::QueryBinary(const std::string& section, const std::string& key, std::vector<uint8_t>& out,
                                   size_t maxSize) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QVariant v = m_settings->value(ResolvePath(*m_settings, section, key));
    if (!v.isValid())
        return ProfileQuery::missing;
    if (!IsBinary(v))
        return ProfileQuery::otherType;
    const QByteArray bytes = v.toByteArray();
    if (static_cast<size_t>(bytes.size()) > maxSize)
        return ProfileQuery::tooLarge;
    out.assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
               reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
    return ProfileQuery::ok;
}

bool CProfile::ValueExists(const std::string& section, const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings->contains(ResolvePath(*m_settings, section, key));
}

bool CProfile::DeleteValue(const std::string& section, const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Every spelling of the value goes (a hand-edited file may hold two).
    return ChangeLocked([&](QSettings& copy) {
               for (QString path = ResolvePath(copy, section, key); copy.contains(path);
                    path = ResolvePath(copy, section, key))
                   copy.remove(path);
           }) &&
           !m_settings->contains(ResolvePath(*m_settings, section, key));
}

bool CProfile::Flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SyncLocked();
}

}  // namespace plat
