// Images of the "bitmap" folder found whatever the case of the shipped names.
#include "ostrana/images_bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ostrana {
namespace {

namespace fs = std::filesystem;

TEST(CheminImage, FindsTheFileWhateverTheCase)
{
    const fs::path dir = fs::path(::testing::TempDir()) / "ostrana_images_case";
    fs::remove_all(dir);
    fs::create_directories(dir / "Bitmap");
    std::ofstream(dir / "Bitmap" / "InfSup1.bmp") << "BM";
    std::ofstream(dir / "Bitmap" / "none2.BMP") << "BM";
    const std::string folder = dir.string();
    // One window asks for "Infsup", another for "InfSup": both reach the shipped file.
    EXPECT_EQ(CheminImage(folder, "Infsup1.bmp"), (dir / "Bitmap" / "InfSup1.bmp").string());
    EXPECT_EQ(CheminImage(folder, "InfSup1.bmp"), (dir / "Bitmap" / "InfSup1.bmp").string());
    EXPECT_EQ(CheminImage(folder, "none2.bmp"), (dir / "Bitmap" / "none2.BMP").string());
    // A missing image keeps the name asked for, in the folder found.
    EXPECT_EQ(CheminImage(folder, "Ext4.bmp"), (dir / "Bitmap" / "Ext4.bmp").string());
    // Without the folder at all: the plain name under "bitmap".
    EXPECT_EQ(CheminImage((dir / "nothing").string(), "Sup1.bmp"), (dir / "nothing" / "bitmap" / "Sup1.bmp").string());
    fs::remove_all(dir);
}

} // namespace
} // namespace ostrana
