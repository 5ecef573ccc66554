// A throw-away profile folder for tests that touch the parameter block.
#pragma once
#include "platform/profile.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct TempProfile {
    std::filesystem::path dir;
    std::shared_ptr<plat::CProfile> profile;

    TempProfile()
    {
        // mkdtemp writes the unique suffix over the X characters, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/velmora_params_XXXXXX";
        dir = mkdtemp(pattern);
        profile = std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, dir.string());
        plat::CProfile::SetDefault(profile);
    }
    ~TempProfile()
    {
        // Unset first, so that the default profile does not outlive its folder.
        plat::CProfile::SetDefault(nullptr);
        profile.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
