// A waveform view that has redrawn the new capture as soon as it is asked to
// (it answers the display handshake of the decoding).
#pragma once
#include "capture_host.h"
#include "doc_display_events.h"
#include "doc_view.h"
#include "velmora_doc.h"

#include <atomic>

namespace velmora_test {

class HandshakeWaveView : public velmora::CDocView, public velmora::IWaveViewOps {
public:
    explicit HandshakeWaveView(velmora::CVelmoraDoc& doc) : m_doc(doc) {}
    velmora::DocViewKind GetViewKind() const override { return velmora::DocViewKind::WaveView; }
    void OnUpdate(velmora::CDocView*, int, const velmora::CViewHint*) override {}
    void RedrawAfterData() override
    {
        ++redraws;
        m_doc.SetViewEvent(velmora::CDisplayEvents::kWaveDisplay, true);
    }
    void ScrollToPosition(double position, int) override { lastScroll = position; }
    std::atomic<int> redraws{0};
    double lastScroll = -1;

private:
    velmora::CVelmoraDoc& m_doc;
};

} // namespace velmora_test
