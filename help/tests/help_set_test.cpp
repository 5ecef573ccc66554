// Every help document the code can open lies in the staged tree. The help calls' file names and
// topics are read from the sources of Velmora, the decoders, the DSO module and Ostrana, and each
// is resolved the way the programs resolve it, in every language they may run in.
#include <gtest/gtest.h>

#include "busui/setup_kit.h"
#include "busui/setup_pairs.h"
#include "language.h"
#include "ostrana/langue.h"
#include "platform/help_path.h"
#include "platform/help_viewer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One help document a source file can open: which tree it lies in ("bin": the program folder,
// "plugins": the decoders' folder), the ".chm" name and the topic (empty: the name's index).
struct HelpCall {
    std::string area, tree, file, topic, source;
    bool operator<(const HelpCall& o) const
    {
        return std::tie(area, tree, file, topic) < std::tie(o.area, o.tree, o.file, o.topic);
    }
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// The line without its "//" comment (a "//" inside a text stays).
std::string WithoutComment(const std::string& line)
{
    bool inText = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (inText && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            inText = !inText;
        } else if (!inText && line.compare(i, 2, "//") == 0) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::vector<fs::path> SourceFiles(const std::string& area)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELMORA_SOURCE_DIR) / area)) {
        const std::string path = entry.path().generic_string();
        if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos ||
            path.find("/sim/") != std::string::npos)
            continue;
        if (EndsWithIgnoringCase(path, ".cpp") || EndsWithIgnoringCase(path, ".h"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The help calls of one source file: each ".chm" literal (its index, unless its line also names a
// topic), each topic literal with the ".chm" names of its line (else of its file; else
// "Velmora.chm"), and the analysis pages that AnalysisHelpPath builds from a decoder's name.
void CollectFile(const fs::path& path, const std::string& area, std::set<HelpCall>& calls)
{
    const std::string text = ReadFile(path);
    const std::string name = path.filename().string();
    // A decoder's help lies beside its library unless it asks for the program's folder.
    const std::string tree =
        area == "plugins" && text.find("ProgramFolder()") == std::string::npos ? "plugins" : "bin";
    static const std::regex literal("\"((?:[^\"\\\\]|\\\\.)*)\"");
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> lines;  // chms, topics
    std::set<std::string> fileChms;
    std::istringstream in(text);
    std::string code;
    for (std::string raw; std::getline(in, raw);) {
        const std::string line = WithoutComment(raw);
        code += line + "\n";
        if (line.find("#include") != std::string::npos)
            continue;
        std::vector<std::string> chms, topics;
        for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
            const std::string s = (*it)[1];
            // A piece of a built name ("..." + name + " Analysis.htm") is no name of its own.
            size_t before = static_cast<size_t>(it->position());
            while (before > 0 && line[before - 1] == ' ')
                --before;
            if (before > 0 && line[before - 1] == '+')
                continue;
            if (EndsWithIgnoringCase(s, ".chm"))
                chms.push_back(s);
            else if (EndsWithIgnoringCase(s, ".htm") && s != "index.htm" && s != "VersionInfo.htm")
                topics.push_back(s);
        }
        fileChms.insert(chms.begin(), chms.end());
        if (!chms.empty() || !topics.empty())
            lines.push_back({chms, topics});
    }
    for (const auto& [chms, topics] : lines) {
        if (topics.empty())
            for (const std::string& chm : chms)
                calls.insert({area, tree, chm, "", name});
        std::vector<std::string> owners = chms;
        if (owners.empty())
            owners.assign(fileChms.begin(), fileChms.end());
        if (owners.empty())
            owners = {"Velmora.chm"};
        for (const std::string& topic : topics)
            for (const std::string& chm : owners)
                calls.insert({area, tree, chm, topic, name});
    }
    // Velmora.chm's index is what F1 opens; every Velmora.chm name in the program stands for it too.
    if (area == "velmora" && fileChms.count("Velmora.chm"))
        calls.insert({area, "bin", "Velmora.chm", "", name});
    static const std::regex analysis("AnalysisHelpPath\\([^;\"]*\"([^\"]+)\"\\s*\\)");
    for (std::sregex_iterator it(code.begin(), code.end(), analysis), end; it != end; ++it) {
        const std::string bus = (*it)[1];
        calls.insert({area, tree, "Velmora.chm", "/Introduction to Logic Analysis/" + bus + " Analysis/" + bus + " Analysis.htm",
                      name});
        calls.insert({area, tree, "Velmora.chm", "/Seting/SpecBus.htm", name});
    }
}

std::set<HelpCall> CollectHelpCalls()
{
    std::set<HelpCall> calls;
    for (const char* area : {"velmora", "plugins", "DSO", "ostrana"})
        for (const fs::path& file : SourceFiles(area))
            CollectFile(file, area, calls);
    return calls;
}

// The Ostrana documents: the prefixes of "help/<name>_" + country + ".pdf" in its sources.
std::set<std::string> OstranaDocumentPrefixes()
{
    std::set<std::string> prefixes;
    static const std::regex document("\"(/[Hh]elp/\\w+_)\"\\s*\\+\\s*country\\[");
    for (const fs::path& file : SourceFiles("ostrana")) {
        const std::string text = ReadFile(file);
        for (std::sregex_iterator it(text.begin(), text.end(), document), end; it != end; ++it)
            prefixes.insert((*it)[1]);
    }
    return prefixes;
}

std::string Describe(const HelpCall& c)
{
    return c.source + ": " + c.file + (c.topic.empty() ? "" : " " + c.topic) + " (" + c.tree + ")";
}

TEST(HelpSet, EveryHelpNameAndTopicTheCodeOpensIsInTheStagedTree)
{
    const std::set<HelpCall> calls = CollectHelpCalls();
    // The scan finds the calls it must: a name of each kind, the spellings with "%20", a decoder's topic.
    const auto found = [&](const std::string& file, const std::string& topic) {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const HelpCall& c) { return c.file == file && c.topic == topic; });
    };
    EXPECT_TRUE(found("Velmora.chm", ""));
    EXPECT_TRUE(found("hotkey.chm", ""));
    EXPECT_TRUE(found("CANBusModule.chm", ""));
    EXPECT_TRUE(found("LPTModuleEx.chm", "/Seting/SpecBus.htm"));
    EXPECT_TRUE(found("Velmora.chm", "::/Introduction%20to%20Logic%20Analysis/Bus%20Packet%20List.htm"));
    EXPECT_TRUE(found("Velmora.chm", "::/Introduction%20to%20Logic%20Analysis/DSO_stacked%20Settings.htm"));
    EXPECT_TRUE(found("Velmora.chm", "/Introduction to Logic Analysis/HDQ Analysis/HDQ Analysis.htm"));
    EXPECT_GT(calls.size(), 60u);

    const std::string bin = VELMORA_BIN_DIR, plugins = VELMORA_PLUGIN_DIR;
    for (const HelpCall& c : calls) {
        SCOPED_TRACE(Describe(c));
        if (c.area != "plugins") {
            // The program's folder rule, in English and both Chinese languages, "Help" or "help".
            for (int language : {0, 1, 2, 3}) {
                const std::string page = plat::HelpPagePath(plat::HelpFolder(bin, language), c.file, c.topic);
                EXPECT_FALSE(plat::ResolveHelpPage(page).empty()) << page;
                const std::string capital =
                    plat::HelpPagePath(velmora::GetHelpFolder(bin, language), c.file, c.topic);
                EXPECT_FALSE(plat::ResolveHelpPage(capital).empty()) << capital;
            }
        }
        // A decoder's paths by both of its folder rules and every language number.
        const std::string folder = c.tree == "bin" ? bin : plugins;
        if (c.area == "plugins") {
            for (int language : {0, 1, 2, 3}) {
                const std::string first = busui::HelpPagePath(busui::HelpFilePath(
                    folder, language, c.file, c.topic.empty() ? std::string() : c.topic));
                EXPECT_FALSE(plat::ResolveHelpPage(first).empty()) << first;
                if (c.topic.empty()) {
                    const std::string second =
                        busui::HelpPagePath(busui::HelpFilePathByFolders(folder, language, c.file));
                    EXPECT_FALSE(plat::ResolveHelpPage(second).empty()) << second;
                }
            }
        }
    }
}

TEST(HelpSet, TheVersionPageAndOstranasDocumentsAreStagedForEveryLanguage)
{
    const std::string bin = VELMORA_BIN_DIR;
    for (int language : {0, 1, 2, 3}) {
        const std::string page = velmora::GetHelpFolder(bin, language) + "VersionInfo.htm";
        EXPECT_FALSE(plat::ResolveHelpPage(page).empty()) << page;
    }
    const std::set<std::string> prefixes = OstranaDocumentPrefixes();
    EXPECT_EQ(prefixes, (std::set<std::string>{"/Help/FirstConnect_", "/help/Ostrana_"}));
    for (const std::string& prefix : prefixes)
        for (const char* country : ostrana::country) {
            const std::string document = bin + prefix + country + ".pdf";
            const std::string found = plat::ResolveHelpPage(document);
            ASSERT_FALSE(found.empty()) << document;
            std::ifstream in(found, std::ios::binary);
            char head[5] = {};
            in.read(head, 4);
            EXPECT_EQ(std::string(head), "%PDF") << found;
        }
}

// The keyboard map page lists the program's own keys.
TEST(HelpSet, TheKeyboardMapPageListsTheAcceleratorTable)
{
    const std::string page = plat::ResolveHelpPage(plat::HelpPagePath(plat::HelpFolder(VELMORA_BIN_DIR, 0), "hotkey.chm", ""));
    ASSERT_FALSE(page.empty());
    const std::string text = ReadFile(page);
    for (const char* row : {"<kbd>F5</kbd></td><td>Single Run", "<kbd>Ctrl+Shift+E</kbd></td><td>Export Waveform...",
                            "<kbd>Ctrl+A</kbd></td><td>Place A Bar</td><td>fixed"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
}

}  // namespace
