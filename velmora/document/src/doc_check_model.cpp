// The model check before a project file is opened.
#include "velmora_base_doc.h"

#include "doc_host.h"
#include "doc_strings.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {
constexpr int32_t kNameCheckFrom = 31100; // from this version the model names are compared
}

// Returns true when the file may be opened on this device. Otherwise it shows one message box and
// returns false, so the caller needs no message of its own.
bool CVelmoraBaseDoc::CheckFileModel(int32_t fileModelId, int32_t fileVersion, const std::string& filePath,
                                     int32_t extra) const
{
    const CDeviceIdentity& current = CurrentIdentity();
    int found = 0;
    const std::string fileModel = current.GetModelNameOfId(static_cast<uint16_t>(fileModelId), found);
    // The comparison uses the full 32-bit id, while the lookup above sees only the low 16 bits;
    // without it, an id such as 65536 plus a valid one would borrow that model's name.
    const bool knownId = fileModelId == kKnownModelId; // ids beyond 16 bits name no model
    const std::string fileName = knownId ? fileModel : std::string(kUnknownModelName);
    const std::string currentName = current.GetDisplayModelName();

    // Version 31099 is still matched by id, 31100 by name. An older file whose id fits neither
    // value falls through to the message.
    if (fileVersion < kNameCheckFrom) {
        // On a device that is not the known model this becomes 0, so an old file carrying model id
        // 0 is accepted there.
        const int32_t same = current.GetModelId() == kKnownModelId ? kKnownModelId : 0;
        const int32_t companion = current.GetHardwareTypeCode();
        if (fileModelId == same || fileModelId == companion)
            return true;
    } else if (fileName == currentName) {
        return true;
    }

    RegisterDocumentStrings();
    std::string text;
    // The longer text names the model to use instead, which makes no sense when the file's model
    // has no known name.
    if (fileName == kUnknownModelName) {
        text = plat::LoadString(IDS_OTHER_SERIES);
    } else {
        text = currentName + " " + plat::LoadString(IDS_CANNOT_OPEN) + fileName + plat::LoadString(IDS_FILE_SUFFIX)
             + "\n" + plat::LoadString(IDS_PLEASE_USE) + fileName + plat::LoadString(IDS_OPEN_FILE);
    }
    plat::MessageBox(text);
    return false;
}

} // namespace velmora
