// The model's option file: feature switches and limits that commands,
// dialogs, toolbars and views ask by index.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat { class CArchive; }

namespace velmora {

// Size of the ".opt" file: 2 x 32-bit, 16-bit, 8 x 32-bit, 50 x 32-bit, 50 x 32-bit.
inline constexpr size_t kModelOptionFileSize = 4 + 4 + 2 + 8 * 4 + 50 * 4 + 50 * 4;
static_assert(kModelOptionFileSize == 442, "option file layout");
inline constexpr int kModelOptionCount = 50;
// Folder beside the program that holds the option files, and their extension.
inline constexpr const char* kModelOptionFolder = "OPT";
inline constexpr const char* kModelOptionExtension = ".opt";
// The message shown when the option file is missing or cannot be used.
inline constexpr int kModelOptionMissingStringId = 61795;
inline constexpr const char* kModelOptionMissingText =
    "There is a lack of an important la.opt file,the software will not start.";

class CModelOptions {
public:
    enum LoadResult { loaded, unreadable, wrongSize };

    CModelOptions();
    virtual ~CModelOptions() = default;

    // Reads or writes the file fields in order, by the archive's direction.
    void Serialize(plat::CArchive& ar);
    // Whether the option file was loaded.
    bool IsLoaded() const { return m_loaded != 0; }
    // Sets the loaded flag; always true.
    bool SetLoaded(bool flag);
    // Feature switch at index 0-49; 0 outside.
    int32_t GetOption(int index) const;
    // Model limit at index 0-49; 0 outside.
    int32_t GetOption2(int index) const;
    // The model id that start-up hands to the unit-access layer.
    uint16_t GetDefaultModelId() const { return m_defaultModelId; }

    // Loads the option file; the record is left unchanged unless it is exactly 442 readable bytes.
    LoadResult LoadFromFile(const std::string& path);
    // Fills the record from a 442-byte image; false (record unchanged) for any other size.
    bool ReadImage(const uint8_t* data, size_t size);

    // The option file path: <program folder>/OPT/<model name>.opt.
    static std::string OptionFilePath(const std::string& programFolder, const std::string& modelName);

private:
    int32_t m_header1 = 10000;
    int32_t m_header2 = 30000;
    uint16_t m_defaultModelId = 0x7000;
    std::array<int32_t, 8> m_values{};
    uint8_t m_loaded = 0;
    std::array<int32_t, kModelOptionCount> m_switches{};
    std::array<int32_t, kModelOptionCount> m_limits{};
};

} // namespace velmora
