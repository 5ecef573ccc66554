/*
 * Stores packet rows and their cells through raw pointers and settles who deletes them. A row
 * deletes its added cells, while a list can either share row pointers with another list or,
 * through cloning, hold rows of its own. DeleteAll frees whatever the list holds, so a list that
 * only borrows rows must be emptied with RemoveAll before it is destroyed.
 */
#include "packet_rows.h"

namespace velmora {

namespace {
std::string Cut(const std::string& text)
{
    return text.size() > CPacketField::kTextLimit ? text.substr(0, CPacketField::kTextLimit) : text;
}
}  // namespace

bool CPacketField::SetTitle(const std::string& text)
{
    m_title = Cut(text);
    return true;
}

bool CPacketField::SetText(const std::string& text)
{
    m_text = Cut(text);
    return true;
}

bool CPacketRow::AddField(CPacketField* field)
{
    m_fields.push_back(field);
    return true;
}

CPacketField* CPacketRow::GetField(int i) const
{
    return i >= 0 && i < GetFieldCount() ? m_fields[static_cast<size_t>(i)] : nullptr;
}

bool CPacketRow::DeleteFields()
{
    for (CPacketField* f : m_fields)
        delete f;
    m_fields.clear();
    return true;
}

std::unique_ptr<CPacketRow> CPacketRow::Clone() const
{
    auto copy = std::make_unique<CPacketRow>();
    copy->m_packet = m_packet;
    copy->m_name = m_name;
    copy->m_timeStamp = m_timeStamp;
    copy->m_length = m_length;
    copy->m_bProtocol = m_bProtocol;
    copy->m_moduleName = m_moduleName;
    copy->m_nStart = m_nStart;
    // The cells are duplicated rather than shared, because both rows delete their cells on
    // destruction.
    for (const CPacketField* f : m_fields)
        copy->AddField(new CPacketField(*f));
    return copy;
}

void CPacketRowList::CloneFrom(const CPacketRowList& other)
{
    // This runs before the other list is read, so the two must be different lists and share no
    // rows.
    DeleteAll();
    m_rows.reserve(other.m_rows.size());
    for (const CPacketRow* r : other.m_rows)
        m_rows.push_back(r ? r->Clone().release() : nullptr);
}

bool CPacketRowList::AddRow(CPacketRow* row)
{
    m_rows.push_back(row);
    return true;
}

bool CPacketRowList::InsertRow(int index, CPacketRow* row)
{
    if (index < 0 || index > GetCount())
        return false;
    m_rows.insert(m_rows.begin() + index, row);
    return true;
}

CPacketRow* CPacketRowList::GetRow(int i) const
{
    return i >= 0 && i < GetCount() ? m_rows[static_cast<size_t>(i)] : nullptr;
}

bool CPacketRowList::DeleteAll()
{
    for (CPacketRow* r : m_rows)
        delete r;
    m_rows.clear();
    return true;
}

}  // namespace velmora
