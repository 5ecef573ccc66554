/*
 * Saves, loads and resets the SPI bus settings as a fixed sequence of fields. The store and load
 * branches of each Serialize must keep the same fields, widths and order, because a mismatch makes
 * later fields load from the wrong data. The bus record handles its own fields first, then has its
 * two data lines add theirs. Row pointers are only borrowed from the document, so resetting them
 * frees nothing.
 */
#include "spi_parameter.h"

#include "platform/archive.h"

PLAT_IMPLEMENT_SERIAL(CSpiDataStructure, 1)
PLAT_IMPLEMENT_SERIAL(CSpiParameter, 2)

namespace {

constexpr size_t kNameField = CSpiParameter::kNameSize;
constexpr uint16_t kMisoChannel = 3;
// A new object has MOSI on channel 5 until a load or SetDefaults replaces it; SetDefaults uses 2.
constexpr uint16_t kMosiChannelAtConstruction = 5;
constexpr uint16_t kMosiChannel = 2;

// One object reference: null, a back reference to an object read earlier (a
// row of the list before), or a new object the row list takes later.
void SerializeReference(plat::CArchive& ar, plat::CObject*& ref)
{
    if (ar.IsStoring())
        ar.WriteObject(ref);
    else
        ref = ar.ReadObjectReference();
}

void SerializeName(plat::CArchive& ar, std::string& name)
{
    // Both directions pass the same size, so changing kNameSize changes the stored form of every
    // name.
    if (ar.IsStoring())
        ar.WriteChars(name, kNameField);
    else
        name = ar.ReadCharsString(kNameField);
}

} // namespace

void CSpiDataStructure::SetDefaults()
{
    m_nActive = 1;
    m_wMode = 0;
    m_wChannel = 2;
    m_crColor = 0x0032C832;
    m_strName = "SPIData";
    m_wDataBits = 8;
    m_pReserved = nullptr;
    m_pRow = nullptr;
}

void CSpiDataStructure::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteLong(m_nActive);
        ar.WriteDword(m_crColor);
        SerializeName(ar, m_strName);
        ar.WriteWord(m_wDataBits);
        ar.WriteWord(m_wChannel);
        ar.WriteWord(m_wMode);
    } else {
        m_nActive = ar.ReadLong();
        m_crColor = ar.ReadDword();
        SerializeName(ar, m_strName);
        m_wDataBits = ar.ReadWord();
        m_wChannel = ar.ReadWord();
        m_wMode = ar.ReadWord();
    }
    // The row goes before the reserved reference, the reverse of their declaration order.
    SerializeReference(ar, m_pRow);
    SerializeReference(ar, m_pReserved);
}

CSpiParameter::CSpiParameter()
{
    m_Miso.m_wChannel = kMisoChannel;
    m_Mosi.m_wChannel = kMosiChannelAtConstruction;
}

void CSpiParameter::SetDefaults()
{
    m_nRunning = 0;
    m_nSckChannel = 0;
    m_strSckName = "SCK";
    m_wBitOrder = 0;
    m_wTextMode = 1;
    m_nSsChannel = 1;
    m_strSsName = "SS";
    m_nSsActive = 1;
    m_dIdleTime = 5e-09;
    m_nDontCareDataBits = 1;
    m_nSsLevel = 0;
    // This also clears the line's two row references and sets its channel to 2, so the channel has
    // to be assigned after the call.
    m_Miso.SetDefaults();
    m_Miso.m_wChannel = kMisoChannel;
    m_strMisoName = "MISO BUS";
    m_Mosi.SetDefaults();
    m_Mosi.m_wChannel = kMosiChannel;
    m_strMosiName = "MOSI BUS";
}

void CSpiParameter::ClearRowReferences()
{
    m_nRunning = 0;
    // A keep test that refuses every object clears all the references, whichever rows they point
    // at.
    DropRowReferences([](const plat::CObject*) { return false; });
}

void CSpiParameter::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteLong(m_nRunning);
        ar.WriteWord(m_wTextMode);
        ar.WriteWord(m_wBitOrder);
    } else {
        m_nRunning = ar.ReadLong();
        m_wTextMode = ar.ReadWord();
        m_wBitOrder = ar.ReadWord();
    }
    // The MOSI name precedes the MISO name here, while the line records below run MISO first.
    SerializeName(ar, m_strSckName);
    SerializeName(ar, m_strSsName);
    SerializeName(ar, m_strMosiName);
    SerializeName(ar, m_strMisoName);
    if (ar.IsStoring())
        ar.WriteLong(m_nSckChannel);
    else
        m_nSckChannel = ar.ReadLong();
    SerializeReference(ar, m_pSckRow);
    if (ar.IsStoring()) {
        ar.WriteLong(m_nSsActive);
        ar.WriteLong(m_nSsChannel);
        ar.WriteLong(m_nSsLevel);
    } else {
        m_nSsActive = ar.ReadLong();
        m_nSsChannel = ar.ReadLong();
        m_nSsLevel = ar.ReadLong();
    }
    SerializeReference(ar, m_pSsRow);
    if (ar.IsStoring()) {
        ar.WriteDouble(m_dIdleTime);
        ar.WriteLong(m_nDontCareDataBits);
    } else {
        m_dIdleTime = ar.ReadDouble();
        m_nDontCareDataBits = ar.ReadLong();
    }
    // Called directly, so the line's fields follow in place instead of going through WriteObject
    // as a separate object.
    m_Miso.Serialize(ar);
    m_Mosi.Serialize(ar);
}
