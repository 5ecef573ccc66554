// The scope panel seen through its Qt view, offscreen: a person switches CH2 on and types a
// position; the panel shows the channel's column and label, and the box hears the commands.
#include "scope_fixture.h"

#include "platform/cvi_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace ostrana;

namespace {

// Puts a Qt view on top of the panel fixture, so that tests act on real widgets while the fixture
// still gives them the panel, `data` and the simulated box.
class ScopePanelView : public ScopePanelTest {
protected:
    void SetUp() override
    {
        ScopePanelTest::SetUp();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        // The view goes first, in the reverse order of SetUp, so it never outlives what the base
        // fixture tears down.
        view.reset();
        ScopePanelTest::TearDown();
    }
    // Waits until the box has received the command.
    bool BoxHeard(const std::string& command)
    {
        // Tries 300 times with 10 ms pauses, so about 3 seconds before giving up. The whole list
        // is searched each time: a command sent before the call counts too, and order is not
        // checked.
        for (int i = 0; i < 300; ++i) {
            const std::vector<std::string> c = sim.Instrument().Commands();
            if (std::find(c.begin(), c.end(), command) != c.end())
                return true;
            // The test thread runs no event loop of its own, so pending Qt events are handled here
            // between two looks.
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(ScopePanelView, SwitchingChannelTwoOnAndTypingItsPosition)
{
    // Set before Build so that the click below switches the channel on. Channel indexes start at
    // 0, so 1 is CH2.
    data[VoieActive[1]] = 0;
    Build();
    view->Sync();
    auto* ch2 = qobject_cast<QCheckBox*>(view->CtrlWidget(panel, kCtrlVoie + 1));
    ASSERT_TRUE(ch2);
    EXPECT_EQ(ch2->text(), "CH2");
    EXPECT_FALSE(ch2->isChecked());
    ch2->click();
    view->Sync();
    EXPECT_TRUE(ch2->isChecked());
    EXPECT_TRUE(BoxHeard(":DISP:TRAC:STAT2 1"));
    QWidget* sensibility = view->CtrlWidget(panel, kCtrlSensib + 1);
    ASSERT_TRUE(sensibility);
    auto* ring = qobject_cast<QComboBox*>(sensibility);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->count(), 15);
    EXPECT_EQ(ring->currentText(), "50.0mV");

    QWidget* position = view->CtrlWidget(panel, kCtrlPosition + 1);
    ASSERT_TRUE(position);
    auto* spin = qobject_cast<QDoubleSpinBox*>(position);
    // The unit label has no control number of its own here: it is found as a QLabel under the
    // position widget's parent, so this relies on the column's layout.
    auto* label = position->parentWidget()->findChild<QLabel*>();
    ASSERT_TRUE(spin && label);
    EXPECT_EQ(label->text(), "mV");
    spin->setFocus();
    // With everything selected, the typed text replaces the old value instead of being inserted
    // into it.
    spin->selectAll();
    QTest::keyClicks(spin, "-100");
    QTest::keyClick(spin, Qt::Key_Enter);
    view->Sync();
    // One typed value ends in two scales: -100 mV is stored as -44 and sent as -0.1 V.
    EXPECT_EQ(data[Decadrage[1]], -44);
    EXPECT_TRUE(BoxHeard(":VOLT2:RANG:OFFS -0.100000"));
    EXPECT_DOUBLE_EQ(spin->value(), -100);
    EXPECT_EQ(label->text(), "mV");

    // A finer sensitivity changes the column's unit prefix.
    const int choice = ring->findText("10.0V");
    // Qt emits activated only when a user picks an item, so setting the index from code needs the
    // signal emitted by hand.
    ring->setCurrentIndex(choice);
    emit ring->activated(choice);
    view->Sync();
    EXPECT_TRUE(BoxHeard(":ZC:VOLT2:RANG:PTP 11"));
    EXPECT_EQ(label->text(), " V");
}

} // namespace
