// The main of a benchmark that draws windows: the offscreen platform unless
// another is asked for, a throw-away default profile and one application.
#pragma once
#include "platform/profile.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

inline int RunGuiBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/velmora_bench_XXXXXX";
    const std::string dir = mkdtemp(pattern);
    plat::CProfile::SetDefault(std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, dir));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat::CProfile::SetDefault(nullptr);
    std::filesystem::remove_all(dir);
    return 0;
}
