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

    NewButton(p, kZsCoarseLeft, "<<", 4, 2, "ControleZoomS");
    NewButton(p, kZsFineLeft, "<", 36, 2, "ControleZoomS");
    NewButton(p, kZsCoarseRight, ">>", 4, 362, "ControleZoomS");
    NewButton(p, kZsFineRight, ">", 36, 362, "ControleZoomS");
    NewButton(p, kZsZoomIn, "+", 0, 387, "ControleZoomS");
    NewButton(p, kZsZoomOut, "-", 24, 387, "ControleZoomS");
    NewButton(p, kZsWhole, "[ ]", 48, 387, "ControleZoomS");
    for (int k = 0; k < 4; ++k) {
        cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kZsCheck[k], std::to_string(k + 1), 17 * k, 25);
        cvi::InstallCtrlCallback(p, kZsCheck[k], "ControleZoomS");
        NewText(p, kZsInfo[k], 89, 15, 180);
        NewText(p, kZsMemBdt[k], 72, 60, 70);
        NewText(p, kZsMemBdtZoom[k], 430, 5, 80);
        NewText(p, kZsMarkerMem[k], 30, 49, 10, std::to_string(k + 1));
        NewText(p, kZsMarkerZoom[k], 250, 0, 10, std::to_string(k + 1));
        cvi::NewCtrl(p, cvi::CtrlKind::Decoration, kZsGroupFrame[k], "", 145 + 60 * k, 0);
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
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Capture"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 330);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 336);
    cvi::SetPanelAttribute(p, cvi::ATTR_BACK_COLOR, kBack);
    auto indicator = [p](cvi::CtrlKind kind, int c, const std::string& label, int top, int left, int width) {
        cvi::NewCtrl(p, kind, c, label, top, left);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, width);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_INDICATOR, 1);
    };
    NewText(p, 40, 4, 4, 120, TexteAffiche(Texte(itemMenuVert)));
    NewText(p, 7, 22, 4, 70, TexteAffiche(Texte(CtrlLabelSonde)));
    NewText(p, 17, 22, 156, 70, TexteAffiche(Texte(CtrlLabelCouplage)));
    NewText(p, 22, 22, 226, 70, TexteAffiche(Texte(CtrlLabelPosition)));
    // The channel buttons as wide as their "CHn" with the toggle's frame; the columns after them.
    for (int c = 0; c < 4; ++c) {
        const int top = 38 + 40 * c;
        indicator(cvi::CtrlKind::Toggle, kZiVoie + c, "CH" + std::to_string(c + 1), top, 4, 46);
        indicator(cvi::CtrlKind::Numeric, kZiSonde + c, "", top, 52, 50);
        indicator(cvi::CtrlKind::Ring, kZiSensib + c, "", top, 104, 50);
        indicator(cvi::CtrlKind::Ring, kZiCouplage + c, "", top, 156, 50);
        indicator(cvi::CtrlKind::Numeric, kZiPosition + c, "", top, 226, 50);
        indicator(cvi::CtrlKind::Ring, kZiBande + c, "", top, 278, 54);
        NewText(p, kZiMemTexts[c][0], top + 18, 52, 100);
        NewText(p, kZiMemTexts[c][1], top + 18, 156, 170);
        Show(p, kZiMemTexts[c][0], false);
        Show(p, kZiMemTexts[c][1], false);
    }
    NewText(p, 42, 200, 4, 120, TexteAffiche(Texte(itemMenuHoriz)));
    indicator(cvi::CtrlKind::Ring, kZiBaseTemps, "", 216, 4, 80);
    indicator(cvi::CtrlKind::Numeric, kZiHorizontal, "", 216, 90, 80);
    NewText(p, 45, 240, 4, 120, TexteAffiche(Texte(itemMenuDecl)));
    indicator(cvi::CtrlKind::Ring, kZiModeTrig, "", 256, 4, 60);
    indicator(cvi::CtrlKind::Ring, kZiTypeTrig, "", 256, 66, 60);
    NewText(p, 48, 240, 130, 60, TexteAffiche(Texte(CtrlLabelTSrc)));
    indicator(cvi::CtrlKind::Ring, kZiSourceTrig, "", 256, 130, 54);
    // The slopes.
    indicator(cvi::CtrlKind::Toggle, kZiTrigValue1, "", 280, 4, 60);
    indicator(cvi::CtrlKind::Toggle, kZiTrigValue2, "", 280, 66, 60);
    NewText(p, kZiNiveauCaption, 240, 190, 60, TexteAffiche(Texte(CtrlLabelTLvl)));
    indicator(cvi::CtrlKind::Numeric, kZiNiveauTrig, "", 256, 190, 70);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kZiPrint, TexteAffiche(Texte(PanelPrintTitle)), 300, 130);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kZiExport, TexteAffiche(Texte(BoutonExcel)), 300, 232);
    cvi::InstallCtrlCallback(p, kZiPrint, "OptionsZoom");
    cvi::InstallCtrlCallback(p, kZiExport, "OptionsZoom");
}

} // namespace ostrana::zs
