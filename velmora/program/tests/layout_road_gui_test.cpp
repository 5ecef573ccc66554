// The layout check over Velmora's windows in each of its languages: the main window with its
// panes and bars, every dialog its menus open, the listing window, Bus Property and every
// decoder's setup sheet. Each shows its whole texts at its default size, opens inside the
// screen, and no two of its controls overlap unless listed below.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include "bus_data_item.h"
#include "bus_property_dlg.h"
#include "frame_document.h"
#include "layout_check.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/ui_call.h"
#include "tip_list_box.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;

// Controls that lie on one another by design.
const velmora_test::LayoutAllowances& VelmoraAllowances()
{
    static const velmora_test::LayoutAllowances allowed{
        {},
        {
            // Qt's folder box of the file chooser shows the folder's whole path, however long.
            {"*", "lookInCombo", "the file chooser's folder box shows a path of any length"},
            // The packet rows scroll inside their view, beside the page's own scroll bar.
            {"*", "275", "the MIDI sheet's packet rows are a scrolled list taller than its view"},
            // The analyzer bar keeps its template's places (792 pixels wide, with the display
            // check box grown to its text); the offscreen screen's 800-pixel main window leaves
            // the bar 782: a window 830 pixels wide shows the find box and button whole.
            {"*", "edit1015", "the memory analyzer's find box lies past an 800-pixel window's bar"},
            {"*", "btn1448", "the memory analyzer's Find button lies past an 800-pixel window's bar"},
        },
    };
    return allowed;
}

struct LayoutLanguage {
    int language;  // the profile's language: 0 English, 1 Simplified, 2 Traditional Chinese
    const char* tag;
};
const LayoutLanguage kLanguages[] = {{0, "en"}, {1, "zh-Hans"}, {2, "zh-Hant"}};

struct CheckedCommand {
    unsigned id;
    const char* what;
    bool modal;
};

// The dialogs and windows of a document's menus (print and file windows belong to Qt).
const CheckedCommand kCheckedCommands[] = {
    {32798, "Sampling Setup", true},      {32773, "Channels Setup", true},
    {32934, "Signal Filter Setup", true}, {32783, "Color", true},
    {32810, "Bus Trigger Setup", true},   {32857, "Channel Trigger Setup", true},
    {32897, "Trigger Property", true},    {33120, "Noise Filter", true},
    {33069, "Go To More", true},          {33063, "Add Bar", true},
    {33070, "Delete Bar", true},          {32969, "Customize", true},
    {33116, "Color Setting", true},       {33216, "DSO-stacked Settings", true},
    {33030, "Export Waveform", true},     {33135, "Export Packet List", true},
    {32961, "Debug Parameters", true},    {32970, "Debug Ram Data", true},
    {33080, "Pulse Width Trigger Module", true},  {33158, "Data Contrast", false},
    {32799, "Find Data Value", false},    {33164, "Find Pulse Width", false},
    {33161, "Memory Analyzer", false},    {33126, "Bus Packet List", false},
    {33088, "Statistics Window", false},
};

constexpr unsigned kLayoutBusProperty = 33075;

class LayoutRoad : public ProgramRoad, public ::testing::WithParamInterface<LayoutLanguage> {
protected:
    void SetUp() override
    {
        // The language a person chose last time, as the program reads it at start-up.
        plat::CProfile().WriteInt("Languages", "Language", GetParam().language);
        ProgramRoad::SetUp();
    }

    std::string Name(const std::string& window) const { return window + " [" + GetParam().tag + "]"; }

    // Faults are gathered and listed once the windows are closed: a failure recorded while a
    // modal window is answered would close every modal window under the code that opened it.
    void Check(QWidget& w, const std::string& window)
    {
        for (std::string& f : velmora_test::CheckLayout(w, Name(window), VelmoraAllowances()))
            m_faults.push_back(std::move(f));
        // A window of its own opens wholly inside the screen.
        if (w.isWindow())
            for (std::string& f : velmora_test::CheckOnScreen(w, Name(window)))
                m_faults.push_back(std::move(f));
    }
    void TearDown() override
    {
        velmora_test::ExpectNoLayoutFaults(m_faults);
        ProgramRoad::TearDown();
    }
    std::vector<std::string> m_faults;

    // A document with one bus of twelve rows (wide enough for every decoder), captured once.
    int BusRow()
    {
        CFrameDocument* doc = ActiveDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return -1;
        std::vector<int> channels;
        for (int c = 0; c < 12; ++c)
            channels.push_back(c);
        CBusDataItem* bus = GroupChannels(channels);
        EXPECT_NE(bus, nullptr);
        return bus ? RowOfBus(doc->GetDoc(), bus) : -1;
    }

    void CloseNewWindows(const QWidgetList& before)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || w == &Frame())
                continue;
            w->close();
        }
        QApplication::processEvents();
    }
};

TEST_P(LayoutRoad, MainWindowAndTheDialogsOfItsMenusShowWholeTexts)
{
    // The program started in the language of the profile.
    ASSERT_EQ(plat::StringTable::Instance().GetLanguage(), GetParam().language);
    const int busRow = BusRow();
    ASSERT_GE(busRow, 0);
    ASSERT_TRUE(RunSingle());
    Check(Frame(), "Main window");
    for (const CheckedCommand& c : kCheckedCommands) {
        SCOPED_TRACE(c.what);
        RoadWatchdog watchdog(15000, c.what);
        ASSERT_TRUE(ClickRow(busRow));
        Frame().UpdateCommandStates();
        QAction* a = ActionOf(c.id);
        if (!a || !a->isEnabled())
            continue;  // not offered for this document
        if (c.modal) {
            auto answer = velmora_test::AnswerModal<QDialog>([&](QDialog& d) {
                Check(d, c.what);
                d.reject();
            }, 3000);
            ASSERT_TRUE(Trigger(c.id));
            ASSERT_TRUE(plat::WaitPumping([&] { return !QApplication::activeModalWidget(); }, 5000));
            EXPECT_TRUE(answer.Answered());
        } else {
            const QWidgetList before = QApplication::topLevelWidgets();
            ASSERT_TRUE(Trigger(c.id));
            QApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!before.contains(w) && w->isVisible() && w != &Frame())
                    Check(*w, c.what);
            Check(Frame(), std::string("Main window with ") + c.what);
            CloseNewWindows(before);
            // A docking bar goes again, so that the next one shows at its own default size.
            if (a->isCheckable() && a->isChecked())
                Trigger(c.id);
        }
        EXPECT_EQ(velmora_test::CloseAllModalWindows(), 0);
    }
    ASSERT_NE(OpenListing(), nullptr);
    Check(Frame(), "Main window with the listing");
    // The display modes change what the zoom box and the panes show.
    for (const auto& [command, mode] : {std::pair<unsigned, const char*>{33197, "sampling site display"},
                                        {33014, "frequency display"}, {33013, "time display"}}) {
        if (QAction* a = ActionOf(command); a && a->isEnabled()) {
            Trigger(command);
            QApplication::processEvents();
            Check(Frame(), std::string("Main window in ") + mode);
        }
    }
}

TEST_P(LayoutRoad, BusPropertyAndEveryDecodersSetupSheetShowWholeTexts)
{
    const int busRow = BusRow();
    ASSERT_GE(busRow, 0);
    int listed = -1;
    for (int item = 0; listed < 0 || item < listed; ++item) {
        SCOPED_TRACE(item);
        RoadWatchdog watchdog(15000, "decoder sheet " + std::to_string(item));
        ASSERT_TRUE(ClickRow(busRow));
        auto property = velmora_test::AnswerModal<CBusPropertyDlg>([&](CBusPropertyDlg& dlg) {
            dlg.ProtocolRadio()->click();
            listed = dlg.ModuleList()->count();
            ASSERT_LT(item, listed);
            dlg.ModuleList()->setCurrentRow(item);
            QApplication::processEvents();
            const std::string module = dlg.ModuleList()->item(item)->text().toStdString();
            Check(dlg, "Bus Property with " + module);
            auto sheet = velmora_test::AnswerModal<QDialog>([&](QDialog& s) {
                Check(s, "setup sheet of " + module);
                QTest::keyClick(&s, Qt::Key_Escape);
            });
            dlg.SetupButton()->click();
            EXPECT_TRUE(sheet.Answered()) << module;
            QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        ASSERT_TRUE(Trigger(kLayoutBusProperty));
        ASSERT_TRUE(plat::WaitPumping([&] { return property.Answered() && !QApplication::activeModalWidget(); }, 20000));
    }
    EXPECT_EQ(listed, 20);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LayoutRoad, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LayoutLanguage>& info) {
                             return std::string(info.param.language == 0 ? "English"
                                                : info.param.language == 1 ? "Simplified" : "Traditional");
                         });

}  // namespace
}  // namespace velmora_road
