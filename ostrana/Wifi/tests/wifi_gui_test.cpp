// The Wi-Fi panel, its signal-level popup and the network panel shown with Qt Widgets,
// offscreen: what a person sees.
#include "wifi_fixture.h"

#include "platform/cvi_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using namespace ostrana;
using wifitest::WifiPanelTest;

// Pixels of the colour in the widget's image.
int PixelsOf(QWidget* w, QRgb colour)
{
    // The alpha byte is masked out and the match is exact, so blended pixels at the edges of a
    // shape do not count.
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(WifiPanelTest, TheWifiPanelAndItsBarsAsAPersonSeesThem)
{
    auto view = std::make_unique<cvi::View>();
    // The level of -55 decides the bars checked below: it is above -80, -70 and -60 but not above
    // -50, so three light up.
    Box([](auto& b) {
        b.wifi.accessPoints = {{"Bench", 6, -55}};
        return 0;
    });
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    // The view has to catch up with the model before its widgets are looked up; the pending Qt
    // events are then handled as well.
    view->Sync();
    QApplication::processEvents();
    auto* encryption = qobject_cast<QComboBox*>(view->CtrlWidget(Panel(), kWifiChiffrement));
    // The cast gives null for a missing widget and for one of another class, so this also checks
    // the kind of control.
    ASSERT_NE(encryption, nullptr);
    EXPECT_EQ(encryption->currentText(), "CCMP");
    auto* hex = qobject_cast<QLineEdit*>(view->CtrlWidget(Panel(), kWifiCleHex));
    ASSERT_NE(hex, nullptr);
    // The whole text is compared, so a single character of a key among the 65 bullets would fail
    // the test.
    EXPECT_EQ(hex->text(), QString(65, QChar(0x2022))) << "a mask, never a key";
    EXPECT_FALSE(hex->isEnabled());
    auto* program = qobject_cast<QPushButton*>(view->CtrlWidget(Panel(), kWifiProgrammer));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->text(), "Program");
    // Key field and Program button both start disabled: nothing can be programmed before the
    // person changes something.
    EXPECT_FALSE(program->isEnabled());
    auto* address = qobject_cast<QLabel*>(view->CtrlWidget(Panel(), kWifiAdresse));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), "IP address: 127.0.0.1");
    auto* test = qobject_cast<QPushButton*>(view->CtrlWidget(Panel(), kWifiTest));
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->text(), "Acces Point test (SSID)");

    // A click on the test: three bars of five lit.
    QTest::mouseClick(test, Qt::LeftButton);
    view->Sync();
    QApplication::processEvents();
    const int n = Hote().FenPrinc[kPanelNiveau];
    ASSERT_GT(n, 0);
    for (int i = 0; i < kNombreBarres; ++i) {
        // The bars are reached by counting up from the first, so their control numbers must stay
        // consecutive.
        QWidget* bar = view->CtrlWidget(n, kNiveauBarre1 + i);
        ASSERT_NE(bar, nullptr);
        const int lit = PixelsOf(bar, QRgb(kCouleurBarre)), unlit = PixelsOf(bar, QRgb(kCouleurBarreEteinte));
        // Both colours are counted for each bar, so one painted only in part with the right colour
        // fails too.
        if (i < 3) {
            EXPECT_GT(lit, 0) << "bar " << i + 1;
            EXPECT_EQ(unlit, 0) << "bar " << i + 1;
        } else {
            EXPECT_EQ(lit, 0) << "bar " << i + 1;
            EXPECT_GT(unlit, 0) << "bar " << i + 1;
        }
    }
    auto* exit = qobject_cast<QPushButton*>(view->CtrlWidget(n, kNiveauQuitter));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), "&Exit");
    QTest::mouseClick(exit, Qt::LeftButton);
    // Checked without a Sync in between, since the click is handled before mouseClick returns.
    EXPECT_EQ(Hote().FenPrinc[kPanelNiveau], 0);
    // The panel is left through the model this time, and the last Sync lets the view follow before
    // it is destroyed.
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiQuitter), cvi::UIE_OK);
    view->Sync();
    QApplication::processEvents();
}

TEST_F(WifiPanelTest, TheNetworkPanelAsAPersonSeesIt)
{
    auto view = std::make_unique<cvi::View>();
    // A fixed answer replaces the search for the addresses of the computer, which would differ
    // from one machine to another.
    ListerAdressesPC = [](std::string& t, AdressesPC& a) {
        a = AdressesPC{};
        t = "Computer IP address : 127.0.0.9\n ";
        return true;
    };
    std::strcpy(data[MasqueSousReseau], "255.0.0.0");
    const int p = CreatePanelNet();
    ASSERT_GT(p, 0);
    // This panel is shown by the test itself, using the handle that CreatePanelNet returned.
    cvi::InstallPopup(p);
    view->Sync();
    QApplication::processEvents();
    EXPECT_EQ(view->PanelWidget(p)->windowTitle(), "ETHERNET configuration");
    auto* ip1 = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, kNetIp1));
    auto* mask2 = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, kNetMask1 + 1));
    auto* advanced = qobject_cast<QPushButton*>(view->CtrlWidget(p, kNetAvance));
    ASSERT_TRUE(ip1 && mask2 && advanced);
    EXPECT_EQ(ip1->value(), 127);
    // The mask can be seen but not edited until Advanced is pressed; the second look below proves
    // that the button unlocks it.
    EXPECT_FALSE(mask2->isEnabled());
    EXPECT_EQ(advanced->text(), "Advanced >>>");
    QTest::mouseClick(advanced, Qt::LeftButton);
    view->Sync();
    QApplication::processEvents();
    EXPECT_TRUE(mask2->isEnabled());
    EXPECT_EQ(advanced->text(), "Advanced <<<");
    auto* cancel = qobject_cast<QPushButton*>(view->CtrlWidget(p, kNetFermer));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "&Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(Hote().FenPrinc[kPanelNet], 0);
    // The function pointer is global and outlasts the test, so the real search is put back for
    // those that follow.
    ListerAdressesPC = RechercheAddIP;
}

} // namespace
