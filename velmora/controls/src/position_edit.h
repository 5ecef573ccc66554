// The position box of the Add Bar dialog: a sample offset or a time with its
// unit letters, filtered character by character as it is typed.
#pragma once
#include "filter_edit.h"

namespace velmora {

class CPositionEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CPositionEdit(QWidget* parent = nullptr);
    // Whether a character typed into text with the selection (or caret) starting at start goes in;
    // backspace is the character 8.
    static bool Accepts(QChar c, const QString& text, int start);

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
};

}  // namespace velmora
