// Byte-building helpers shared by the archive tests.
#pragma once
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v)
        b.push_back(static_cast<uint8_t>(x));
    return b;
}
inline void Cat(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }
inline void CatText(Bytes& a, const std::string& s) { a.insert(a.end(), s.begin(), s.end()); }
inline void CatWord(Bytes& a, uint16_t w) { Cat(a, B({w & 0xFF, w >> 8})); }
inline void CatDword(Bytes& a, uint32_t d)
{
    Cat(a, B({int(d & 0xFF), int((d >> 8) & 0xFF), int((d >> 16) & 0xFF), int(d >> 24)}));
}

// Runs a writer on a fresh storing archive and returns the bytes written.
inline Bytes Store(const std::function<void(plat::CArchive&)>& write)
{
    plat::CMemFile f;
    plat::CArchive ar(&f, plat::CArchive::store);
    write(ar);
    return f.Detach();
}

// Runs a reader on a loading archive over the bytes; checks that it used them all.
inline void Load(const Bytes& bytes, const std::function<void(plat::CArchive&)>& read)
{
    plat::CMemFile f(bytes);
    plat::CArchive ar(&f, plat::CArchive::load);
    read(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
}

// The cause of the archive error the reader throws over the bytes, or -1 when it throws none.
inline int LoadCause(const Bytes& bytes, const std::function<void(plat::CArchive&)>& read)
{
    plat::CMemFile f(bytes);
    plat::CArchive ar(&f, plat::CArchive::load);
    try {
        read(ar);
    } catch (const plat::CArchiveException& e) {
        EXPECT_NE(std::string(e.what()), "");
        return e.GetCause();
    }
    return -1;
}
