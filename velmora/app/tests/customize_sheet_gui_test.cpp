// The Customize sheet offscreen: its pages and buttons, what Common Setup reads
// and writes, the Shortcut Key page's lists, descriptions, Assign, Remove and
// Reset All, the Auto Save page with the sheet's OK checks, and what the
// document's Customize command takes over after OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "modal_answer.h"
#include "host_stubs.h"
#include "accel_map_page.h"
#include "accelerator_manager.h"
#include "auto_save_page.h"
#include "background_colors_dialog.h"
#include "bar_shortcuts.h"
#include "capture_host.h"
#include "color_button.h"
#include "customize_page.h"
#include "customize_sheet.h"
#include "default_keyboard.h"
#include "doc_dialogs.h"
#include "help_open.h"
#include "hot_key_edit.h"
#include "icon_menu.h"
#include "known_model_host.h"
#include "modal_run.h"
#include "model_options_image.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "temp_profile.h"
#include "toolbar_manager.h"
#include "velmora_doc.h"

using namespace velmora;

namespace {

// This id reaches the manager only through AddBarShortcut in SetUp. It stands for a command the
// user registered, so it is listed on the Shortcut Key page but is not part of the default table
// that Reset All goes back to.
constexpr uint16_t kBarCCommand = 61656;
constexpr uint16_t kSaveCommand = 57603, kCloseCommand = 57602, kPlaceABar = 32989, kSingleRun = 32795;

// The main frame as the document's Customize command sees it.
class FrameHost : public velmora_test::CaptureHostStub {
public:
};

// Base fixture: it holds the document, the application's shortcut table and the current sheet, and
// replaces the process-wide hooks for the host and the message boxes. Tests open a sheet with
// Sheet(), act on its controls by id, call OnOK, and then call the writing methods themselves,
// because no command runs around the sheet here.
class CustomizeTest : public ::testing::Test {
protected:
    // The order matters. The default table is made before the bar shortcut "C" is added, so "C"
    // and its Alt+C stay outside it. ResetAllKeepsLockedKeysAndLeavesBarShortcutsKeyless depends
    // on this: after the reset "C" must have no key left.
    void SetUp() override
    {
        SetDocumentHost(&m_host);
        // Every message box is recorded and answered with OK at once, so a refusal in the code
        // under test can't stop an offscreen run waiting for a click. Tests clear m_boxes just
        // before the step whose boxes they count.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r);
            return plat::IDOK;
        });
        InstallDefaultKeyboardMap(m_manager);
        m_manager.CreateDefaultTable();
        // A bar shortcut registered later (not in the default table), with a key.
        ASSERT_TRUE(AddBarShortcut(m_manager, kBarCCommand, "C"));
        ASSERT_TRUE(m_manager.SetAccel(kAccelVirtKey | kAccelAlt, kBarCCommand, 'C', "C", false));
        // Opening the Auto Save page makes the record's folder when it is missing, so the record
        // is pointed at the temporary directory before a test can open that page.
        m_doc.GetAutoSave().folder = m_profile.dir.string();
    }
    // The sheet goes first because it holds pointers to the document and the manager and was built
    // while the host was set. The hooks are process-wide and the message box handler captures this
    // fixture, so they must be cleared before the fixture dies, or a later test would call into a
    // dead object.
    void TearDown() override
    {
        m_sheet.reset();
        plat::SetMessageBoxHandler(nullptr);
        SetDocumentHost(nullptr);
        SetModalRunner(nullptr);
    }
    // A sheet on the document and the test's manager, shown on a page.
    CCustomizePropertySheet& Sheet(int page = 0, int language = 0)
    {
        // The assignment deletes the sheet of the previous call, so a reference returned earlier
        // must not be used after calling Sheet() again. What the user changed in the old sheet
        // survives only if the test had it written to the profile or the document.
        m_sheet = std::make_unique<CCustomizePropertySheet>(QStringLiteral("Customize"), &m_manager, language, nullptr, page);
        // The document is handed to the sheet and to the two pages that use it before show(),
        // because showing creates the opening page and loads its controls, for instance the row
        // height box from the document's item height.
        m_sheet->SetDocument(&m_doc);
        m_sheet->m_common.SetDocument(&m_doc);
        m_sheet->m_autoSave.SetDocument(&m_doc);
        m_sheet->show();
        QApplication::processEvents();  // the controls of the page made on showing appear
        return *m_sheet;
    }
    // Controls carry their decimal id as object name, so id 306 would be looked up as "306". The
    // check is an EXPECT since ASSERT can only be used in functions returning void; a missing
    // control is therefore reported here, and null still goes back to the caller.
    template <class W>
    W* Child(QWidget* page, int id)
    {
        W* w = page->findChild<W*>(QString::number(id));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    // The line of the command list with that text.
    static int RowOf(QListWidget* list, const QString& text)
    {
        // The comparison is exact, including case and trailing dots: "Add Bar..." is found, "Add
        // Bar" is not. With equal texts the first line wins, and -1 means that no line has the
        // text.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return i;
        return -1;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : m_boxes)
            out.push_back(b.text);
        return out;
    }

    // Members are destroyed in reverse order, so the sheet goes before the document and the
    // manager it points to, and the temporary profile goes last. Keep m_sheet at the end when
    // adding members that a sheet uses.
    TempProfile m_profile{"velmora_customize"};
    velmora_test::KnownModelHost m_host;
    std::vector<plat::MessageBoxRequest> m_boxes;
    CAcceleratorManager m_manager;
    CVelmoraDoc m_doc;
    std::unique_ptr<CCustomizePropertySheet> m_sheet;
};

// ---------------------------------------------------------------- the sheet

TEST_F(CustomizeTest, SheetPagesButtonsAndHelpPerLanguage)
{
    struct Case {
        int language;
        QString ok, cancel, help;
        std::string topic;
    };
    const std::string reference = "::/Reference/Dialog/CustomizeD.htm";
    // Language 3 has the same button texts as language 0 but another help topic, so the texts and
    // the topic are separate expectations in each row.
    for (const Case& c : {Case{0, "OK", "Cancel", "Help", reference},
                          Case{1, "确定", "取消", "帮助", reference},
                          Case{2, "確定", "取消", "說明", reference},
                          Case{3, "OK", "Cancel", "Help", "::/User Interface/Menu/Menu/Tools.htm"}}) {
        SCOPED_TRACE(c.language);
        CCustomizePropertySheet& sheet = Sheet(0, c.language);
        EXPECT_EQ(sheet.windowTitle(), "Customize");
        ASSERT_EQ(sheet.GetPageCount(), 4);
        const char* captions[] = {"Common Setup", "Toolbars", "Shortcut Key", "Auto Save"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sheet.GetPage(i)->Caption(), captions[i]);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(sheet.m_common.IsInitialised());
        // A page is initialised when it is first activated, not when the sheet is built. The
        // writing methods depend on this flag's meaning: a page that was never shown has loaded
        // nothing and must not write anything.
        EXPECT_FALSE(sheet.m_accelPage.IsInitialised());
        EXPECT_EQ(sheet.Button(plat::kSheetOkId)->text(), c.ok);
        EXPECT_EQ(sheet.Button(plat::kSheetCancelId)->text(), c.cancel);
        EXPECT_EQ(sheet.Button(plat::kSheetHelpId)->text(), c.help);
        EXPECT_TRUE(sheet.Button(plat::kSheetHelpId)->isVisible());
        EXPECT_FALSE(sheet.Button(plat::kSheetApplyId)->isVisible()) << "no Apply button";
        EXPECT_EQ(CustomizeHelpTopic(c.language), c.topic);
    }

    // Help: the page of the topic in the help folder, or the message naming the missing page.
    std::vector<std::string> opened;
    // The lambda records the page instead of starting a browser. It captures the local list by
    // reference, so the hook has to be taken out again before the test returns.
    SetHelpBrowser([&](const std::string& page) { opened.push_back(page); });
    CCustomizePropertySheet& sheet = Sheet();
    m_boxes.clear();
    QTest::mouseClick(sheet.Button(plat::kSheetHelpId), Qt::LeftButton);
    // This first click needs the help folder to be absent beside the test program. The box then
    // names the full path, in which the topic's leading "::" is gone:
    // "::/Reference/Dialog/CustomizeD.htm" turns into
    // "help/Eng/Velmora/Reference/Dialog/CustomizeD.htm" for language 0.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].text.find("help/Eng/Velmora/Reference/Dialog/CustomizeD.htm"), std::string::npos)
        << m_boxes[0].text;
    EXPECT_TRUE(opened.empty());
    const std::string page = HelpPagePath(QCoreApplication::applicationDirPath().toStdString(), 0, "Velmora.chm",
                                          CustomizeHelpTopic(0));
    std::filesystem::create_directories(std::filesystem::path(page).parent_path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so the page exists on disk before the next click looks for it.
    std::ofstream(page) << "<html></html>";
    QTest::mouseClick(sheet.Button(plat::kSheetHelpId), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{page});
    // Still the one box from the first click: once the page exists, Help opens it and shows no
    // message.
    EXPECT_EQ(m_boxes.size(), 1u);
    // Takes away the whole help folder next to the test program, not just the page made above.
    // Left in place, it would make the missing-page half of this test fail on the next run.
    std::filesystem::remove_all(QCoreApplication::applicationDirPath().toStdString() + "/help");
    SetHelpBrowser(nullptr);
}

// ---------------------------------------------------------------- Common Setup

TEST_F(CustomizeTest, CommonSetupOnAFreshProfileAndItsRestoreDefaults)
{
    // Both values have to be in the document before the sheet opens. The row height box then shows
    // 26, and the size 12 comes back further down as entry 3 of the font size list.
    m_doc.SetItemHeight(26);
    m_doc.SetFontSize(12);
    CCustomizePropertySheet& sheet = Sheet();
    QWidget* page = &sheet.m_common;
    struct Box {
        int id;
        bool fresh;     // ticked as read from a fresh profile
        bool restored;  // ticked after "&Restore Defaults"
    };
    // The two columns differ where the fresh state is not the default state. The compression
    // warning, for example, is unticked on an empty profile but ticked by Restore Defaults, so an
    // empty profile must not be taken for a page with its defaults restored.
    const Box boxes[] = {
        {CCustomize::kIdCompressionWarning, false, true},
        {CCustomize::kIdDoubleWarning, false, true},
        {CCustomize::kIdGridline, false, false},
        {CCustomize::kIdAutoClose, true, true},
        {CCustomize::kIdTooltip, true, true},
        {CCustomize::kIdTBarMiddle, true, true},
        {CCustomize::kIdWheel, true, true},
        {CCustomize::kIdUseFontSize, false, false},
        {CCustomize::kIdHideTime, true, false},
        {CCustomize::kIdTimeRuler, true, true},
        {CCustomize::kIdKeepPresent, true, false},
        {CCustomize::kIdReadCaptured, false, true},
        {CCustomize::kIdTimeDisplay, false, true},  // internal clock: Time Display
    };
    // The table mixes check boxes and radio buttons, so the lookup goes through their common base
    // class. A missing control counts as unticked, after Child has already reported it.
    auto checked = [&](int id) {
        QAbstractButton* b = Child<QAbstractButton>(page, id);
        return b && b->isChecked();
    };
    for (const Box& b : boxes)
        EXPECT_EQ(checked(b.id), b.fresh) << "fresh " << b.id;
    // The control exists but is hidden, which is why it is looked up first: a control that was not
    // created at all would fail inside Child instead of passing as invisible.
    EXPECT_FALSE(Child<QWidget>(page, CCustomize::kIdCheckUpdate)->isVisible());
    EXPECT_TRUE(Child<QWidget>(page, CCustomize::kIdDoubleWarning)->isVisible());
    EXPECT_FALSE(Child<QWidget>(page, CCustomize::kIdFontSize)->isEnabled());
    Child<QCheckBox>(page, CCustomize::kIdUseFontSize)->click();
    EXPECT_TRUE(Child<QWidget>(page, CCustomize::kIdFontSize)->isEnabled());
    EXPECT_TRUE(sheet.m_common.m_bUseFontSize);
    // The member has the opposite sense of the box: 1 means the warning is off, and the box is
    // unticked. After Restore Defaults the box is ticked, the member is 0, and 0 is what goes into
    // the profile under WARNING, MESSAGE.
    EXPECT_EQ(sheet.m_common.m_nCompressionWarningOff, 1);
    EXPECT_EQ(sheet.m_common.m_nTimeShown, 2);
    EXPECT_EQ(Child<QComboBox>(page, CCustomize::kIdRowHeight)->currentText(), "26");
    // -1 tells the caller that the user chose no value, although the box already displays 26.
    // After Restore Defaults both getters return real numbers, 26 and 12.
    EXPECT_EQ(sheet.m_common.GetItemHeight(), -1) << "not changed by the user";
    EXPECT_EQ(sheet.m_common.GetFontSize(), -1);

    // "Hide time of waveform" stays the ticked display button: IndexModeShow is not 1.
    QTest::mouseClick(Child<QPushButton>(page, CCustomize::kIdRestoreDefaults), Qt::LeftButton);
    EXPECT_TRUE(checked(CCustomize::kIdHideTime));
    // A fresh page holds 2 here, and the click above left the hide button ticked. Setting 1 and
    // calling the handler directly reaches the other outcome, in which Time Display becomes the
    // ticked button. The hide button is left out of the loop below, its tick having been checked
    // before.
    sheet.m_common.m_nTimeShown = 1;
    sheet.m_common.OnRestoreDefaults();
    for (const Box& b : boxes)
        if (b.id != CCustomize::kIdHideTime) {
            EXPECT_EQ(checked(b.id), b.restored) << "restored " << b.id;
        }
    EXPECT_EQ(sheet.m_common.m_nCompressionWarningOff, 0);
    EXPECT_EQ(sheet.m_common.m_nDoubleWarningOff, 0);
    EXPECT_EQ(sheet.m_common.m_nDisplayMode, 1);
    EXPECT_EQ(sheet.m_common.GetItemHeight(), 26);
    EXPECT_EQ(sheet.m_common.GetFontSize(), 12);
    EXPECT_EQ(Child<QComboBox>(page, CCustomize::kIdFontSize)->currentIndex(), 3);

    // OK writes the keys of the page; every value is read again when the page opens next.
    sheet.OnOK();
    EXPECT_EQ(sheet.result(), plat::IDOK);
    // Writing to the profile is a step of its own after OnOK; here the test makes the call that
    // follows an accepted sheet.
    sheet.WriteCommonSettings(*m_profile.profile);
    const plat::CProfile& p = *m_profile.profile;
    // The default of -1 tells a stored 0 from a key that was never written, so these lines also
    // prove that the key exists.
    EXPECT_EQ(p.GetInt("WARNING", "MESSAGE", -1), 0);
    EXPECT_EQ(p.GetInt("WARNING", "SEL256K", -1), 0);
    EXPECT_EQ(p.GetInt("AreaDataMode", "IndexMode", -1), 1);
    EXPECT_EQ(p.GetInt("AreaDataMode", "IndexModeShow", -1), 1);
    EXPECT_EQ(p.GetInt("AreaDataMode", "Index", -1), 1);
    EXPECT_EQ(p.GetInt("AreaDataMode", "RulerMode", -1), 1);
    EXPECT_EQ(p.GetInt("Setting", "reserve", -1), 0);
    EXPECT_EQ(p.GetInt("WaveTooltip", "show", -1), 1);
    CCustomizePropertySheet& again = Sheet();
    EXPECT_TRUE(Child<QAbstractButton>(&again.m_common, CCustomize::kIdCompressionWarning)->isChecked());
    EXPECT_TRUE(Child<QAbstractButton>(&again.m_common, CCustomize::kIdTimeDisplay)->isChecked());

    // The models without a double mode show no double-mode warning.
    for (uint16_t model : {28681, 28686}) {
        // The model is set before the sheet is built, since the page decides on opening whether to
        // show the control. The same control was visible further up with the host's usual model,
        // so the difference comes from the model id.
        m_host.identity.SetModelId(model);
        EXPECT_FALSE(Child<QWidget>(&Sheet().m_common, CCustomize::kIdDoubleWarning)->isVisible()) << model;
    }
}

TEST_F(CustomizeTest, DisplayButtonsAndTheValuesTheyWrite)
{
    struct Case {
        int clicked;
        int index, mode, shown;
    };
    // The profile carries over from round to round because SetUp runs once per test. Index is the
    // position of the button and IndexMode a separate number for the same choice: Sampling writes
    // 0 and 2, Time 1 and 1, Frequency 2 and 3. Each of them writes 1 as IndexModeShow.
    for (const Case& c : {Case{CCustomize::kIdSamplingDisplay, 0, 2, 1}, Case{CCustomize::kIdTimeDisplay, 1, 1, 1},
                          Case{CCustomize::kIdFrequencyDisplay, 2, 3, 1}}) {
        SCOPED_TRACE(c.clicked);
        CCustomizePropertySheet& sheet = Sheet();
        Child<QRadioButton>(&sheet.m_common, c.clicked)->click();
        sheet.OnOK();
        sheet.WriteCommonSettings(*m_profile.profile);
        EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "Index", -1), c.index);
        EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "IndexMode", -1), c.mode);
        EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "IndexModeShow", -1), c.shown);
    }
    // Hide after frequency: the mode stays, nothing is shown, the ticked button is read back.
    CCustomizePropertySheet& sheet = Sheet();
    EXPECT_TRUE(Child<QRadioButton>(&sheet.m_common, CCustomize::kIdFrequencyDisplay)->isChecked());
    Child<QRadioButton>(&sheet.m_common, CCustomize::kIdHideTime)->click();
    sheet.OnOK();
    sheet.WriteCommonSettings(*m_profile.profile);
    // The two values of 3 have different reasons. Index is 3 because the hide button is the fourth
    // one; IndexMode is 3 because the frequency mode stored by the last round is kept while
    // nothing is shown. Keeping it preserves the mode the user had before hiding.
    EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "Index", -1), 3);
    EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "IndexMode", -1), 3);
    EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "IndexModeShow", -1), 0);
}

TEST_F(CustomizeTest, RowHeightListEndsAtTheModelLimit)
{
    // The first argument says whether the limit counts. Without it all 14 heights are listed. A
    // limit of 45 leaves 8, the last being 40, so the ninth height is above 45; a limit of 100
    // cuts nothing off.
    EXPECT_EQ(ListedRowHeightCount(false, 0), 14);
    EXPECT_EQ(ListedRowHeightCount(true, 45), 8);
    EXPECT_EQ(ListedRowHeightCount(true, 100), 14);
    // The same limit of 45 now comes from the model options of the host, so the page has to list 8
    // heights just as the direct call above returned.
    m_host.options = velmora_test::MakeOptions({}, {{4, 45}});
    m_doc.SetItemHeight(25);  // not listed: the box shows it as typed
    CCustomizePropertySheet& sheet = Sheet();
    auto* box = Child<QComboBox>(&sheet.m_common, CCustomize::kIdRowHeight);
    ASSERT_EQ(box->count(), 8);
    EXPECT_EQ(box->itemText(7), "40");
    EXPECT_EQ(box->currentText(), "25");
    // A choice from the list is the page's row height.
    box->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry; setCurrentIndex alone does not. The
    // signal is therefore sent by hand, as a real choice would, and the page takes over entry 2,
    // which is 22.
    emit box->activated(2);
    EXPECT_EQ(sheet.m_common.GetItemHeight(), 22);
}

TEST_F(CustomizeTest, PagesNeverShownWriteNothing)
{
    // Stored before the sheet is built, so the Toolbars page reads it on opening. The number in
    // the key is the line in the list: t12 belongs to item 12.
    m_profile.profile->WriteInt("Toolbar", "t12", 1);
    CCustomizePropertySheet& sheet = Sheet(1);  // opened on Toolbars
    EXPECT_FALSE(sheet.m_common.IsInitialised());
    auto* list = sheet.m_toolbars.Manager()->List();
    ASSERT_EQ(list->count(), kMainToolbarCount);
    EXPECT_EQ(list->item(12)->checkState(), Qt::Checked);
    // A click in the middle of the line, not on the check box itself, must also switch the
    // toolbar. Item 0 was ticked without any stored value, so the click unticks it and t0 becomes
    // 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    sheet.OnOK();
    sheet.WriteCommonSettings(*m_profile.profile);
    sheet.WriteToolbarSettings(*m_profile.profile);
    // WriteCommonSettings was called, but Common Setup was never shown, so its keys are still
    // absent. Writing them anyway would store values that nobody had loaded or seen.
    EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "IndexMode", -1), -1);
    EXPECT_EQ(m_profile.profile->GetInt("WARNING", "MESSAGE", -1), -1);
    EXPECT_EQ(m_profile.profile->GetInt("Toolbar", "t0", -1), 0);
    // The test never stored t1 and never clicked its line, so the 1 shows that a page that was
    // shown writes untouched lines too.
    EXPECT_EQ(m_profile.profile->GetInt("Toolbar", "t1", -1), 1);
    EXPECT_EQ(m_profile.profile->GetInt("Toolbar", "t12", -1), 1);

    CCustomizePropertySheet& untouched = Sheet(0);
    untouched.OnOK();
    untouched.WriteToolbarSettings(*m_profile.profile);
    EXPECT_EQ(m_profile.profile->GetInt("Toolbar", "t0", -1), 0) << "the Toolbars page was never shown";
}

TEST_F(CustomizeTest, BackgroundColorsHandsTheColoursInAndTakesThemBackAfterOk)
{
    // The three starting colours differ, so a value that lands in the wrong member is noticed.
    // They are set once only: no round calls the method that writes the page's settings, so each
    // new sheet reads these same colours again.
    m_profile.profile->WriteInt("CustomColor", "BKWaveClr", 0x000000);
    m_profile.profile->WriteInt("CustomColor", "BKListClr1", 0x101010);
    m_profile.profile->WriteInt("CustomColor", "BKListClr2", 0x202020);
    struct Case {
        int pick;          // colour button clicked in the dialog, 0: none
        bool ok;
        bool waveChanged;
        bool listChanged;
    };
    const Case cases[] = {
        {0, false, false, false},  // first: nothing has stored custom colours yet
        {CBackgroundColorsDlg::kWaveBackgroundId, false, false, false},
        {CBackgroundColorsDlg::kWaveBackgroundId, true, true, false},
        {CBackgroundColorsDlg::kListBackground2Id, true, false, true},
        {0, true, false, false},
    };
    for (const Case& c : cases) {
        // Put back in each round, as the value 0x090909 stored by an earlier pick would otherwise
        // make a later round pass without storing anything.
        m_profile.profile->WriteInt("CustomColor", "clr9", 0xFFFFFF);
        CCustomizePropertySheet& sheet = Sheet();
        CCustomize& page = sheet.m_common;
        // 1 is none of the starting colours, so a colour dialog that was never called can't be
        // mistaken for one that got the right initial colour.
        uint32_t seenInitial = 1;
        // Stands in for the colour dialog: it notes the colour it was given, changes one custom
        // colour, chooses 0x00C0FF and reports acceptance. It captures locals of this round and is
        // removed right after the page's call.
        SetColorButtonDialog([&](QWidget*, uint32_t initial, std::array<uint32_t, 16>& custom, uint32_t& chosen) {
            seenInitial = initial;
            custom[9] = 0x090909;
            chosen = 0x00C0FF;
            return true;
        });
        // The answer has to be in place before OnBackgroundColors is called, because that call
        // runs the dialog modally and comes back only when the answer has pressed OK or Cancel.
        velmora_test::AnswerModalOf<CBackgroundColorsDlg>([&](CBackgroundColorsDlg& dlg) {
            EXPECT_EQ(dlg.parentWidget(), &page);
            if (c.pick)
                QTest::mouseClick(dlg.Button(c.pick), Qt::LeftButton);
            dlg.findChild<QDialogButtonBox*>()->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(page.OnBackgroundColors(), c.ok);
        SetColorButtonDialog(nullptr);
        if (c.pick) {
            EXPECT_EQ(seenInitial, c.pick == CBackgroundColorsDlg::kWaveBackgroundId ? 0x000000u : 0x202020u);
        }
        EXPECT_EQ(page.m_bWaveColorChanged, c.waveChanged) << c.pick << c.ok;
        EXPECT_EQ(page.m_bListColorChanged, c.listChanged) << c.pick << c.ok;
        // A picked colour reaches the page only through OK. In the second row the wave colour is
        // picked and the dialog is then cancelled, so the member stays 0x000000 and the changed
        // flag stays false.
        EXPECT_EQ(page.m_waveBackground, c.waveChanged ? 0x00C0FFu : 0x000000u);
        EXPECT_EQ(page.m_listBackground1, 0x101010u);
        EXPECT_EQ(page.m_listBackground2, c.listChanged ? 0x00C0FFu : 0x202020u);
        // the custom colours the colour dialog left are in the profile after OK
        // (the colour button itself stores them after each pick)
        EXPECT_EQ(m_profile.profile->GetInt("CustomColor", "clr9", -1), c.pick ? 0x090909 : 0xFFFFFF);
        // The test never writes clr0 itself, so 0xFFFFFF here shows that the whole set of custom
        // colours was stored, not only the changed one. Nothing removes the key again, so the row
        // expecting -1 must stay the first in the table.
        EXPECT_EQ(m_profile.profile->GetInt("CustomColor", "clr0", -1), c.ok || c.pick ? 0xFFFFFF : -1);
    }
}

// ---------------------------------------------------------------- Shortcut Key

class ShortcutPageTest : public CustomizeTest {
protected:
    // Opens the sheet on Common Setup and then moves to Shortcut Key, so the page is created by
    // the switch as it is for a user. The helpers below look their controls up through m_sheet, so
    // this must run before any of them.
    CAccelMapPage& Page()
    {
        CCustomizePropertySheet& sheet = Sheet();
        sheet.SetActivePage(2);
        QApplication::processEvents();
        EXPECT_TRUE(sheet.m_accelPage.IsInitialised());
        return sheet.m_accelPage;
    }
    QListWidget* Commands() { return Child<QListWidget>(&m_sheet->m_accelPage, CAccelMapPage::kIdCommands); }
    QListWidget* Keys() { return Child<QListWidget>(&m_sheet->m_accelPage, CAccelMapPage::kIdKeys); }
    QString Description() { return Child<QLabel>(&m_sheet->m_accelPage, CAccelMapPage::kIdDescription)->text(); }
    QStringList KeyTexts()
    {
        QStringList out;
        for (int i = 0; i < Keys()->count(); ++i)
            out << Keys()->item(i)->text();
        return out;
    }
    // The ASSERT leaves only this helper, not the calling test. When a name is missing the test
    // goes on with the old selection, so the first failure reported is the one to look at.
    void Select(const char* name)
    {
        const int row = RowOf(Commands(), QString::fromUtf8(name));
        ASSERT_GE(row, 0) << name;
        Commands()->setCurrentRow(row);
    }
    void Type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(Child<CHotKeyEdit>(&m_sheet->m_accelPage, CAccelMapPage::kIdHotKey), key, mods);
    }
    void Click(int id) { QTest::mouseClick(Child<QPushButton>(&m_sheet->m_accelPage, id), Qt::LeftButton); }
    // The picture the icon static shows, null when it shows none.
    QImage ShownIcon()
    {
        auto* label = Child<QLabel>(&m_sheet->m_accelPage, CAccelMapPage::kIdIcon);
        // Both this picture and the expected one are converted to the same format, because QImage
        // compares unequal when the formats differ even if the pixels look alike.
        return label->pixmap().isNull() ? QImage() : label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage IconPicture(unsigned id)
    {
        return velmora::LoadMenuIcon(id).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(ShortcutPageTest, OpensSortedOnAddBarWithItsDescription)
{
    CAccelMapPage& page = Page();
    QListWidget* commands = Commands();
    ASSERT_EQ(commands->count(), 37) << "the 36 default commands and the bar shortcut";
    EXPECT_EQ(commands->item(0)->text(), "Add Bar...");
    EXPECT_EQ(commands->currentRow(), 0);
    for (int i = 1; i < commands->count(); ++i)
        EXPECT_LE(QString::compare(commands->item(i - 1)->text(), commands->item(i)->text(), Qt::CaseInsensitive), 0);
    EXPECT_NE(RowOf(commands, "C"), -1) << "bar shortcuts are listed";
    EXPECT_EQ(Description(), "Add Bar");
    EXPECT_EQ(page.GetIconId(), 306);
    // Two null images compare equal. Without this check a missing picture 306 together with an
    // empty icon label would pass the comparison on the next line.
    ASSERT_FALSE(IconPicture(306).isNull()) << "the program has picture 306";
    EXPECT_EQ(ShownIcon(), IconPicture(306)) << "the icon static shows picture 306";
    EXPECT_EQ(KeyTexts(), QStringList{"Alt+A"});
    EXPECT_EQ(Child<QLabel>(&page, CAccelMapPage::kIdOwner)->text(), "");
}

TEST_F(ShortcutPageTest, SelectionDescriptions)
{
    struct Case {
        const char* name;
        const char* description;
        int icon;
        QStringList keys;
    };
    // Icon 0 means the command has no picture, and the icon label is then hidden. The description
    // is not always about the command: "Capture Window..." leaves it empty, while "Prior File"
    // shows the same text as a bar shortcut such as "C".
    const Case cases[] = {
        {"Single Run", "Runs once", 325, {"F5"}},
        {"Close", "Closes the opening document", 0, {"Ctrl+F4"}},
        {"Capture Window...", "", 0, {"Ctrl+C"}},
        {"Esc", "Resets the mouse/pointer function to system default", 341, {"ESCAPE"}},
        {"Down", "Move Cursor down a grid.", 0, {"DOWN"}},
        {"Prior File", "Customize Add Bar", 0, {"Ctrl+PRIOR"}},
        {"Place A Bar", "Put A-Bar on the center of display", 0, {"Ctrl+A"}},
        {"C", "Customize Add Bar", 0, {"Alt+C"}},
    };
    CAccelMapPage& page = Page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.name);
        EXPECT_EQ(Description(), QString::fromUtf8(c.description));
        EXPECT_EQ(page.GetIconId(), c.icon);
        EXPECT_EQ(Child<QLabel>(&page, CAccelMapPage::kIdIcon)->isVisible(), c.icon != 0);
        if (c.icon != 0) {
            EXPECT_EQ(ShownIcon(), IconPicture(c.icon)) << "the command's picture";
        }
        EXPECT_EQ(KeyTexts(), c.keys);
    }
}

TEST_F(ShortcutPageTest, AssignTakesAFreeKeyAndNamesTheOwnerOfATakenOne)
{
    CAccelMapPage& page = Page();
    auto* owner = Child<COwnerStatic>(&page, CAccelMapPage::kIdOwner);
    auto* assign = Child<QPushButton>(&page, CAccelMapPage::kIdAssign);
    Select("Save");
    // Ctrl+F4 already belongs to Close, so Assign must refuse it for Save: the owner's name
    // appears and Save keeps its single Ctrl+S in the list as well as in the sheet's table.
    Type(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(Child<CHotKeyEdit>(&page, CAccelMapPage::kIdHotKey)->text(), "Ctrl+F4");
    Click(CAccelMapPage::kIdAssign);
    EXPECT_EQ(owner->DrawnName(), "Close");
    EXPECT_EQ(KeyTexts(), QStringList{"Ctrl+S"}) << "nothing added";
    EXPECT_EQ(m_sheet->m_manager.FindCommand(kSaveCommand)->GetKeys().size(), 1u);
    const QImage shot = owner->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor px = shot.pixelColor(x, y);
            // Counts pixels that are clearly red; the comparison adds 0 or 1. The colour limits
            // and the low threshold leave room for the blended edges of the letters, so the check
            // does not depend on an exact font rendering.
            red += px.red() > 200 && px.green() < 90 && px.blue() < 90;
        }
    EXPECT_GT(red, 5) << "the owner's name is drawn in red";

    // A single character cannot be a key: the field says so and Assign is off.
    Type(Qt::Key_Q);
    EXPECT_EQ(Child<CHotKeyEdit>(&page, CAccelMapPage::kIdHotKey)->text(), "can't set single char");
    EXPECT_FALSE(assign->isEnabled());

    // A free key goes to the selected command (in the sheet's copy only).
    Type(Qt::Key_F4);
    // A function key is accepted without a modifier, where the letter Q was not, and Assign comes
    // back on. Nothing is assigned yet, so F4 is still free when it is typed again for Single Run.
    EXPECT_TRUE(assign->isEnabled());
    Select("Single Run");
    EXPECT_TRUE(owner->DrawnName().isEmpty()) << "a new selection clears the owner";
    Type(Qt::Key_F4);
    Click(CAccelMapPage::kIdAssign);
    EXPECT_EQ(KeyTexts(), (QStringList{"F5", "F4"}));
    EXPECT_TRUE(Child<CHotKeyEdit>(&page, CAccelMapPage::kIdHotKey)->text().isEmpty());
    EXPECT_EQ(m_sheet->m_manager.FindCommand(kSingleRun)->GetKeys().size(), 2u);
    // The page edits the manager held by the sheet, a copy of the application's one. Single Run
    // has F5 and F4 there but only F5 here, which is what lets Cancel drop all edits.
    EXPECT_EQ(m_manager.FindCommand(kSingleRun)->GetKeys().size(), 1u) << "the application's table is untouched";
}

TEST_F(ShortcutPageTest, RemoveRefusesLockedKeysAndDrawsThemGrey)
{
    Page();
    Select("Place A Bar");
    ASSERT_EQ(KeyTexts(), QStringList{"Ctrl+A"});
    QListWidget* keys = Keys();
    keys->setCurrentRow(0);
    ASSERT_EQ(keys->selectedItems().size(), 1);
    Click(CAccelMapPage::kIdRemove);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to remove this\naccelerator (Locked)"});
    EXPECT_EQ(KeyTexts(), QStringList{"Ctrl+A"});
    EXPECT_EQ(m_sheet->m_manager.FindCommand(kPlaceABar)->GetKeys().size(), 1u);

    // The selected locked line keeps the window colour and grey text.
    const QPalette& pal = keys->palette();
    QApplication::processEvents();
    const QImage locked = keys->viewport()->grab().toImage();
    const QRect lockedRect = keys->visualItemRect(keys->item(0));
    // The sample is taken two pixels from the right edge at half height, where the short key name
    // does not reach, so it shows the background of the line and not a letter.
    EXPECT_EQ(locked.pixelColor(lockedRect.right() - 2, lockedRect.center().y()), pal.color(QPalette::Base));
    // Finds the darkest pixel of a line, which belongs to its text when the background is light.
    // The start value 255 is the highest lightness there is, so any pixel can lower it.
    auto darkest = [](const QImage& img, const QRect& r) {
        int lightness = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                lightness = std::min(lightness, img.pixelColor(x, y).lightness());
        return lightness;
    };
    const int grey = pal.color(QPalette::Disabled, QPalette::Text).lightness();
    // These two checks belong together. The first allows a difference of 10 and shows that the
    // text is no darker than grey; alone it would also pass for a line with no text, so the second
    // demands something at least a bit darker than the background.
    EXPECT_GE(darkest(locked, lockedRect), grey - 10) << "no text darker than the grey-text colour";
    EXPECT_LT(darkest(locked, lockedRect), pal.color(QPalette::Base).lightness() - 20) << "the text is drawn";

    // An unlocked selected line: highlight colour; removing it works.
    Select("Save");
    keys->setCurrentRow(0);
    // Selecting another command refilled the list, so the layout has to be brought up to date
    // before the line's rectangle is asked for and the picture is taken.
    QApplication::processEvents();  // the list lays its new lines out
    const QImage unlocked = keys->viewport()->grab().toImage();
    const QRect unlockedRect = keys->visualItemRect(keys->item(0));
    EXPECT_EQ(unlocked.pixelColor(unlockedRect.right() - 2, unlockedRect.center().y()), pal.color(QPalette::Highlight));
    m_boxes.clear();
    Click(CAccelMapPage::kIdRemove);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(KeyTexts().isEmpty()) << "a command without keys shows an empty key list";
    EXPECT_TRUE(m_sheet->m_manager.FindCommand(kSaveCommand)->GetKeys().empty());
}

TEST_F(ShortcutPageTest, ResetAllKeepsLockedKeysAndLeavesBarShortcutsKeyless)
{
    CAccelMapPage& page = Page();
    Select("Save");
    Keys()->setCurrentRow(0);
    Click(CAccelMapPage::kIdRemove);
    Select("Single Run");
    Type(Qt::Key_F4);
    Click(CAccelMapPage::kIdAssign);
    Select("C");
    EXPECT_EQ(Description(), "Customize Add Bar");

    Click(CAccelMapPage::kIdResetAll);
    const CAcceleratorManager& m = m_sheet->m_manager;
    // Before the reset Save had no key and Single Run had two, F5 and F4. Both return to one, so
    // Reset All restores a removed key as well as dropping an added one.
    EXPECT_EQ(m.FindCommand(kSaveCommand)->GetKeys().size(), 1u);
    EXPECT_EQ(m.FindCommand(kSingleRun)->GetKeys().size(), 1u);
    ASSERT_EQ(m.FindCommand(kPlaceABar)->GetKeys().size(), 1u);
    EXPECT_TRUE(m.FindCommand(kPlaceABar)->GetKeys()[0].IsLocked());
    // Alt+C was set after the default table had been made, so the reset finds no key to give back.
    // The command itself stays, and the list still has 37 lines.
    EXPECT_TRUE(m.FindCommand(kBarCCommand)->GetKeys().empty());
    EXPECT_EQ(Commands()->count(), 37);
    EXPECT_EQ(Commands()->currentRow(), 0) << "rebuilt, first command selected";
    EXPECT_EQ(Description(), "Add Bar");
    EXPECT_EQ(page.GetIconId(), 306);
    Select("C");
    EXPECT_TRUE(KeyTexts().isEmpty());
}

TEST_F(ShortcutPageTest, OpeningDescriptionRule)
{
    struct Case {
        const char* first;  // the only command
        const char* description;
        int icon;
    };
    // Each row is the only command of its table, so it is the line selected on opening. The
    // opening text can differ from the one shown on a later selection: Close shows its
    // description, a line break and its name here, but only the description in
    // SelectionDescriptions. "Add Bar...x" shows that the beginning of the name is enough for the
    // Add Bar text and picture.
    for (const Case& c : {Case{"Export...", "Export...", 0}, Case{"Down", "Move Cursor down a grid.", 0},
                          Case{"Close", "Closes the opening document\nClose", 0},
                          Case{"Add Bar...x", "Add Bar", 306}, Case{"Zebra", "Customize Add Bar", 0}}) {
        SCOPED_TRACE(c.first);
        CAcceleratorManager only;
        // Only Close gets its real command id. The other names share 40000, so a text such as the
        // one for "Down" has to be found by the name and not by the id.
        const uint16_t id = std::string(c.first) == "Close" ? kCloseCommand : 40000;
        ASSERT_TRUE(only.SetAccel(kAccelVirtKey, id, 0, c.first, false));  // a key of code 0: an empty line
        only.CreateDefaultTable();
        // Built here and not through Sheet(), which would use the fixture's full table. The sheet
        // opens directly on page 2 and gets no document, so the Shortcut Key page has to work
        // without one.
        m_sheet = std::make_unique<CCustomizePropertySheet>(QStringLiteral("Customize"), &only, 0, nullptr, 2);
        m_sheet->show();
        QApplication::processEvents();
        EXPECT_EQ(Description(), QString::fromUtf8(c.description));
        EXPECT_EQ(m_sheet->m_accelPage.GetIconId(), c.icon);
        EXPECT_EQ(Keys()->count(), 0) << "the empty first key line is dropped on opening";
    }
    // An empty table: the editing controls are off; no default table: Reset All is off.
    CAcceleratorManager empty;
    m_sheet = std::make_unique<CCustomizePropertySheet>(QStringLiteral("Customize"), &empty, 0, nullptr, 2);
    m_sheet->show();
    QApplication::processEvents();
    for (int id : {int(CAccelMapPage::kIdAssign), int(CAccelMapPage::kIdRemove), int(CAccelMapPage::kIdResetAll),
                   int(CAccelMapPage::kIdHotKey)})
        EXPECT_FALSE(Child<QWidget>(&m_sheet->m_accelPage, id)->isEnabled()) << id;
    // No table at all: the page closes the sheet with Cancel.
    m_sheet = std::make_unique<CCustomizePropertySheet>(QStringLiteral("Customize"), nullptr, 0, nullptr, 0);
    m_sheet->show();
    // The sheet opens on Common Setup, which gets by without a table. It is the switch to page 2
    // that closes it, so the result below comes from the Shortcut Key page and not from showing
    // the sheet.
    m_sheet->SetActivePage(2);
    EXPECT_FALSE(m_sheet->isVisible());
    EXPECT_EQ(m_sheet->result(), plat::IDCANCEL);
}

// ---------------------------------------------------------------- Auto Save

class AutoSavePageTest : public CustomizeTest {
protected:
    // Each call builds a new sheet and loads the page from the document's record again. Field
    // values typed into the previous sheet are lost unless Apply was called on it.
    CAoutSave& Page()
    {
        CCustomizePropertySheet& sheet = Sheet();
        sheet.SetActivePage(3);
        QApplication::processEvents();
        return sheet.m_autoSave;
    }
    template <class W>
    W* Field(int id)
    {
        return Child<W>(&m_sheet->m_autoSave, id);
    }
    // The page keeps its unit value apart from the box and takes it over on activated, which Qt
    // does not emit for setCurrentIndex. Setting the index alone would change the text shown but
    // not the unit that OnOK checks and Apply stores.
    void ChooseUnit(int unit)
    {
        auto* box = Field<QComboBox>(CAoutSave::kIdUnit);
        box->setCurrentIndex(unit);
        emit box->activated(unit);
    }
};

TEST_F(AutoSavePageTest, LoadsTheRecordAndActivateEnablesTheFields)
{
    // This is a reference to the record inside the document, so it is filled before Page() loads
    // it, and later lines see through it whatever the page has written.
    CAutoSaveSetting& r = m_doc.GetAutoSave();
    r.prefix = "Run";
    r.folder = (m_profile.dir / "missing").string();  // made when the page opens
    r.intervalNumber = 12;
    r.intervalUnit = 1;
    r.renewalMode = kRenewOpenFirst;
    Page();
    EXPECT_TRUE(std::filesystem::is_directory(r.folder));
    EXPECT_EQ(Field<QLineEdit>(CAoutSave::kIdPrefix)->text(), "Run");
    EXPECT_EQ(Field<QLineEdit>(CAoutSave::kIdFolder)->text(), QString::fromStdString(r.folder));
    EXPECT_EQ(Field<QLineEdit>(CAoutSave::kIdInterval)->text(), "12");
    auto* unit = Field<QComboBox>(CAoutSave::kIdUnit);
    ASSERT_EQ(unit->count(), 3);
    EXPECT_EQ(unit->itemText(2), "hr");
    EXPECT_EQ(unit->currentText(), "m");
    EXPECT_TRUE(Field<QRadioButton>(CAoutSave::kIdOpenFirst)->isChecked());
    EXPECT_FALSE(Field<QWidget>(CAoutSave::kIdFinalOnly)->isVisible());
    // These controls follow the Activate box: off when the page opens with the record switched
    // off, on after one click.
    const int fields[] = {CAoutSave::kIdPrefix, CAoutSave::kIdFolder, CAoutSave::kIdBrowse, CAoutSave::kIdInterval,
                          CAoutSave::kIdUnit, CAoutSave::kIdEveryRenewal, CAoutSave::kIdOpenFirst};
    for (int id : fields)
        EXPECT_FALSE(Field<QWidget>(id)->isEnabled()) << id;
    QTest::mouseClick(Field<QCheckBox>(CAoutSave::kIdActivate), Qt::LeftButton);
    for (int id : fields)
        EXPECT_TRUE(Field<QWidget>(id)->isEnabled()) << id;

    // The interval field takes five digits and nothing else; the prefix no path characters.
    auto* interval = Field<QLineEdit>(CAoutSave::kIdInterval);
    interval->clear();
    // The letters are dropped and the digits kept in order until five are there: 1, 2, 3, 4, 5.
    // The 6 and the 7 no longer fit.
    QTest::keyClicks(interval, "1a2b34567");
    EXPECT_EQ(interval->text(), "12345");
    auto* prefix = Field<QLineEdit>(CAoutSave::kIdPrefix);
    prefix->clear();
    // The default applies only to the value read from the page; the field itself stays empty.
    // Otherwise the typing below would end in "LAabc" or similar and not in "abc".
    EXPECT_EQ(m_sheet->m_autoSave.Values().prefix, "LA") << "an empty field gives the default prefix";
    QTest::keyClicks(prefix, "a/b:c");
    EXPECT_EQ(prefix->text(), "abc");

    // Browse puts the chosen folder in the field.
    std::string asked;
    // Replaces the folder dialog, notes the title it was given and returns the temporary directory
    // as the choice. It refers to a local string, so it is removed directly after the click.
    SetFolderChooser([&](QWidget*, const std::string& title, const std::string&) {
        asked = title;
        return m_profile.dir.string();
    });
    QTest::mouseClick(Field<QPushButton>(CAoutSave::kIdBrowse), Qt::LeftButton);
    SetFolderChooser(nullptr);
    EXPECT_EQ(asked, "Please choose the Route:");
    EXPECT_EQ(Field<QLineEdit>(CAoutSave::kIdFolder)->text(), QString::fromStdString(m_profile.dir.string()));

    // Default: everything off and back to "LA", 1, seconds, Every Renewal; the unit value stays.
    QTest::mouseClick(Field<QPushButton>(CAoutSave::kIdDefault), Qt::LeftButton);
    EXPECT_FALSE(Field<QCheckBox>(CAoutSave::kIdActivate)->isChecked());
    EXPECT_EQ(prefix->text(), "LA");
    EXPECT_EQ(interval->text(), "1");
    EXPECT_EQ(unit->currentText(), "s");
    EXPECT_TRUE(Field<QRadioButton>(CAoutSave::kIdEveryRenewal)->isChecked());
    // The folder just chosen with Browse was never applied, so the record still has the one loaded
    // at the start, and Default brings that one back into the field.
    EXPECT_EQ(Field<QLineEdit>(CAoutSave::kIdFolder)->text(), QString::fromStdString(r.folder));
    EXPECT_TRUE(Field<QWidget>(CAoutSave::kIdBrowse)->isEnabled());
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_EQ(m_sheet->m_autoSave.Values().intervalNumber, 1);
    EXPECT_EQ(m_sheet->m_autoSave.Values().intervalUnit, 1);
}

TEST_F(AutoSavePageTest, OkChecksTheActiveFields)
{
    const std::string dir = m_profile.dir.string();
    const std::string file = dir + "/plain.txt";
    std::ofstream(file) << "x";
    struct Case {
        const char* what;
        bool activate;
        int unit;
        const char* interval;
        const char* prefix;
        std::string folder;
        const char* message;  // nullptr: the sheet closes with OK
    };
    const char* empty = "Please input the data, and the input box can't be empty.";
    const char* path = "Please select the correct path!";
    // The upper limit is one day in the chosen unit: 24 * 60 * 60 = 86400 seconds, 24 * 60 = 1440
    // minutes, 24 hours. 2000 is refused as minutes though it would do as seconds. An empty
    // interval gets the range message, not the one for empty fields, and the last row has two
    // wrong values that don't matter while the switch is off.
    const Case cases[] = {
        {"seconds in range", true, 0, "86400", "LA", dir, nullptr},
        {"seconds 0", true, 0, "0", "LA", dir, "Please enter a number between 1~86400 within Buad Rate!"},
        {"seconds above", true, 0, "86401", "LA", dir, "Please enter a number between 1~86400 within Buad Rate!"},
        {"minutes 2000", true, 1, "2000", "LA", dir, "Please enter a number between 1~1440 within Buad Rate!"},
        {"minutes 1440", true, 1, "1440", "LA", dir, nullptr},
        {"hours 25", true, 2, "25", "LA", dir, "Please enter a number between 1~24 within Buad Rate!"},
        {"hours 1", true, 2, "1", "LA", dir, nullptr},
        {"empty interval", true, 0, "", "LA", dir, "Please enter a number between 1~86400 within Buad Rate!"},
        {"empty folder", true, 0, "5", "LA", "", empty},
        {"empty prefix is LA", true, 0, "5", "", dir, nullptr},
        {"missing folder", true, 0, "5", "LA", dir + "/nowhere", path},
        {"a file is no folder", true, 0, "5", "LA", file, path},
        {"not active: no checks", false, 2, "99", "LA", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sheet is needed in each round because an accepted one is closed. OnOK only checks
        // and leaves the record alone, so the Activate box starts unticked every time and a single
        // click always turns it on.
        Page();
        if (c.activate)
            QTest::mouseClick(Field<QCheckBox>(CAoutSave::kIdActivate), Qt::LeftButton);
        Field<QLineEdit>(CAoutSave::kIdInterval)->setText(QString::fromUtf8(c.interval));
        Field<QLineEdit>(CAoutSave::kIdPrefix)->setText(QString::fromUtf8(c.prefix));
        Field<QLineEdit>(CAoutSave::kIdFolder)->setText(QString::fromStdString(c.folder));
        ChooseUnit(c.unit);
        m_boxes.clear();
        m_sheet->OnOK();
        if (c.message) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, c.message);
            // Only the icon bits are compared. The message for an empty field has no icon and the
            // others have the warning icon. The text is turned into a std::string so that contents
            // are compared and not pointers.
            EXPECT_EQ(m_boxes[0].flags & plat::MB_ICONMASK,
                      std::string(c.message) == empty ? 0u : plat::MB_ICONWARNING);
            EXPECT_TRUE(m_sheet->isVisible()) << "the sheet stays open";
            // A refused OK leaves the user on the Auto Save page, where the wrong field can be
            // corrected.
            EXPECT_EQ(m_sheet->GetActiveIndex(), 3);
        } else {
            EXPECT_TRUE(m_boxes.empty()) << (m_boxes.empty() ? "" : m_boxes[0].text);
            EXPECT_FALSE(m_sheet->isVisible());
            EXPECT_EQ(m_sheet->result(), plat::IDOK);
        }
    }
    // The page never opened: its fields are never checked.
    CCustomizePropertySheet& sheet = Sheet();
    m_boxes.clear();
    sheet.OnOK();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(sheet.result(), plat::IDOK);
}

TEST_F(AutoSavePageTest, ApplyCopiesThePageIntoTheRecord)
{
    // A number of 0 gives 1 ms, so an interval never becomes zero. Otherwise the number is
    // multiplied by the length of its unit: 3 s is 3000, 3 min is 3 * 60 * 1000 = 180000, and 2 h
    // is 2 * 3600 * 1000 = 7200000.
    EXPECT_EQ(IntervalMilliseconds(0, 0), 1);
    EXPECT_EQ(IntervalMilliseconds(3, 0), 3000);
    EXPECT_EQ(IntervalMilliseconds(3, 1), 180000);
    EXPECT_EQ(IntervalMilliseconds(2, 2), 7200000);

    // Neither level exists yet, so Apply has to create "New" before it can create "Deep" inside
    // it.
    const std::string made = (m_profile.dir / "New" / "Deep").string();
    Page();
    QTest::mouseClick(Field<QCheckBox>(CAoutSave::kIdActivate), Qt::LeftButton);
    Field<QLineEdit>(CAoutSave::kIdPrefix)->setText("Cap");
    Field<QLineEdit>(CAoutSave::kIdFolder)->setText(QString::fromStdString(made));
    Field<QLineEdit>(CAoutSave::kIdInterval)->setText("3");
    ChooseUnit(1);
    QTest::mouseClick(Field<QRadioButton>(CAoutSave::kIdOpenFirst), Qt::LeftButton);
    // Called without OnOK, whose check refuses a folder that does not exist. Apply makes the
    // folder itself and copies the fields into the document's record, including the interval
    // worked out in milliseconds.
    m_sheet->m_autoSave.Apply();
    const CAutoSaveSetting& r = m_doc.GetAutoSave();
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.prefix, "Cap");
    EXPECT_EQ(r.folder, made);
    EXPECT_TRUE(std::filesystem::is_directory(made)) << "the folder is made level by level";
    EXPECT_EQ(r.intervalNumber, 3);
    EXPECT_EQ(r.intervalUnit, 1);
    EXPECT_EQ(r.intervalMs, 180000);
    EXPECT_EQ(r.renewalMode, kRenewOpenFirst);

    // Switched off: only the switch changes.
    Page();
    // The new page loads the record that was just switched on, so this click turns it off. The
    // prefix typed afterwards must not reach the record.
    QTest::mouseClick(Field<QCheckBox>(CAoutSave::kIdActivate), Qt::LeftButton);
    Field<QLineEdit>(CAoutSave::kIdPrefix)->setText("Other");
    m_sheet->m_autoSave.Apply();
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.prefix, "Cap");
}

// ---------------------------------------------------------------- the Customize command

class CustomizeCommandTest : public CustomizeTest {
protected:
    // The base SetUp runs first, so the shortcut table is complete when the services get its
    // address. SetDocumentDialogs is the link that lets the document's OnCustomize reach the
    // dialogs object, and with it the table, the language and the menu rebuild counter.
    void SetUp() override
    {
        CustomizeTest::SetUp();
        SetCaptureHost(&m_frame);
        CCustomizeServices services;
        services.accelerators = &m_manager;
        services.language = [] { return 0; };
        services.rebuildMenus = [this] { ++m_menuRebuilds; };
        m_dialogs = std::make_unique<CCustomizeDialogs>(services);
        SetDocumentDialogs(m_dialogs.get());
    }
    // Undone in reverse: the document's link is cleared before the dialogs object behind it is
    // deleted, and the base clears the host last.
    void TearDown() override
    {
        SetDocumentDialogs(nullptr);
        m_dialogs.reset();
        SetCaptureHost(nullptr);
        CustomizeTest::TearDown();
    }
    // Runs the document's command; the sheet is shown, answered and closed with OK or Cancel.
    void RunCustomize(std::function<void(CCustomizePropertySheet&)> answer, bool ok = true)
    {
        // The command builds the sheet itself and hands it to this runner in place of a modal
        // loop. The runner shows it, lets the test act on it, closes it and returns its result, on
        // which the command decides whether to take the values over. It captures the arguments by
        // reference, so it is valid only during this call.
        SetModalRunner([&](QDialog& d) {
            // The cast to a reference throws if the command runs any other dialog, so a wrong
            // dialog fails the test at this point.
            auto& sheet = dynamic_cast<CCustomizePropertySheet&>(d);
            sheet.show();
            if (answer)
                answer(sheet);
            if (ok)
                sheet.OnOK();
            else
                sheet.reject();
            return sheet.result();
        });
        m_doc.OnCustomize();
        SetModalRunner(nullptr);
    }

    FrameHost m_frame;
    std::unique_ptr<CCustomizeDialogs> m_dialogs;
    int m_menuRebuilds = 0;
};

TEST_F(CustomizeCommandTest, AnUnshownAutoSavePageLeavesTheSwitchAsItWas)
{
    // Both starting values are needed. With only false, a command that always switched auto save
    // off after an unshown page would pass unnoticed.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        m_doc.GetAutoSave().enabled = before;
        RunCustomize(nullptr);
        EXPECT_EQ(m_doc.GetAutoSave().enabled, before);
    }
    // Shown: the page decides.
    m_doc.GetAutoSave().enabled = false;
    RunCustomize([](CCustomizePropertySheet& sheet) {
        sheet.SetActivePage(3);
        sheet.m_autoSave.findChild<QCheckBox*>(QString::number(CAoutSave::kIdActivate))->click();
    });
    EXPECT_TRUE(m_doc.GetAutoSave().enabled);
    // Cancel changes nothing.
    RunCustomize([](CCustomizePropertySheet& sheet) { sheet.SetActivePage(3); }, false);
    EXPECT_TRUE(m_doc.GetAutoSave().enabled);
}

TEST_F(CustomizeCommandTest, OkHandsTheShortcutsAndValuesOver)
{
    m_doc.SetItemHeight(26);
    RunCustomize([](CCustomizePropertySheet& sheet) {
        QWidget* common = &sheet.m_common;
        common->findChild<QCheckBox*>(QString::number(CCustomize::kIdGridline))->click();
        auto* height = common->findChild<QComboBox*>(QString::number(CCustomize::kIdRowHeight));
        // Entry 7 is the height 40, which is expected below in the document and in the profile.
        // The signal is sent by hand again, as the page takes a row height over only from a user's
        // choice.
        height->setCurrentIndex(7);
        emit height->activated(7);
        sheet.SetActivePage(2);
        CAcceleratorManager& m = sheet.m_manager;
        // The key is added straight to the sheet's table, past the Assign button, because only the
        // handover is tested here. Save then has Ctrl+S and F2, which gives the count of 2 after
        // OK.
        m.FindCommand(kSaveCommand)->AddKey(kAccelVirtKey, 0x71, false);  // F2 on Save
    });
    EXPECT_EQ(m_manager.FindCommand(kSaveCommand)->GetKeys().size(), 2u) << "the edited table replaced the application's";
    // One accepted sheet rebuilds the menus once, and the cancelled run below must leave the
    // counter at 1.
    EXPECT_EQ(m_menuRebuilds, 1);
    EXPECT_EQ(m_doc.GetItemHeight(0), 40);
    EXPECT_EQ(m_profile.profile->GetInt("WaveGridline", "grid", -1), 1);
    EXPECT_EQ(m_profile.profile->GetInt("Setting", "ItemHeight", -1), 40);
    EXPECT_EQ(m_profile.profile->GetInt("AreaDataMode", "RulerMode", -1), 1) << "Common Setup keys written";

    RunCustomize([](CCustomizePropertySheet& sheet) {
        // The edit touches the sheet's own table only. As the sheet is cancelled, that table is
        // dropped and the application's Save command keeps both keys.
        sheet.m_manager.FindCommand(kSaveCommand)->RemoveUserKeys();
    }, false);
    EXPECT_EQ(m_manager.FindCommand(kSaveCommand)->GetKeys().size(), 2u) << "Cancel keeps the application's table";
    EXPECT_EQ(m_menuRebuilds, 1);
}

}  // namespace
