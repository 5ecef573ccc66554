/*
 * Gives the bus trigger and bus filter dialogs their shared texts, message boxes and format
 * radios, and turns a bus value or a bit pattern into trigger conditions for the member rows. The
 * two condition builders read the document but write nothing to it: they fill a list of rows and
 * conditions for the caller to apply. Both clear the list first and stop with false at the first
 * missing member row, so a list that comes with false covers only the members before it.
 */
#include "bus_value_controls.h"

#include "setup_strings.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
const plat::StringEntry kBusValueStrings[] = {
    {kIdsCheckCharactersBreak, "Please check the characters you enter\n", nullptr, nullptr},
    {kIdsVoidCharacterText, "void character!", nullptr, nullptr},
    {kIdsInputNotEmpty, "Please input the data, and the input box can't be empty.", nullptr, nullptr},
    {kIdsEqualOperator, "=", nullptr, nullptr},
    {kIdsDontCareOperator, "Don't Care", nullptr, nullptr},
    {kIdsBusTriggerTitle, "Bus Trigger", nullptr, nullptr},
    {kIdsValueEmpty, "The value cannot be empty!", nullptr, nullptr},
};
}  // namespace

QString BusText(unsigned id)
{
    RegisterSetupStrings();
    // The initializer of a function-local static runs once, so the table is registered on the
    // first call and later calls skip it.
    static const bool done = (plat::RegisterStrings(kBusValueStrings), true);
    (void)done;
    return QString::fromStdString(plat::LoadString(id));
}

void WarnBox(const QString& text)
{
    plat::MessageBox(text.toStdString(), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

void PlainBox(const QString& text)
{
    plat::MessageBox(text.toStdString(), plat::kMessageBoxCaption, plat::MB_OK);
}

void FocusAll(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
}

QWidget* CFormatRadios::Make(QWidget* parent, const std::array<int, 7>& ids, const char* title)
{
    static const char* const kNames[7] = {"Hexadecimal", "Decimal", "Binary", "ASCII", "Decimal(Signed)",
                                          "Gray Code", "Complement"};
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layout = new QVBoxLayout(box);
    for (size_t i = 0; i < 7; ++i) {
        // An id of 0 leaves that format out: its slot stays null, and Check, Enable and OnClicked
        // pass over the gap.
        if (ids[i] == 0)
            continue;
        m_radios[i] = new QRadioButton(QString::fromLatin1(kNames[i]), box);
        m_radios[i]->setObjectName(QString::number(ids[i]));
        layout->addWidget(m_radios[i]);
    }
    return box;
}

QRadioButton* CFormatRadios::Radio(int format) const
{
    // Codes start at 1 and slots at 0, so code 3 (Binary) is slot 2. A code outside 1..7 gives
    // null, which makes Check do nothing.
    return format >= 1 && format <= 7 ? m_radios[static_cast<size_t>(format - 1)] : nullptr;
}

void CFormatRadios::Check(int format)
{
    if (QRadioButton* r = Radio(format))
        r->setChecked(true);
}

void CFormatRadios::Enable(bool on)
{
    for (QRadioButton* r : m_radios)
        if (r)
            r->setEnabled(on);
}

CViewItem* BusMember(const CVelmoraDoc& doc, const CViewItem* busRow, int k)
{
    return busRow ? doc.GetChildItem(busRow, k) : nullptr;
}

bool PatternConditions(const CVelmoraDoc& doc, const CViewItem* busRow, int n, const std::string& text,
                       std::vector<MemberCondition>& out, bool& dontCare)
{
    out.clear();
    dontCare = false;
    size_t left = text.size();
    for (int k = 0; k < n; ++k) {
        char ch = '0';
        // Each member takes the next usable character from the right. With four members, "1x0"
        // makes member 0 low, member 1 don't care, member 2 high, and member 3 low from the preset
        // '0'.
        while (left > 0) {
            const char c = text[--left];
            if (c == '0' || c == '1' || c == 'x' || c == 'X') {
                ch = c;
                break;
            }
        }
        CViewItem* row = BusMember(doc, busRow, k);
        if (!row)
            return false;
        const int condition = ch == '1' ? CViewItem::TrigHigh : ch == '0' ? CViewItem::TrigLow : CViewItem::TrigNone;
        if (condition == CViewItem::TrigNone)
            dontCare = true;
        // A member without a channel gets no condition, but it has used up its character, so the
        // members after it keep their bit positions.
        if (row->GetChannel() != -1)
            out.push_back({row, condition});
    }
    return true;
}

bool ValueConditions(const CVelmoraDoc& doc, const CViewItem* busRow, int n, int64_t value,
                     std::vector<MemberCondition>& out)
{
    out.clear();
    const uint64_t u = static_cast<uint64_t>(value);
    for (int k = 0; k < n; ++k) {
        CViewItem* row = BusMember(doc, busRow, k);
        if (!row)
            return false;
        if (row->GetChannel() == -1)
            continue;
        // Shifting a 64-bit value by 64 or more is undefined, so the index is tested first. Value
        // 5 (binary 101) makes members 0 and 2 high and the others low.
        const bool high = k < 64 && ((u >> k) & 1u);
        out.push_back({row, high ? CViewItem::TrigHigh : CViewItem::TrigLow});
    }
    return true;
}

}  // namespace velmora
