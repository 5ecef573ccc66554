// The application object of a decoder library and its three-language strings.
#pragma once
#include <cstddef>
#include <string>

// One text of a library's string table: id n English, n + 1 Simplified
// Chinese, n + 2 Traditional Chinese.
struct BusStringEntry {
    int id;
    const char* text;
};

// One per decoder module (held by its module object), living as long as the library.
class CBusPlugInApp {
public:
    // appName null: the library's own file title is the application name.
    CBusPlugInApp(const char* appName, const BusStringEntry* strings, size_t count);
    CBusPlugInApp(const CBusPlugInApp&) = delete;
    CBusPlugInApp& operator=(const CBusPlugInApp&) = delete;
    virtual ~CBusPlugInApp();

    // The application (profile) name.
    const std::string& GetAppName() const { return m_appName; }
    // Text of id in a language word (1 Simplified, 2 Traditional, else English);
    // the English text where no translation is given, empty for an unknown id.
    std::string LoadString(int id, int language) const;

private:
    const char* Find(int id) const;

    std::string m_appName;
    const BusStringEntry* m_strings;
    size_t m_count;
};
