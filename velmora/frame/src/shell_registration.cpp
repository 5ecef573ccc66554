/*
 * Writes a desktop entry and a MIME package that tie the project file type to the program.
 * RegisterShellFileTypes builds both texts in memory and stores them below the given data folder,
 * which UserDataFolder can supply.
 */
#include "shell_registration.h"

#include "platform/safe_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A desktop-entry Exec value: the program path quoted with its specials escaped.
std::string QuoteExec(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        // A lone percent sign would start a field code such as %f, so it is doubled.
        if (c == '%') {
            out += "%%";
            continue;
        }
        // A path a$b is written as a\\$b; reading the string value leaves a\$b, and removing the
        // quoting gives a$b.
        if (c == '"' || c == '`' || c == '$')
            out += "\\\\";  // the quoting's backslash, escaped for the string value
        // With the character itself this makes four backslashes, halved once by each of the two
        // readings.
        if (c == '\\')
            out += "\\\\\\";  // escaped for the quoting, then for the string value
        out += c;
    }
    return out + "\"";
}

bool WriteWhole(const fs::path& file, const std::string& text)
{
    // The error code keeps create_directories from throwing; the result depends on the write
    // alone.
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return plat::WriteFileSafely(file.string(), text);
}

} // namespace

std::string UserDataFolder()
{
    // A variable that is set but empty counts as not set.
    if (const char* d = std::getenv("VELMORA_DATA_DIR"); d && *d)
        return d;
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        return d;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share";
}

bool RegisterShellFileTypes(const std::string& dataFolder, const std::string& programPath, const std::string& appName)
{
    if (dataFolder.empty() || programPath.empty())
        return false;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << appName << "\n"
          << "Exec=" << QuoteExec(programPath) << " %f\n"
          << "MimeType=" << kProjectMimeType << ";\n"
          << "Terminal=false\n"
          << "Categories=Development;Electronics;\n";
    std::ostringstream mime;
    mime << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         << "  <mime-type type=\"" << kProjectMimeType << "\">\n"
         << "    <comment>Velmora File</comment>\n"
         << "    <glob pattern=\"*.qvs\"/>\n"
         << "  </mime-type>\n"
         << "</mime-info>\n";
    const fs::path root(dataFolder);
    // The MIME package is written only after the desktop entry succeeded, so a false result can
    // leave the entry in place.
    return WriteWhole(root / "applications" / kDesktopEntryName, entry.str()) &&
           WriteWhole(root / "mime" / "packages" / kMimePackageName, mime.str());
}

} // namespace velmora
