// The oscilloscope through the main frame: the program's folder holds the test
// scope library as "DSO.so", so each capture document binds it, its waveform
// window reads the scope band, F5 arms and reads the scope with the units, and
// "DSO-stacked Settings..." runs the dialog and applies its OK.
#include "frame_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <dlfcn.h>

#include <string>

#include "dso_host.h"
#include "dso_stacked_dlg.h"
#include "fake_scope_script.h"
#include "frame_document.h"
#include "modal_run.h"
#include "wave_dso_source.h"
#include "wave_split_frame.h"
#include "wave_view.h"

using namespace velmora;
using frametest::MainFrameTest;

namespace {

// Drives the real main frame and checks what reaches the scope host of a document. Each test
// builds a frame, opens a document and takes the host from it, then acts as a user would, with a
// key press or a menu action, and reads the outcome back through the host or the wave band. The F5
// test also reaches into the bound library to set up and read its script, while the dialog test
// swaps in modal runners that stand for the user.
class FrameDsoTest : public MainFrameTest {
protected:
    void TearDown() override
    {
        // The runners capture locals of the test body by reference, and those are gone by now, so
        // they are dropped before the base teardown can run anything.
        SetModalRunner({});
        MainFrameTest::TearDown();
    }
    // Looks the function up through the handle the host itself holds, so the script is the one the
    // host's calls reach. The lookup result is called unchecked, so assert IsBound() first.
    static FakeScopeScript& Script(CFrameDocument& doc)
    {
        void* lib = doc.GetDsoHost().GetLibraryHandle();
        return *reinterpret_cast<FakeScopeScriptFn>(dlsym(lib, "FakeScopeScriptGet"))();
    }
    // The script lives in the library and not in the fixture, so assigning a fresh one clears
    // whatever earlier calls left in it.
    static void ResetScript(FakeScopeScript& s) { s = FakeScopeScript(); }
};

TEST_F(FrameDsoTest, EachDocumentBindsTheProgramFoldersModuleAndItsWindowReadsTheBand)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    decoding::CDsoModuleHost& host = doc->GetDsoHost();
    ASSERT_TRUE(host.IsBound()) << "DSO.so beside " << QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(doc->GetDoc().GetDsoScope(), &host);
    EXPECT_EQ(doc->GetDoc().GetDsoState().m_channels[3].m_strName, "DSO_CH4");
    EXPECT_FALSE(host.HasVisibleChannel()) << "a new document's channels are not chosen yet";

    CWaveSplitFrame* window = f.FindDocumentWindow(doc);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->WaveView(), nullptr);
    // Comparing addresses shows that the window reads this document's own band, not a copy or
    // another document's.
    EXPECT_EQ(window->WaveView()->GetSources().dso, &doc->GetWaveDso());

    // A second document has a host of its own over its own block.
    CFrameDocument* other = f.NewDocument();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(&other->GetDsoHost(), &host);
    EXPECT_EQ(other->GetDoc().GetDsoScope(), &other->GetDsoHost());
}

TEST_F(FrameDsoTest, F5ArmsTheScopeWithTheUnitsAndTheBandShowsItsRecord)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    decoding::CDsoModuleHost& host = doc->GetDsoHost();
    ASSERT_TRUE(host.IsBound());
    FakeScopeScript& script = Script(*doc);
    ResetScript(script);
    // This is the index of the last sample, so the record length expected below is 499 + 1 = 500.
    script.last = 499;
    host.SetChannelEnabled(1, true);

    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    // The length is given explicitly, so the comparison needs no terminator, and an extra, missing
    // or reordered entry fails it.
    EXPECT_EQ(std::string(script.log, size_t(script.logLength)), "AQW2");
    const IWaveDsoHost& band = doc->GetWaveDso();
    EXPECT_TRUE(band.HasVisibleChannel());
    EXPECT_TRUE(band.HasChannelData(1));
    EXPECT_EQ(band.GetRecordLength(), 500);
    EXPECT_EQ(band.GetSample(1, 7), 2007);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(FrameDsoTest, DsoStackedSettingsRunsTheDialogAndAppliesItsOk)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    decoding::CDsoModuleHost& host = doc->GetDsoHost();
    doc->GetDoc().SetPositionMode(1);

    int runs = 0;
    SetModalRunner([&](QDialog& dlg) {
        ++runs;
        auto* d = dynamic_cast<CDsoStackedDlg*>(&dlg);
        EXPECT_NE(d, nullptr) << "the frame's dialog for 33216";
        // ASSERT macros return void and cannot be used in a lambda that returns int, hence the
        // explicit check. The cast keeps both return statements at the same deduced type.
        if (!d)
            return int(QDialog::Rejected);
        EXPECT_TRUE(d->DsoSettingsButton()->isEnabled()) << "the module is bound";
        d->ChannelBox(0)->setChecked(true);
        // With box 0 checked above, this leaves channels 0 and 2 on and 1 and 3 off.
        for (int i = 1; i < 4; ++i)
            d->ChannelBox(i)->setChecked(i == 2);
        d->VdivList(2)->setCurrentIndex(4);
        d->HeightBox(2)->setText("120");
        d->accept();
        return d->result();
    });
    f.UpdateCommandStates();
    ASSERT_NE(ActionOf(33216), nullptr);
    EXPECT_TRUE(ActionOf(33216)->isEnabled());
    ActionOf(33216)->trigger();
    // Without this count a runner that was never called would go unnoticed, together with the
    // checks inside it.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(host.IsChannelEnabled(0));
    EXPECT_FALSE(host.IsChannelEnabled(1));
    EXPECT_TRUE(host.IsChannelEnabled(2));
    EXPECT_EQ(host.GetChannelHeight(2), 120);
    EXPECT_EQ(host.GetChannelVdivIndex(2), 4);
    EXPECT_TRUE(host.HasVisibleChannel());

    // Cancel leaves the channels as they are.
    SetModalRunner([&](QDialog& dlg) {
        ++runs;
        // The reference form of the cast throws on a wrong dialog type instead of giving null.
        auto& d = dynamic_cast<CDsoStackedDlg&>(dlg);
        d.HeightBox(2)->setText("300");
        d.ChannelBox(2)->setChecked(false);
        d.reject();
        return d.result();
    });
    ActionOf(33216)->trigger();
    EXPECT_EQ(runs, 2);
    // Still the 120 from the accepted run, not the 300 typed before Cancel.
    EXPECT_EQ(host.GetChannelHeight(2), 120);
    EXPECT_TRUE(host.IsChannelEnabled(2));
}

} // namespace
