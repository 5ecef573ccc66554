// Bus items joined to a capture document: made for its group rows, bound after
// a project load, and the built-in I2C, UART and SPI buses of old projects
// made into module buses.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "doc_bus.h"

class CBusDataItem;
class CBusModuleManager;

namespace velmora {

class CVelmoraDoc;

// Module names and block sizes of the built-in buses of old projects.
inline constexpr const char* kLegacyIicModule = "iicv10000";
inline constexpr const char* kLegacyUartModule = "uartv10000";
inline constexpr const char* kLegacySpiModule = "spiv10000";
inline constexpr int kLegacyIicBlockSize = 212;
inline constexpr int kLegacySpiBlockSize = 104;

// A new bus item of doc for the group row rowId; its modules come from manager (may be null).
std::unique_ptr<IDocBus> MakeDocBusItem(CVelmoraDoc& doc, uint32_t recordLength, int32_t rowId,
                                        CBusModuleManager* manager);
// The bus item behind a document bus; null when it is of another kind.
CBusDataItem* AsBusItem(IDocBus* bus);
// Points a bus item at doc (a view the bus owns).
void BindBusItemToDocument(CBusDataItem& bus, CVelmoraDoc& doc, CBusModuleManager* manager);

// The 212-byte block of the built-in I2C bus from the document's settings and I2C channels.
std::vector<uint8_t> MakeLegacyIicBlock(CVelmoraDoc& doc);
// The 104-byte block of the built-in UART receive (or transmit) bus, with that direction's channel and name.
std::vector<uint8_t> MakeLegacyUartBlock(CVelmoraDoc& doc, bool transmit);
// The 104-byte block of the built-in SPI MOSI (or MISO) bus.
std::vector<uint8_t> MakeLegacySpiBlock(CVelmoraDoc& doc, bool miso);
// After an old project's rows are read: one bus per group row, the built-in ones as module buses.
bool RebuildSpecialBusItems(CVelmoraDoc& doc, CBusModuleManager* manager);

} // namespace velmora
