#include "file_side_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>

#include <algorithm>

namespace velmora {

void AddFileDialogSidePanel(QFileDialog& dialog, QWidget* panel)
{
    // The panel keeps the width its fields ask for, and so does the folder box: the dialog grows.
    panel->setMinimumWidth(std::max(panel->minimumWidth(), panel->sizeHint().width()));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(panel, 0, grid->columnCount(), std::max(1, grid->rowCount()), 1);
    if (auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        lookIn->setMinimumWidth(std::max(lookIn->minimumWidth(), kLookInMinWidth));
}

}  // namespace velmora
