// The program as its main builds it, on a German desktop: the decimal comma applied to the
// whole process (as QApplication applies the desktop's locale) leaves every number the windows
// show with ".".
#include "program_road.h"

#include <optional>
#include <regex>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "auto_save_page.h"
#include "german_locale.h"
#include "main_toolbars.h"
#include "modal_answer.h"
#include "platform/property_sheet.h"
#include "platform/ui_call.h"
#include "top_pane.h"
#include "wave_split_frame.h"

namespace velmora_road {
namespace {

using namespace velmora;

class GermanDesktopRoad : public ProgramRoad {
protected:
    void SetUp() override
    {
        m_locale.emplace();
        m_german = m_locale->Applied();
        ProgramRoad::SetUp();
    }
    void TearDown() override
    {
        ProgramRoad::TearDown();
        m_locale.reset();
    }
    bool m_german = false;

private:
    std::optional<velmora_test::GermanLocale> m_locale;
};

TEST_F(GermanDesktopRoad, CaptureReadOutsShowTheirTimesWithAPoint)
{
    ASSERT_TRUE(m_german) << "no de_DE.UTF-8 locale (deps.sh makes it)";
    ASSERT_TRUE(RunSingle());
    CWaveSplitFrame* wave = WaveWindow();
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->TopPane(), nullptr);
    // The read-outs in time ("Time Display" of the display-mode menu).
    ASSERT_TRUE(Trigger(ID_TIME_DISPLAY));
    plat::WaitPumping([&] { return wave->TopPane()->GetIndexMode() != 0; }, 3000);
    const std::vector<TopPaneReadout> readouts = wave->TopPane()->Readouts();
    const std::regex comma("[0-9],[0-9]"), point("[0-9]\\.[0-9]");
    bool anyPoint = false;
    for (const TopPaneReadout& r : readouts) {
        EXPECT_FALSE(std::regex_search(r.text, comma)) << r.text;
        anyPoint = anyPoint || std::regex_search(r.text, point);
    }
    EXPECT_TRUE(anyPoint) << readouts[0].text << " " << readouts[1].text;
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Customize's Auto Save interval as a person with a German keyboard types it: "12,5" never
// becomes the interval 125; the comma is refused with the range message OK shows, and the
// field keeps "12", selected, so the next digit replaces it.
TEST_F(GermanDesktopRoad, TheAutoSaveIntervalRefusesATypedDecimalCommaWithItsRangeMessage)
{
    ASSERT_TRUE(m_german) << "no de_DE.UTF-8 locale (deps.sh makes it)";
    constexpr unsigned kCustomizeCommand = 32969;
    constexpr int kAutoSavePageIndex = 3;
    std::string afterMark, selected, last;
    size_t boxesAtMark = 0;
    // (Customize's own header and the toolbars' commands do not go into one unit.)
    auto sheet = velmora_test::AnswerModalOf<plat::CPropertySheet>([&](plat::CPropertySheet& s) {
        s.SetActivePage(kAutoSavePageIndex);
        QApplication::processEvents();
        CAoutSave* page = nullptr;
        for (QWidget* w : s.findChildren<QWidget*>())
            page = page ? page : dynamic_cast<CAoutSave*>(w);
        ASSERT_NE(page, nullptr);
        auto* activate = page->findChild<QCheckBox*>(QString::number(CAoutSave::kIdActivate));
        auto* interval = page->findChild<QLineEdit*>(QString::number(CAoutSave::kIdInterval));
        ASSERT_NE(activate, nullptr);
        ASSERT_NE(interval, nullptr);
        if (!activate->isChecked())
            QTest::mouseClick(activate, Qt::LeftButton);
        interval->setFocus();
        interval->selectAll();
        QTest::keyClicks(interval, "12,");
        afterMark = interval->text().toStdString();
        selected = interval->selectedText().toStdString();
        boxesAtMark = Boxes().size();
        QTest::keyClicks(interval, "5");
        last = interval->text().toStdString();
        s.Button(plat::IDCANCEL)->click();
    });
    ASSERT_TRUE(Trigger(kCustomizeCommand));
    ASSERT_TRUE(plat::WaitPumping([&] { return sheet.Answered() && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(afterMark, "12");
    EXPECT_EQ(selected, "12");
    EXPECT_EQ(last, "5");
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxesAtMark, 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Please enter a number between 1~86400 within Buad Rate!");
}

}  // namespace
}  // namespace velmora_road
