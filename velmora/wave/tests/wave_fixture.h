// Synthetic documents for the waveform tests: a throw-away profile, channel
// rows with transition lists filled directly, an in-memory bus, oscilloscope
// and inserted-gap records, and the bundled fixed-width font.
#pragma once
#include "platform/painter.h"
#include "platform/profile.h"
#include "temp_profile.h"
#include "velmora_doc.h"
#include "wave_sources.h"

#include <QFontDatabase>
#include <QImage>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wavetest {

// The shared throw-away profile, in a folder named for the waveform tests.
struct TempProfile : ::TempProfile {
    // The leading :: is needed, as the plain name means this struct inside its own scope.
    TempProfile() : ::TempProfile("velmora_wave") {}
};

// Maps the view's face names to the bundled fixed font (once per process).
inline void UseFixedFont()
{
    static bool done = false;
    if (done)
        return;
    // Set before the loading, so a font that fails to load is not tried again on later calls.
    done = true;
    const char* data = std::getenv("VELMORA_TEST_DATA");
    // Without the environment variable the path starts at the working directory:
    // ./tests/data/DejaVuSansMono.ttf.
    const std::string path = std::string(data ? data : ".") + "/tests/data/DejaVuSansMono.ttf";
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // A file that cannot be loaded yields no families. The fixed family name then stands in, which
    // works if the font is installed on the system.
    const std::string family = families.isEmpty() ? "DejaVu Sans Mono" : families.first().toStdString();
    plat::CPainter::SetFaceSubstitute("swiss", family);
}

// One value of the in-memory bus. `kind` is the key into the bus's `kinds` and `radix` maps, and
// an empty `text` means the value has no text of its own.
struct BusValue {
    uint32_t start, length;
    uint64_t value;
    int16_t kind;
    uint32_t color;
    std::string text;
};

// A test fills the public fields and the getters read them back at each call. The getters by index
// do not check bounds, so `i` has to stay from 0 to GetValueCount() - 1.
class FakeBus : public velmora::IWaveBusData {
public:
    std::vector<BusValue> values;
    int channels = 4;
    bool protocol = false;
    std::map<int, std::pair<std::string, int>> kinds;  // caption, bits
    std::map<int, int> radix;
    int GetValueCount() const override { return static_cast<int>(values.size()); }
    uint32_t GetValueStart(int i) const override { return values[i].start; }
    uint32_t GetValueLength(int i) const override { return values[i].length; }
    uint64_t GetValue(int i) const override { return values[i].value; }
    int16_t GetKind(int i) const override { return values[i].kind; }
    uint32_t GetValueColor(int i) const override { return values[i].color; }
    int GetChannelCount() const override { return channels; }
    bool IsValid() const override { return true; }
    bool IsProtocolBus() const override { return protocol; }
    // An unlisted kind returns false and leaves `caption` and `bits` as the caller set them.
    bool GetPacketInfo(int16_t kind, std::string& caption, int& bits) const override
    {
        auto it = kinds.find(kind);
        if (it == kinds.end())
            return false;
        caption = it->second.first;
        bits = it->second.second;
        return true;
    }
    // Only kinds entered in `radix` have a category; for others `r` keeps its old value.
    bool GetCodeCategory(int16_t kind, int& r) const override
    {
        auto it = radix.find(kind);
        if (it == radix.end())
            return false;
        r = it->second;
        return true;
    }
    bool GetValueText(int i, std::string& text) const override
    {
        // The text is written even when the result is false, so the caller's string is then empty.
        text = values[i].text;
        return !text.empty();
    }
};

class FakeBuses : public velmora::IWaveBusProvider {
public:
    // The pointers are borrowed: a test has to keep each bus alive for as long as a view may look
    // it up.
    std::map<int, FakeBus*> byId;
    const velmora::IWaveBusData* GetBusById(int id) const override
    {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
};

// Four oscilloscope channels set through public fields. They start hidden, so a test has to set
// `shown` for each channel it wants drawn.
class FakeDso : public velmora::IWaveDsoHost {
public:
    struct Ch {
        // `data` starts true although `samples` starts empty, so a test that shows a channel has
        // to fill its samples or clear `data`.
        bool shown = false, expanded = true, data = true;
        int height = 80, scale = 1000;
        uint32_t color = 0x00FFFF;
        std::string name;
        std::vector<int> samples;
    };
    Ch ch[4];
    int trigger = 0;
    double ratio = 1;
    bool HasVisibleChannel() const override { return GetVisibleChannelCount() > 0; }
    bool IsChannelShown(int i) const override { return ch[i].shown; }
    bool IsChannelExpanded(int i) const override { return ch[i].expanded; }
    void SetChannelExpanded(int i, bool on) override { ch[i].expanded = on; }
    int GetChannelHeight(int i) const override { return ch[i].height; }
    int GetChannelScale(int i) const override { return ch[i].scale; }
    bool HasChannelData(int i) const override { return ch[i].data; }
    uint32_t GetChannelColor(int i) const override { return ch[i].color; }
    // An unnamed channel gets a name counted from 1: channel 0 becomes DSO_CH1.
    std::string GetChannelName(int i) const override { return ch[i].name.empty() ? "DSO_CH" + std::to_string(i + 1) : ch[i].name; }
    int GetSample(int c, int p) const override { return ch[c].samples[static_cast<size_t>(p)]; }
    // Channel 0 sets the record length for all four. A channel read over that length needs at
    // least as many samples, because GetSample does not check its index.
    int GetRecordLength() const override { return static_cast<int>(ch[0].samples.size()); }
    int GetTriggerIndex() const override { return trigger; }
    double GetSampleRatio() const override { return ratio; }
    int GetStackingDelayPs() const override { return delayPs; }
    int delayPs = 0;
};

class FakeInserts : public velmora::IWaveInsertRecords {
public:
    // `start` goes out through both getters, while `width` is reported by GetInsertRange and `gap`
    // by GetInsertInfo. The two lengths can therefore differ.
    struct Rec {
        int start, width, gap;
    };
    std::vector<Rec> recs;
    int GetInsertCount() const override { return static_cast<int>(recs.size()); }
    bool GetInsertRange(int i, int& s, int& w) const override
    {
        s = recs[i].start;
        w = recs[i].width;
        return true;
    }
    bool GetInsertInfo(int i, int& s, int& g) const override
    {
        s = recs[i].start;
        g = recs[i].gap;
        return true;
    }
};

// A document of `length` samples at 1 MHz with the five fixed bars and n channel rows;
// zoom 16 gives one pixel per sample on an 800-pixel view.
inline std::unique_ptr<velmora::CVelmoraDoc> MakeDoc(uint32_t length, int channels, double zoom = 16.0)
{
    auto doc = std::make_unique<velmora::CVelmoraDoc>();
    doc->m_dSamplingFrequency = 1e6;
    doc->m_dSamplePeriod = 1e-6;
    doc->SetRecordLength(length);
    doc->SetMemoryDepth(length);
    // The document keeps one channel even when a test asks for no rows.
    doc->SetChannelCount(std::max(channels, 1));
    doc->GetBars().CreateDefaultBars();
    // Bar 4 has to exist before it can be moved, so the default bars are made first. It then marks
    // the end of the record.
    doc->GetBars().SetBarPosition(4, length);
    for (int i = 0; i < channels; ++i) {
        auto row = std::make_unique<velmora::CViewItem>(velmora::DefaultRowName(i).c_str());
        // The channel number wraps at 32 while the data channel does not: row 33 gets channel 1
        // and data channel 33.
        row->SetChannel(i % 32);
        row->SetDataChannel(i);
        row->SetColor(0x00FF00);
        doc->AppendViewItem(std::move(row));
    }
    // Without rows there is no top row, which is written as -1.
    doc->SetCurrentRow(channels > 0 ? 0 : -1);
    doc->SetHasData(true);
    doc->GetParam().SetZoomScale(zoom);
    return doc;
}

// A pixel of an image as a colour value.
inline plat::COLORREF Pixel(const QImage& img, int x, int y)
{
    // The components go through plat::Rgb, so the result compares directly with the colours given
    // to rows and painters.
    const QRgb v = img.pixel(x, y);
    return plat::Rgb(qRed(v), qGreen(v), qBlue(v));
}

// Transitions every `period` samples from 0 (span k high for even k).
inline void FillClock(velmora::CVelmoraDoc& doc, int ch, uint32_t period)
{
    // The old transitions are replaced. With 1000 samples and a period of 50 the list becomes 0,
    // 50, ... 950, 20 entries. The period has to be above 0, or the loop would not advance.
    auto* list = doc.GetTransitionList(ch);
    list->clear();
    for (uint32_t p = 0; p < doc.GetRecordLength(); p += period)
        list->push_back(p);
}

}  // namespace wavetest
