// Numbers as text with "." whatever the process locale. The C library's printf
// and strtod families follow LC_NUMERIC, which a desktop program (or the host
// that loaded a plug-in) may have set to a decimal comma; these run them in the
// "C" locale on the calling thread only, so no other thread sees a change.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// snprintf with the "C" locale's number forms.
int SnprintfC(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VsnprintfC(char* buf, size_t size, const char* format, va_list args);
// The same as a string, of any length.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtod and atof with the "C" locale's decimal point.
double StrtodC(const char* text, char** end = nullptr);
float StrtofC(const char* text, char** end = nullptr);
inline double AtofC(const char* text) { return StrtodC(text, nullptr); }
inline double AtofC(const std::string& text) { return StrtodC(text.c_str(), nullptr); }

// A decimal number as a person types it into a field: an optional sign, digits with "." or ","
// as the decimal mark (one mark at most), an optional exponent ("1e-3", "2,5E3"), spaces
// around it. Anything else (a mark twice, "." and "," together as in "1,234.5", letters, a
// value that is not finite) is false and leaves value alone: a typed "12,5" is 12.5 or
// refused, never 125.
bool ParseTypedDecimal(std::string_view text, double& value);

// sscanf with the "C" locale's number forms.
int SscanfC(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
int VsscanfC(const char* text, const char* format, va_list args);

// The "C" locale on this thread while the object lives (for code that writes
// through fprintf or another locale-dependent call of the C library).
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    void* m_previous;
};

} // namespace plat
