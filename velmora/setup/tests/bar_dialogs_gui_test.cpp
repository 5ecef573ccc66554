// Add Bar, Delete Bar and Add Channel on a document of the known model: what
// the boxes offer, what typing and OK do, the messages, and the bars and
// shortcuts they leave.
#include "platform/c_number.h"
#include "time_text.h"
#include "bar_dialogs.h"
#include "color_button.h"
#include "color_presets.h"
#include "doc_dialogs.h"
#include "filter_edit.h"
#include "position_edit.h"
#include "setup_fixture.h"
#include "setup_openers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <set>

using namespace setup_test;

namespace {

// The tests compare message texts whole, so the leading spaces, line breaks and wording of these
// constants are part of what is checked. Changing a message in the dialogs means changing it here
// too.
constexpr const char* kRepeatText = "The Bar-name is repeat,Please reEnter the Bar-name!";
constexpr const char* kIllegalText =
    "    The Bar name has the illegal character!The Bar name\n\nonly can be the  letter,the numeral and under draws "
    "a line!\n";
constexpr const char* kEmptyText = "Please input the data, and the input box can't be empty.";
constexpr const char* kKeyText = "Please input the number from 0 to 9!";
constexpr const char* kNoBarText = "\nNo added bar to delete!";

// The known model with the shortcut registrations recorded.
class ShortcutUnitHost : public UnitHost {
public:
    // Stores the registration twice: the vector keeps order and repeats, so a test can see a
    // shortcut registered twice, while the set answers HasBarAccelerator.
    void AddBarAccelerator(uint32_t id, const std::string& name) override
    {
        registered.emplace_back(id, name);
        commands.insert(id);
    }
    bool HasBarAccelerator(uint32_t id) const override { return commands.count(id) != 0; }
    // Gives a name its place in the list and returns whether it was already there. An unknown name
    // is appended: on an empty list "c" gets position 0 and false, and a second call gets 0 and
    // true.
    bool LookupBarShortcutName(const std::string& name, int& position) override
    {
        const auto found = std::find(names.begin(), names.end(), name);
        // For an unknown name this is the old size of the list, which is the index push_back then
        // gives it. It has to be computed before push_back, which can invalidate the iterator.
        position = static_cast<int>(found - names.begin());
        if (found != names.end())
            return true;
        names.push_back(name);
        return false;
    }
    std::vector<std::string> names;
    std::vector<std::pair<uint32_t, std::string>> registered;
    std::set<uint32_t> commands;
};

// Records the shortcuts that leave with their bars.
class RecordingDialogs : public IDocumentDialogs {
public:
    // Returning false adds no bar, so a bar can come only from the dialogs installed in front of
    // this recorder.
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData&) override { return false; }
    void DeleteBarShortcut(uint32_t id) override { deleted.push_back(id); }
    std::vector<uint32_t> deleted;
};

class BarDialogs : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        // Comes after the base set-up so that the recording host is the one in force when the test
        // body runs.
        SetDocumentHost(&m_shortcuts);
    }
    // Puts a bar straight into the document's list, past the dialog and its name checks. The
    // default id 0 is for tests that do not look at the bar's shortcut.
    void AddUser(const std::string& name, bool automatic = false, uint32_t id = 0)
    {
        auto bar = CBarList::NewBar();
        bar->SetName(name);
        bar->SetAutoBar(automatic);
        bar->m_nCommandId = id;
        m_doc->GetBars().AppendBar(std::move(bar));
    }
    // An Add Bar dialog on the document, as the document opens it.
    std::unique_ptr<CAddBarDlg> OpenAddBar()
    {
        auto dlg = std::make_unique<CAddBarDlg>();
        // The document, position and key are handed over before OnInitDialog, which prepares the
        // boxes from them. The dialog is shown without a modal loop, so the test keeps control and
        // isVisible() can tell whether OK closed it.
        dlg->SetDocument(m_doc.get());
        dlg->SetPositionText("12");
        dlg->SetKeyText("0");
        dlg->OnInitDialog();
        dlg->show();
        return dlg;
    }
    // Types through key events so that the box's own key handling runs; setText would put the text
    // in without them.
    static void Retype(QLineEdit* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }

    ShortcutUnitHost m_shortcuts;
};

} // namespace

TEST_F(BarDialogs, AddBarProposesTheFirstFreeNameItsPresetAndItsShortcut)
{
    auto dlg = OpenAddBar();
    EXPECT_EQ(dlg->NameBox()->text(), "C");
    EXPECT_EQ(dlg->ColorButton()->GetColor(), PresetColor(0));
    EXPECT_EQ(dlg->m_nCommandId, 61656u);
    EXPECT_EQ(dlg->PositionBox()->text(), "12");
    EXPECT_EQ(dlg->KeyBox()->text(), "0");
    EXPECT_EQ(dlg->windowTitle(), "Add Bar");

    AddUser("C");
    AddUser("D");
    dlg = OpenAddBar();
    // With C and D taken, the name, preset and shortcut move on together: E is two places after C,
    // hence preset 2 and id 61656 + 2 = 61658.
    EXPECT_EQ(dlg->NameBox()->text(), "E");
    EXPECT_EQ(dlg->ColorButton()->GetColor(), PresetColor(2));
    EXPECT_EQ(dlg->m_nCommandId, 61658u);

    // every name up to "ZZ" taken: nothing is offered
    for (int n = 0; n < 702; ++n)
        if (!m_doc->GetBars().HasBarName(CBarList::MakeBarName(n)))
            AddUser(CBarList::MakeBarName(n));
    dlg = OpenAddBar();
    EXPECT_EQ(dlg->NameBox()->text(), "");
}

TEST_F(BarDialogs, AddBarRefusesWhatItCannotTake)
{
    auto dlg = OpenAddBar();
    QLineEdit* name = dlg->NameBox();
    // The typing continues after the proposed "C": nine more letters fill the box to ten, and "m"
    // and "n" are dropped.
    QTest::keyClicks(name, "defghijklmn");
    EXPECT_EQ(name->text(), "Cdefghijkl") << "ten characters at most";

    struct Case {
        const char* name;
        const char* position;
        const char* key;
        const char* message; // null: OK ends the dialog
    };
    AddUser("Gate");
    // Each refused row has a single fault, so the message shows which check fired. An empty name
    // counts as an illegal name, whereas an empty position or key gets the message about empty
    // input.
    const Case cases[] = {
        {"bar-1", "12", "0", kIllegalText}, {"a b", "12", "0", kIllegalText}, {"", "12", "0", kIllegalText},
        {"Gate", "12", "0", kRepeatText},   {"bar_2", "", "0", kEmptyText},  {"bar_2", "12", "", kEmptyText},
        {"bar_1", "12", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        dlg = OpenAddBar();
        // setText bypasses the key handling, so the checks made on OK are tested apart from the
        // filters that act while typing.
        dlg->NameBox()->setText(c.name);
        dlg->PositionBox()->setText(c.position);
        dlg->KeyBox()->setText(c.key);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
            EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
        } else {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
            EXPECT_EQ(dlg->GetName(), "bar_1");
        }
    }
}

TEST_F(BarDialogs, KeyBoxTakesOneDigit)
{
    auto dlg = OpenAddBar();
    Retype(dlg->KeyBox(), "7");
    EXPECT_EQ(dlg->KeyBox()->text(), "7");
    EXPECT_TRUE(Boxes().empty());
    // The "1" is accepted, and the "2" raises the message and puts the box back to "0". Exactly
    // one message is expected, so neither clearing the box nor the reset may raise another.
    Retype(dlg->KeyBox(), "12");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kKeyText});
    EXPECT_EQ(dlg->KeyBox()->text(), "0");
    m_boxes.clear();
    Retype(dlg->KeyBox(), "x");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kKeyText});
    EXPECT_EQ(dlg->KeyBox()->text(), "0");
}

TEST_F(BarDialogs, PositionBoxFilterTable)
{
    struct Case {
        const char* text;
        int caret;
        char key; // '\b' is backspace
        bool taken;
    };
    // A row asks whether the key is taken with the caret before character number caret. The rows
    // show that backspace needs some text but not a caret behind it, that a point needs a digit
    // before it and no earlier point, and that a unit letter cannot follow a minus or a space.
    const Case cases[] = {
        {"", 0, '5', true},     {"", 0, '-', true},      {"", 0, '\b', false},   {"", 0, '.', false},
        {"12", 0, 'n', false},  {"12", 0, '-', false},    {"12", 0, '\b', true},  {"12", 2, '-', false},
        {"12", 2, '.', true},   {"12", 2, 'n', true},    {"12", 2, 's', true},   {"12", 2, 'x', false},
        {"12", 2, '+', false},  {"-", 1, '.', false},    {"1.", 2, '.', false},  {"1.", 2, '5', true},
        {"1 ", 2, 'n', false},  {"1.5", 1, '-', false},  {"1n", 2, 's', true},   {"-", 1, '\b', true},
        {"5", 1, 'N', true},    {"5", 1, 'S', true},    {"12", 0, '.', false},  {"-5", 0, '3', true},
        // the unit letters of the times the box shows: us, ms, ns, s
        {"120", 3, 'u', true},  {"120u", 4, 's', true}, {"1.5", 3, 'm', true},  {"1.5", 3, 'M', true},
        {"7", 1, 'U', true},    {"12", 0, 'u', false},  {"-", 1, 'm', false},   {"12", 2, 'k', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.caret) + " " + c.key);
        EXPECT_EQ(CPositionEdit::Accepts(QChar(c.key == '\b' ? 8 : c.key), c.text, c.caret), c.taken);
    }
    // the same through the keyboard
    CPositionEdit box;
    box.show();
    QTest::keyClicks(&box, "-1.5");
    EXPECT_EQ(box.text(), "-1.5");
    QTest::keyClicks(&box, "-x");
    EXPECT_EQ(box.text(), "-1.5");
    QTest::keyClicks(&box, "m");
    EXPECT_EQ(box.text(), "-1.5m");
    QTest::keyClicks(&box, "s");
    EXPECT_EQ(box.text(), "-1.5ms");
    // The filter judges a key by its place, not the resulting text as a whole, so a digit may go
    // in front of the minus even though "5-1.5ms" is no time.
    box.setCursorPosition(0);
    QTest::keyClick(&box, Qt::Key_5);
    EXPECT_EQ(box.text(), "5-1.5ms");
}

// A decimal comma as a German keyboard types it is the position's point, shown as ".".
TEST_F(BarDialogs, PositionBoxTakesATypedDecimalCommaAsThePoint)
{
    CPositionEdit box;
    box.show();
    // The first comma becomes the point; the second is then refused like any second point.
    QTest::keyClicks(&box, "-12,,5n");
    EXPECT_EQ(box.text(), "-12.5n");
}

// A time typed over the box's proposal keeps its unit: "120us" is 120 us, never 120 s.
TEST_F(BarDialogs, PositionBoxKeepsEveryUnitItShows)
{
    for (const char* typed : {"120us", "120ms", "120ns", "120s", "12,5us", "-2.8ms"}) {
        SCOPED_TRACE(typed);
        CPositionEdit box;
        box.show();
        box.setText("-1.8752ms");
        // The first key replaces the whole selection. For "-2.8ms" the minus has to be judged as
        // if the old text were gone, since a minus in front of existing digits is refused.
        box.selectAll();
        QTest::keyClicks(&box, typed);
        EXPECT_EQ(box.text(), QString::fromLatin1(typed).replace(',', '.'));
        double seconds = 0;
        ASSERT_TRUE(CTimeText::TextToTime(box.text().toStdString(), seconds));
        // Works out the expected seconds apart from CTimeText. The two-letter units are tested
        // first because they also end in "s"; a plain "s" falls through to 1.0. "12,5us" gives
        // 12.5 * 1e-6.
        const double expected = plat::AtofC(QString::fromLatin1(typed).replace(',', '.').toLatin1().constData()) *
                                (box.text().endsWith("us") ? 1e-6 : box.text().endsWith("ms") ? 1e-3
                                                                  : box.text().endsWith("ns") ? 1e-9 : 1.0);
        EXPECT_DOUBLE_EQ(seconds, expected);
    }
}

TEST_F(BarDialogs, AddBarCommandAddsTheBarAndRegistersItsShortcut)
{
    RecordingDialogs recorder;
    // The recorder goes in before InstallSetupDialogs so that the set-up dialogs stand in front
    // and pass shortcut deletions on to it. The other way round, the document would ask the
    // recorder, whose RunAddBarDialog just returns false.
    IDocumentDialogs* old = SetDocumentDialogs(&recorder);
    InstallSetupDialogs();
    m_doc->SetHasData(true);
    // Stands in for the modal loop: it receives the dialog, works its controls and returns the
    // result. The reference dynamic_cast throws if the document opens a different dialog.
    SetModalRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CAddBarDlg&>(d);
        dlg.show();
        dlg.NameBox()->setText("c");
        dlg.PositionBox()->setText("300");
        dlg.KeyBox()->setText("4");
        dlg.ColorButton()->SetColor(0x123456);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        return d.result();
    });
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 2);
    ASSERT_TRUE(m_doc->AddUserBar());
    const CBarList& bars = m_doc->GetBars();
    ASSERT_EQ(bars.GetBarCount(), 6);
    // The model starts with five bars, so the added one is at index 5.
    const CBarItem* bar = bars.GetBar(5);
    EXPECT_EQ(bar->GetName(), "c");
    EXPECT_EQ(bar->GetColor(), 0x123456u);
    EXPECT_EQ(bar->GetKey(), 4);
    EXPECT_EQ(bar->m_nCommandId, 61681u) << "a small letter goes through the name list";
    // One entry means the shortcut was registered exactly once, with the same id the bar carries.
    EXPECT_EQ(m_shortcuts.registered, (std::vector<std::pair<uint32_t, std::string>>{{61681, "c"}}));
    EXPECT_TRUE(Boxes().empty());

    // Delete Bar through the document: the bar leaves with its shortcut
    SetModalRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CDeleteBarDlg&>(d);
        EXPECT_EQ(dlg.List()->count(), 1);
        QTest::mouseClick(dlg.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.List()->count(), 0);
        // The dialog ends as rejected, yet the bar is gone and RunDeleteBarDialog still returns
        // true: the deletion takes effect at the Delete button, not on closing.
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(m_doc->RunDeleteBarDialog());
    EXPECT_EQ(bars.GetBarCount(), 5);
    EXPECT_EQ(recorder.deleted, std::vector<uint32_t>{61681u});
    // The set-up dialogs forget the recorder before it goes (they stay installed for later cases).
    SetDocumentDialogs(nullptr);
    InstallSetupDialogs();
    // Restored last, because InstallSetupDialogs changes which dialogs the document uses.
    SetDocumentDialogs(old);
}

TEST_F(BarDialogs, DeleteBarListsTheUserBarsOnly)
{
    // Automatic and user bars alternate so that list rows and bar indexes differ; a dialog that
    // mixed them up would delete the wrong bar.
    AddUser("T1", true);
    AddUser("C", false, 61656);
    AddUser("T2", true);
    AddUser("Gate", false, 61681);
    CDeleteBarDlg dlg;
    dlg.SetDocument(m_doc.get());
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Delete Bar");
    EXPECT_EQ(dlg.DeleteButton()->text(), "Delete");
    EXPECT_EQ(dlg.CloseButton()->text(), "Close");
    ASSERT_EQ(dlg.List()->count(), 2);
    EXPECT_EQ(dlg.List()->item(0)->text(), "C");
    EXPECT_EQ(dlg.List()->item(1)->text(), "Gate");
    EXPECT_EQ(dlg.List()->currentRow(), 0);

    dlg.List()->setCurrentRow(1);
    QTest::mouseClick(dlg.DeleteButton(), Qt::LeftButton);
    // This is the index in the document's bar list, not the row. After the model's five bars come
    // T1 at 5, C at 6, T2 at 7 and Gate at 8.
    EXPECT_EQ(dlg.GetLastDeleted(), 8);
    EXPECT_FALSE(m_doc->GetBars().HasBarName("Gate"));
    ASSERT_EQ(dlg.List()->count(), 1);
    // No row is selected again here: after a deletion the remaining bar must be the current one.
    QTest::mouseClick(dlg.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.List()->count(), 0);
    EXPECT_TRUE(m_doc->GetBars().HasBarName("T1")) << "automatic bars stay";
    EXPECT_TRUE(Boxes().empty());
    QTest::mouseClick(dlg.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNoBarText});
    // Five model bars plus four added less two deleted leave 7; the click on the empty list
    // removed nothing.
    EXPECT_EQ(m_doc->GetBars().GetBarCount(), 7);
}

TEST_F(BarDialogs, AddChannelListsWhatTheModelAndCompressionLeave)
{
    struct Case {
        uint16_t model;
        int channels;
        int compression;
        uint16_t type;
        std::vector<std::string> first; // the first names
        int count;
        const char* last;
    };
    // The known model offers 16 channels though the document has 32. On the other model,
    // compression type 1 drops the last 8 of each 32, so 64 channels leave 48 and end at G7,
    // channel 55. Type 2 leaves the first 16 of 32.
    const Case cases[] = {
        {kKnownModelId, 32, 0, 0, {"A0", "A1"}, 16, "B7"},
        {0x1234, 32, 1, 1, {"A0", "A1"}, 24, "C7"},
        {0x1234, 64, 1, 1, {"A0"}, 48, "G7"},
        {0x1234, 32, 1, 2, {"A0"}, 16, "B7"},
        {0x1234, 32, 0, 0, {"A0"}, 32, "D7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Model, channel count and compression are all set in each round, as the document and host
        // are shared by the rows. The dialog is made afterwards because its list is filled from
        // them.
        m_shortcuts.identity.SetModelId(c.model);
        m_doc->SetChannelCount(c.channels);
        m_doc->GetParam().SetCompression(c.compression);
        m_doc->GetParam().SetCompressionType(c.type);
        CAddChannelDlg dlg;
        dlg.SetDocument(m_doc.get());
        dlg.OnInitDialog();
        QComboBox* list = dlg.ChannelList();
        ASSERT_EQ(list->count(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(list->itemText(static_cast<int>(i)), QString::fromStdString(c.first[i]));
        EXPECT_EQ(list->itemText(list->count() - 1), c.last);
        EXPECT_EQ(list->currentIndex(), 0);
        if (c.compression && c.type == 1) {
            EXPECT_EQ(list->findText("D0"), -1) << "channels 24..31 of a unit are left out";
        }
    }
}

TEST_F(BarDialogs, AddChannelGivesTheChannelItsNameAndColourInTheSignalTree)
{
    m_shortcuts.identity.SetModelId(0x1234);
    m_doc->SetChannelCount(64);
    m_doc->GetParam().SetCompression(0);
    SetModalRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CAddChannelDlg&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Add Channel");
        dlg.ChannelList()->setCurrentIndex(dlg.ChannelList()->findText("F0"));
        dlg.accept();
        return d.result();
    });
    // Start values that differ from the expected results, so a call that returned true without
    // filling them in would fail.
    int channel = -1;
    std::string name;
    uint32_t color = 0;
    ASSERT_TRUE(RunAddChannelDialog(*m_doc, channel, name, color));
    // F is the sixth group of eight, so F0 is channel 5 * 8 + 0 = 40. Its expected colour is that
    // of the channel 32 places lower.
    EXPECT_EQ(channel, 40);
    EXPECT_EQ(name, "F0");
    EXPECT_EQ(color, 0x000080u) << "the colour of channel 8";

    // an empty list takes nothing and stays open
    m_doc->SetChannelCount(0);
    CAddChannelDlg empty;
    empty.SetDocument(m_doc.get());
    empty.OnInitDialog();
    // Shown first, so that isVisible() afterwards proves that accept() did not close the dialog.
    // The name and colour then still hold their values from before any choice.
    empty.show();
    empty.accept();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_EQ(empty.GetName(), "A0");
    EXPECT_EQ(empty.GetColor(), 255u);
}
