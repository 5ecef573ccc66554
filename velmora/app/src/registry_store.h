// Serialisable objects kept as binary values of one profile key.
#pragma once
#include <memory>
#include <string>

#include "platform/grow_array.h"
#include "platform/profile.h"

namespace plat { class CArchive; }

namespace velmora {

// Something that writes itself into a storing archive.
class CStorable {
public:
    virtual ~CStorable() = default;
    virtual void Serialize(plat::CArchive& ar) const = 0;
};

// A 32-bit word array in its archive form (count, then the words).
class CDWordArrayStorable : public CStorable {
public:
    explicit CDWordArrayStorable(const plat::CDWordArray& words) : m_words(words) {}
    void Serialize(plat::CArchive& ar) const override;

private:
    const plat::CDWordArray& m_words;
};

// Reads and writes binary values of one key (a profile section).
class CRegistryStore {
public:
    explicit CRegistryStore(std::shared_ptr<plat::CProfile> root = nullptr);
    virtual ~CRegistryStore();
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    // Opens a key of the profile; "Software\...\Settings" and "Settings" name the same section.
    bool Open(std::shared_ptr<plat::CProfile> root, const std::string& subKey);
    // True when the key has a value of that name (of any length).
    bool ValueExists(const std::string& valueName) const;
    // Writes the object's archive form as the binary value.
    bool WriteObject(const std::string& valueName, const CStorable& object);
    // Reads a binary value into the array; true when the value could be queried.
    bool ReadDWordArray(const std::string& valueName, plat::CDWordArray& words) const;
    // Forgets the key.
    void Close();

    // The section a key name stands for: the text after its last backslash.
    static std::string SectionOfKey(const std::string& keyName);

private:
    std::shared_ptr<plat::CProfile> m_key;
    std::string m_subKey;
    std::string m_section;
};

// Encodes a word array as an archive writes it (count form, then little-endian words).
std::vector<uint8_t> EncodeDWordArray(const plat::CDWordArray& words);
// Decodes that form; false (words unchanged) when the bytes do not hold a whole array.
bool DecodeDWordArray(const std::vector<uint8_t>& bytes, plat::CDWordArray& words);

}  // namespace velmora
