#include "file_side_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>

#include <algorithm>

namespace velmora {

void AddFileDialogSidePanel(QFileDialog& dialog, QWidget* panel)
{
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(panel, 0, grid->columnCount(), std::max(1, grid->rowCount()), 1);
    // The panel takes its room from the dialog's width, not from the folder box.
    if (auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        lookIn->setMinimumWidth(std::max(lookIn->minimumWidth(), kLookInMinWidth));
}

}  // namespace velmora
