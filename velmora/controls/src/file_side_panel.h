// A panel of the program's own beside the controls of a file chooser (the project notes of Open
// and Save As, the export settings), which keeps the chooser's "Look in" box wide enough to
// show the folder.
#pragma once

class QFileDialog;
class QWidget;

namespace velmora {

// The least width of the "Look in" box of a chooser that carries a side panel.
inline constexpr int kLookInMinWidth = 240;

// Puts the panel right of the chooser's controls, over all their rows, at no less than the width
// it asks for; the "Look in" box keeps at least kLookInMinWidth pixels.
void AddFileDialogSidePanel(QFileDialog& dialog, QWidget* panel);

}  // namespace velmora
