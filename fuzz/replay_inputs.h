// The files of a seed folder (its seeds and the inputs of faults found before), in name order.
#pragma once
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

inline std::vector<std::filesystem::path> ReplayInputs(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}
