// The waveform window's own command logic on a capture document: row moves,
// the update rules of the row and trigger commands, the trigger cycle of the
// Space key, the zoom table and the edge search from the centre.
#pragma once
#include <cstdint>

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// Command ids of the waveform window (menus and accelerators).
enum WaveFrameCommand : unsigned {
    kFrameCmdExpand = 32776,
    kFrameCmdCollapse = 32777,
    kFrameCmdRename = 32778,
    kFrameCmdMoveUp = 32779,
    kFrameCmdMoveDown = 32780,
    kFrameCmdHide = 32781,
    kFrameCmdShowAll = 32782,
    kFrameCmdColor = 32783,
    kFrameCmdGroup = 32774,
    kFrameCmdUngroup = 32775,
    kFrameCmdTrigDontCare = 32811,
    kFrameCmdTrigRising = 32812,
    kFrameCmdTrigFalling = 32813,
    kFrameCmdTrigEither = 32814,
    kFrameCmdTrigHigh = 32815,
    kFrameCmdTrigLow = 32816,
    kFrameCmdTrigReset = 32817,
    kFrameCmdCycleTrigger = 32992,
    kFrameCmdBusTrigger = 32810,
    kFrameCmdChannelTrigger = 32857,
    kFrameCmdBusProperty = 33075,
    kFrameCmdRefreshProtocol = 33089,
    kFrameCmdSpiSetup = 33105,
    kFrameCmdGoToA = 32845,
    kFrameCmdGoToB = 32846,
    kFrameCmdGoToT = 32847,
    kFrameCmdGoToMore = 33069,
    kFrameCmdHome = 32880,
    kFrameCmdEnd = 32881,
    kFrameCmdPageDown = 32882,
    kFrameCmdPageUp = 32883,
    kFrameCmdUp = 32884,
    kFrameCmdDown = 32885,
    kFrameCmdPlaceACentre = 32989,
    kFrameCmdPlaceBCentre = 32990,
    kFrameCmdNextEdge = 32985,
    kFrameCmdPrevEdge = 32984,
    kFrameCmdEscape = 32991,
    kFrameCmdNextFile = 33152,
    kFrameCmdPrevFile = 33151,
    kFrameCmdFind = 32799,
    kFrameCmdFindPulse = 33164,
    kFrameCmdZoomIn = 32801,
    kFrameCmdZoomOut = 32802,
    kFrameCmdPreviousZoom = 32928,
    kFrameCmdZoomList = 32976,
    kFrameCmdShowAllData = 32996,
    kFrameCmdShowAllWave = 33086,
    kFrameCmdDsDpRange = 33085,
    kFrameCmdNormal = 32995,
    kFrameCmdCaptureWindow = 33224,
    kFrameCmdZoomMode = 32994,
    kFrameCmdHand = 33055,
    kFrameCmdHex = 32864,
    kFrameCmdDecimal = 32866,
    kFrameCmdBinary = 32865,
    kFrameCmdAscii = 33103,
    kFrameCmdSigned = 33199,
    kFrameCmdGray = 33219,
    kFrameCmdComplement = 33220,
    kFrameCmdSquare = 32930,
    kFrameCmdSawtooth = 32931,
    kFrameCmdPrint = 57607,
    kFrameCmdPrintDirect = 57608,
    kFrameCmdPrintPreview = 57609,
    kFrameCmdContrastNext = 33160,
    kFrameCmdContrastUp = 33159,
};

namespace waveframe {

// A run, or one of the three search windows, keeps rows from being edited.
bool IsEditLocked(const CVelmoraDoc& doc);

// Enable rules of the row commands for the document's selected row.
bool CanExpand(const CVelmoraDoc& doc);
bool CanCollapse(const CVelmoraDoc& doc);
bool CanHide(const CVelmoraDoc& doc);
bool CanShowAll(const CVelmoraDoc& doc);
bool CanGroup(const CVelmoraDoc& doc);
bool CanUngroup(const CVelmoraDoc& doc);
bool CanMoveUp(const CVelmoraDoc& doc);
bool CanMoveDown(const CVelmoraDoc& doc);
bool CanRename(const CVelmoraDoc& doc);
bool CanColor(const CVelmoraDoc& doc);
// A trigger code command (edge: rising, falling or either), after the trigger module and stacking rules.
bool CanSetTrigger(const CVelmoraDoc& doc, bool edge);

// The row edits; each selects the moved row and tells the views. False when nothing moved.
bool Hide(CVelmoraDoc& doc);
bool ShowAll(CVelmoraDoc& doc);
bool Expand(CVelmoraDoc& doc);
bool Collapse(CVelmoraDoc& doc);
// A free row (channel or bus with its members) past its shown free neighbour; a member within its bus.
bool MoveUp(CVelmoraDoc& doc);
bool MoveDown(CVelmoraDoc& doc);
// The trigger code of the selected row's channel; Reset sets don't care on every channel row.
bool SetTrigger(CVelmoraDoc& doc, int code);
bool ResetTriggers(CVelmoraDoc& doc);
// Space: the next trigger code of the selected channel row (0..5, or 0..2 with the trigger module).
bool CycleTrigger(CVelmoraDoc& doc);

// The zoom scale of an entry of the main frame's zoom list (0..27); false outside the table.
bool ZoomTableScale(int index, double& scale);

// The next (or previous) edge of the selected row from the centre c, inside the record's known part
// and the analysis range; false when there is none.
bool FindEdge(const CVelmoraDoc& doc, double centre, bool next, uint32_t& position);

}  // namespace waveframe
}  // namespace velmora
