// Signal Filter Setup, Channel Trigger Setup and Trigger Module on a document
// of the known model: the painted tables, clicks and menus, the checks of OK
// and what the simulated unit captures afterwards.
#include "platform/number_typing.h"
#include "bc_menu.h"
#include "channel_trigger_dlg.h"
#include "condition_pictures.h"
#include "hex_byte_edit.h"
#include "setup_fixture.h"
#include "signal_filter_dlg.h"
#include "setup_openers.h"
#include "trigger_module_dlg.h"
#include "warning_dialogs.h"

#include "platform/profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace setup_test;

namespace {

QPoint Centre(const QRect& r)
{
    return r.center();
}

// The point is used both as a widget position for QTest and as an argument to LeftPress and
// RightPress, so the table's coordinates must match the dialog's client coordinates.
QPoint PinCentre(int pin)
{
    const plat::PRect r = CPinTable::TriggerCell(pin);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The alpha byte of the image pixel is dropped, so an opaque black pixel compares equal to 0 and
// the others compare with plain Rgb values.
plat::COLORREF Pixel(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return plat::Rgb(qRed(c), qGreen(c), qBlue(c));
}

// The pixels of a picture drawn at (x, y) against a fresh one.
bool ShowsPicture(const QImage& image, int x, int y, int picture)
{
    // QImage leaves its pixels undefined, so the comparison relies on DrawConditionPicture
    // painting the whole square of kPictureSize by kPictureSize.
    QImage ref(kPictureSize, kPictureSize, QImage::Format_RGB32);
    {
        // The painter has its own scope so that it is gone, and its drawing finished, before the
        // pixels of the reference are read.
        plat::CPainter dc(ref);
        DrawConditionPicture(dc, 0, 0, picture, plat::Rgb(192, 192, 192));
    }
    for (int r = 0; r < kPictureSize; ++r)
        for (int c = 0; c < kPictureSize; ++c)
            if (image.pixel(x + c, y + r) != ref.pixel(c, r))
                return false;
    return true;
}

// What the window system delivers for a quick second click: a press and release, then a
// second press followed by the double click and its release.
void QuickDoubleClick(QWidget& w, const QPoint& p)
{
    const QPointF local(p);
    const QPointF global(w.mapToGlobal(p));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still down after the event, so a release carries none, while a
        // press or double click carries the left button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent delivers at once, so the widget has handled all five events when this function
        // returns and the caller can check the condition directly.
        QApplication::sendEvent(&w, &e);
    }
}

using FilterTest = SetupFixture;
using TriggerTest = SetupFixture;
using ModuleTest = SetupFixture;

// Sets a filter condition on a channel with clicks (select, then one press per step).
void ClickFilter(CSignalFilterDlg& dlg, int channel, int presses)
{
    const QPoint p = Centre(CSignalFilterDlg::CellRect(channel));
    // The first press on an unselected cell only selects it and leaves its condition alone. A
    // fresh dialog has channel 0 selected, so there this press is left out; otherwise
    // ClickFilter(dlg, 0, 1) would end at low (2) instead of high (1).
    if (dlg.Selected() != channel)
        dlg.LeftPress(p.x(), p.y());
    for (int i = 0; i < presses; ++i)
        dlg.LeftPress(p.x(), p.y());
}

}  // namespace

TEST_F(FilterTest, GridShowsCellsPicturesAndTheSelectedDropMark)
{
    m_doc->GetParam().SetFilterCondition(3, 1);
    m_doc->GetViewItem(0)->SetTriggerCondition(CViewItem::TrigRising);
    CSignalFilterDlg dlg(m_doc.get());
    dlg.resize(600, 480);
    const QImage image = dlg.Render();
    const QRect c3 = CSignalFilterDlg::CellRect(3);
    EXPECT_EQ(c3.left(), 500 - 135);
    EXPECT_EQ(c3.top(), 70);
    // channel 3: shadow frame, cell colour inside, the high picture centred
    EXPECT_EQ(Pixel(image, c3.left(), c3.top() + 5), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, c3.left() + 2, c3.top() + 2), plat::Rgb(160, 192, 192));
    EXPECT_TRUE(ShowsPicture(image, c3.left() + 12, c3.top() + 2, kPictureHigh));
    // channel 0 is selected: dark frame top-left, white bottom-right, the drop line and triangle
    const QRect c0 = CSignalFilterDlg::CellRect(0);
    EXPECT_EQ(Pixel(image, c0.left(), c0.top()), plat::Rgb(10, 10, 110));
    EXPECT_EQ(Pixel(image, c0.right(), c0.bottom()), plat::Rgb(255, 255, 255));
    // The drop line is sampled 30 pixels from the left edge (37 - 1 - 6). The triangle is sampled
    // two pixels further right and seven below the top, where black reads as 0.
    EXPECT_EQ(Pixel(image, c0.left() + 37 - 1 - 6, c0.top() + 3), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, c0.left() + 37 - 1 - 6 + 2, c0.top() + 1 + 6), 0u);
    // the trigger row above shows channel 0's rising edge one pixel lower
    const QRect t0 = CSignalFilterDlg::TriggerCellRect(0);
    EXPECT_TRUE(ShowsPicture(image, t0.left() + 12, t0.top() + 3, kPictureRising));
    // grid rules
    EXPECT_EQ(Pixel(image, 100, 45), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, 180, 150), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, 30, 89), plat::Rgb(160, 160, 160));
}

TEST_F(FilterTest, ClicksCycleAndQuickSecondClickIsASecondPress)
{
    CSignalFilterDlg dlg(m_doc.get());
    dlg.resize(600, 480);
    dlg.show();
    const QPoint p = Centre(CSignalFilterDlg::CellRect(5));
    // This click only moves the selection to channel 5, so the condition is still 0 afterwards.
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, p);
    EXPECT_EQ(dlg.Selected(), 5);
    EXPECT_EQ(dlg.Condition(5), 0);
    // Three left-button events go in besides the releases: press, press and double click. The
    // condition may advance by two only, from 0 to 2, so the second press and the double click
    // that follows it have to count as one step. Counting both would wrap it round to 0.
    QuickDoubleClick(dlg, p);  // two presses: high, then low
    EXPECT_EQ(dlg.Condition(5), 2);
    // A filter condition has three steps, so one more press on low (2) comes back to don't care
    // (0).
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, p);
    EXPECT_EQ(dlg.Condition(5), 0);

    // the menu on the selected cell
    BCMenu::SetTrackRunner([](BCMenu& menu) {
        EXPECT_EQ(menu.ItemIds(), (std::vector<unsigned>{32893, 32894, 32895}));
        EXPECT_TRUE(menu.HasImage(32894));
        // The runner's return value stands for the entry picked in the menu. The third entry takes
        // the condition from 0 straight to 2, without passing through high.
        return 32895u;
    });
    dlg.RightPress(p.x(), p.y());
    dlg.RightRelease(p.x(), p.y(), p);
    // The runner is static, not part of the dialog, so it is taken out here to keep this lambda
    // from answering the menus of later tests.
    BCMenu::SetTrackRunner(nullptr);
    EXPECT_EQ(dlg.Condition(5), 2);
    EXPECT_TRUE(dlg.m_delayBox->isEnabled());
}

TEST_F(FilterTest, RefusedOkStoresNothingAndSecondOkStoresTheCorrection)
{
    CParamClass& p = m_doc->GetParam();
    // The delay is switched on before the dialog is built, so that its box comes up ticked and the
    // delay text takes part in the checks of OK.
    p.SetFilterDelayOn(true);
    int warnings = 0;
    SetModalRunner([&warnings](QDialog& d) {
        // The cast is to a reference, so a dialog of another type throws and fails the test
        // instead of being answered by mistake.
        auto& w = dynamic_cast<CWarningDlg&>(d);
        EXPECT_EQ(w.Text().toStdString(), "Perfect value is:1");
        ++warnings;
        return int(QDialog::Accepted);
    });
    CSignalFilterDlg dlg(m_doc.get());
    ClickFilter(dlg, 2, 1);
    ASSERT_TRUE(dlg.m_delayBox->isChecked());
    dlg.m_delayEdit->setText("0");
    dlg.OnOK();
    EXPECT_EQ(warnings, 1);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_delayEdit->text().toStdString(), "1");
    // The press on channel 2 has so far changed the dialog's own copy only. A refused OK must
    // leave the filter switch, the condition and the state of the document as they were.
    EXPECT_FALSE(p.IsFilterOn());
    EXPECT_EQ(p.GetFilterCondition(2), 0);
    EXPECT_EQ(p.GetFilterState(), 0);
    // The refused OK has already put the corrected 1 into the edit, so the same dialog passes now
    // without any new typing.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(p.IsFilterOn());
    EXPECT_EQ(p.GetFilterCondition(2), 1);
    // The state is 3 because the delay is on as well. The test that sets a condition without
    // switching on the delay gets 1, and a filter that is off gives 0.
    EXPECT_EQ(p.GetFilterState(), 3);
    EXPECT_EQ(p.GetFilterDelayTime(), 1);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
}

// The delay and the bar width as a person types them: in samples a decimal mark is refused with
// the number-only balloon ("12,5" never 125); in times "," is the point.
TEST_F(FilterTest, DelayAndBarWidthTakeATypedMarkAsWhatTheyShow)
{
    struct Case {
        int indexMode;
        const char* typed;
        const char* shown;
        bool balloon;
    };
    // Mode 2 shows samples and mode 1 shows times. In the sample cases the refused mark is the
    // last key typed, so its balloon is still up when the text is checked.
    const Case cases[] = {{2, "12,", "12", true}, {2, "2.", "2", true}, {1, "12,5us", "12.5us", false},
                          {1, "2.8us", "2.8us", false}};
    for (const Case& c : cases) {
        // The mode is written before the dialog is built, and each case builds a new one, so no
        // case works with the unit of the case before.
        plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", c.indexMode);
        CSignalFilterDlg dlg(m_doc.get());
        dlg.show();
        for (const char* name : {"1021", "1015"}) {
            SCOPED_TRACE(std::string(name) + " " + c.typed);
            auto* edit = dlg.findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr);
            // No filter condition is set here, so the edit may be disabled, and a disabled widget
            // takes no typed keys.
            edit->setEnabled(true);
            edit->clear();
            // The keys go in one at a time and pass through the handling of typed marks. Setting
            // the whole text with setText would not send any key events.
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(edit->text().toStdString(), c.shown);
            EXPECT_EQ(!plat::FieldBalloonText(edit).isEmpty(), c.balloon);
        }
    }
}

TEST_F(FilterTest, SilencedNoticeGoesToTheStatusBarAndOkCloses)
{
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);  // times with unit
    plat::CProfile::Default()->WriteInt("WARNING", "MESSAGEENABLE", 1);
    CParamClass& p = m_doc->GetParam();
    // At 1 MHz one sample lasts 1 us, so the 10.5us typed below falls between two samples. It is
    // taken down to 10us and stored as a delay of 10.
    p.SetInternalFrequency(1000000);
    p.SetFilterDelayOn(true);
    SetModalRunner([](QDialog&) {
        // With the notice silenced no modal dialog may appear, so the runner turns any that does
        // into a failure.
        ADD_FAILURE() << "no dialog expected";
        return int(QDialog::Rejected);
    });
    CSignalFilterDlg dlg(m_doc.get());
    ClickFilter(dlg, 1, 2);
    dlg.m_delayEdit->setText("10.5us");
    // Unlike the notice shown as a dialog, the silenced one does not hold OK back: the value is
    // corrected, the text goes to the status bar and the dialog closes in the same call.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(p.GetWarningText(), "Perfect value is:10us");
    EXPECT_EQ(m_unitHost.statusBarUpdates, 1);
    EXPECT_EQ(p.GetFilterDelayTime(), 10);
    EXPECT_EQ(p.GetFilterCondition(1), 2);
}

// An unchanged dialog's OK takes the delay and bar width it shows as times, where the text is a
// fraction of a sample below the count (401 clocks at 400 kHz read "1.002ms") and where one text
// stands for several counts (65533 clocks at 10 MHz read "6.553ms").
TEST_F(FilterTest, AnUnchangedDelayAndBarWidthAreTakenAsShown)
{
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    SetModalRunner([](QDialog& d) {
        ADD_FAILURE() << "no notice expected: " << dynamic_cast<CWarningDlg&>(d).Text().toStdString();
        return int(QDialog::Rejected);
    });
    struct Case {
        int rate, clocks;
        const char* shown;
    };
    for (const Case& c : {Case{400000, 401, "1.002ms"}, Case{10000000, 65533, "6.553ms"},
                          Case{150000000, 49151, "327.673us"}, Case{80000000, 3, "37.5ns"}}) {
        SCOPED_TRACE(c.shown);
        CParamClass& p = m_doc->GetParam();
        p.SetInternalFrequency(c.rate);
        p.SetFilterDelayOn(true);
        p.SetFilterDelayTime(c.clocks);
        p.SetFilterBarShown(true);
        p.SetFilterBarStyle(1);
        p.SetFilterBarWidth(c.clocks);
        CSignalFilterDlg dlg(m_doc.get());
        ClickFilter(dlg, 1, 1);
        EXPECT_EQ(dlg.m_delayEdit->text().toStdString(), c.shown);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("1015")->text().toStdString(), c.shown);
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(p.GetFilterDelayTime(), c.clocks);
        EXPECT_EQ(p.GetFilterBarWidth(), c.clocks);
    }
}

TEST_F(FilterTest, BadTextsAreRefusedAndBadInsertFlagsStoreTheDefaults)
{
    CParamClass& p = m_doc->GetParam();
    p.SetFilterDelayOn(true);
    CSignalFilterDlg dlg(m_doc.get());
    ClickFilter(dlg, 0, 1);
    dlg.m_delayEdit->setText("1.2.3");
    dlg.OnOK();
    // The count is asserted, not just expected, because the next line reads the first entry and
    // must not index an empty list.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Please check the characters you enter");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(p.IsFilterOn());

    dlg.m_delayEdit->setText("5");
    dlg.m_flagEdits[0]->setText("");
    dlg.m_flagEdits[1]->setText("AB");
    dlg.m_flagEdits[2]->setText("");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The two blank flags fall back to different defaults, 0x12 for the first and 0x56 for the
    // third, while the "AB" between them is read as hexadecimal and kept.
    EXPECT_EQ(p.GetInsertFlag(0), 0x12);
    EXPECT_EQ(p.GetInsertFlag(1), 0xAB);
    EXPECT_EQ(p.GetInsertFlag(2), 0x56);
    EXPECT_EQ(p.GetFilterDelayTime(), 5);
}

TEST_F(FilterTest, HighOnAClockKeepsOnlyHighSamplesWithGapBars)
{
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    CParamClass& p = m_doc->GetParam();
    p.SetFrequencyIndex(11);  // 10 MHz
    p.SetTriggerBarPos(p.GetRecordDepth() / 2);
    constexpr int kClock = 15;  // the 1 us clock
    CSignalFilterDlg dlg(m_doc.get());
    ClickFilter(dlg, kClock, 1);
    // click() does nothing on a disabled button, so without this check a disabled box would only
    // show up later as a bar setting that was not stored.
    ASSERT_TRUE(dlg.m_showBarBox->isEnabled());
    dlg.m_showBarBox->click();
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(p.IsFilterBarShown());
    m_doc->SetSettingsChanged(true);
    const hwproc::SimCaptureInfo info = Capture();
    EXPECT_TRUE(info.filtered);
    ASSERT_GT(m_doc->GetInsertCount(), 0);
    const uint32_t n = m_doc->GetRecordLength();
    // The record may begin with samples marked as unknown. Their levels say nothing about the
    // filter, so the scan starts behind them.
    const uint32_t a = m_doc->HasUnknowSamples() ? static_cast<uint32_t>(m_doc->GetUnknowSize()) : 0;
    // The unit stores the trigger sample whatever the filter says, and a gap too short for its
    // three marker entries at the end of the memory as plain samples.
    const uint32_t t = static_cast<uint32_t>(m_doc->GetBarPos(CBarList::kTriggerBar));
    int lows = 0;
    // The limit is written as i + 3 < n because the values are unsigned: n - 3 would wrap to a
    // huge number for a record shorter than three samples.
    for (uint32_t i = a; i + 3 < n; ++i) {
        if (i == t)
            continue;
        // Only the answer whether position i belongs to an insert matters. Such positions mark a
        // gap and hold no sample, so their level is not counted; the index that comes back is not
        // used.
        int index = -1;
        if (m_doc->FindInsertAt(i, index))
            continue;
        lows += Level(kClock, i) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lows, 0);
}

TEST_F(TriggerTest, PinTableShowsSettableCellsAndTheSelectedPin)
{
    // The row is selected before the dialog is built, because the dialog takes its first selected
    // pin from the document. The assertion below guards the cell lookup against a negative pin.
    m_doc->SetSelectedRow(2);
    CChannelTriggerDlg dlg(m_doc.get());
    const int selected = dlg.Table().Selected();
    ASSERT_GE(selected, 0);
    const QImage image = dlg.Render();
    const plat::PRect r = CPinTable::TriggerCell(selected);
    EXPECT_EQ(Pixel(image, r.left, r.top), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, r.left + 2, r.top + 2), 0xC0C0A0u);
    // The drop mark is measured from the right edge of the cell here: its line six pixels in, its
    // black triangle three pixels in.
    EXPECT_EQ(Pixel(image, r.right - 6, r.top + 2), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, r.right - 3, r.top + 6), 0u);
    EXPECT_TRUE(ShowsPicture(image, r.left + 12, r.top + 2, kPictureDontCare));
    // a pin beyond the channel count is face coloured
    if (m_doc->GetChannelCount() < 32) {
        // Pin 31 is the last of the 32, so it lies beyond the channels whenever the model has
        // fewer than 32.
        const plat::PRect g = CPinTable::TriggerCell(31);
        EXPECT_EQ(Pixel(image, g.left + 2, g.top + 2), plat::Rgb(240, 240, 240));
    }
    EXPECT_EQ(Pixel(image, 100, 25), plat::Rgb(160, 160, 160));
    EXPECT_EQ(Pixel(image, 150, 100), plat::Rgb(160, 160, 160));
}

TEST_F(TriggerTest, QuickSecondClickAdvancesAndMenuEdgesAreGreyWithTheModule)
{
    CChannelTriggerDlg dlg(m_doc.get());
    dlg.resize(530, 260);
    dlg.show();
    const QPoint p = PinCentre(4);
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, p);
    EXPECT_EQ(dlg.Table().Selected(), 4);
    EXPECT_EQ(dlg.Table().Condition(4), 0);
    QuickDoubleClick(dlg, p);
    EXPECT_EQ(dlg.Table().Condition(4), 2);

    // The first dialog was built without the module, so a second one is opened to see the menu
    // with it active.
    m_doc->GetParam().SetTriggerModuleActive(true);
    CChannelTriggerDlg module(m_doc.get());
    bool asked = false;
    BCMenu::SetTrackRunner([&asked](BCMenu& menu) {
        // The flag proves that the menu came up. Without it the checks inside the runner could be
        // skipped unnoticed and the test would still pass.
        asked = true;
        EXPECT_TRUE(menu.IsItemEnabled(32873));
        for (unsigned id : {32870u, 32871u, 32872u})
            EXPECT_FALSE(menu.IsItemEnabled(id)) << id;
        return 32870u;  // greyed: nothing happens
    });
    const QPoint q = PinCentre(6);
    module.RightPress(q.x(), q.y());
    module.RightRelease(q.x(), q.y(), q);
    BCMenu::SetTrackRunner(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_EQ(module.Table().Condition(6), 0);
}

TEST_F(TriggerTest, RestoreDefaultsKeepsTheModuleInputAndTheSyncChannelUnavailable)
{
    CParamClass& p = m_doc->GetParam();
    p.SetTriggerModuleActive(true);
    const int in = m_doc->GetTriggerModuleInChannel();
    CStackedUnits& stack = p.GetStackedUnits();
    // Stacking must be enabled with its mode set for channel 5 to be taken as the sync channel.
    // The dialog is built afterwards, so it already sees both reserved channels.
    stack.m_bEnabled = 1;
    stack.m_nMode = 1;
    stack.m_nSyncChannel = 5;
    CChannelTriggerDlg dlg(m_doc.get());
    EXPECT_EQ(dlg.Table().Condition(in), -1);
    EXPECT_EQ(dlg.Table().Condition(5), -1);
    // Condition -1 marks a pin that can't be set. Restoring the defaults must not turn it into
    // don't care (0), which is what the ordinary pin 7 gets.
    dlg.OnRestoreDefaults();
    EXPECT_EQ(dlg.Table().Condition(in), -1);
    EXPECT_EQ(dlg.Table().Condition(5), -1);
    EXPECT_EQ(dlg.Table().Condition(7), 0);
}

TEST_F(TriggerTest, RisingEdgeOnPinFifteenReachesTheUnitAndAnotherEdgeClearsIt)
{
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    CParamClass& p = m_doc->GetParam();
    p.SetFrequencyIndex(11);  // 10 MHz: the 1 us clock of pin 15 spans 10 samples
    p.SetTriggerBarPos(p.GetRecordDepth() / 2);
    m_doc->SetSettingsChanged(true);
    {
        CChannelTriggerDlg dlg(m_doc.get());
        const QPoint at = PinCentre(15);
        dlg.LeftPress(at.x(), at.y());
        // The press above only selected the pin. These three take it through 1 and 2 to 3, so the
        // trigger cycle goes on to the edges where the filter's cycle would wrap to 0.
        for (int i = 0; i < 3; ++i)
            dlg.LeftPress(at.x(), at.y());  // high, low, rising
        ASSERT_EQ(dlg.Table().Condition(15), 3);
        dlg.OnOK();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(m_doc->GetChannelTriggerCondition(15), 3);
    Capture();
    const uint32_t t = static_cast<uint32_t>(m_doc->GetBarPos(CBarList::kTriggerBar));
    // A rising edge at the trigger bar means the bar stands on the first high sample, with a low
    // one directly before it.
    EXPECT_EQ(Level(15, t), 1);
    EXPECT_EQ(Level(15, t - 1), 0);

    CChannelTriggerDlg dlg(m_doc.get());
    const QPoint at = PinCentre(9);
    dlg.LeftPress(at.x(), at.y());
    dlg.MenuCommand(CPinTable::kCmdFalling);
    // Only one pin can hold an edge here: giving pin 9 the falling edge puts pin 15 back to don't
    // care in the dialog at once, and OK then stores both changes.
    EXPECT_EQ(dlg.Table().Condition(15), 0);
    dlg.OnOK();
    EXPECT_EQ(m_doc->GetChannelTriggerCondition(15), 0);
    EXPECT_EQ(m_doc->GetChannelTriggerCondition(9), 4);
}

// The module's times are decimal numbers: a typed "," is their point, shown as ".".
TEST_F(ModuleTest, TimesTakeATypedCommaAsTheirPoint)
{
    CTriggerModuleDlg dlg;
    ASSERT_TRUE(dlg.SetDocument(m_doc.get()));
    dlg.show();
    for (QLineEdit* edit : {dlg.m_lowerTime, dlg.m_upperTime}) {
        edit->setEnabled(true);
        edit->clear();
        QTest::keyClicks(edit, "12,5");
        EXPECT_EQ(edit->text().toStdString(), "12.5");
    }
}

TEST_F(ModuleTest, TimesAreCheckedInTicksAndStoredWithOrWithoutAUnit)
{
    CParamClass& p = m_doc->GetParam();
    CTriggerModuleDlg dlg;
    // A null document is refused with false, and the same dialog can still be given a real one
    // afterwards.
    EXPECT_FALSE(dlg.SetDocument(nullptr));
    ASSERT_TRUE(dlg.SetDocument(m_doc.get()));
    EXPECT_EQ(dlg.m_lowerUnit->itemText(1).toStdString(), "us");
    EXPECT_EQ(dlg.m_lowerUnit->itemText(2).toStdString(), "ms");
    // A tick is 10 ns: 20 in the first unit makes 2 ticks and 2 us makes 200. The 15 entered here
    // is one and a half ticks, so it is refused and 10 is put in the edit.
    dlg.m_lowerUnit->setCurrentIndex(0);
    dlg.m_lowerTime->setText("15");
    dlg.m_upperUnit->setCurrentIndex(1);
    dlg.m_upperTime->setText("2");
    EXPECT_FALSE(dlg.ApplySettings());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Perfect value is:10.00");
    EXPECT_EQ(dlg.m_lowerTime->text().toStdString(), "10");
    EXPECT_FLOAT_EQ(p.GetTmMinTime(), 40.0f);  // nothing stored yet
    dlg.m_lowerTime->setText("20");
    dlg.m_cycle->click();
    EXPECT_TRUE(dlg.ApplySettings());
    EXPECT_EQ(dlg.LowerTicks(), 2);
    EXPECT_EQ(dlg.UpperTicks(), 200);
    EXPECT_FLOAT_EQ(p.GetTmMinTime(), 20.0f);
    // The time and its unit are stored separately, the unit as its index in the list, so 2 us is
    // kept with index 1.
    EXPECT_EQ(p.GetTmMaxUnit(), 1);
    EXPECT_EQ(p.GetTmConditionType(), 2);

    // The box is first brought to unticked whatever its state, so that the click further down
    // surely ticks it and has to disable the upper time and its unit.
    if (dlg.m_dontCare->isChecked())
        dlg.m_dontCare->click();
    EXPECT_TRUE(dlg.m_upperTime->isEnabled());
    dlg.m_dontCare->click();
    EXPECT_FALSE(dlg.m_upperTime->isEnabled());
    EXPECT_FALSE(dlg.m_upperUnit->isEnabled());
    dlg.OnDefault();
    EXPECT_EQ(dlg.m_lowerUnit->count(), 4);
    EXPECT_EQ(dlg.m_upperUnit->currentIndex(), 3);
}

TEST_F(FilterTest, EnterInAnEditRunsOkOnceAndTheCommandRedrawsTheFilterPanes)
{
    CSignalFilterDlg dlg(m_doc.get());
    dlg.show();
    ClickFilter(dlg, 3, 2);
    QTest::keyClick(dlg.m_barWidthEdit, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_doc->GetParam().GetFilterCondition(3), 2);
    EXPECT_EQ(m_doc->GetParam().GetFilterState(), 1);

    // All don't care: the filter goes off.
    InstallSetupDialogs();
    // The pane stands in for a filter view: it reports that kind to the document and counts how
    // often it is told to redraw.
    struct Pane : CDocView {
        DocViewKind GetViewKind() const override { return DocViewKind::ButtonEnableView; }
        void OnUpdate(CDocView*, int, const CViewHint*) override {}
        void InvalidateView() override { ++invalidated; }
        int invalidated = 0;
    } pane;
    m_doc->AddView(&pane);
    SetModalRunner([](QDialog& d) {
        auto& f = dynamic_cast<CSignalFilterDlg&>(d);
        f.OnRestoreDefaults();
        f.OnOK();
        return f.result();
    });
    EXPECT_TRUE(m_doc->OnSignalFilter());
    // The pane is a local object while the document belongs to the fixture, so it must be taken
    // out before it goes out of scope, or the document would keep a dangling pointer.
    m_doc->RemoveView(&pane);
    EXPECT_EQ(pane.invalidated, 1);
    EXPECT_FALSE(m_doc->GetParam().IsFilterOn());
    EXPECT_EQ(m_doc->GetParam().GetFilterCondition(3), 0);
    EXPECT_EQ(m_doc->GetParam().GetFilterState(), 0);
}
