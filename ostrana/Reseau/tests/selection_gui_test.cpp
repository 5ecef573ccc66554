// The selection panel shown with Qt Widgets, offscreen: what a person sees of the known
// instruments and how a click on the list changes the preview.
#include "ostrana/selection.h"

#include "ostrana/langue.h"
#include "platform/cvi_net.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace ostrana;

// Writes an instrument file: two text lines, then a raw block of kTaille bytes with each field at
// its ChampsSetup offset. The block starts out all zero, so the copied texts are terminated
// without copying a NUL, provided they are shorter than their fields.
void WriteIni(const fs::path& path, const char* serial, const std::uint8_t ip[4], std::int32_t usb)
{
    std::string setup(ChampsSetup::kTaille, '\0');
    std::memcpy(&setup[ChampsSetup::Modele], "DQV105x4", 8);
    std::memcpy(&setup[ChampsSetup::NumeroSerie], serial, std::strlen(serial));
    std::memcpy(&setup[ChampsSetup::OctetsIP], ip, 4);
    std::memcpy(&setup[ChampsSetup::LiaisonUSB], &usb, 4);
    // Binary mode and a std::string of known length let the NULs inside the block reach the file
    // unchanged.
    std::ofstream(path, std::ios::binary) << "Ostrana SETUP\n#BEGIN\n" << setup;
}

TEST(SelectionView, TheListAndItsPreviewAsAPersonSeesThem)
{
    cvi::ResetModel();
    const fs::path folder = fs::path(::testing::TempDir()) / ("ostrana_selection_view_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "by-id");
    // Alpha is the USB instrument and has no address; Beta is reached over the network at
    // 10.1.2.77.
    const std::uint8_t usbIp[4] = {0, 0, 0, 0}, netIp[4] = {10, 1, 2, 77};
    WriteIni(folder / "Alpha.ini", "111", usbIp, 1);
    WriteIni(folder / "Beta.ini", "777", netIp, 0);
    // No address answers, so the outcome does not depend on the machine's network.
    cvi::SetPinger([](const std::string&, int) { return false; });
    {
        auto view = std::make_unique<cvi::View>();
        InstrumentLink link;
        CSelection selection(link);
        selection.dossierDonnees = folder.string();
        selection.recherche.ponts = std::make_unique<CPontsParId>((folder / "by-id").string());
        selection.Enregistrer();
        selection.AffichePanelCom();
        const int p = selection.FenPrinc[PANEL_SELECTION];
        // The selection code works on the cvi model; Sync carries its state to the Qt widgets,
        // which are read only after that.
        view->Sync();
        QApplication::processEvents();

        ASSERT_NE(view->PanelWidget(p), nullptr);
        EXPECT_EQ(view->PanelWidget(p)->windowTitle(), "Start of an oscilloscope");
        auto* list = qobject_cast<QListWidget*>(view->CtrlWidget(p, sel::LISTE));
        ASSERT_NE(list, nullptr);
        // Each ini file gives one entry, named after the file without its extension.
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "Alpha");
        EXPECT_EQ(list->item(1)->text(), "Beta");
        auto* name = qobject_cast<QLineEdit*>(view->CtrlWidget(p, sel::NOM));
        ASSERT_NE(name, nullptr);
        // The first entry is previewed without any click.
        EXPECT_EQ(name->text(), "Alpha");
        auto* ip4 = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(p, sel::IP4));
        ASSERT_NE(ip4, nullptr);
        EXPECT_FALSE(ip4->isEnabled()) << "a USB instrument's network group is dimmed";
        auto* erase = qobject_cast<QPushButton*>(view->CtrlWidget(p, sel::SUPPRIMER));
        ASSERT_NE(erase, nullptr);
        EXPECT_TRUE(erase->text().contains("Erase"));

        // A click on the second name shows that instrument.
        const QRect r = list->visualItemRect(list->item(1));
        // The click goes to the viewport because visualItemRect gives its rectangle in viewport
        // coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        view->Sync();
        QApplication::processEvents();
        EXPECT_EQ(name->text(), "Beta");
        EXPECT_EQ(qobject_cast<QLineEdit*>(view->CtrlWidget(p, sel::SERIE))->text(), "777");
        EXPECT_TRUE(ip4->isEnabled());
        // The last octet of Beta's address, read from the file.
        EXPECT_EQ(ip4->value(), 77);
        // The model is cleared while the view and the selection still exist.
        cvi::ResetModel();
    }
    cvi::SetPinger(nullptr);
    fs::remove_all(folder);
}

} // namespace
