// Generated UART capture, decoded through uartmod as the host does it.
#include "uart_peer_capture.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include "bus_data_item.h"
#include "busmodule/le_bytes.h"
#include "bus_module_manager.h"
#include "fake_bus_document.h"
#include "testsignals/uart_signal.h"

namespace uart_peer {

namespace {

constexpr int32_t kBusId = 10;
constexpr int kChannel = 0;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    le::Put32(b.data(), at, v);
}

} // namespace

testsignals::SignalTrace MakeCapture(uint32_t length, uint64_t seed, std::vector<uint8_t>& sent, double sampleRate)
{
    const testsignals::UartLine line{sampleRate, kBaud, 8, 0, 1, true, false};
    testsignals::UartSignal gen(line);
    // The seed fixes the whole byte and gap sequence, so equal arguments give an equal capture and
    // an equal sent list.
    std::mt19937_64 rng(seed);
    const double bit = gen.SamplesPerBit();
    gen.Idle(static_cast<uint32_t>(2 * bit));
    sent.clear();
    // A character takes 10 bit times and the gap after it at most 3, so 14 leaves at least one
    // idle bit before the end. At 10 MHz that is 14 * 86.8, about 1215 samples.
    while (gen.Position() + 14 * bit < length) {
        const uint8_t v = static_cast<uint8_t>(rng());
        gen.Character(v);
        sent.push_back(v);
        // The gap is cut to whole samples: 3 bit times at 10 MHz are 260.4, so 260.
        gen.Idle(static_cast<uint32_t>((rng() % 4) * bit));
    }
    return gen.Finish(length);
}

// An early return leaves m_bound false, and DecodeFields then yields nothing.
UartmodBus::UartmodBus(const testsignals::SignalTrace& trace, const std::string& pluginDir, bool automaticRate)
    : m_manager(std::make_unique<CBusModuleManager>()), m_doc(std::make_unique<FakeBusDocument>())
{
    m_manager->SetPluginFolder(pluginDir);
    m_manager->SetModelIdSource([] { return uint16_t{0x7000}; });
    m_manager->Scan();
    FakeBusDocument& doc = *m_doc;
    doc.manager = m_manager.get();
    doc.recordLength = doc.sampleCount = trace.length;
    doc.frequency = trace.sampleRate;
    doc.transitions[kChannel] = trace.channels[0];
    doc.AddBus(kBusId, "UART", {kChannel});
    m_bus = std::make_unique<CBusDataItem>(&doc, static_cast<int32_t>(trace.length), kBusId);
    CBusDataItem& bus = *m_bus;
    bus.AddChannel(kChannel);
    bus.SetHasModule(true);
    bus.SetProtocolBus(true);
    bus.SetModuleName("uartv10000");
    if (!bus.ReloadModule() || !bus.SaveModuleSettings())
        return;
    std::vector<uint8_t> block = bus.GetModuleSettings();
    // The highest field written below is the four bytes at 128, which end at 131, so a shorter
    // block can't take it.
    if (block.size() < 132)
        return;
    Put32(block, 20, kChannel);
    Put32(block, 48, static_cast<uint32_t>(kBaud));
    Put32(block, 128, automaticRate ? 1 : 0);
    m_bound = bus.SetModuleSettings(block.data(), static_cast<int>(block.size()));
}

// Defined here because the header only forward-declares the classes held by unique_ptr. Members go
// in reverse order, so the bus goes before the document and manager it was built on.
UartmodBus::~UartmodBus() = default;

std::vector<uint8_t> UartmodBus::Decode()
{
    std::vector<uint8_t> bytes;
    for (const auto& [pos, value] : DecodeFields())
        bytes.push_back(value);
    return bytes;
}

std::vector<std::pair<uint32_t, uint8_t>> UartmodBus::DecodeFields()
{
    std::vector<std::pair<uint32_t, uint8_t>> fields;
    // An unbound module and a failed decode both give an empty list; IsBound() tells the first
    // case apart.
    if (!m_bound || !m_bus->Decode())
        return fields;
    for (int i = 0; i < m_bus->GetRecordCount(); ++i)
        if (m_bus->GetRecordKind(i) == 4000)
            fields.emplace_back(m_bus->GetRecordPos(i), static_cast<uint8_t>(m_bus->GetRecordValue(i)));
    return fields;
}

std::vector<uint8_t> DecodeWithUartmod(const testsignals::SignalTrace& trace, const std::string& pluginDir)
{
    UartmodBus bus(trace, pluginDir);
    return bus.Decode();
}

std::vector<uint8_t> ParseSigrokBytes(const std::string& text)
{
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string lineText;
    while (std::getline(in, lineText)) {
        const size_t colon = lineText.find(": ");
        if (lineText.rfind("uart-", 0) != 0 || colon == std::string::npos)
            continue;
        const std::string value = lineText.substr(colon + 2);
        char* end = nullptr;
        const unsigned long v = std::strtoul(value.c_str(), &end, 16);
        // The whole rest of the line must be one hexadecimal number: "uart-1: 4F" gives 0x4F,
        // "100" is too large. Empty text needs its own test because strtoul also stops at its
        // terminator and returns 0.
        if (end && *end == 0 && !value.empty() && v <= 0xFF)
            out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

std::string SigrokCommand(const std::string& vcdPath)
{
    // The baud rate is spelled out and must stay equal to kBaud, at which MakeCapture sends.
    return "sigrok-cli -I vcd -i '" + vcdPath + "' -P uart:rx=ch0:baudrate=115200 -A uart=rx-data";
}

} // namespace uart_peer
