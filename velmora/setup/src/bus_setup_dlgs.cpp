/*
 * Two dialogs set a condition on the selected bus row, one for the trigger and one for the filter,
 * as a value or as a bit pattern. On first show each finds the row and its bus item and shows what
 * is stored there; a change of format reads the text in the old format before showing it in the
 * new one. The document stays untouched until OK, which collects the member conditions, checks
 * them and then writes them together with the bus item's settings. Member 0 is the lowest bit and
 * the last character of a pattern.
 */
#include "bus_setup_dlgs.h"

#include "bus_data_item.h"
#include "bus_value_text.h"
#include "doc_bus_binding.h"
#include "modal_run.h"
#include "platform/string_table.h"
#include "param_class.h"
#include "velmora_doc.h"
#include "view_item.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace velmora {

namespace {

// Positions in the operator box; they must match the order of the addItem calls in both
// OnInitDialog methods.
constexpr int kDontCareIndex = 0;
constexpr int kEqualIndex = 1;

std::string EditText(const QLineEdit* edit)
{
    return edit ? edit->text().toLatin1().toStdString() : std::string();
}

// Levels the case for the character checks, so "ff" is judged as "FF" while the box keeps what was
// typed.
std::string Upper(const std::string& text)
{
    return QString::fromLatin1(text.c_str()).toUpper().toLatin1().toStdString();
}

// setText emits textChanged before it returns. The flag is up during that time, so OnChangeValue
// can tell text set by the code from typing and does not check it or count it as an edit.
void SetEditText(QLineEdit* edit, const std::string& text, bool& showing)
{
    showing = true;
    edit->setText(QString::fromLatin1(text.c_str()));
    showing = false;
}

// A row's name (the language's ANSI bytes) as the dialog shows it.
void SetNameText(QLineEdit* edit, const std::string& name, bool& showing)
{
    showing = true;
    edit->setText(QString::fromStdString(plat::AnsiForDisplay(name)));
    showing = false;
}

QLineEdit* AddRow(QWidget* owner, QGridLayout* grid, int row, const char* label, int id)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(QString::number(id));
    grid->addWidget(new QLabel(QString::fromLatin1(label), owner), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QComboBox* AddOperator(QWidget* owner, QGridLayout* grid, int row, int id)
{
    auto* box = new QComboBox(owner);
    box->setObjectName(QString::number(id));
    grid->addWidget(new QLabel(QStringLiteral("Operator:"), owner), row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

QVBoxLayout* AddButtons(QDialog* dlg, const char* okText)
{
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QString::fromLatin1(okText), dlg);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // accept() is virtual, so a dialog that overrides it receives this click in its own version.
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return buttons;
}

// The selected row when it is a bus row with a bus item.
CViewItem* SelectedBusRow(CVelmoraDoc* doc, CBusDataItem*& bus)
{
    // Cleared first, so the item and the returned row are either both set or both null; callers
    // need to test just one of them.
    bus = nullptr;
    CViewItem* row = doc ? doc->GetSelectedViewItem() : nullptr;
    if (!row || !row->IsBus())
        return nullptr;
    bus = AsBusItem(doc->GetBusById(row->GetId()));
    return bus ? row : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Bus Trigger Setup

CBusTriggerSetupDlg::CBusTriggerSetupDlg(CVelmoraDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    BusText(kIdsBusTriggerTitle);
    setWindowTitle(QStringLiteral("Bus Trigger Setup"));
    auto* grid = new QGridLayout;
    m_name = AddRow(this, grid, 0, "Bus Name:", kIdName);
    m_name->setReadOnly(true);
    m_operator = AddOperator(this, grid, 1, kIdOperator);
    m_edit = AddRow(this, grid, 2, "Value:", kIdValue);
    auto* group = new QGroupBox(QStringLiteral("Edit Base Mode"), this);
    auto* radios = new QHBoxLayout(group);
    m_binary = new QRadioButton(QStringLiteral("Binary"), group);
    m_binary->setObjectName(QString::number(kIdBinary));
    m_decimal = new QRadioButton(QStringLiteral("Decimal"), group);
    m_decimal->setObjectName(QString::number(kIdDecimal));
    m_hex = new QRadioButton(QStringLiteral("Hexadecimal"), group);
    m_hex->setObjectName(QString::number(kIdHex));
    radios->addWidget(m_binary);
    radios->addWidget(m_decimal);
    radios->addWidget(m_hex);
    grid->addWidget(group, 3, 0, 1, 2);
    auto* top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(AddButtons(this, "Ok"));
    // clicked and activated fire on user action, not on setChecked or setCurrentIndex. CheckBase
    // and OnInitDialog can therefore set the controls without starting a conversion or resetting
    // the value to -1.
    connect(m_binary, &QRadioButton::clicked, this, [this] { OnBaseClicked(kFormatBinary); });
    connect(m_decimal, &QRadioButton::clicked, this, [this] { OnBaseClicked(kFormatDecimal); });
    connect(m_hex, &QRadioButton::clicked, this, [this] { OnBaseClicked(kFormatHex); });
    connect(m_operator, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeOperator(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
}

// A null document is refused and the one already held stays in use.
bool CBusTriggerSetupDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

QRadioButton* CBusTriggerSetupDlg::BaseRadio(int base) const
{
    return base == kFormatBinary ? m_binary : base == kFormatDecimal ? m_decimal : base == kFormatHex ? m_hex : nullptr;
}

void CBusTriggerSetupDlg::showEvent(QShowEvent* e)
{
    // Filling happens once. A second run would add the operators again and overwrite what the user
    // has entered.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(e);
}

int CBusTriggerSetupDlg::MemberCount() const
{
    // Without a document or a bus row the count is 0, so loops over the members do nothing.
    return m_doc && m_busRow ? m_doc->GetChildChannelCount(m_busRow) : 0;
}

int CBusTriggerSetupDlg::MaxCharacters() const
{
    // A base outside this range gives 0, which LimitValueText takes as "no limit".
    return m_nBase >= kFormatHex && m_nBase <= kFormatBinary ? BusValueDigits(m_nBase, MemberCount()) : 0;
}

uint64_t CBusTriggerSetupDlg::MaxValue() const
{
    // The hex format is passed whatever the base is, so the bound depends on the member count
    // alone: 8 members give 255.
    return static_cast<uint64_t>(BusValueMaximum(kFormatHex, MemberCount()));
}

void CBusTriggerSetupDlg::LimitValueText()
{
    const int limit = MaxCharacters();
    // setMaxLength cuts text that is too long, so the limit must be set before a longer form is
    // shown. Eight members need 2 hex digits but 8 binary ones; with the old limit of 2 the binary
    // text would lose six. 32767 is the default of QLineEdit.
    m_edit->setMaxLength(limit > 0 ? limit : 32767);
}

void CBusTriggerSetupDlg::ShowValue()
{
    // A negative value marks "no plain value" and is shown as the largest one. m_nValue itself
    // keeps the mark.
    const int64_t shown = m_nValue < 0 ? static_cast<int64_t>(MaxValue()) : m_nValue;
    SetEditText(m_edit, BusValueText(m_nBase, shown, MemberCount(), BusNegative::AsIs), m_showing);
}

BusValueReading CBusTriggerSetupDlg::ReadValue() const
{
    return ReadBusValue(m_nBase, EditText(m_edit), MemberCount());
}

void CBusTriggerSetupDlg::CheckBase()
{
    if (QRadioButton* r = BaseRadio(m_nBase))
        r->setChecked(true);
}

void CBusTriggerSetupDlg::EnableValue(bool on)
{
    m_binary->setEnabled(on);
    m_decimal->setEnabled(on);
    m_hex->setEnabled(on);
    m_edit->setEnabled(on);
}

bool CBusTriggerSetupDlg::OnInitDialog()
{
    m_initialised = true;
    m_busRow = SelectedBusRow(m_doc, m_busItem);
    // Without a bus row the operator box stays empty, which OnOK tests for.
    if (!m_busRow)
        return false;
    SetNameText(m_name, m_busRow->GetName(), m_showing);
    m_nBase = m_doc->GetValueFormat();
    if (m_nBase == kFormatAscii)
        m_nBase = kFormatDecimal;
    else if (m_nBase < kFormatHex || m_nBase > kFormatBinary)
        m_nBase = kFormatHex;  // the dialog has no form for the other formats
    // The cast brings back the negative marks that OnOK stores as unsigned: -1 for don't care and
    // -2 for a pattern with an x.
    m_nValue = static_cast<int64_t>(m_busItem->GetTriggerValue());
    if (m_nBase == kFormatBinary) {
        EnableValue(true);
        // The member conditions as a pattern, the last member first.
        std::string text;
        for (int k = 0; k < MemberCount(); ++k) {
            const CViewItem* m = BusMember(*m_doc, m_busRow, k);
            const int c = m ? m->GetTriggerCondition() : -1;
            // Inserting at the front puts member 0 last. Members 0, 1 and 2 with high, low and no
            // condition grow the text from "1" to "01" to "x01".
            text.insert(text.begin(), c == CViewItem::TrigHigh ? '1' : c == CViewItem::TrigLow ? '0' : 'x');
        }
        m_nLowWord = static_cast<int32_t>(m_nValue);
        LimitValueText();
        SetEditText(m_edit, text, m_showing);
    } else {
        LimitValueText();
        ShowValue();
        FocusAll(m_edit);
    }
    m_operator->addItem(BusText(kIdsDontCareOperator));
    m_operator->addItem(BusText(kIdsEqualOperator));
    m_operator->setCurrentIndex(kEqualIndex);
    LimitValueText();
    CheckBase();
    return true;
}

// The order matters: ReadValue parses by m_nBase, so the text is read before the base changes.
// "FF" in hex reads as 255 and is then shown as "255" in decimal; with the base changed first,
// "FF" would be parsed as a decimal number. The new length limit comes before the new text for the
// reason given at LimitValueText.
void CBusTriggerSetupDlg::OnBaseClicked(int base)
{
    // The dialog keeps what it read; the bus item changes only on OK.
    m_nValue = ReadValue().value;
    m_nBase = base;
    CheckBase();
    LimitValueText();
    ShowValue();
    FocusAll(m_edit);
}

void CBusTriggerSetupDlg::OnSelchangeOperator()
{
    // Either choice drops the entered value; ShowValue then shows the largest one, and with don't
    // care the controls are disabled as well.
    m_nValue = -1;
    const bool equal = m_operator->currentIndex() == kEqualIndex;
    EnableValue(equal);
    LimitValueText();
    ShowValue();
    if (equal)
        FocusAll(m_edit);
}

void CBusTriggerSetupDlg::OnChangeValue()
{
    if (m_showing)
        return;
    const std::string text = Upper(EditText(m_edit));
    if (text.empty()) {
        PlainBox(BusText(kIdsVoidCharacterText));
        // m_nValue is not updated while typing, so an emptied box goes back to the value last read
        // or loaded, not to the text just deleted.
        ShowValue();
        FocusAll(m_edit);
        return;
    }
    if (FirstRefusedBusChar(m_nBase, text) >= 0) {
        WarnBox(BusText(kIdsVoidCharacterText));
        FocusAll(m_edit);
    }
}

// Turns the pattern into one condition per member, read from the right: "x01" makes member 0 high,
// member 1 low and member 2 free. It fills the list and the value without touching the document,
// and returns false when the pattern is longer than the bus or cannot be read as a number.
bool CBusTriggerSetupDlg::ApplyPattern(std::vector<MemberCondition>& out, int64_t& value)
{
    out.clear();
    const std::string text = EditText(m_edit);
    bool dontCare = false;
    int k = 0;
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c != '0' && c != '1' && c != 'x' && c != 'X')
            continue;
        // k advances for pattern characters alone, so a skipped character does not use up a
        // member.
        CViewItem* row = BusMember(*m_doc, m_busRow, k++);
        if (!row)
            return false;
        const int condition = c == '1' ? CViewItem::TrigHigh : c == '0' ? CViewItem::TrigLow : CViewItem::TrigNone;
        dontCare = dontCare || condition == CViewItem::TrigNone;
        out.push_back({row, condition});
    }
    if (dontCare) {
        // One number cannot hold a free bit, so -2 marks the pattern and the member conditions
        // carry the detail.
        value = -2;
        return true;
    }
    const BusValueReading r = ReadBusValue(kFormatBinary, text, MemberCount());
    value = r.value;
    return r.ok;
}

// Each branch collects conditions first and returns on a failed check, so the document is written
// either completely or not at all. Don't care frees each member and keeps the value at -1; the
// binary base goes through ApplyPattern, and the other bases go through a range check and
// ValueConditions.
void CBusTriggerSetupDlg::OnOK()
{
    std::vector<MemberCondition> conditions;
    int64_t value = -1;
    const bool dontCare = m_operator->currentIndex() == kDontCareIndex;
    if (dontCare) {
        for (int k = 0; k < MemberCount(); ++k) {
            CViewItem* row = BusMember(*m_doc, m_busRow, k);
            if (!row)
                return;
            conditions.push_back({row, CViewItem::TrigNone});
        }
        if (!m_busItem)
            return;
    } else if (m_nBase == kFormatBinary || m_operator->count() == 0) {
        // With no bus row ApplyPattern has nothing to work on and is skipped, leaving the list
        // empty.
        if (m_busRow && !ApplyPattern(conditions, value)) {
            WarnBox(BusText(kIdsCheckCharactersText));
            FocusAll(m_edit);
            return;
        }
    } else {
        const BusValueReading r = ReadValue();
        // As unsigned, a negative value becomes very large, so this one comparison refuses both
        // ends. For 8 members 256 is refused, and the hex message then reads "(MIN:0,MAX:FF)".
        if (!r.ok || static_cast<uint64_t>(r.value) > MaxValue()) {
            char bounds[64];
            if (m_nBase == kFormatHex)
                std::snprintf(bounds, sizeof bounds, "(MIN:0,MAX:%llX)", static_cast<unsigned long long>(MaxValue()));
            else
                std::snprintf(bounds, sizeof bounds, "(Min:0,Max:%llu)", static_cast<unsigned long long>(MaxValue()));
            WarnBox(BusText(kIdsCheckCharactersBreak) + QString::fromLatin1(bounds));
            FocusAll(m_edit);
            return;
        }
        value = r.value;
        if (!ValueConditions(*m_doc, m_busRow, MemberCount(), value, conditions))
            return;
    }
    if (m_doc) {
        for (const MemberCondition& c : conditions)
            m_doc->SetChannelTriggerCondition(c.row->GetChannel(), c.condition);
        if (m_busItem && m_busRow)
            m_busItem->SetTriggerValue(static_cast<uint64_t>(value));
        m_doc->SetSettingsChanged(true);
    }
    m_nValue = value;
    // Calls the base class directly, so that an overridden accept() is not entered again.
    QDialog::accept();
}

// ---------------------------------------------------------------- Bus Filter Setup

CBusFilterDlg::CBusFilterDlg(CVelmoraDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    BusText(kIdsBusTriggerTitle);
    setWindowTitle(QStringLiteral("Bus Filter Setup"));
    auto* grid = new QGridLayout;
    m_name = AddRow(this, grid, 0, "Bus Name:", kIdName);
    m_name->setReadOnly(true);
    m_operator = AddOperator(this, grid, 1, kIdOperator);
    m_edit = AddRow(this, grid, 2, "Value:", kIdValue);
    grid->addWidget(m_radios.Make(this, {1314, 1010, 1313, 1446, 3340, 1136, 1137}), 3, 0, 1, 2);
    auto* top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(AddButtons(this, "OK"));
    m_radios.OnClicked([this](int format) { OnFormatClicked(format); });
    connect(m_operator, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeOperator(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
}

void CBusFilterDlg::showEvent(QShowEvent* e)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(e);
}

int CBusFilterDlg::MemberCount() const
{
    // A row is found through m_doc, so with a row set the document needs no test of its own.
    return m_row ? m_doc->GetChildChannelCount(m_row) : 0;
}

int64_t CBusFilterDlg::MaxValue() const
{
    const int n = MemberCount();
    // In the signed format the top member is the sign, so 8 members leave 7 bits and a maximum of
    // 127. A single member keeps its one bit, as no bits would be left otherwise.
    const int bits = m_nFormat == kFormatSigned && n > 1 ? n - 1 : n;
    return BusValueMaximum(kFormatHex, bits, 32);
}

void CBusFilterDlg::LimitValueText()
{
    const int limit = BusValueDigits(m_nFormat, MemberCount());
    m_edit->setMaxLength(limit > 0 ? limit : 32767);
}

void CBusFilterDlg::ShowValue()
{
    // Unlike the trigger dialog, this writes the maximum back into m_nValue, so later format
    // changes start from it. In the complement format a negative number is a real value and stays.
    if (m_nValue < 0 && m_nFormat != kFormatComplement)
        m_nValue = MaxValue();
    SetEditText(m_edit, BusValueText(m_nFormat, m_nValue, MemberCount(), BusNegative::AsIs), m_showing);
}

BusValueReading CBusFilterDlg::ReadValue() const
{
    return ReadBusValue(m_nFormat, EditText(m_edit), MemberCount());
}

// Builds the pattern from the filter conditions of the channels, member 0 last. Condition 1 is
// '1', 2 is '0' and the rest is 'x', the same codes that OnOK writes.
std::string CBusFilterDlg::ChannelPattern() const
{
    std::string text;
    const CParamClass& p = m_doc->GetParam();
    for (int k = 0; k < MemberCount(); ++k) {
        const CViewItem* m = BusMember(*m_doc, m_row, k);
        const int channel = m ? m->GetChannel() : -1;
        // Channels outside the filter table have no stored condition and count as 0, which shows
        // as 'x'.
        const int c = channel >= 0 && channel < CParamClass::kFilterChannels ? p.GetFilterCondition(channel) : 0;
        text.insert(text.begin(), c == 1 ? '1' : c == 2 ? '0' : 'x');
    }
    return text;
}

bool CBusFilterDlg::OnInitDialog()
{
    m_initialised = true;
    m_row = SelectedBusRow(m_doc, m_bus);
    if (!m_row)
        return false;
    SetNameText(m_name, m_row->GetName(), m_showing);
    m_nFilterMode = m_bus->GetFilterMode();
    m_nValue = m_bus->GetFilterValue();
    m_nFormat = m_bus->GetFilterFormat();
    if (m_nFormat == kFormatBinary) {
        m_radios.Enable(true);
        // A mode other than 0 means the stored value does not describe the filter, so the text
        // comes from the channel conditions instead.
        if (m_nFilterMode != 0) {
            LimitValueText();
            SetEditText(m_edit, ChannelPattern(), m_showing);
        } else {
            LimitValueText();
            ShowValue();
        }
    } else {
        LimitValueText();
        ShowValue();
        FocusAll(m_edit);
    }
    m_operator->addItem(BusText(kIdsDontCareOperator));
    m_operator->addItem(BusText(kIdsEqualOperator));
    m_operator->setCurrentIndex(kEqualIndex);
    LimitValueText();
    m_radios.Check(m_nFormat);
    // Equal counters mean that m_nValue is up to date. A format click before any typing then
    // converts the stored value and does not parse the text, which may be a pattern with an x.
    m_nEdits = m_nParsedEdits = 0;
    return true;
}

void CBusFilterDlg::OnChangeValue()
{
    if (m_showing)
        return;
    const std::string text = Upper(EditText(m_edit));
    BusCharRules rules;
    // '!' comes right after the space in ASCII, so this lowest character leaves the space out.
    rules.asciiLowest = '!';
    rules.asciiRefuseDelete = true;
    if (FirstRefusedBusChar(m_nFormat, text, rules) >= 0) {
        const QString message = BusText(kIdsVoidCharacterText);
        if (m_nFormat == kFormatSigned)
            PlainBox(message);
        else
            WarnBox(message);
        // m_showing is not set here, so textChanged calls this method again for the "0" and that
        // call counts an edit too. The counter may rise by two, which does no harm because
        // OnFormatClicked just compares it for a difference.
        m_edit->setText(QStringLiteral("0"));
        FocusAll(m_edit);
    }
    ++m_nEdits;
}

// The text is parsed in the old format, and just when it was edited since the last parse. With 3
// edits and 2 parsed the box is read and the counters meet; a second click finds 3 and 3 and
// converts m_nValue as it is.
void CBusFilterDlg::OnFormatClicked(int format)
{
    if (m_nEdits != m_nParsedEdits) {
        m_nParsedEdits = m_nEdits;
        m_nValue = ReadValue().value;
    }
    m_nFormat = format;
    m_radios.Check(format);
    LimitValueText();
    ShowValue();
    FocusAll(m_edit);
}

void CBusFilterDlg::OnSelchangeOperator()
{
    m_nValue = -1;
    const bool equal = m_operator->currentIndex() == kEqualIndex;
    m_radios.Enable(equal);
    m_edit->setEnabled(equal);
    LimitValueText();
    ShowValue();
    if (equal)
        FocusAll(m_edit);
}

void CBusFilterDlg::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text().toUpper();
    const QChar c = t.isEmpty() ? QChar() : t[0];
    // Filters characters that reach the dialog in the hex and binary formats. Keys that carry no
    // text, such as the arrows, go on to QDialog, as does everything in the other formats.
    if (!t.isEmpty() && (m_nFormat == kFormatHex || m_nFormat == kFormatBinary)) {
        const bool pass = m_nFormat == kFormatHex ? ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
                                                  : (c == '0' || c == '1' || c == 'X');
        if (!pass)
            return;
    }
    QDialog::keyPressEvent(e);
}

void CBusFilterDlg::OnOK()
{
    if (!m_doc)
        return;
    CParamClass& p = m_doc->GetParam();
    const int channels = m_doc->GetChannelCount();
    struct FilterWrite {
        int channel;
        int condition;
    };
    // Everything is checked before the first condition is written.
    std::vector<FilterWrite> writes;
    // With don't care, value stays 0 and each listed member gets condition 0. The text in the box
    // is then not read, so it cannot stop OK.
    const bool dontCare = m_operator->currentIndex() == kDontCareIndex;
    bool patternDontCare = false;
    int64_t value = 0;
    const bool pattern = !dontCare && m_nFormat == kFormatBinary;
    if (pattern) {
        const std::string text = EditText(m_edit);
        int k = 0;
        bool ok = true;
        for (size_t i = text.size(); ok && i-- > 0;) {
            const char c = text[i];
            if (c != '0' && c != '1' && c != 'x' && c != 'X')
                continue;
            const CViewItem* m = BusMember(*m_doc, m_row, k);
            if (!m) {
                ok = false;
                break;
            }
            const int channel = m->GetChannel();
            const bool valid = channel != -1 && channel < 64;
            if (c == 'x' || c == 'X')
                patternDontCare = true;
            if (!valid)
                continue;
            if (channel < CParamClass::kFilterChannels)
                writes.push_back({channel, c == '1' ? 1 : c == '0' ? 2 : 0});
            ++k;
        }
        // A pattern with an x has no single value, so it is read as a number just when each
        // position is 0 or 1.
        if (ok && !patternDontCare) {
            const BusValueReading r = ReadBusValue(kFormatBinary, text, MemberCount());
            ok = r.ok;
            value = r.value;
        }
        if (!ok) {
            WarnBox(BusText(kIdsCheckCharactersText));
            FocusAll(m_edit);
            return;
        }
    } else {
        if (!dontCare) {
            const BusValueReading r = ReadValue();
            if (!r.ok) {
                // An unreadable text would read as every channel high.
                WarnBox(BusText(kIdsCheckCharactersText));
                FocusAll(m_edit);
                return;
            }
            value = r.value;
        }
        for (int k = 0; k < MemberCount(); ++k) {
            const CViewItem* m = BusMember(*m_doc, m_row, k);
            if (!m) {
                FocusAll(m_edit);
                return;
            }
            const int channel = m->GetChannel();
            // Members without a channel, or with one beyond the device or the filter table, are
            // passed over but still use up their bit, since k counts members.
            if (channel == -1 || channel >= channels || channel >= CParamClass::kFilterChannels)
                continue;
            // Bit k belongs to member k: value 5 on three members gives high, low, high, written
            // as 1, 2, 1. The test of k comes first because shifting a 64-bit number by 64 or more
            // is undefined.
            const bool high = k < 64 && ((static_cast<uint64_t>(value) >> k) & 1u);
            writes.push_back({channel, dontCare ? 0 : high ? 1 : 2});
        }
    }
    for (const FilterWrite& w : writes)
        p.SetFilterCondition(w.channel, w.condition);
    if (m_bus) {
        if (pattern) {
            // Mode 2 marks a pattern with free bits; on the next opening in binary it makes
            // OnInitDialog rebuild the text from the channel conditions.
            if (patternDontCare)
                m_bus->SetFilterMode(2);
            else
                m_bus->SetFilterValue(value);
        } else if (dontCare) {
            // Mode 1 marks don't care; the bus item's filter value is not set here.
            m_bus->SetFilterMode(1);
        } else {
            m_bus->SetFilterMode(0);
            m_bus->SetFilterValue(value);
        }
    }
    // The filter is shared by the whole document, so all its channels are looked at. Setting this
    // bus to don't care turns the filter off just when no other channel has a condition left.
    bool any = false;
    for (int c = 0; c < channels && c < CParamClass::kFilterChannels; ++c)
        any = any || p.GetFilterCondition(c) > 0;
    p.SetFilterOn(any);
    // The setter takes three formats at once, so the two trigger formats are passed back as they
    // are and the filter format alone changes.
    if (m_bus)
        m_bus->SetValueFormats(m_bus->GetTriggerFormat(), m_bus->GetProtocolTriggerFormat(), m_nFormat);
    m_doc->SetSettingsChanged(true);
    m_nValue = value;
    QDialog::accept();
}

bool RunBusFilterDialog(CVelmoraDoc& doc)
{
    // No OnInitDialog call is needed here, because showEvent makes it on the first show.
    CBusFilterDlg dlg(&doc);
    return RunModal(dlg) == QDialog::Accepted;
}

}  // namespace velmora
