// What the two export dialogs (packet list and waveform) build alike: translated
// texts, control names by id, the value-format list, the title by language and
// the "Output Range" group of two lists with their edits.
#pragma once

#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace velmora {

// The text in the program's language.
QString ExportTr(const char* text);
// Names a control "Ctrl<id>" (how tests and the dialog find it).
void NameExportControl(QWidget* w, int id);

// The value formats both dialogs offer, in their list order.
inline constexpr const char* kExportFormatTexts[7] = {"Binary",    "Decimal",   "Decimal(Signed)", "Hexadecimal",
                                                      "ASCII",     "Gray Code", "Complement"};

// Language 1 simplified, 2 traditional, 3 English; otherwise by the system locale
// (empty for a locale that is neither Chinese nor English).
QString ExportTitleForLanguage(int language, const char* simplified, const char* traditional, const char* english);

// The "Output Range" group: "From" and "To" lists, each with its edit.
struct ExportRangeControls {
    QGroupBox* group = nullptr;
    QComboBox* from = nullptr;
    QComboBox* to = nullptr;
    QLineEdit* fromEdit = nullptr;
    QLineEdit* toEdit = nullptr;
};
ExportRangeControls BuildExportRangeGroup(QWidget* parent, int fromId, int toId, int fromEditId, int toEditId);

} // namespace velmora
