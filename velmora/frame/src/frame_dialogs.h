// The capture document's dialogs that live with the main frame (Noise Filter,
// Frequency Mode, Logic Mode, DSO-stacked Settings) and the frame's two debug commands.
#pragma once

namespace velmora {

class CVelmoraDoc;

inline constexpr unsigned kIdDebugParameters = 32961;
inline constexpr unsigned kIdDebugRamData = 32970;

// Puts the set-up dialogs and, in front of them, the frame's document dialogs before the installed
// ones (nothing when the frame's are in front already); every other dialog goes on to those.
void InstallFrameDialogs();

// "Display Parameter" and "Display Memory Data" over a document, modal.
void RunParameterDumpDialog(CVelmoraDoc& doc);
void RunMemoryDataDialog(CVelmoraDoc& doc);

}  // namespace velmora
