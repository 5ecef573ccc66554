// Where a help page named by the programs really lies in the staged help tree. The programs
// name their pages in several spellings: "%20" or plain spaces in a topic, "Help" or "help"
// for the folder, and a Chinese language folder ("Si", "Tr") where only the English pages
// ship. A page whose ".." (also as "%2e%2e") or link leads out of the help folder is never one of
// them.
// These functions turn such a name into the file that is there.
#pragma once
#include <string>

namespace plat {

// A topic with its "%XX" escapes turned into the bytes they stand for ("%20" a space); a '%'
// not followed by two hexadecimal digits stays as it is.
std::string DecodeHelpTopic(const std::string& topic);

// The existing file that path names: the path itself, else the entry found whatever the case of
// each folder and file name, else the same page in the English folder ("/Si/" or "/Tr/" after a
// "help" folder becomes "/Eng/"). Empty when none of them exists, and when the file lies outside
// its "help" folder once every "..", "." and link is resolved.
std::string ResolveHelpPage(const std::string& path);

}  // namespace plat
