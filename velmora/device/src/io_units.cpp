// Unit search, the found, selectable and default lists, and opening a unit.
#include "io_control.h"
#include "named_lock.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

struct ModelTableRow {
    uint16_t modelId;
    const char* name;
};

// SearchUnits accepts only models with a row here, and FillDefaultUnits makes one demonstration
// entry from each row.
const std::array<ModelTableRow, 1> kModelTable = {{{kKnownModelId, kKnownModelName}}};

// The device count of the library, within what an index can address.
constexpr int kMaxDevices = 256;

// Keeps the tail: with n = 4, "ABCDEF" becomes "CDEF", while a text of n characters or fewer comes
// back whole.
std::string LastChars(const std::string& s, size_t n)
{
    return s.size() > n ? s.substr(s.size() - n) : s;
}

std::unique_ptr<CUnitEntry> MakeEntry(const std::string& name, const std::string& serial, uint16_t id, int index)
{
    auto e = std::make_unique<CUnitEntry>();
    e->name = name;
    e->serial = serial;
    e->modelId = id;
    e->deviceIndex = index;
    return e;
}

} // namespace

// Leaves name untouched when the model is unknown.
bool CIoControl::LookUpModelName(std::string& name, uint16_t modelId)
{
    for (const ModelTableRow& r : kModelTable)
        if (r.modelId == modelId) {
            name = r.name;
            return true;
        }
    return false;
}

bool CIoControl::IsMutexPresent(const std::string& name)
{
    return IsNamedLockPresent(name);
}

// Rebuilds the found list from the library's devices. The old lists are dropped first, so earlier
// entries are gone even when nothing is found, and after a successful search the selectable list
// stays empty until ListConnectableUnits runs.
bool CIoControl::SearchUnits()
{
    if (!m_hw || !m_fn)
        return false;
    Lock g(m_lock);
    m_found.clear();
    m_default.clear();
    m_selectable.clear();

    uint8_t scratch[80] = {};
    uint32_t value = 0;
    m_lib.Try_Check_Device(HWPROC_VENDOR_ID, 0, scratch, &value);

    // A negative count becomes 0, so the loop is skipped.
    const int n = std::clamp(m_lib.GetTotalDeviceCount(), 0, kMaxDevices);
    for (int i = 0; i < n; ++i) {
        const int id = m_lib.GetDevPID(i);
        // The zero fill and the bounded strnlen keep the text within these 12 bytes, even if no
        // terminator is found.
        char serial[12] = {};
        m_lib.GetDevSerialNumber(serial, i);
        const std::string text(serial, strnlen(serial, sizeof serial));
        std::string name;
        // The range check must come before the narrowing: cast to 16 bits, 0x17000 would turn into
        // 0x7000 and could match a wrong model. The entry keeps i, the library's index, which
        // differs from its place in the list once a device has been skipped.
        if (id >= 0 && id <= 0xFFFF && LookUpModelName(name, static_cast<uint16_t>(id)))
            m_found.push_back(MakeEntry(name, LastChars(text, kSerialKeep), static_cast<uint16_t>(id), i));
    }
    // Without a known unit the program goes into demonstration, and the default list takes the
    // place of the found one. FillDefaultUnits runs here with m_lock held, so it must not take
    // that non-recursive mutex itself.
    if (m_found.empty()) {
        m_demonstration = 1;
        FillDefaultUnits();
        return false;
    }
    m_demonstration = 0;
    return true;
}

bool CIoControl::FillDefaultUnits()
{
    m_state.store(-1);
    m_default.clear();
    // The device index of these entries is just the row number in the model table, not a library
    // index.
    for (size_t r = 0; r < kModelTable.size(); ++r)
        m_default.push_back(MakeEntry(kModelTable[r].name, kNoSerialText, kModelTable[r].modelId, static_cast<int>(r)));
    m_unitCountClass = 0;
    return true;
}

// The lock is looked up by the model-table name, so while it is held, every found unit of that
// model is left out. Entries are copies, so pruning this list later does not touch the found list.
bool CIoControl::ListConnectableUnits()
{
    m_selectable.clear();
    for (const auto& e : m_found)
        if (!IsMutexPresent(e->name))
            m_selectable.push_back(MakeEntry(e->name, LastChars(e->serial, kSerialKeep), e->modelId, e->deviceIndex));
    return true;
}

bool CIoControl::ListDefaultUnits()
{
    m_default.clear();
    for (const auto& e : m_found)
        if (!IsMutexPresent(e->name))
            m_default.push_back(MakeEntry(e->name, kNoSerialText, e->modelId, e->deviceIndex));
    return true;
}

// The class is a stored value that does not follow the list; call this again after the selectable
// list has changed.
int CIoControl::UpdateUnitCountClass()
{
    const size_t n = m_selectable.size();
    m_unitCountClass = n == 0 ? 0 : (n == 1 ? 1 : 2);
    return m_unitCountClass;
}

// On a bad index the output arguments keep their old values.
bool CIoControl::GetEntry(const EntryList& list, int index, std::string& name, std::string& serial,
                          uint16_t& modelId, int& deviceIndex)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    const CUnitEntry& e = *list[static_cast<size_t>(index)];
    name = e.name;
    serial = e.serial;
    modelId = e.modelId;
    deviceIndex = e.deviceIndex;
    return true;
}

bool CIoControl::FirstEntry(const EntryList& list, std::string& name, uint16_t& modelId)
{
    if (list.size() != 1)
        return false;
    name = list[0]->name;
    modelId = list[0]->modelId;
    return true;
}

bool CIoControl::GetFoundUnit(int index, std::string& name, std::string& serial, uint16_t& modelId, int& deviceIndex) const
{
    return GetEntry(m_found, index, name, serial, modelId, deviceIndex);
}

bool CIoControl::GetSelectableUnit(int index, std::string& name, std::string& serial, uint16_t& modelId,
                                   int& deviceIndex) const
{
    return GetEntry(m_selectable, index, name, serial, modelId, deviceIndex);
}

bool CIoControl::GetDefaultUnit(int index, std::string& name, std::string& serial, uint16_t& modelId,
                                int& deviceIndex) const
{
    return GetEntry(m_default, index, name, serial, modelId, deviceIndex);
}

bool CIoControl::GetFirstSelectableUnit(std::string& name, uint16_t& modelId) const
{
    return FirstEntry(m_selectable, name, modelId);
}

bool CIoControl::GetFirstDefaultUnit(std::string& name, uint16_t& modelId) const
{
    return FirstEntry(m_default, name, modelId);
}

// Device indices mean different things in the two lists, table rows or library devices, so the
// demonstration flag has to pick the list.
bool CIoControl::FindUnitByDeviceIndex(int deviceIndex, std::string& name, std::string& serial, uint16_t& modelId) const
{
    const EntryList& list = m_demonstration ? m_default : m_found;
    for (const auto& e : list)
        if (e->deviceIndex == deviceIndex) {
            name = e->name;
            serial = e->serial;
            modelId = e->modelId;
            return true;
        }
    return false;
}

bool CIoControl::IsModelFound(uint16_t modelId) const
{
    return std::any_of(m_found.begin(), m_found.end(), [&](const auto& e) { return e->modelId == modelId; });
}

bool CIoControl::IsDefaultModel(uint16_t modelId) const
{
    return std::any_of(m_default.begin(), m_default.end(), [&](const auto& e) { return e->modelId == modelId; });
}

bool CIoControl::PruneSelectableToModel(uint16_t modelId)
{
    // Goes from the back, so an erase shifts only entries already visited. With three entries i
    // takes the values 2, 1 and 0, and the test before the decrement ends the loop without
    // wrapping below zero.
    for (size_t i = m_selectable.size(); i-- > 0;)
        if (m_selectable[i]->modelId != modelId)
            m_selectable.erase(m_selectable.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

std::string CIoControl::GetSerialText(uint16_t modelId) const
{
    if (m_demonstration)
        return kNoSerialText;
    // The device index decides first and the model second: a found unit at this index with another
    // model gives the placeholder serial, and no unit at this index gives an empty text.
    for (const auto& e : m_found)
        if (e->deviceIndex == m_deviceIndex)
            return e->modelId == modelId ? e->serial : kNoSerialText;
    return "";
}

// The result tells only whether the records exist. A unit that fails to open still gives true, so
// callers must look at the state: 1 for open, -1 for not.
bool CIoControl::OpenUnit()
{
    if (!m_hw || !m_fn)
        return false;
    // Selection and opening share one lock, so no other locked unit call can switch the library to
    // another device between them.
    Lock g(m_lock);
    SelectCurrentLocked();
    if (m_lib.Check_Device(HWPROC_VENDOR_ID, m_modelId, m_hw.get(), m_fn.get()) == 0) {
        m_state.store(1);
        ClearStatusWords();
        // The state is already 1 here, so a failed configuration start has to set it back to -1.
        if (m_lib.Start_Config_OutSide_Device(m_hw.get()) != 0)
            m_state.store(-1);
    } else {
        // The unit did not open: no record pointers exist, so no unit may be addressed.
        m_state.store(-1);
    }
    return true;
}

// The dialog works on this object, and a state of 1 after it returns is what leads to opening. Any
// other state leaves the unit unopened, though the result is still true.
bool CIoControl::SelectAndOpenUnit()
{
    m_identity.SetModelId(m_modelId);
    if (m_showConnectDialog)
        m_showConnectDialog(*this);
    if (m_state.load() == 1) {
        SelectWorkDevice(m_deviceIndex);
        if (!OpenUnit())
            m_state.store(-1);
    }
    return true;
}

bool CIoControl::OpenUnitOfModel()
{
    m_identity.SetModelId(m_modelId);
    int matches = 0;
    int last = -1;
    {
        // The lock covers only the count and ends with this block, because OpenUnit takes the same
        // mutex and would otherwise block forever.
        Lock g(m_lock);
        const int n = std::clamp(m_lib.GetTotalDeviceCount(), 0, kMaxDevices);
        for (int i = 0; i < n; ++i)
            if (m_lib.GetDevPID(i) == m_modelId) {
                ++matches;
                last = i;
            }
    }
    // Exactly one attached unit of the model needs no question. With none or several, the
    // selectable list is cut down to the model and the dialog is shown.
    if (matches == 1) {
        SelectWorkDevice(last);
    } else {
        PruneSelectableToModel(m_modelId);
        m_identity.SetModelId(m_modelId);
        if (m_showConnectDialog)
            m_showConnectDialog(*this);
        if (m_state.load() == 1)
            SelectWorkDevice(m_deviceIndex);
    }
    if (!OpenUnit())
        m_state.store(-1);
    return true;
}

// Takes the first default entry of the current model. If there is none, index and state stay as
// they were and the result is still true.
bool CIoControl::SelectDefaultUnitOfModel()
{
    for (size_t i = 0; i < m_default.size(); ++i)
        if (m_default[i]->modelId == m_modelId) {
            SetModelId(m_default[i]->modelId);
            m_deviceIndex = static_cast<uint16_t>(i);
            m_state.store(-1);
            break;
        }
    return true;
}

} // namespace velmora
