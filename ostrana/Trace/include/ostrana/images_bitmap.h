// The program's images, read at run time from its "bitmap" folder beside the program. The
// shipped file names differ in case from the names the windows build ("Infsup1.bmp" in one
// window, "InfSup1.bmp" in another), so a name is looked up whatever the case of the folder
// and of the file.
#pragma once
#include <string>

namespace ostrana {

inline constexpr const char* kDossierImages = "bitmap";

// The path of the file `name` in the "bitmap" folder of programFolder: the entry whose name
// equals it ignoring ASCII case, else the name as it stands (which may not exist).
// programFolder empty means the working folder.
std::string CheminImage(const std::string& programFolder, const std::string& name);

} // namespace ostrana
