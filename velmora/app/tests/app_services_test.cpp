// Application services: shortcut texts, bar names, auto-save space, free
// space, memory load and monitor sums.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "accelerator_manager.h"
#include "app_services.h"

using namespace velmora;

// Checks small helper functions one by one against values worked out by hand; the cases share no
// state, so they can run in any order. The lookups use a manager or registry built inside the
// case, and the calculations take their input as arguments, so their results do not depend on the
// machine. The disk and memory queries do ask the real system, so they are checked by bounds or
// against a second reading.
TEST(AppServicesTest, ShortcutAndMenuTexts)
{
    CAcceleratorManager m;
    m.SetAccel(1, 32795, 116, "Single Run", false);
    // Flags 9 are 1 (virtual key) plus 8 (Ctrl) and key 116 is F5, so the command now holds both
    // F5 and Ctrl+F5.
    m.SetAccel(9, 32795, 116, "Single Run", false);
    m.SetAccel(9, 100, 0, "No key", false);
    EXPECT_EQ(GetShortcutText(m, 32795), "Ctrl+F5");  // the last key of the list
    EXPECT_EQ(GetShortcutText(m, 100), "");
    EXPECT_EQ(GetShortcutText(m, 999), "");
    EXPECT_EQ(CutAtTab("Open...\tCtrl+O"), "Open...");
    EXPECT_EQ(CutAtTab("Save"), "Save");
    EXPECT_EQ(CutAtTab("\tx"), "");
}

TEST(AppServicesTest, BarNameRegistry)
{
    CBarNameRegistry r;
    // A miss returns false and adds the name, so the second lookup of "D" succeeds. Misses leave
    // the found index alone.
    EXPECT_FALSE(r.LookupBarShortcutName("C"));
    EXPECT_FALSE(r.LookupBarShortcutName("D"));
    EXPECT_EQ(r.GetFoundIndex(), 0);
    EXPECT_TRUE(r.LookupBarShortcutName("D"));
    EXPECT_EQ(r.GetFoundIndex(), 1);
    EXPECT_FALSE(r.LookupBarShortcutName("d"));  // exact comparison
    EXPECT_EQ(r.GetFoundIndex(), 1);
    EXPECT_EQ(r.GetNames(), (std::vector<std::string>{"C", "D", "d"}));
}

TEST(AppServicesTest, AutoSaveSpaceAndFreeSpace)
{
    struct Space {
        int64_t depth;
        uint32_t kb;
    };
    // The results follow whole multiples of 16717216, at 4096 KB each and never below 4096:
    // 33434431 is one short of two multiples and still gives 4096.
    const Space spaces[] = {{-5, 4096},     {0, 4096},         {16717216, 4096},    {16717217, 4096},
                            {33434431, 4096}, {33554432, 8192}, {167172160, 40960}};
    for (const Space& s : spaces)
        EXPECT_EQ(EstimateAutoSaveSpace(s.depth), s.kb) << s.depth;

    struct Fit {
        uint64_t neededKb;
        uint32_t freeMb;
        bool fits;
    };
    // Needed space is rounded down to whole megabytes: 5119 KB counts as 4 and fits, 5120 KB
    // counts as 5 and does not.
    const Fit fits[] = {{4096, 4, true}, {4096, 3, false}, {5119, 4, true}, {5120, 4, false}, {1023, 0, true},
                        {1024, 0, false}};
    for (const Fit& f : fits)
        EXPECT_EQ(FitsFreeSpace(f.neededKb, f.freeMb), f.fits) << f.neededKb << " " << f.freeMb;

    QTemporaryDir dir;
    const uint32_t free = GetDiskFreeMegabytes(dir.path().toStdString());
    EXPECT_GT(free, 0u);
    // A file not yet made counts on the file system of its folder.
    EXPECT_EQ(GetDiskFreeMegabytes(dir.filePath("not/yet/a.qvc").toStdString()) / 1024, free / 1024);
    EXPECT_TRUE(HasEnoughDiskSpace(1024, "", dir.path().toStdString()));
    // The extra 64 GB keeps the answer false even if space is freed meanwhile; the cast keeps the
    // product from wrapping at 32 bits.
    EXPECT_FALSE(HasEnoughDiskSpace(uint64_t(free) * 1024 + 1024 * 1024 * 64, dir.path().toStdString(), ""));
}

TEST(AppServicesTest, MemoryLoadFromMeminfo)
{
    // (1000 - 50) / 1000 gives 95; MemFree plays no part.
    EXPECT_EQ(MemoryLoadPercentOf("MemTotal:       1000 kB\nMemFree:   5 kB\nMemAvailable:    50 kB\n"), 95);
    EXPECT_EQ(MemoryLoadPercentOf("MemTotal: 1000 kB\nMemAvailable: 1000 kB\n"), 0);
    // A total of zero must give 0 and not a division by zero.
    EXPECT_EQ(MemoryLoadPercentOf("MemTotal: 0 kB\nMemAvailable: 0 kB\n"), 0);
    EXPECT_EQ(MemoryLoadPercentOf("garbage"), 0);
    const int now = SystemMemoryLoadPercent();
    EXPECT_GE(now, 0);
    EXPECT_LE(now, 100);
}

TEST(AppServicesTest, MonitorSums)
{
    const CMonitorLayout l = EnumMonitors({QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)});
    EXPECT_EQ(l.totalWidth, 3200);
    EXPECT_EQ(l.greatestHeight, 1080);
    ASSERT_EQ(l.sizes.size(), 2u);
    EXPECT_EQ(l.sizes[1], std::make_pair(1920, 1080));
    EXPECT_EQ(l.rects[1].left(), 1280);
    const CMonitorLayout none = EnumMonitors({});
    EXPECT_EQ(none.totalWidth, 0);
    EXPECT_EQ(none.greatestHeight, 0);
}
