// "DSO-stacked Settings" over a capture document whose oscilloscope host has
// the test scope library bound from a temporary program folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "color_button.h"
#include "dso_host.h"
#include "dso_stacked_dlg.h"
#include "fake_scope_script.h"
#include "velmora_doc.h"
#include "warning_dialogs.h"

#include "platform/message_box.h"
#include "platform/profile.h"

namespace fs = std::filesystem;
using velmora::CDsoStackedDlg;
using velmora::CVelmoraDoc;

namespace {

// Gives each test a new document whose scope host loads the fake library, with a profile and a
// program folder of its own. Message boxes are recorded, not shown.
class DsoStackedDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run side by side apart; the folder is emptied
        // first in case an earlier process with the same id left one.
        m_dir = fs::temp_directory_path() /
                ("velmora_dsodlg_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "program");
        // The copy must be in place before the host is built on this folder.
        fs::copy_file(FAKE_SCOPE_LIBRARY, m_dir / "program" / "DSO.so");
        m_profile = std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, m_dir.string());
        plat::CProfile::SetDefault(m_profile);
        // Answers OK at once, so no box stops the test, and keeps the request for the checks on
        // text and caption.
        m_previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r);
            return plat::IDOK;
        });
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        // The state gets its creation values before the host is built on it; the dialog's starting
        // values, such as the height 80, are read after this.
        velmora::decoding::CDsoModuleHost::ApplyCreationValues(m_doc->GetDsoState());
        m_host = std::make_unique<velmora::decoding::CDsoModuleHost>(m_doc->GetDsoState(), (m_dir / "program").string());
        m_doc->SetDsoScope(m_host.get());
    }
    void TearDown() override
    {
        // The document lets go of the host before the host is destroyed, and the host goes before
        // the document because it works on the document's state.
        m_doc->SetDsoScope(nullptr);
        m_host.reset();
        m_doc.reset();
        plat::SetMessageBoxHandler(m_previousBox);
        plat::CProfile::SetDefault(nullptr);
        // Comes last, after the host that used the library in this folder is gone.
        fs::remove_all(m_dir);
    }
    FakeScopeScript& Script()
    {
        // Looks the function up through the host's own library handle, so the script returned
        // belongs to the very copy the host calls. The function returns a pointer, which is
        // dereferenced here.
        return *reinterpret_cast<FakeScopeScriptFn>(dlsym(m_host->GetLibraryHandle(), "FakeScopeScriptGet"))();
    }
    // Fills all four height boxes, so texts must hold at least four entries.
    void SetHeights(CDsoStackedDlg& d, std::vector<const char*> texts)
    {
        for (int i = 0; i < 4; ++i)
            d.HeightBox(i)->setText(texts[size_t(i)]);
    }

    fs::path m_dir;
    std::shared_ptr<plat::CProfile> m_profile;
    plat::MessageBoxHandler m_previousBox;
    std::vector<plat::MessageBoxRequest> m_boxes;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<velmora::decoding::CDsoModuleHost> m_host;
};

TEST_F(DsoStackedDlgTest, FirstUseTicksAllFourAndTheListsShowTheChannels)
{
    // Set before SetDocument, which fills the dialog's controls from the host.
    m_host->SetChannelVdivIndex(2, 8);
    m_host->SetChannelHeight(3, 120);
    CDsoStackedDlg d;
    // A null document is refused, and the same dialog still accepts a real one afterwards.
    EXPECT_FALSE(d.SetDocument(nullptr));
    ASSERT_TRUE(d.SetDocument(m_doc.get()));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(d.ChannelBox(i)->isChecked()) << i;
    ASSERT_EQ(d.VdivList(0)->count(), 10);
    EXPECT_EQ(d.VdivList(0)->itemText(0), "3V/Div");
    EXPECT_EQ(d.VdivList(0)->itemText(9), "2mV/Div");
    // Index 8 set on the host above shows as the ninth of the ten entries, which run from 3V down
    // to 2mV.
    EXPECT_EQ(d.VdivList(2)->currentText(), "5mV/Div");
    EXPECT_EQ(d.HeightBox(3)->text(), "120");
    EXPECT_TRUE(d.AnalyzerMaster()->isChecked());
    EXPECT_TRUE(d.DsoSettingsButton()->isEnabled());

    // After one OK the channels' own flags are shown.
    m_host->ClearFirstUse();
    CDsoStackedDlg again;
    // A second dialog is needed because the ticks are set when the document is given. Channel 0
    // was ticked above only because of the first use; its own flag is off.
    ASSERT_TRUE(again.SetDocument(m_doc.get()));
    EXPECT_FALSE(again.ChannelBox(0)->isChecked());
}

TEST_F(DsoStackedDlgTest, HeightsOutside30To400AreRefusedAndTheLaterBoxHasTheFocus)
{
    // A focus of -1 marks the accepted case, where no focus is checked. 30 and 400 themselves
    // pass. In the second case boxes 0 and 2 are both wrong (29 and 401), and the focus must end
    // on box 2.
    struct Case { std::vector<const char*> texts; bool ok; int focus; } cases[] = {
        {{"30", "400", "80", "80"}, true, -1},
        {{"29", "80", "401", "80"}, false, 2},
        {{"80", "abc", "80", "80"}, false, 1},
        {{"80", "80", "80", ""}, false, 3},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        CDsoStackedDlg d;
        ASSERT_TRUE(d.SetDocument(m_doc.get()));
        d.show();
        SetHeights(d, c.texts);
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.ok) << c.texts[0];
        if (c.ok) {
            EXPECT_TRUE(m_boxes.empty());
            // The accepted heights are read from Values(). The later cases expect 80 again, so
            // accept() must not have written 30 and 400 to the channels.
            EXPECT_EQ(d.Values().channels[0].height, 30);
            EXPECT_EQ(d.Values().channels[1].height, 400);
            continue;
        }
        // One message per accept(), even when two heights are wrong.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "Please enter the number from 30 to 400.");
        EXPECT_EQ(m_boxes[0].caption, "Vexora Logic Analyzer");
        EXPECT_EQ(d.focusWidget(), d.HeightBox(c.focus));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.HeightBox(i)->text(), "80") << i;   // the refused ones back at the channel's height
    }
}

// A height typed with a decimal mark, as either keyboard types it: the heights' message at the
// mark, the field selected; "12,5" never becomes 125.
TEST_F(DsoStackedDlgTest, ATypedDecimalMarkInAHeightIsRefusedWithItsMessage)
{
    for (const char* keys : {"12,5", "12.5"}) {
        SCOPED_TRACE(keys);
        m_boxes.clear();
        CDsoStackedDlg d;
        ASSERT_TRUE(d.SetDocument(m_doc.get()));
        d.show();
        QLineEdit* height = d.HeightBox(0);
        height->clear();
        height->setFocus();
        // Types only the first three characters, "12," or "12.", so the message must come at the
        // mark itself, without accept().
        QTest::keyClicks(height, QString::fromLatin1(keys).left(3));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "Please enter the number from 30 to 400.");
        EXPECT_EQ(height->selectedText(), "12");
        // The selected "12" is replaced by this key; were it not selected, the 5 would be appended
        // and give 125.
        QTest::keyClicks(height, "5");
        EXPECT_NE(height->text(), "125");
    }
}

TEST_F(DsoStackedDlgTest, TheOnlyDsoWarningFollowsTheProfileAndItsBoxSilencesIt)
{
    CDsoStackedDlg d;
    ASSERT_TRUE(d.SetDocument(m_doc.get()));
    EXPECT_FALSE(d.OnlyDsoBox()->isChecked());   // the document has rows
    int warnings = 0;
    // Takes the place of the warning: it counts the calls and answers no, which must keep the
    // dialog from being accepted.
    d.runWarning = [&] { ++warnings; return false; };
    d.OnlyDsoBox()->setChecked(true);
    d.accept();
    EXPECT_EQ(warnings, 1);
    EXPECT_NE(d.result(), QDialog::Accepted);
    // With 0 stored the warning is skipped: the count stays at 1, and accept() succeeds although
    // the callback would still answer no.
    m_profile->WriteInt("WARNING", "ONLYSHOWDSO", 0);
    d.ScopeMaster()->setChecked(true);
    d.accept();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.Values().onlyDso);
    EXPECT_EQ(m_doc->GetDsoMaster(), velmora::kDsoMasterScope);

    // The warning's own box: ticked and OK stores 0 under the key read above.
    m_profile->WriteInt("WARNING", "ONLYSHOWDSO", 1);
    velmora::CWarningTipDlg tip(nullptr, 0, 5);
    tip.SilenceBox()->setChecked(true);
    tip.accept();
    EXPECT_EQ(m_profile->GetInt("WARNING", "ONLYSHOWDSO", 1), 0);
}

TEST_F(DsoStackedDlgTest, DsoSettingsCallsTheModuleInEnglishWithTheCaption)
{
    CDsoStackedDlg d;
    ASSERT_TRUE(d.SetDocument(m_doc.get()));
    m_profile->WriteInt("Languages", "Language", 0);
    d.OnDsoSettings();
    // The text is built from the logged length, so exactly one entry, "S", must have been
    // recorded.
    EXPECT_EQ(std::string(Script().log, size_t(Script().logLength)), "S");
    // The profile's language 0 reaches the module as 3; the two sides number languages
    // differently.
    EXPECT_EQ(Script().showLanguage, 3);
    EXPECT_STREQ(Script().showCaption, "Vexora Logic Analyzer");
}

TEST_F(DsoStackedDlgTest, DefaultResetsTheControlsAndOkGivesTheValuesTheDocumentApplies)
{
    CDsoStackedDlg d;
    ASSERT_TRUE(d.SetDocument(m_doc.get()));
    // Moved away from the default index 1, so that OnDefault has something to put back.
    d.VdivList(0)->setCurrentIndex(5);
    d.OnDefault();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.VdivList(i)->currentIndex(), 1);
        EXPECT_EQ(d.HeightBox(i)->text(), "80");
        EXPECT_TRUE(d.ChannelBox(i)->isChecked());
    }
    EXPECT_EQ(d.ColorButton(3)->GetColor(), 0x00FF00FFu);
    // Changes made after the reset must survive accept(), while the untouched channel 0 keeps its
    // default tick.
    d.VdivList(1)->setCurrentIndex(9);
    d.ChannelBox(3)->setChecked(false);
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    const velmora::CDsoStackedValues v = d.Values();
    EXPECT_EQ(v.channels[1].vdivIndex, 9);
    EXPECT_TRUE(v.channels[0].shown);
    EXPECT_FALSE(v.channels[3].shown);
    // Index 9 converts to 2, in agreement with the list's last entry, "2mV/Div".
    EXPECT_EQ(velmora::CDsoModuleHost::MilliVoltsPerDivision(v.channels[1].vdivIndex), 2);
}

} // namespace
