// ANSI text helpers: fixed character fields and the one display conversion
// between the ANSI bytes kept in files and the UTF-8 the UI shows.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The ANSI code page of a text, by the program's language.
enum class TextCodepage {
    Windows1252, // English
    GBK,         // Simplified Chinese (code page 936)
    Big5,        // Traditional Chinese (code page 950)
};

// Language index 0 English, 1 Simplified, 2 Traditional (the string-table triplet order);
// any other value gives English.
TextCodepage CodepageForLanguage(int language);

// Copies text into a fixed field of n bytes: up to its terminator, cut at n-1
// characters, then zeros to the end of the field (no stray bytes).
void CopyToField(char* field, size_t n, std::string_view text);
template <size_t N>
void CopyToField(char (&field)[N], std::string_view text) { CopyToField(field, N, text); }

// The text of a fixed field of n bytes: up to its terminator, or all n bytes
// when there is none.
std::string FieldText(const char* field, size_t n);
template <size_t N>
std::string FieldText(const char (&field)[N]) { return FieldText(field, N); }

// ANSI bytes to UTF-8 for display. A byte the code page does not define shows
// as U+FFFD (Windows-1252's five unused bytes map to U+0081.. as Windows does).
std::string AnsiToUtf8(std::string_view ansi, TextCodepage cp);
// UTF-8 back to ANSI bytes. A character the code page lacks, or a broken UTF-8
// sequence, becomes '?', as the Windows conversion does.
std::string Utf8ToAnsi(std::string_view utf8, TextCodepage cp);

} // namespace plat
