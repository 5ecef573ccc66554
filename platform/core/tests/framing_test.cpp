// Object framing: the archive object format, one index counter per archive.
#include "test_util.h"

#include "platform/object.h"

using plat::CArchive;
using plat::CArchiveException;
using plat::CObject;

// Test classes named as in the project file, each with a small record.
class CViewItem : public CObject {
    PLAT_DECLARE_SERIAL(CViewItem)
public:
    uint32_t value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteDword(value);
        else
            value = ar.ReadDword();
    }
};
PLAT_IMPLEMENT_SERIAL(CViewItem, 1)

class CBarItem : public CObject {
    PLAT_DECLARE_SERIAL(CBarItem)
public:
    uint8_t value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteByte(value);
        else
            value = ar.ReadByte();
    }
};
PLAT_IMPLEMENT_SERIAL(CBarItem, 1)

class CFlagUnit : public CObject {
    PLAT_DECLARE_SERIAL(CFlagUnit)
public:
    uint16_t value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteWord(value);
        else
            value = ar.ReadWord();
    }
};
PLAT_IMPLEMENT_SERIAL(CFlagUnit, 1)

class CDataUnit : public CObject {
    PLAT_DECLARE_SERIAL(CDataUnit)
public:
    uint16_t value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteWord(value);
        else
            value = ar.ReadWord();
    }
};
PLAT_IMPLEMENT_SERIAL(CDataUnit, 1)

class CBusDataItem : public CObject {
    PLAT_DECLARE_SERIAL(CBusDataItem)
public:
    std::vector<std::unique_ptr<CFlagUnit>> flags;
    std::vector<std::unique_ptr<CDataUnit>> marks;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteObjectList(flags);
            ar.WriteObjectList(marks);
        } else {
            flags = ar.ReadObjectList<CFlagUnit>();
            marks = ar.ReadObjectList<CDataUnit>();
        }
    }
};
PLAT_IMPLEMENT_SERIAL(CBusDataItem, 1)

// A class of schema 2, to check the schema test against the class's own schema.
class CSchemaTwo : public CObject {
    PLAT_DECLARE_SERIAL(CSchemaTwo)
public:
    void Serialize(CArchive&) override {}
};
PLAT_IMPLEMENT_SERIAL(CSchemaTwo, 2)

namespace {

Bytes NewClass(const std::string& name, uint16_t schema = 1)
{
    Bytes b = B({0xFF, 0xFF});
    CatWord(b, schema);
    CatWord(b, static_cast<uint16_t>(name.size()));
    CatText(b, name);
    return b;
}

template <class T>
std::vector<std::unique_ptr<T>> Make(size_t n, int first = 0)
{
    std::vector<std::unique_ptr<T>> v;
    for (size_t i = 0; i < n; ++i) {
        v.push_back(std::make_unique<T>());
        v.back()->value = static_cast<decltype(v.back()->value)>(first + i);
    }
    return v;
}

} // namespace

TEST(ObjectFraming, ClassesAreRegisteredByName)
{
    EXPECT_EQ(plat::CRuntimeClass::FromName("CViewItem"), &CViewItem::classRecord);
    EXPECT_EQ(plat::CRuntimeClass::FromName("CBusDataItem"), &CBusDataItem::classRecord);
    EXPECT_EQ(plat::CRuntimeClass::FromName("CNoSuchItem"), nullptr);
    EXPECT_EQ(CViewItem::classRecord.m_wSchema, 1);
    std::unique_ptr<CObject> o(plat::CRuntimeClass::FromName("CBarItem")->CreateObject());
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(&CBarItem::classRecord));
    EXPECT_FALSE(o->IsKindOf(&CViewItem::classRecord));
}

TEST(ObjectFraming, NoObjectIsZeroWord)
{
    EXPECT_EQ(Store([](CArchive& a) { a.WriteObject(nullptr); }), B({0x00, 0x00}));
    Load(B({0x00, 0x00}), [](CArchive& a) { EXPECT_EQ(a.ReadObject(), nullptr); });
    // The long form of index 0 is "no object" too.
    Load(B({0xFF, 0x7F, 0, 0, 0, 0}), [](CArchive& a) { EXPECT_EQ(a.ReadObject(), nullptr); });
}

TEST(ObjectFraming, NewThenKnownClass)
{
    CViewItem a1, a2;
    a1.value = 0x11223344;
    a2.value = 7;
    Bytes expected = NewClass("CViewItem");
    Cat(expected, B({0x44, 0x33, 0x22, 0x11}));
    Cat(expected, B({0x01, 0x80, 7, 0, 0, 0}));
    EXPECT_EQ(Store([&](CArchive& a) {
                  a.WriteObject(&a1);
                  a.WriteObject(&a2);
                  EXPECT_EQ(a.NextIndex(), 4u);
              }),
              expected);
    Load(expected, [](CArchive& a) {
        auto o1 = a.ReadObject(&CViewItem::classRecord);
        auto o2 = a.ReadObject();
        ASSERT_TRUE(o1 && o2);
        EXPECT_TRUE(o2->IsKindOf(&CViewItem::classRecord));
        EXPECT_EQ(static_cast<CViewItem*>(o1.get())->value, 0x11223344u);
        EXPECT_EQ(static_cast<CViewItem*>(o2.get())->value, 7u);
    });
}

TEST(ObjectFraming, SamePointerTwiceWritesBackReferenceRefusedOnRead)
{
    CViewItem a1;
    a1.value = 5;
    Bytes expected = NewClass("CViewItem");
    Cat(expected, B({5, 0, 0, 0}));
    Cat(expected, B({0x02, 0x00})); // object index 2 (class 1)
    EXPECT_EQ(Store([&](CArchive& a) {
                  a.WriteObject(&a1);
                  a.WriteObject(&a1);
                  EXPECT_EQ(a.NextIndex(), 3u); // a back reference takes no index
              }),
              expected);
    EXPECT_EQ(LoadCause(expected,
                        [](CArchive& a) {
                            a.ReadObject();
                            a.ReadObject();
                        }),
              CArchiveException::badIndex);
}

// References that do not own their object: a back reference finds an object
// read earlier, whoever owns it; a new object read as a reference stays with
// the archive until an owning read names it.
TEST(ObjectFraming, ReferencesFindObjectsReadEarlier)
{
    Bytes rowThenRefs = NewClass("CViewItem");   // class 1
    Cat(rowThenRefs, B({9, 0, 0, 0}));           // object 2, owned
    Cat(rowThenRefs, B({0x02, 0x00}));           // reference to object 2
    Cat(rowThenRefs, B({0xFF, 0x7F, 2, 0, 0, 0})); // the same in the long form
    Cat(rowThenRefs, B({0x00, 0x00}));           // no object
    Load(rowThenRefs, [](CArchive& a) {
        auto row = a.ReadObject(&CViewItem::classRecord);
        EXPECT_EQ(a.ReadObjectReference(&CViewItem::classRecord), row.get());
        EXPECT_EQ(a.ReadObjectReference(), row.get());
        EXPECT_EQ(a.ReadObjectReference(), nullptr);
    });

    // The reference comes first: the owning list then claims the same object, once.
    Bytes refThenList = NewClass("CViewItem");   // class 1
    Cat(refThenList, B({7, 0, 0, 0}));           // object 2, read as a reference
    CatWord(refThenList, 2);                     // a list of two
    Cat(refThenList, B({0x02, 0x00}));           // object 2 again
    Cat(refThenList, B({0x01, 0x80, 8, 0, 0, 0})); // object 3
    Load(refThenList, [](CArchive& a) {
        CObject* ref = a.ReadObjectReference(&CViewItem::classRecord);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(static_cast<CViewItem*>(ref)->value, 7u);
        auto list = a.ReadObjectList<CViewItem>();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].get(), ref);
        EXPECT_EQ(list[1]->value, 8u);
    });
    // An object kept for a reference and never claimed lives as long as the archive.
    Bytes unclaimed = NewClass("CViewItem");
    Cat(unclaimed, B({3, 0, 0, 0, 0x01, 0x80, 4, 0, 0, 0}));
    Load(unclaimed, [](CArchive& a) {
        CObject* ref = a.ReadObjectReference();
        auto next = a.ReadObject();
        ASSERT_TRUE(ref && next);
        EXPECT_EQ(static_cast<CViewItem*>(ref)->value, 3u);
        EXPECT_EQ(next->GetRuntimeClass(), &CViewItem::classRecord);
    });

    struct Bad {
        const char* what;
        Bytes tail;                          // after one CViewItem (class 1, object 2)
        bool asReference;                    // read the tail with ReadObjectReference
        const plat::CRuntimeClass* expected; // class the reader asks for
        CArchiveException::Cause cause;
    };
    const Bad bad[] = {
        {"reference to an index not yet read", B({0x03, 0x00}), true, nullptr, CArchiveException::badIndex},
        {"reference to a class description", B({0x01, 0x00}), true, nullptr, CArchiveException::badIndex},
        {"reference to an object of another class", B({0x02, 0x00}), true, &CBarItem::classRecord,
         CArchiveException::badClass},
        {"owning read of an object with an owner", B({0x02, 0x00}), false, nullptr, CArchiveException::badIndex},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        Bytes b = NewClass("CViewItem");
        Cat(b, B({1, 0, 0, 0}));
        Cat(b, c.tail);
        EXPECT_EQ(LoadCause(b,
                            [&](CArchive& a) {
                                auto owned = a.ReadObject();
                                if (c.asReference)
                                    a.ReadObjectReference(c.expected);
                                else
                                    a.ReadObject(c.expected);
                            }),
                  c.cause);
    }
    // Two owning claims of one object kept for a reference: the second is refused.
    Bytes twice = NewClass("CViewItem");
    Cat(twice, B({1, 0, 0, 0}));
    Cat(twice, B({0x02, 0x00, 0x02, 0x00}));
    EXPECT_EQ(LoadCause(twice,
                        [](CArchive& a) {
                            a.ReadObjectReference();
                            auto first = a.ReadObject();
                            auto second = a.ReadObject();
                        }),
              CArchiveException::badIndex);
}

// The project file's indexing example: three rows, five bars, one bus without colour rules or data marks.
TEST(ObjectFraming, WorkedExampleOfTheProjectFile)
{
    auto rows = Make<CViewItem>(3, 1);
    auto bars = Make<CBarItem>(5, 1);
    std::vector<std::unique_ptr<CBusDataItem>> buses;
    buses.push_back(std::make_unique<CBusDataItem>());

    Bytes expected;
    CatWord(expected, 3);                                       // row COUNT
    Cat(expected, NewClass("CViewItem"));                      // class 1
    Cat(expected, B({1, 0, 0, 0}));                            // object 2
    Cat(expected, B({0x01, 0x80, 2, 0, 0, 0}));                // object 3
    Cat(expected, B({0x01, 0x80, 3, 0, 0, 0}));                // object 4
    CatWord(expected, 5);                                       // bar COUNT
    Cat(expected, NewClass("CBarItem"));                       // class 5
    Cat(expected, B({1}));                                     // object 6
    for (int i = 2; i <= 5; ++i)
        Cat(expected, B({0x05, 0x80, i}));                     // objects 7..10
    CatWord(expected, 1);                                       // bus COUNT
    Cat(expected, NewClass("CBusDataItem"));                   // class 11, object 12
    Cat(expected, B({0, 0, 0, 0}));                            // two COUNTs of 0
    ASSERT_EQ(NewClass("CBusDataItem").size(), 2u + 2 + 2 + 12);

    EXPECT_EQ(Store([&](CArchive& a) {
                  a.WriteObjectList(rows);
                  a.WriteObjectList(bars);
                  a.WriteObjectList(buses);
                  EXPECT_EQ(a.NextIndex(), 13u);
              }),
              expected);

    Load(expected, [](CArchive& a) {
        auto r = a.ReadObjectList<CViewItem>();
        auto b = a.ReadObjectList<CBarItem>();
        auto u = a.ReadObjectList<CBusDataItem>();
        ASSERT_EQ(r.size(), 3u);
        ASSERT_EQ(b.size(), 5u);
        ASSERT_EQ(u.size(), 1u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r[i]->value, uint32_t(i + 1));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(b[i]->value, i + 1);
        EXPECT_TRUE(u[0]->flags.empty());
        EXPECT_TRUE(u[0]->marks.empty());
    });
}

// Objects inside a record take their indexes after the record's own object.
TEST(ObjectFraming, NestedObjectsShareTheOneCounter)
{
    std::vector<std::unique_ptr<CBusDataItem>> buses;
    for (int i = 0; i < 2; ++i) {
        buses.push_back(std::make_unique<CBusDataItem>());
        buses.back()->flags = Make<CFlagUnit>(2, 10 * i);
        buses.back()->marks = Make<CDataUnit>(1, 100 + i);
    }
    Bytes expected;
    CatWord(expected, 2);
    Cat(expected, NewClass("CBusDataItem"));                   // class 1, object 2
    CatWord(expected, 2);
    Cat(expected, NewClass("CFlagUnit"));                      // class 3, object 4
    CatWord(expected, 0);
    Cat(expected, B({0x03, 0x80, 1, 0}));                      // object 5
    CatWord(expected, 1);
    Cat(expected, NewClass("CDataUnit"));                      // class 6, object 7
    CatWord(expected, 100);
    Cat(expected, B({0x01, 0x80}));                            // object 8
    CatWord(expected, 2);
    Cat(expected, B({0x03, 0x80, 10, 0}));                     // object 9
    Cat(expected, B({0x03, 0x80, 11, 0}));                     // object 10
    CatWord(expected, 1);
    Cat(expected, B({0x06, 0x80, 101, 0}));                    // object 11

    EXPECT_EQ(Store([&](CArchive& a) {
                  a.WriteObjectList(buses);
                  EXPECT_EQ(a.NextIndex(), 12u);
              }),
              expected);
    Load(expected, [](CArchive& a) {
        auto u = a.ReadObjectList<CBusDataItem>();
        ASSERT_EQ(u.size(), 2u);
        ASSERT_EQ(u[1]->flags.size(), 2u);
        EXPECT_EQ(u[1]->flags[1]->value, 11);
        ASSERT_EQ(u[1]->marks.size(), 1u);
        EXPECT_EQ(u[1]->marks[0]->value, 101);
    });
}

// Indexes from 0x7FFF on take the long forms, for classes and objects alike.
TEST(ObjectFraming, BigIndexes)
{
    // CFlagUnit is class 1, its objects take 2..0x7FFD; CDataUnit then is class 0x7FFE
    // (object 0x7FFF) and CBarItem class 0x8000 (object 0x8001).
    auto flags = Make<CFlagUnit>(0x7FFC);
    CDataUnit d1, d2;
    d1.value = 0xD1;
    d2.value = 0xD2;
    CBarItem b1, b2;
    b1.value = 0xB1;
    b2.value = 0xB2;

    Bytes expected = NewClass("CFlagUnit");
    CatWord(expected, 0);
    for (size_t i = 1; i < flags.size(); ++i) {
        Cat(expected, B({0x01, 0x80}));
        CatWord(expected, static_cast<uint16_t>(i));
    }
    Cat(expected, NewClass("CDataUnit"));       // class 0x7FFE
    CatWord(expected, 0xD1);                    // object 0x7FFF
    Cat(expected, NewClass("CBarItem"));        // class 0x8000
    Cat(expected, B({0xB1}));                   // object 0x8001
    Cat(expected, B({0xFE, 0xFF}));             // known class 0x7FFE: still the short form
    CatWord(expected, 0xD2);                    // object 0x8002
    Cat(expected, B({0xFF, 0x7F}));             // known class 0x8000: long form
    CatDword(expected, 0x80008000u);
    Cat(expected, B({0xB2}));                   // object 0x8003
    const size_t goodEnd = expected.size();
    Cat(expected, B({0xFD, 0x7F}));             // back reference to object 0x7FFD: short
    Cat(expected, B({0xFF, 0x7F}));             // back reference to object 0x7FFF: long
    CatDword(expected, 0x7FFF);
    Cat(expected, B({0xFF, 0x7F}));             // back reference to object 0x8003: long
    CatDword(expected, 0x8003);

    const Bytes got = Store([&](CArchive& a) {
        for (const auto& f : flags)
            a.WriteObject(f.get());
        a.WriteObject(&d1);
        a.WriteObject(&b1);
        a.WriteObject(&d2);
        a.WriteObject(&b2);
        a.WriteObject(flags.back().get());
        a.WriteObject(&d1);
        a.WriteObject(&b2);
        EXPECT_EQ(a.NextIndex(), 0x8004u);
    });
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);

    const Bytes good(expected.begin(), expected.begin() + goodEnd);
    Load(good, [&](CArchive& a) {
        for (size_t i = 0; i < flags.size(); ++i) {
            auto o = a.ReadObject(&CFlagUnit::classRecord);
            ASSERT_EQ(static_cast<CFlagUnit*>(o.get())->value, uint16_t(i));
        }
        auto o1 = a.ReadObject(&CDataUnit::classRecord);
        auto o2 = a.ReadObject(&CBarItem::classRecord);
        auto o3 = a.ReadObject(&CDataUnit::classRecord);
        auto o4 = a.ReadObject(&CBarItem::classRecord);
        EXPECT_EQ(static_cast<CDataUnit*>(o1.get())->value, 0xD1);
        EXPECT_EQ(static_cast<CBarItem*>(o2.get())->value, 0xB1);
        EXPECT_EQ(static_cast<CDataUnit*>(o3.get())->value, 0xD2);
        EXPECT_EQ(static_cast<CBarItem*>(o4.get())->value, 0xB2);
    });
    for (size_t refs = 0; refs < 3; ++refs) {
        SCOPED_TRACE(refs);
        // Each back reference, short or long, is refused.
        Bytes withRef = good;
        const size_t starts[] = {goodEnd, goodEnd + 2, goodEnd + 8};
        const size_t ends[] = {goodEnd + 2, goodEnd + 8, goodEnd + 14};
        withRef.insert(withRef.end(), expected.begin() + starts[refs], expected.begin() + ends[refs]);
        EXPECT_EQ(LoadCause(withRef,
                            [&](CArchive& a) {
                                for (size_t i = 0; i < flags.size() + 5; ++i)
                                    a.ReadObject();
                            }),
                  CArchiveException::badIndex);
    }
}

TEST(ObjectFraming, UnknownClassIsBadClass)
{
    Bytes b = NewClass("CNoSuchItem");
    Cat(b, B({1, 2, 3, 4}));
    EXPECT_EQ(LoadCause(b, [](CArchive& a) { a.ReadObject(); }), CArchiveException::badClass);
    // Inside a list too.
    Bytes list = B({1, 0});
    Cat(list, b);
    EXPECT_EQ(LoadCause(list, [](CArchive& a) { a.ReadObjectList<CViewItem>(); }), CArchiveException::badClass);
}

TEST(ObjectFraming, ClassNameTooLongIsBadClass)
{
    Bytes b = NewClass(std::string(64, 'C'));
    EXPECT_EQ(LoadCause(b, [](CArchive& a) { a.ReadObject(); }), CArchiveException::badClass);
}

TEST(ObjectFraming, OtherSchemaIsBadSchema)
{
    for (uint16_t schema : {0, 2, 0x8001, 0xFFFF}) {
        SCOPED_TRACE(schema);
        Bytes b = NewClass("CViewItem", schema);
        Cat(b, B({1, 0, 0, 0}));
        EXPECT_EQ(LoadCause(b, [](CArchive& a) { a.ReadObject(); }), CArchiveException::badSchema);
    }
    // The class's own schema is the one checked, not a fixed 1.
    Load(NewClass("CSchemaTwo", 2), [](CArchive& a) { EXPECT_NE(a.ReadObject(), nullptr); });
    EXPECT_EQ(LoadCause(NewClass("CSchemaTwo", 1), [](CArchive& a) { a.ReadObject(); }),
              CArchiveException::badSchema);
}

TEST(ObjectFraming, ObjectOfAnotherClassThanExpectedIsBadClass)
{
    std::vector<std::unique_ptr<CBarItem>> list;
    list.push_back(std::make_unique<CBarItem>());
    const Bytes b = Store([&](CArchive& a) { a.WriteObjectList(list); });
    EXPECT_EQ(LoadCause(b, [](CArchive& a) { a.ReadObjectList<CViewItem>(); }), CArchiveException::badClass);
}

TEST(ObjectFraming, BadClassIndexIsBadIndex)
{
    // A known-class tag before any class.
    EXPECT_EQ(LoadCause(B({0x01, 0x80, 0, 0}), [](CArchive& a) { a.ReadObject(); }),
              CArchiveException::badIndex);
    // A class tag naming an object's index.
    Bytes b = NewClass("CFlagUnit");
    CatWord(b, 1);
    Cat(b, B({0x02, 0x80, 0, 0}));
    EXPECT_EQ(LoadCause(b,
                        [](CArchive& a) {
                            a.ReadObject();
                            a.ReadObject();
                        }),
              CArchiveException::badIndex);
    // A long class tag past the table.
    Bytes c = B({0xFF, 0x7F});
    CatDword(c, 0x80000005u);
    EXPECT_EQ(LoadCause(c, [](CArchive& a) { a.ReadObject(); }), CArchiveException::badIndex);
    // An object index never given.
    EXPECT_EQ(LoadCause(B({0x09, 0x00}), [](CArchive& a) { a.ReadObject(); }), CArchiveException::badIndex);
}

// Every prefix of a valid framed stream ends in endOfFile, whatever primitive it cuts.
TEST(ObjectFraming, TruncatedAnywhereIsEndOfFile)
{
    std::vector<std::unique_ptr<CBusDataItem>> buses;
    buses.push_back(std::make_unique<CBusDataItem>());
    buses.back()->flags = Make<CFlagUnit>(2);
    buses.back()->marks = Make<CDataUnit>(1);
    auto rows = Make<CViewItem>(2);
    const Bytes full = Store([&](CArchive& a) {
        a.WriteObjectList(rows);
        a.WriteObject(nullptr);
        a.WriteObjectList(buses);
    });
    auto read = [](CArchive& a) {
        a.ReadObjectList<CViewItem>();
        EXPECT_EQ(a.ReadObject(), nullptr);
        a.ReadObjectList<CBusDataItem>();
    };
    Load(full, read);
    for (size_t k = 0; k < full.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(LoadCause(Bytes(full.begin(), full.begin() + k), read), CArchiveException::endOfFile);
    }
}

TEST(ObjectFraming, GarbledListCountFailsBeforeAllocating)
{
    const Bytes b = B({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00});
    EXPECT_EQ(LoadCause(b, [](CArchive& a) { a.ReadObjectList<CViewItem>(); }), CArchiveException::endOfFile);
}

TEST(ObjectFraming, EachArchiveHasItsOwnCounter)
{
    CViewItem v;
    const Bytes first = Store([&](CArchive& a) { a.WriteObject(&v); });
    const Bytes second = Store([&](CArchive& a) { a.WriteObject(&v); });
    EXPECT_EQ(first, second);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 2), B({0xFF, 0xFF}));
}
