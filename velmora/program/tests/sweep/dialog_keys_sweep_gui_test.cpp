// Every window the menus open, and every window their buttons open (and the windows the
// buttons of those open), with the focus in each field a person types into, under C and under a
// German desktop's locale: Escape and Enter leave the field as from any other field of the
// window, and in a modal window Escape reaches the window, which cancels. In the windows the
// buttons open, a typed "12,5" goes in as 12.5 or is refused with a word the person sees. The dialogs that no
// command opens (the built-in bus settings) have cases of their own, opened on the program's
// document as their owner would open them.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTest>

#include <cctype>
#include <cxxabi.h>
#include <typeinfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bus_data_item.h"
#include "frame_document.h"
#include "german_locale.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "memory_analyzer_dlg.h"
#include "statistics_dlg.h"
#include "modal_answer.h"
#include "number_field_probe.h"
#include "platform/help_viewer.h"
#include "platform/ui_call.h"
#include "special_bus_dlgs.h"
#include "trigger_module_dlg.h"
#include "trigger_properties_dlg.h"
#include "swept_commands.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;

// Fields whose class keeps a key as its own, and why.
struct KeptKey {
    const char* fieldClass;
    const char* objectName;  // "": any
    Qt::Key key;             // Qt::Key_unknown: every key
    const char* reason;
};
const KeptKey kKeptKeys[] = {
    {"velmora::CModuleFilterEdit", "", Qt::Key_Escape, "Escape empties the module filter, the dialog staying open"},
    {"velmora::CInPlaceEdit", "", Qt::Key_Return, "Enter commits the channel's name"},
    {"velmora::CHotKeyEdit", "", Qt::Key_unknown, "a key combination is typed as its keys"},
    {"QLineEdit", "fileNameEdit", Qt::Key_Return,
     "the toolkit's file dialog takes Enter in its name box as the name chosen"},
};

bool Keeps(const QWidget* field, Qt::Key key)
{
    const std::string cls = field->metaObject()->className();
    for (const KeptKey& k : kKeptKeys)
        if (cls == k.fieldClass && (!k.objectName[0] || field->objectName() == QLatin1String(k.objectName)) &&
            (k.key == Qt::Key_unknown || k.key == key))
            return true;
    return false;
}

// Fields of the windows the buttons open that take any text, a comma too, and hold no number.
struct NestedTextField {
    const char* name;  // the field's object name, or its class
    const char* reason;
};
const NestedTextField kNestedTextFields[] = {
    {"fileNameEdit", "the file dialogs' file name"},
    {"qt_colorname_lineedit", "the colour dialog's colour code (#rrggbb)"},
    {"Ctrl1152", "the packet list export's file name"},
    {"jobBillingLineEdit", "the print properties' billing text"},
    {"velmora::CNameEdit", "the built-in buses' names"},
    {"velmora::CUartNameEdit", "the UART buses' names"},
};

bool IsNestedTextField(const QWidget* field)
{
    for (const NestedTextField& t : kNestedTextFields)
        if (field->objectName() == QLatin1String(t.name) || std::string(field->metaObject()->className()) == t.name)
            return true;
    return false;
}

// Notes a key reaching the field's parent and the window; the window eats it there, so that it
// stays open for the next field.
class KeyWatch : public QObject {
public:
    KeyWatch(QWidget* parentOfField, QWidget* window, Qt::Key key) : m_parent(parentOfField), m_window(window), m_key(key)
    {
        m_parent->installEventFilter(this);
        if (m_window != m_parent)
            m_window->installEventFilter(this);
        qApp->installEventFilter(this);
    }
    ~KeyWatch() override
    {
        qApp->removeEventFilter(this);
        m_parent->removeEventFilter(this);
        m_window->removeEventFilter(this);
    }
    bool reachedParent = false;
    bool reachedWindow = false;
    bool shortcut = false;  // a shortcut of the program took the key (from any field alike)

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->key() == QKeySequence(m_key))
            shortcut = true;
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != m_key || o == qApp)
            return false;
        if (o == m_parent)
            reachedParent = true;
        if (o == m_window) {
            reachedWindow = true;
            return true;
        }
        return false;
    }

private:
    QWidget* m_parent;
    QWidget* m_window;
    Qt::Key m_key;
};

// The window (modal or its own) or docking bar handed to a step, and whether it is modal.
using WindowStep = std::function<void(QWidget& window, bool modal)>;
// Opens a window, runs the step on it and closes it again; false when no window opened.
using Opener = std::function<bool(const WindowStep&)>;

// Shows the page of a tab or stack that holds the widget.
void ShowPageOf(QWidget* w)
{
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            stack->setCurrentWidget(p);
    QApplication::processEvents();
}

// The class of a window as its source names it (a class without a meta-object of its own too).
std::string ClassOf(const QWidget& w)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(w).name();
    std::free(name);
    if (out.rfind("velmora::", 0) == 0)
        out.erase(0, 9);
    return out;
}

// The push buttons of a window itself (not of a window inside it), in the window's order.
std::vector<QPushButton*> ButtonsOf(QWidget& window)
{
    std::vector<QPushButton*> out;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->window() == window.window() && !b->isHidden() && b->isEnabled())
            out.push_back(b);
    return out;
}

std::string ButtonName(const QPushButton* b)
{
    std::string name = b->text().toStdString();
    if (name.empty())
        name = b->objectName().toStdString();
    if (name.empty())
        name = b->metaObject()->className();
    return "\"" + name + "\"";
}

void CloseWindow(QWidget& w)
{
    velmora_test::RunClosingModals([&w] {
        if (auto* d = qobject_cast<QDialog*>(&w))
            d->reject();
        else
            w.close();
    });
}

// Where the sweep meets each dialog class of the program's sources: swept, the command (its
// window, or a window a button of it opens) or the case of its own (a dialog no command opens)
// that shows it; else the road a person takes to it, which this sweep does not walk, and the
// tests that press keys in it there.
struct DialogHome {
    const char* cls;
    const char* home;
    bool swept;
};
const DialogHome kDialogHomes[] = {
    {"COpenExDialog", "Open", true},
    {"CSamplingSetupDlg", "Sampling Setup", true},
    {"CSignalPage", "Channels Setup", true},
    {"CSignalFilterDlg", "Signal Filter Setup", true},
    {"CBusTriggerSheet", "Bus Trigger Setup", true},
    {"CChannelTriggerDlg", "Channel Trigger Setup", true},
    {"CTriggerPropertySheet", "Trigger Property", true},
    {"CTriggerModuleWarningDlg", "Pulse Width Trigger Module", true},
    {"CTriggerModuleDlg", "Trigger Module", true},
    {"CNoiseFilterDlg", "Noise Filter", true},
    {"CBusWidthFilterDlg", "Bus Width Filter", true},
    {"CDataContrastDlg", "Data Contrast", true},
    {"CFindDlg", "Find Data Value", true},
    {"CFindPulseWidthDlg", "Find Pulse Width", true},
    {"CSelectBarDlg", "Go To More", true},
    {"CAddBarDlg", "Add Bar", true},
    {"CDeleteBarDlg", "Delete Bar", true},
    {"CCustomizePropertySheet", "Customize", true},
    {"CColorSheet", "Color Setting", true},
    {"CBusPropertyDlg", "Bus Property", true},
    {"CBusDataColorDlg", "Bus Property", true},
    {"CDsoStackedDlg", "DSO-stacked Settings", true},
    {"CLogicModeDlg", "Logic Mode", true},
    {"CFrequencyModeDlg", "Frequency Mode", true},
    {"CMemoryOptionDlg", "Memory Analyzer", true},
    {"CMergeDlg", "Memory Analyzer", true},
    {"CPacketListSettingDlg", "Bus Packet List", true},
    {"CSynchParamDlg", "Bus Packet List", true},
    {"CPacketExportDlg", "Export Packet List", true},
    {"CChannelSelectDlg", "Statistics Window", true},
    {"CColumnSelectDlg", "Statistics Window", true},
    {"CConditionParamDlg", "Statistics Window", true},
    {"CWarningParamDlg", "Statistics Window", true},
    {"CWaveExportDlg", "Export Waveform", true},
    {"CSaveProjectDialog", "Save As", true},
    {"CParameterDumpDlg", "Debug Parameters", true},
    {"CMemoryDataDlg", "Debug Ram Data", true},
    {"CAboutDlg", "About", true},
    {"CUartSetupDlg", "SPECIAL BUS UART SETUP", true},
    {"CIicSetupDlg", "SPECIAL BUS IIC SETUP", true},
    {"CIicCustomizeDlg", "SPECIAL BUS IIC SETUP", true},
    {"CSpiSetupDlg", "SPECIAL BUS SPI SETUP", true},
    {"CSpiCustomizeDlg", "SPECIAL BUS SPI SETUP", true},
    {"CTriggerPropertiesDlg", "Trigger Properties", true},
    // Roads this sweep does not walk.
    {"CMultiStackDlg", "Multi-stacked Settings, offered with stacked units only", false},
    {"CHardwareConnectDlg", "the start with several units or none", false},
    {"CVersionTipDlg", "the version tip a second after the start", false},
    {"CLoadingIndicatorDlg", "a run's progress window", false},
    {"CRunClockDlg", "a run's clock", false},
    {"CWarningTipDlg", "the warnings of the compression switch and of Sampling Setup", false},
    {"CWarningDlg", "the \"Perfect value\" warnings of OK", false},
    {"CAddChannelDlg", "the channel button pane's Add", false},
    {"CBusFilterDlg", "the bus button pane's filter", false},
    {"CBusTriggerSetupDlg", "the bus trigger page's protocol setup", false},
    {"CSelectChannelDlg", "the navigator's channel choice", false},
    {"CSelectBarPairDlg", "the statistics panel's bar pair", false},
    {"CPinAssignDlg", "Data Contrast's pins, with a second capture open", false},
    {"CPacketOptionDlg", "Export Packet List's columns", false},
    {"CBackgroundColorsDlg", "Customize's background colours", false},
};

// The update tick of the panels' buttons in this sweep.
constexpr int kPanelTickMs = 20;

class DialogKeysSweep : public ProgramRoad, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        if (std::get<1>(GetParam())) {
            m_locale.emplace();
            ASSERT_TRUE(m_locale->Applied()) << "no de_DE.UTF-8 locale (deps.sh makes it)";
        }
        // A Help button opens no browser here: the page asked for is noted.
        m_help = plat::SetHelpBrowser([](const std::string&) { return true; });
        // The panels' buttons follow the run at each tick of their update; a shorter tick.
        m_analyzerTick = std::exchange(CMemoryAnalyzerDlg::s_controlUpdateMs, kPanelTickMs);
        m_statisticsTick = std::exchange(CStatisticsDlg::s_controlUpdateMs, kPanelTickMs);
        ProgramRoad::SetUp();
    }
    void TearDown() override
    {
        ProgramRoad::TearDown();
        CMemoryAnalyzerDlg::s_controlUpdateMs = m_analyzerTick;
        CStatisticsDlg::s_controlUpdateMs = m_statisticsTick;
        plat::SetHelpBrowser(m_help);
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

    // Escape and Enter with the focus in each field of the window.
    void PressKeysInFields(QWidget& window, bool modal, const std::string& where)
    {
        m_met.insert(ClassOf(window));
        for (QWidget* field : velmora_test::TypingFields(window)) {
            const std::string name = where + ": " + velmora_test::FieldName(field);
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
                if (Keeps(field, key))
                    continue;
                if (!window.isVisible())
                    return;  // an earlier key's field ended the window: its own rule
                ShowPageOf(field);
                if (!field->isVisible())
                    continue;  // on a page the window does not show now
                window.activateWindow();
                field->setFocus(Qt::OtherFocusReason);
                const auto inField = [field] {
                    QWidget* f = QApplication::focusWidget();
                    return f && (f == field || field->isAncestorOf(f) ||
                                 (qobject_cast<QComboBox*>(f) && static_cast<QComboBox*>(f)->lineEdit() == field));
                };
                if (!plat::WaitPumping(inField, 1000)) {
                    m_faults.push_back(name + " takes no focus");
                    break;
                }
                QWidget* focus = QApplication::focusWidget();
                ++m_presses;
                KeyWatch watch(focus->parentWidget(), &window, key);
                const std::string keyName = key == Qt::Key_Escape ? "Escape" : "Enter";
                velmora_test::RunClosingModals([focus, key] { QTest::keyClick(focus, key); });
                if (!watch.reachedParent && !watch.reachedWindow && !watch.shortcut)
                    m_faults.push_back(keyName + " stays in " + name);
                else if (modal && key == Qt::Key_Escape && !watch.reachedWindow && window.isVisible())
                    m_faults.push_back("Escape from " + name + " does not reach the window");
                plat::HideFieldBalloon(field);
            }
        }
    }

    // Types "12,5", "2.8" and a number above any field's maximum key by key into each field of a
    // window a button opened (the menus' own windows are typed into by the number-field sweep):
    // each key goes in as typed ("," as "."), or the field shows a word and keeps its text.
    void TypeNumbersInFields(QWidget& window, const std::string& where)
    {
        m_met.insert(ClassOf(window));
        for (QWidget* field : velmora_test::TypingFields(window)) {
            const std::string name = where + ": " + velmora_test::FieldName(field);
            if (IsNestedTextField(field))
                continue;
            ShowPageOf(field);
            const QString original = velmora_test::ShownTextOf(field);
            for (const QString& typed : {QStringLiteral("12,5"), QStringLiteral("2.8"), QStringLiteral("99999999")}) {
                if (!window.isVisible())
                    return;
                ++m_presses;
                const velmora_test::TypedResult r =
                    velmora_test::TypeKeyByKey(field, typed, [this] { return Boxes().size(); });
                if (!r.fault.empty())
                    m_faults.push_back(name + ", typed \"" + typed.toStdString() + "\": " + r.fault);
                else if (r.asTyped && r.text.contains(QLatin1Char(',')))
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
    }

    // What a window is given: the keys, or the numbers (in windows a button opened only).
    void Visit(QWidget& w, bool modal, const std::string& where, bool nested)
    {
        if (!m_typeNumbers)
            PressKeysInFields(w, modal, where);
        else if (nested)
            TypeNumbersInFields(w, where);
        else
            m_met.insert(ClassOf(w));
    }

    // Presses the keys in every field of the windows that `open` shows (a command may show one
    // after the other), then, down to `depth` levels, in every window that a button of them opens.
    void Walk(const Opener& open, const std::string& where, int depth, bool nested = false)
    {
        struct Button {
            int window;  // the how-manieth window the opening showed
            size_t index;
            std::string name;
        };
        std::vector<Button> buttons;
        int shown = 0;
        const bool opened = open([&](QWidget& w, bool modal) {
            const int k = shown++;
            const std::string here = k == 0 ? where : where + ", then \"" + w.windowTitle().toStdString() + "\"";
            Visit(w, modal, here, nested);
            const std::vector<QPushButton*> now = ButtonsOf(w);
            for (size_t i = 0; i < now.size(); ++i)
                buttons.push_back({k, i, here + " > " + ButtonName(now[i])});
        });
        if (!opened || depth == 0)
            return;
        for (const Button& b : buttons) {
            const Opener child = [this, &open, b](const WindowStep& step) {
                bool caught = false;
                bool clicked = false;
                int seen = 0;
                open([&](QWidget& w, bool modal) {
                    if (clicked) {
                        // a window the command shows once the button's window is done (the
                        // module's dialog after its warning's OK)
                        caught = true;
                        step(w, modal);
                        return;
                    }
                    if (seen++ != b.window)
                        return;
                    clicked = true;
                    const std::vector<QPushButton*> now = ButtonsOf(w);
                    if (b.index < now.size())
                        caught = ClickAndCatch(w, now[b.index], step);
                });
                return caught;
            };
            Walk(child, b.name, depth - 1, true);
        }
    }

    // Clicks the button of the window; a window it opens (modal, or a window of its own) is
    // handed to the step while it is open, then closed. False when none opened.
    bool ClickAndCatch(QWidget&, QPushButton* button, const WindowStep& step)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        // (the click returns once the modal windows it opened are closed)
        bool caught = velmora_test::AnswerModalsDuring([button] { button->click(); },
                                                      [&](QWidget& w) { step(w, true); }) > 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || w == &Frame() ||
                (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
                continue;
            caught = true;
            step(*w, w->isModal());
            w->close();
        }
        return caught;
    }

    // The window (or windows and bars) the menu command opens.
    Opener CommandOpener(const SweptCommand& c, int busRow)
    {
        return [this, c, busRow](const WindowStep& step) {
            ClickRow(busRow);
            Frame().UpdateCommandStates();
            QAction* a = ActionOf(c.id);
            if (!a || !a->isEnabled())
                return false;
            bool seen = false;
            if (c.modal) {
                // A command may show a warning first, then its window.
                seen = velmora_test::AnswerModalsDuring([&] { EXPECT_TRUE(Trigger(c.id)); },
                                                        [&](QWidget& w) { step(w, true); }) > 0;
                EXPECT_TRUE(plat::WaitPumping([] { return !QApplication::activeModalWidget(); }, 5000));
                return seen;
            }
            const QWidgetList before = QApplication::topLevelWidgets();
            std::vector<QDockWidget*> hidden;
            for (QDockWidget* d : Frame().findChildren<QDockWidget*>())
                if (!d->isVisible())
                    hidden.push_back(d);
            EXPECT_TRUE(Trigger(c.id));
            // A panel's buttons follow the document at its next ticks.
            plat::WaitPumping([] { return false; }, 3 * kPanelTickMs);
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (before.contains(w) || !w->isVisible() || w == &Frame() ||
                    (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
                    continue;
                seen = true;
                step(*w, false);
                w->close();
            }
            for (QDockWidget* d : hidden) {
                if (!d->isVisible() || !d->widget())
                    continue;
                seen = true;
                step(*d->widget(), false);
                d->hide();
            }
            velmora_test::CloseAllModalWindows();
            ActivateFrame();
            return seen;
        };
    }

    void ExpectNoFaults()
    {
        for (const std::string& f : m_faults)
            ADD_FAILURE() << f;
    }

    std::vector<std::string> m_faults;
    std::set<std::string> m_met;  // the classes of the windows met
    int m_presses = 0;
    bool m_typeNumbers = false;  // the walk types numbers instead of pressing Escape and Enter

private:
    std::optional<velmora_test::GermanLocale> m_locale;
    plat::HelpBrowser m_help;
    int m_analyzerTick = 0, m_statisticsTick = 0;
};

TEST_P(DialogKeysSweep, EscapeAndEnterLeaveEveryFieldOfTheCommandsWindowsAndOfTheWindowsTheirButtonsOpen)
{
    const SweptCommand& c = kSweptCommands[std::get<0>(GetParam())];
    SCOPED_TRACE(c.what);
    const int busRow = PrepareDocument();
    ASSERT_GE(busRow, 0);
    RoadWatchdog watchdog(55000, c.what);
    ClickRow(busRow);
    Frame().UpdateCommandStates();
    QAction* a = ActionOf(c.id);
    if (!a || !a->isEnabled())
        GTEST_SKIP() << c.what << " is not offered for this document (the dialog sweep lists which)";
    Walk(CommandOpener(c, busRow), c.what, 2);
    EXPECT_FALSE(m_met.empty()) << "no window opened";
    for (const DialogHome& h : kDialogHomes) {
        if (h.swept && std::string(h.home) == c.what) {
            EXPECT_TRUE(m_met.count(h.cls)) << h.cls << " did not show";
        }
    }
    std::string met;
    for (const std::string& m : m_met)
        met += " " + m;
    RecordProperty("windows", met);
    std::printf("%s: %d presses in%s\n", c.what, m_presses, met.c_str());
    ExpectNoFaults();
}

// The number rule in every window a button of a command's window opens, under both locales.
TEST_P(DialogKeysSweep, EveryWindowTheButtonsOpenTakesTheTypedNumberOrRefusesItVisibly)
{
    const SweptCommand& c = kSweptCommands[std::get<0>(GetParam())];
    SCOPED_TRACE(c.what);
    const int busRow = PrepareDocument();
    ASSERT_GE(busRow, 0);
    RoadWatchdog watchdog(55000, c.what);
    ClickRow(busRow);
    Frame().UpdateCommandStates();
    QAction* a = ActionOf(c.id);
    if (!a || !a->isEnabled())
        GTEST_SKIP() << c.what << " is not offered for this document (the dialog sweep lists which)";
    m_typeNumbers = true;
    Walk(CommandOpener(c, busRow), c.what, 2);
    ExpectNoFaults();
}

// The dialogs no command of the program opens, made for the active document (their Customize
// dialogs are opened by their buttons).
struct UnopenedDialog {
    const char* what;
    std::function<QDialog*(CVelmoraDoc& doc, QWidget* parent)> make;
};
const UnopenedDialog kUnopenedDialogs[] = {
    {"SPECIAL BUS UART SETUP",
     [](CVelmoraDoc& doc, QWidget* parent) {
         auto* d = new CUartSetupDlg(parent);
         d->SetDocument(&doc);
         return d;
     }},
    {"SPECIAL BUS IIC SETUP",
     [](CVelmoraDoc& doc, QWidget* parent) {
         auto* d = new CIicSetupDlg(parent);
         d->SetDocument(&doc);
         return d;
     }},
    {"Trigger Properties",
     [](CVelmoraDoc& doc, QWidget* parent) -> QDialog* { return new CTriggerPropertiesDlg(&doc, parent); }},
    {"Trigger Module",
     [](CVelmoraDoc& doc, QWidget* parent) {
         auto* d = new CTriggerModuleDlg(parent);
         d->SetDocument(&doc);
         return d;
     }},
    {"SPECIAL BUS SPI SETUP",
     [](CVelmoraDoc& doc, QWidget* parent) {
         auto* d = new CSpiSetupDlg(parent);
         d->SetDocument(&doc);
         return d;
     }},
};

class UnopenedDialogKeys : public DialogKeysSweep {
protected:
    // Opens the dialog as its owner would and walks it and the windows its buttons open.
    void Sweep();
};

TEST_P(UnopenedDialogKeys, EscapeAndEnterLeaveEveryFieldOfTheDialogsNoCommandOpens)
{
    Sweep();
}

// The number rule in them and in the windows their buttons open.
TEST_P(UnopenedDialogKeys, TheDialogsNoCommandOpensTakeTheTypedNumberOrRefuseItVisibly)
{
    m_typeNumbers = true;
    Sweep();
}

void UnopenedDialogKeys::Sweep()
{
    const UnopenedDialog& u = kUnopenedDialogs[std::get<0>(GetParam())];
    SCOPED_TRACE(u.what);
    const int busRow = PrepareDocument();
    ASSERT_GE(busRow, 0);
    RoadWatchdog watchdog(55000, u.what);
    const Opener open = [this, &u](const WindowStep& step) {
        CFrameDocument* doc = ActiveDocument();
        if (!doc)
            return false;
        std::unique_ptr<QDialog> dlg(u.make(doc->GetDoc(), &Frame()));
        bool seen = false;
        auto answer = velmora_test::AnswerModal<QDialog>([&](QDialog& w) {
            seen = true;
            step(w, true);
            if (w.isVisible())
                CloseWindow(w);
        }, 3000);
        dlg->exec();
        return seen;
    };
    Walk(open, u.what, 2, true);
    EXPECT_FALSE(m_met.empty());
    for (const DialogHome& h : kDialogHomes) {
        if (h.swept && std::string(h.home) == u.what) {
            EXPECT_TRUE(m_met.count(h.cls)) << h.cls << " did not show";
        }
    }
    EXPECT_GT(m_presses, 0);
    ExpectNoFaults();
}

// Every dialog class of the program's sources has its place in the table, and each swept one a
// case that shows it.
TEST(DialogHomes, EveryDialogOfTheSourcesIsSweptOrNamesItsRoad)
{
    const char* data = std::getenv("VELMORA_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const std::filesystem::path sources = std::filesystem::path(data).parent_path();  // velmora/
    // Every "class C... : public Base" of the sources' headers, then those whose bases lead to a
    // dialog of the toolkit or to the property sheet.
    std::map<std::string, std::string> baseOf;
    const std::regex declared(R"(^class\s+(C\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".h" || path.find("/src/") == std::string::npos)
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, declared))
                baseOf[m[1]] = m[2];
        }
    }
    const std::set<std::string> dialogBases = {"QDialog", "QFileDialog", "QMessageBox", "plat::CPropertySheet"};
    const std::function<bool(const std::string&, int)> isDialog = [&](const std::string& c, int depth) {
        const auto it = baseOf.find(c);
        if (it == baseOf.end() || depth > 8)
            return false;
        std::string base = it->second;
        if (dialogBases.count(base))
            return true;
        if (base.rfind("velmora::", 0) == 0)
            base.erase(0, 9);
        return isDialog(base, depth + 1);
    };
    std::set<std::string> dialogs;
    for (const auto& [c, base] : baseOf)
        if (isDialog(c, 0))
            dialogs.insert(c);
    EXPECT_GT(dialogs.size(), 40u);
    std::set<std::string> homes;
    for (const SweptCommand& c : kSweptCommands)
        homes.insert(c.what);
    for (const UnopenedDialog& u : kUnopenedDialogs)
        homes.insert(u.what);
    std::set<std::string> listed;
    for (const DialogHome& h : kDialogHomes) {
        listed.insert(h.cls);
        EXPECT_TRUE(dialogs.count(h.cls)) << h.cls << " is no dialog class of the sources";
        if (h.swept) {
            EXPECT_TRUE(homes.count(h.home)) << h.cls << ": no command or case \"" << h.home << "\"";
        }
    }
    for (const std::string& d : dialogs)
        EXPECT_TRUE(listed.count(d)) << d << " has no place in the table: which command opens it?";
}

constexpr int kCommandCount = static_cast<int>(std::size(kSweptCommands));

INSTANTIATE_TEST_SUITE_P(EveryCommand, DialogKeysSweep,
                         ::testing::Combine(::testing::Range(0, kCommandCount), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& i) {
                             std::string name;
                             for (char ch : std::string(kSweptCommands[std::get<0>(i.param)].what))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name + (std::get<1>(i.param) ? "_German" : "_C");
                         });

INSTANTIATE_TEST_SUITE_P(EveryDialog, UnopenedDialogKeys,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kUnopenedDialogs))),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& i) {
                             std::string name;
                             for (char ch : std::string(kUnopenedDialogs[std::get<0>(i.param)].what))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name + (std::get<1>(i.param) ? "_German" : "_C");
                         });

}  // namespace
}  // namespace velmora_road
