// The built-in I2C and UART records of the oldest project files and the old
// baud-rate index.
#include "param_class.h"

#include "archive_io.h"

#include <iterator>
#include <limits>

namespace {

using archive_io::Io;

// Old files keep a position in this table, so the entries must keep their order: index 6 is 9600.
constexpr int32_t kBaudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600,
                                  19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int32_t kUnknownIndexBaud = 9600;

// How the UART record's baud field is kept.
enum class BaudField { rate, index, indexOneLower };

// The twelve ints of the UART record (all of the short record).
void UartInts(Io& io, UartSettings& u)
{
    // This is the file order, which differs from the member order in UartSettings. Reading and
    // writing share it, so moving a line would misread existing files.
    io.I32(u.m_nTextMode);
    io.U32(u.m_crStart);
    io.U32(u.m_crStop);
    io.U32(u.m_crData);
    io.U32(u.m_crParity);
    io.I32(u.m_nTxChannel);
    io.I32(u.m_nBaudRate);
    io.I32(u.m_nDataBitsIndex);
    io.I32(u.m_nParityIndex);
    io.I32(u.m_nStopBitsIndex);
    io.I32(u.m_nBitOrderIndex);
    io.I32(u.m_nReverseLevel);
}

// Replaces the baud field just read with a rate, in place, so it must run once per record. A
// stored 5 gives 4800 as index, but 9600 as indexOneLower (5 + 1 = 6); rate leaves the field
// alone.
void ConvertBaud(UartSettings& u, BaudField field)
{
    if (field == BaudField::index)
        u.m_nBaudRate = CParamClass::BaudFromIndex(u.m_nBaudRate);
    else if (field == BaudField::indexOneLower)
        u.m_nBaudRate = u.m_nBaudRate == std::numeric_limits<int32_t>::max() ? kUnknownIndexBaud
                                                                              : CParamClass::BaudFromIndex(u.m_nBaudRate + 1);
}

// Twelve ints, three more ints and two 50-byte names: 48 + 12 + 100 = 160 bytes.
void UartRecord(Io& io, UartSettings& u, BaudField field)
{
    UartInts(io, u);
    io.I32(u.m_nRxActive);
    io.I32(u.m_nTxActive);
    io.I32(u.m_nRxChannel);
    io.Text(u.m_szRxName, UartSettings::kNameSize);
    io.Text(u.m_szTxName, UartSettings::kNameSize);
    // When storing, the field already holds a rate and must not change.
    if (!io.Storing())
        ConvertBaud(u, field);
}

} // namespace

int32_t CParamClass::BaudFromIndex(int index)
{
    // Valid positions are 0 to 13; -1 or 14 gives 9600.
    if (index < 0 || index >= static_cast<int>(std::size(kBaudRates)))
        return kUnknownIndexBaud;
    return kBaudRates[index];
}

void CParamClass::SerializeIicSettings(plat::CArchive& ar)
{
    // Eight ints, six colours and three 50-byte names: 32 + 24 + 150 = 206 bytes.
    Io io(ar);
    IicSettings& s = m_IicSettings;
    io.I32(s.m_nRwBitActive);
    io.I32(s.m_nAddressLeftShift);
    io.I32(s.m_nContinueOnNack);
    io.I32(s.m_nReadBitLevel);
    io.I32(s.m_nAckLevel);
    io.I32(s.m_nAddressWidth);
    io.I32(s.m_nDataWidth);
    io.I32(s.m_nTextBase);
    io.U32(s.m_crStart);
    io.U32(s.m_crData);
    io.U32(s.m_crRead);
    io.U32(s.m_crWrite);
    io.U32(s.m_crAck);
    io.U32(s.m_crStop);
    io.Text(s.m_szAddressName, IicSettings::kNameSize);
    io.Text(s.m_szDataName, IicSettings::kNameSize);
    io.Text(s.m_szBusName, IicSettings::kNameSize);
}

void CParamClass::ReadIicSettings20200(plat::CArchive& ar) { SerializeIicSettings(ar); }

void CParamClass::SerializeUartSettings(plat::CArchive& ar)
{
    Io io(ar);
    UartRecord(io, m_UartSettings, BaudField::rate);
}

void CParamClass::ReadUartSettings20400(plat::CArchive& ar)
{
    Io io(ar);
    UartRecord(io, m_UartSettings, BaudField::index);
}

void CParamClass::ReadUartSettings20300(plat::CArchive& ar)
{
    Io io(ar);
    UartRecord(io, m_UartSettings, BaudField::indexOneLower);
}

// For loading only, since the conversion here does not check the archive's direction. The receive
// channel, active flags and names keep their earlier values.
void CParamClass::ReadUartSettings20200(plat::CArchive& ar)
{
    Io io(ar);
    UartInts(io, m_UartSettings);
    ConvertBaud(m_UartSettings, BaudField::indexOneLower);
}
