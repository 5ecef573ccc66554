// Every field a person types a number into, in every dialog the menus reach, the toolbars and
// every decoder's setup sheet, typed into key by key under a German desktop's locale and
// under C: "12,5", "2.8", a value above any field's maximum and, where a field shows a time
// or a voltage, the value in each unit. Each key goes in as typed ("," as "."), or the field
// shows a word and keeps its text on that key; never does "12,5" become 125 or "120us" 120 s
// without one.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "bus_property_dlg.h"
#include "frame_document.h"
#include "list_split_frame.h"
#include "german_locale.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "modal_answer.h"
#include "number_field_probe.h"
#include "platform/ui_call.h"
#include "swept_commands.h"
#include "tip_list_box.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kBusPropertyCommand = 33075;

// Fields that take any text, a comma too, and hold no number: the window, a part of the
// field's name in the report, and why.
struct TextField {
    const char* window;
    const char* field;
    const char* reason;
};
// An empty window: any window (a docking bar stays in the main window).
const TextField kTextFields[] = {
    {"Channels Setup", "CInPlaceEdit", "a channel's name"},
    {"Color", "\"&HTML:\"", "the colour dialog's colour code (#rrggbb)"},
    {"Add Bar", "\"Bar Name\"", "the bar's name"},
    {"Customize", "CHotKeyEdit", "a key combination, typed as keys"},
    {"", "QLineEdit '1021'", "Find's chain of values, \",\" between them"},
    {"Export Waveform", "'fileNameEdit'", "a file name"},
    {"Export Packet List", "'Ctrl1152'", "a file name"},
    {"Open", "'fileNameEdit'", "a file name"},
    {"Save As", "'fileNameEdit'", "a file name"},
    {"Save As", "'NoteProject'", "the project's note"},
    {"Save As", "'NoteAuthor'", "the project's note"},
    {"Save As", "'NoteTitle'", "the project's note"},
    {"Print", "'filename'", "the output file's name"},
    {"", "i2cmod::CNameEdit", "the I2C sheet's names of addresses"},
};

// Fields the sweep does not reach, and why.
//  - Fields disabled until a choice beside them enables them (the export ranges, the pulse
//    widths' limits, the signal filter's bytes, the trigger voltages and a decoder sheet's
//    fields of another mode): the sweep types as a person does, into what can take the focus;
//    their classes' own tests type into them (the input fields', the dialogs').
//  - The Bus Width Filter dialog's width (sample and time modes): the menu offers it only for a
//    bus shown in a mode this document has not; its own test types into it in both modes.
//  - The Font Size box: a document setting enables it; its class (the row height's) is typed
//    into by the toolbar controls' test.
//  - The DSO module's pages: the module needs a scope; its pages' fields are typed into by the
//    module's own tests, under both locales.
//  - Ostrana's panels: the other program; its own sweep.

// The times and voltages a field shows, with the units it takes.
const QRegularExpression kTimeText(QStringLiteral("^-?[0-9.]+\\s*(ps|ns|us|ms|s)$"), QRegularExpression::CaseInsensitiveOption);
const QRegularExpression kVoltText(QStringLiteral("^-?[0-9.]+\\s*(mV|V)$"));

class NumberFieldSweep : public ProgramRoad, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) {
            m_locale.emplace();
            ASSERT_TRUE(m_locale->Applied()) << "no de_DE.UTF-8 locale (deps.sh makes it)";
        }
        ProgramRoad::SetUp();
    }
    void TearDown() override
    {
        ProgramRoad::TearDown();
        m_locale.reset();
    }

    // A document with one bus of twelve channels, captured once, its read-outs in time.
    int PrepareDocument()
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
        EXPECT_TRUE(RunSingle());
        EXPECT_TRUE(Trigger(ID_TIME_DISPLAY));
        return bus ? RowOfBus(doc->GetDoc(), bus) : -1;
    }

    static bool IsTextField(const std::string& window, const std::string& field)
    {
        for (const TextField& t : kTextFields)
            if ((!t.window[0] || window == t.window) && field.find(t.field) != std::string::npos)
                return true;
        return false;
    }

    // Types the table of texts into every field of the window; the faults go to m_faults.
    void SweepWindow(QWidget& window, const std::string& where)
    {
        for (QWidget* field : velmora_test::TypingFields(window))
            SweepField(field, where);
    }

    void SweepField(QWidget* field, const std::string& where)
    {
        const std::string name = where + ": " + velmora_test::FieldName(field);
        if (IsTextField(where, velmora_test::FieldName(field)))
            return;
        const QString original = velmora_test::ShownTextOf(field);
        ++m_fields;
        std::vector<QString> texts = {QStringLiteral("12,5"), QStringLiteral("2.8"), QStringLiteral("99999999")};
        if (kTimeText.match(original.trimmed()).hasMatch())
            for (const char* unit : {"us", "ms", "ns", "s"})
                texts.push_back(QStringLiteral("120") + QLatin1String(unit));
        if (kVoltText.match(original.trimmed()).hasMatch())
            for (const char* unit : {"mV", "V"})
                texts.push_back(QStringLiteral("200") + QLatin1String(unit));
        for (const QString& typed : texts) {
            const velmora_test::TypedResult r =
                velmora_test::TypeKeyByKey(field, typed, [this] { return Boxes().size(); });
            if (!r.fault.empty()) {
                m_faults.push_back(name + ", typed \"" + typed.toStdString() + "\": " + r.fault);
                continue;
            }
            // A field that took the comma as it is holds no number with a point: a text field.
            if (r.asTyped && r.text.contains(QLatin1Char(',')))
                m_faults.push_back(name + " holds \"" + r.text.toStdString() + "\" with a comma");
        }
        velmora_test::RunClosingModals([field, original] {
            velmora_test::ClearField(field);
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->setText(original);
            else if (auto* inner = field->findChild<QLineEdit*>())
                inner->setText(original);
        });
        plat::HideFieldBalloon(field);
    }

    void ExpectNoFaults()
    {
        EXPECT_GT(m_fields, 0);
        for (const std::string& f : m_faults)
            ADD_FAILURE() << f;
    }

    int m_fields = 0;
    std::vector<std::string> m_faults;

private:
    std::optional<velmora_test::GermanLocale> m_locale;
};

TEST_P(NumberFieldSweep, EveryDialogAndToolbarFieldTakesTheTypedNumberOrRefusesItVisibly)
{
    const int busRow = PrepareDocument();
    ASSERT_GE(busRow, 0);
    // Every toolbar, the hidden ones too (View shows them).
    for (QToolBar* bar : Frame().findChildren<QToolBar*>())
        SweepWindow(*bar, "toolbar " + bar->windowTitle().toStdString());
    EXPECT_GT(m_fields, 0) << "no toolbar box swept";

    for (const SweptCommand& c : kSweptCommands) {
        SCOPED_TRACE(c.what);
        RoadWatchdog watchdog(20000, c.what);
        ASSERT_TRUE(ClickRow(busRow));
        Frame().UpdateCommandStates();
        QAction* a = ActionOf(c.id);
        if (!a || !a->isEnabled())
            continue;  // not offered for this document (the dialog sweep lists which)
        if (c.modal) {
            auto answer = velmora_test::AnswerModal<QWidget>([&](QWidget& w) {
                SweepWindow(w, c.what);
                velmora_test::RunClosingModals([&w] {
                    if (auto* d = qobject_cast<QDialog*>(&w))
                        d->reject();
                    else
                        w.close();
                });
            }, 3000);
            ASSERT_TRUE(Trigger(c.id));
            ASSERT_TRUE(plat::WaitPumping([&] { return !QApplication::activeModalWidget(); }, 5000));
            EXPECT_TRUE(answer.Answered());
        } else {
            const QWidgetList before = QApplication::topLevelWidgets();
            ASSERT_TRUE(Trigger(c.id));
            QApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (before.contains(w) || !w->isVisible() || w == &Frame())
                    continue;
                SweepWindow(*w, c.what);
                w->close();
            }
            // A docking bar of the frame's own.
            SweepWindow(Frame(), std::string(c.what) + " (in the main window)");
        }
        velmora_test::CloseAllModalWindows();
    }
    // The listing window's own fields, and the toolbar boxes with the listing active.
    CListSplitFrame* listing = OpenListing();
    ASSERT_NE(listing, nullptr);
    const int before = m_fields;
    SweepWindow(*listing, "listing window");
    for (QToolBar* bar : Frame().findChildren<QToolBar*>())
        SweepWindow(*bar, "toolbar " + bar->windowTitle().toStdString() + " (listing)");
    EXPECT_GT(m_fields, before);
    ExpectNoFaults();
}

TEST_P(NumberFieldSweep, EveryDecodersSheetTakesTheTypedNumberOrRefusesItVisibly)
{
    const int busRow = PrepareDocument();
    ASSERT_GE(busRow, 0);
    std::set<std::string> swept;
    for (int item = 0; item < kDecoderCount; ++item) {
        SCOPED_TRACE(item);
        RoadWatchdog watchdog(20000, "decoder sheet " + std::to_string(item));
        ASSERT_TRUE(ClickRow(busRow));
        std::string module;
        auto property = velmora_test::AnswerModal<CBusPropertyDlg>([&](CBusPropertyDlg& dlg) {
            dlg.ProtocolRadio()->click();
            ASSERT_EQ(dlg.ModuleList()->count(), kDecoderCount);
            dlg.ModuleList()->setCurrentRow(item);
            QApplication::processEvents();
            module = dlg.ModuleList()->item(item)->text().toStdString();
            ASSERT_TRUE(dlg.SetupButton()->isEnabled()) << module;
            auto sheet = velmora_test::AnswerModal<QDialog>([&](QDialog& s) {
                SweepWindow(s, module + " sheet");
                velmora_test::RunClosingModals([&s] { s.reject(); });
            });
            dlg.SetupButton()->click();
            EXPECT_TRUE(sheet.Answered()) << module;
            dlg.reject();
        });
        ASSERT_TRUE(Trigger(kBusPropertyCommand));
        ASSERT_TRUE(plat::WaitPumping([&] { return property.Answered() && !QApplication::activeModalWidget(); }, 20000));
        swept.insert(module);
    }
    EXPECT_EQ(swept.size(), size_t(kDecoderCount));
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberFieldSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "German" : "C"; });

}  // namespace
}  // namespace velmora_road
