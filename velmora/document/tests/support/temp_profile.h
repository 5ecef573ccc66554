// A throw-away profile folder made the default profile for the life of the
// object; the prefix names the folder below /tmp.
#pragma once
#include "platform/profile.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct TempProfile {
    std::filesystem::path dir;
    std::shared_ptr<plat::CProfile> profile;

    explicit TempProfile(const std::string& prefix = "velmora_params")
    {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        dir = mkdtemp(pattern.data());
        profile = std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, dir.string());
        plat::CProfile::SetDefault(profile);
    }
    ~TempProfile()
    {
        plat::CProfile::SetDefault(nullptr);
        profile.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
