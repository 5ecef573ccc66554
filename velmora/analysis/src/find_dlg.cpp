/*
 * Builds and drives a modeless search window over a document's rows and bars. Handlers for the
 * row, condition, bus item and value fields copy the control states into the search state with
 * TakeControls, then derive the formats and enabled fields from the selected row. Code that
 * refills a list or field sets m_filling, so change signals do not re-enter the handlers, and it
 * must then update the search state itself. OnInitDialog fills the window for a first showing;
 * Reinitialize later restores the saved row and the bars remembered at hiding. Next, Previous and
 * Statistics take a fresh copy of the controls before they run.
 */
#include "find_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bar_item.h"
#include "bar_list.h"
#include "doc_bus.h"
#include "filter_edit.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "scan_wait_cursor.h"
#include "title_tip_combo.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

constexpr unsigned kIdsWaveFind = 61459;
constexpr unsigned kIdsListFind = 61465;
constexpr unsigned kIdsVoidCharacter = 61493;
// The order of both tables matters: the chosen list index is passed on unchanged as the search
// condition, and EnableValueFields compares it with kFindInRange and kFindNotInRange. Reordering
// the texts would change what is searched for.
constexpr unsigned kEdgeTexts[] = {61565, 61566, 61567, 61568, 61569};
constexpr unsigned kValueTexts[] = {61571, 61572, 61573, 61574};
// One above Qt::UserRole, the role setItemData uses by default, so the bar pointer stays apart
// from data stored without a role.
constexpr int kBarRole = Qt::UserRole + 1;

// Dialog units of the template to pixels.
QRect Du(int x, int y, int w, int h)
{
    // Multiplies before dividing, since 7 / 4 alone would give 1 in integers. Fractions are
    // dropped: the 286 by 129 template becomes 2002 / 4 = 500 by 903 / 4 = 225 pixels.
    return QRect(x * 7 / 4, y * 7 / 4, w * 7 / 4, h * 7 / 4);
}

QString Text(unsigned id)
{
    return QString::fromStdString(plat::LoadString(id));
}

// Appends one bar with its pointer stored as an integer. A missing bar adds no entry, so an
// entry's position in the list must not be taken for a bar index. FillFindBarLists calls this with
// the bars locked.
void AddBarEntry(QComboBox* list, const CVelmoraDoc& doc, int index)
{
    const CBarItem* bar = doc.GetBars().GetBar(index);
    if (!bar)
        return;
    list->addItem(QString::fromStdString(bar->GetName()));
    list->setItemData(list->count() - 1, QVariant::fromValue(reinterpret_cast<quintptr>(bar)), kBarRole);
}

}  // namespace

void FillFindBarLists(const CVelmoraDoc& doc, QComboBox* start, QComboBox* end, QComboBox* found)
{
    // Held for the whole fill, so the count and the bars fetched by index come from the same state
    // of the list.
    auto lock = doc.LockBars();
    const int n = doc.GetBars().GetBarCount();
    // A null list is skipped untouched, which lets RefillBars rebuild one list at a time. With no
    // more than kDataStopBar bars the lists end up empty and the current index is -1.
    if (start) {
        start->clear();
        if (n > CBarList::kDataStopBar) {
            AddBarEntry(start, doc, CBarList::kDataStartBar);
            if (IsTriggerBarListed(doc))
                AddBarEntry(start, doc, CBarList::kTriggerBar);
            AddBarEntry(start, doc, CBarList::kBarA);
            AddBarEntry(start, doc, CBarList::kBarB);
            for (int i = CBarList::kFirstUserBar; i < n; ++i)
                AddBarEntry(start, doc, i);
        }
        start->setCurrentIndex(start->count() > 0 ? 0 : -1);
    }
    if (end) {
        end->clear();
        if (n > CBarList::kDataStopBar) {
            AddBarEntry(end, doc, CBarList::kDataStopBar);
            AddBarEntry(end, doc, CBarList::kBarA);
            AddBarEntry(end, doc, CBarList::kBarB);
            for (int i = CBarList::kFirstUserBar; i < n; ++i)
                AddBarEntry(end, doc, i);
        }
        end->setCurrentIndex(end->count() > 0 ? 0 : -1);
    }
    if (found) {
        found->clear();
        if (n > CBarList::kDataStopBar) {
            AddBarEntry(found, doc, CBarList::kBarA);
            AddBarEntry(found, doc, CBarList::kBarB);
            for (int i = CBarList::kFirstUserBar; i < n; ++i)
                if (const CBarItem* bar = doc.GetBars().GetBar(i); bar && !bar->IsAutoBar())
                    AddBarEntry(found, doc, i);
        }
        found->setCurrentIndex(found->count() > 0 ? 0 : -1);
    }
}

const CBarItem* CurrentBarOf(const QComboBox* list)
{
    if (!list || list->currentIndex() < 0)
        return nullptr;
    return reinterpret_cast<const CBarItem*>(list->itemData(list->currentIndex(), kBarRole).value<quintptr>());
}

// Searches for the stored pointer by address and does not dereference it, so an entry whose bar
// has since left the document gives -1. The index can change when bars are added or removed, so it
// is worked out anew instead of being stored in the entry.
int BarIndexOfEntry(const CVelmoraDoc& doc, const QComboBox* list, int entry)
{
    if (!list || entry < 0 || entry >= list->count())
        return -1;
    const auto* bar = reinterpret_cast<const CBarItem*>(list->itemData(entry, kBarRole).value<quintptr>());
    auto lock = doc.LockBars();
    const auto& items = doc.GetBars().Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == bar)
            return static_cast<int>(i);
    return -1;
}

// Leaves the index at -1 when the list is empty. The change signal is not blocked here, so a
// caller that must not trigger the handlers sets its own guard, as RefillBars does with m_filling.
void SelectBarEntry(QComboBox* list, const CBarItem* bar)
{
    for (int i = 0; i < list->count(); ++i)
        if (reinterpret_cast<const CBarItem*>(list->itemData(i, kBarRole).value<quintptr>()) == bar) {
            list->setCurrentIndex(i);
            return;
        }
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

CFindDlg::CFindDlg(int mode, CVelmoraDoc* doc, std::function<void(int, int)> moveBar, QWidget* owner)
    : QDialog(owner), m_doc(doc), m_mode(mode), m_search(doc, mode)
{
    RegisterFindStrings();
    setObjectName("FindDlg165");
    setModal(false);
    m_search.moveBar = std::move(moveBar);
    // Uses m_min, which is still null at this point; the callback can run only once BuildControls
    // has created the field.
    m_search.selectMinField = [this] {
        m_min->setFocus();
        m_min->selectAll();
    };
    BuildControls();
}

void CFindDlg::BuildControls()
{
    // A placeholder title: OnInitDialog and Reinitialize replace it with the text for the window's
    // mode.
    setWindowTitle("Find ");
    setFixedSize(Du(0, 0, 286, 129).size());
    QFont font("Tahoma");
    font.setPointSize(8);
    setFont(font);
    auto label = [this](const char* text, QRect r) {
        auto* l = new QLabel(text, this);
        l->setGeometry(r);
        return l;
    };
    m_chainBox = new QCheckBox("Activate the function of Chain-Data-Find", this);
    m_chainBox->setObjectName("1131");
    m_chainBox->setGeometry(Du(5, 5, 152, 11));
    label("Bus/Signal Name:", Du(5, 17, 66, 8));
    m_rows = new CTitleTipComboBox(this);
    m_rows->setObjectName("1064");
    m_rows->setGeometry(Du(5, 28, 125, 13));
    m_next = new QPushButton("Next", this);
    m_next->setObjectName("1055");
    m_next->setGeometry(Du(141, 28, 39, 12));
    m_previous = new QPushButton("Previous", this);
    m_previous->setObjectName("1056");
    m_previous->setGeometry(Du(189, 28, 39, 12));
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("1063");
    m_close->setGeometry(Du(237, 28, 39, 12));
    // The hint and the chain field below it cover the same area as the value labels and fields, so
    // ShowChainControls has to show one group and hide the other.
    m_chainHint = label("Please key in a chain of data with a comma to compart them, for example,0X32,0X45,0X50,0X66.  "
                        "It needs to add the packet name in the Protocol Analyzer, for example, ADDRESS:0X2A, DATA:0X20.",
                        Du(5, 44, 271, 24));
    m_chainHint->setObjectName("1397");
    m_chainHint->setWordWrap(true);
    m_busItemLabel = label("Bus Item:", Du(5, 51, 32, 8));
    m_findLabel = label("Find:", Du(87, 51, 20, 8));
    m_minLabel = label("Min Value:", Du(154, 51, 53, 8));
    m_maxLabel = label("Max Value:", Du(216, 51, 50, 8));
    m_busItem = new CTitleTipComboBox(this);
    m_busItem->setObjectName("1365");
    m_busItem->setGeometry(Du(5, 64, 76, 13));
    m_condition = new QComboBox(this);
    m_condition->setObjectName("1065");
    m_condition->setGeometry(Du(85, 64, 62, 13));
    m_min = new CAlnumEdit(this);
    m_min->setObjectName("1015");
    m_min->setGeometry(Du(152, 64, 57, 12));
    m_max = new CAlnumEdit(this);
    m_max->setObjectName("1017");
    m_max->setGeometry(Du(216, 64, 57, 12));
    m_chain = new QLineEdit(this);
    m_chain->setObjectName("1021");
    m_chain->setGeometry(Du(5, 70, 273, 12));
    label("Start At:", Du(5, 84, 50, 8));
    label("End At:", Du(73, 84, 50, 8));
    label("When Found:", Du(141, 84, 50, 8));
    label("Statistics", Du(214, 84, 66, 8))->setObjectName("1197");
    m_start = new QComboBox(this);
    m_start->setObjectName("1008");
    m_start->setGeometry(Du(5, 96, 62, 13));
    m_end = new QComboBox(this);
    m_end->setObjectName("1009");
    m_end->setGeometry(Du(73, 96, 62, 13));
    m_found = new QComboBox(this);
    m_found->setObjectName("1010");
    m_found->setGeometry(Du(141, 96, 62, 13));
    m_statistics = new QPushButton("Statistics", this);
    m_statistics->setObjectName("1088");
    m_statistics->setGeometry(Du(226, 95, 41, 12));
    m_count = new QLineEdit("0", this);
    m_count->setObjectName("1019");
    m_count->setReadOnly(true);
    m_count->setGeometry(Du(226, 111, 43, 12));
    m_address = new QLabel(this);
    m_address->setObjectName("1066");
    m_address->setGeometry(Du(8, 114, 180, 8));

    // The m_filling test in this and the following change handlers separates a user's choice from
    // a refill by code, when the lists may be half built.
    connect(m_rows, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            OnSelchangeSignalName();
    });
    connect(m_condition, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            OnSelchangeCondition();
    });
    connect(m_busItem, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            OnSelchangeBusItem();
    });
    // A new start or end bar only restarts the search; the chosen entries themselves are read by
    // TakeControls when a command runs.
    for (QComboBox* list : {m_start, m_end})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            if (!m_filling)
                m_search.SetFirstSearch();
        });
    connect(m_found, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_filling)
            OnSelchangeWhenFound();
    });
    connect(m_min, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            OnChangeValue(true);
    });
    connect(m_max, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            OnChangeValue(false);
    });
    // Enter is the window's own (it hides the window), never a button's.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    // Uses clicked, which setChecked does not emit, so OnInitDialog can clear the box without
    // running OnChainFind.
    connect(m_chainBox, &QCheckBox::clicked, this, [this] { OnChainFind(); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(m_statistics, &QPushButton::clicked, this, [this] { OnStatistics(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnCloseButton(); });
}

// Defined here because the header only forward-declares CAlnumEdit, and converting it to QLineEdit
// needs the complete type. The same holds for MaxEdit.
QLineEdit* CFindDlg::MinEdit() const
{
    return m_min;
}

QLineEdit* CFindDlg::MaxEdit() const
{
    return m_max;
}

// Mode 1 uses slot 0 of the document's flags and any other mode slot 2, so the two kinds of window
// do not overwrite each other's state.
void CFindDlg::SetOpenFlag(bool on)
{
    if (m_doc)
        m_doc->m_bFindOpen[m_mode == 1 ? 0 : 2] = on;
}

// ---------------------------------------------------------------- lists

void CFindDlg::FillSignalList(bool selectFirst)
{
    // Rows whose data channel lies outside the document's channel count, and rows not shown, are
    // left out. The guard also means OnSelchangeSignalName does not run, so callers set the row id
    // and dependent controls themselves.
    m_filling = true;
    m_rows->clear();
    const bool chain = m_chainBox->isChecked();
    for (int k = 0; m_doc && k < m_doc->GetViewItemCount(); ++k) {
        const CViewItem* row = m_doc->GetViewItem(k);
        if (!row || row->GetDataChannel() >= m_doc->GetChannelCount() || !row->IsShown())
            continue;
        QString text;
        // A bus row that belongs to no other bus is listed in both modes, provided it has child
        // channels. With chain search on, the next branch drops everything else; otherwise rows
        // with a bus id are indented by three spaces under their bus.
        if (row->IsBus() && row->GetBusId() == -1) {
            if (m_doc->GetChildChannelCount(row) <= 0)
                continue;
            text = QString::fromLocal8Bit(row->GetName());
        } else if (chain) {
            continue;
        } else if (row->GetBusId() == -1) {
            text = QString::fromLocal8Bit(row->GetName());
        } else {
            text = "   " + QString::fromLocal8Bit(row->GetName());
        }
        const int at = m_rows->AddString(text);
        if (at >= 0)
            m_rows->setItemData(at, row->GetId());
    }
    // With selectFirst false nothing is selected, which leaves the choice to a following
    // SelectRowById.
    m_rows->setCurrentIndex(selectFirst && m_rows->count() > 0 ? 0 : -1);
    m_filling = false;
}

void CFindDlg::FillEdgeConditions()
{
    m_filling = true;
    m_condition->clear();
    for (unsigned id : kEdgeTexts)
        m_condition->addItem(Text(id));
    m_condition->setCurrentIndex(0);
    m_filling = false;
}

void CFindDlg::FillValueConditions()
{
    m_filling = true;
    m_condition->clear();
    for (unsigned id : kValueTexts)
        m_condition->addItem(Text(id));
    m_condition->setCurrentIndex(0);
    m_filling = false;
}

// Stores the packet item's kind as entry data, which CurrentKind reads back. A bus without a
// protocol gets the single entry "Data" with kind 0. Callers run this before EnableForRow, because
// the enabling depends on the kind selected here.
void CFindDlg::FillBusItems(IDocBus* bus)
{
    m_filling = true;
    m_busItem->clear();
    if (m_search.IsProtocolBus(bus)) {
        for (int i = 0; i < bus->GetPacketItemCount(); ++i) {
            int kind = 0, width = 0;
            uint32_t colour = 0;
            std::string name;
            if (!bus->GetPacketItem(i, kind, colour, name, width))
                continue;
            const int at = m_busItem->AddString(QString::fromStdString(name));
            if (at >= 0)
                m_busItem->setItemData(at, kind);
        }
        // Records what the list was filled for. Reinitialize compares it with the bus's present
        // module and refills only on a difference, so an unchanged module keeps the user's chosen
        // item.
        m_moduleKnown = true;
        m_moduleName = bus->GetModuleName();
    } else {
        const int at = m_busItem->AddString("Data");
        m_busItem->setItemData(at, 0);
        m_moduleKnown = false;
        m_moduleName.clear();
    }
    m_busItem->setCurrentIndex(m_busItem->count() > 0 ? 0 : -1);
    m_filling = false;
}

void CFindDlg::FillBars()
{
    m_filling = true;
    if (m_doc)
        FillFindBarLists(*m_doc, m_start, m_end, m_found);
    m_filling = false;
    // The same fallback index as in MovedBarOfEntry; the next TakeControls replaces it with the
    // bar of the selected entry.
    m_search.Controls().movedBar = 1;
}

void CFindDlg::RememberBars()
{
    m_rememberedStart = CurrentBarOf(m_start);
    m_rememberedEnd = CurrentBarOf(m_end);
    m_rememberedFound = CurrentBarOf(m_found);
}

// A list without a remembered bar keeps its present entries. The others are rebuilt one by one, so
// new bars appear and the remembered one is selected again, or entry 0 if it has gone.
void CFindDlg::RefillBars()
{
    if (!m_doc)
        return;
    m_filling = true;
    if (m_rememberedStart) {
        FillFindBarLists(*m_doc, m_start, nullptr, nullptr);
        SelectBarEntry(m_start, m_rememberedStart);
    }
    if (m_rememberedEnd) {
        FillFindBarLists(*m_doc, nullptr, m_end, nullptr);
        SelectBarEntry(m_end, m_rememberedEnd);
    }
    if (m_rememberedFound) {
        FillFindBarLists(*m_doc, nullptr, nullptr, m_found);
        SelectBarEntry(m_found, m_rememberedFound);
        // Set by hand because m_filling keeps OnSelchangeWhenFound from doing it.
        m_search.Controls().movedBar = MovedBarOfEntry();
    }
    m_filling = false;
}

int CFindDlg::MovedBarOfEntry() const
{
    // The entry holds its bar: automatic bars before user bars cannot shift the mapping.
    const int bar = m_doc ? BarIndexOfEntry(*m_doc, m_found, m_found->currentIndex()) : -1;
    return bar >= 0 ? bar : 1;
}

// Applies the channel and visibility tests of FillSignalList and stops at the first bus that
// passes.
bool CFindDlg::HasShownBus() const
{
    for (int k = 0; m_doc && k < m_doc->GetViewItemCount(); ++k) {
        const CViewItem* row = m_doc->GetViewItem(k);
        if (row && row->GetDataChannel() < m_doc->GetChannelCount() && row->IsShown() && row->IsBus())
            return true;
    }
    return false;
}

void CFindDlg::ShowChainControls(bool chain, bool values)
{
    m_chainHint->setVisible(chain);
    m_chain->setVisible(chain);
    for (QWidget* w : std::initializer_list<QWidget*>{m_busItemLabel, m_findLabel, m_minLabel, m_maxLabel, m_busItem,
                                                      m_condition, m_min, m_max})
        w->setVisible(values);
}

// Gives 0 both for no selection and for the "Data" entry, so callers cannot tell these apart by
// the kind alone.
int CFindDlg::CurrentKind() const
{
    return m_busItem->currentIndex() >= 0 ? m_busItem->currentData().toInt() : 0;
}

void CFindDlg::EnableValueFields()
{
    // Only the two range conditions need an upper bound; for the others Max is disabled but keeps
    // its text.
    const int condition = m_condition->currentIndex();
    m_max->setEnabled(condition == kFindInRange || condition == kFindNotInRange);
}

// Pass fillConditions as true when the row may have changed between signal and bus, since the two
// use different condition texts. With false the chosen condition survives, as after a change of
// bus item.
void CFindDlg::EnableForRow(bool fillConditions)
{
    CViewItem* row = m_search.SelectedRow();
    IDocBus* bus = m_search.SelectedBus();
    if (!row || !row->IsBus()) {
        if (fillConditions)
            FillEdgeConditions();
        m_condition->setEnabled(true);
        m_busItem->setEnabled(false);
        m_min->setEnabled(false);
        m_max->setEnabled(false);
        m_statistics->setEnabled(false);
        return;
    }
    if (fillConditions)
        FillValueConditions();
    m_busItem->setEnabled(true);
    m_statistics->setEnabled(true);
    // On a protocol bus only kinds 4000 to 4999 take a value: kind 4000 enables Min and the
    // condition, kind 5000 disables them and Max. A bus without a protocol takes values whatever
    // the kind.
    const bool valueKind = !m_search.IsProtocolBus(bus) || (CurrentKind() >= 4000 && CurrentKind() <= 4999);
    m_condition->setEnabled(valueKind);
    m_min->setEnabled(valueKind);
    if (valueKind)
        EnableValueFields();
    else
        m_max->setEnabled(false);
}

// Selects the row without running its change handler. When the id is not listed it returns -1 and
// leaves the selection alone, which OnChainFind relies on to keep the first row.
int CFindDlg::SelectRowById(int32_t id)
{
    for (int i = 0; i < m_rows->count(); ++i)
        if (m_rows->itemData(i).toInt() == id) {
            m_filling = true;
            m_rows->SetCurSel(i);
            m_filling = false;
            return i;
        }
    return -1;
}

// ---------------------------------------------------------------- value fields

void CFindDlg::ApplyLimits()
{
    // A limit of 0 or less means no limit; 32767 is QLineEdit's own default maximum length.
    const int l = m_search.GetValueTextLimit();
    m_min->setMaxLength(l > 0 ? l : 32767);
    m_max->setMaxLength(l > 0 ? l : 32767);
}

void CFindDlg::SyncValueFormat()
{
    m_search.SetValueFormat(m_search.DocumentFormat());
    m_filling = true;
    // The limits come before the texts because QLineEdit cuts a text to its current maximum
    // length; a longer full-range value would otherwise be truncated by the previous format's
    // limit.
    ApplyLimits();
    m_max->setText(QString::fromLatin1(m_search.MaxValueText().c_str()));
    m_min->setText(QString::fromLatin1(m_search.MinValueText().c_str()));
    m_filling = false;
}

void CFindDlg::TakeControls()
{
    // Copies the controls into the search state, and so runs before the selected row or bus is
    // asked for. With no row selected the id is -1, while a missing condition, start or end entry
    // becomes 0. Min and Max are upper-cased; the chain text is passed as typed.
    FindControls& c = m_search.Controls();
    c.rowId = m_rows->currentIndex() >= 0 ? m_rows->currentData().toInt() : -1;
    c.condition = std::max(m_condition->currentIndex(), 0);
    c.busItemKind = CurrentKind();
    c.minText = m_min->text().toUpper().toStdString();
    c.maxText = m_max->text().toUpper().toStdString();
    c.chainText = m_chain->text().toStdString();
    c.chainMode = m_chainBox->isChecked();
    c.startEntry = std::max(m_start->currentIndex(), 0);
    c.endEntry = std::max(m_end->currentIndex(), 0);
    c.movedBar = MovedBarOfEntry();
}

// Checks a field after each edit: trims it, refreshes the format, strips a hexadecimal prefix,
// then looks for refused characters. Its own changes to the text are made under m_filling so that
// they do not call it again.
void CFindDlg::OnChangeValue(bool min)
{
    QLineEdit* edit = min ? m_min : m_max;
    const int l = m_search.GetValueTextLimit();
    if (min && l > 0 && edit->text().size() > l) {
        m_filling = true;
        edit->setText(edit->text().left(l));
        m_filling = false;
    }
    // The format is refreshed from the current kind before the limits are applied again, because
    // the limit belongs to the format.
    TakeControls();
    m_search.UpdateFormatForKind(CurrentKind());
    ApplyLimits();
    const int format = m_search.GetValueFormat();
    // Must follow ApplyLimits, which would otherwise overwrite the one-character limit.
    if (format == 4)
        m_min->setMaxLength(1);
    // The trace writes hexadecimal values as "0X4D": the prefix, typed or dropped in, is left out.
    if (format == 1 && edit->text().startsWith("0x", Qt::CaseInsensitive)) {
        // Turns "0X4D" into "4D", then copies the controls again because the first copy still held
        // the prefix.
        m_filling = true;
        edit->setText(edit->text().mid(2));
        m_filling = false;
        TakeControls();
    }
    const std::string text = edit->text().toUpper().toStdString();
    int refused = CFindSearch::FindRefusedCharacter(text, format);
    if (refused < 0)
        return;
    // For Min in formats 3, 6 and 7 the warning appears once per refused character; in other cases
    // it appears once for the whole text.
    const bool each = min && (format == 3 || format == 6 || format == 7);
    while (refused >= 0) {
        plat::MessageBox(plat::LoadString(kIdsVoidCharacter), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        if (!each)
            break;
        // The next position is found in the remainder and converted back. If characters 1 and 3
        // are refused, the remainder starts at 2, the next hit is at 1 there, and 1 + 1 + 1 gives
        // 3.
        const std::string rest = text.substr(static_cast<size_t>(refused) + 1);
        const int next = CFindSearch::FindRefusedCharacter(rest, format);
        refused = next < 0 ? -1 : refused + 1 + next;
    }
    // One refused character empties the whole field, and the copy afterwards gives the search
    // state the empty text too.
    edit->setFocus();
    m_filling = true;
    edit->clear();
    m_filling = false;
    TakeControls();
}

// ---------------------------------------------------------------- selection changes

void CFindDlg::OnSelchangeSignalName()
{
    // Disabled first, so both fields stay off if there is no row to work with; EnableForRow turns
    // them on again where they apply.
    m_min->setEnabled(false);
    m_max->setEnabled(false);
    if (m_rows->currentIndex() < 0)
        return;
    TakeControls();
    CViewItem* row = m_search.SelectedRow();
    if (!row)
        return;
    SyncValueFormat();
    if (row->IsBus()) {
        m_chainBox->setEnabled(true);
        if (m_chainBox->isChecked()) {
            ShowChainControls(true, false);
            m_chain->setEnabled(true);
        }
        FillBusItems(m_search.SelectedBus());
    }
    EnableForRow(true);
    // A second copy is needed: the bus items, conditions and values were just refilled under
    // m_filling, so their handlers did not pass them on.
    TakeControls();
    m_search.SetFirstSearch();
}

void CFindDlg::OnSelchangeCondition()
{
    TakeControls();
    // A signal row has no bus, and its edge conditions share indexes with the value conditions.
    // Without this test an edge choice could enable Max.
    if (m_search.SelectedBus())
        EnableValueFields();
    m_search.SetFirstSearch();
}

void CFindDlg::OnSelchangeBusItem()
{
    TakeControls();
    const int kind = CurrentKind();
    // Kinds in this range bring their own value format, so the length limits have to follow it.
    if (kind >= 4000 && kind <= 4999) {
        m_search.UpdateFormatForKind(kind);
        ApplyLimits();
    }
    EnableForRow(false);
    m_search.SetFirstSearch();
}

void CFindDlg::OnSelchangeWhenFound()
{
    // Changes only which bar is moved, so unlike the other lists it does not call SetFirstSearch.
    m_search.Controls().movedBar = MovedBarOfEntry();
}

// ---------------------------------------------------------------- opening and closing

bool CFindDlg::OnInitDialog()
{
    // Returns false when there is nothing to search: no view items, no listed row, or a bus row
    // whose bus cannot be found. The controls may then be partly filled.
    if (!m_doc || m_doc->GetViewItemCount() == 0)
        return false;
    setWindowTitle(Text(m_mode == 1 ? kIdsWaveFind : kIdsListFind));
    // Done before the list is filled, because chain search lists only buses and would leave it
    // empty.
    if (!HasShownBus())
        m_chainBox->setChecked(false);
    FillSignalList(true);
    if (m_rows->count() == 0)
        return false;
    // The row id is stored directly because filling the list did not run the selection handler,
    // and the calls below work from the selected row.
    m_search.Controls().rowId = m_rows->currentData().toInt();
    CViewItem* row = m_search.SelectedRow();
    if (!row || (row->IsBus() && !m_search.SelectedBus()))
        return false;
    SyncValueFormat();
    m_count->setText("0");
    if (row->IsBus()) {
        FillBusItems(m_search.SelectedBus());
    } else {
        m_chain->setEnabled(false);
        m_chainBox->setEnabled(false);
    }
    EnableForRow(true);
    FillBars();
    m_address->setEnabled(false);
    m_address->clear();
    m_search.SetFirstSearch();
    ShowChainControls(m_chainBox->isChecked(), !m_chainBox->isChecked());
    TakeControls();
    return true;
}

bool CFindDlg::Reinitialize()
{
    if (!m_doc || m_doc->GetViewItemCount() == 0)
        return false;
    // Read before the lists change. The list is then filled without a selection, so the result of
    // SelectRowById alone tells whether the saved row is still there.
    const int32_t saved = m_search.Controls().rowId;
    FillSignalList(false);
    if (SelectRowById(saved) >= 0) {
        setWindowTitle(Text(m_mode == 1 ? kIdsWaveFind : kIdsListFind));
        IDocBus* bus = m_search.SelectedBus();
        CViewItem* row = m_search.SelectedRow();
        if (row && row->IsBus()) {
            if (!bus)
                return false;
            const bool protocol = m_search.IsProtocolBus(bus);
            // A refill is needed when the bus gained or lost its protocol, or when its module name
            // differs. The old count is reset with it, since it belonged to the earlier items.
            if (protocol != m_moduleKnown || (protocol && bus->GetModuleName() != m_moduleName)) {
                m_count->setText("0");
                FillBusItems(bus);
                EnableForRow(true);
            }
        }
        RefillBars();
    } else {
        // The saved row is no longer listed, so the window starts over as on a first showing.
        OnInitDialog();
    }
    // Compared before UpdateFormatForKind, which may alter the format. Only a real change resets
    // Min and Max, so values typed earlier otherwise survive reopening.
    const bool changed = m_search.GetLastFormat() != m_search.GetValueFormat();
    m_search.UpdateFormatForKind(CurrentKind());
    if (changed)
        SyncValueFormat();
    TakeControls();
    return true;
}

void CFindDlg::OnChainFind()
{
    TakeControls();
    const int32_t saved = m_search.Controls().rowId;
    // Selects the first row as a fallback, then moves to the saved row if the new mode still lists
    // it. A signal row, for example, disappears when chain search is turned on.
    FillSignalList(true);
    SelectRowById(saved);
    if (m_chainBox->isChecked()) {
        m_chain->setEnabled(true);
        ShowChainControls(true, false);
        m_chain->setFocus();
        // Chain search lists nothing but buses, so Statistics applies to any row; in the other
        // mode it depends on the row being a bus.
        m_statistics->setEnabled(true);
    } else {
        ShowChainControls(false, true);
        if (m_rows->currentIndex() < 0)
            return;
        TakeControls();
        CViewItem* row = m_search.SelectedRow();
        m_statistics->setEnabled(row && row->IsBus());
    }
    // The list's current entry is the row the commands use.
    TakeControls();
    m_search.SetFirstSearch();
}

void CFindDlg::OnCloseButton()
{
    SetOpenFlag(false);
    reject();
}

// Also reached through Esc, which QDialog::keyPressEvent turns into reject. It hides the window
// without calling QDialog::reject, so the finished and rejected signals are not sent.
void CFindDlg::reject()
{
    SetOpenFlag(false);
    RememberBars();
    hide();
}

void CFindDlg::accept()
{
    SetOpenFlag(false);
    // Saves the present controls, so the row id that Reinitialize reads is the one selected when
    // Enter was pressed.
    TakeControls();
    hide();
}

void CFindDlg::closeEvent(QCloseEvent* e)
{
    SetOpenFlag(false);
    RememberBars();
    e->accept();
}

void CFindDlg::keyPressEvent(QKeyEvent* e)
{
    // Handled before QDialog sees the key, as its own handling would look for a default button to
    // press.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Only a key the window itself receives resets the fields: one a field passes up (Shift,
    // Ctrl, a function key) is part of what the person is typing there.
    QWidget* focus = focusWidget();
    if (e->key() != Qt::Key_Escape && (!focus || focus == this))
        SyncValueFormat();
    QDialog::keyPressEvent(e);
}

bool CFindDlg::event(QEvent* e)
{
    // The mouse passing over the window after a run restarts the search from its bar.
    if (e->type() == QEvent::Enter || e->type() == QEvent::HoverEnter)
        m_search.TakeRestart();
    return QDialog::event(e);
}

// ---------------------------------------------------------------- commands

void CFindDlg::RunSearch(bool forward)
{
    TakeControls();
    // Lives until the function returns, so the wait cursor covers the whole scan. If the search
    // reports no success, the address label keeps its previous text.
    const CScanWaitCursor wait;
    if (m_search.Search(forward)) {
        m_address->setText(QString::fromStdString(m_search.GetAddressText()));
        m_address->setEnabled(true);
    }
}

void CFindDlg::OnStatistics()
{
    TakeControls();
    const CScanWaitCursor wait;
    const int count = m_search.Statistics();
    // A negative result is not a count, so the number already displayed stays; zero is shown as a
    // valid result.
    if (count >= 0)
        m_count->setText(QString::number(count));
}

}  // namespace velmora
