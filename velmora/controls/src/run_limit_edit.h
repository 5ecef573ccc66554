// The repetitive-run limit of the "Trigger Range" page: a number of runs or a
// run time in the page's unit, each held to its range.
#pragma once
#include "filter_edit.h"
#include "toolbar_edits.h"

namespace velmora {

// The page that owns the field.
class IRunLimitOwner {
public:
    virtual ~IRunLimitOwner() = default;
    // 0 a run time, non-zero a number of runs.
    virtual int GetRangeKind() const = 0;
    // 0 second, 1 minute, 2 hour, 3 day.
    virtual int GetRangeTimeUnit() const = 0;
    virtual void SetRangeCount(int count) = 0;
    virtual void SetRangeTime(int time) = 0;
};

// The rule of a limit kind and time unit (an unknown unit counts as seconds): 1 up to 30 days in
// that unit, or up to 100000000 runs.
NumberRule RunLimitRule(int kind, int timeUnit);

class CRunLimitEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CRunLimitEdit(QWidget* parent = nullptr);
    void SetOwner(IRunLimitOwner* owner) { m_owner = owner; }

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void DecimalMarkRefused() override;  // the rule's message, its text put back

private:
    NumberRule Rule() const;
    // Shows the rule's message, puts back its text and tells the page that value.
    void Refuse(const NumberRule& rule);
    void Tell(int value);
    IRunLimitOwner* m_owner = nullptr;
};

}  // namespace velmora
