// Numbers as text with "." whatever the process locale. The C library's printf
// and strtod families follow LC_NUMERIC, which a desktop program (or the host
// that loaded a plug-in) may have set to a decimal comma; these run them in the
// "C" locale on the calling thread only, so no other thread sees a change.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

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
