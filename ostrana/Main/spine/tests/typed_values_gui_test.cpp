// The scope panel's number fields typed into as a person does while the live display runs:
// the refresh never writes over a field being typed into, and the value reaches the box when
// it is committed (Enter or an arrow step). The math editor's formula box takes keys the same way.
#include "exit_question.h"
#include "spine_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/math_fonctions.h"
#include "ostrana/menu_scope.h"
#include "ostrana_sim.h"
#include "platform/cvi_view.h"
#include "platform/number_typing.h"
#include "ostrana/config_scope.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

class TypedValues : public SpineBoxTest {
protected:
    void SetUp() override
    {
        SpineBoxTest::SetUp();
        view.emplace();  // after the model's reset, which would drop it as the observer
    }
    void TearDown() override
    {
        view.reset();
        SpineBoxTest::TearDown();
    }
    // The delays of the trigger-position commands the box received, in order.
    std::vector<double> Delays()
    {
        std::vector<double> out;
        const std::string head = ":SWE:OFFS:TIME ";
        for (const std::string& c : sim.Instrument().Commands())
            if (auto at = c.find(head); at != std::string::npos) {
                double t = 0;
                const char* first = c.data() + at + head.size();
                std::from_chars(first, c.data() + c.size(), t);
                out.push_back(t);
            }
        return out;
    }
    bool Received(const std::string& prefix)
    {
        const auto c = sim.Instrument().Commands();
        return std::any_of(c.begin(), c.end(), [&](const std::string& s) { return s.find(prefix) != std::string::npos; });
    }
    QDoubleSpinBox* Field(int control)
    {
        return qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(FenPrinc[kPanelScope], control));
    }
    // Runs the program; once its scope panel shows, `steps` run one every 100 ms (a person's
    // pace, with refresh passes between them); a step not ready yet returns false and is tried
    // again at the next tick.
    void RunSteps(std::vector<std::function<bool()>> steps)
    {
        std::size_t next = 0;
        int waited = 0;  // ticks a step was not ready, five seconds at most
        bool give_up = false;
        QTimer pace;
        pace.setInterval(100);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            QWidget* main = FenPrinc[kPanelMain] > 0 ? view->PanelWidget(FenPrinc[kPanelMain]) : nullptr;
            const bool ready = main && main->isVisible() && FenPrinc[kPanelScope] > 0 && TacheTraceActivee;
            if (ready && steps[next]())
                ++next;
            else if (++waited == 100)
                give_up = true;
            if (next == steps.size() || give_up) {
                pace.stop();
                if (!main) {
                    QCoreApplication::quit();
                    return;
                }
                AnswerExitQuestion();
                main->close();
            }
        });
        pace.start();
        EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
        EXPECT_EQ(next, steps.size());
    }
    std::function<bool()> Key(int control, Qt::Key key)
    {
        return [this, control, key] {
            QDoubleSpinBox* f = Field(control);
            if (!f)
                return false;
            QTest::keyClick(f, key);
            return true;
        };
    }
    std::function<bool()> Pause()
    {
        return [] { return true; };
    }

    std::optional<cvi::View> view;
};

TEST_F(TypedValues, TypedTriggerPositionStaysAndReachesTheBoxOnEnter)
{
    QString shownWhileTyping, shownAfter;
    double model = -1;
    std::int32_t positionWhileTyping = 0;
    std::vector<double> whileTyping, afterEnter;
    RunSteps({
        [&] {
            QDoubleSpinBox* f = Field(kCtrlPosTrig);
            if (!f)
                return false;
            f->setFocus();
            f->selectAll();
            return true;
        },
        Key(kCtrlPosTrig, Qt::Key_1), Key(kCtrlPosTrig, Qt::Key_Period), Pause(), Key(kCtrlPosTrig, Qt::Key_2),
        Pause(),
        [&] {
            shownWhileTyping = Field(kCtrlPosTrig)->text();
            positionWhileTyping = data[PositionTrigger];
            whileTyping = Delays();
            sim.Instrument().ClearTranscript();
            return true;
        },
        Key(kCtrlPosTrig, Qt::Key_Return), Pause(), Pause(), Pause(),
        [&] {
            shownAfter = Field(kCtrlPosTrig)->text();
            cvi::GetCtrlVal(FenPrinc[kPanelScope], kCtrlPosTrig, model);
            afterEnter = Delays();
            return true;
        },
    });
    // Nothing of the typing went anywhere before Enter: the set-up's 5 divisions stand.
    EXPECT_EQ(shownWhileTyping.toStdString(), "1.2");
    EXPECT_EQ(positionWhileTyping, -25000);
    // Enter sent it: the box's delay is 1.2/5 of the one for 5 divisions, and the field keeps it.
    EXPECT_EQ(shownAfter.toStdString(), "1.20");
    EXPECT_DOUBLE_EQ(model, 1.2);
    EXPECT_EQ(data[PositionTrigger], -6000);
    ASSERT_FALSE(whileTyping.empty());  // the set-up sent at the start
    ASSERT_FALSE(afterEnter.empty());
    EXPECT_NEAR(afterEnter.back(), whileTyping.front() * 1.2 / 5, 1e-9);
}

TEST_F(TypedValues, ArrowStepsOfTheTriggerLevelEachReachTheBox)
{
    double step = 0, before = 0, model = 0;
    int code = 0, sends = 0;
    auto up = [&] {
        QDoubleSpinBox* f = Field(kCtrlNiveauTrig);
        if (!f)
            return false;
        f->setFocus();  // a click on an arrow gives the field the focus
        f->stepUp();
        return true;
    };
    RunSteps({
        [&] {
            if (!Field(kCtrlNiveauTrig))
                return false;
            step = Field(kCtrlNiveauTrig)->singleStep();
            cvi::GetCtrlVal(FenPrinc[kPanelScope], kCtrlNiveauTrig, before);
            code = data[NiveauTrigger[data[SourceTrigger]]];
            sim.Instrument().ClearTranscript();
            return true;
        },
        up, Pause(), up, Pause(), up, Pause(),
        [&] {
            cvi::GetCtrlVal(FenPrinc[kPanelScope], kCtrlNiveauTrig, model);
            for (const std::string& c : sim.Instrument().Commands())
                sends += c.find(":TRIG:LEV") != std::string::npos;
            return true;
        },
    });
    ASSERT_GT(step, 0);
    EXPECT_NEAR(model - before, 3 * step, step / 100);
    EXPECT_EQ(data[NiveauTrigger[data[SourceTrigger]]], code + 3);
    EXPECT_EQ(sends, 3);
}

// A channel's offset and the trigger level are held as codes of 1/22 division (2.273 mV at the
// set-up's 50 mV/div): a value typed between two codes, with a German keyboard's "," or a ".",
// is held at the nearest code, and the field shows that value with a word saying so; a value
// that is a code is kept without one. The box receives what the field holds.
TEST_F(TypedValues, AValueTypedBetweenTwoStepsIsHeldAtTheNearestWithAWord)
{
    struct Typed {
        QString shown, balloon;
        double model = 0, step = 0;
        int code = 0;
    };
    struct Case {
        int control;
        const char* text;
        const char* shown;
        int code;
        bool word;
        Typed got;
    };
    std::vector<Case> cases = {
        {kCtrlPosition, "12,5", "13.64", 6, true, {}},
        {kCtrlPosition, "12.5", "13.64", 6, true, {}},
        {kCtrlPosition, "-9,1", "-9.09", -4, true, {}},
        {kCtrlPosition, "4.55", "4.55", 2, false, {}},
        {kCtrlNiveauTrig, "12,5", "13.64", 6, true, {}},
        {kCtrlNiveauTrig, "12.5", "13.64", 6, true, {}},
        {kCtrlNiveauTrig, "6.82", "6.82", 3, false, {}},
    };
    auto codeOf = [](int control) {
        return control == kCtrlPosition ? int(std::int16_t(data[Decadrage[0]]))
                                        : int(std::int16_t(data[NiveauTrigger[data[SourceTrigger]]]));
    };
    std::vector<std::function<bool()>> steps;
    for (Case& c : cases) {
        steps.push_back([this, &c] {
            QDoubleSpinBox* f = Field(c.control);
            if (!f)
                return false;
            plat::HideFieldBalloon(f);
            f->setFocus();
            f->selectAll();
            return true;
        });
        steps.push_back([this, &c] {
            QTest::keyClicks(Field(c.control), c.text);
            QTest::keyClick(Field(c.control), Qt::Key_Return);
            return true;
        });
        steps.push_back(Pause());
        steps.push_back(Pause());
        steps.push_back([this, &c, codeOf] {
            QDoubleSpinBox* f = Field(c.control);
            c.got.shown = f->text();
            c.got.balloon = plat::FieldBalloonText(f);
            c.got.step = f->singleStep();
            cvi::GetCtrlVal(FenPrinc[kPanelScope], c.control, c.got.model);
            c.got.code = codeOf(c.control);
            return true;
        });
    }
    RunSteps(steps);
    for (const Case& c : cases) {
        const std::string what = std::string(c.control == kCtrlPosition ? "CH1's offset" : "the trigger level") +
                                 " typed \"" + c.text + "\"";
        EXPECT_EQ(c.got.shown.toStdString(), c.shown) << what;
        EXPECT_EQ(c.got.code, c.code) << what;
        EXPECT_NEAR(c.got.model, c.code * c.got.step, 1e-9) << what;
        if (c.word) {
            EXPECT_EQ(c.got.balloon.toStdString(),
                      std::string("Enter a multiple of 2.273. The field holds ") + c.shown + ".")
                << what;
        } else {
            EXPECT_TRUE(c.got.balloon.isEmpty()) << what << ": " << c.got.balloon.toStdString();
        }
    }
    // The box holds the offset the field shows: its own code of the last offset sent.
    int boxCode = 0;
    sim.Instrument().WithSetup([&](ostranasim::SimulatedSetup& s) {
        ostrana::ConfigScope r;
        std::memcpy(r.bytes.data(), s.record.data(), s.record.size());
        ostrana::ConversionEndianDatabase(r);
        boxCode = std::int16_t(r[Decadrage[0]]);
        return 0;
    });
    EXPECT_EQ(boxCode, 2);
}

TEST_F(TypedValues, FormulaTypedIntoMath3ReachesTheBox)
{
    QString shownWhileTyping;
    std::string formula;
    auto box = [this] {
        return FenPrinc[kPanelMath] > 0 ? qobject_cast<QLineEdit*>(view->CtrlWidget(FenPrinc[kPanelMath], kMathTexte))
                                        : nullptr;
    };
    std::vector<std::function<bool()>> steps{
        [&] {
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().VertMath[2]);
            return true;
        },
        [&] {
            QLineEdit* e = box();
            if (!e || !e->isVisible())
                return false;
            e->setFocus();
            sim.Instrument().ClearTranscript();
            return true;
        },
    };
    // "ch1-ch3", a Backspace and "2", a key at a time with refresh passes between them.
    for (Qt::Key k : {Qt::Key_C, Qt::Key_H, Qt::Key_1, Qt::Key_Minus, Qt::Key_C, Qt::Key_H, Qt::Key_3,
                      Qt::Key_Backspace, Qt::Key_2})
        steps.push_back([&, k] {
            QTest::keyClick(box(), k);
            return true;
        });
    steps.push_back([&] {
        shownWhileTyping = box()->text();
        QTest::keyClick(box(), Qt::Key_Return);
        return true;
    });
    steps.push_back([&] {
        // "Apply the function", then OK.
        qobject_cast<QCheckBox*>(view->CtrlWidget(FenPrinc[kPanelMath], kMathAppliquer))->click();
        return true;
    });
    steps.push_back([&] {
        qobject_cast<QAbstractButton*>(view->CtrlWidget(FenPrinc[kPanelMath], kMathValider))->click();
        return true;
    });
    steps.push_back([&] { return FenPrinc[kPanelMath] == 0; });
    steps.push_back([&] {
        formula = data[FonctionMath[2]];
        return true;
    });
    RunSteps(steps);
    EXPECT_EQ(shownWhileTyping.toStdString(), "ch1-ch2");
    EXPECT_EQ(formula, "ch1-ch2");
    EXPECT_EQ(data[MathActive[2]], 1);
    EXPECT_TRUE(Received("CALC:MATH3 (ch1-ch2)"));
}

} // namespace
