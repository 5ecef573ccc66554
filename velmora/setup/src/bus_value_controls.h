// What the bus trigger and bus filter dialogs share: their texts, the warning
// box, the group of seven format radios, the member rows of a bus and the
// conditions a value or a bit pattern gives them.
#pragma once
#include "bar_dialogs.h"  // kIdsInputNotEmpty
#include "bus_value_text.h"
#include "value_format.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QLineEdit;
class QRadioButton;

namespace velmora {

class CVelmoraDoc;
class CViewItem;

enum BusValueStringId : unsigned {
    kIdsCheckCharactersBreak = 61492,  // "Please check the characters you enter" and a line break
    kIdsVoidCharacterText = 61493,     // "void character!"
    kIdsCheckCharactersText = 61494,   // "Please check the characters you enter"
    kIdsEqualOperator = 61571,         // "="
    kIdsDontCareOperator = 61644,      // "Don't Care"
    kIdsBusTriggerTitle = 65005,       // "Bus Trigger"
    kIdsValueEmpty = 65080,            // "The value cannot be empty!"
};

// Registers the texts (once) and gives one.
QString BusText(unsigned id);
// A warning box with the program's caption.
void WarnBox(const QString& text);
// The box of the application: OK only, no icon.
void PlainBox(const QString& text);
// Gives the edit the focus with all of its text selected.
void FocusAll(QLineEdit* edit);

// The seven radios of a "Data Format" group, by format code 1..7.
class CFormatRadios {
public:
    // Makes the radios with their ids (object names) in a group box on parent, in the order
    // Hexadecimal, Decimal, Binary, ASCII, Decimal(Signed), Gray Code, Complement.
    QWidget* Make(QWidget* parent, const std::array<int, 7>& ids, const char* title = "Data Format");
    void Check(int format);
    void Enable(bool on);
    QRadioButton* Radio(int format) const;
    // Calls back with the format of a clicked radio.
    template <class F>
    void OnClicked(F f);

private:
    std::array<QRadioButton*, 7> m_radios{};
};

// Member k of a bus row (null when the row has no such member).
CViewItem* BusMember(const CVelmoraDoc& doc, const CViewItem* busRow, int k);

// One condition to write: a member row and its condition.
struct MemberCondition {
    CViewItem* row;
    int condition;
};

// The trigger conditions a bit pattern gives members 0..n-1, read from the last character: '1'
// high (1), '0' low (2), 'x'/'X' don't care (0), other characters skipped; a member with no
// character left takes '0' and characters past the n-th are ignored. False when a member row
// is missing; dontCare tells whether an 'x' was met.
bool PatternConditions(const CVelmoraDoc& doc, const CViewItem* busRow, int n, const std::string& text,
                       std::vector<MemberCondition>& out, bool& dontCare);
// The conditions of a value: member k high when bit k is set, else low (bits past 63 low);
// members without a channel are left out. False when a member row is missing.
bool ValueConditions(const CVelmoraDoc& doc, const CViewItem* busRow, int n, int64_t value,
                     std::vector<MemberCondition>& out);

}  // namespace velmora

#include <QRadioButton>

template <class F>
void velmora::CFormatRadios::OnClicked(F f)
{
    for (int i = 0; i < 7; ++i)
        if (m_radios[static_cast<size_t>(i)])
            QObject::connect(m_radios[static_cast<size_t>(i)], &QRadioButton::clicked, m_radios[static_cast<size_t>(i)],
                             [f, code = i + 1] { f(code); });
}
