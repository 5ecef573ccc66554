// The whole process in a German desktop's locale (decimal comma) while this lives, as the
// programs' QApplication applies the desktop's; the locale before comes back at its end.
#pragma once
#include <clocale>
#include <string>

namespace velmora_test {

class GermanLocale {
public:
    GermanLocale()
    {
        const char* before = std::setlocale(LC_ALL, nullptr);
        m_saved = before ? before : "C";
        m_applied = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    // False when the system has no de_DE.UTF-8 (deps.sh makes it).
    bool Applied() const { return m_applied; }

private:
    std::string m_saved;
    bool m_applied = false;
};

}  // namespace velmora_test
