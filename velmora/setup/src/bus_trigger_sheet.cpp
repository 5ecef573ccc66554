/*
 * Runs the modal sheet that sets a trigger on a bus. The value page turns a typed number or bit
 * pattern into one condition per member channel, and the protocol page, added when model option 21
 * is on, edits a copy of the document's protocol trigger record. Both pages load from the document
 * in OnInitDialog, so they need their document before that, and hold value and format in their own
 * fields while the user types or switches format. The document and bus items are written when the
 * sheet's OnOK calls the pages' ApplyTrigger. Each page counts text changes, so a format switch
 * reads the field again only after an edit.
 */
#include "platform/number_typing.h"
#include "bus_trigger_sheet.h"

#include "bus_data_item.h"
#include "bus_value_text.h"
#include "doc_bus_binding.h"
#include "doc_host.h"
#include "doc_view.h"
#include "help_open.h"
#include "modal_run.h"
#include "setup_strings.h"
#include "tip_list_box.h"
#include "title_tip_combo.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora {

namespace {

// These are positions in the operator box and must match the order in which InitControls adds the
// two entries.
constexpr int kDontCareIndex = 0;
constexpr int kEqualIndex = 1;

// A missing edit reads as empty text. The Latin-1 conversion gives the byte string that the bus
// value readers take.
std::string EditText(const QLineEdit* edit)
{
    return edit ? edit->text().toLatin1().toStdString() : std::string();
}

// Counts as off when there is no host or its options are not loaded yet, which leaves the sheet
// with the value page alone.
bool ModelOption21()
{
    IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().IsLoaded() && host->GetModelOptions().GetOption(21) != 0;
}

// Callers gather the conditions of all members first and call this last, so a member that fails
// leaves the document untouched. Every entry needs a non-null row.
void WriteConditions(CVelmoraDoc& doc, const std::vector<MemberCondition>& conditions)
{
    for (const MemberCondition& c : conditions)
        doc.SetChannelTriggerCondition(c.row->GetChannel(), c.condition);
}

// SetValueFormats takes all three formats at once, so the other two are read back and passed
// through unchanged.
void SetTriggerFormat(CBusDataItem& bus, int format)
{
    bus.SetValueFormats(format, bus.GetProtocolTriggerFormat(), bus.GetFilterFormat());
}

void SetProtocolFormat(CBusDataItem& bus, int format)
{
    bus.SetValueFormats(bus.GetTriggerFormat(), format, bus.GetFilterFormat());
}

// Decides whether a packet kind carries a value to compare. The packet list holds kinds 3000 to
// 4999: kind 3005 leaves the value field disabled, while 4002 enables it.
bool IsDataKind(int kind)
{
    return kind >= 4000 && kind <= 4999;
}

}  // namespace

// ---------------------------------------------------------------- bus value page

CBusTriggerGPage::CBusTriggerGPage() : plat::CPropertyPage(BusText(kIdsBusTriggerTitle))
{
    CreateControls();
}

bool CBusTriggerGPage::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return doc != nullptr;
}

// Without a document or a bus row the count is 0, and the width, the maximum and the digit limit
// are all worked out from that 0.
int CBusTriggerGPage::MemberCount() const
{
    return m_doc && m_busRow ? m_doc->GetChildChannelCount(m_busRow) : 0;
}

int64_t CBusTriggerGPage::GetMaxValue() const
{
    return BusValueMaximum(m_nFormat, MemberCount());
}

int CBusTriggerGPage::MaxCharacters() const
{
    return BusValueDigits(m_nFormat, MemberCount());
}

void CBusTriggerGPage::CreateControls()
{
    auto* grid = new QGridLayout;
    m_busBox = new CTitleTipComboBox(this);
    m_busBox->setObjectName(QString::number(kIdBusTriggerBus));
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QString::number(kIdBusTriggerOperator));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kIdBusTriggerValue));
    plat::WordForDroppedKeys(m_edit);  // its length is the value's digits
    grid->addWidget(new QLabel(QStringLiteral("Bus Name"), this), 0, 0);
    grid->addWidget(m_busBox, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operator"), this), 2, 0);
    grid->addWidget(m_operator, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Value"), this), 4, 0);
    grid->addWidget(m_edit, 5, 0);
    // The empty row 6 takes the spare height and keeps the controls together at the top.
    grid->setRowStretch(6, 1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addWidget(m_radios.Make(this, {1133, 1376, 1375, 1134, 1135, 1136, 1137}));
}

// Fills the page before connecting the signals. With no bus to show, the operator box stays empty
// and the format keeps its initial value, but the handlers are connected all the same.
void CBusTriggerGPage::OnInitDialog()
{
    if (FillBusList()) {
        m_nFormat = m_busItem ? m_busItem->GetTriggerFormat() : 1;
        InitControls();
    }
    // Both counters start equal, so a format click before any edit keeps the loaded m_nValue
    // instead of reading the field.
    m_nParsedEdits = m_nEdits = 0;
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
    // The activated signal comes from user choices only, so setting the index in code, as
    // InitControls and SetDefaults do, does not run these handlers.
    connect(m_busBox, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeBus(); });
    connect(m_operator, qOverload<int>(&QComboBox::activated), this, [this] { OnSelchangeOperator(); });
    m_radios.OnClicked([this](int format) { OnFormatClicked(format); });
}

// Lists the document's bus rows and picks the one belonging to the current selection. Returns
// false without a document or any bus row, and then no bus is taken.
bool CBusTriggerGPage::FillBusList()
{
    m_busBox->clear();
    if (!m_doc)
        return false;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        CViewItem* row = m_doc->GetViewItem(i);
        if (!row || !row->IsBus())
            continue;
        const int index = m_busBox->AddString(QString::fromLatin1(row->GetName()));
        // The item holds a bare pointer to the document's row, so the rows must outlive the open
        // sheet.
        if (index >= 0)
            m_busBox->setItemData(index, QVariant::fromValue(static_cast<void*>(row)));
    }
    if (m_busBox->count() == 0)
        return false;
    int chosen = 0;
    if (const CViewItem* sel = m_doc->GetSelectedViewItem()) {
        // A selected bus gives its own id and a selected channel gives the id of its bus. A
        // channel with bus id 3 picks the row whose id is 3; an id of -1, or one that is not in
        // the box, leaves the first entry chosen.
        const int32_t want = sel->IsBus() ? sel->GetId() : sel->GetBusId();
        if (want != -1)
            for (int i = 0; i < m_busBox->count(); ++i)
                if (static_cast<CViewItem*>(m_busBox->itemData(i).value<void*>())->GetId() == want) {
                    chosen = i;
                    break;
                }
    }
    m_busBox->SetCurSel(chosen);
    // Setting the index in code does not run OnSelchangeBus, so the bus has to be taken here
    // explicitly.
    TakeBus(chosen);
    return true;
}

// Keeps the row and the bus item in step: the row gives the member count, the item holds the
// stored value and formats. The item can be null while the row is not, so users of m_busItem test
// it separately.
void CBusTriggerGPage::TakeBus(int index)
{
    m_busRow = static_cast<CViewItem*>(m_busBox->itemData(index).value<void*>());
    m_busItem = m_busRow ? AsBusItem(m_doc->GetBusById(m_busRow->GetId())) : nullptr;
}

void CBusTriggerGPage::InitControls()
{
    m_operator->clear();
    m_operator->addItem(BusText(kIdsDontCareOperator));
    m_operator->addItem(BusText(kIdsEqualOperator));
    // The page opens on Equal even when Don't care was stored; ShowValue then replaces the stored
    // -1, except in the complement format.
    m_operator->setCurrentIndex(kEqualIndex);
    m_radios.Check(m_nFormat);
    // ApplyDontCare stores all 64 bits set, which this cast turns into -1, the same value used
    // when there is no bus item.
    m_nValue = m_busItem ? static_cast<int64_t>(m_busItem->GetTriggerValue()) : -1;
    LimitValueText();
    ShowValue();
    FocusAll(m_edit);
}

void CBusTriggerGPage::LimitValueText()
{
    // ASCII takes one character whatever the bus width. With no members the limit would be 0 and
    // block typing, so 32767, the default maximum of QLineEdit, is used instead.
    const int limit = m_nFormat == kFormatAscii ? 1 : MaxCharacters();
    m_edit->setMaxLength(limit > 0 ? limit : 32767);
}

void CBusTriggerGPage::ShowValue()
{
    // A negative value (don't care, or a pattern) shows the width's maximum, in the page only.
    if (m_nValue < 0 && m_nFormat != kFormatComplement)
        m_nValue = GetMaxValue();
    // setText emits textChanged before it returns. The flag stops OnChangeValue from counting the
    // page's own text as an edit and marking the page modified.
    m_showing = true;
    m_edit->setText(QString::fromLatin1(BusValueText(m_nFormat, m_nValue, MemberCount()).c_str()));
    m_showing = false;
}

BusValueReading CBusTriggerGPage::ParseValue() const
{
    return ReadBusValue(m_nFormat, EditText(m_edit), MemberCount());
}

void CBusTriggerGPage::OnChangeValue()
{
    if (!m_edit)
        return;
    std::string text = EditText(m_edit);
    // Only the checked copy is put in upper case; the field keeps the letters as typed.
    if (m_nFormat == kFormatHex)
        text = QString::fromLatin1(text.c_str()).toUpper().toLatin1().toStdString();
    if (FirstRefusedBusChar(m_nFormat, text) >= 0) {
        const QString message = BusText(kIdsVoidCharacterText);
        if (m_nFormat == kFormatSigned)
            PlainBox(message);
        else
            WarnBox(message);
        // This setText runs the handler again for the "0", so one refused character can raise
        // m_nEdits twice. That does no harm, because the counter is only compared with
        // m_nParsedEdits for being different.
        m_edit->setText(QStringLiteral("0"));
        FocusAll(m_edit);
    }
    if (!m_showing) {
        ++m_nEdits;
        m_bModified = true;
    }
}

void CBusTriggerGPage::OnFormatClicked(int format)
{
    if (!m_edit)
        return;
    // The text is read in the old format, so this must come before m_nFormat changes: "10" typed
    // in hexadecimal has to be taken as 16 before the field turns to decimal.
    if (m_nEdits != m_nParsedEdits) {
        m_nParsedEdits = m_nEdits;
        // The dialog keeps what it read; the bus item changes only on OK.
        const BusValueReading r = ParseValue();
        m_nValue = r.value;
    }
    m_nFormat = format;
    m_radios.Check(format);
    LimitValueText();
    ShowValue();
    FocusAll(m_edit);
    m_bModified = true;
}

// Drops whatever was typed for the previous bus and loads the stored value and format of the new
// one. The operator stays as it is.
void CBusTriggerGPage::OnSelchangeBus()
{
    if (!m_busBox || m_busBox->count() == 0 || m_busBox->currentIndex() < 0)
        return;
    TakeBus(m_busBox->currentIndex());
    m_bModified = true;
    m_nValue = m_busItem ? static_cast<int64_t>(m_busItem->GetTriggerValue()) : -1;
    m_nFormat = m_busItem ? m_busItem->GetTriggerFormat() : 1;
    m_radios.Check(m_nFormat);
    LimitValueText();
    ShowValue();
    FocusAll(m_edit);
}

void CBusTriggerGPage::OnSelchangeOperator()
{
    if (!m_operator)
        return;
    // The value is reset for both operators, so going to Don't care and back to Equal does not
    // bring back the earlier number.
    m_nValue = -1;
    const bool equal = m_operator->currentIndex() == kEqualIndex;
    m_radios.Enable(equal);
    m_edit->setEnabled(equal);
    LimitValueText();
    ShowValue();
    if (equal)
        FocusAll(m_edit);
    m_bModified = true;
}

bool CBusTriggerGPage::SetDefaults()
{
    if (!m_edit)
        return false;
    m_nValue = GetMaxValue();
    m_nFormat = kFormatHex;
    m_radios.Check(m_nFormat);
    LimitValueText();
    m_operator->setCurrentIndex(kEqualIndex);
    m_radios.Enable(true);
    m_edit->setEnabled(true);
    ShowValue();
    FocusAll(m_edit);
    m_bModified = true;
    return true;
}

// Puts the focus back on the value for correction. An id of 0 does this without a message.
void CBusTriggerGPage::Refuse(unsigned id)
{
    if (id != 0)
        WarnBox(BusText(id));
    FocusAll(m_edit);
}

// Clears the condition of every member that has a channel. A missing row or bus item returns false
// before the first write.
bool CBusTriggerGPage::ApplyDontCare()
{
    std::vector<MemberCondition> conditions;
    for (int k = 0; k < MemberCount(); ++k) {
        CViewItem* row = BusMember(*m_doc, m_busRow, k);
        if (!row)
            return false;
        // A member with channel -1 has no channel to set and is skipped without failing the whole
        // bus.
        if (row->GetChannel() != -1)
            conditions.push_back({row, CViewItem::TrigNone});
    }
    if (!m_busItem)
        return false;
    WriteConditions(*m_doc, conditions);
    // All bits set marks Don't care; the next load casts it to -1.
    m_busItem->SetTriggerValue(~uint64_t{0});
    return true;
}

bool CBusTriggerGPage::ApplyBitPattern()
{
    std::vector<MemberCondition> conditions;
    bool dontCare = false;
    // Stays -2 when the pattern holds don't-care places, since no single number describes it.
    // Stored unsigned it is 0xFFFFFFFFFFFFFFFE and loads again as -2, distinct from the -1 of
    // Don't care. A pattern without such places is read as a number below and replaces it.
    int64_t value = -2;
    bool ok = PatternConditions(*m_doc, m_busRow, MemberCount(), EditText(m_edit), conditions, dontCare);
    if (ok && !dontCare) {
        const BusValueReading r = ParseValue();
        ok = r.ok;
        value = r.value;
    }
    if (!ok || !m_busItem) {
        Refuse(kIdsCheckCharactersText);
        return false;
    }
    WriteConditions(*m_doc, conditions);
    m_nValue = value;
    m_busItem->SetTriggerValue(static_cast<uint64_t>(value));
    return true;
}

bool CBusTriggerGPage::ApplyValue()
{
    const BusValueReading r = ParseValue();
    if (!r.ok) {
        // An unreadable text would read as all members high.
        Refuse(kIdsCheckCharactersText);
        return false;
    }
    std::vector<MemberCondition> conditions;
    // Builds the conditions for all members before any is written; on failure the focus returns to
    // the field without a message and the document is unchanged.
    if (!ValueConditions(*m_doc, m_busRow, MemberCount(), r.value, conditions) || !m_busItem) {
        Refuse(0);
        return false;
    }
    WriteConditions(*m_doc, conditions);
    m_nValue = r.value;
    m_busItem->SetTriggerValue(static_cast<uint64_t>(r.value));
    return true;
}

bool CBusTriggerGPage::ApplyTrigger()
{
    if (!m_edit || !m_doc)
        return false;
    // The empty text is refused before anything is written.
    if (m_edit->text().isEmpty()) {
        // The test covers Don't care too, where the field is disabled but still holds the text
        // from ShowValue.
        WarnBox(BusText(kIdsValueEmpty));
        return false;
    }
    bool ok;
    if (m_operator->currentIndex() == kDontCareIndex)
        ok = ApplyDontCare();
    else if (m_nFormat == kFormatBinary)
        ok = ApplyBitPattern();
    else
        ok = ApplyValue();
    if (!ok)
        return false;
    // m_busItem is not null here, because each of the three apply methods returns false without
    // it. The format is stored only after the value was accepted.
    SetTriggerFormat(*m_busItem, m_nFormat);
    m_doc->SetSettingsChanged(true);
    return true;
}

// ---------------------------------------------------------------- protocol page

CBusTriggerSPage::CBusTriggerSPage() : plat::CPropertyPage(QStringLiteral("Protocol Analyzer Trigger"))
{
    m_record.kind = 1;
    CreateControls();
}

bool CBusTriggerSPage::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return true;
}

void CBusTriggerSPage::CreateControls()
{
    m_check = new QCheckBox(QStringLiteral("Allow Protocol Analyzer Trigger"), this);
    m_check->setObjectName(QString::number(kIdProtocolAllow));
    m_protocols = new CXTipListBox(this);
    m_protocols->setObjectName(QString::number(kIdProtocolBusList));
    m_kinds = new CXTipListBox(this);
    m_kinds->setObjectName(QString::number(kIdProtocolKindList));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(kIdProtocolValue));
    plat::WordForDroppedKeys(m_edit);
    auto* left = new QVBoxLayout;
    left->addWidget(m_check);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Protocol Analyzer:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Protocol Packet:"), this), 0, 1);
    lists->addWidget(m_protocols, 1, 0);
    lists->addWidget(m_kinds, 1, 1);
    left->addLayout(lists);
    left->addWidget(new QLabel(QStringLiteral("Value:"), this));
    left->addWidget(m_edit);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(m_radios.Make(this, {1009, 1008, 1379, 1010, 3361, 1012, 1013}));
}

void CBusTriggerSPage::OnInitDialog()
{
    LoadTrigger();
    ShowTrigger();
    m_nParsedEdits = m_nEdits = 0;
    connect(m_check, &QCheckBox::clicked, this, [this] { OnAllowTrigger(); });
    // m_filling mutes both list handlers while OnSelchangeProtocol rebuilds the packet list in
    // code.
    connect(m_protocols, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            OnSelchangeProtocol();
    });
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            OnSelchangePacket();
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeValue(); });
    m_radios.OnClicked([this](int format) { OnFormatClicked(format); });
}

void CBusTriggerSPage::LoadTrigger()
{
    if (!m_doc)
        return;
    const CProtocolTriggerRecord doc = m_doc->GetProtocolTrigger();
    // A trigger that is off is not copied, so the page keeps its initial record and
    // SelectProtocolBus falls back to the first bus.
    if (!doc.on)
        return;
    m_record.on = doc.on;
    m_record.busId = doc.busId;
    m_record.pageWordB = doc.pageWordB;
    m_record.value = doc.value;
    m_record.compareValue = doc.compareValue;
    m_record.packetCode = doc.packetCode;
    m_record.kind = 1;
    // The bus is found by its id; the stored word at +8 carries nothing.
    m_recordBus = AsBusItem(m_doc->GetBusById(doc.busId));
}

// Lists only the protocol buses, each item holding its bus pointer. The list widget owns the
// items, not the buses. False means there is nothing to trigger on.
bool CBusTriggerSPage::FillProtocolList()
{
    m_protocols->clear();
    if (!m_doc)
        return false;
    for (int i = 0; i < m_doc->GetBusCount(); ++i) {
        CBusDataItem* bus = AsBusItem(m_doc->GetBusAt(i));
        if (!bus || !bus->IsProtocolBus())
            continue;
        auto* item = new QListWidgetItem(QString::fromLatin1(bus->GetDisplayName(true).c_str()), m_protocols);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(bus)));
    }
    return m_protocols->count() > 0;
}

// Needs at least one entry in the list, which ShowTrigger makes sure of by stopping when
// FillProtocolList returns false. A bus that is not listed, or none at all, is replaced by the
// first entry.
void CBusTriggerSPage::SelectProtocolBus()
{
    int chosen = -1;
    for (int i = 0; i < m_protocols->count() && m_recordBus; ++i)
        if (m_protocols->item(i)->data(Qt::UserRole).value<void*>() == m_recordBus)
            chosen = i;
    if (chosen < 0) {
        chosen = 0;
        m_recordBus = static_cast<CBusDataItem*>(m_protocols->item(0)->data(Qt::UserRole).value<void*>());
    }
    m_protocols->setCurrentRow(chosen);
    if (m_recordBus && m_recordBus->GetPacketItemCount() < 1)
        m_recordBus->LoadPacketItems();
}

void CBusTriggerSPage::FillPacketList()
{
    m_kinds->clear();
    if (!m_recordBus)
        return;
    if (m_recordBus->GetPacketItemCount() < 1)
        m_recordBus->LoadPacketItems();
    for (int i = 0; i < m_recordBus->GetPacketItemCount(); ++i) {
        int kind = 0;
        uint32_t colour = 0;
        std::string name;
        int width = 0;
        if (!m_recordBus->GetPacketItem(i, kind, colour, name, width) || kind < 3000 || kind > 4999)
            continue;
        auto* item = new QListWidgetItem(QString::fromLatin1(name.c_str()), m_kinds);
        // Entries outside 3000 to 4999 are skipped, so a list row is not the packet index: if item
        // 0 has kind 2000 and item 1 has kind 3000, the latter sits in row 0. Later lookups
        // therefore use the kind kept here.
        item->setData(Qt::UserRole, kind);
    }
}

// Selects the recorded kind, or the first row when the code is below 3000 or not in the list, and
// then takes the code back from the chosen row. Listed kinds end at 4999, so they fit in 16 bits.
void CBusTriggerSPage::SelectPacketKind()
{
    int chosen = 0;
    if (m_record.packetCode >= 3000)
        for (int i = 0; i < m_kinds->count(); ++i)
            if (m_kinds->item(i)->data(Qt::UserRole).toInt() == m_record.packetCode) {
                chosen = i;
                break;
            }
    if (m_kinds->count() > 0) {
        m_kinds->setCurrentRow(chosen);
        m_record.packetCode = static_cast<int16_t>(m_kinds->item(chosen)->data(Qt::UserRole).toInt());
    }
    // Both fields follow from the packet code and must be set again whenever it changes; the value
    // controls and the text limit depend on them.
    m_record.compareValue = IsDataKind(m_record.packetCode);
    m_nWidth = GetKindWidth(m_record.packetCode);
}

// Returns the width of the first packet item of this kind, or 0 when there is no bus or no match.
int CBusTriggerSPage::GetKindWidth(int kind) const
{
    if (!m_recordBus)
        return 0;
    for (int i = 0; i < m_recordBus->GetPacketItemCount(); ++i) {
        int k = 0;
        uint32_t colour = 0;
        std::string name;
        int width = 0;
        if (m_recordBus->GetPacketItem(i, k, colour, name, width) && k == kind)
            return width;
    }
    return 0;
}

void CBusTriggerSPage::EnableValueControls(bool on)
{
    m_edit->setEnabled(on);
    m_radios.Enable(on);
}

void CBusTriggerSPage::EnableLists(bool on)
{
    m_protocols->setEnabled(on);
    m_kinds->setEnabled(on);
}

// Rebuilds the page from m_record, both at the start and for SetDefaults. Each step feeds the
// next: the bus gives the packet list, the chosen kind gives width and compareValue, and these
// give the enabled state, the text limit and the text.
bool CBusTriggerSPage::ShowTrigger()
{
    // SetDefaults calls this after the list signals are connected. Without the blockers, selecting
    // rows here would run the change handlers, which overwrite the record being shown.
    const QSignalBlocker protocols(m_protocols);
    const QSignalBlocker kinds(m_kinds);
    if (!FillProtocolList()) {
        m_check->setEnabled(false);
        EnableValueControls(false);
        EnableLists(false);
        return false;
    }
    m_check->setChecked(m_record.on);
    SelectProtocolBus();
    FillPacketList();
    SelectPacketKind();
    EnableValueControls(m_record.compareValue && m_record.on);
    EnableLists(m_record.on);
    m_nFormat = m_recordBus ? m_recordBus->GetProtocolTriggerFormat() : 1;
    LimitValueText();
    ShowValue();
    // A format outside 2 to 7 checks the hexadecimal button, while m_nFormat keeps the stored
    // number.
    m_radios.Check(m_nFormat >= 2 && m_nFormat <= 7 ? m_nFormat : kFormatHex);
    return true;
}

void CBusTriggerSPage::LimitValueText()
{
    int limit = m_nWidth;
    if (m_nFormat == kFormatAscii)
        limit = 1;
    else if (m_nFormat == kFormatHex)
        limit = (m_nWidth + 3) / 4;
    m_edit->setMaxLength(limit > 0 ? limit : 32767);
}

void CBusTriggerSPage::ShowValue()
{
    m_showing = true;
    // A negative value is passed on as it is and m_record.value stays unchanged, whereas the value
    // page overwrites its own with the maximum.
    m_edit->setText(QString::fromLatin1(BusValueText(m_nFormat, m_record.value, m_nWidth, BusNegative::AsIs).c_str()));
    m_showing = false;
}

void CBusTriggerSPage::ParseValue()
{
    m_record.value = ReadBusValue(m_nFormat, EditText(m_edit), m_nWidth).value;
}

void CBusTriggerSPage::OnChangeValue()
{
    if (!m_edit)
        return;
    // Clearing the field brings a warning and a "0". Text set by ShowValue may be empty without
    // one, which is why m_showing is tested.
    if (m_edit->text().isEmpty() && !m_showing) {
        WarnBox(BusText(kIdsInputNotEmpty));
        m_edit->setText(QStringLiteral("0"));
        m_edit->selectAll();
    }
    // Read only now, so that a "0" put in for an empty field is what gets checked.
    std::string text = EditText(m_edit);
    if (m_nFormat == kFormatHex)
        text = QString::fromLatin1(text.c_str()).toUpper().toLatin1().toStdString();
    BusCharRules rules;
    // The ASCII check here starts at '!', code 33, one above the space; the value page passes no
    // rules of its own.
    rules.asciiLowest = '!';
    rules.asciiRefuseDelete = true;
    if (FirstRefusedBusChar(m_nFormat, text, rules) >= 0) {
        const QString message = BusText(kIdsVoidCharacterText);
        if (m_nFormat == kFormatSigned)
            PlainBox(message);
        else
            WarnBox(message);
        m_edit->setText(QStringLiteral("0"));
        FocusAll(m_edit);
    }
    if (!m_showing) {
        ++m_nEdits;
        m_bModified = true;
    }
}

void CBusTriggerSPage::OnFormatClicked(int format)
{
    if (!m_edit)
        return;
    if (m_nEdits != m_nParsedEdits) {
        m_nParsedEdits = m_nEdits;
        ParseValue();
    }
    m_nFormat = format;
    m_radios.Check(format);
    // The limit must be raised before the new text goes in, because QLineEdit cuts text at its
    // maximum length. For a width of 8, hexadecimal allows 2 characters and binary 8, so the old
    // limit would leave two binary digits.
    LimitValueText();
    ShowValue();
    FocusAll(m_edit);
    m_bModified = true;
}

void CBusTriggerSPage::OnAllowTrigger()
{
    m_record.on = m_check->isChecked();
    // The value can be edited only when the trigger is allowed and the kind takes a value; the
    // lists need just the first.
    EnableValueControls(m_record.compareValue && m_record.on);
    EnableLists(m_record.on);
    m_bModified = true;
    m_protocols->viewport()->update();
    m_kinds->viewport()->update();
}

void CBusTriggerSPage::OnSelchangeProtocol()
{
    const int row = m_protocols->currentRow();
    if (row < 0)
        return;
    m_recordBus = static_cast<CBusDataItem*>(m_protocols->item(row)->data(Qt::UserRole).value<void*>());
    m_nFormat = m_recordBus ? m_recordBus->GetProtocolTriggerFormat() : 1;
    m_radios.Check(m_nFormat);
    // Clearing and selecting in the packet list would otherwise run OnSelchangePacket, which sets
    // the value to 0.
    m_filling = true;
    FillPacketList();
    // A code below 3000 makes SelectPacketKind take the first packet of the new bus.
    m_record.packetCode = 0;
    SelectPacketKind();
    m_filling = false;
    EnableValueControls(m_record.compareValue && m_record.on);
    m_bModified = true;
}

void CBusTriggerSPage::OnSelchangePacket()
{
    const int row = m_kinds->currentRow();
    // The row is -1 when the list has no current entry, and there is no item to read then.
    if (row < 0)
        return;
    m_record.packetCode = static_cast<int16_t>(m_kinds->item(row)->data(Qt::UserRole).toInt());
    m_record.value = 0;
    m_nWidth = GetKindWidth(m_record.packetCode);
    ShowValue();
    LimitValueText();
    m_record.compareValue = IsDataKind(m_record.packetCode);
    EnableValueControls(m_record.compareValue);
    m_bModified = true;
}

// Switches the trigger off and goes back to the first packet, but keeps the chosen bus. The page
// counts as modified only if ShowTrigger found a protocol bus.
bool CBusTriggerSPage::SetDefaults()
{
    m_record.on = false;
    m_record.value = 0;
    m_record.compareValue = false;
    m_record.packetCode = 0;
    m_nFormat = m_doc ? m_doc->GetValueFormat() : 1;
    if (m_check && ShowTrigger())
        m_bModified = true;
    return true;
}

// The format is saved on the bus and everything else in the document's record. Without a document
// there is nothing to write, and that counts as success.
bool CBusTriggerSPage::ApplyTrigger()
{
    if (!m_doc)
        return true;
    if (m_recordBus)
        SetProtocolFormat(*m_recordBus, m_nFormat);
    if (m_edit)
        ParseValue();
    if (m_recordBus)
        m_record.busId = m_recordBus->GetId();
    // The outgoing changes are made on a copy, so the page's own record stays as it is.
    CProtocolTriggerRecord out = m_record;
    out.pageWordA = 0;  // the bus goes by its id, never by an address
    m_doc->SetProtocolTrigger(out);
    return true;
}

// ---------------------------------------------------------------- sheet

CBusTriggerSheet::CBusTriggerSheet(const QString& caption, QWidget* parent, int firstPage)
    : plat::CPropertySheet(caption, parent, 0)
{
    RegisterSetupStrings();
    // The value page must be added first: OnApplyButton and OnOK take index 0 for it and 1 for the
    // protocol page.
    AddPage(&m_valuePage);
    m_bProtocolPage = ModelOption21();
    if (m_bProtocolPage)
        AddPage(&m_protocolPage);
    // Asking for page 1 while option 21 is off finds a page count of 1 and opens page 0.
    SetActivePage(firstPage < GetPageCount() ? firstPage : 0);
    SetButtonTexts(QString::fromStdString(plat::LoadString(kIdsSheetOk)),
                   QString::fromStdString(plat::LoadString(kIdsSheetCancel)),
                   QString::fromStdString(plat::LoadString(kIdsSheetHelp)),
                   QString::fromStdString(plat::LoadString(kIdsSheetDefault)));
    // This button carries the Default label, so it has to work before anything has been changed.
    Button(plat::kSheetApplyId)->setEnabled(true);
}

CBusTriggerSheet::~CBusTriggerSheet()
{
    // The pages are members of the sheet and not heap objects, so they are detached from their Qt
    // parent, which would otherwise delete them as its children.
    m_valuePage.setParent(nullptr);
    m_protocolPage.setParent(nullptr);
}

bool CBusTriggerSheet::SetDocument(CVelmoraDoc* doc)
{
    (void)doc;
    return true;
}

// Acts on the visible page only. The new values stay in the page until OK.
void CBusTriggerSheet::OnApplyButton()
{
    const int index = GetActiveIndex();
    if (index == 0) {
        m_valuePage.SetModified();
        m_valuePage.SetDefaults();
    } else if (index == 1 && m_bProtocolPage) {
        m_protocolPage.SetModified();
        m_protocolPage.SetDefaults();
    }
}

// The value page is written when it is in front, even unchanged, or when it was modified. If it
// refuses, the sheet stays open and the protocol page is not written either. The protocol page is
// written only when modified.
void CBusTriggerSheet::OnOK()
{
    m_bValueModified = m_valuePage.IsModified();
    m_bProtocolModified = m_bProtocolPage && m_protocolPage.IsModified();
    if (GetActiveIndex() == 0 || m_bValueModified) {
        if (!m_valuePage.IsInitialised() || !m_valuePage.ApplyTrigger())
            return;
    }
    if (m_bProtocolModified && m_protocolPage.IsInitialised())
        m_protocolPage.ApplyTrigger();
    // Closed as the framework's close request does it: the result reads as cancelled.
    done(plat::IDCANCEL);
}

std::string BusTriggerHelpTopic()
{
    return plat::StringTable::Instance().GetLanguage() == plat::langEnglish
               ? "::/Introduction to Logic Analysis/Logic Analysis.files/Task 3.htm"
               : "::/Reference/Dialog/BusTiggerD.htm";
}

void CBusTriggerSheet::OnHelp()
{
    OpenHelpTopic("Velmora.chm", BusTriggerHelpTopic());
}

// The pages get the document directly, since the sheet's own SetDocument does not pass it on. Both
// must have it before the sheet runs, or their lists stay empty.
void OpenBusTriggerSheet(CVelmoraDoc& doc)
{
    CBusTriggerSheet sheet(BusText(kIdsBusTriggerTitle));
    sheet.setWindowTitle(BusText(kIdsBusTriggerTitle));
    sheet.SetDocument(&doc);
    sheet.m_valuePage.SetDocument(&doc);
    sheet.m_protocolPage.SetDocument(&doc);
    RunModal(sheet);
}

}  // namespace velmora
