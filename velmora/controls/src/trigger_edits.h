// The number edits of the Trigger Properties dialog: its page count, bounded
// by the document's memory depth, and its trigger count.
#pragma once
#include "toolbar_edits.h"

namespace velmora {

// 1 to 16777215 / (samples of the RAM size index) + 1.
NumberRule TriggerPageRule(int ramIndex);

class CTriggerPageEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CTriggerPageEdit(QWidget* parent = nullptr) : CNumberEdit(1, parent) {}
    void SetDocument(const CVelmoraDoc* doc) { m_doc = doc; }

protected:
    NumberRule Rule() const override;

private:
    const CVelmoraDoc* m_doc = nullptr;
};

// 1 to 65535.
class CCountEdit : public CNumberEdit {
    Q_OBJECT
public:
    explicit CCountEdit(QWidget* parent = nullptr) : CNumberEdit(1, parent) {}

protected:
    NumberRule Rule() const override { return TriggerCountRule(); }
};

}  // namespace velmora
