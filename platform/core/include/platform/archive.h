// The binary archive: little-endian primitives, length-prefixed texts and
// the object framing of the project files (one index counter per archive).
#pragma once
#include "platform/file.h"
#include "platform/object.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

// A failed read or write; the message is a clear English sentence.
class CArchiveException : public std::runtime_error {
public:
    enum Cause { endOfFile, badClass, badSchema, badIndex, badValue, writeFailed };
    CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store, load };
    CArchive(CFile* file, Mode mode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    CFile* GetFile() const { return m_file; }
    // Bytes left to read.
    uint64_t Remaining() const { return m_file->Remaining(); }
    // Throws endOfFile unless at least n bytes are left to read.
    void Require(uint64_t n) const;

    void WriteByte(uint8_t v);
    void WriteWord(uint16_t v);
    void WriteDword(uint32_t v);
    void WriteLong(int32_t v) { WriteDword(static_cast<uint32_t>(v)); }
    void WriteQword(uint64_t v);
    void WriteDouble(double v);
    void WriteBytes(const void* data, size_t n);
    // CHARS[n]: the text up to its terminator, then zeros to n bytes (cut at n-1 characters).
    void WriteChars(const char* text, size_t n);
    // STRING: length prefix (1, 3 or 7 bytes) then the characters, no terminator.
    void WriteString(const std::string& s);
    // COUNT: 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
    void WriteCount(uint32_t n);
    // CHARS[n] from a std::string (cut at n-1 characters, zero-padded).
    void WriteChars(const std::string& text, size_t n);

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    int32_t ReadLong() { return static_cast<int32_t>(ReadDword()); }
    uint64_t ReadQword();
    double ReadDouble();
    void ReadBytes(void* data, size_t n);
    // CHARS[n] into a buffer of n bytes; the last byte is forced to 0 when no terminator was read.
    void ReadChars(char* text, size_t n);
    std::string ReadString();
    // A COUNT; fails with endOfFile when the count is above the bytes left
    // (every element takes at least one byte), so no huge allocation follows
    // a garbled count.
    uint32_t ReadCount();
    // A COUNT of elements of at least elementBytes bytes each: fails with
    // endOfFile when count * elementBytes runs past the bytes left.
    uint32_t ReadCountOf(size_t elementBytes);
    // CHARS[n] as a text: up to its terminator, or all n bytes when there is none.
    std::string ReadCharsString(size_t n);

    // Object framing: nullptr writes "no object".
    void WriteObject(const CObject* obj);
    // Reads one framed object the caller then owns; nullptr for "no object".
    // A back reference is accepted only to an object that a reference read
    // (ReadObjectReference) brought in and no owner has claimed yet: the caller
    // becomes its owner. A back reference to an object that already has an
    // owner is refused with badIndex (an owned list cannot hold one object
    // twice). An unknown class name gives badClass, a schema other than the
    // class's gives badSchema, an object of another class than `expected`
    // gives badClass.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass* expected = nullptr);
    // Reads one framed reference to an object the caller does not own: null,
    // a back reference to any object read earlier, or a new object, which the
    // archive keeps until a later ReadObject claims it (or the archive ends).
    // The same errors as ReadObject.
    CObject* ReadObjectReference(const CRuntimeClass* expected = nullptr);

    // COUNT then that many objects; each element must be of class `cls`.
    template <class T>
    void WriteObjectList(const std::vector<std::unique_ptr<T>>& list)
    {
        WriteCount(static_cast<uint32_t>(list.size()));
        for (const auto& p : list)
            WriteObject(p.get());
    }
    template <class T>
    std::vector<std::unique_ptr<T>> ReadObjectList()
    {
        std::vector<std::unique_ptr<T>> out;
        const uint32_t n = ReadCountOf(2); // an object takes at least its 16-bit tag
        out.reserve(n < 1024 ? n : 1024); // a long list grows as it is read
        for (uint32_t i = 0; i < n; ++i) {
            std::unique_ptr<CObject> obj = ReadObject(&T::classRecord);
            out.emplace_back(static_cast<T*>(obj.release()));
        }
        return out;
    }

    // The next index the archive gives to a class or an object (starts at 1).
    uint32_t NextIndex() const { return m_nextIndex; }

private:
    void Put(const void* data, size_t n);
    void Get(void* data, size_t n);
    void WriteClass(const CRuntimeClass* cls);

    CFile* m_file;
    Mode m_mode;
    uint32_t m_nextIndex = 1; // one counter for classes and objects
    std::unordered_map<const CRuntimeClass*, uint32_t> m_storedClasses;
    std::unordered_map<const CObject*, uint32_t> m_storedObjects;
    // What a load tag names: the object's index (0 for none) and, for a new
    // object, its class; a back reference gives no class.
    struct LoadTag {
        uint32_t index = 0;
        const CRuntimeClass* newClass = nullptr;
    };
    LoadTag ReadTag(const CRuntimeClass* expected);
    // Creates the object of a new tag, takes its index and reads its record.
    std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* cls, int8_t kind);
    // The object a back reference names, checked against `expected`.
    uint32_t CheckBackReference(uint32_t index, const CRuntimeClass* expected) const;

    enum LoadKind : int8_t { kindNone = 0, kindClass = 1, kindOwned = 2, kindKept = 3 };
    std::vector<const CRuntimeClass*> m_loadedClasses;   // by index: the class, or the class of the object
    std::vector<int8_t> m_loadedKind;                     // by index: a LoadKind
    std::vector<CObject*> m_loadedObjects;                // by index: the object read there
    // Objects brought in by reference reads that no owner has claimed yet.
    std::unordered_map<uint32_t, std::unique_ptr<CObject>> m_keptObjects;
};

} // namespace plat
