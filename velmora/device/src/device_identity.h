// Model-dependent constants and names of the logic-analyzer units, answered
// from one number: the model id (the USB product id of the model).
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

// The model id a unit-access layer starts with before a model is chosen.
inline constexpr uint16_t kInitialModelId = 0x7000;
// The one model the program knows.
inline constexpr uint16_t kKnownModelId = 28944;
inline constexpr const char* kKnownModelName = "KV2900-PC";
inline constexpr const char* kUnknownModelName = "Unknown";

class CDeviceIdentity {
public:
    virtual ~CDeviceIdentity() = default;

    // Stores the model id; always true.
    bool SetModelId(uint16_t id);
    // The stored model id.
    uint16_t GetModelId() const { return m_modelId; }
    // The model family that selects rate, RAM and trigger limits (0 for unknown models).
    int GetModelFamily() const;
    // Number of RAM-size choices of the model.
    int GetRamSizeChoiceCount() const;
    // Number of channels of the model.
    int GetChannelCount() const;
    // The model id when it is a known model, else 0; the argument is not used.
    uint16_t GetKnownModelId(int unused = 0) const;
    // The old-style hardware type code of the model id (0 when it has none).
    int GetHardwareTypeCode() const;
    // The model name, or an empty text for an unknown model.
    std::string GetModelName() const;
    // The model name, or "Unknown".
    std::string GetDisplayModelName() const;
    // The name of the given id, or "Unknown"; sets found to 1 in either case.
    std::string GetModelNameOfId(uint16_t id, int& found) const;
    // The edition's model name of the given id, or "Unknown".
    std::string GetEditionModelName(uint16_t id) const;
    // Whether a pair of model codes may work together; every pair may.
    bool IsModelPairAccepted(int first, int second) const;
    // The edition text of the title and the About box.
    std::string GetEditionText() const;
    // The four comment lines at the head of exported text files.
    std::string GetExportBanner() const;

private:
    uint16_t m_modelId = kInitialModelId;
};

} // namespace velmora
