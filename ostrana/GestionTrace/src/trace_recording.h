// A recording file read into scratch storage, so that a refused file changes nothing.
#pragma once
#include "ostrana/trace_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrana {

struct Recording {
    DescripteurDefaut descriptors[kNbDescripteurs];
    EnteteTrace headers[4];
    std::vector<std::int32_t> samples;  // 4 x 50000, host order, not inverted
};

// 0 read; 1 the file cannot be opened (no message); -1 after its message.
int ReadRecording(const std::string& path, Recording& r);
// Puts a read recording into the descriptors, headers, `Signal` and the fault lists.
void CommitRecording(const Recording& r, DescripteurDefaut* descriptors, EnteteTrace* headers);
// A message box of two five-language texts.
void Message(const char* const (&title)[5], const char* const (&text)[5]);

} // namespace ostrana
