// The ".qvs" project file around the document's own serialisation: the
// program's hooks that a load and a save call, the open dialog's preview and
// the data of the save dialog.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CVelmoraDoc;

inline constexpr int32_t kLowestProjectVersion = 20200;
inline constexpr size_t kProjectHeaderEnd = 300;        // the preview reads this start
inline constexpr const char* kProjectExtension = ".qvs";
inline constexpr const char* kAutoSaveExtension = ".qvc";

// Texts of the project file's messages.
inline constexpr const char* kTooNewVersionText = "Please use advanced version software to open the file.";
inline constexpr const char* kTooOldVersionText = "The version of file is too low, it can't be opened !";
inline constexpr const char* kLoadFailedText = "Unexpected file format.";
inline constexpr const char* kSaveFailedText = "Failed to save document.";

enum ProjectStringId : unsigned {
    IDS_PREVIEW_LOW_VERSION = 61655, // "Warning:Low in V2.02 can't carry on preview.\n"
    IDS_CASE_LEMMA = 61657,          // "case lemma"
};
// Adds the project file's texts to the process string table (once).
void RegisterProjectStrings();

// What a load or a save asks of the program around the document; the default does nothing.
class IProjectFileHost {
public:
    virtual ~IProjectFileHost() = default;
    // Lets the document's bus-module manager scan the decoder plug-ins before a load.
    virtual void ScanBusModules(CVelmoraDoc&) {}
    // Registers a bar's shortcut command with the keyboard-shortcut manager.
    virtual void AddBarAccelerator(uint32_t /*commandId*/, const std::string& /*barName*/) {}
    // Rebuilds the built-in I2C, UART and SPI buses of an old project from their rows.
    virtual void RebuildSpecialBuses(CVelmoraDoc&) {}
    // Binds a loaded bus to the document and its row and reloads its decoder module.
    virtual void BindLoadedBus(CVelmoraDoc&, int /*busIndex*/) {}
    // Sends the pulse-width trigger-module settings when the module is connected (the
    // default asks the document to).
    virtual void SendTriggerModuleSettings(CVelmoraDoc& doc);
    // After a successful open: trigger-page mode, contrast list, colours and names.
    virtual void OnDocumentOpened(CVelmoraDoc&) {}
    // The computer name for the author text.
    virtual std::string GetComputerName() const;
};

// The installed host (a default one that does nothing before start-up installs its own).
IProjectFileHost& GetProjectFileHost();
// Installs a host (null: the default again); gives the previous one or null.
IProjectFileHost* SetProjectFileHost(IProjectFileHost* host);

// The open dialog's preview of a project file.
struct CProjectPreview {
    std::string modelName;
    std::string time;
    std::string date;
    std::string project;
    std::string author;
    std::string title;
    std::string note;
    bool autoSave = false; // the path ends in ".qvc" (any case)

    // Reads the 300-byte start of the file; false (and nothing changed) when it cannot be read.
    bool Read(const std::string& path);
};

// The save dialog's members and the file chosen in it.
struct CSaveProjectDlgData {
    static constexpr size_t kProjectLimit = 19;
    static constexpr size_t kAuthorLimit = 19;
    static constexpr size_t kTitleLimit = 49;
    static constexpr size_t kNoteLimit = 149;

    std::string initialPath;
    std::string project;
    std::string title;
    std::string author;
    std::string note;
    std::string chosenPath;       // filled on OK
    std::string chosenExtension;  // the extension as the dialog reports it, without its dot
};
// Runs the save dialog; false on Cancel.
using SaveDialogRunner = std::function<bool(CSaveProjectDlgData&)>;

} // namespace velmora
