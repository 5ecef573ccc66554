// The Sampling Setup dialog on a document of the known model: typed rates,
// the RAM list with compression and double mode, the trigger bar, the
// mode-change warning and what the next capture of the simulated unit takes.
#include "sampling_setup_dlg.h"
#include "setup_fixture.h"
#include "setup_openers.h"
#include "warning_dialogs.h"

#include "platform/profile.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace setup_test;

namespace {

class SamplingTest : public SetupFixture {
protected:
    // The caller owns the dialog, which is bound to the document but not shown. It picks up the
    // document's settings here, so a test has to set its parameters before calling this.
    std::unique_ptr<CSamplingSetupDlg> Open()
    {
        auto dlg = std::make_unique<CSamplingSetupDlg>();
        dlg->SetDocument(m_doc.get());
        return dlg;
    }
    // Chooses a RAM list entry as a person does.
    static void ChooseRam(CSamplingSetupDlg& dlg, int index)
    {
        dlg.m_ramList->setCurrentIndex(index);
        // Changing the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is sent by hand to run the dialog's handling of a new size.
        emit dlg.m_ramList->activated(index);
    }
    static void TypeRate(CSamplingSetupDlg& dlg, const char* text)
    {
        // The old text is selected first so that the typed keys replace it instead of being added
        // to it.
        dlg.m_freqList->lineEdit()->selectAll();
        QTest::keyClicks(dlg.m_freqList->lineEdit(), text);
    }
};

}  // namespace

TEST_F(SamplingTest, TypedRatesAreStoredOnTheGridOrRefusedWithTheOldText)
{
    struct Case {
        const char* text;
        bool closes;
        int stored;
    };
    // A rate off the grid goes up, not to the nearest: 12345 becomes 13000 although 12000 is
    // closer. The last two rates are out of range, so the dialog stays open and the stored 100000
    // remains.
    const Case cases[] = {{"12345", true, 13000},      {"499", true, 500},    {"24000001", true, 26000000},
                          {"25MHz", true, 25000000},   {"99", false, 100000}, {"250MHz", false, 100000}};
    for (const Case& c : cases) {
        m_doc->GetParam().SetInternalFrequency(100000);
        auto dlg = Open();
        dlg->show();
        TypeRate(*dlg, c.text);
        dlg->m_okButton->click();
        EXPECT_EQ(dlg->result() == QDialog::Accepted, c.closes) << c.text;
        EXPECT_EQ(m_doc->GetParam().GetInternalFrequency(), c.stored) << c.text;
        if (!c.closes) {
            EXPECT_EQ(dlg->m_freqList->currentText().toStdString(), "100KHz") << c.text;
        }
    }
    // A refused rate only brings back the old text; no message box is shown for it.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SamplingTest, CompressionTakesTheLargestSizeOutAndTheLargestSizeUnticksCompression)
{
    const int sizes = m_doc->GetParam().GetRamSizeCount();
    // Compression takes one size out of the list, so at least two are needed for an entry to
    // remain.
    ASSERT_GE(sizes, 2);
    auto dlg = Open();
    EXPECT_EQ(dlg->m_ramList->count(), sizes);
    dlg->m_compressionBox->click();
    EXPECT_EQ(dlg->m_ramList->count(), sizes - 1);
    EXPECT_EQ(dlg->ModeChosen(), 1);
    EXPECT_FALSE(dlg->m_filterButton->isEnabled());
    dlg->m_compressionBox->click();
    ASSERT_EQ(dlg->m_ramList->count(), sizes);
    EXPECT_EQ(dlg->m_ramList->itemText(sizes - 1).toStdString(), m_doc->GetParam().GetRamSizeName(sizes - 1));

    dlg->m_compressionBox->click();
    // The second click switches compression off again, which brings the largest size back into the
    // list. Without it the index sizes - 1 chosen next would not exist.
    dlg->m_compressionBox->click();
    ChooseRam(*dlg, sizes - 1);
    // The dialog numbers the double mode 3, while the document stores it as compression type 2.
    // For compression both use 1.
    EXPECT_EQ(dlg->ModeChosen(), 3);
    EXPECT_FALSE(dlg->m_compressionBox->isChecked());
    EXPECT_FALSE(dlg->m_compressionBox->isEnabled());
    EXPECT_FALSE(dlg->m_filterButton->isEnabled());
    ChooseRam(*dlg, 0);
    EXPECT_EQ(dlg->ModeChosen(), 0);
    EXPECT_TRUE(dlg->m_compressionBox->isEnabled());
}

TEST_F(SamplingTest, TriggerModuleFixesTheRateAtHundredMegahertz)
{
    m_doc->GetParam().SetTriggerModuleActive(true);
    auto dlg = Open();
    EXPECT_EQ(dlg->m_freqList->currentText().toStdString(), "100MHz");
    EXPECT_FALSE(dlg->m_freqList->isEnabled());
    EXPECT_FALSE(dlg->m_external->isEnabled());
    dlg->m_okButton->click();
    EXPECT_EQ(m_doc->GetParam().GetInternalFrequency(), 100000000);
}

TEST_F(SamplingTest, TriggerBarFollowsTheDepthAndTheMode)
{
    CParamClass& p = m_doc->GetParam();
    p.SetTriggerPercent(50);
    auto dlg = Open();
    ChooseRam(*dlg, 1);  // 16K
    dlg->m_okButton->click();
    EXPECT_EQ(p.GetRamSizeSamples(), 16384);
    // Half of 16384 is 8192, and the bar is stored one lower. In the double mode below the half of
    // 262144 is stored as it is, 131072.
    EXPECT_EQ(p.GetTriggerBarPos(), 8191);

    dlg = Open();
    ChooseRam(*dlg, p.GetRamSizeCount() - 1);  // the largest size: double mode
    dlg->m_okButton->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(p.GetRamSizeSamples(), 262144);
    EXPECT_EQ(p.GetTriggerBarPos(), 131072);
    EXPECT_EQ(p.GetCompressionType(), 2);
    EXPECT_TRUE(p.IsSamplingModeChanged());
}

TEST_F(SamplingTest, ModeWarningCancelKeepsTheDialogOpenWithTheOldChoices)
{
    // With 0 the mode warning is asked. The second half of the test writes 1, and the same change
    // then goes through without a question.
    plat::CProfile::Default()->WriteInt("WARNING", "MESSAGE", 0);
    std::string shown;
    SetModalRunner([&shown](QDialog& d) {
        // The pointer cast gives null for a dialog of another type, so the text stays empty and
        // the comparison below fails.
        auto* tip = dynamic_cast<CWarningTipDlg*>(&d);
        if (tip)
            shown = tip->Text().toStdString();
        return int(QDialog::Rejected);
    });
    auto dlg = Open();
    dlg->m_compressionBox->click();
    dlg->m_okButton->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // the known model is a sixteen-channel family: the text without the port remarks
    EXPECT_EQ(shown, plat::LoadString(61521));
    EXPECT_FALSE(dlg->m_compressionBox->isChecked());
    EXPECT_EQ(dlg->ModeChosen(), 0);
    EXPECT_EQ(m_doc->GetParam().GetCompression(), 0);

    // With the value at its default 1 nothing is asked.
    plat::CProfile::Default()->WriteInt("WARNING", "MESSAGE", 1);
    shown.clear();
    // The cancelled warning has unticked the box in this same dialog, so one click is enough to
    // choose compression again.
    dlg->m_compressionBox->click();
    dlg->m_okButton->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(m_doc->GetParam().GetCompressionType(), 1);
}

TEST_F(SamplingTest, WarningTipOkStoresItsBoxAndCancelStoresNothing)
{
    for (bool ok : {false, true}) {
        // The value is put back to 0 for each pass, so the 1 can only come from accepting the tip
        // and not from the pass before.
        plat::CProfile::Default()->WriteInt("WARNING", "SEL256K", 0);
        CWarningTipDlg tip(nullptr, 0, 1);
        tip.SilenceBox()->setChecked(true);
        ok ? tip.accept() : tip.reject();
        EXPECT_EQ(plat::CProfile::Default()->GetInt("WARNING", "SEL256K", -1), ok ? 1 : 0);
    }
    struct Case {
        int kind, family;
        unsigned id;
    };
    // Some texts depend on the family and others do not: kind 5 gives the same one for families 3
    // and 1, and the kind 9 case gets the text of kind 1.
    for (const Case& c : {Case{1, 1, 61499}, {1, 3, 61503}, {2, 2, 61500}, {4, 8, 61522}, {5, 3, 65085},
                          {5, 1, 65085}, {9, 1, 61499}})
        EXPECT_EQ(CWarningTipDlg::TextIdFor(c.kind, c.family), c.id) << c.kind << " " << c.family;
}

TEST_F(SamplingTest, ExternalClockOutOfRangeShowsTheRangeAndTheStoredValue)
{
    auto dlg = Open();
    dlg->m_external->click();
    EXPECT_TRUE(dlg->m_rising->isChecked());
    dlg->m_extEdit->setText("150MHz");
    dlg->m_okButton->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Input Range of External Clock: Min:0.001Hz, Max:100MHz!");
    // The refused 150MHz is replaced by the stored frequency, not by the nearest limit, which
    // would be 100MHz.
    EXPECT_EQ(dlg->m_extEdit->text().toStdString(), "100KHz");
    dlg->m_falling->click();
    dlg->m_extEdit->setText("2MHz");
    dlg->m_okButton->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The falling edge of the external clock is stored as clock mode 3, so edge and source share
    // one value.
    EXPECT_EQ(m_doc->GetParam().GetClockMode(), 3);
    EXPECT_DOUBLE_EQ(m_doc->GetParam().GetExternalClockFrequency(), 2e6);
}

TEST_F(SamplingTest, RateAndSizeChosenAreWhatTheNextCaptureTakes)
{
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    InstallSetupDialogs();
    SetModalRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CSamplingSetupDlg&>(d);
        dlg.m_freqList->setEditText("10MHz");
        dlg.m_ramList->setCurrentIndex(2);  // 32K
        emit dlg.m_ramList->activated(2);
        dlg.m_okButton->click();
        return dlg.result();
    });
    ASSERT_TRUE(m_doc->OnSamplingSetup());
    const hwproc::SimCaptureInfo info = Capture();
    EXPECT_EQ(info.rateHz, 10000000u);
    EXPECT_EQ(info.ramSamples, 32768u);
    EXPECT_EQ(info.compressionType, 0);
    EXPECT_EQ(m_doc->GetRecordLength(), 32768u);
    // the 1 us clock of channel 15 at 10 MHz: an edge every 5 samples
    EXPECT_GT(m_doc->GetChannelAry(15).size(), 32768u / 5 - 10);
}

TEST_F(SamplingTest, CompressionAndDoubleModeCaptureTwentyFourAndSixteenChannels)
{
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    struct Case {
        const char* name;
        bool compression;
        int type;
    };
    for (const Case& c : {Case{"compression", true, 1}, Case{"double", false, 2}}) {
        SCOPED_TRACE(c.name);
        auto dlg = Open();
        dlg->m_freqList->setEditText("10MHz");
        if (c.compression)
            dlg->m_compressionBox->click();
        else
            ChooseRam(*dlg, m_doc->GetParam().GetRamSizeCount() - 1);
        dlg->m_okButton->click();
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        const hwproc::SimCaptureInfo info = Capture();
        EXPECT_EQ(info.compressionType, c.type);
        // every word of the memory is used; in the double mode each holds two samples
        EXPECT_EQ(info.entries, info.ramSamples);
        EXPECT_EQ(m_doc->GetMemoryDepth(), (c.type == 2 ? 2u : 1u) * info.ramSamples);
        EXPECT_EQ(m_doc->GetParam().GetCompressionType(), c.type);
        // the kept channels still carry their signals: the 1 us clock of channel 15
        EXPECT_GT(m_doc->GetChannelAry(15).size(), 100u);
        // back to plain for the next case
        dlg = Open();
        // The new dialog opens with compression ticked, as stored, so a click switches it off. The
        // double mode is left by choosing the smallest size instead.
        if (c.compression)
            dlg->m_compressionBox->click();
        else
            ChooseRam(*dlg, 0);
        dlg->m_okButton->click();
    }
}

TEST_F(SamplingTest, RunnerAppliesTheAfterOkStepsOnlyAfterOk)
{
    InstallSetupDialogs();
    CParamClass& p = m_doc->GetParam();
    // A capture has to be there for the later check that the mode change discards it to mean
    // anything.
    m_doc->SetHasData(true);
    // The cancelled run comes first. Each counter below must be exactly 1 after both runs, so it
    // shows that Cancel added nothing.
    for (bool ok : {false, true}) {
        SetModalRunner([ok](QDialog& d) {
            auto& dlg = dynamic_cast<CSamplingSetupDlg&>(d);
            dlg.m_compressionBox->click();
            if (!ok)
                return int(QDialog::Rejected);
            dlg.m_okButton->click();
            return dlg.result();
        });
        EXPECT_EQ(m_doc->OnSamplingSetup(), ok);
    }
    EXPECT_EQ(m_unitHost.countLists, 1);
    EXPECT_EQ(m_unitHost.pageBounds, 1);
    EXPECT_EQ(m_unitHost.statistics, 1);
    EXPECT_FALSE(m_doc->HasWaveData());  // the mode changed: the old capture is no longer valid
    EXPECT_EQ(p.m_nStatChannel[24], 0);
    EXPECT_EQ(p.m_nStatChannel[23], 1);
}

// A change of sampling mode takes the statistics off the channels the new mode leaves out:
// 24..31 with compression, 16..31 in the double mode (which is not the compression switch).
TEST_F(SamplingTest, AModeChangeClearsTheStatisticsOfTheChannelsItLeavesOut)
{
    InstallSetupDialogs();
    struct Case {
        const char* name;
        bool compression;
        int firstCleared;
    };
    for (const Case& c : {Case{"compression", true, 24}, Case{"double", false, 16}}) {
        SCOPED_TRACE(c.name);
        CParamClass& p = m_doc->GetParam();
        // The statistics are all switched on again for each case, because the compression case has
        // already cleared channels 24 to 31.
        for (int& on : p.m_nStatChannel)
            on = 1;
        const int top = p.GetRamSizeCount() - 1;
        SetModalRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<CSamplingSetupDlg&>(d);
            if (c.compression)
                dlg.m_compressionBox->click();
            else
                ChooseRam(dlg, top);
            dlg.m_okButton->click();
            return dlg.result();
        });
        ASSERT_TRUE(m_doc->OnSamplingSetup());
        ASSERT_TRUE(p.IsSamplingModeChanged());
        // The channel just below the limit must keep its statistics, 23 with compression and 15 in
        // the double mode, which catches a limit that is one too low.
        EXPECT_EQ(p.m_nStatChannel[c.firstCleared - 1], 1);
        for (int ch = c.firstCleared; ch < 32; ++ch)
            EXPECT_EQ(p.m_nStatChannel[ch], 0) << "channel " << ch;
        // back to the plain mode for the next case
        SetModalRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<CSamplingSetupDlg&>(d);
            if (c.compression)
                dlg.m_compressionBox->click();
            else
                ChooseRam(dlg, 0);
            dlg.m_okButton->click();
            return dlg.result();
        });
        ASSERT_TRUE(m_doc->OnSamplingSetup());
    }
}
