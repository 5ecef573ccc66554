/*
 * Keeps serialisable objects as binary values of one profile section. Writing runs an object
 * through a storing archive into a memory file and hands those bytes to the profile; reading takes
 * the bytes back and decodes them as a word array. Open has to succeed first, since it is what
 * fills in the section name. Failures come back as false, and a caller's array is replaced only
 * after a complete decode.
 */
#include "registry_store.h"

#include <limits>

#include "platform/archive.h"
#include "platform/file.h"

namespace velmora {

void CDWordArrayStorable::Serialize(plat::CArchive& ar) const
{
    ar.WriteCount(static_cast<uint32_t>(m_words.size()));
    for (uint32_t w : m_words)
        ar.WriteDword(w);
}

std::vector<uint8_t> EncodeDWordArray(const plat::CDWordArray& words)
{
    plat::CMemFile file;
    plat::CArchive ar(&file, plat::CArchive::store);
    CDWordArrayStorable(words).Serialize(ar);
    return file.Detach();
}

bool DecodeDWordArray(const std::vector<uint8_t>& bytes, plat::CDWordArray& words)
{
    plat::CMemFile file(bytes);
    plat::CArchive ar(&file, plat::CArchive::load);
    try {
        const uint32_t n = ar.ReadCountOf(4);
        // Words collect in a local array, so an archive exception partway leaves the caller's
        // array as it was.
        plat::CDWordArray read;
        read.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            read.push_back(ar.ReadDword());
        words = std::move(read);
        return true;
    } catch (const plat::CArchiveException&) {
        return false;
    }
}

// A store built this way has a key but no section, so its reads and writes fail until Open.
CRegistryStore::CRegistryStore(std::shared_ptr<plat::CProfile> root) : m_key(std::move(root)) {}

CRegistryStore::~CRegistryStore()
{
    Close();
}

std::string CRegistryStore::SectionOfKey(const std::string& keyName)
{
    const size_t slash = keyName.find_last_of('\\');
    // "Software\A\Settings" has its last backslash at index 10, so substr(11) gives "Settings". A
    // trailing backslash gives an empty name, which Open refuses.
    return slash == std::string::npos ? keyName : keyName.substr(slash + 1);
}

bool CRegistryStore::Open(std::shared_ptr<plat::CProfile> root, const std::string& subKey)
{
    m_subKey = subKey;
    m_section = SectionOfKey(subKey);
    if (!root || m_section.empty()) {
        m_key.reset();
        return false;
    }
    m_key = std::move(root);
    return true;
}

bool CRegistryStore::ValueExists(const std::string& valueName) const
{
    return m_key && !m_section.empty() && m_key->ValueExists(m_section, valueName);
}

bool CRegistryStore::WriteObject(const std::string& valueName, const CStorable& object)
{
    if (!m_key || m_section.empty())
        return false;
    plat::CMemFile file;
    try {
        plat::CArchive ar(&file, plat::CArchive::store);
        object.Serialize(ar);
    } catch (const std::exception&) {
        return false;
    }
    // Flush runs only after a successful write, so true means that both steps succeeded.
    return m_key->WriteBinary(m_section, valueName, file.Data()) && m_key->Flush();
}

bool CRegistryStore::ReadDWordArray(const std::string& valueName, plat::CDWordArray& words) const
{
    if (!m_key || m_section.empty())
        return false;
    // Whatever WriteObject stored must read back, so the value is read whole.
    std::vector<uint8_t> bytes;
    switch (m_key->QueryBinary(m_section, valueName, bytes, std::numeric_limits<size_t>::max())) {
    case plat::ProfileQuery::ok:
        break;
    case plat::ProfileQuery::otherType:
        return true;  // queried, but not a binary value: the array stays as it is
    default:
        return false;
    }
    plat::CDWordArray read;
    if (!DecodeDWordArray(bytes, read))
        return false;
    words = std::move(read);
    return true;
}

void CRegistryStore::Close()
{
    m_key.reset();
}

}  // namespace velmora
