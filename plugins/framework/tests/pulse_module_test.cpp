// The tiny pulse decoder and the channel cursor it reads through.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "busmodule/channel_cursor.h"
#include "pulse_module.h"
#include "testsignals/signal_trace.h"
#include "testsignals/trace_record.h"

using testsignals::Rec;

namespace {

testsignals::SignalTrace Line(std::vector<uint32_t> transitions, uint32_t length)
{
    testsignals::SignalTrace t;
    t.length = length;
    t.sampleRate = 1e6;
    t.channels = {std::move(transitions)};
    return t;
}

} // namespace

TEST(ChannelCursor, LevelsEdgesAndActiveEdgesWithInversion)
{
    // High from 0, low at 10..20, high at 20..40, low from 40 (end 60).
    testsignals::TraceRecord bus(Line({0, 10, 20, 40}, 60));
    struct Case {
        int64_t p;
        int raw, edge;
    } cases[] = {{0, 1, -1}, {9, 1, -1}, {10, 0, 1}, {15, 0, -1}, {20, 1, 0}, {40, 0, 1}, {59, 0, -1}, {-5, 1, -1}};
    for (bool inverted : {false, true}) {
        ChannelCursor c(bus.Channel(0), inverted);
        for (const Case& k : cases) {
            EXPECT_EQ(c.RawLevel(k.p), k.raw) << k.p;
            EXPECT_EQ(c.Level(k.p), inverted ? 1 - k.raw : k.raw) << k.p;
            EXPECT_EQ(c.EdgeType(k.p), k.edge) << k.p;
        }
        // Active edges: falling (10, 40) on a normal line, rising (0, 20) on an inverted one.
        std::vector<int64_t> edges;
        for (; c.HasEdge(); c.SeekEdge(c.Edge() + 1))
            edges.push_back(c.Edge());
        EXPECT_EQ(edges, inverted ? (std::vector<int64_t>{0, 20}) : (std::vector<int64_t>{10, 40}));
        EXPECT_EQ(c.Edge(), 60); // past the last: the channel's end
    }
    // Positions asked for out of order give the same answers as in order.
    ChannelCursor c(bus.Channel(0), false);
    EXPECT_EQ(c.Interval(45), 3);
    EXPECT_EQ(c.Interval(12), 1);
    EXPECT_EQ(c.Interval(1ll << 40), 3);
}

// A line of random 8N1 characters b samples a bit, back to back in bursts
// with idle gaps of any length between, each level seen from the first
// sample at or after it changes: the fitted bit time from a coarse value
// anywhere the shortest pulses can leave it (a sample below, a sample above,
// and the pulses 0.3 bit short or long) lies within 0.5 % of b; a line without
// edges, or a coarse value no decoder can use, gives the coarse value back.
TEST(ChannelCursor, FitBitTimeFromACoarseMeasurement)
{
    std::mt19937 rng(145);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const CharacterFrame frame{9, 1.0};
    for (const double b : {3.0, 3.3, 3.97, 4.5, 5.2, 7.3, 10.67, 25.25, 50.0, 104.17}) {
        testsignals::ChannelLine line(true);
        double t = 20 + unit(rng);
        for (int burst = 0; burst < 8; ++burst) {
            for (int c = 0; c < 4; ++c) {
                const unsigned v = static_cast<unsigned>(rng() & 0xFF);
                for (int bit = 0; bit < 10; ++bit, t += b)
                    line.SetLevel(static_cast<uint32_t>(std::ceil(t)),
                                  bit == 0 ? false : bit == 9 ? true : ((v >> (bit - 1)) & 1u) != 0);
            }
            t += (2 + 10 * unit(rng)) * b; // idle, not a whole number of bits
        }
        testsignals::TraceRecord bus(Line(line.Transitions(), static_cast<uint32_t>(t) + 10));
        for (const double coarse : {std::floor(b - 0.01), std::ceil(b + 0.01), std::floor(0.7 * b),
                                    std::floor(1.3 * b)}) {
            if (coarse < 1)
                continue;
            const double fit = FitBitTime(bus.Channel(0), 1, static_cast<uint32_t>(t), coarse, frame, false);
            EXPECT_NEAR(fit, b, 0.005 * b) << b << " from " << coarse;
        }
    }
    testsignals::TraceRecord flat(Line({0}, 1000));
    EXPECT_EQ(FitBitTime(flat.Channel(0), 1, 1000, 7.0, frame, false), 7.0);
    testsignals::TraceRecord edges(Line({0, 10, 13, 20}, 100));
    EXPECT_EQ(FitBitTime(edges.Channel(0), 1, 100, 0.0, frame, false), 0.0);
}

TEST(PulseModule, PulsesAndGlitchesThroughTheSlots)
{
    pulsemod::PulseModule& m = pulsemod::PulseModule::Instance();
    BusModuleInterface* i = &m.Interface();
    // Low pulses: 10..30 (20 samples), 50..51 (a 1-sample glitch), 70..end.
    testsignals::TraceRecord bus(Line({0, 10, 30, 50, 51, 70}, 90));
    i->SetHostIdentity(kBusHostCode, 1);
    ASSERT_TRUE(BusIsTrue(i->InitBusModule(i, kBusHostGeneration)));
    i->AttachBusRecord(i, &bus.Record());
    ASSERT_TRUE(BusIsTrue(i->DecodeEx(i, 0)));
    const std::vector<Rec> want = {{0, 1, 0},  {10, 4000, 20}, {30, 1, 0}, {50, 3900, 1},
                                   {51, 1, 0}, {70, 4000, 20}, {90, 1, 0}};
    EXPECT_EQ(testsignals::Records(m.MainStore()), want);
    EXPECT_EQ(m.MainStore().GetBusClrByAry(3), 0x0000FFu);
    EXPECT_FALSE(BusIsTrue(i->IsDescribeShown()));
    i->ClearResults(i);
}
