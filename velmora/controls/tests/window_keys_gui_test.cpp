// The window's keys from every filtered field: a key filter decides only what a key types into
// its own field, so Enter, Escape, Tab, Backtab and the keys with a modifier that the window acts
// on reach the dialog as from a plain field, and the field's text stays as it was.
#include "filter_edit.h"
#include "hex_byte_edit.h"
#include "in_place_edit.h"
#include "module_filter_edit.h"
#include "position_edit.h"
#include "run_limit_edit.h"
#include "setting_edits.h"
#include "toolbar_combos.h"
#include "trigger_edits.h"
#include "voltage_edit.h"

#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "window_keys_probe.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velmora;

namespace {

struct KeysRunLimitOwner : IRunLimitOwner {
    int GetRangeKind() const override { return 1; }
    int GetRangeTimeUnit() const override { return 0; }
    void SetRangeCount(int) override {}
    void SetRangeTime(int) override {}
};

struct KeysFilterOwner : IModuleFilterOwner {
    void FilterModuleList(const std::string&) override {}
};

struct KeysNameOwner : INameEditOwner {
    bool CommitNameEdit() override { return true; }
};

struct KeysSampleOwner : IBusWidthOwner {
    int GetDisplayMode() const override { return 2; }
};

struct FieldCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;  // the field (a list box for an edit part)
    unsigned kept = velmora_test::kKeepsNone;
};

void Fill(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->setEditText(QStringLiteral("12"));
    else if (auto* spin = qobject_cast<QSpinBox*>(field))
        spin->setValue(12);
    else
        static_cast<QLineEdit*>(field)->setText(QStringLiteral("12"));
}

}  // namespace

TEST(WindowKeys, EnterEscapeTabAndModifiedKeysReachTheDialogFromEveryFilteredField)
{
    plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    KeysRunLimitOwner runs;
    KeysFilterOwner filter;
    KeysNameOwner names;
    KeysSampleOwner samples;
    const FieldCase cases[] = {
        {"CFileNameEdit", [](QWidget* p) { return new CFileNameEdit(p); }},
        {"CAlnumEdit", [](QWidget* p) { return new CAlnumEdit(p); }},
        {"CTimeValueEdit", [](QWidget* p) { return new CTimeValueEdit(p); }},
        {"CDigitsEdit", [](QWidget* p) { return new CDigitsEdit(p); }},
        {"CBusWidthEdit in samples",
         [&](QWidget* p) {
             auto* e = new CBusWidthEdit(p);
             e->SetOwner(&samples);
             return e;
         }},
        {"CHexByteEdit", [](QWidget* p) { return new CHexByteEdit(p); }},
        {"CVoltageEdit", [](QWidget* p) { return new CVoltageEdit(p); }},
        {"CPositionEdit", [](QWidget* p) { return new CPositionEdit(p); }},
        {"CRunLimitEdit",
         [&](QWidget* p) {
             auto* e = new CRunLimitEdit(p);
             e->SetOwner(&runs);
             return e;
         }},
        {"CNameEdit", [](QWidget* p) { return new CNameEdit(p); }},
        {"CUartNameEdit", [](QWidget* p) { return new CUartNameEdit(p); }},
        {"CBitCountEdit", [](QWidget* p) { return new CBitCountEdit(p); }},
        // Escape empties the module filter, the dialog staying open.
        {"CModuleFilterEdit",
         [&](QWidget* p) {
             auto* e = new CModuleFilterEdit(p);
             e->SetOwner(&filter);
             return e;
         },
         velmora_test::kKeepsEscape},
        // Enter commits the name being edited.
        {"CInPlaceEdit",
         [&](QWidget* p) {
             auto* e = new CInPlaceEdit(p);
             e->Attach(&names);
             const QRect cell(0, 0, 80, 20);
             e->Show(&cell, 1);
             return e;
         },
         velmora_test::kKeepsEnter},
        {"CTriggerPageEdit", [](QWidget* p) { return new CTriggerPageEdit(p); }},
        {"CCountEdit", [](QWidget* p) { return new CCountEdit(p); }},
        // the toolbars' boxes of a rate, a zoom or a delay
        {"CToolbarCombo under the decimal rule",
         [](QWidget* p) {
             auto* c = new CToolbarCombo(p);
             plat::FollowNumberRule(c->Edit(), plat::NumberKind::Decimal);
             return c;
         }},
        {"CPageCountCombo", [](QWidget* p) { return new CPageCountCombo(p); }},
        {"CTriggerCountCombo", [](QWidget* p) { return new CTriggerCountCombo(p); }},
        {"CTriggerPosCombo", [](QWidget* p) { return new CTriggerPosCombo(p); }},
        {"CItemHeightCombo", [](QWidget* p) { return new CItemHeightCombo(p); }},
        {"CFontSizeCombo", [](QWidget* p) { return new CFontSizeCombo(p); }},
        {"CBaudRateCombo", [](QWidget* p) { return new CBaudRateCombo(p); }},
        {"CUartPercentCombo", [](QWidget* p) { return new CUartPercentCombo(p); }},
        {"line edit under the whole-number rule",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             plat::FollowNumberRule(e, plat::NumberKind::Whole);
             return e;
         }},
        {"line edit under the decimal rule",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             plat::FollowNumberRule(e, plat::NumberKind::Decimal);
             return e;
         }},
        {"spin box under the rule",
         [](QWidget* p) {
             auto* s = new QSpinBox(p);
             s->setRange(0, 99);
             plat::FollowNumberRule(s, plat::NumberKind::Whole);
             return s;
         }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : velmora_test::WindowKeyFaults(c.make, Fill, c.kept))
            ADD_FAILURE() << c.name << ": " << f;
    }
    plat::SetMessageBoxHandler(previous);
}
