// The decoded text list.
#include <cstring>

#include "busmodule/bus_module.h"

namespace {

void CopyText(DecodedTextItem& item, const char* text)
{
    // Zeroing the whole buffer and copying at most size - 1 characters keeps the text terminated
    // even when it is cut. A null text is stored as empty.
    std::memset(item.m_szText, 0, sizeof item.m_szText);
    if (text)
        std::strncpy(item.m_szText, text, sizeof item.m_szText - 1);
}

} // namespace

DecodedTextList::~DecodedTextList()
{
    RemoveAll();
}

int DecodedTextList::AddText(const char* text)
{
    auto* item = new DecodedTextItem;
    CopyText(*item, text);
    // Until Add succeeds the list does not hold the item, so a throw must free it here.
    try {
        return m_items.Add(item);
    } catch (...) {
        delete item;
        throw;
    }
}

std::string DecodedTextList::GetText(int index) const
{
    const DecodedTextItem* item = GetAt(index);
    if (!item)
        return {};
    return std::string(item->m_szText, strnlen(item->m_szText, sizeof item->m_szText));
}

bool DecodedTextList::GetText(int index, std::string& out) const
{
    // An index without an item yields an empty text and still returns true.
    out = GetText(index);
    return true;
}

const DecodedTextItem* DecodedTextList::GetAt(int index) const
{
    return m_items.GetAtOr(index, nullptr);
}

int DecodedTextList::GetCount() const
{
    return m_items.GetSize();
}

void DecodedTextList::RemoveAll()
{
    for (int32_t i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
    m_items.RemoveAll();
}

bool DecodedTextList::CopyFrom(const DecodedTextList& other)
{
    // Items are appended behind those already here. Reading the count once means that copying a
    // list into itself ends after doubling it.
    const int n = other.GetCount();
    for (int i = 0; i < n; ++i) {
        const DecodedTextItem* item = other.GetAt(i);
        AddText(item ? other.GetText(i).c_str() : "");
    }
    return true;
}
