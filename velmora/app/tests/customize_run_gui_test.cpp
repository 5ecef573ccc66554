// End to end on the simulated unit: F4 given to "Single Run" on the Customize
// sheet's Shortcut Key page, OK, and F4 in the main window runs a capture; the
// new map is the stored "Keyboard" value.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accel_qt.h"
#include "accelerator_manager.h"
#include "capture_host.h"
#include "customize_sheet.h"
#include "decoding_host.h"
#include "default_keyboard.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "host_stubs.h"
#include "hot_key_edit.h"
#include "hwproc_sim.h"
#include "io_control.h"
#include "main_frame.h"
#include "modal_run.h"
#include "param_tables.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui_call.h"
#include "program_hosts.h"
#include "sim_unit.h"
#include "velmora_doc.h"

using namespace velmora;

namespace {

// Drives the whole path of a shortcut change: a key press in the dialog goes into the accelerator
// manager, from there through the table owner into the main window, and also into the profile. The
// case first builds the surroundings the document needs (profile, simulated unit, hosts, dialogs),
// then runs window and sheet in an inner block, and at the end takes the global hooks down again.
// Those hooks refer to local objects, so they must be cleared before the function returns. A
// second manager loaded from the same profile shows that the change was stored.
constexpr int kRunTimeoutMs = 20000;
constexpr uint16_t kSingleRunCommand = 32795;
// The Windows virtual-key code of F4, which is what the manager stores; the simulated key presses
// use Qt's own Qt::Key_F4 instead.
constexpr uint16_t kF4 = 115;

// The main window's accelerators as the program installs them.
class FrameAccelerators : public CAccelTableOwner {
public:
    // The frame is borrowed, not owned, and must outlive every table change sent here.
    explicit FrameAccelerators(CMainFrame* frame) : m_frame(frame) {}
    bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& table) override
    {
        // Each call hands the window the complete new list, converted to the pair type that
        // SetAccelerators takes.
        std::vector<std::pair<QKeySequence, unsigned>> keys;
        for (const auto& [sequence, command] : ToKeySequences(table))
            keys.emplace_back(sequence, command);
        m_frame->SetAccelerators(keys);
        return true;
    }

private:
    CMainFrame* m_frame;
};

std::string KeyboardKey()
{
    return std::string("Software\\") + plat::kProfileRoot + "\\" + plat::kProfileAppKey + "\\" + kKeyboardSection;
}

TEST(CustomizeRun, F4AssignedToSingleRunRunsACapture)
{
    QTemporaryDir dir;
    auto profile = std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, dir.path().toStdString());
    plat::CProfile::SetDefault(profile);
    // The handler may be called from a thread other than the test's, so the list of texts is
    // locked on both writing and reading.
    std::mutex mutex;
    std::vector<std::string> boxes;
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        std::lock_guard<std::mutex> lock(mutex);
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    velmora_test::ResetSimulatedUnit();
    CaptureTimings::preRunDelayMs = 0;
    CaptureTimings::drawDelayMs = 0;
    CVelmoraDoc::s_waveRefreshDelayMs = 0;
    // One hour, far longer than the case runs, so the periodic poll does not get in between the
    // steps.
    FrameTimings::unitPollMs = 3600000;
    CIoControl io;
    ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(io));
    CModelOptions options;
    velmora_test::WithoutApplication<CProgramDocumentHost> docHost(io, options);
    SetDocumentHost(&docHost);
    // The lambda reads io and options by reference at each call, so both must live until the
    // source is reset at the end.
    param_tables::SetModelSource([&] { return param_tables::MakeModelInfo(io.GetIdentity(), &options); });
    InstallDecodingHost({}, [&io] { return io.GetModelId(); });

    // The program's order: the Customize sheet first, then the main window with its keys.
    CAcceleratorManager accelerators;
    CCustomizeServices services;
    services.accelerators = &accelerators;
    services.language = [] { return 0; };
    CCustomizeDialogs customize(services);
    SetDocumentDialogs(&customize);
    {
        CMainFrameSetup setup;
        setup.profile = profile;
        setup.io = &io;
        setup.modelId = kKnownModelId;
        CMainFrame frame(setup);
        ASSERT_TRUE(frame.Create("Vexora-KV2900-PC"));
        FrameAccelerators table(&frame);
        // The owner is attached first so that UpdateWndTable has a window to send the keys to. The
        // default table is created while the manager holds just the built-in map, before Load can
        // bring in stored keys.
        accelerators.Attach(&table, false);
        InstallDefaultKeyboardMap(accelerators);
        accelerators.UpdateWndTable();
        accelerators.CreateDefaultTable();
        ASSERT_TRUE(accelerators.Load(profile, KeyboardKey()));
        frame.show();
        frame.activateWindow();
        // Qt matches window shortcuts only in the active window, so a key sent earlier could be
        // lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        CFrameDocument* doc = frame.NewDocument();
        ASSERT_NE(doc, nullptr);
        doc->GetDoc().GetAutoSave().folder = dir.path().toStdString();  // Customize makes sure it exists

        // F4 does nothing yet.
        QTest::keyClick(&frame, Qt::Key_F4);
        EXPECT_FALSE(doc->IsRunning());

        // Stands in for the blocking dialog loop: it works the sheet from code and returns its
        // result. The reference cast throws if some other dialog is opened.
        SetModalRunner([&](QDialog& d) {
            auto& sheet = dynamic_cast<CCustomizePropertySheet&>(d);
            sheet.show();
            sheet.SetActivePage(2);
            QWidget* page = &sheet.m_accelPage;
            auto* commands = page->findChild<QListWidget*>(QString::number(CAccelMapPage::kIdCommands));
            // The row is found by its text, so the case does not depend on the order of the
            // command list.
            for (int i = 0; i < commands->count(); ++i)
                if (commands->item(i)->text() == "Single Run")
                    commands->setCurrentRow(i);
            // The field must hold the key before the button assigns it, and OK comes last to apply
            // the change.
            QTest::keyClick(page->findChild<CHotKeyEdit*>(QString::number(CAccelMapPage::kIdHotKey)), Qt::Key_F4);
            QTest::mouseClick(page->findChild<QPushButton*>(QString::number(CAccelMapPage::kIdAssign)), Qt::LeftButton);
            sheet.OnOK();
            return sheet.result();
        });
        EXPECT_TRUE(frame.ExecuteCommand(ID_CUSTOMIZE));
        SetModalRunner(nullptr);
        const CAccelCommand* run = accelerators.FindCommand(kSingleRunCommand);
        ASSERT_NE(run, nullptr);
        // Assigning adds a key and does not replace: the built-in key stays at index 0 and F4
        // follows at index 1.
        ASSERT_EQ(run->GetKeys().size(), 2u);
        EXPECT_EQ(run->GetKeys()[1].GetKey(), kF4);

        // The sheet was the active window, so the frame has to be activated again before the key
        // press.
        frame.activateWindow();
        QTest::keyClick(&frame, Qt::Key_F4);
        EXPECT_TRUE(doc->IsRunning()) << "F4 started a Single Run";
        // Waits for the capture thread as well as the running state, while events are still
        // handled, so the data is checked after the thread has ended.
        ASSERT_TRUE(plat::WaitPumping([&] { return !doc->IsRunning() && !doc->GetDoc().IsCaptureThreadAlive(); },
                                      kRunTimeoutMs));
        EXPECT_TRUE(doc->GetDoc().HasWaveData());

        // The stored map gives a fresh table the new key.
        CAcceleratorManager reloaded;
        // The built-in map alone gives this command one key, so the second one can only come from
        // the stored value.
        InstallDefaultKeyboardMap(reloaded);
        ASSERT_TRUE(reloaded.Load(profile, KeyboardKey()));
        ASSERT_EQ(reloaded.FindCommand(kSingleRunCommand)->GetKeys().size(), 2u);
        EXPECT_EQ(reloaded.FindCommand(kSingleRunCommand)->GetKeys()[1].GetKey(), kF4);
        // The manager outlives the table and the frame, which end with this block, so it must let
        // go of them first.
        accelerators.Attach(nullptr, false);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    }
    SetDocumentDialogs(nullptr);
    UninstallDecodingHost();
    SetDocumentHost(nullptr);
    param_tables::SetModelSource(nullptr);
    plat::SetMessageBoxHandler(nullptr);
    plat::CProfile::SetDefault(nullptr);
    hwproc::SimReset();
}

}  // namespace
