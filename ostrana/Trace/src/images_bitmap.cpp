/*
 * Builds the path of a picture under the program folder, accepting names that differ only in
 * letter case. CheminImage resolves the picture folder first, then the file inside it, both
 * through Entree. Where no entry matches, the name is joined on as given, so a path comes back
 * even for a file that does not exist.
 */
#include "ostrana/images_bitmap.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace ostrana {

namespace {

namespace fs = std::filesystem;

bool MemeNom(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The entry of folder named `name` ignoring case (the exact name first); empty when none.
fs::path Entree(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (fs::exists(folder / name, ec))
        return folder / name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (MemeNom(it->path().filename().string(), name))
            return it->path();
    return {};
}

} // namespace

std::string CheminImage(const std::string& programFolder, const std::string& name)
{
    const fs::path base = programFolder.empty() ? fs::path(".") : fs::path(programFolder);
    fs::path folder = Entree(base, kDossierImages);
    if (folder.empty())
        folder = base / kDossierImages;
    const fs::path file = Entree(folder, name);
    const fs::path chosen = file.empty() ? folder / name : file;
    // An empty program folder was searched as "."; the result is made relative to it again.
    return programFolder.empty() ? chosen.lexically_relative(".").string() : chosen.string();
}

} // namespace ostrana
