// The profile on QSettings: one INI file per root and application key, one
// group per section. Texts are kept one byte per character (Latin-1), so any
// byte string comes back unchanged; binary values are QByteArray values.
#include "platform/profile.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdlib>

namespace plat {
namespace {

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
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

CProfile::~CProfile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings->sync();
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

bool CProfile::SyncLocked()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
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
    m_settings->setValue(ResolvePath(*m_settings, section, key), value);
    return SyncLocked();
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
    m_settings->setValue(ResolvePath(*m_settings, section, key),
                         QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
    return SyncLocked();
}

bool CProfile::WriteBinary(const std::string& section, const std::string& key, const void* data, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty QByteArray would be stored as an invalid value; "@ByteArray()" keeps it a binary value.
    QByteArray bytes = n ? QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(n)) : QByteArray("");
    m_settings->setValue(ResolvePath(*m_settings, section, key), bytes);
    return SyncLocked();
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
    for (QString path = ResolvePath(*m_settings, section, key); m_settings->contains(path);
         path = ResolvePath(*m_settings, section, key))
        m_settings->remove(path);
    return SyncLocked() && !m_settings->contains(ResolvePath(*m_settings, section, key));
}

bool CProfile::Flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SyncLocked();
}

}  // namespace plat
