// The document's oscilloscope host as the waveform view, the signal tree and
// the button panes read it.
#pragma once
#include "dso_host.h"
#include "wave_sources.h"

namespace velmora {

// Forwards each call to the oscilloscope host and keeps no state of its own, so whoever reads
// through it sees the host's current values. Two names differ from the host's: a channel is shown
// when the host has it enabled, and has data when the host calls it valid.
class CWaveDsoSource : public IWaveDsoHost {
public:
    explicit CWaveDsoSource(decoding::CDsoModuleHost& host) : m_h(host) {}

    bool HasVisibleChannel() const override { return m_h.HasVisibleChannel(); }
    bool IsChannelShown(int i) const override { return m_h.IsChannelEnabled(i); }
    bool IsChannelExpanded(int i) const override { return m_h.IsChannelExpanded(i); }
    // Writes go straight through to the host, so a change made from one pane is what another pane
    // reads next.
    void SetChannelExpanded(int i, bool on) override { m_h.SetChannelExpanded(i, on); }
    int GetChannelHeight(int i) const override { return m_h.GetChannelHeight(i); }
    void SetChannelHeight(int i, int height) override { m_h.SetChannelHeight(i, height); }
    int GetChannelScale(int i) const override { return m_h.GetChannelScale(i); }
    bool HasChannelData(int i) const override { return m_h.IsChannelValid(i); }
    COLORREF GetChannelColor(int i) const override { return m_h.GetChannelColor(i); }
    std::string GetChannelName(int i) const override { return m_h.GetChannelName(i); }
    int GetSample(int channel, int p) const override { return m_h.GetSample(channel, p); }
    int GetRecordLength() const override { return m_h.GetRecordLength(); }
    int GetTriggerIndex() const override { return m_h.GetTriggerIndex(); }
    double GetSampleRatio() const override { return m_h.GetSampleRatio(); }
    int GetStackingDelayPs() const override { return m_h.GetStackingDelayPs(); }

private:
    // Borrowed, not owned: the host must live longer than this adapter.
    decoding::CDsoModuleHost& m_h;
};

} // namespace velmora
