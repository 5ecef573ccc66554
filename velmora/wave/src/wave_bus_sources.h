// The waveform view's bus sources over a capture document's bus items.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>

#include "wave_sources.h"

class CBusDataItem;

namespace velmora {

class CVelmoraDoc;

// Finds the bus items and the gap records of one document for the view; the caller keeps it
// as long as the view.
class CDocWaveBuses : public IWaveBusProvider, public IWaveInsertRecords {
public:
    explicit CDocWaveBuses(const CVelmoraDoc& doc);
    ~CDocWaveBuses() override;

    const IWaveBusData* GetBusById(int id) const override;
    // The document's gap records: start and width on the time axis, start and removed samples.
    int GetInsertCount() const override;
    bool GetInsertRange(int i, int& start, int& width) const override;
    bool GetInsertInfo(int i, int& start, int& gap) const override;
    // The view's sources: these buses and gap records, no scope.
    WaveSources Sources() const;

private:
    class BusData;
    const CVelmoraDoc& m_doc;
    // Views made so far, by bus item (the view calls from the UI thread; the lock keeps it safe anyway).
    mutable std::mutex m_mutex;
    mutable std::unordered_map<const CBusDataItem*, std::unique_ptr<BusData>> m_views;
};

// The bus sources of a document's waveform view (pass Sources() to CWaveView::SetDocument).
std::unique_ptr<CDocWaveBuses> MakeWaveSources(const CVelmoraDoc& doc);

} // namespace velmora
