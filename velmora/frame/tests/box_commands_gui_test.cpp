// The value boxes in the running main window on the simulated unit: a person
// picks, types, presses Enter, Up/Next and F2/F3, and runs a capture.
#include "box_commands.h"
#include "frame_fixture.h"
#include "main_toolbars.h"
#include "toolbar_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include "modal_run.h"
#include <QLineEdit>

namespace frametest {

class BoxFrameTest : public MainFrameTest {
protected:
    // Refreshes the rate list and the command states by hand, so the boxes and enable states read
    // next belong to the new document.
    CFrameDocument* OpenCapture(CMainFrame& f)
    {
        CFrameDocument* doc = f.NewDocument();
        EXPECT_NE(doc, nullptr);
        f.UpdateRateList();
        f.UpdateCommandStates();
        return doc;
    }
    // Types text into a box's edit and presses Enter.
    static void TypeAndEnter(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        // Select all and Backspace empty the edit first, so the typed text replaces the old one
        // instead of joining it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(BoxFrameTest, TopRamSizeEntersTheDoubleModeAndTheNextRunUsesIt)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = OpenCapture(f);
    CParamClass& p = doc->GetDoc().GetParam();
    QComboBox* ram = f.Toolbars().RamSizeBox();
    // Six sizes are offered, 2K to 256K, so index 5 is the top one and the one that enters the
    // double mode.
    ASSERT_EQ(ram->count(), 6);
    ram->setFocus();
    while (ram->currentIndex() < 5)
        QTest::keyClick(ram, Qt::Key_Down);  // each step is a choice of the person
    EXPECT_EQ(ram->currentText(), "256K");
    EXPECT_EQ(p.GetRamSizeIndex(), 5);
    // Compression 1 with type 2 is the double mode; 0 with type 1 is the state outside it.
    EXPECT_EQ(p.GetCompression(), 1);
    EXPECT_EQ(p.GetCompressionType(), 2);
    EXPECT_EQ(p.GetTriggerBarPos() % 2, 0);
    // No wave data may be left before F5, so the data found after the run can only come from that
    // run.
    EXPECT_FALSE(doc->GetDoc().HasWaveData());

    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    EXPECT_TRUE(doc->GetDoc().HasWaveData());
    EXPECT_EQ(doc->GetDoc().GetActiveChannelCount(), 16);
    EXPECT_EQ(p.GetCompressionType(), 2);

    // The box comes back once the frame has taken the end of the run.
    ASSERT_TRUE(plat::WaitPumping([&] { return ram->isEnabled(); }, kRunTimeoutMs));
    QTest::keyClick(ram, Qt::Key_Up);
    EXPECT_EQ(p.GetRamSizeIndex(), 4);
    EXPECT_EQ(p.GetCompression(), 0) << "a smaller size leaves the double mode";
    EXPECT_EQ(p.GetCompressionType(), 1);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(BoxFrameTest, DoubleModeWarningCancelKeepsTheRamSize)
{
    // SEL256K at 0 makes the top size ask first; at 1 the size is taken without a question.
    m_profile->WriteInt("WARNING", "SEL256K", 0);
    int shown = 0;
    int answer = QDialog::Rejected;
    // Stands in for the modal loop. It captures answer by reference, so a later change of that
    // variable decides what the next dialog returns.
    const ModalRunner before = SetModalRunner([&](QDialog& dlg) {
        ++shown;
        EXPECT_EQ(dlg.findChildren<QCheckBox*>().size(), 1) << "the warning with its silencing box";
        return answer;
    });
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = OpenCapture(f);
    CParamClass& p = doc->GetDoc().GetParam();
    // One below the top, so a single Next lands on 256K and raises the warning.
    p.SetRamSizeIndex(4);
    f.ExecuteCommand(ID_RAM_SIZE_NEXT);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(p.GetRamSizeIndex(), 4) << "Cancel keeps the size";
    EXPECT_EQ(p.GetCompression(), 0);
    answer = QDialog::Accepted;
    f.ExecuteCommand(ID_RAM_SIZE_NEXT);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(p.GetRamSizeIndex(), 5);
    EXPECT_EQ(p.GetCompressionType(), 2);
    // The lambda refers to locals of this test, so the earlier runner has to be back before they
    // go out of scope.
    SetModalRunner(before);
}

TEST_F(BoxFrameTest, RateKeysTypedRatesAndTheProfile)
{
    CMainFrame& f = MakeFrame();
    // The keyboard map's F2 and F3.
    f.SetAccelerators({{QKeySequence(Qt::Key_F2), ID_CLOCK_UP}, {QKeySequence(Qt::Key_F3), ID_CLOCK_NEXT}});
    CFrameDocument* doc = OpenCapture(f);
    CParamClass& p = doc->GetDoc().GetParam();
    CToolbarCombo* rate = f.Toolbars().RateBox();
    const int before = f.BoxCommands().GetRateIndex();
    // The keys below go one step forward and two back, ending at before - 1, which has to be a
    // valid index.
    ASSERT_GT(before, 0);
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_EQ(f.BoxCommands().GetRateIndex(), before + 1);
    EXPECT_EQ(rate->currentIndex(), before + 1);
    QTest::keyClick(&f, Qt::Key_F2);
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(rate->currentIndex(), before - 1);
    EXPECT_EQ(p.GetInternalFrequency(), kRates[static_cast<size_t>(before - 1)]);

    // A bare number is taken as Hz and raised to the grid: 130 goes to the next multiple of 25,
    // which is 150.
    TypeAndEnter(rate->Edit(), "130");
    EXPECT_EQ(p.GetInternalFrequency(), 150);
    EXPECT_EQ(rate->currentText(), "150Hz");
    EXPECT_EQ(m_profile->GetInt("Settings", "Fre KV2900-PC", -1), 150);
    TypeAndEnter(rate->Edit(), "201MHz");
    EXPECT_EQ(p.GetInternalFrequency(), 150);
    EXPECT_EQ(rate->currentText(), "150Hz") << "a refused rate shows the current one again";
    // The whole text is selected again, so what is typed next replaces it.
    EXPECT_EQ(rate->Edit()->selectedText(), rate->currentText());
}

TEST_F(BoxFrameTest, TriggerPositionPageAndHeightFromTheBoxes)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = OpenCapture(f);
    CParamClass& p = doc->GetDoc().GetParam();
    CMainToolbars& t = f.Toolbars();

    // A position between the listed tens is accepted as typed. Next then goes to the nearest
    // listed value above, 40%, and not ten further to 45%.
    TypeAndEnter(t.TriggerPosBox()->Edit(), "35");
    EXPECT_EQ(t.TriggerPosBox()->currentText(), "35%");
    EXPECT_EQ(p.GetTriggerPercent(), 35);
    EXPECT_TRUE(f.ExecuteCommand(ID_TRIGGER_POS_NEXT));
    EXPECT_EQ(t.TriggerPosBox()->currentText(), "40%");
    EXPECT_EQ(p.GetTriggerPercent(), 40);
    // The text is set without Enter, and Up works from it: the nearest listed value below 35 is
    // 30%.
    t.TriggerPosBox()->setEditText("35");
    EXPECT_TRUE(f.ExecuteCommand(ID_TRIGGER_POS_UP));
    EXPECT_EQ(t.TriggerPosBox()->currentText(), "30%");

    TypeAndEnter(t.TriggerPageBox()->Edit(), "0");
    EXPECT_EQ(p.GetTriggerPage(), 1);
    EXPECT_EQ(t.TriggerPageBox()->currentText(), "1");

    // An empty height falls back to 26, and the corrected value is what reaches the document, the
    // profile and the box.
    t.HeightBox()->setEditText("");
    t.HeightBox()->Edit()->setFocus();
    QTest::keyClick(t.HeightBox()->Edit(), Qt::Key_Return);
    EXPECT_EQ(doc->GetDoc().GetItemHeight(2), 26);
    EXPECT_EQ(m_profile->GetInt("Setting", "ItemHeight", -1), 26);
    EXPECT_EQ(t.HeightBox()->currentText(), "26");
}

TEST_F(BoxFrameTest, BoxesAndStepButtonsAreGreyWhileTheCaptureRuns)
{
    // The font-size box is enabled only with this setting on, so without it the first check of
    // that box would fail.
    m_profile->WriteInt("Setting", "UseFontSize", 1);
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = OpenCapture(f);
    CMainToolbars& t = f.Toolbars();
    EXPECT_TRUE(t.RamSizeBox()->isEnabled());
    EXPECT_TRUE(t.RateBox()->isEnabled());
    EXPECT_TRUE(t.FontSizeBox()->isEnabled());
    EXPECT_FALSE(t.TriggerDelayEdit()->isEnabled()) << "page mode is on";
    EXPECT_TRUE(f.UpdateCommand(ID_CLOCK_NEXT).IsEnabled());

    const int rate = doc->GetDoc().GetParam().GetInternalFrequency();
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(doc->IsRunning());
    // Refreshes the states at a known point, so the checks do not depend on when the frame does it
    // by itself.
    f.UpdateCommandStates();
    EXPECT_FALSE(t.RamSizeBox()->isEnabled());
    EXPECT_FALSE(t.RateBox()->isEnabled());
    EXPECT_FALSE(t.FontSizeBox()->isEnabled());
    EXPECT_FALSE(f.UpdateCommand(ID_CLOCK_NEXT).IsEnabled());
    EXPECT_FALSE(f.UpdateCommand(ID_RAM_SIZE_NEXT).IsEnabled());
    // Sent straight to the frame, as a shortcut would be, so a greyed box alone is not what stops
    // the change.
    f.ExecuteCommand(ID_CLOCK_NEXT);  // as F3 would
    f.ExecuteCommand(ID_RAM_SIZE_NEXT);
    EXPECT_EQ(doc->GetDoc().GetParam().GetInternalFrequency(), rate) << "nothing changes under the capture thread";
    ASSERT_TRUE(WaitIdle(*doc));
    f.UpdateCommandStates();
    EXPECT_TRUE(t.RamSizeBox()->isEnabled());
}

}  // namespace frametest
