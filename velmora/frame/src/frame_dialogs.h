// The capture document's dialogs that live with the main frame (Noise Filter,
// Frequency Mode, Logic Mode) and the frame's two debug commands.
#pragma once

namespace velmora {

class CVelmoraDoc;

inline constexpr unsigned kIdDebugParameters = 32961;
inline constexpr unsigned kIdDebugRamData = 32970;

// Puts the frame's document dialogs in front of the installed ones (once); every other dialog
// goes on to those.
void InstallFrameDialogs();

// "Display Parameter" and "Display Memory Data" over a document, modal.
void RunParameterDumpDialog(CVelmoraDoc& doc);
void RunMemoryDataDialog(CVelmoraDoc& doc);

}  // namespace velmora
