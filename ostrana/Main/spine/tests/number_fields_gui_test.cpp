// Every field a person types a number into, on every panel of Ostrana in each of its three
// modes (the main window, the mode's control panel and trace window, and every other panel
// as its command loads it), typed into key by key under a German desktop's locale and under
// C: "12,5", "2.8", a value above the field's maximum and, where the field's label shows a
// unit, the value with each unit of it. Each key goes in as typed ("," as "."), or the field
// shows a word and keeps its text on that key; a committed value outside the range is held at
// the range's end with a word; never does "200" become 20.00, or "12,5" 125, in silence.
#include "exit_question.h"
#include "spine_fixture.h"

#include "german_locale.h"
#include "number_field_probe.h"
#include "ostrana/menu_scope.h"
#include "ostrana/trace.h"
#include "ostrana_sim.h"
#include "other_panels.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

enum class Mode { scope = 1, recorder = 2, analyser = 3 };

struct SweepCase {
    Mode mode;
    bool german;
};

std::string ModeName(Mode m)
{
    return m == Mode::scope ? "scope" : m == Mode::recorder ? "recorder" : "analyser";
}

// Fields that take any text, a comma too, and hold no number: the field's class in the
// report, and why.
struct TextField {
    const char* field;
    const char* reason;
};
const TextField kTextFields[] = {
    // The panels' text controls (a plain line edit; every number is a number control): folders,
    // file names, the printer, a unit's name, the math formula, the instrument's name, serial
    // number and MAC address, the Wi-Fi network's name, key and addresses.
    {"QLineEdit", "a text control"},
};

// The unit a number field's label shows alone ("mV", "V", "ms"), empty when none.
QString UnitOfLabel(const QWidget* field)
{
    static const QRegularExpression unit(QStringLiteral("^(m|u|\u00b5|k)?(V|s)$"));
    const QWidget* outer = field->parentWidget();
    if (!outer)
        return QString();
    for (const QLabel* l : outer->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->objectName().endsWith(QLatin1String(" label")) && unit.match(l->text().trimmed()).hasMatch())
            return l->text().trimmed();
    return QString();
}

class NumberFieldSweep : public SpineBoxTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override
    {
        if (GetParam().german) {
            m_locale.emplace();
            ASSERT_TRUE(m_locale->Applied()) << "no de_DE.UTF-8 locale (deps.sh makes it)";
        }
        SpineBoxTest::SetUp();
    }
    void TearDown() override
    {
        SpineBoxTest::TearDown();
        m_locale.reset();
    }

    static bool IsTextField(const QWidget* field)
    {
        for (const TextField& t : kTextFields)
            if (std::string(field->metaObject()->className()) == t.field)
                return true;
        return false;
    }

    void SweepWindow(QWidget& window, const std::string& where)
    {
        for (QWidget* field : velmora_test::TypingFields(window))
            if (field->isVisible())
                SweepField(field, where);
    }

    void SweepField(QWidget* field, const std::string& where)
    {
        const std::string name = where + ": " + velmora_test::FieldName(field);
        if (IsTextField(field))
            return;
        ++m_fields;
        const QString original = velmora_test::ShownTextOf(field);
        for (const char* typed : {"12,5", "2.8", "99999999"}) {
            const velmora_test::TypedResult r = velmora_test::TypeKeyByKey(field, QString::fromLatin1(typed), {});
            if (!r.fault.empty())
                m_faults.push_back(name + ", typed \"" + typed + "\": " + r.fault);
            else if (r.asTyped && r.text.contains(QLatin1Char(',')))
                m_faults.push_back(name + " holds \"" + r.text.toStdString() + "\" with a comma");
        }
        // A unit the label shows: the value with that unit and with the unit's other prefix,
        // committed, is that value in the label's unit (or the range's end, with a word).
        const QString unit = UnitOfLabel(field);
        auto* spin = qobject_cast<QDoubleSpinBox*>(field);
        if (!unit.isEmpty() && spin) {
            ++m_unitFields;
            const QString base = unit.right(1);
            const double labelFactor = unit.size() == 2 ? (unit[0] == QLatin1Char('k') ? 1e3 : unit[0] == QLatin1Char('m') ? 1e-3 : 1e-6) : 1.0;
            struct UnitCase {
                QString text;
                double value;  // in the base unit
            };
            const UnitCase cases[] = {{QStringLiteral("200m") + base, 0.2}, {QStringLiteral("0,2") + base, 0.2},
                                      {QStringLiteral("200"), 200 * labelFactor}};
            for (const UnitCase& c : cases) {
                const velmora_test::TypedResult r = velmora_test::TypeKeyByKey(field, c.text, {});
                if (!r.fault.empty()) {
                    m_faults.push_back(name + ", typed \"" + c.text.toStdString() + "\": " + r.fault);
                    continue;
                }
                plat::HideFieldBalloon(field);
                velmora_test::RunClosingModals([spin] { QTest::keyClick(spin, Qt::Key_Return); });
                const double expected = c.value / labelFactor;
                const double held = std::clamp(expected, spin->minimum(), spin->maximum());
                const bool worded = !plat::FieldBalloonText(field).isEmpty();
                if (std::abs(spin->value() - held) > 1e-9 * std::max(1.0, std::abs(held)) || (held != expected && !worded))
                    m_faults.push_back(name + ", typed \"" + c.text.toStdString() + "\" in " + unit.toStdString() +
                                       ": holds " + std::to_string(spin->value()) + (worded ? "" : " without a word"));
            }
        }
        velmora_test::RunClosingModals([field, original] {
            velmora_test::ClearField(field);
            if (auto* inner = field->findChild<QLineEdit*>())
                inner->setText(original);
            else if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->setText(original);
        });
        plat::HideFieldBalloon(field);
    }

    static std::vector<QWidget*> ShownWindows()
    {
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
                windows.push_back(w);
        return windows;
    }

    int m_fields = 0;
    int m_unitFields = 0;
    std::vector<std::string> m_faults;

private:
    std::optional<velmora_test::GermanLocale> m_locale;
};

TEST_P(NumberFieldSweep, EveryPanelsFieldTakesTheTypedNumberOrRefusesItVisibly)
{
    const SweepCase c = GetParam();
    InstallMenuScope();
    cvi::View view;
    const int window = c.mode == Mode::scope ? kWinTrace : c.mode == Mode::recorder ? kWinTraceR : kWinTraceA;
    enum { kWaitMain, kWaitWindow, kDone } step = kWaitMain;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = FenPrinc[kPanelMain] > 0 ? view.PanelWidget(FenPrinc[kPanelMain]) : nullptr;
        if (step == kWaitMain && main && main->isVisible() && FenPrinc[kPanelScope] > 0) {
            step = kWaitWindow;
            if (c.mode != Mode::scope)
                cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[int(c.mode)]);
            return;
        }
        if (step != kWaitWindow)
            return;
        QWidget* trace = FenPrinc[window] > 0 ? view.PanelWidget(FenPrinc[window]) : nullptr;
        if ((!trace || !trace->isVisible()) && ++ticks < 20000)
            return;
        step = kDone;
        watch.stop();
        view.Sync();
        EXPECT_TRUE(trace && trace->isVisible()) << ModeName(c.mode) << ": the trace window did not show";
        for (QWidget* w : ShownWindows())
            SweepWindow(*w, ModeName(c.mode) + " window \"" + w->windowTitle().toStdString() + "\"");
        ForEachOtherPanel(view, nullptr, [&](QWidget& w, int resource) {
            SweepWindow(w, "panel " + std::to_string(resource) + " \"" + w.windowTitle().toStdString() + "\"");
        });
        spine_test::AnswerExitQuestion();
        main->close();
    });
    watch.start();
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    watch.stop();
    ASSERT_EQ(step, kDone);
    EXPECT_GT(m_fields, 0);
    if (c.mode == Mode::scope) {
        EXPECT_GT(m_unitFields, 0) << "the trigger level shows its unit";
    }
    for (const std::string& f : m_faults)
        ADD_FAILURE() << f;
}

std::vector<SweepCase> AllCases()
{
    std::vector<SweepCase> cases;
    for (bool german : {false, true})
        for (Mode m : {Mode::scope, Mode::recorder, Mode::analyser})
            cases.push_back({m, german});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndLocale, NumberFieldSweep, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& i) {
                             return ModeName(i.param.mode) + (i.param.german ? "German" : "C");
                         });

} // namespace
