// The channel button panes as a person uses them: clicks select and then
// step conditions, bus buttons show their values, menus grey what cannot be
// used, and compression turns the Filter column unavailable.
#include "button_pane.h"
#include "button_pane_fixture.h"
#include "bus_data_item.h"
#include "icon_menu.h"
#include "platform/message_box.h"
#include "platform/painter.h"
#include "platform/string_table.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Two panes over one fixture document. They are members of the derived struct, so they are
// destroyed before the base destructor releases the document they point to.
struct Panes : panetest::PaneDocFixture {
    CButtonEnableView filter;
    CButtonView trigger;

    Panes()
    {
        filter.resize(60, 300);
        trigger.resize(60, 300);
    }
    // Kept apart from the constructor so that a test can first build its rows and then hand the
    // document to the panes. Tests that add rows or buses do so before this call.
    void Attach()
    {
        filter.SetDocument(doc.get());
        trigger.SetDocument(doc.get());
    }
    // Middle of the k-th button.
    int ButtonY(int k) const { return 28 + k * 18 + 9; }
};

// True when a 13 x 13 picture area centred in the button has ink on the given picture row.
bool InkOnRow(const QImage& img, const ButtonRow& b, int pictureRow)
{
    // The picture is centred with integer division, the same way in both directions. pictureRow
    // runs from 0 to 12, so row 6 is the middle line.
    const int x0 = b.rect.left + (b.rect.Width() - 13) / 2;
    const int y = b.rect.top + (b.rect.Height() - 13) / 2 + pictureRow;
    for (int x = x0; x < x0 + 13; ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0)
            return true;
    return false;
}

// The pixels of rows [0, bottom) that differ from the background, cut to their bounding box.
QImage HeaderInkBox(const QImage& img, int bottom)
{
    // The top left pixel defines the background, so it must lie outside the text.
    const QRgb back = img.pixel(0, 0);
    // The box starts inverted, with left beyond the last column and right at -1, so the first ink
    // pixel sets both sides. If right is still -1 after the scan there was no ink, and a null
    // image is returned.
    int left = img.width(), right = -1, top = bottom, low = -1;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != back) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), low = std::max(low, y);
            }
    if (right < 0)
        return {};
    // One bit per pixel drops the text colour, and the crop drops its position. Two headers
    // therefore compare equal when their glyph shapes match, wherever each was drawn. Ink in
    // columns 4 to 9 gives an image 6 wide.
    QImage ink(right - left + 1, low - top + 1, QImage::Format_Mono);
    for (int y = top; y <= low; ++y)
        for (int x = left; x <= right; ++x)
            ink.setPixel(x - left, y - top, img.pixel(x, y) != back ? 1 : 0);
    return ink;
}

// The language's texts from the program's own language file, English again afterwards.
struct LanguageFromFile {
    explicit LanguageFromFile(int language, const char* file)
    {
        const char* data = std::getenv("VELMORA_TEST_DATA");
        const std::string path = std::string(data ? data : ".") + "/../app/languages/" + file;
        // Loading counts as successful when the call returns more than zero. A wrong path then
        // shows up in the flag instead of as a pixel difference further on.
        loaded = plat::StringTable::Instance().LoadLanguageFile(path, language) > 0;
        plat::StringTable::Instance().SetLanguage(language);
    }
    ~LanguageFromFile()
    {
        plat::StringTable::Instance().SetLanguage(0);
        plat::StringTable::Instance().ClearLanguageFiles();
    }
    bool loaded = false;
};

}  // namespace

// The Trigger and Filter headers in both Chinese languages: the pane's pixels are those of the
// same Unicode text drawn by Qt in the pane's font (no characters made of the UTF-8 bytes).
TEST(ButtonPanes, ChineseHeadersShowTheirCharacters)
{
    const struct {
        int language;
        const char* file;
        const char16_t* trigger;
        const char16_t* filter;
    } cases[] = {{1, "CHINESE.txt", u"触发", u"滤波"}, {2, "TCHINESE.txt", u"觸發", u"濾波"}};
    for (const auto& c : cases) {
        LanguageFromFile language(c.language, c.file);
        ASSERT_TRUE(language.loaded) << c.file;
        // The panes are created after the language is switched and are drawn without a document,
        // since just the header band matters here.
        CButtonView trigger;
        CButtonEnableView filter;
        trigger.resize(60, 300);
        filter.resize(60, 300);
        const std::pair<QImage, const char16_t*> headers[] = {{trigger.Render(), c.trigger},
                                                              {filter.Render(), c.filter}};
        for (const auto& [pane, text] : headers) {
            // Qt's own drawing of the text in the font the pane's painter makes of "MS Shell Dlg" 8 pt.
            QFont font(QString::fromStdString(plat::CPainter::FaceFamily("MS Shell Dlg")));
            font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
            // The size is in tenths of a point and 720 of those make an inch, so 8 pt at 96 dpi is
            // 80 * 96 / 720 = 10.67, rounded to 11 pixels.
            font.setPixelSize(static_cast<int>(std::lround(80 * 96 / 720.0)));
            font.setKerning(false);
            QImage qt(120, 27, QImage::Format_RGB32);
            qt.fill(Qt::white);
            {
                // The inner block ends the painter before the image is read.
                QPainter p(&qt);
                p.setFont(font);
                p.setPen(Qt::black);
                // drawText takes the baseline, so the ascent is used as y to keep the top of the
                // glyphs inside the image. The x offset of 4 has no effect on the result because
                // the box is cropped.
                p.drawText(QPoint(4, QFontMetrics(font).ascent()), QString::fromUtf16(text));
            }
            const QImage shown = HeaderInkBox(pane, 27);
            const QImage expected = HeaderInkBox(qt, 27);
            // Two null images would compare equal, so an empty reference drawing has to stop the
            // test before the comparison.
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(shown, expected) << c.file << ": " << QString::fromUtf16(text).toStdString();
        }
    }
}

TEST(ButtonEnableView, ThreeClicksCycleTheFilterConditionAndSwitchTheFilter)
{
    Panes p;
    p.AddChannels(6);
    p.Attach();
    // The first click only selects.
    p.filter.ClickAt(20, p.ButtonY(3));
    EXPECT_EQ(p.doc->GetSelectedRow(), 3);
    EXPECT_EQ(p.doc->GetParam().GetFilterCondition(3), 0);
    EXPECT_FALSE(p.doc->GetParam().IsFilterOn());

    const int expected[] = {1, 2, 0};
    // The filter switch follows the conditions: it is on while channel 3 has condition 1 or 2, and
    // off again once the last condition returns to 0.
    const bool filterOn[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        p.filter.ClickAt(20, p.ButtonY(3));
        EXPECT_EQ(p.doc->GetParam().GetFilterCondition(3), expected[i]);
        EXPECT_EQ(p.doc->GetParam().IsFilterOn(), filterOn[i]);
    }

    // High shows the picture with a line along the top.
    p.filter.ClickAt(20, p.ButtonY(3));
    QImage img = p.filter.Render();
    const ButtonRow& b = p.filter.Buttons()[3];
    EXPECT_EQ(b.row, 3);
    // Row 1 is near the top of the 13-row picture and row 11 near the bottom. Checking both tells
    // the high picture from one with its line at the bottom.
    EXPECT_TRUE(InkOnRow(img, b, 1));
    EXPECT_FALSE(InkOnRow(img, b, 11));
}

TEST(ButtonView, TriggerCyclesWithAndWithoutTheTriggerModule)
{
    Panes p;
    p.AddChannels(4);
    p.Attach();
    // This click selects the row and leaves its condition alone, so the six clicks in the loop are
    // all steps.
    p.trigger.ClickAt(10, p.ButtonY(2));
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        p.trigger.ClickAt(10, p.ButtonY(2));
        seen.push_back(p.doc->GetViewItem(2)->GetTriggerCondition());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    // The unit got the conditions.
    EXPECT_FALSE(p.host.states.empty());

    // The previous loop ended on 0, so the shorter cycle starts from the same state. With the
    // module active the step after 2 goes back to 0 and conditions 3 to 5 are not reached.
    p.doc->GetParam().SetTriggerModuleActive(true);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        p.trigger.ClickAt(10, p.ButtonY(2));
        seen.push_back(p.doc->GetViewItem(2)->GetTriggerCondition());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

TEST(ButtonView, WhileRunningEveryClickOnlySelects)
{
    Panes p;
    p.AddChannels(4);
    p.Attach();
    // Row 1 is selected beforehand, so outside a run a click on it would step the condition. That
    // makes the unchanged zeros below meaningful.
    p.doc->SetSelectedRow(1);
    p.doc->m_bRunning = true;
    p.trigger.ClickAt(10, p.ButtonY(1));
    p.filter.ClickAt(10, p.ButtonY(1));
    EXPECT_EQ(p.doc->GetViewItem(1)->GetTriggerCondition(), 0);
    EXPECT_EQ(p.doc->GetParam().GetFilterCondition(1), 0);
    p.trigger.ClickAt(10, p.ButtonY(2));
    EXPECT_EQ(p.doc->GetSelectedRow(), 2);
    p.doc->m_bRunning = false;
}

TEST(ButtonPanes, BusButtonsShowTheMembersValues)
{
    Panes p;
    const int bus = p.AddBus({0, 1, 2});
    p.doc->SetCurrentRow(0);
    p.Attach();
    const int32_t id = p.doc->GetViewItem(bus)->GetId();
    const int conditions[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        // Trigger conditions belong to the rows, while filter conditions are indexed by channel.
        // The member rows follow the bus row directly, hence bus + 1 + i, and here member i is
        // also channel i.
        p.doc->GetViewItem(bus + 1 + i)->SetTriggerCondition(conditions[i]);
        p.doc->GetParam().SetFilterCondition(i, conditions[i]);
    }
    // The conditions were set directly and not by clicks, so both panes are drawn before their bus
    // values are read.
    p.filter.Render();
    p.trigger.Render();
    // Conditions 1, 2, 1 stand for bits 1, 0, 1, which is 5. The prefixes differ: the filter text
    // begins with the letter O and the trigger text with the digit zero, and the comparison is
    // exact.
    EXPECT_EQ(BusFilterText(p.filter.GetBusFilter(id)), "OX5");
    EXPECT_EQ(BusTriggerText(p.trigger.GetBusTrigger(id)), "0X5");
    EXPECT_EQ(p.doc->GetBusById(id)->GetTriggerValue(), 5u);

    // One member don't care: both bus buttons are empty.
    p.doc->GetViewItem(bus + 2)->SetTriggerCondition(0);
    p.doc->GetParam().SetFilterCondition(1, 0);
    QImage fi = p.filter.Render();
    QImage ti = p.trigger.Render();
    EXPECT_EQ(p.filter.GetBusFilter(id).mode, 2);
    EXPECT_EQ(p.trigger.GetBusTrigger(id).kind, BusTriggerValue::kMixed);
    // A mixed bus stores ~1, that is 0xFFFFFFFFFFFFFFFE, in place of a pattern.
    EXPECT_EQ(p.doc->GetBusById(id)->GetTriggerValue(), ~1ull);
    for (int r = 0; r < 13; ++r)
        EXPECT_FALSE(InkOnRow(ti, p.trigger.Buttons()[0], r));

    // All don't care: the dotted cross in both.
    for (int i = 0; i < 3; ++i) {
        p.doc->GetViewItem(bus + 1 + i)->SetTriggerCondition(0);
        p.doc->GetParam().SetFilterCondition(i, 0);
    }
    fi = p.filter.Render();
    ti = p.trigger.Render();
    EXPECT_EQ(p.filter.GetBusFilter(id).mode, 1);
    EXPECT_EQ(p.trigger.GetBusTrigger(id).kind, BusTriggerValue::kAllDontCare);
    // Row 6 is the middle of the picture, where the cross has ink. The mixed state above had none
    // on any of the 13 rows.
    EXPECT_TRUE(InkOnRow(ti, p.trigger.Buttons()[0], 6));
    EXPECT_TRUE(InkOnRow(fi, p.filter.Buttons()[0], 6));
}

TEST(ButtonView, AnEdgeOnABusMemberClearsTheBusValueAtOnce)
{
    Panes p;
    const int bus = p.AddBus({0, 1});
    p.doc->SetCurrentRow(0);
    p.Attach();
    const int32_t id = p.doc->GetViewItem(bus)->GetId();
    // A new fake bus already holds kNoTriggerValue, so a real value is stored first. Without it
    // the last check would pass even if the step cleared nothing.
    p.doc->GetBusById(id)->SetTriggerValue(1);
    p.doc->SetSelectedRow(bus + 1);
    p.doc->GetViewItem(bus + 1)->SetTriggerCondition(2);  // low: the next click gives rising
    // No Render comes between this step and the checks, so the bus value has to be cleared by the
    // step itself and not by the next drawing.
    p.trigger.StepSelectedCondition();
    EXPECT_EQ(p.doc->GetViewItem(bus + 1)->GetTriggerCondition(), 3);
    EXPECT_EQ(p.doc->GetBusById(id)->GetTriggerValue(), IDocBus::kNoTriggerValue);
}

TEST(ButtonPanes, MenuStates)
{
    Panes p;
    p.AddChannels(4);
    const int bus = p.AddBus({1, 2});
    p.Attach();

    // No selected row: everything greyed.
    for (auto [id, on] : p.trigger.MenuItemStates())
        EXPECT_FALSE(on) << id;

    // Row 2 is a plain channel row; the bus row is 4 and its members are 5 and 6. On such a row
    // the trigger menu keeps its bus setup item while the filter menu greys its own.
    p.doc->SetSelectedRow(2);
    auto t = p.trigger.MenuItemStates();
    EXPECT_TRUE(t[kCmdTrigRising]);
    EXPECT_TRUE(t[kCmdBusTriggerSetup]);
    auto f = p.filter.MenuItemStates();
    EXPECT_FALSE(f[kCmdBusFilterSetup]);
    EXPECT_TRUE(f[kCmdFilterHigh]);

    p.doc->SetSelectedRow(bus);
    t = p.trigger.MenuItemStates();
    EXPECT_FALSE(t[kCmdTrigHigh]);
    EXPECT_FALSE(t[kCmdChannelTriggerSetup]);
    EXPECT_TRUE(t[kCmdTrigDontCare]);
    f = p.filter.MenuItemStates();
    EXPECT_TRUE(f[kCmdBusFilterSetup]);
    EXPECT_FALSE(f[kCmdFilterLow]);

    // Oscilloscope-stacked units: only the colour and the trigger property stay.
    p.doc->SetSelectedRow(2);
    // This is a reference into the document's parameters, so the assignments below take effect
    // without a setter.
    auto& stack = p.doc->GetParam().GetStackedUnits();
    stack.m_bEnabled = 1;
    stack.m_nMode = 2;
    // Channel 0 becomes the stacking's trigger channel. It sits in row 0, which is why button 0 is
    // the exception in the picture checks below.
    stack.m_nSyncChannel = 0;
    for (auto [id, on] : p.trigger.MenuItemStates())
        EXPECT_EQ(on, id == kCmdRowColor || id == kCmdTriggerProperty) << id;
    p.trigger.Render();
    // Every row but the stacking's trigger channel shows the not-available picture (a circle: ink on row 0).
    QImage ti = p.trigger.Render();
    EXPECT_FALSE(InkOnRow(ti, p.trigger.Buttons()[0], 0));
    EXPECT_TRUE(InkOnRow(ti, p.trigger.Buttons()[1], 0));
}

TEST(ButtonEnableView, CompressionGreysTheHeaderAndWarnsOnAClick)
{
    Panes p;
    p.AddChannels(4);
    p.Attach();
    p.doc->GetParam().SetCompression(1);
    p.doc->GetParam().SetCompressionType(1);
    std::vector<plat::MessageBoxRequest> boxes;
    plat::MessageBoxHandler previous =
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) { boxes.push_back(r); return plat::IDOK; });
    // With the row already selected, a click would normally step the filter condition, so the
    // warning is tested on the path that would change something.
    p.doc->SetSelectedRow(1);
    p.filter.ClickAt(10, p.ButtonY(1));
    // The handler refers to the local list of boxes, so the previous one is put back before the
    // first ASSERT, which may leave the function.
    plat::SetMessageBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "You have selected the Compression Mode. \nThe Signal Filter Setup is not available under this mode.");
    EXPECT_EQ(boxes[0].caption, "Vexora Logic Analyzer");
    EXPECT_EQ(boxes[0].flags, plat::MB_ICONWARNING);
    EXPECT_EQ(p.doc->GetParam().GetFilterCondition(1), 0);

    QImage img = p.filter.Render();
    // Header text in grey: some pixel of the band is RGB(125, 125, 125) and none is black.
    bool grey = false, black = false;
    // The scan stops at row 27, above the first button. The buttons draw black ink of their own,
    // as the last check expects, and would spoil the test for black.
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            grey = grey || c == 0x7D7D7D;
            black = black || c == 0;
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
    EXPECT_TRUE(InkOnRow(img, p.filter.Buttons()[0], 0));  // not available
}

TEST(ButtonPanes, ArrowKeysMoveTheSelectionAndBarKeysGoToTheFrame)
{
    Panes p;
    p.AddChannels(4);
    // Row 2 is hidden, so Down from row 1 has to land on row 3 and Up has to come back to row 1.
    p.doc->GetViewItem(2)->SetShown(0);
    std::vector<int> keys;
    ButtonPaneServices services;
    services.frameKey = [&](int k) { keys.push_back(k); };
    // The services are passed along with the document, so this test calls SetDocument itself
    // instead of Attach.
    p.trigger.SetDocument(p.doc.get(), services);
    p.doc->SetSelectedRow(1);
    p.trigger.HandleKey(Qt::Key_Down);
    EXPECT_EQ(p.doc->GetSelectedRow(), 3);
    p.trigger.HandleKey(Qt::Key_Up);
    EXPECT_EQ(p.doc->GetSelectedRow(), 1);
    p.trigger.HandleKey(Qt::Key_A);
    p.trigger.HandleKey(Qt::Key_Left);
    p.trigger.HandleKey(Qt::Key_Z);
    // A and Left reach the frame in the order pressed, while Z is not passed on. The Up and Down
    // presses are missing from the list too, because the pane handles them itself.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_A, Qt::Key_Left}));
}

TEST(ButtonPanes, TheBusItemKeepsAllDontCareApartFromAPatternOfOnes)
{
    Panes p;
    // Real bus items this time, so what the panes store in them can be read back.
    SetDocBusFactory([](CVelmoraDoc&, uint32_t length, int32_t id) -> std::unique_ptr<IDocBus> {
        return std::make_unique<CBusDataItem>(nullptr, static_cast<int32_t>(length), id);
    });
    // 64 members fill all bits of the 64-bit trigger value. The document has 8 channels, so each
    // is used by eight member rows.
    std::vector<int> channels(64);
    for (int i = 0; i < 64; ++i)
        channels[i] = i % 8;
    const int bus = p.AddBus(channels);
    p.doc->SetCurrentRow(0);
    p.Attach();
    const int32_t id = p.doc->GetViewItem(bus)->GetId();
    // The cast gives access to the kind and filter getters that IDocBus lacks. The document still
    // owns the item.
    auto* item = dynamic_cast<CBusDataItem*>(p.doc->GetBusById(id));
    ASSERT_NE(item, nullptr);

    struct Case {
        int condition;  // of every member
        CBusDataItem::TriggerKind kind;
        uint64_t value;
        const char* text;  // what the bus button shows, "" for the dotted cross
    } cases[] = {
        {1, CBusDataItem::kTriggerPattern, ~0ull, "0XFFFFFFFFFFFFFFFF"},
        {0, CBusDataItem::kTriggerAllDontCare, ~0ull, ""},
        {3, CBusDataItem::kTriggerMixed, ~1ull, ""},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 64; ++i)
            p.doc->GetViewItem(bus + 1 + i)->SetTriggerCondition(c.condition);
        p.trigger.Render();
        EXPECT_EQ(item->GetTriggerKind(), c.kind) << c.condition;
        EXPECT_EQ(item->GetTriggerValue(), c.value) << c.condition;
        EXPECT_EQ(BusTriggerText(p.trigger.GetBusTrigger(id)), c.text) << c.condition;
    }

    // The filter pane stores its mode and value in the bus item as well: all don't care first.
    p.filter.Render();
    EXPECT_EQ(item->GetFilterMode(), 1);
    EXPECT_EQ(item->GetFilterValue(), -1);
    // The first three members keep channels 0 to 2 and the others move to 8 + i, which is 11 to
    // 71. The channel count is then raised to 72 to cover the highest one.
    for (int i = 0; i < 64; ++i)
        p.doc->GetViewItem(bus + 1 + i)->SetChannel(i < 3 ? i : 8 + i);
    p.doc->SetChannelCount(72);
    p.filter.Render();
    EXPECT_EQ(item->GetFilterMode(), 2) << "members the filter cannot describe make it mixed";
    // The value is -1 for all don't care and for mixed alike, so the mode is what tells them
    // apart.
    EXPECT_EQ(item->GetFilterValue(), -1);
}

TEST(ButtonPanes, MenusCarryTheirDialogIcons)
{
    Panes p;
    p.AddChannels(4);
    p.Attach();
    p.doc->SetSelectedRow(1);
    // Gives a null image for a missing icon and otherwise converts to one fixed format, so that
    // the later comparison depends on the pixels alone.
    auto picture = [](const QIcon& icon) {
        return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    struct Case {
        CButtonPaneBase* pane;
        std::map<std::string, unsigned> icons;  // item text, icon resource
    };
    // The keys are the exact English item texts, including the ampersand and the space before the
    // dots.
    const Case cases[] = {{&p.filter, {{"&Signal Filter...", 315}}},
                          {&p.trigger,
                           {{"Bus Trigger Setup ...", 312}, {"Channel Trigger Setup ...", 327}, {"Trigger Property ...", 323}}}};
    for (const Case& c : cases) {
        QMenu menu;
        c.pane->FillMenu(menu);
        size_t withIcon = 0;
        for (QAction* a : menu.actions()) {
            if (a->isSeparator())
                continue;
            SCOPED_TRACE(a->text().toStdString());
            const auto it = c.icons.find(a->text().toStdString());
            if (it == c.icons.end()) {
                // An item that is not listed must have no icon, so an icon on the wrong entry is
                // noticed as well.
                EXPECT_TRUE(a->icon().isNull());
                continue;
            }
            ++withIcon;
            const QImage want = picture(LoadMenuIcon(it->second));
            // Without this check a missing resource and a missing menu icon would both give null
            // images and compare equal.
            ASSERT_FALSE(want.isNull()) << "the program has icon " << it->second;
            EXPECT_EQ(picture(a->icon()), want);
        }
        // Catches a listed item that is absent from the menu or has another text, since the loop
        // would pass over it without comparing anything.
        EXPECT_EQ(withIcon, c.icons.size());
    }
}
