/*
 * Shows one table row per listed channel of the attached document, measured between the two bars
 * stored in that row. Settings travel from the document's CParamClass through LoadSettings into
 * members, then InitColumns fills in default limits and builds the heading, and Refresh turns the
 * limit texts into limits and refills the rows. The handlers write accepted settings back to the
 * document before they refresh, so a later LoadSettings reads the same values. Rows are tied to
 * the document by view item id and not by table position, and the red marking is read from the
 * view item at paint time. Columns have to exist before rows are filled, because FillRows places
 * its cells by the column count of the last rebuild.
 */
#include "statistics_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bc_menu.h"
#include "channel_stats.h"
#include "modal_run.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "select_bar_pair_dialog.h"
#include "stat_param_dialogs.h"
#include "stat_select_dialogs.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

// Read once per panel, when the constructor starts its timer, so a later change affects just the
// panels created after it.
int CStatisticsDlg::s_controlUpdateMs = 250;

namespace {

// The buttons are 22 pixels high, which leaves a gap of 3 pixels above the list.
constexpr int kListTop = 25;
constexpr int kColumnWidth = 80;
constexpr unsigned kIdsOverRange = 61676;
constexpr unsigned kIdsSelectFirst = 61791;
// The item in table column 0 carries its view item's id under this role. The delegate and the
// pop-up menu need it because skipped buses and unticked channels make table rows differ from
// document indexes.
constexpr int kRowIdRole = Qt::UserRole + 1;

const plat::StringEntry kStatisticsStrings[] = {
    {61663, "CHANNEL", nullptr, nullptr},
    {61664, "Probe", nullptr, nullptr},
    {61665, "Full Period", nullptr, nullptr},
    {61666, "Positive Period", nullptr, nullptr},
    {61667, "Negative Period", nullptr, nullptr},
    {61668, "Conditional Full Period", nullptr, nullptr},
    {61669, "Conditional Positive Period", nullptr, nullptr},
    {61670, "Conditional Negative Period", nullptr, nullptr},
    {61671, "Average period", nullptr, nullptr},
    {61672, "Average frequency", nullptr, nullptr},
    {61673, "Average positive period", nullptr, nullptr},
    {61674, "Average negative period", nullptr, nullptr},
    {61676, "The input value is over the range!", nullptr, nullptr},
    {61772, "Start Pos", nullptr, nullptr},
    {61773, "End Pos", nullptr, nullptr},
    {61774, "Selected Data", nullptr, nullptr},
    {61791, "You must select an item first!", nullptr, nullptr},
};

// The position here is the logical column number, shared with m_columnFlags, m_nStatColumn and the
// cells of CellTexts. A reordering has to be made in all of them.
const unsigned kCaptionIds[CStatisticsDlg::kColumns] = {61663, 61664, 61665, 61666, 61667, 61668, 61669, 61670,
                                                        61671, 61672, 61673, 61674, 61772, 61773, 61774};

// Button ids in their row order.
const int kButtonIds[] = {1087, 1088, 1090, 1269, 1091};
// Entry i belongs to kButtonIds[i], and the constructor connects m_buttons by the same positions,
// so the three orders must agree.
const char* const kButtonTexts[] = {"Channel Selection", "Column Selection", "Condition Parameter",
                                    "Warning Parameter", "Refresh"};

// Draws a row's text red while its row carries the warning mark.
class CWarningRowDelegate : public QStyledItemDelegate {
public:
    // The panel becomes the delegate's QObject parent and deletes it, since an item view does not
    // take ownership of its delegate.
    CWarningRowDelegate(CStatisticsDlg& panel) : QStyledItemDelegate(&panel), m_panel(panel) {}
    // Runs when a cell is painted or measured, so a changed warning mark needs a repaint but no
    // change to the table items.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        CVelmoraDoc* doc = m_panel.GetDocument();
        // Whichever cell is being drawn, the id is fetched from column 0 of its row, the one place
        // where FillRows stores it.
        const QModelIndex first = index.sibling(index.row(), 0);
        const CViewItem* row = doc ? doc->FindViewItemById(first.data(kRowIdRole).toInt()) : nullptr;
        if (!row)
            return;
        const QColor color = row->GetStatWarning() ? QColor(255, 0, 0) : QColor(0, 0, 0);
        option->palette.setColor(QPalette::Text, color);
        // The highlighted colour is set as well, otherwise a selected row would lose its red.
        option->palette.setColor(QPalette::HighlightedText, color);
    }

private:
    CStatisticsDlg& m_panel;
};

std::string TimeText(double seconds)
{
    std::string text;
    CTimeText::TimeToText(seconds, text);
    return text;
}

// The target must hold kTextSize bytes. A longer text is cut to kTextSize - 1 characters and still
// ends with a zero.
void CopyText(char* to, const std::string& text)
{
    std::snprintf(to, CParamClass::kTextSize, "%s", text.c_str());
}

std::string Count(uint64_t n)
{
    return std::to_string(n);
}

}  // namespace

void RegisterStatisticsStrings()
{
    // The static's initialiser runs on the first call, so repeated calls from the constructor and
    // ColumnCaption register the strings a single time.
    static const bool done = (plat::RegisterStrings(kStatisticsStrings), true);
    (void)done;
}

std::string CStatisticsDlg::ColumnCaption(int column)
{
    // This is a static method that can be called before a panel exists, so it cannot rely on the
    // constructor's registration.
    RegisterStatisticsStrings();
    return column >= 0 && column < kColumns ? plat::LoadString(kCaptionIds[column]) : std::string();
}

CStatisticsDlg::CStatisticsDlg(QWidget* parent) : QWidget(parent)
{
    RegisterStatisticsStrings();
    setObjectName("StatisticsPanel");
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < std::size(kButtonIds); ++i) {
        auto* button = new QPushButton(kButtonTexts[i], this);
        // The numeric id doubles as the object name, for example "1087" for the first button.
        button->setObjectName(QString::number(kButtonIds[i]));
        m_buttons.push_back(button);
    }
    m_filterBox = new QCheckBox("Statistics Filter", this);
    m_filterBox->setObjectName("1131");
    m_list = new QTableWidget(this);
    m_list->setObjectName("1192");
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setItemDelegate(new CWarningRowDelegate(*this));
    // The buttons in a row, each at least as wide as its text needs.
    int x = 0;
    for (QPushButton* b : m_buttons) {
        // A text 80 pixels wide gives max(110, 92) = 110. One of 120 pixels gives 132, and the
        // next button then starts 134 pixels further right.
        const int w = std::max(110, b->fontMetrics().horizontalAdvance(b->text()) + 12);
        b->setGeometry(x, 0, w, 22);
        x += w + 2;
    }
    const int filterWidth = std::max(130, m_filterBox->sizeHint().width());
    m_filterBox->setGeometry(x + 4, 0, filterWidth, 22);

    connect(m_buttons[0], &QPushButton::clicked, this, [this] { OnChannelSelection(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { OnColumnSelection(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { OnConditionParameter(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { OnWarningParameter(); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { OnRefresh(); });
    // The clicked signal is used because setChecked does not emit it, so LoadSettings can set the
    // box without starting the handler.
    connect(m_filterBox, &QCheckBox::clicked, this, [this] { OnStatisticsFilter(); });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OnRightClickList(m_list->viewport()->mapToGlobal(at)); });

    // The panel's own defaults until a document's settings are loaded.
    m_columnFlags = {1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1};
    // Every channel counts as listed until LoadSettings copies a document's own flags.
    m_channelFlags.fill(1);

    // The buttons follow the run state by polling and can lag behind it by one interval, which is
    // why their handlers test Busy themselves.
    m_controlTimer = new QTimer(this);
    connect(m_controlTimer, &QTimer::timeout, this, [this] { UpdateControls(); });
    m_controlTimer->start(s_controlUpdateMs);
}

CStatisticsDlg::~CStatisticsDlg() = default;

// Returns null for an id that is not in kButtonIds.
QPushButton* CStatisticsDlg::Button(int id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (kButtonIds[i] == id)
            return m_buttons[i];
    return nullptr;
}

void CStatisticsDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The clamp keeps the height from going negative: a panel 20 pixels high gives the list height
    // 0.
    m_list->setGeometry(0, kListTop, width(), std::max(0, height() - kListTop));
}

// A null document is refused and the present one stays; detaching goes through ForgetDocument.
// Nothing is loaded or drawn here, so BuildColumns and Recalculate have to follow.
bool CStatisticsDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

void CStatisticsDlg::ForgetDocument(CVelmoraDoc* doc)
{
    // The panel may be showing another document than the one going away, and then it keeps its
    // rows.
    if (m_doc != doc)
        return;
    m_doc = nullptr;
    // The rows hold ids of the forgotten document's view items, so they go with it.
    m_list->setRowCount(0);
}

// Leaves the heading in place with no rows under it; Recalculate fills them.
void CStatisticsDlg::BuildColumns()
{
    if (LoadSettings())
        InitColumns();
}

bool CStatisticsDlg::Busy() const
{
    // The null test comes first because the other two dereference the document. Handlers that pass
    // this check use m_doc without testing it again.
    return !m_doc || m_doc->IsRunning() || m_doc->m_bDecoding.load();
}

bool CStatisticsDlg::LoadSettings()
{
    if (!m_doc)
        return false;
    const CParamClass& p = m_doc->GetParam();
    // m_captions is a hand-over list that RebuildColumns consumes. Without the clear, a second
    // load before a rebuild would list the headings twice.
    m_captions.clear();
    for (int i = 0; i < kColumns; ++i) {
        m_columnFlags[static_cast<size_t>(i)] = p.m_nStatColumn[i];
        if (p.m_nStatColumn[i])
            m_captions.push_back(ColumnCaption(i));
    }
    m_conditions.on = p.m_nStatSwitch != 0;
    m_filter = p.m_bPanelOption != 0;
    for (size_t i = 0; i < m_channelFlags.size(); ++i)
        m_channelFlags[i] = p.m_nStatChannel[i];
    // Entry 0 is the switch, 1 and 2 the modes, 3 to 6 the four checks. OnWarningParameter writes
    // them back in this order.
    const int32_t* w = p.m_nConditionValue;
    m_warning.on = w[0] != 0;
    m_warning.periodMode = w[1] != 0;
    m_warning.frequencyMode = w[2] != 0;
    m_warning.maxPeriodCheck = w[3] != 0;
    m_warning.minPeriodCheck = w[4] != 0;
    m_warning.maxFrequencyCheck = w[5] != 0;
    m_warning.minFrequencyCheck = w[6] != 0;
    for (size_t i = 0; i < m_warningTexts.size(); ++i) {
        // strnlen bounds the read to the field, even where the stored text fills it without a
        // terminating zero.
        m_warningTexts[i] = std::string(p.m_szConditionText[i], strnlen(p.m_szConditionText[i], CParamClass::kTextSize));
        m_warningAccepted[i] = m_warningTexts[i];
    }
    // With the conditions off the texts are emptied, so that InitColumns derives them afresh from
    // the current sample period.
    if (!m_conditions.on)
        for (std::string& text : m_conditionTexts)
            text.clear();
    m_filterBox->setChecked(m_filter);
    return true;
}

void CStatisticsDlg::InitColumns()
{
    const double t = m_doc ? m_doc->ComputeSamplePeriod() : 0.0;
    // A full period needs at least one high and one low sample, hence two sample periods, while a
    // single span needs one. At 10 ns per sample the defaults are 20 ns and 10 ns.
    const std::string d2 = TimeText(2 * t);
    const std::string d1 = TimeText(t);
    // Pairs (max, min): full period 0/3, high span 1/4, low span 2/5.
    for (size_t g = 0; g < 3; ++g) {
        // One empty text resets both of its pair, so a default maximum is not combined with an
        // unrelated minimum. The two start out equal.
        if (m_conditionTexts[g].empty() || m_conditionTexts[g + 3].empty())
            m_conditionTexts[g] = m_conditionTexts[g + 3] = g == 0 ? d2 : d1;
    }
    // This is the state that OnConditionParameter falls back to when an entry is rejected.
    m_conditionAccepted = m_conditionTexts;
    RebuildColumns();
}

// Takes the headings from m_captions and leaves that list empty, so it must be refilled before
// another call or the table ends up with no columns. The rows are dropped too.
void CStatisticsDlg::RebuildColumns()
{
    m_list->clear();
    m_list->setRowCount(0);
    m_columnCount = static_cast<int>(m_captions.size());
    m_list->setColumnCount(m_columnCount);
    QStringList labels;
    for (const std::string& caption : m_captions)
        labels << QString::fromStdString(caption);
    m_list->setHorizontalHeaderLabels(labels);
    // Each column at least as wide as its heading.
    const QFontMetrics heading = m_list->horizontalHeader()->fontMetrics();
    for (int i = 0; i < m_columnCount; ++i)
        m_list->setColumnWidth(i, std::max(kColumnWidth, heading.horizontalAdvance(labels[i]) + 12));
    m_captions.clear();
}

void CStatisticsDlg::Refresh()
{
    if (!m_doc)
        return;
    // The limits depend on the sampling frequency, so they are recomputed from the texts before
    // the rows are measured against them.
    const double rate = m_doc->GetSamplingFrequency();
    ComputeConditionLimits(m_conditionTexts, rate, m_conditions);
    ComputeWarningLimits(m_warningTexts, rate, m_warning);
    FillRows(true);
}

// Fills cells by logical column, hidden ones included, and leaves the choice to FillRows. Cell 0
// stays empty because FillRows makes the name item itself.
std::vector<std::string> CStatisticsDlg::CellTexts(int channel, int firstBar, int secondBar, bool measured,
                                                   bool& fired)
{
    CSpanCounter counter(m_conditions, m_warning);
    // Without data MeasureChannel is not called, and the row falls back to default results, as it
    // does when the measurement fails.
    const bool ok = measured && MeasureChannel(*m_doc, channel, firstBar, secondBar, m_filter, counter);
    const CSpanResults r = ok ? counter.Results() : CSpanResults{};
    fired = r.warningFired;
    const double t = m_doc->ComputeSamplePeriod();
    std::vector<std::string> cells(kColumns);
    cells[1] = GetProbeLabel(channel);
    cells[2] = Count(r.fullCount);
    cells[3] = Count(r.highCount);
    cells[4] = Count(r.lowCount);
    cells[5] = Count(m_conditions.on ? r.conditionalFull : 0);
    cells[6] = Count(m_conditions.on ? r.conditionalHigh : 0);
    cells[7] = Count(m_conditions.on ? r.conditionalLow : 0);
    // Totals are in samples and t turns them into seconds: 300 samples over 3 spans at 10 ns
    // average 1 us. A count of zero gives 0 instead of a division by zero.
    auto average = [t](uint64_t total, uint64_t count) {
        return count ? t * static_cast<double>(total) / static_cast<double>(count) : 0.0;
    };
    const double period = average(r.highTotalAtFull + r.lowTotalAtFull, r.fullCount);
    // With no full period both cells stay blank, which also keeps 1.0 / period from dividing by
    // zero.
    if (period > 0) {
        cells[8] = TimeText(period);
        CTimeText::FrequencyToText(1.0 / period, cells[9]);
    }
    if (const double high = average(r.highTotal, r.highCount); high > 0)
        cells[10] = TimeText(high);
    if (const double low = average(r.lowTotal, r.lowCount); low > 0)
        cells[11] = TimeText(low);
    const int last = m_doc->GetBars().GetBarCount() - 1;
    int a = firstBar;
    int b = secondBar;
    // Bars are replaced as a pair. With last = 5, bars 2 and 7 both give way to the default range,
    // although bar 2 exists.
    if (a > last || b > last) {
        a = kRangeStartBar;
        b = kRangeEndBar;
    }
    cells[12] = m_doc->GetBars().GetBarName(a);
    cells[13] = m_doc->GetBars().GetBarName(b);
    cells[14] = SelectedDataBetweenBars(*m_doc, channel, a, b, m_radix);
    return cells;
}

void CStatisticsDlg::FillRows(bool setMarks)
{
    m_list->setRowCount(0);
    if (!m_doc)
        return;
    const bool hasData = m_doc->HasWaveData();
    // Counts the rows shown, while k also passes over buses and unticked channels.
    int listed = 0;
    for (int k = 0; k < m_doc->GetViewItemCount(); ++k) {
        CViewItem* row = m_doc->GetViewItem(k);
        if (!row || row->IsBus())
            continue;
        const int c = row->GetChannel();
        // A channel number outside the flag array has no flag to test, so its row is listed.
        if (c >= 0 && c < static_cast<int>(m_channelFlags.size()) && m_channelFlags[static_cast<size_t>(c)] == 0)
            continue;
        m_list->insertRow(listed);
        auto* name = new QTableWidgetItem(QString::fromLocal8Bit(row->GetName()));
        name->setData(kRowIdRole, row->GetId());
        // setItem hands the item to the table. With no columns there is no cell to take it, so it
        // has to be deleted here.
        if (m_columnCount > 0)
            m_list->setItem(listed, 0, name);
        else
            delete name;
        bool fired = false;
        const std::vector<std::string> cells =
            CellTexts(c, row->GetStatStartBar(), row->GetStatEndBar(), hasData, fired);
        // The mark is also cleared here: without data, with the warning off or with no hit the row
        // gets 0, so an old red does not linger.
        if (setMarks)
            row->SetStatWarning(hasData && m_warning.on && fired ? 1 : 0);
        if (hasData) {
            int column = 1;
            // i walks the logical columns and column the visible ones. With flags 1, 0, 1, 1, cell
            // 2 lands in table column 1 and cell 3 in column 2.
            for (int i = 1; i < kColumns && column < m_columnCount; ++i) {
                if (!m_columnFlags[static_cast<size_t>(i)])
                    continue;
                m_list->setItem(listed, column++, new QTableWidgetItem(QString::fromStdString(cells[static_cast<size_t>(i)])));
            }
        }
        ++listed;
    }
}

void CStatisticsDlg::UpdateControls()
{
    if (!m_doc)
        return;
    const bool on = !m_doc->IsRunning() && !m_doc->m_bDecoding.load();
    for (QPushButton* b : m_buttons)
        b->setEnabled(on);
    m_filterBox->setEnabled(on);
}

void CStatisticsDlg::OnRefresh()
{
    if (Busy())
        return;
    LoadSettings();
    InitColumns();
    Refresh();
}

void CStatisticsDlg::OnStatisticsFilter()
{
    if (Busy()) {
        // The click has already toggled the box, so it is set back to match the filter still in
        // force.
        m_filterBox->setChecked(m_filter);
        return;
    }
    m_filter = m_filterBox->isChecked();
    m_doc->GetParam().m_bPanelOption = m_filter ? 1 : 0;
    Refresh();
}

void CStatisticsDlg::OnChannelSelection()
{
    if (Busy())
        return;
    CChannelSelectDlg dlg(this);
    dlg.SetDocument(m_doc);
    dlg.SetFlags(m_channelFlags);
    // The boxes are set from the document's channels and the flags, so both must be handed over
    // first.
    dlg.OnInitDialog();
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    m_channelFlags = dlg.Flags();
    CParamClass& p = m_doc->GetParam();
    for (size_t i = 0; i < m_channelFlags.size(); ++i)
        p.m_nStatChannel[i] = m_channelFlags[i];
    Refresh();
}

void CStatisticsDlg::OnColumnSelection()
{
    if (Busy())
        return;
    CColumnSelectDlg dlg(this);
    std::array<int, kColumns - 1> flags{};
    // The dialog knows nothing of column 0, so its flags are shifted by one: m_columnFlags[3] is
    // its entry 2.
    std::copy(m_columnFlags.begin() + 1, m_columnFlags.end(), flags.begin());
    dlg.SetFlags(flags);
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    // The name column stays on whatever was chosen, as it carries the row ids.
    m_columnFlags[0] = 1;
    std::copy(dlg.Flags().begin(), dlg.Flags().end(), m_columnFlags.begin() + 1);
    CParamClass& p = m_doc->GetParam();
    m_captions.clear();
    for (int i = 0; i < kColumns; ++i) {
        p.m_nStatColumn[i] = m_columnFlags[static_cast<size_t>(i)];
        if (m_columnFlags[static_cast<size_t>(i)])
            m_captions.push_back(ColumnCaption(i));
    }
    RebuildColumns();
    // The limits stay as they are and so do the rows' warning marks.
    FillRows(false);
}

void CStatisticsDlg::OnConditionParameter()
{
    if (Busy())
        return;
    const std::string message = plat::LoadString(kIdsOverRange);
    // Set by the first OK and kept. A Cancel after a rejected entry therefore still stores the
    // switch and the texts that were restored.
    bool changed = false;
    for (;;) {
        CConditionParamDlg dlg(this);
        dlg.SetValues(m_conditions.on, m_conditionTexts);
        if (RunModal(dlg) != QDialog::Accepted)
            break;
        changed = true;
        m_conditions.on = dlg.Activate();
        m_conditionTexts = dlg.Texts();
        bool failed = false;
        if (m_conditions.on) {
            // Pairs are checked in turn up to the first failure. If pair 0 passes and pair 1
            // fails, pair 0 keeps its new values while pairs 1 and 2 revert.
            for (size_t g = 0; g < 3 && !failed; ++g) {
                std::string& maxText = m_conditionTexts[g];
                std::string& minText = m_conditionTexts[g + 3];
                double tmin = 0;
                double tmax = 0;
                // Equal limits pass here: 10us for both is a valid band of a single value.
                if (minText.empty() || !CTimeText::TextToTime(minText, tmin) || maxText.empty() ||
                    !CTimeText::TextToTime(maxText, tmax) || tmin > tmax) {
                    failed = true;
                    break;
                }
                // Writing the parsed value back gives the text one uniform form, and recording it
                // as accepted protects it from a later rollback.
                minText = m_conditionAccepted[g + 3] = TimeText(tmin);
                maxText = m_conditionAccepted[g] = TimeText(tmax);
            }
        }
        if (!failed)
            break;
        plat::MessageBox(message, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        m_conditionTexts = m_conditionAccepted;
    }
    if (!changed)
        return;
    // The document keeps the flag and the texts that passed.
    CParamClass& p = m_doc->GetParam();
    p.m_nStatSwitch = m_conditions.on ? 1 : 0;
    for (size_t i = 0; i < m_conditionTexts.size(); ++i)
        CopyText(p.m_szStatName[i], m_conditionTexts[i]);
    Refresh();
}

void CStatisticsDlg::OnWarningParameter()
{
    if (Busy())
        return;
    const std::string message = plat::LoadString(kIdsOverRange);
    bool changed = false;
    // Marks the texts that may be copied to the document at the end; unmarked ones keep their
    // stored value there.
    std::array<bool, 4> stored{};
    for (;;) {
        CWarningParamDlg dlg(this);
        CWarningParamDlg::Values v;
        v.activate = m_warning.on;
        v.periodMode = m_warning.periodMode;
        v.frequencyMode = m_warning.frequencyMode;
        v.maxPeriodCheck = m_warning.maxPeriodCheck;
        v.minPeriodCheck = m_warning.minPeriodCheck;
        v.maxFrequencyCheck = m_warning.maxFrequencyCheck;
        v.minFrequencyCheck = m_warning.minFrequencyCheck;
        v.texts = m_warningTexts;
        dlg.SetValues(v);
        if (RunModal(dlg) != QDialog::Accepted)
            break;
        changed = true;
        v = dlg.GetValues();
        m_warning.on = v.activate;
        m_warning.periodMode = v.periodMode;
        m_warning.frequencyMode = v.frequencyMode;
        m_warning.maxPeriodCheck = v.maxPeriodCheck;
        m_warning.minPeriodCheck = v.minPeriodCheck;
        m_warning.maxFrequencyCheck = v.maxFrequencyCheck;
        m_warning.minFrequencyCheck = v.minFrequencyCheck;
        const bool ticked[4] = {v.maxPeriodCheck, v.minPeriodCheck, v.maxFrequencyCheck, v.minFrequencyCheck};
        // The text of an unticked check is ignored, so the earlier one survives.
        for (size_t i = 0; i < 4; ++i)
            if (ticked[i]) {
                m_warningTexts[i] = v.texts[i];
                stored[i] = true;
            }
        // With the warning off or no mode chosen there is no pair to validate, and the entry is
        // taken as it is.
        if (!m_warning.on || (!m_warning.periodMode && !m_warning.frequencyMode))
            break;
        // The pair of the mode: (max, min) texts 0/1 for periods, 2/3 for frequencies.
        const bool periods = m_warning.periodMode;
        const size_t maxI = periods ? 0 : 2;
        const size_t minI = maxI + 1;
        auto read = [periods](const std::string& text, double& v) {
            return !text.empty() &&
                   (periods ? CTimeText::TextToTime(text, v) : CTimeText::TextToFrequency(text, v));
        };
        auto write = [periods](double v) {
            std::string text;
            if (periods)
                CTimeText::TimeToText(v, text);
            else
                CTimeText::FrequencyToText(v, text);
            return text;
        };
        // The two limits are compared just when both are ticked, and then the maximum must be
        // strictly greater: 10us against 10us is rejected, unlike in the condition dialog.
        const bool both = ticked[maxI] && ticked[minI];
        double vmin = 0;
        double vmax = 0;
        bool ok = read(m_warningTexts[minI], vmin);
        if (ok && both)
            ok = read(m_warningTexts[maxI], vmax) && vmax > vmin;
        if (ok) {
            m_warningTexts[minI] = m_warningAccepted[minI] = write(vmin);
            // With one check ticked the maximum is first parsed here. If that fails, the minimum
            // stays accepted and the maximum alone falls back.
            ok = read(m_warningTexts[maxI], vmax);
            if (ok)
                m_warningTexts[maxI] = m_warningAccepted[maxI] = write(vmax);
        }
        // By the end of this pass both texts have either passed or been restored, so both may be
        // stored.
        stored[minI] = stored[maxI] = true;
        if (ok)
            break;
        plat::MessageBox(message, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        // Just the checked pair is rolled back; the other mode's texts are left alone.
        m_warningTexts[minI] = m_warningAccepted[minI];
        m_warningTexts[maxI] = m_warningAccepted[maxI];
    }
    if (!changed)
        return;
    // The document takes the flags, and the texts only as they passed (or, unchecked, as typed).
    CParamClass& p = m_doc->GetParam();
    int32_t* w = p.m_nConditionValue;
    w[0] = m_warning.on;
    w[1] = m_warning.periodMode;
    w[2] = m_warning.frequencyMode;
    w[3] = m_warning.maxPeriodCheck;
    w[4] = m_warning.minPeriodCheck;
    w[5] = m_warning.maxFrequencyCheck;
    w[6] = m_warning.minFrequencyCheck;
    for (size_t i = 0; i < 4; ++i)
        if (stored[i])
            CopyText(p.m_szConditionText[i], m_warningTexts[i]);
    Refresh();
}

void CStatisticsDlg::OnRightClickList(const QPoint& at)
{
    BCMenu menu(this);
    menu.LoadItems({{ID_STAT_BINARY, "Binary"},
                    {ID_STAT_DECIMAL, "Decimal"},
                    {ID_STAT_HEXADECIMAL, "Hexadecimal"},
                    {0, nullptr},
                    {ID_STAT_AREA, "STAT Area"}});
    for (QAction* a : menu.actions()) {
        const unsigned id = a->data().toUInt();
        if (id == ID_STAT_BINARY || id == ID_STAT_DECIMAL || id == ID_STAT_HEXADECIMAL) {
            a->setCheckable(true);
            a->setChecked((id == ID_STAT_BINARY && m_radix == kRadixBinary) ||
                          (id == ID_STAT_DECIMAL && m_radix == kRadixDecimal) ||
                          (id == ID_STAT_HEXADECIMAL && m_radix == kRadixHex));
        }
    }
    const unsigned chosen = menu.TrackPopupMenu(at);
    const int current = m_list->currentRow();
    // A table can keep a current row after its selection is cleared, so both are tested before an
    // item counts as chosen.
    QTableWidgetItem* item = current >= 0 && !m_list->selectedItems().isEmpty() ? m_list->item(current, 0) : nullptr;
    // OnStatArea relies on this flag and on m_selectedId, which keeps its old value when nothing
    // is selected.
    m_noSelection = item == nullptr;
    if (item)
        m_selectedId = item->data(kRowIdRole).toInt();
    if (chosen == ID_STAT_AREA)
        OnStatArea();
    else if (chosen)
        OnRadix(chosen);
}

void CStatisticsDlg::OnRadix(unsigned id)
{
    if (!m_doc)
        return;
    // An id other than binary or decimal selects hexadecimal.
    m_radix = id == ID_STAT_BINARY ? kRadixBinary : id == ID_STAT_DECIMAL ? kRadixDecimal : kRadixHex;
    Refresh();
}

void CStatisticsDlg::OnStatArea()
{
    if (!m_doc)
        return;
    if (m_noSelection) {
        plat::MessageBox(plat::LoadString(kIdsSelectFirst), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        return;
    }
    // Looking the row up by id copes with rows that moved or vanished since the menu opened; a
    // vanished one ends the command.
    CViewItem* row = m_doc->FindViewItemById(m_selectedId);
    if (!row)
        return;
    int a = 0;
    int b = 0;
    // An installed chooser replaces the dialog, and its false has the effect of Cancel.
    if (m_choosePair) {
        if (!m_choosePair(*m_doc, a, b))
            return;
    } else {
        CSelectBarPairDlg dlg(true, this);
        dlg.SetDocument(m_doc);
        dlg.OnInitDialog();
        if (RunModal(dlg) != QDialog::Accepted)
            return;
        a = dlg.GetFirstBar();
        b = dlg.GetSecondBar();
    }
    // The bar at the lower position becomes the start whatever the order of choosing: a at 900 and
    // b at 100 store b as start and a as end. Bars at one position take the second branch too.
    if (m_doc->GetBarPos(b) > m_doc->GetBarPos(a)) {
        row->SetStatStartBar(a);
        row->SetStatEndBar(b);
    } else {
        row->SetStatStartBar(b);
        row->SetStatEndBar(a);
    }
    Refresh();
}

}  // namespace velmora
