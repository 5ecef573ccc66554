// A threshold voltage: a signed decimal with one point between -6.0 and 6.0.
#pragma once
#include "filter_edit.h"

namespace velmora {

class CVoltageEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CVoltageEdit(QWidget* parent = nullptr);
    // The text a refused value puts back.
    static constexpr const char* kRestoreText = "1.5";

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
};

}  // namespace velmora
