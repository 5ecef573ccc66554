// The layout check over Ostrana's windows in each of its five languages and three modes: the
// main window with the mode's control panel, the mode's trace window, and every other panel of
// the program loaded as its command loads it. Each shows its whole texts, no two of its
// controls overlap unless listed below, and at their default places no window covers another.
#include "exit_question.h"
#include "spine_fixture.h"

#include "layout_check.h"
#include "other_panels.h"
#include "modal_answer.h"
#include "ostrana/affich_defaut.h"
#include "ostrana/aide.h"
#include "ostrana/config_net.h"
#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/echelle_vert.h"
#include "ostrana/excel.h"
#include "ostrana/impression.h"
#include "ostrana/langue.h"
#include "ostrana/majsoft.h"
#include "ostrana/menu_scope.h"
#include "ostrana/mesures.h"
#include "ostrana/config_scope.h"
#include "ostrana/sources_xy.h"
#include "ostrana/trace.h"
#include "ostrana/scope_tools.h"
#include "ostrana/selection.h"
#include "ostrana/trace_fft.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_xy.h"
#include "ostrana/wifi.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_net.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

// Where a control lies on its panel, in the panel's coordinates.
QRect ControlRect(int panel, int control)
{
    int top = 0, left = 0, height = 0, width = 0;
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_TOP, top);
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_LEFT, left);
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_HEIGHT, height);
    cvi::GetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, width);
    return QRect(left, top, width, height);
}

// Controls that lie on one another by design, and controls whose edges the layout puts past their
// window's. Every entry gives its reason.
const velmora_test::LayoutAllowances& OstranaAllowances()
{
    constexpr const char* kOnGraph = "the trace windows' graphs fill their windows; the layout draws the markers, "
                                     "read-outs and buttons on them";
    constexpr const char* kMarkers = "the channel markers sit at their traces' levels: on one another where the "
                                     "levels meet, all at the graph's corner before the first trace";
    static const velmora_test::LayoutAllowances allowed{
        {
            {"*Trace*", "control 43", "*", kOnGraph},  // the scope trace's graph
            {"*Trace*", "control 83", "*", kOnGraph},  // the recorder trace's
            {"*Trace*", "control 31", "*", kOnGraph},  // the FFT trace's
            {"*Trace*", "control 51", "*", kOnGraph},  // the recorder zoom's
            {"*Trace*", "control 85", "*", kOnGraph},  // and its overview
            {"*panel 40 *", "control 40", "*", kOnGraph},  // the scope zoom's graph
            {"*panel 40 *", "control 64", "*", kOnGraph},  // and its overview
            {"*", "[1-4]", "[1-4]", kMarkers},
            {"*", "[1-4]", "control 4[89]", kMarkers},  // the scope cursors' markers at the graph's edge
            {"*", "[1-4]", "control 5[56]", kMarkers},  // the recorder's
            {"*", "T", "*", "the trigger marker lies on the graph and its level label where the trigger is"},
            {"*", "-", "-", "the recorder zoom's level markers sit at their levels, one on another while equal"},
            {"*panel 36 *", "*", "*", "the XY window's markers and cursors lie on its graph where the traces put "
                                      "them; loaded on its own they all sit at its corner"},
            {"*Harmonic Analyser Trace*", "control [67]", "*", "the boxes the layout draws round the read-out table"},
            {"*panel 39 *", "control 58", "*", "the channel pictures the layout sets side by side at the foot"},
            {"*panel 39 *", "control 65", "control 6[34]", "the layout's foot: the time per division 3 px over the "
                                                           "start and end times (zb - 11 over zb)"},
            {"*panel 39 *", "control 65", "control 84", "the same, over the capture number"},
            {"*Oscilloscope Trace*", "control 18", "100*s/div", "the layout's bottom strip: the acquisition mode over "
                                                               "the time base's upper edge"},
            {"*Oscilloscope Trace*", "STOP", "control 10", "the layout's bottom strip: the run state by the corner"},
            {"*Oscilloscope Trace*", "100*s/div", "Zoom", "the layout's bottom strip: 2 px"},
        },
        {
            {"Ostrana*", "class:QToolButton", "the toolbar buttons show their pictures; without the picture files "
                                              "(issue 129's pictures item, another helper's) they show their tips"},
            {"*Oscilloscope Control*", "Meas : *", "the toolbar's reference list gets its width once the toolbar "
                                                   "buttons show their pictures (the same item); without them the "
                                                   "over-full toolbar squeezes it"},
            {"*Trace*", "control 43", "the layout puts the graph 2 px past the window's edges to hide its frame"},
            {"*Trace*", "control 83", "the same, the recorder trace's graph"},
            {"*Trace*", "control 31", "the same, the FFT trace's graph"},
            {"*panel 36 *", "control 10", "the same, the XY graph"},
            {"*Trace*", "control 4[89]", "the cursors' markers at the graph's left edge until the cursors are set"},
            {"*Trace*", "control 5[56]", "the same, the recorder trace's cursors"},
            {"*FFT Trace*", "control 3[6-9]", "the FFT channel markers at the graph's left edge while the cursors are off"},
            {"*panel 39 *", "T", "the trigger marker over the overview's top edge, where the trigger is"},
            {"*Export to EXCEL*", "class:QLineEdit", "the working folder's field scrolls along a path longer than it"},
            {"*panel 12 *", "class:QLineEdit", "the upgrade file's field scrolls along a path longer than it"},
        },
    };
    return allowed;
}

constexpr const char* kLanguageTags[kNombreLangues] = {"en", "fr", "de", "es", "it"};

enum class Mode { scope = 1, recorder = 2, analyser = 3 };

struct LayoutCase {
    int language;
    Mode mode;
};

std::string ModeName(Mode m)
{
    return m == Mode::scope ? "scope" : m == Mode::recorder ? "recorder" : "analyser";
}

// A ring's entry is drawn from 1 px inside the ring's text field and clipped at the field's edge:
// the entry shown needs its width plus that pixel ("No triggering" lost its last "g" where the
// field was exactly as wide as the text).
void ExpectRingsShowTheirEntries(QWidget& window, const std::string& name,
                                 const velmora_test::LayoutAllowances& allowed)
{
    // The allowances' patterns: "*" any characters, "[...]" one of those listed.
    auto like = [](const char* pattern, const QString& text) {
        QString re;
        for (const QChar c : QString::fromUtf8(pattern))
            re += c == QLatin1Char('*') ? QStringLiteral(".*")
                  : c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('-') ? QString(c)
                                                                                            : QRegularExpression::escape(c);
        return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(text).hasMatch();
    };
    for (QComboBox* ring : window.findChildren<QComboBox*>()) {
        if (!ring->isVisibleTo(&window) || ring->isEditable() || ring->currentText().isEmpty())
            continue;
        bool mayBeCut = false;  // a ring whose cut the allowances explain
        for (const velmora_test::ClipAllowance& a : allowed.clips)
            mayBeCut = mayBeCut || (like(a.window, QString::fromStdString(name)) && like(a.control, ring->currentText()));
        if (mayBeCut)
            continue;
        QStyleOptionComboBox opt;
        opt.initFrom(ring);
        opt.currentText = ring->currentText();
        const QRect field = ring->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, ring);
        const int need = 1 + ring->fontMetrics().horizontalAdvance(ring->currentText());
        EXPECT_LE(need, field.width()) << name << ": the ring \"" << ring->currentText().toStdString()
                                       << "\" (" << velmora_test::ControlName(*ring).toStdString() << ") needs " << need
                                       << " px of its text field, has " << field.width();
    }
}

// A window's title shows whole in its title bar: a window manager draws the system menu and the
// minimise, maximise and close buttons beside it, each a square of the title bar's height with a
// few pixels between, and shortens a longer title ("Language" read "Lan... ge" on a window 160 px
// wide). The style's own title bar is not a measure: it packs its buttons tighter than the
// window managers do.
void ExpectTitleFits(QWidget& window, const std::string& name)
{
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    constexpr int kItems = 4, kBetween = 4, kEnds = 8;
    QFont bold = window.font();
    bold.setBold(true);
    const QString title = window.windowTitle();
    const int need = QFontMetrics(bold).horizontalAdvance(title) + kItems * (bar + kBetween) + kEnds;
    EXPECT_LE(need, window.width()) << name << ": the title \"" << title.toStdString() << "\" needs a window "
                                    << need << " px wide beside the title bar's buttons, has " << window.width();
}

// The FFT window as the scope panel's switch opens it, then zoomed (its scroll bar and zoom
// buttons along the foot), then with the cursors on (their read-out column and the peak-search
// buttons); closed again at the end.
void CheckFftWindow(cvi::View& view, const std::string& name, const velmora_test::LayoutAllowances& allowed)
{
    const int scope = FenPrinc[kPanelScope];
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 1);
    const int fft = FenPrinc[kWinTraceFFT];
    EXPECT_GT(fft, 0) << name << ": the FFT window did not open";
    if (fft <= 0)
        return;
    auto check = [&](const std::string& when) {
        view.Sync();
        QApplication::processEvents();
        if (QWidget* w = view.PanelWidget(fft)) {
            velmora_test::ExpectWholeLayout(*w, name + ", " + w->windowTitle().toStdString() + when, allowed);
            ExpectRingsShowTheirEntries(*w, name + when, allowed);
        }
        // The texts at the graph's foot lie on the graph (allowed above) but below its plot
        // area, which would cover them.
        int top = 0, marginTop = 0, plot = 0;
        cvi::GetCtrlAttribute(fft, kFftCtrlGraph, cvi::ATTR_TOP, top);
        cvi::GetGraphAttribute(fft, kFftCtrlGraph, cvi::ATTR_MARGIN_TOP, marginTop);
        cvi::GetGraphAttribute(fft, kFftCtrlGraph, cvi::ATTR_PLOT_AREA_HEIGHT, plot);
        for (int text : {int(kFftCtrlStart), int(kFftCtrlHzDiv)}) {
            int at = 0;
            cvi::GetCtrlAttribute(fft, text, cvi::ATTR_TOP, at);
            EXPECT_GE(at, top + marginTop + plot)
                << name << when << ": control " << text << " lies under the plot area (which ends at "
                << top + marginTop + plot << ")";
        }
    };
    check("");
    // The scope panel with the FFT's rows (their scales and offsets, labelled by unit).
    if (QWidget* main = view.PanelWidget(FenPrinc[kPanelMain]))
        velmora_test::ExpectWholeLayout(*main, name + ", " + main->windowTitle().toStdString(), allowed);
    cvi::OperateCommit(fft, kFftCtrlZoomOn);
    check(" zoomed");
    const auto cursors = data[ModeCurseurs];
    data[ModeCurseurs] = std::uint16_t(cursors | 1);  // the cursors following the reference channel
    AffichageCurseursFFT();
    check(" zoomed, with its cursors");
    data[ModeCurseurs] = cursors;
    cvi::OperateCommit(fft, kFftCtrlZoomOff);
    AffichageCurseursFFT();
    cvi::OperateSetValue(scope, kCtrlFftSwitch, 0);
    view.Sync();
}


class OstranaLayout : public SpineTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    std::string Name(const std::string& window) const
    {
        return "Ostrana " + ModeName(GetParam().mode) + ", " + window + " [" + kLanguageTags[GetParam().language] + "]";
    }

    // The recorder's texts that only a recording shows: a delayed start's date and time on its
    // button, and a fault capture's list with a selected fault's start and end times, with the
    // ten fault numbers along the graph's foot (the capture of faults, not in files).
    void ShowRecorderTexts(int trace, int panel)
    {
        Recorder_Default_Capture = 1;
        constexpr std::uint32_t kLastSecondOf2026 = 1798761599;
        cvi::SetCtrlAttribute(panel, kRecDepartDiffere, cvi::ATTR_LABEL_TEXT, std::string("12/31/2026 - 23:59:59"));
        cvi::SetCtrlAttribute(panel, kRecDepartDiffere, cvi::ATTR_VISIBLE, 1);
        cvi::ClearListCtrl(trace, kTraceRFaultList);
        cvi::InsertListItem(trace, kTraceRFaultList, -1, TexteLigneDefaut(0, kLastSecondOf2026, 9, GetParam().language), 0);
        cvi::SetCtrlVal(trace, kTraceRFaultList, 0);
        AjustTraceR(trace, cvi::EVENT_PANEL_SIZE, nullptr, 0, 0);
        for (int c : {int(kTraceRFaultList), int(kTraceRFaultUp), int(kTraceRFaultDown)})
            cvi::SetCtrlAttribute(trace, c, cvi::ATTR_VISIBLE, 1);
    }

    // The capture as the mode panel's CAPTURE button opens it: the zoom window's information
    // panel with the settings of the moment (their labels too) and the export panel that its
    // button shows; then both closed again.
    void CheckCapture(cvi::View& view)
    {
        const bool scope = GetParam().mode == Mode::scope;
        if (scope)
            cvi::OperateCommit(FenPrinc[kPanelScope], kCtrlCapture);
        else
            cvi::OperateCommit(FenPrinc[kRecorderPanel], kRecCapture);
        const int zoom = FenPrinc[scope ? kWinZoomS : kPanelZoomR];
        const int info = FenPrinc[scope ? kWinZoomInfoS : kPanelZoomInfoR];
        EXPECT_GT(zoom, 0) << Name("the capture window") << " did not open";
        EXPECT_GT(info, 0) << Name("the capture information panel") << " did not open";
        if (info <= 0)
            return;
        view.Sync();
        // Named by their numbers as well, so that the allowances of the zoom windows hold here.
        const int numbers[2] = {scope ? int(kWinZoomS) : int(kPanelZoomR), scope ? int(kWinZoomInfoS) : int(kPanelZoomInfoR)};
        for (int i = 0; i < 2; ++i)
            if (QWidget* w = FenPrinc[numbers[i]] > 0 ? view.PanelWidget(FenPrinc[numbers[i]]) : nullptr)
                velmora_test::ExpectWholeLayout(*w, Name("capture, panel " + std::to_string(numbers[i]) + " \"" +
                                                         w->windowTitle().toStdString() + "\""),
                                                OstranaAllowances());
        if (scope)
            ExpectClearOfTheZoomGraphs(zoom);
        // The capture and its information panel open beside the windows, over none of them.
        ExpectWindowsApart("capture, ");
        cvi::OperateCommit(info, kZiExport);
        const int excel = FenPrinc[kPanelExcel];
        EXPECT_GT(excel, 0) << Name("the export panel") << " did not open";
        view.Sync();
        if (QWidget* w = excel > 0 ? view.PanelWidget(excel) : nullptr)
            velmora_test::ExpectWholeLayout(*w, Name("capture, " + w->windowTitle().toStdString()), OstranaAllowances());
        if (excel > 0) {
            cvi::DiscardPanel(excel);
            FenPrinc[kPanelExcel] = 0;
        }
        if (scope)
            ClosePanelZoomS();
        else
            ClosePanelZoomR();
        view.Sync();
    }

    // The scope zoom window's graphs carry markers and read-outs (allowed above), but the
    // channels' check boxes, the scroll buttons left of the memory graph and the s/div line
    // between the graphs lie clear of both.
    void ExpectClearOfTheZoomGraphs(int zoom)
    {
        auto rect = [zoom](int c) { return ControlRect(zoom, c); };
        const QRect memory = rect(kZsGraphMem), graph = rect(kZsGraphZoom);
        for (int c : {kZsCheck[0], kZsCheck[1], kZsCheck[2], kZsCheck[3], int(kZsCoarseLeft), int(kZsFineLeft)})
            EXPECT_FALSE(rect(c).intersects(memory) || rect(c).intersects(graph))
                << Name("the scope zoom window") << ": control " << c << " lies on a graph";
        EXPECT_FALSE(rect(kZsBdtMem).intersects(graph))
            << Name("the scope zoom window") << ": the s/div line lies under the zoom graph's top by "
            << rect(kZsBdtMem).intersected(graph).height() << " px";
    }

    // The scope trace window with its cursors on, free (every channel's read-outs in its frame),
    // then with the manual and the automatic phase measurement below them; put back after.
    void CheckScopeCursors(cvi::View& view)
    {
        const auto cursors = data[ModeCurseurs];
        const auto free = data[CurseursLibres];
        data[CurseursLibres] = 1;
        const struct {
            int options;
            const char* when;
        } steps[] = {{0x01, "with its cursors"}, {0x01 | 0x02, "with the manual phase"}, {0x01 | 0x08, "with the automatic phase"}};
        for (const auto& step : steps) {
            data[ModeCurseurs] = std::uint16_t(step.options);
            AffichageCurseurs();
            view.Sync();
            QApplication::processEvents();
            if (QWidget* w = FenPrinc[kWinTrace] > 0 ? view.PanelWidget(FenPrinc[kWinTrace]) : nullptr)
                velmora_test::ExpectWholeLayout(*w, Name(w->windowTitle().toStdString() + ", " + step.when),
                                                OstranaAllowances());
        }
        data[ModeCurseurs] = cursors;
        data[CurseursLibres] = free;
        AffichageCurseurs();
        view.Sync();
    }

    // The toolbar's Shortcut Keys panel and the XY window (its sources chosen with OK) open
    // over no other window; each is closed again.
    void CheckHelpAndXYPlaces(cvi::View& view)
    {
        AstuceClavier(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
        view.Sync();
        QApplication::processEvents();
        QWidget* help = FenPrinc[kPanelAstuce] > 0 ? view.PanelWidget(FenPrinc[kPanelAstuce]) : nullptr;
        EXPECT_TRUE(help && help->isVisible()) << Name("the Shortcut Keys panel") << " did not show";
        ExpectWindowsApart("Shortcut Keys, ");
        AstuceClavier(0, 0, cvi::EVENT_COMMIT, nullptr, 0, 0);
        const int scope = FenPrinc[kPanelScope];
        cvi::SetCtrlVal(scope, kCtrlXY, 1);
        cvi::CallCtrlCallback(scope, kCtrlXY, cvi::EVENT_COMMIT);
        if (FenPrinc[kPanelSrcXY] > 0)
            cvi::OperateCommit(FenPrinc[kPanelSrcXY], kSrcOK);
        view.Sync();
        QApplication::processEvents();
        const int xy = FenPrinc[kWinTraceXY];
        EXPECT_GT(xy, 0) << Name("the XY window") << " did not open";
        if (QWidget* w = xy > 0 ? view.PanelWidget(xy) : nullptr)
            velmora_test::ExpectWholeLayout(*w, Name("XY, panel 36 \"" + w->windowTitle().toStdString() + "\""),
                                            OstranaAllowances());
        ExpectWindowsApart("XY, ");
        if (xy > 0) {
            // Its plot area ends inside the window, so that the grid's right border shows.
            int left = 0, width = 0, margin = 0, window = 0;
            cvi::GetCtrlAttribute(xy, kXYGraphe, cvi::ATTR_LEFT, left);
            cvi::GetCtrlAttribute(xy, kXYGraphe, cvi::ATTR_WIDTH, width);
            cvi::GetGraphAttribute(xy, kXYGraphe, cvi::ATTR_MARGIN_RIGHT, margin);
            cvi::GetPanelAttribute(xy, cvi::ATTR_WIDTH, window);
            EXPECT_LT(left + width - margin, window) << Name("the XY window") << ": the grid's right border lies past "
                                                     << "the window's edge";
            // Without the cursors and with them (the graph then right of their read-outs).
            const auto cursors = data[ModeCurseurs];
            for (const bool on : {false, true}) {
                data[ModeCurseurs] = std::uint16_t(on ? cursors | 1 : cursors & ~1);
                AffichageCurseursXY();
                ExpectXYMarkerNumbersWhole(view, xy, on ? ", with its cursors" : ", without cursors");
            }
            data[ModeCurseurs] = cursors;
            AffichageCurseursXY();
        }
        cvi::SetCtrlVal(scope, kCtrlXY, 0);
        cvi::CallCtrlCallback(scope, kCtrlXY, cvi::EVENT_COMMIT);
        view.Sync();
    }

    // The number beside each source marker of the XY window shows whole, once the box's curves
    // have placed the markers: inside its box and the window, clear of its marker, and every
    // pixel of its text seen: drawn over the plot area where it reaches it, in a colour that
    // shows there (a black number's foot was lost on the black plot).
    void ExpectXYMarkerNumbersWhole(cvi::View& view, int xy, const std::string& when)
    {
        QWidget* w = view.PanelWidget(xy);
        ASSERT_NE(w, nullptr);
        auto number = [w](int c) { return w->findChild<QLabel*>(QStringLiteral("control %1").arg(c)); };
        auto shown = [&] {
            view.Sync();
            QApplication::processEvents();
            int n = 0;
            for (int c = kXYLabelX; c < kXYLabelY + 4; ++c)
                n += number(c) && number(c)->isVisible();
            return n == 2;
        };
        for (int i = 0; i < 200 && !shown(); ++i)
            QTest::qWait(20);
        auto rect = [xy](int c) { return ControlRect(xy, c); };
        int checked = 0;
        for (int n = 0; n < 4; ++n)
            for (int axis = 0; axis < 2; ++axis) {
                QLabel* l = number((axis == 0 ? kXYLabelX : kXYLabelY) + n);
                const int marker = (axis == 0 ? kXYMarqueX : kXYMarqueY) + n;
                if (!l || !l->isVisible())
                    continue;
                ++checked;
                // Where the label draws its text: the line placed in its box as aligned, the
                // ink on the line's baseline.
                const QFontMetrics fm(l->font());
                const QRect line = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                                       fm.size(Qt::TextSingleLine, l->text()), l->contentsRect());
                const QRect ink = fm.tightBoundingRect(l->text()).translated(line.left(), line.top() + fm.ascent())
                                      .translated(l->pos());
                const std::string what = Name("the XY window" + when) + ": the number \"" + l->text().toStdString() +
                                         "\" of the " + (axis == 0 ? "X" : "Y") + " marker";
                EXPECT_TRUE(l->geometry().contains(ink)) << what << " is cut by its own box";
                EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(ink)) << what << " is cut at the window's edge";
                EXPECT_FALSE(ink.intersects(rect(marker))) << what << " lies in its marker's box";
                // Its pixels: the window with the number, without it, and the number alone.
                const QImage with = w->grab(l->geometry()).toImage();
                l->hide();
                const QImage without = w->grab(l->geometry()).toImage();
                l->show();
                QImage alone(l->size(), QImage::Format_RGB32);
                alone.fill(Qt::white);
                l->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());  // its text, no background
                int drawn = 0, seen = 0;
                for (int y = 0; y < alone.height(); ++y)
                    for (int x = 0; x < alone.width(); ++x) {
                        drawn += alone.pixel(x, y) != qRgb(255, 255, 255);
                        seen += with.pixel(x, y) != without.pixel(x, y);
                    }
                EXPECT_GE(10 * seen, 9 * drawn) << what << " shows " << seen << " of its " << drawn << " pixels";
            }
        EXPECT_EQ(checked, 2) << Name("the XY window" + when) << ": its two source markers' numbers did not show";
    }

    static std::vector<QWidget*> ShownWindows()
    {
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
                windows.push_back(w);
        return windows;
    }

    // Every shown top-level window: its own layout, then the windows that cover one another.
    void CheckShownWindows(const std::string& when)
    {
        for (QWidget* w : ShownWindows()) {
            velmora_test::ExpectWholeLayout(*w, Name(when + w->windowTitle().toStdString()), OstranaAllowances());
            ExpectRingsShowTheirEntries(*w, Name(when + w->windowTitle().toStdString()), OstranaAllowances());
        }
        ExpectWindowsApart(when);
    }

    // The windows that open while others are up, each pair as a person opens it: the XY window
    // then the FFT window; the measurements then the capture; the capture's export then Recall
    // Setup, which rebuilds the measurements; the recorder's measurements then its capture. None
    // opens over another while the screen has room; "Sheet already exists!" belongs to the export
    // panel that asks it, not to the mode's control panel.
    void CheckWindowPairs(cvi::View& view)
    {
        const bool scope = GetParam().mode == Mode::scope;
        auto sync = [&view] {
            view.Sync();
            QApplication::processEvents();
        };
        if (scope) {
            const int panel = FenPrinc[kPanelScope];
            cvi::SetCtrlVal(panel, kCtrlXY, 1);
            cvi::CallCtrlCallback(panel, kCtrlXY, cvi::EVENT_COMMIT);
            if (FenPrinc[kPanelSrcXY] > 0)
                cvi::OperateCommit(FenPrinc[kPanelSrcXY], kSrcOK);
            cvi::OperateSetValue(panel, kCtrlFftSwitch, 1);
            sync();
            EXPECT_GT(FenPrinc[kWinTraceXY], 0) << Name("the XY window") << " did not open";
            EXPECT_GT(FenPrinc[kWinTraceFFT], 0) << Name("the FFT window") << " did not open";
            ExpectOpenedClear(view, FenPrinc[kWinTraceFFT], "XY, then FFT, ");
            cvi::OperateSetValue(panel, kCtrlFftSwitch, 0);
            cvi::SetCtrlVal(panel, kCtrlXY, 0);
            cvi::CallCtrlCallback(panel, kCtrlXY, cvi::EVENT_COMMIT);
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().MeasAuto);
        } else {
            cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesAuto);
        }
        sync();
        EXPECT_GT(FenPrinc[kPanelMesures], 0) << Name("the measurement window") << " did not open";
        if (scope)
            cvi::OperateCommit(FenPrinc[kPanelScope], kCtrlCapture);
        else
            cvi::OperateCommit(FenPrinc[kRecorderPanel], kRecCapture);
        const int info = FenPrinc[scope ? kWinZoomInfoS : kPanelZoomInfoR];
        EXPECT_GT(info, 0) << Name("the capture information panel") << " did not open";
        sync();
        ExpectOpenedClear(view, FenPrinc[scope ? kWinZoomS : kPanelZoomR], "measurements, then the capture, ");
        ExpectOpenedClear(view, info, "measurements, then the capture, ");
        if (info <= 0)
            return;
        cvi::OperateCommit(info, kZiExport);
        const int excel = FenPrinc[kPanelExcel];
        EXPECT_GT(excel, 0) << Name("the export panel") << " did not open";
        sync();
        ExpectOpenedClear(view, excel, "the capture's export, ");
        if (excel <= 0)
            return;
        if (scope) {
            // Recall Setup with the export panel up: the measurement window is built anew.
            const fs::path setup = dir / "pairs.CFG";
            SauveConfigScope(setup.string());
            auto chooser = velmora_test::AnswerModal<QFileDialog>([&](QFileDialog& d) {
                velmora_test::ChooseFile(d, QString::fromStdString(setup.string()));
                QMetaObject::invokeMethod(&d, "accept");
            });
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().FichierRappelCfg);
            EXPECT_TRUE(chooser.Answered()) << Name("Recall Setup") << ": no file dialog";
            sync();
            EXPECT_GT(FenPrinc[kPanelMesures], 0) << Name("the measurement window") << " is not back after Recall Setup";
            ExpectOpenedClear(view, FenPrinc[kPanelMesures], "Recall Setup with the export open, ");
        } else {
            // An export over a file of the same name asks first; the question belongs to the export
            // panel and shows over it.
            cvi::SetCtrlVal(excel, kExFolder, dir.string());
            cvi::OperateCommit(excel, kExLaunch);
            std::string name;
            cvi::GetCtrlVal(excel, kExFileName, name);
            WriteFile(dir / name, "an older export");
            cvi::SetActivePanel(FenPrinc[kRecorderPanel]);
            QWidget* expected = view.PanelWidget(excel);
            QWidget* owner = nullptr;
            QString text;
            auto question = velmora_test::AnswerModal<QMessageBox>([&](QMessageBox& box) {
                text = box.text();
                owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
                box.buttons().back()->click();  // No: the older file stays
            });
            cvi::OperateCommit(excel, kExExport);
            EXPECT_TRUE(question.Answered()) << Name("the export") << " did not ask before overwriting";
            EXPECT_NE(text.indexOf("Sheet already exists!"), -1) << text.toStdString();
            EXPECT_TRUE(expected && owner == expected)
                << Name("\"Sheet already exists!\"") << " belongs to \""
                << (owner ? owner->windowTitle().toStdString() : std::string("no window")) << "\", not to the export panel";
            EXPECT_EQ(ReadFile(dir / name), "an older export");
        }
        cvi::DiscardPanel(excel);
        FenPrinc[kPanelExcel] = 0;
        if (scope) {
            ClosePanelZoomS();
            cvi::OperateMenu(MenuScope().menuBar, MenuScope().MeasAuto);
        } else {
            ClosePanelZoomR();
            cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesAuto);
        }
        sync();
    }

    // The window of `panel`, just opened, covers no other shown window, unless the screen had
    // no place for it: its frame as a window manager draws it (a title bar above, a border round
    // the rest) clear of the others' frames at no place of the 1600 x 1000 screen.
    void ExpectOpenedClear(cvi::View& view, int panel, const std::string& when)
    {
        QWidget* opened = panel > 0 ? view.PanelWidget(panel) : nullptr;
        if (!opened || !opened->isVisible())
            return;
        auto frame = [](const QRect& g) {
            return g.adjusted(-cvi::kFrameBorder, -cvi::kFrameTitleBar, cvi::kFrameBorder, cvi::kFrameBorder);
        };
        std::vector<QWidget*> others;
        for (QWidget* w : ShownWindows())
            if (w != opened)
                others.push_back(w);
        bool covers = false;
        for (QWidget* w : others)
            covers = covers || opened->frameGeometry().intersects(w->frameGeometry());
        if (!covers)
            return;
        const QRect mine = frame(opened->geometry());
        const QRect screen(0, 0, 1600, 1000);
        QRect free;
        for (int y = 0; free.isNull() && y + mine.height() <= screen.height(); y += 4)
            for (int x = 0; free.isNull() && x + mine.width() <= screen.width(); x += 4) {
                const QRect at(x, y, mine.width(), mine.height());
                bool clear = true;
                for (QWidget* w : others)
                    clear = clear && !at.intersects(frame(w->geometry()));
                if (clear)
                    free = at;
            }
        for (QWidget* w : others) {
            const QRect common = opened->frameGeometry().intersected(w->frameGeometry());
            EXPECT_TRUE(common.isEmpty() || free.isNull())
                << Name(when) << ": the window \"" << opened->windowTitle().toStdString() << "\" opened over the window \""
                << w->windowTitle().toStdString() << "\" by " << common.width() << "x" << common.height()
                << " px where its frame had room at " << free.left() << "," << free.top();
        }
    }

    // No two shown top-level windows cover one another.
    void ExpectWindowsApart(const std::string& when)
    {
        const std::vector<QWidget*> windows = ShownWindows();
        for (size_t i = 0; i < windows.size(); ++i)
            for (size_t j = i + 1; j < windows.size(); ++j) {
                const QRect common = windows[i]->frameGeometry().intersected(windows[j]->frameGeometry());
                EXPECT_TRUE(common.isEmpty())
                    << Name(when) << ": the window \"" << windows[i]->windowTitle().toStdString() << "\" and the window \""
                    << windows[j]->windowTitle().toStdString() << "\" cover one another by " << common.width() << "x"
                    << common.height() << " px at their default places";
            }
    }
};

TEST_P(OstranaLayout, TheModesWindowsAndEveryOtherPanelShowWholeTexts)
{
    const LayoutCase c = GetParam();
    WriteFile(dir / "setup.7up", "1\r\n" + std::to_string(c.language) + "\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Script(":SYST:COMM:SOCK:ADDR?", "127.0.0.1\n\r");
    RemapToBox(sim);
    InstallMenuScope();
    // A screen of 1600 x 1000, where the windows' default places leave each its own room.
    cvi::SetMonitorSize(1000, 1600);
    cvi::View view;
    const int window = c.mode == Mode::scope ? kWinTrace : c.mode == Mode::recorder ? kWinTraceR : kWinTraceA;
    enum { kWaitMain, kWaitWindow, kDone } step = kWaitMain;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = FenPrinc[kPanelMain] > 0 ? view.PanelWidget(FenPrinc[kPanelMain]) : nullptr;
        if (step == kWaitMain && main && main->isVisible() && FenPrinc[kPanelScope] > 0) {
            step = kWaitWindow;
            if (c.mode != Mode::scope)
                cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[int(c.mode)]);
            return;
        }
        if (step != kWaitWindow)
            return;
        QWidget* trace = FenPrinc[window] > 0 ? view.PanelWidget(FenPrinc[window]) : nullptr;
        if ((!trace || !trace->isVisible()) && ++ticks < 20000)
            return;
        step = kDone;
        QTest::qWait(100);
        view.Sync();
        EXPECT_TRUE(trace && trace->isVisible()) << Name("the trace window") << " did not show";
        if (c.mode == Mode::recorder)
            ShowRecorderTexts(FenPrinc[window], FenPrinc[kRecorderPanel]);
        if (c.mode == Mode::scope) {
            // The third channel as a math function: its switch names it "MATH3".
            data[MathActive[2]] = 1;
            MajParametresVoies(FenPrinc[kPanelScope]);
            CheckFftWindow(view, Name("FFT"), OstranaAllowances());
            CheckScopeCursors(view);
            CheckHelpAndXYPlaces(view);
        }
        view.Sync();
        CheckShownWindows("");
        if (c.mode != Mode::analyser)
            CheckCapture(view);
        if (c.mode != Mode::analyser)
            CheckWindowPairs(view);
        // The program's other panels, each loaded as its command loads it and shown on its own.
        ForEachOtherPanel(
            view,
            [&](int resource, int panel) {
                if (resource == kPanelExcel || resource == kPanelWifi || resource == kPanelMAJ ||
                    resource == kPanelPrint || resource == kPanelNet || resource == kPanelEchelleVert) {
                    EXPECT_GT(panel, 0) << Name("panel " + std::to_string(resource)) << " did not load";
                }
                if (panel <= 0)
                    return;
                if (resource == kPanelSrcXY)
                    ChangeLanguePanelSrc_XY(panel);  // its buttons take the scope panel's channel names
                if (resource == kPanelWifi)
                    ChangeLanguePanelWifi(panel);  // its titles and buttons are the language's
                if (resource == kPanelEchelleVert) {
                    std::string cancel;
                    cvi::GetCtrlAttribute(panel, kEchelleVertCancel, cvi::ATTR_LABEL_TEXT, cancel);
                    EXPECT_EQ(cancel, Texte(BoutonAnnuler)) << Name("the vertical-unit panel") << ": its Cancel button";
                }
            },
            [&](QWidget& w, int resource) {
                velmora_test::ExpectWholeLayout(
                    w, Name("panel " + std::to_string(resource) + " \"" + w.windowTitle().toStdString() + "\""),
                    OstranaAllowances());
            });
        spine_test::AnswerExitQuestion();
        main->close();
    });
    watch.start();
    const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
    EXPECT_EQ(OstranaMain(3, argv), 0);
    watch.stop();
    EXPECT_EQ(step, kDone);
}

std::vector<LayoutCase> AllCases()
{
    std::vector<LayoutCase> cases;
    for (int language = 0; language < kNombreLangues; ++language)
        for (Mode m : {Mode::scope, Mode::recorder, Mode::analyser})
            cases.push_back({language, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndMode, OstranaLayout, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(kLanguageTags[info.param.language]) + "_" + ModeName(info.param.mode);
                         });

// The first run on the selection road, in each language: the language panel, then the selection
// panel with the new-instrument panel over it, which opens its help document at once. The
// document's message opens over the new-instrument panel (it belongs to it) and keeps the input;
// both panels show their whole texts. A person who then cancels the new instrument and exits
// (as one could while the message lay under the panel) and confirms the message ends the
// program: its loop does not start on after an Exit asked on the way to it.
class OstranaFirstRun : public SpineTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(udp.Start());
        RemapToBox(sim);
        // Discovery and ping on loopback only.
        fs::create_directories(dir / "config" / "Ostrana");
        WriteFile(dir / "config" / "Ostrana" / "ostrana.ini",
                  "[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=" + std::to_string(udp.Port()) +
                      "\nPingAnswers=127.0.0.1\n");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfig = old != nullptr;
        oldConfig = old ? old : "";
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
        InstallerSelection();
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        cvi::SetPinger(nullptr);
        cvi::SetHostAddressProvider(nullptr);
        SpineTest::TearDown();
    }
    std::string Name(const std::string& window) const
    {
        return "Ostrana first run, " + window + " [" + kLanguageTags[GetParam()] + "]";
    }

    ostranasim::COstranaSim sim;
    ostranasim::CDiscoveryResponder udp{sim.Instrument()};
    std::string oldConfig;
    bool hadConfig = false;
};

TEST_P(OstranaFirstRun, TheHelpMessageOpensOverItsPanelAndExitEndsTheProgram)
{
    const int language = GetParam();
    cvi::View view;
    bool languageShown = false, messageShown = false, returned = false, heldAfterOk = false;
    QWidget* owner = nullptr;
    QWidget* expectedOwner = nullptr;
    bool messageOnTop = false;
    QString message;
    // The person picks the language on the first panel.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int p = FenPrinc[kPanelLangue];
        QWidget* w = p > 0 ? view.PanelWidget(p) : nullptr;
        if (languageShown || !w || !w->isVisible())
            return;
        languageShown = true;
        velmora_test::ExpectWholeLayout(*w, Name("the language panel"), OstranaAllowances());
        ExpectTitleFits(*w, Name("the language panel"));
        cvi::OperateCommit(p, kLangueEnglish + language);
    });
    watch.start();
    velmora_test::AnswerModal<QMessageBox>([&](QMessageBox& box) {
        messageShown = true;
        message = box.text();
        view.Sync();
        QApplication::processEvents();
        owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
        const int added = FenPrinc[PANEL_NOUVEAU], selection = FenPrinc[PANEL_SELECTION];
        expectedOwner = added > 0 ? view.PanelWidget(added) : nullptr;
        messageOnTop = QApplication::activeModalWidget() == &box;
        for (int panel : {selection, added})
            if (QWidget* w = panel > 0 ? view.PanelWidget(panel) : nullptr) {
                velmora_test::ExpectWholeLayout(*w, Name("panel \"" + w->windowTitle().toStdString() + "\""),
                                                OstranaAllowances());
                ExpectTitleFits(*w, Name("panel \"" + w->windowTitle().toStdString() + "\""));
            }
        // Cancel on the new-instrument panel, Exit on the selection panel, then OK.
        if (added > 0)
            cvi::OperateCommit(added, nouv::ANNULER);
        if (selection > 0)
            cvi::OperateCommit(selection, sel::QUITTER);
        // Bound to the test's own timer: it ends with the test, never firing into the next one.
        QTimer::singleShot(3000, &watch, [&] {
            if (!returned) {
                heldAfterOk = true;
                cvi::QuitUserInterface(0);
            }
        });
        box.buttons().front()->click();
    });
    EXPECT_EQ(Run({}), 0);
    returned = true;
    watch.stop();
    EXPECT_TRUE(languageShown);
    ASSERT_TRUE(messageShown) << "no message about the help document";
    EXPECT_NE(message.indexOf("FirstConnect_"), -1) << message.toStdString();
    EXPECT_TRUE(expectedOwner && owner == expectedOwner)
        << Name("the help message") << " does not belong to the new-instrument panel";
    EXPECT_TRUE(messageOnTop) << Name("the help message") << " is not the window that takes the input";
    EXPECT_FALSE(heldAfterOk) << "the program went on without a window after Exit";
    EXPECT_EQ(LangueAppli, language);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, OstranaFirstRun, ::testing::Range(0, kNombreLangues),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kLanguageTags[info.param]); });

}  // namespace
