// What a benchmark needs to run a capture document's decoding without a unit
// or a window: a capture host without a unit and a waveform view that draws
// nothing.
#pragma once
#include "capture_host.h"
#include "host_stubs.h"
#include "velmora_doc.h"

namespace bench_doc {

class NoUnitHost : public velmora_test::CaptureHostStub {};

class SilentWaveView : public velmora::CDocView {
public:
    velmora::DocViewKind GetViewKind() const override { return velmora::DocViewKind::WaveView; }
    void OnUpdate(velmora::CDocView*, int, const velmora::CViewHint*) override {}
};

} // namespace bench_doc
