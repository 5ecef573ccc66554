// Main-frame services the waveform view keeps in step with it: the packet
// list, the memory analyzer, the contrast partner, the zoom read-out and the
// statistics. Every call does nothing by default, so a view without a main
// frame (or a test with a recording fake) works the same way.
#pragma once

namespace velmora {

class CVelmoraDoc;

class IWaveMainServices {
public:
    virtual ~IWaveMainServices() = default;
    // The packet list: shown and following the waveform, then moved to a position.
    virtual bool IsPacketListFollowing() const { return false; }
    virtual void PacketListSyncToPosition(double /*position*/) {}
    virtual void PacketListUpdateScrollBar() {}
    // The memory analyzer: shown, the bar it follows, moved to a bar's position.
    virtual bool IsMemoryAnalyzerVisible() const { return false; }
    virtual void MemoryAnalyzerValidateTrackedBar() {}
    virtual bool MemoryAnalyzerIsTrackedBar(int /*bar*/) const { return false; }
    virtual void MemoryAnalyzerGoToPosition(double /*position*/) {}
    // The contrast partner's wave view takes this document's position.
    virtual void SyncContrastPartner(CVelmoraDoc* /*doc*/) {}
    // The zoom read-out of the toolbar and the statistics window.
    virtual void UpdateZoomText() {}
    virtual void UpdateStatistics(CVelmoraDoc* /*doc*/) {}
    // The application's "show Ds to Dp" flag that Show all Data honours.
    virtual bool IsRangeDisplay() const { return false; }
    virtual void SetRangeDisplay(bool /*on*/) {}
    // The Select Bar dialog over the document's bars that are not automatic: the chosen bar,
    // -1 for none or Cancel.
    virtual int RunSelectBarDialog(CVelmoraDoc* /*doc*/) { return -1; }
};

}  // namespace velmora
