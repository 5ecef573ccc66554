/*
 * Supplies shared pieces for export dialogs: translated text, predictable widget names, a title
 * picked by language and a ready-made range group. The group builder passes its labels through the
 * translation helper and its input widgets through the naming helper. Title selection works apart
 * from these, on three texts supplied by the caller.
 */
#include "export_dialog_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "platform/string_table.h"

namespace velmora {

QString ExportTr(const char* text)
{
    return QString::fromStdString(plat::TranslateText(text));
}

void NameExportControl(QWidget* w, int id)
{
    w->setObjectName(QString("Ctrl%1").arg(id));
}

// Codes 1 to 3 force a language; any other value follows the system locale. The result is empty
// when that locale is neither Chinese, English nor C, so callers must handle an empty title.
QString ExportTitleForLanguage(int language, const char* simplified, const char* traditional, const char* english)
{
    switch (language) {
    case 1: return QString::fromUtf8(simplified);
    case 2: return QString::fromUtf8(traditional);
    case 3: return QString::fromUtf8(english);
    default: break;
    }
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::Chinese)
        return QString::fromUtf8(system.script() == QLocale::TraditionalChineseScript ? traditional : simplified);
    if (system.language() == QLocale::English || system.language() == QLocale::C)
        return QString::fromUtf8(english);
    return {};
}

// Qt's parent chain owns the widgets, so the returned pointers are valid only while the group
// lives. The combo boxes and edits come back empty and unconnected.
ExportRangeControls BuildExportRangeGroup(QWidget* parent, int fromId, int toId, int fromEditId, int toEditId)
{
    ExportRangeControls c;
    c.group = new QGroupBox(ExportTr("Output Range"), parent);
    auto* layout = new QGridLayout(c.group);
    c.from = new QComboBox(c.group);
    c.to = new QComboBox(c.group);
    c.fromEdit = new QLineEdit(c.group);
    c.toEdit = new QLineEdit(c.group);
    NameExportControl(c.from, fromId);
    NameExportControl(c.to, toId);
    NameExportControl(c.fromEdit, fromEditId);
    NameExportControl(c.toEdit, toEditId);
    layout->addWidget(new QLabel(ExportTr("From"), c.group), 0, 0);
    layout->addWidget(c.from, 0, 1);
    layout->addWidget(c.fromEdit, 0, 2);
    layout->addWidget(new QLabel(ExportTr("To"), c.group), 1, 0);
    layout->addWidget(c.to, 1, 1);
    layout->addWidget(c.toEdit, 1, 2);
    return c;
}

} // namespace velmora
