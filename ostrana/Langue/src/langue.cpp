#include "ostrana/langue.h"
#include "platform/file.h"
#include "platform/safe_file.h"

#include "platform/cvi_panel.h"
#include "platform/number_typing.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrana {

int LangueAppli = 0;

// Gives 0 for an index outside the table, so a lookup never reads past its ends: with five
// languages, 5 and -1 both become 0.
int LangueValide(int langue)
{
    return langue >= 0 && langue < kNombreLangues ? langue : 0;
}

const char* TexteEn(const Texts5& texts, int langue)
{
    return texts[LangueValide(langue)];
}

const char* Texte(const Texts5& texts)
{
    return TexteEn(texts, LangueAppli);
}

// Returns false, with out left empty, when the converter cannot be opened, the input is malformed
// or a character has no Windows-1252 byte. A null input counts as empty text and succeeds.
bool ToWindows1252(const char* utf8, std::string& out)
{
    out.clear();
    if (!utf8)
        return true;
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> in(utf8, utf8 + std::strlen(utf8));
    // A UTF-8 character takes at least one byte and becomes a single one, so the input's length is
    // room enough.
    std::vector<char> buffer(in.size() + 1);
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft != 0)
        return false;
    out.assign(buffer.data(), dst);
    return true;
}

const Texts5* TableNommee(const std::string& name)
{
    for (const NamedTexts& t : kVocabulaire)
        if (name == t.name)
            return t.texts;
    return nullptr;
}

void MAJ_FichierAide(const std::string& programFolder, const std::string& destinationFolder)
{
    const std::string destination = destinationFolder + "/Ostrana.pdf";
    const std::string source = programFolder + "/help/Ostrana_" + country[LangueValide(LangueAppli)] + ".pdf";
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error)) {
        // No help in this language: the copy of another language's goes (a plain file only).
        struct stat st {};
        // lstat examines the entry itself, so a symbolic link fails the regular-file test and
        // stays in place.
        if (::lstat(destination.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(destination.c_str());
        return;
    }
    // The new copy replaces the old one only once it is whole: a copy that cannot be read or
    // written leaves the old one as it was.
    std::vector<uint8_t> bytes;
    if (plat::ReadWholeFile(source, bytes))
        plat::WriteFileSafely(destination,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ChangementLangue(int k, const MenuLangue& menu, const std::string& programFolder,
                      const std::string& destinationFolder, const std::function<void()>& rebuild)
{
    cvi::SetWaitCursor(1);
    // Read before LangueAppli changes, because the check mark to clear belongs to the old
    // language.
    const int current = LangueValide(LangueAppli);
    if (menu.menuBar && menu.items[current])
        cvi::SetMenuBarAttribute(menu.menuBar, menu.items[current], cvi::ATTR_CHECKED, 0);
    LangueAppli = LangueValide(k);
    MAJ_FichierAide(programFolder, destinationFolder);
    if (rebuild)
        rebuild();
    cvi::SetWaitCursor(0);
}

void ChangeLanguePanelDriver(int panel, int textControl)
{
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(Texte(MsgAttente)));
    cvi::SetCtrlVal(panel, textControl, std::string(Texte(InstallDriver)));
}

void MotsDesChampsNumeriques()
{
    plat::NumberWords words;
    words.numberOnly = [] { return std::string(Texte(MsgNombreSeul)); };
    words.outOfRange = [] { return std::string(Texte(MsgHorsLimites)); };
    words.offStep = [] { return std::string(Texte(MsgPasDuChamp)); };
    words.full = [] { return std::string(Texte(MsgChampPlein)); };
    plat::SetNumberWords(std::move(words));
}

} // namespace ostrana
