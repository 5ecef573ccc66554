// The fixed lists of the main toolbars' value boxes and the rules that pick
// how much of each list a model offers and what a box shows at first.
#pragma once
#include <array>
#include <string>

namespace velmora {

class CModelOptions;

inline constexpr std::array<const char*, 10> kRamSizeTexts = {"2K", "16K", "32K", "64K", "128K",
                                                             "256K", "512K", "1M", "2M", "4M"};
inline constexpr std::array<const char*, 18> kRateTexts = {
    "100Hz", "500Hz", "1KHz", "5KHz", "25KHz", "50KHz", "100KHz", "200KHz", "400KHz",
    "800KHz", "1MHz", "10MHz", "25MHz", "50MHz", "80MHz", "100MHz", "150MHz", "200MHz"};
inline constexpr std::array<int, 18> kRates = {100, 500, 1000, 5000, 25000, 50000, 100000, 200000, 400000,
                                               800000, 1000000, 10000000, 25000000, 50000000, 80000000,
                                               100000000, 150000000, 200000000};
inline constexpr std::array<const char*, 11> kTriggerPosTexts = {"0%", "10%", "20%", "30%", "40%", "50%",
                                                                "60%", "70%", "80%", "90%", "100%"};
inline constexpr std::array<int, 8> kPageCounts = {1, 2, 3, 4, 5, 10, 15, 20};  // pages: the first 7
inline constexpr int kPageChoiceMax = 7;
inline constexpr std::array<int, 14> kRowHeights = {18, 20, 22, 24, 26, 28, 30, 40, 50, 60, 70, 80, 90, 100};
inline constexpr std::array<int, 14> kFontSizes = {8, 9, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48};

// Profile values the boxes show.
inline constexpr const char* kSettingSectionName = "Setting";
inline constexpr const char* kItemHeightKey = "ItemHeight";
inline constexpr const char* kFontSizeKey = "FontSize";
inline constexpr int kDefaultItemHeight = 26;
inline constexpr int kDefaultFontSize = 12;

// True when the trigger-position box offers "10%".."90%" only (option file loaded, option 10 is 0).
bool IsShortTriggerPosList(const CModelOptions* options);
// Row heights offered: 14, or those before the first above the model's largest height.
int HeightChoiceCount(const CModelOptions* options);
// Page counts offered: 7, or those before the first above the model's page limit.
int PageChoiceCount(const CModelOptions* options);
// Page counts up to a maximum number of pages (at most 7).
int PageListCount(int maxPages);
// The row-height box's first text: the stored height, "18" when it is out of range.
std::string HeightBoxText(int stored, const CModelOptions* options);
// The font-size box's first text: the stored size, "12" below 1.
std::string FontSizeBoxText(int stored);
// RAM sizes listed: the model's count, one fewer without the top size.
int RamSizeListCount(int modelChoices, bool withoutTop);
// The top RAM size is left out with stacked units or compression of type 1.
bool IsWithoutTopRamSize(bool stackedEnabled, bool compressionOn, int compressionType);

}  // namespace velmora
