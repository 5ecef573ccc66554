/*
 * Stores and loads numbers, texts and linked objects as bytes, low byte first. Writing and reading
 * methods form pairs that must agree on each prefix and tag. Classes and objects share one run of
 * indexes: WriteClass and WriteObject hand them out, while ReadTag and ReadNewObject rebuild the
 * numbering by appending to three parallel tables, so both sides must take indexes in the same
 * order. An object met again is stored as its index alone. Short input, failed writes and unfit
 * tags are reported as CArchiveException.
 */
#include "platform/archive.h"

#include <cstring>
#include <new>

namespace plat {

namespace {
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Indexes below this fit in the tag word; larger ones follow as a dword. A short class tag thus
// ends at 0x8000 | 0x7FFE = 0xFFFE and cannot be mistaken for kNewClassTag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint32_t kMaxIndex = 0x3FFFFFFEu;   // the framework's map limit
constexpr size_t kMaxClassName = 64;          // name lengths from 64 on are refused

[[noreturn]] void throwEof()
{
    throw CArchiveException(CArchiveException::endOfFile,
                            "The file ends before all of its data could be read.");
}
} // namespace

CArchive::CArchive(CFile* file, Mode mode) : m_file(file), m_mode(mode)
{
    if (m_mode == load) {
        // The three tables grow together, one entry per index. Filling slot 0 gives the first
        // class read index 1 and leaves 0 free to mean null.
        m_loadedClasses.push_back(nullptr); // index 0: no object
        m_loadedKind.push_back(kindNone);
        m_loadedObjects.push_back(nullptr);
    }
}

void CArchive::Require(uint64_t n) const
{
    // The second test refuses a position past the end, even when n is 0.
    if (m_file->Remaining() < n || m_file->GetPosition() > m_file->GetLength())
        throwEof();
}

// ---------------------------------------------------------------- raw I/O

void CArchive::Put(const void* data, size_t n)
{
    // Turns failures of the file, and lack of memory while a stream grows, into the archive's own
    // exception type.
    try {
        m_file->Write(data, n);
    } catch (const CFileException& e) {
        throw CArchiveException(CArchiveException::writeFailed, e.what());
    } catch (const std::bad_alloc&) {
        throw CArchiveException(CArchiveException::writeFailed,
                                "There is not enough memory to write the file.");
    }
}

void CArchive::Get(void* data, size_t n)
{
    if (n == 0)
        return;
    if (m_file->Read(data, n) != n)
        throwEof();
}

// ---------------------------------------------------------------- writing

void CArchive::WriteByte(uint8_t v)
{
    Put(&v, 1);
}

void CArchive::WriteWord(uint16_t v)
{
    // Shifting fixes the byte order whatever the processor's: 0x1234 goes out as 34 12.
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Put(b, 2);
}

void CArchive::WriteDword(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(b, 4);
}

void CArchive::WriteQword(uint64_t v)
{
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (8 * i));
    Put(b, 8);
}

void CArchive::WriteDouble(double v)
{
    uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    WriteQword(bits);
}

void CArchive::WriteBytes(const void* data, size_t n)
{
    if (n)
        Put(data, n);
}

// Fills a fixed field of n bytes with at most n - 1 characters, then zeros. With n = 4, "ABCDE" is
// stored as A B C 0. A null text gives only zeros.
void CArchive::WriteChars(const char* text, size_t n)
{
    if (n == 0)
        return;
    std::vector<uint8_t> field(n, 0);
    if (text) {
        const size_t len = strnlen(text, n - 1);
        std::memcpy(field.data(), text, len);
    }
    Put(field.data(), n);
}

void CArchive::WriteChars(const std::string& text, size_t n)
{
    if (n == 0)
        return;
    std::vector<uint8_t> field(n, 0);
    size_t len = text.size() < n - 1 ? text.size() : n - 1;
    // A std::string may hold zero bytes inside; the field stops at the first, as the char pointer
    // form does.
    const void* nul = std::memchr(text.data(), 0, len);
    if (nul)
        len = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(field.data(), text.data(), len);
    Put(field.data(), n);
}

void CArchive::WriteString(const std::string& s)
{
    const size_t len = s.size();
    if (len > 0xFFFFFFFFu)
        throw CArchiveException(CArchiveException::badValue, "A text is too long to be stored.");
    // The length prefix grows with the text: 300 characters give FF 2C 01. The word 0xFFFE is not
    // used as a length, because ReadString takes it as the mark of a Unicode text; that length
    // goes into the dword form.
    if (len < 0xFF) {
        WriteByte(static_cast<uint8_t>(len));
    } else if (len < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<uint16_t>(len));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<uint32_t>(len));
    }
    WriteBytes(s.data(), len);
}

void CArchive::WriteCount(uint32_t n)
{
    // 0xFFFF marks the long form, so a count of exactly 0xFFFF needs it too. 70000 is stored as FF
    // FF 70 11 01 00.
    if (n < 0xFFFF) {
        WriteWord(static_cast<uint16_t>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDword(n);
    }
}

// ---------------------------------------------------------------- reading

uint8_t CArchive::ReadByte()
{
    uint8_t v;
    Get(&v, 1);
    return v;
}

uint16_t CArchive::ReadWord()
{
    uint8_t b[2];
    Get(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDword()
{
    uint8_t b[4];
    Get(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint64_t CArchive::ReadQword()
{
    uint8_t b[8];
    Get(b, 8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

double CArchive::ReadDouble()
{
    const uint64_t bits = ReadQword();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void CArchive::ReadBytes(void* data, size_t n)
{
    Get(data, n);
}

void CArchive::ReadChars(char* text, size_t n)
{
    if (n == 0)
        return;
    Get(text, n);
    // A field filled to its last byte has no terminator, so its last character gives way: A B C D
    // reads as "ABC".
    if (!std::memchr(text, 0, n))
        text[n - 1] = 0;
}

std::string CArchive::ReadCharsString(size_t n)
{
    Require(n);
    std::string s(n, '\0');
    Get(s.data(), n);
    // Unlike ReadChars, this keeps all n characters when the field holds no zero.
    const size_t end = s.find('\0');
    if (end != std::string::npos)
        s.resize(end);
    return s;
}

std::string CArchive::ReadString()
{
    uint32_t len = ReadByte();
    if (len == 0xFF) {
        len = ReadWord();
        if (len == 0xFFFE)
            throw CArchiveException(CArchiveException::badValue,
                                    "The file holds a Unicode text, which this program does not read.");
        if (len == 0xFFFF)
            len = ReadDword();
    }
    Require(len); // before allocating: a garbled length must not allocate gigabytes
    std::string s(len, '\0');
    Get(s.data(), len);
    return s;
}

uint32_t CArchive::ReadCount()
{
    return ReadCountOf(1);
}

// Checks that the file still holds n elements of elementBytes each, without reading them: 1000
// elements of 8 bytes need 8000 bytes left. With elementBytes 0 the count is not limited.
uint32_t CArchive::ReadCountOf(size_t elementBytes)
{
    uint32_t n = ReadWord();
    if (n == 0xFFFF)
        n = ReadDword();
    const uint64_t need = static_cast<uint64_t>(n) * elementBytes;
    // Dividing back shows whether the product wrapped around 64 bits; a wrapped one could look
    // small enough to pass.
    if (elementBytes && need / elementBytes != n)
        throwEof();
    Require(need);
    return n;
}

// ---------------------------------------------------------------- objects

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    auto it = m_storedClasses.find(cls);
    if (it != m_storedClasses.end()) {
        const uint32_t idx = it->second;
        if (idx < kBigObjectTag) {
            WriteWord(static_cast<uint16_t>(kClassTag | idx));
        } else {
            WriteWord(kBigObjectTag);
            WriteDword(kBigClassTag | idx);
        }
        return;
    }
    const char* name = cls->m_lpszClassName ? cls->m_lpszClassName : "";
    const size_t len = std::strlen(name);
    if (len >= kMaxClassName)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The class name ") + name + " is too long to be stored.");
    if (m_nextIndex > kMaxIndex)
        throw CArchiveException(CArchiveException::badIndex, "The file holds too many objects.");
    WriteWord(kNewClassTag);
    WriteWord(cls->m_wSchema);
    WriteWord(static_cast<uint16_t>(len));
    WriteBytes(name, len);
    m_storedClasses.emplace(cls, m_nextIndex++);
}

// Stores a new object as its class and then its record, a known one as its index. Two plain
// objects of one class, then the first again, give FFFF with the class description (index 1) and
// record 2, then 8001 and record 3, then 0002. Objects are known by address, so a stored one must
// stay alive until storing ends, or another at that address would be taken for it.
void CArchive::WriteObject(const CObject* obj)
{
    if (!obj) {
        WriteWord(kNullTag);
        return;
    }
    auto it = m_storedObjects.find(obj);
    if (it != m_storedObjects.end()) {
        const uint32_t idx = it->second;
        if (idx < kBigObjectTag) {
            WriteWord(static_cast<uint16_t>(idx));
        } else {
            WriteWord(kBigObjectTag);
            WriteDword(idx);
        }
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    if (m_nextIndex > kMaxIndex)
        throw CArchiveException(CArchiveException::badIndex, "The file holds too many objects.");
    // The index is taken before the record: objects inside it come after.
    m_storedObjects.emplace(obj, m_nextIndex++);
    // Serialize both stores and loads, so it works on a non-const object.
    const_cast<CObject*>(obj)->Serialize(*this);
}

// Reads the tag in front of an object. With newClass set, a new object's record follows and must
// be read next; otherwise index is 0 for null or names an earlier object. An expected class must
// match exactly, so a derived one is refused.
CArchive::LoadTag CArchive::ReadTag(const CRuntimeClass* expected)
{
    const uint16_t tag = ReadWord();
    uint32_t obTag;
    // The short form is widened to the long one by moving the class bit from bit 15 to bit 31:
    // 0x8005 becomes 0x80000005, and 0x0005 stays 5.
    if (tag == kBigObjectTag)
        obTag = ReadDword();
    else
        obTag = (uint32_t(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFFu);

    LoadTag out;
    if (!(obTag & kBigClassTag)) {
        out.index = obTag; // 0: no object, else a back reference
        return out;
    }

    const CRuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        const uint16_t schema = ReadWord();
        const uint16_t len = ReadWord();
        if (len >= kMaxClassName)
            throw CArchiveException(CArchiveException::badClass,
                                    "The file holds a class name that is too long.");
        char name[kMaxClassName];
        ReadBytes(name, len);
        const std::string className(name, len);
        cls = CRuntimeClass::FromName(className);
        if (!cls)
            throw CArchiveException(CArchiveException::badClass,
                                    "The file holds an object of an unknown class \"" + className + "\".");
        if (cls->m_wSchema != schema)
            throw CArchiveException(CArchiveException::badSchema,
                                    "The file holds an object of class \"" + className + "\" in schema " +
                                        std::to_string(schema) + "; this program reads schema " +
                                        std::to_string(cls->m_wSchema) + ".");
        if (m_loadedKind.size() > kMaxIndex)
            throw CArchiveException(CArchiveException::badIndex, "The file holds too many objects.");
        m_loadedClasses.push_back(cls);
        m_loadedKind.push_back(kindClass);
        m_loadedObjects.push_back(nullptr);
    } else {
        const uint32_t idx = obTag & ~kBigClassTag;
        // Objects share the table with classes, so an index in range may still name an object; the
        // kind tells them apart.
        if (idx == 0 || idx >= m_loadedKind.size() || m_loadedKind[idx] != kindClass)
            throw CArchiveException(CArchiveException::badIndex,
                                    "The file refers to a class that is not described in it.");
        cls = m_loadedClasses[idx];
    }

    if (expected && cls != expected)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The file holds an object of class \"") + cls->m_lpszClassName +
                                    "\" where one of class \"" + expected->m_lpszClassName + "\" belongs.");
    out.newClass = cls;
    return out;
}

// Creates an object, enters it in the tables and lets it read its own record. kind tells who owns
// it afterwards: kindOwned the caller of ReadObject, kindKept m_keptObjects.
std::unique_ptr<CObject> CArchive::ReadNewObject(const CRuntimeClass* cls, int8_t kind)
{
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("Objects of class \"") + cls->m_lpszClassName + "\" cannot be created.");
    if (m_loadedKind.size() > kMaxIndex)
        throw CArchiveException(CArchiveException::badIndex, "The file holds too many objects.");
    // The index is taken before the record: objects inside it come after and may refer back to it.
    const size_t index = m_loadedKind.size();
    m_loadedClasses.push_back(cls);
    m_loadedKind.push_back(kind);
    m_loadedObjects.push_back(obj.get());
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The entry is voided, not removed, since objects read inside this one may hold later
        // indexes. CheckBackReference refuses kindNone.
        m_loadedObjects[index] = nullptr; // the object goes with the failed read
        m_loadedKind[index] = kindNone;
        throw;
    }
    return obj;
}

uint32_t CArchive::CheckBackReference(uint32_t index, const CRuntimeClass* expected) const
{
    if (index >= m_loadedKind.size() || m_loadedKind[index] == kindNone)
        throw CArchiveException(CArchiveException::badIndex,
                                "The file refers to an object that is not in it.");
    if (m_loadedKind[index] == kindClass)
        throw CArchiveException(CArchiveException::badIndex,
                                "The file refers to a class description where an object belongs.");
    const CRuntimeClass* cls = m_loadedClasses[index];
    if (expected && cls != expected)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The file refers to an object of class \"") + cls->m_lpszClassName +
                                    "\" where one of class \"" + expected->m_lpszClassName + "\" belongs.");
    return index;
}

// Reads an object the caller will own. One that ReadObjectReference loaded earlier is moved out of
// m_keptObjects, and its kind becomes kindOwned, so a second claim on the same index throws.
std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* expected)
{
    const LoadTag tag = ReadTag(expected);
    if (tag.newClass)
        return ReadNewObject(tag.newClass, kindOwned);
    if (tag.index == 0)
        return nullptr; // no object
    const uint32_t index = CheckBackReference(tag.index, expected);
    if (m_loadedKind[index] != kindKept)
        throw CArchiveException(CArchiveException::badIndex,
                                "The file holds one object twice in the lists that own their objects.");
    auto it = m_keptObjects.find(index);
    std::unique_ptr<CObject> obj = std::move(it->second);
    m_keptObjects.erase(it);
    m_loadedKind[index] = kindOwned;
    return obj;
}

// Reads a pointer that does not own. A new object waits in m_keptObjects until ReadObject claims
// it, so the pointer is good only while the archive or the later owner keeps the object.
CObject* CArchive::ReadObjectReference(const CRuntimeClass* expected)
{
    const LoadTag tag = ReadTag(expected);
    if (tag.newClass) {
        // Noted first, because objects read inside this one add entries of their own.
        const auto index = static_cast<uint32_t>(m_loadedKind.size());
        std::unique_ptr<CObject> obj = ReadNewObject(tag.newClass, kindKept);
        CObject* raw = obj.get();
        m_keptObjects.emplace(index, std::move(obj));
        return raw;
    }
    if (tag.index == 0)
        return nullptr;
    // This also finds an object whose record is still being read, such as a parent its child
    // points back to.
    return m_loadedObjects[CheckBackReference(tag.index, expected)];
}

} // namespace plat
