// An edit that takes at most two hexadecimal digits; a typed key first clears
// the selection, so typing over a selected pair replaces it.
#pragma once
#include "filter_edit.h"

namespace velmora {

class CHexByteEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CHexByteEdit(QWidget* parent = nullptr);

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
};

}  // namespace velmora
