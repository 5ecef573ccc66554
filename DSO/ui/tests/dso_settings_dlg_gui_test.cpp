// The "DSO Settings" dialog as a person uses it: the maker list, the connection
// controls each maker offers, Connect/Disconnect against the simulated scope,
// the page placed below the controls, OK and Cancel.
#include "modal_answer.h"
#include "dso_settings_dlg.h"
#include "dso_ui_fixture.h"

#include "dso_dispatch.h"
#include "tektronix_page.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <dlfcn.h>

using namespace dso;

namespace {

// Drives the settings dialog through its own widgets and checks where the outcome shows: in the
// widgets, in the record behind Oscilloscopeparamdata(), and in the message boxes and scope
// commands the fixture collects. The fixture resets the record before a DsoSettingsDlgTest case,
// so a test that needs another starting maker writes it before it constructs the dialog. StartSim
// has to run before a Connect click that should succeed, because it writes the remap file that
// leads to the simulator. The tests declared with plain TEST use no fixture: one loads the built
// module, the other calls the dialog's static helpers.
const char kNotFound[] = "The ocilloscope can't be found, please check whether the connnection is right or not.";

class DsoSettingsDlgTest : public DsoUiTest {};

TEST_F(DsoSettingsDlgTest, TheMakerListAndBkPrecisionWithUsbOnly)
{
    // Has to be written before the dialog is constructed, which takes its first list choice from
    // the record.
    Oscilloscopeparamdata().m_nBrand = kBKPrecision;
    CDsoSettingsDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "DSO Settings");
    QStringList entries;
    for (int i = 0; i < dlg.BrandList()->count(); ++i)
        entries << dlg.BrandList()->itemText(i);
    // Compares the whole list in order, so a maker added, dropped or moved shows up here.
    EXPECT_EQ(entries, QStringList({"Tektronix", "Tessaro", "PicoScope", "Agilent", "Owon", "BK Precision"}));
    EXPECT_EQ(dlg.BrandList()->currentText(), "BK Precision");
    EXPECT_TRUE(dlg.UsbRadio()->isEnabled());
    EXPECT_TRUE(dlg.UsbRadio()->isChecked());
    EXPECT_FALSE(dlg.TcpIpRadio()->isEnabled());
    EXPECT_FALSE(dlg.AutoRadio()->isEnabled());
    EXPECT_FALSE(dlg.GpibToUsbCheck()->isVisible());
    EXPECT_FALSE(dlg.IpAddress()->isVisible());
    EXPECT_EQ(dlg.ConnectButton()->text(), "Connect");
    // The maker's page below the connection controls; the dialog grows by it.
    ASSERT_NE(dlg.Page(kBKPrecision), nullptr);
    // isVisible() is true only once the dialog itself is on screen, so these checks need the
    // show() above.
    EXPECT_TRUE(dlg.Page(kBKPrecision)->isVisible());
    EXPECT_GE(dlg.Page(kBKPrecision)->y(), dlg.ConnectionGroup()->geometry().bottom());
    // In whole pixels "greater than base + page - 1" means at least base + page; the exact height
    // with its gap of 5 is checked for PicoScope below.
    EXPECT_GT(dlg.height(), DialogRect(0, 0, 250, 115).height() + dlg.Page(kBKPrecision)->height() - 1);
    // Another maker: its own page in the same place, BK's hidden.
    Choose(dlg.BrandList(), "PicoScope");
    EXPECT_FALSE(dlg.Page(kBKPrecision)->isVisible());
    ASSERT_NE(dlg.Page(kPicoScope), nullptr);
    EXPECT_TRUE(dlg.Page(kPicoScope)->isVisible());
    // The height is again the bare dialog plus this one page. Had the growth for BK Precision been
    // kept, both pages would be counted.
    EXPECT_EQ(dlg.height(), DialogRect(0, 0, 250, 115).height() + dlg.Page(kPicoScope)->height() + 5);
}

TEST_F(DsoSettingsDlgTest, AgilentChecksAndGreysTheCardOwonClearsItTcpIpShowsTheAddress)
{
    // No maker is written here, so the dialog opens on Tektronix from the reset record, which
    // leaves the card free to choose.
    CDsoSettingsDlg dlg;
    dlg.show();
    QCheckBox* card = dlg.GpibToUsbCheck();
    ASSERT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isEnabled());
    EXPECT_EQ(card->text(), "Use the Agilent GPIB-to-USB Switching Card");
    Choose(dlg.BrandList(), "Agilent");
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isChecked());
    // For Agilent the card is ticked and locked, so the user can't clear it.
    EXPECT_FALSE(card->isEnabled());
    EXPECT_FALSE(dlg.TcpIpRadio()->isEnabled());
    Choose(dlg.BrandList(), "Owon");
    // The tick that Agilent forced must not carry over to a maker that leaves the card locked and
    // off.
    EXPECT_FALSE(card->isChecked());
    EXPECT_FALSE(card->isEnabled());

    Choose(dlg.BrandList(), "Tektronix");
    // Ticked on purpose: the card is still clear after Owon, so without this click the later check
    // that TCP/IP clears it would prove nothing.
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(card->isChecked());
    QTest::mouseClick(dlg.TcpIpRadio(), Qt::LeftButton);
    EXPECT_TRUE(dlg.TcpIpRadio()->isChecked());
    EXPECT_TRUE(dlg.IpLabel()->isVisible());
    EXPECT_EQ(dlg.IpLabel()->text(), "IP:");
    EXPECT_TRUE(dlg.IpAddress()->isVisible());
    EXPECT_TRUE(dlg.IpAddress()->isEnabled());
    EXPECT_EQ(dlg.IpLabel()->geometry().topLeft(), card->geometry().topLeft());  // in the card's place
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(card->isChecked());
    QTest::mouseClick(dlg.UsbRadio(), Qt::LeftButton);
    EXPECT_FALSE(dlg.IpAddress()->isVisible());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isEnabled());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DsoSettingsDlgTest, ConnectAndDisconnectTurnTheButtonAndTheControls)
{
    // The simulator answers only at its USB resource, so in one dialog the TCP/IP attempt fails
    // and the USB attempt succeeds.
    StartSim("TDS 2024");
    CDsoSettingsDlg dlg;
    dlg.show();
    // Nothing answers at this address: the driver's message, the button stays.
    QTest::mouseClick(dlg.TcpIpRadio(), Qt::LeftButton);
    dlg.IpAddress()->setText("127.0.0.9");
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);
    // Comparing the whole vector also proves that no second message followed.
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    EXPECT_EQ(dlg.ConnectButton()->text(), "Connect");
    EXPECT_TRUE(dlg.BrandList()->isEnabled());
    EXPECT_TRUE(dlg.UsbRadio()->isEnabled());
    EXPECT_TRUE(dlg.IpAddress()->isEnabled());

    // Drops the failure message, so that the next comparison sees only what the second attempt
    // shows.
    m_boxes.clear();
    QTest::mouseClick(dlg.UsbRadio(), Qt::LeftButton);
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"The Connect is successful."});
    EXPECT_EQ(dlg.ConnectButton()->text(), "Disconnect");
    EXPECT_TRUE(Oscilloscopeparamdata().m_bConnected);
    // While connected, whatever chooses the maker or the way to the scope is locked; only a
    // disconnect frees it. The class name in the message tells which kind of control failed.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.BrandList(), dlg.UsbRadio(), dlg.TcpIpRadio(),
                                                      dlg.AutoRadio(), dlg.IpAddress(), dlg.GpibToUsbCheck()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // A static_cast leaves a null pointer null, so the check after it still catches a missing
    // page.
    auto* page = static_cast<CTektronixPage*>(dlg.Page(kTektronix));
    ASSERT_NE(page, nullptr);
    auto* model = static_cast<QLineEdit*>(page->Control(CTektronixPage::kModel));
    EXPECT_EQ(model->text(), "TDS 2024");
    EXPECT_TRUE(page->Control(CTektronixPage::kFrequencyBox)->isEnabled());

    // The same button now disconnects. The page object stays, which is why the model pointer taken
    // above can be read again below.
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.ConnectButton()->text(), "Connect");
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "None");
    EXPECT_EQ(model->text(), "None");
    EXPECT_FALSE(page->Control(CTektronixPage::kFrequencyBox)->isEnabled());
    EXPECT_TRUE(dlg.BrandList()->isEnabled());
    EXPECT_TRUE(dlg.TcpIpRadio()->isEnabled());
}

TEST_F(DsoSettingsDlgTest, CancelKeepsTheRecordsBrandOkCommitsItAndCounts)
{
    Oscilloscopeparamdata().m_nBrand = kAgilent;
    {
        // The inner scope destroys the cancelled dialog before the second one reads the record.
        CDsoSettingsDlg dlg;
        dlg.show();
        Choose(dlg.BrandList(), "Tessaro");
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // A choice in the list alone doesn't touch the record; the maker is stored by Connect or
        // by OK, as the second dialog shows.
        EXPECT_EQ(Oscilloscopeparamdata().m_nBrand, kAgilent);
    }
    // A value other than 0 or 1, so that both the restart by Connect and the count by OK can be
    // told from an untouched counter.
    OkCounter() = 5;
    CDsoSettingsDlg dlg;
    dlg.show();
    Choose(dlg.BrandList(), "BK Precision");
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);  // no scope: fails, but the counter restarts
    EXPECT_EQ(OkCounter(), 0);
    // The maker is stored even though the attempt failed.
    EXPECT_EQ(Oscilloscopeparamdata().m_nBrand, kBKPrecision);
    Choose(dlg.BrandList(), "Tektronix");
    QTest::mouseClick(dlg.TcpIpRadio(), Qt::LeftButton);
    dlg.IpAddress()->setText("127.0.0.7");
    // Not connected: the page stores nothing and the dialog closes.
    Oscilloscopeparamdata().m_tektronixSettings.m_nStackingDelay = 33;
    // The delay of 33 was written after the dialog was built, so it would be lost if OK wrote the
    // page's fields back while not connected.
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(OkCounter(), 1);
    const CDsoSettings& s = Oscilloscopeparamdata();
    EXPECT_EQ(s.m_nBrand, kTektronix);
    EXPECT_EQ(s.m_nConnectMode, 1);
    // The first part of the address goes into the top byte: 127 is 0x7F, then 0, 0 and 7 give
    // 0x7F000007.
    EXPECT_EQ(s.m_nIPAddress, 0x7F000007u);
    EXPECT_FALSE(s.m_bGpibToUsb);
    EXPECT_EQ(s.m_tektronixSettings.m_nStackingDelay, 33);
}

TEST_F(DsoSettingsDlgTest, OkStaysOpenOnABadPageValueAndClosesOnceTheScopeTookIt)
{
    StartSim("TDS 2024");
    CDsoSettingsDlg dlg;
    dlg.show();
    QTest::mouseClick(dlg.ConnectButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.ConnectButton()->text(), "Disconnect");
    auto* page = static_cast<CTektronixPage*>(dlg.Page(kTektronix));
    // Ticking the group makes OK check its field; the emptied field then is the bad value.
    QTest::mouseClick(page->Control(CTektronixPage::kFrequencyBox), Qt::LeftButton);
    auto* frequency = static_cast<QLineEdit*>(page->Control(CTektronixPage::kFrequency));
    frequency->clear();
    m_boxes.clear();
    // Connecting has already logged commands and shown its message; both are cleared so that the
    // checks below see only what follows.
    m_sim->ClearLog();
    // Enter and Escape in the page's fields neither press OK nor close the dialog.
    QTest::keyClick(frequency, Qt::Key_Return);
    QTest::keyClick(frequency, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(m_boxes.empty());
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter a number between 0.02 and 200000000."});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The refused OK left the dialog open and connected, so the value can be corrected and OK
    // pressed again.
    QTest::keyClicks(frequency, "1000");
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Log(1) waits for the entry, since a write without a reply arrives late. The full comparison
    // also shows that the refused OK sent nothing.
    EXPECT_EQ(Log(1), std::vector<std::string>{"HORizontal:MAIn:SCAle 0.001000"});
    EXPECT_EQ(Oscilloscopeparamdata().m_tektronixSettings.m_bSamplingFrequencyEnabled, 1);
    EXPECT_TRUE(Oscilloscopeparamdata().m_bConnected);  // OK keeps the connection
}

TEST_F(DsoSettingsDlgTest, ThePageSitsUnderTheControlsAndTheDialogGrowsOnce)
{
    CDsoSettingsDlg dlg;
    dlg.show();
    // The height without a page; the expected heights below are built on it.
    const int base = DialogRect(0, 0, 250, 115).height();
    CDsoPage* page = dlg.Page(kTektronix);
    ASSERT_NE(page, nullptr);
    const auto checkPlacement = [&] {
        EXPECT_EQ(dlg.height(), base + page->height() + 5);
        const QRect group = dlg.ConnectionGroup()->geometry();
        // Uses top + height because QRect::bottom() is one pixel less: top 10 and height 50 give a
        // bottom() of 59.
        EXPECT_EQ(page->pos(), QPoint(group.left(), group.top() + group.height() + 5));
        EXPECT_TRUE(page->isVisible());
        for (QPushButton* b : {dlg.ConnectButton(), dlg.OkButton(), dlg.CancelButton()}) {
            // The buttons move down with the dialog's lower edge and keep 5 pixels to it, clear of
            // the page.
            EXPECT_EQ(b->geometry().top() + b->height(), dlg.height() - 5);
            EXPECT_GE(b->geometry().top(), page->geometry().top() + page->height());
        }
    };
    checkPlacement();
    // Only the vertical place changes; the horizontal one stays as laid out in dialog units.
    EXPECT_EQ(dlg.ConnectButton()->x(), DialogRect(54, 95, 50, 14).x());
    // Another maker's page takes the place: the dialog is sized for it, not grown again.
    Choose(dlg.BrandList(), "Owon");
    EXPECT_FALSE(page->isVisible());
    CDsoPage* owon = dlg.Page(kOwon);
    ASSERT_NE(owon, nullptr);
    EXPECT_TRUE(owon->isVisible());
    EXPECT_EQ(dlg.height(), base + owon->height() + 5);
    Choose(dlg.BrandList(), "Tektronix");
    // The same pointer comes back: a page is hidden on a change of maker and shown again, not
    // rebuilt, so `page` stays usable.
    EXPECT_EQ(dlg.Page(kTektronix), page);
    checkPlacement();
    // The stored size is the one before any page: a second run places the page the same.
    CDsoSettingsDlg again;
    again.show();
    EXPECT_EQ(again.height(), base + page->height() + 5);
}

TEST_F(DsoSettingsDlgTest, ShowDsoSettingsRunsTheDialogModally)
{
    SetSettingsDialogRunner(&RunDsoSettingsDialog);
    QString title;
    // Arranged before the call, because ShowDsoSettings returns only after the dialog has closed;
    // the lambda runs while it is open.
    velmora_test::AnswerModalOf<CDsoSettingsDlg>([&](CDsoSettingsDlg& dlg) {
        title = dlg.windowTitle();
        dlg.reject();
    });
    char caption[] = "Vexora Logic Analyzer";
    // The result is 1 although the dialog was rejected, so it doesn't tell OK from Cancel.
    EXPECT_EQ(DsoModule()->functions.ShowDsoSettings(0, 2, caption), 1);
    // The runner is global to the module code, so it is taken out again before other tests run.
    SetSettingsDialogRunner(nullptr);
    EXPECT_EQ(title, "DSO Settings");
    EXPECT_EQ(Oscilloscopeparamdata().m_nLanguage, 2);
    EXPECT_EQ(Oscilloscopeparamdata().m_strCaption, caption);
}

TEST_F(DsoSettingsDlgTest, TheCaptureThreadWaitsWhileTheDialogTalksToTheScope)
{
    // A scope call from another thread (the capture thread's) waits until the dialog is closed.
    SetSettingsDialogRunner(&RunDsoSettingsDialog);
    std::atomic<bool> done{false};
    std::thread capture;
    // Starts as true so that the test fails if the lambda never gets to take its reading.
    bool doneWhileOpen = true;
    velmora_test::AnswerModalOf<CDsoSettingsDlg>([&](CDsoSettingsDlg& dlg) {
        capture = std::thread([&] {
            DsoModule()->functions.CloseScope();
            done = true;
        });
        // A while with the dialog open: the scope call is still waiting.
        QTest::qWait(100);
        // Read before reject(), since closing the dialog lets the waiting call go on.
        doneWhileOpen = done;
        dlg.reject();
    });
    char caption[] = "Vexora Logic Analyzer";
    DsoModule()->functions.ShowDsoSettings(0, 0, caption);
    SetSettingsDialogRunner(nullptr);
    // Joined only after the dialog has closed: a join inside the lambda would wait for a thread
    // that itself waits for the dialog. It also makes sure that done is final when it is checked.
    capture.join();
    EXPECT_FALSE(doneWhileOpen);
    EXPECT_TRUE(done);
}

// The module as the host loads it shows its own dialog over the host's window.
TEST(DsoSettingsDlg, TheLoadedModuleShowsItsDialog)
{
    // RTLD_NOW resolves the functions at load time, so a missing symbol fails here and not in the
    // middle of the dialog.
    void* lib = dlopen(DSO_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const auto get = reinterpret_cast<QDLAGetDSOModuleFn>(dlsym(lib, velmora::decoding::kDsoExportName));
    ASSERT_NE(get, nullptr);
    QString title, brand;
    // Uses only plain Qt types and the list's object name, so the test needs nothing of the dialog
    // class inside the module. If the list isn't found, brand stays empty and the check below
    // fails.
    velmora_test::AnswerModal<QDialog>([&](QDialog& dlg) {
        title = dlg.windowTitle();
        if (auto* list = dlg.findChild<QComboBox*>("4099"))
            brand = list->currentText();
        dlg.reject();
    });
    char caption[] = "Vexora Logic Analyzer";
    EXPECT_EQ(get()->functions.ShowDsoSettings(0, 3, caption), 1);
    EXPECT_EQ(title, "DSO Settings");
    EXPECT_EQ(brand, "Tektronix");
    // Unloaded last, because the function behind get and the dialog's code live in the library.
    dlclose(lib);
}

TEST(DsoSettingsDlg, AddressTextAsTheRecordKeepsIt)
{
    // One byte for each part: 192, 168, 1 and 20 are C0, A8, 01 and 14.
    EXPECT_EQ(CDsoSettingsDlg::ParseIPAddress("192.168.1.20"), 0xC0A80114u);
    EXPECT_EQ(CDsoSettingsDlg::ParseIPAddress(""), 0u);
    // A part above 255 is held at 255 and missing parts count as 0: 10 gives 0A, 300 gives FF, and
    // the rest is 0000.
    EXPECT_EQ(CDsoSettingsDlg::ParseIPAddress("10.300"), 0x0AFF0000u);
    EXPECT_EQ(CDsoSettingsDlg::BrandOfEntry(5, "BK Precision"), kBKPrecision);
    EXPECT_EQ(CDsoSettingsDlg::BrandOfEntry(3, "Agilent"), kAgilent);
}

} // namespace
