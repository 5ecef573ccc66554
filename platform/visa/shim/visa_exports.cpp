// The VISA shim library: the standard's C entry points over our VISA layer.
// Staged under the names the drivers load ("visa32.so", "agvisa32.so",
// "Visa32BK.so", "RIGOLvisa32.so"). VISA_SHIM_WITHOUT_READ leaves viRead out
// (an incomplete library for tests).
#include "platform/visa.h"
#include "platform/visa_io.h"
#include "platform/c_number.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// C linkage keeps each name unmangled, so a lookup by plain name finds it, and default visibility
// keeps it exported even when the build hides symbols.
#define VISA_EXPORT extern "C" __attribute__((visibility("default")))

namespace v = plat::visa;

VISA_EXPORT ViStatus viOpenDefaultRM(ViSession* vi) { return v::OpenDefaultRM(vi); }
VISA_EXPORT ViStatus viFindRsrc(ViSession s, const ViChar* expr, ViFindList* list, ViUInt32* n, ViChar desc[])
{
    return v::FindRsrc(s, expr, list, n, desc);
}
VISA_EXPORT ViStatus viFindNext(ViFindList list, ViChar desc[]) { return v::FindNext(list, desc); }
VISA_EXPORT ViStatus viOpen(ViSession s, const ViChar* name, ViUInt32 mode, ViUInt32 tmo, ViSession* vi)
{
    return v::Open(s, name, mode, tmo, vi);
}
VISA_EXPORT ViStatus viClose(ViObject vi) { return v::Close(vi); }
VISA_EXPORT ViStatus viSetAttribute(ViObject vi, ViAttr a, ViAttrState value) { return v::SetAttribute(vi, a, value); }
VISA_EXPORT ViStatus viGetAttribute(ViObject vi, ViAttr a, void* value) { return v::GetAttribute(vi, a, value); }
VISA_EXPORT ViStatus viWrite(ViSession vi, const ViByte* buf, ViUInt32 n, ViUInt32* done)
{
    return v::Write(vi, buf, n, done);
}
VISA_EXPORT ViStatus viFlush(ViSession vi, ViUInt32 mask) { return v::Flush(vi, mask); }
VISA_EXPORT ViStatus viClear(ViSession vi) { return v::Clear(vi); }
VISA_EXPORT ViStatus viSetBuf(ViSession vi, ViUInt32 mask, ViUInt32 size) { return v::SetBuf(vi, mask, size); }
#ifndef VISA_SHIM_WITHOUT_READ
// CVisaLibrary::Load binds viRead in every case, so a library built without this function is
// refused as a whole.
VISA_EXPORT ViStatus viRead(ViSession vi, ViByte* buf, ViUInt32 n, ViUInt32* done) { return v::Read(vi, buf, n, done); }
#endif
// Formats in two passes, one to measure and one to fill a buffer of that size, then hands the text
// to WriteText as a single write.
VISA_EXPORT ViStatus viPrintf(ViSession vi, const ViChar* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // A formatting call uses up its va_list, so the measuring pass gets a copy and args stays
    // fresh for the second pass.
    va_copy(copy, args);
    const int n = plat::VsnprintfC(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(args);
        return VI_ERROR_INV_EXPR;
    }
    // One more than the measured length, for the closing NUL: "*IDN?" measures 5, takes a buffer
    // of 6, and 5 bytes are sent.
    std::vector<char> text(size_t(n) + 1);
    plat::VsnprintfC(text.data(), text.size(), format, args);
    va_end(args);
    return v::WriteText(vi, std::string(text.data(), size_t(n)));
}
VISA_EXPORT ViStatus viScanf(ViSession vi, const ViChar* format, ...)
{
    std::string line;
    const ViStatus s = v::ReadLine(vi, line);
    // Errors are negative. Positive completion codes, such as a read ended by the termination
    // character, still bring text and go on to be parsed.
    if (s < 0)
        return s;
    va_list args;
    va_start(args, format);
    plat::VsscanfC(line.c_str(), format, args);
    va_end(args);
    return VI_SUCCESS;
}
