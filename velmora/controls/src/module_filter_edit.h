// The module-name filter of the "Bus Property" dialog: each key refilters the
// dialog's module list by the trimmed text; Escape empties it, Delete does nothing.
#pragma once
#include "filter_edit.h"

#include <string>

namespace velmora {

class IModuleFilterOwner {
public:
    virtual ~IModuleFilterOwner() = default;
    // Lists the modules whose names begin with the text (case-insensitive); empty: all.
    virtual void FilterModuleList(const std::string& text) = 0;
};

class CModuleFilterEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CModuleFilterEdit(QWidget* parent = nullptr);
    void SetOwner(IModuleFilterOwner* owner) { m_owner = owner; }

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Hand(const QString& text);
    IModuleFilterOwner* m_owner = nullptr;
};

}  // namespace velmora
