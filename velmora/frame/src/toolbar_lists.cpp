/*
 * Works out how many entries the toolbar lists offer and what their boxes show, from the model
 * options and stored values. No state is kept, and options that are null or not loaded give
 * default limits.
 */
#include "toolbar_lists.h"

#include "model_options.h"

namespace velmora {

namespace {

constexpr int kLargestRowHeight = 180;

// Counting stops at the first value above the limit, so the table must ascend: 1, 2, 5 with limit
// 3 gives 2. n must not exceed N.
template <size_t N>
int CountUpTo(const std::array<int, N>& values, int n, int limit)
{
    for (int i = 0; i < n; ++i)
        if (values[static_cast<size_t>(i)] > limit)
            return i;
    return n;
}

}  // namespace

bool IsShortTriggerPosList(const CModelOptions* options)
{
    return options && options->IsLoaded() && options->GetOption(10) == 0;
}

int HeightChoiceCount(const CModelOptions* options)
{
    const int n = static_cast<int>(kRowHeights.size());
    return options && options->IsLoaded() ? CountUpTo(kRowHeights, n, options->GetOption2(4)) : n;
}

int PageChoiceCount(const CModelOptions* options)
{
    return options && options->IsLoaded() ? CountUpTo(kPageCounts, kPageChoiceMax, options->GetOption2(0))
                                          : kPageChoiceMax;
}

int PageListCount(int maxPages)
{
    return CountUpTo(kPageCounts, kPageChoiceMax, maxPages);
}

std::string HeightBoxText(int stored, const CModelOptions* options)
{
    // Loaded options replace the limit of 180; without them a stored 181 shows as 18.
    const int largest = options && options->IsLoaded() ? options->GetOption2(4) : kLargestRowHeight;
    return stored < 1 || stored > largest ? "18" : std::to_string(stored);
}

std::string FontSizeBoxText(int stored)
{
    return stored < 1 ? "12" : std::to_string(stored);
}

int RamSizeListCount(int modelChoices, bool withoutTop)
{
    const int n = modelChoices - (withoutTop ? 1 : 0);
    const int most = static_cast<int>(kRamSizeTexts.size());
    // Bounded at both ends: no choices less the top one gives 0, not -1, and the count never
    // exceeds the available texts.
    return n < 0 ? 0 : n > most ? most : n;
}

bool IsWithoutTopRamSize(bool stackedEnabled, bool compressionOn, int compressionType)
{
    return stackedEnabled || (compressionOn && compressionType == 1);
}

}  // namespace velmora
