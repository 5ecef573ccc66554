// Panels 40 and 15 built in code: the controls by number, their callbacks and looks. The
// layout of panel 40 follows its size (LayoutZS).
#include "zoom_s_internal.h"

#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/langue_textes.h"
#include "platform/cvi_graph.h"
#include "platform/cvi_panel.h"

#include <string>

namespace ostrana::zs {

namespace {

inline constexpr int kBack = 0xE0E0E0;

void NewText(int p, int c, int top, int left, int width = 120, const std::string& text = "")
{
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, c, "", top, left);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 14); // the caption font's whole line
    if (!text.empty())
        cvi::SetCtrlVal(p, c, text);
}

void NewButton(int p, int c, const char* label, int top, int left, const char* callback)
{
    cvi::NewCtrl(p, cvi::CtrlKind::Command, c, label, top, left);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 22);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 20);
    cvi::InstallCtrlCallback(p, c, callback);
}

void Graph(int p, int c, int top, int left, int height, int width, int marginX, int marginY, const char* callback)
{
    cvi::NewGraph(p, c, "", top, left, height, width);
    cvi::SetAxisRange(p, c, cvi::VAL_XAXIS, 0, kZsSamples - 1);
    cvi::SetAxisRange(p, c, cvi::VAL_YAXIS, kZsScreenTop, kZsScreenBottom);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_YREVERSE, 1);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_MARGIN_LEFT, marginX);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_MARGIN_RIGHT, marginX);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_MARGIN_TOP, marginY);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_MARGIN_BOTTOM, marginY);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_PLOT_BGCOLOR, 0x000000);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_GRAPH_BGCOLOR, kBack);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_GRID_COLOR, 0x606060);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_XDIVISIONS, 10);
    cvi::SetGraphAttribute(p, c, cvi::ATTR_YDIVISIONS, 8);
    cvi::InstallCtrlCallback(p, c, callback);
}

// A frame round a group of the cursor read-out column: its four lines of 14 px, 120 px wide
// from 4 px in, within the column's width and the pitch of the groups.
void Enclose(int p, int c)
{
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, kZsCursorWidth);
    cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 58);
}

} // namespace

void BuildZoomS(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Capture"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 456);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 414);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, kBack);
    cvi::InstallPanelCallback(p, "AjustTraceZS");

    Graph(p, kZsGraphMem, 0, 47, 68, 316, 13, 3, "ReglageMemZS");
    cvi::SetGraphAttribute(p, kZsGraphMem, cvi::ATTR_NUM_CURSORS, 1);
    cvi::SetCursorAttribute(p, kZsGraphMem, 1, cvi::ATTR_CROSS_HAIR_STYLE, cvi::VAL_VERTICAL_LINE);
    cvi::SetCursorAttribute(p, kZsGraphMem, 1, cvi::ATTR_CURSOR_COLOR, 0x808080);
    // A light memory graph, so that the black frame over the zoomed part shows.
    cvi::SetGraphAttribute(p, kZsGraphMem, cvi::ATTR_PLOT_BGCOLOR, 0xFFFFFF);
    cvi::SetGraphAttribute(p, kZsGraphMem, cvi::ATTR_GRID_COLOR, 0xC8C8C8);
    Graph(p, kZsGraphZoom, 81, 0, 345, 414, 13, 10, "ReglageZS");

    // Left of the memory graph: the left scroll buttons, narrow, then the channels' check boxes.
    NewButton(p, kZsCoarseLeft, "\u00AB", 4, 0, "ControleZoomS");  // a guillemet: "<<" needs a wider button
    NewButton(p, kZsFineLeft, "<", 36, 0, "ControleZoomS");
    for (int c : {int(kZsCoarseLeft), int(kZsFineLeft)})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 16);
    NewButton(p, kZsCoarseRight, "\u00BB", 4, 362, "ControleZoomS");
    NewButton(p, kZsFineRight, ">", 36, 362, "ControleZoomS");
    NewButton(p, kZsZoomIn, "+", 0, 387, "ControleZoomS");
    NewButton(p, kZsZoomOut, "-", 24, 387, "ControleZoomS");
    NewButton(p, kZsWhole, "[ ]", 48, 387, "ControleZoomS");
    for (int k = 0; k < 4; ++k) {
        // Wide enough for the box and "M".
        cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kZsCheck[k], std::to_string(k + 1), 17 * k, 16);
        cvi::SetCtrlAttribute(p, kZsCheck[k], cvi::ATTR_WIDTH, 31);
        cvi::SetCtrlAttribute(p, kZsCheck[k], cvi::ATTR_HEIGHT, 17);
        cvi::InstallCtrlCallback(p, kZsCheck[k], "ControleZoomS");
        NewText(p, kZsInfo[k], 89, 15, 180);
        NewText(p, kZsMemBdt[k], 72, 60, 70);
        NewText(p, kZsMemBdtZoom[k], 430, 5, 80);
        NewText(p, kZsMarkerMem[k], 30, 49, 10, std::to_string(k + 1));
        NewText(p, kZsMarkerZoom[k], 250, 0, 10, std::to_string(k + 1));
        cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kZsGroupFrame[k], "", 145 + 60 * k, 0);
        Enclose(p, kZsGroupFrame[k]);
        NewText(p, kZsGroupTitle[k], 145 + 60 * k, 4, 60, "CH" + std::to_string(k + 1));
        const char* const y[3] = {"Y1 = ...", "Y2 = ...", "dY = ..."};
        for (int i = 0; i < 3; ++i)
            NewText(p, kZsY[k][i], 159 + 60 * k + 14 * i, 4, 120, y[i]);
        NewText(p, kZsMemDX[k], 385 + 14 * k, 4, 120);
    }
    NewText(p, kZsBdtMem, 72, 157, 100);
    NewText(p, kZsBdtZoom, 430, 162, 90);
    NewText(p, kZsTrigPosMem, 0, 60, 12, "T");
    NewText(p, kZsTrigPosZoom, 77, 5, 16, "T");
    NewText(p, kZsTrigLevelMem, 30, 344, 12, "<"); // the whole "<"
    NewText(p, kZsTrigLevelZoom, 250, 398, 12, "<");
    cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kZsReadoutFrame, "", 83, 0);
    Enclose(p, kZsReadoutFrame);
    NewText(p, kZsX1, 83, 4, 120, "X1 = ");
    NewText(p, kZsX2, 97, 4, 120, "X2 = ");
    NewText(p, kZsDX, 111, 4, 120, "dX = ");
    NewText(p, kZsInvDX, 125, 4, 120, "1/dX = ");
    for (int c : {2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 67, 12,
                  66, 11, 10})
        Show(p, c, false);
    for (int k = 0; k < 4; ++k) {
        Show(p, kZsMemBdt[k], false);
        Show(p, kZsMemBdtZoom[k], false);
    }
}

void BuildInfoZS(int p)
{
    // The labels the mirror copies from the scope panel (the position's and level's unit, the
    // time base's, the trigger mode's and type's names) sit above their controls: every row
    // whose controls carry one leaves a label's height above it. The columns are as wide as
    // the longest texts the scope panel gives them ("MATH3", "50.0mV", the languages' "None").
    constexpr int kLabel = 17, kRow = 24;
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Capture"));
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 414);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, kBack);
    auto indicator = [p](cvi::CtrlKind kind, int c, const std::string& label, int top, int left, int width) {
        cvi::NewCtrl(p, kind, c, label, top, left);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, width);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_INDICATOR, 1);
    };
    enum { kVoieX = 4, kSondeX = 68, kSensibX = 126, kCouplageX = 202, kPositionX = 260, kBandeX = 332 };
    NewText(p, 40, 4, 4, 120, TexteAffiche(Texte(itemMenuVert)));
    NewText(p, 7, 20, kSondeX, 56, TexteAffiche(Texte(CtrlLabelSonde)));
    NewText(p, 17, 20, kCouplageX, 56, TexteAffiche(Texte(CtrlLabelCouplage)));
    NewText(p, 22, 20, kPositionX, 70, TexteAffiche(Texte(CtrlLabelPosition)));
    // A channel's row, its position's unit above it, and under it the recalled trace's time
    // base and file name (shown only for a memory trace) beside the next row's unit.
    constexpr int kFirstRow = 20 + 14 + kLabel + 1, kRowPitch = kRow + kLabel + 1;
    for (int c = 0; c < 4; ++c) {
        const int top = kFirstRow + kRowPitch * c;
        indicator(cvi::CtrlKind::Toggle, kZiVoie + c, "CH" + std::to_string(c + 1), top, kVoieX, 62);
        indicator(cvi::CtrlKind::Numeric, kZiSonde + c, "", top, kSondeX, 56);
        indicator(cvi::CtrlKind::Ring, kZiSensib + c, "", top, kSensibX, 74);
        indicator(cvi::CtrlKind::Ring, kZiCouplage + c, "", top, kCouplageX, 56);
        indicator(cvi::CtrlKind::Numeric, kZiPosition + c, "", top, kPositionX, 70);
        indicator(cvi::CtrlKind::Ring, kZiBande + c, "", top, kBandeX, 78);
        NewText(p, kZiMemTexts[c][0], top + kRow + 1, kSondeX, 70);
        NewText(p, kZiMemTexts[c][1], top + kRow + 1, kSondeX + 72, kPositionX - kSondeX - 74);
        Show(p, kZiMemTexts[c][0], false);
        Show(p, kZiMemTexts[c][1], false);
    }
    const int horizontal = kFirstRow + kRowPitch * 3 + kRow + 8;
    NewText(p, 42, horizontal, 4, 120, TexteAffiche(Texte(itemMenuHoriz)));
    const int timeBase = horizontal + 14 + kLabel + 1;
    indicator(cvi::CtrlKind::Ring, kZiBaseTemps, "", timeBase, 4, 110);
    indicator(cvi::CtrlKind::Numeric, kZiHorizontal, "", timeBase, 120, 80);
    // The trigger: its caption and the level's above the row of labels, then the settings.
    const int trigger = timeBase + kRow + 8;
    NewText(p, 45, trigger, 4, 120, TexteAffiche(Texte(itemMenuDecl)));
    NewText(p, kZiNiveauCaption, trigger, 262, 80, TexteAffiche(Texte(CtrlLabelTLvl)));
    const int settings = trigger + 14 + kLabel + 1;
    indicator(cvi::CtrlKind::Ring, kZiModeTrig, "", settings, 4, 90);
    indicator(cvi::CtrlKind::Ring, kZiTypeTrig, "", settings, 96, 100);
    NewText(p, 48, settings - 15, 198, 62, TexteAffiche(Texte(CtrlLabelTSrc)));  // on the labels' line
    indicator(cvi::CtrlKind::Ring, kZiSourceTrig, "", settings, 198, 62);
    indicator(cvi::CtrlKind::Numeric, kZiNiveauTrig, "", settings, 262, 80);
    // The slopes, then the buttons.
    const int slopes = settings + kRow + 6;
    indicator(cvi::CtrlKind::Toggle, kZiTrigValue1, "", slopes, 4, 100);
    indicator(cvi::CtrlKind::Toggle, kZiTrigValue2, "", slopes, 106, 100);
    const int buttons = slopes + kRow + 8;
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kZiPrint, TexteAffiche(Texte(PanelPrintTitle)), buttons, 170);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kZiExport, TexteAffiche(Texte(BoutonExcel)), buttons, 290);
    for (int c : {int(kZiPrint), int(kZiExport)})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 118);
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, buttons + kRow + 8);
    cvi::InstallCtrlCallback(p, kZiPrint, "OptionsZoom");
    cvi::InstallCtrlCallback(p, kZiExport, "OptionsZoom");
}

} // namespace ostrana::zs
