// Writes the help page of the keyboard map from the program's own accelerator table, so the
// page lists exactly the keys a new installation has.
//     velmora-keymap-page <page.htm>
#include "accel_key.h"
#include "default_keyboard.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Copies the text character by character, so the ampersand of an entity it has just written is
// never escaped a second time. Quotes pass unchanged, so the result suits element text but not
// attribute values.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <page.htm>\n", argv[0]);
        return 2;
    }
    // Binary mode writes the line ends as they stand here on every platform.
    std::ofstream out(argv[1], std::ios::binary);
    // The {{root}} marks go into the page literally; nothing in this program replaces them.
    out << "<html><head><meta charset=\"utf-8\"><title>Keyboard map</title>\n"
           "<link rel=\"stylesheet\" href=\"{{root}}help.css\"></head><body>\n"
           "<h1>Keyboard map</h1>\n"
           "<p>These are the keys Velmora starts with. The Shortcut Key page of Tools &gt; Customize... "
           "changes them: a command may get other keys, and keys marked <em>fixed</em> cannot be "
           "given to another command. The menus show the key of each command beside its name.</p>\n"
           "<table><tr><th>Keys</th><th>Command</th><th></th></tr>\n";
    for (const velmora::CDefaultAccel& a : velmora::DefaultKeyboardMap()) {
        const std::string keys = velmora::CAccelKey(a.flags, a.key, a.locked).GetText();
        out << "<tr><td><kbd>" << Escape(keys) << "</kbd></td><td>" << Escape(a.name) << "</td><td>"
            << (a.locked ? "fixed" : "") << "</td></tr>\n";
    }
    out << "</table>\n<p><a href=\"{{root}}Velmora/index.htm\">Velmora help</a></p>\n</body></html>\n";
    // A file that could not be opened leaves the stream failed through all the writes, so this one
    // test reports that as well as a failed write. Exit code 1 means output trouble, 2 a wrong
    // call.
    return out ? 0 : 1;
}
