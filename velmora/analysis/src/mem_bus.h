// What the Memory Analyzer asks of a bus (its decoded records and its decoder
// module's memory slots) and of the document that holds the buses.
#pragma once
#include <cstdint>
#include <string>

#include "busmodule/bus_module.h"

namespace velmora {

class IMemBus {
public:
    // The five memory kinds in slot order.
    enum MemKind { kStart = 0, kAddress, kRead, kWrite, kData };

    virtual ~IMemBus() = default;

    // ---- the bus and its module
    // Copies the bus's saved settings into its module before the module is asked anything.
    virtual bool RestoreModuleSettings() = 0;
    virtual bool IsProtocolBus() const = 0;
    // The bus still reaches its module's slots.
    virtual bool HasModuleInterface() const = 0;
    virtual bool SupportsMemoryAnalysis() = 0;
    virtual bool SupportsMemoryKindLists() = 0;
    // The answer of GetMemStartKind .. GetMemDataKind (which: MemKind).
    virtual int32_t GetMemKind(int which) = 0;
    // The answer of GetMemAddressMode(0).
    virtual int32_t GetMemAddressMode() = 0;
    // Hands the sized lists to the module to fill.
    virtual void FillMemoryKindLists(CMemKindLists& lists) = 0;
    virtual bool IsPacketStart(uint16_t kind) = 0;
    virtual bool IsPacketEnd(uint16_t kind) = 0;
    // The internal name of the module table.
    virtual std::string GetModuleInternalName() const = 0;
    // The bus's display text with its name.
    virtual std::string GetDisplayName() const = 0;

    // ---- decoded records (kind 0 and value 0 outside them)
    virtual int GetRecordCount() const = 0;
    virtual int16_t GetRecordKind(int i) const = 0;
    virtual int64_t GetRecordValue(int i) const = 0;
    virtual uint32_t GetRecordPos(int i) const = 0;
    // The record that starts at or before p; -1 when there is none.
    virtual int FindRecordAtPos(uint32_t p) const = 0;
    // Value width in bits of a field kind; false when the module does not describe it.
    virtual bool GetKindWidth(int kind, int& width) const = 0;
    // Name of a field kind; false (name untouched) when there is none.
    virtual bool GetKindName(int kind, std::string& name) const = 0;
    // The distinct groups of n values of the first n address kinds, in order of appearance.
    virtual int CollectPages(const CMemKindLists& lists, int n) = 0;
    // ":" and "0X%X" of each of the n values of page p; empty past the pages.
    virtual std::string GetPageText(int page, int n) const = 0;
};

class IMemDocument {
public:
    // Bar indices.
    static constexpr int kBarA = 1, kBarDs = 3, kBarDp = 4;

    virtual ~IMemDocument() = default;
    virtual int GetBusCount() const = 0;
    // Bus i (borrowed), null when missing.
    virtual IMemBus* GetBusAt(int i) = 0;
    virtual int GetBarCount() const = 0;
    virtual std::string GetBarName(int n) const = 0;
    virtual double GetBarPosition(int n) const = 0;
    virtual bool SetBarPosition(int n, double position) = 0;
    // The document's first waveform view.
    virtual bool HasWaveView() const = 0;
    virtual double GetCenterPosition() const = 0;
    virtual void SetCenterPosition(double position) = 0;
};

} // namespace velmora
