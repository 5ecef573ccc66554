// Run-time class records: objects created by class name, with a schema.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class CArchive;
class CObject;

// Describes one serialisable class: its name, schema and factory.
struct CRuntimeClass {
    const char* m_lpszClassName;
    uint16_t m_wSchema;
    CObject* (*m_pfnCreateObject)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // The registered class of that name, or nullptr.
    static const CRuntimeClass* FromName(const std::string& name);
    // Adds a class to the registry (done by PLAT_IMPLEMENT_SERIAL).
    static void Register(const CRuntimeClass* cls);
};

// Base of every object kept in an archive's object lists.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass() == cls; }
};

} // namespace plat

// In the class body: the class's record and its factory.
#define PLAT_DECLARE_SERIAL(cls)                                              \
public:                                                                       \
    static const ::plat::CRuntimeClass classRecord;                           \
    static ::plat::CObject* CreateObject();                                   \
    const ::plat::CRuntimeClass* GetRuntimeClass() const override { return &classRecord; }

// In one source file: defines the record with its schema and registers it.
#define PLAT_IMPLEMENT_SERIAL(cls, schema)                                    \
    ::plat::CObject* cls::CreateObject() { return new cls; }                  \
    const ::plat::CRuntimeClass cls::classRecord = {#cls, schema, &cls::CreateObject}; \
    namespace { const bool cls##_registered = (::plat::CRuntimeClass::Register(&cls::classRecord), true); }
