/*
 * Runs the settings window for comparing two captures and the box that picks the compared
 * channels. The document list holds the applied settings and the engine holds the channels, the
 * range and the results; the widgets are mostly a view of both, and RefreshControls rebuilds them.
 * A run goes from PerformContrast through the engine's Start to OnRunEnd, which fills the result
 * list and passes through OnOK with m_afterRun set. The display check boxes reach the list only
 * through OnOK, while the file and tolerance combos write to it at once and note in m_pending what
 * differs from the last run. Channels are chosen before they are marked, so ChooseRows is followed
 * by MarkChannels wherever the documents or marks may have changed.
 */
#include "data_contrast_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "capture_host.h"
#include "contrast_engine.h"
#include "contrast_records.h"
#include "contrast_strings.h"
#include "help_open.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "title_tip_combo.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

// Loads a string by number, whereas the tr helpers in the constructors look up a translation by
// the English text. The result is converted from UTF-8, as fromStdString expects.
QString Text(unsigned id)
{
    return QString::fromStdString(plat::LoadString(id));
}

// Gives null for a missing document, for a document without a wave view and for a view that does
// not implement IWaveViewOps, so callers test just this one result.
IWaveViewOps* WaveOps(const CVelmoraDoc* doc)
{
    return doc ? dynamic_cast<IWaveViewOps*>(doc->GetWaveView()) : nullptr;
}

// The row limit of the chosen channels: 32, or 24 / 16 with compression on.
int ChannelLimit(const CVelmoraDoc& basic)
{
    // Type 1 gives 24 and any other compression type gives 16. The type is looked at only when
    // compression is on, so a type left over from earlier has no effect while it is off.
    const CParamClass& p = basic.GetParam();
    if (!p.GetCompression())
        return 32;
    return p.GetCompressionType() == 1 ? 24 : 16;
}

}  // namespace

CDataContrastDlg::CDataContrastDlg(QWidget* parent) : QDialog(parent)
{
    // Registered before Build, which already loads the caption of the Hide Result button by its
    // number.
    RegisterContrastStrings();
    setWindowTitle(QString::fromStdString(plat::TranslateText("Data Contrast Settings")));
    Build();
}

CDataContrastDlg::~CDataContrastDlg() = default;

// Creates the widgets once, records them by id and connects them. No document or engine is needed
// yet; the contents of the combos and of the result list come later from RefreshControls.
void CDataContrastDlg::Build()
{
    auto tr = [](const char* s) { return QString::fromStdString(plat::TranslateText(s)); };
    // Files a widget under its id for Control() and also uses the id as object name.
    // ApplyActiveRule, SetControlsEnabled and OnHideResult use the result of Control() without a
    // null test, so each id they list has to be registered here.
    auto keep = [this](int id, QWidget* w) {
        m_controls[id] = w;
        w->setObjectName(QString::number(id));
        return w;
    };
    auto* layout = new QVBoxLayout(this);
    m_activate = new QCheckBox(tr("Activate Data Contrast"), this);
    keep(IDC_ACTIVATE, m_activate);
    layout->addWidget(m_activate);

    auto* files = new QGridLayout;
    m_basicCombo = new CTitleTipComboBox(this);
    m_contrastCombo = new CTitleTipComboBox(this);
    keep(IDC_BASIC_FILE, m_basicCombo);
    keep(IDC_CONTRAST_FILE, m_contrastCombo);
    files->addWidget(new QLabel(tr("Basic File:"), this), 0, 0);
    files->addWidget(m_basicCombo, 0, 1);
    files->addWidget(new QLabel(tr("Contrast File:"), this), 1, 0);
    files->addWidget(m_contrastCombo, 1, 1);
    layout->addLayout(files);

    auto group = [&](const char* title, QWidget* inner) {
        auto* box = new QGroupBox(tr(title), this);
        auto* l = new QVBoxLayout(box);
        l->addWidget(inner);
        return box;
    };
    auto* range = new QHBoxLayout;
    m_beginCombo = new QComboBox(this);
    m_endCombo = new QComboBox(this);
    m_toleranceCombo = new QComboBox(this);
    keep(IDC_BEGIN_POINT, m_beginCombo);
    keep(IDC_END_POINT, m_endCombo);
    keep(IDC_TOLERANCE, m_toleranceCombo);
    range->addWidget(group("Contrast Beginning Point", m_beginCombo));
    range->addWidget(group("Contrast End Point", m_endCombo));
    range->addWidget(group("Error Tolerance", m_toleranceCombo));
    layout->addLayout(range);

    m_tBar = new QRadioButton(tr("T Bar"), this);
    m_beginOfData = new QRadioButton(tr("Beginning of Data"), this);
    keep(IDC_T_BAR, m_tBar);
    keep(IDC_BEGIN_OF_DATA, m_beginOfData);
    // Both radio buttons stay hidden and are put in no layout. ApplyActiveRule still enables and
    // disables them with the rest, which does not make them visible.
    m_tBar->hide();
    m_beginOfData->hide();
    m_tBar->setEnabled(false);
    m_beginOfData->setEnabled(false);
    m_tile = new QCheckBox(tr("Display files horizontal"), this);
    m_sync = new QCheckBox(tr("Roll the contrast waveforms synchronization"), this);
    m_showDiffs = new QCheckBox(tr("Display files the contrast differences"), this);
    keep(IDC_TILE, m_tile);
    keep(IDC_SYNC, m_sync);
    keep(IDC_SHOW_DIFFERENCES, m_showDiffs);
    for (QWidget* w : {static_cast<QWidget*>(m_tile), static_cast<QWidget*>(m_sync), static_cast<QWidget*>(m_showDiffs)})
        layout->addWidget(w);

    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        keep(id, b);
        buttons->addWidget(b);
        return b;
    };
    m_apply = button(IDC_APPLY, tr("Apply"));
    QPushButton* close = button(IDC_CLOSE, tr("Close"));
    m_perform = button(IDC_PERFORM, tr("Perform Contrast"));
    QPushButton* pins = button(IDC_PIN_ASSIGNMENT, tr("Pin Assignment..."));
    m_previous = button(IDC_PREVIOUS, tr("Provious"));
    m_next = button(IDC_NEXT, tr("Next"));
    m_hide = button(IDC_HIDE_RESULT, Text(kIdsHideResult));
    layout->addLayout(buttons);

    auto* heading = new QLabel(tr("Contrast   Statistics"), this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    keep(IDC_RESULT_HEADING, heading);
    keep(IDC_RESULT_LINE, line);
    layout->addWidget(heading);
    layout->addWidget(line);
    m_results = new QTreeWidget(this);
    keep(IDC_RESULT_LIST, m_results);
    m_results->setRootIsDecorated(false);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setColumnCount(2);
    layout->addWidget(m_results);

    // The buttons use clicked and the combos use activated, which Qt emits for user actions only.
    // Setting a check state or an index from code therefore does not come back into these
    // handlers.
    connect(m_activate, &QCheckBox::clicked, this, [this] { OnActivate(); });
    connect(m_basicCombo, qOverload<int>(&QComboBox::activated), this, [this] { OnBasicChanged(); });
    connect(m_contrastCombo, qOverload<int>(&QComboBox::activated), this, [this] { OnContrastChanged(); });
    connect(m_toleranceCombo, qOverload<int>(&QComboBox::activated), this, [this] { OnToleranceChanged(); });
    connect(m_beginCombo, qOverload<int>(&QComboBox::activated), this, [this] {
        // The engine keeps the bar indices that PerformContrast stored for the last run. Going
        // back to the same entry removes the pending note again.
        if (m_engine)
            MarkPending(kIdsPendingBegin, m_beginCombo->currentIndex() != m_engine->GetBeginBarIndex());
    });
    connect(m_endCombo, qOverload<int>(&QComboBox::activated), this, [this] {
        if (m_engine)
            MarkPending(kIdsPendingEnd, m_endCombo->currentIndex() != m_engine->GetEndBarIndex());
    });
    connect(m_tBar, &QRadioButton::clicked, this, [this] { OnBeginMode(1); });
    connect(m_beginOfData, &QRadioButton::clicked, this, [this] { OnBeginMode(2); });
    for (QCheckBox* box : {m_tile, m_sync, m_showDiffs})
        connect(box, &QCheckBox::clicked, this, [this] { OnOptionBox(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_perform, &QPushButton::clicked, this, [this] { PerformContrast(); });
    connect(pins, &QPushButton::clicked, this, [this] { OnPinAssignment(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { GoToDifference(false); });
    connect(m_next, &QPushButton::clicked, this, [this] { GoToDifference(true); });
    connect(m_hide, &QPushButton::clicked, this, [this] { OnHideResult(); });
}

// Gives null for an id that Build did not register.
QWidget* CDataContrastDlg::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// F1 is consumed here. Other keys go to QDialog, whose handling of Escape calls reject() and so
// ends in OnCancel.
void CDataContrastDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDataContrastDlg::Warn(const std::string& text) const
{
    plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

// Gives null when nothing is selected. The pointer is the one SelectDocuments stored with the
// entry, so the combos have to be refilled after documents are added to or removed from the list.
CVelmoraDoc* CDataContrastDlg::ComboDoc(const QComboBox* combo) const
{
    const int i = combo->currentIndex();
    return i < 0 ? nullptr : static_cast<CVelmoraDoc*>(combo->itemData(i).value<void*>());
}

// Says whether a row may appear in the result list and in the pin box. A channel taken by an
// active trigger module in either capture is left out: if the basic file uses channel 5 for it,
// channel 5 is dropped even though the contrast file has data there. Without both documents no row
// is listed.
bool CDataContrastDlg::IsListed(const CViewItem& row) const
{
    if (!m_list || !m_list->GetBasicDoc() || !m_list->GetContrastDoc())
        return false;
    for (const CVelmoraDoc* d : {m_list->GetBasicDoc(), m_list->GetContrastDoc()})
        if (d->GetParam().IsTriggerModuleActive() && d->GetTriggerModuleInChannel() == row.GetDataChannel())
            return false;
    return true;
}

// ---- refresh ----

void CDataContrastDlg::ApplyActiveRule()
{
    const bool active = m_list && m_list->IsContrastActive();
    for (int id : {IDC_BASIC_FILE, IDC_CONTRAST_FILE, IDC_T_BAR, IDC_BEGIN_OF_DATA, IDC_PERFORM, IDC_TILE,
                   IDC_SHOW_DIFFERENCES, IDC_PIN_ASSIGNMENT, IDC_RESULT_LIST, IDC_TOLERANCE, IDC_APPLY, IDC_SYNC})
        Control(id)->setEnabled(active);
    if (!active)
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_tile), static_cast<QAbstractButton*>(m_sync),
                                   static_cast<QAbstractButton*>(m_showDiffs), static_cast<QAbstractButton*>(m_tBar),
                                   static_cast<QAbstractButton*>(m_beginOfData)})
            b->setChecked(false);
    m_beginCombo->setEnabled(active);
    m_endCombo->setEnabled(active);
    // Has to come last: the loop above enabled the synchronisation box along with the others, and
    // this takes that back when tiling is unticked.
    ApplySyncRule();
}

// Synchronised scrolling is offered only together with horizontal tiling. Unticking the tile box
// therefore unticks and disables the synchronisation box; ticking it again enables that box while
// the contrast is active but does not restore the tick.
void CDataContrastDlg::ApplySyncRule()
{
    if (!m_tile->isChecked()) {
        m_sync->setEnabled(false);
        m_sync->setChecked(false);
    } else {
        m_sync->setEnabled(m_list && m_list->IsContrastActive());
    }
}

void CDataContrastDlg::EnableStepButtons()
{
    // Asks the list, not the check box, whether differences are shown. A fresh tick thus changes
    // the step buttons only once OnOK has stored it.
    const bool on = m_list && m_engine && m_list->IsContrastActive() && m_list->IsShowDifferences() &&
                    m_engine->GetChannelCount() > 0;
    m_next->setEnabled(on);
    m_previous->setEnabled(on);
}

// Fills both file combos with the same documents in list order, so that a combo index equals the
// document's index in the list. The selection below depends on this. Needs m_list to be set;
// without m_windows the titles are empty.
void CDataContrastDlg::SelectDocuments()
{
    m_filling = true;
    m_basicCombo->clear();
    m_contrastCombo->clear();
    for (int i = 0; i < m_list->GetDocCount(); ++i) {
        CVelmoraDoc* d = m_list->GetDocAt(i);
        const QString title = QString::fromStdString(m_windows ? m_windows->GetDocTitle(*d) : std::string());
        for (CTitleTipComboBox* combo : {m_basicCombo, m_contrastCombo}) {
            const int at = combo->AddString(title);
            if (at >= 0)
                combo->setItemData(at, QVariant::fromValue<void*>(d));
        }
    }
    // Selects the document the list already names. If it is unset or no longer listed, entry 0 is
    // selected and written back through setDoc, so that combo and list agree. A document that has
    // vanished also takes its displayed differences with it. With an empty list nothing is
    // selected or written.
    auto select = [this](CTitleTipComboBox* combo, CVelmoraDoc* doc, auto setDoc) {
        const int at = m_list->IndexOf(doc);
        if (doc && at >= 0) {
            combo->SetCurSel(at);
            return;
        }
        if (m_list->GetDocCount() == 0)
            return;
        combo->SetCurSel(0);
        if (doc)
            m_list->SetDiffsShown(false);
        setDoc(m_list->GetDocAt(0));
    };
    select(m_basicCombo, m_list->GetBasicDoc(), [this](CVelmoraDoc* d) { m_list->SetBasicDoc(d); });
    select(m_contrastCombo, m_list->GetContrastDoc(), [this](CVelmoraDoc* d) { m_list->SetContrastDoc(d); });
    m_filling = false;
}

// Entry 0 is the data start bar in the first combo and the data stop bar in the second; from entry
// 1 on both hold the same bars in the same order. ReadContrastRange later looks the entries up by
// their text, so the texts must equal the names the bar list gives.
void CDataContrastDlg::FillBarCombos()
{
    m_filling = true;
    m_beginCombo->clear();
    m_endCombo->clear();
    const CVelmoraDoc* basic = m_list ? m_list->GetBasicDoc() : nullptr;
    if (basic) {
        const CBarList& bars = basic->GetBars();
        // Held until the end of this block, so that the count, positions and names read here
        // belong to one state of the bars.
        auto lock = bars.Lock();
        const double ds = bars.GetBarPosition(CBarList::kDataStartBar);
        const double dp = bars.GetBarPosition(CBarList::kDataStopBar);
        m_beginCombo->addItem(QStringLiteral("Ds"));
        m_endCombo->addItem(QStringLiteral("Dp"));
        for (int i = 0; i < bars.GetBarCount(); ++i) {
            if (i == CBarList::kDataStartBar || i == CBarList::kDataStopBar)
                continue;
            const double p = bars.GetBarPositionAt(i);
            // The limits themselves are included. With data from 100 to 900, bars at 100 and 900
            // are offered and a bar at 99 is not.
            if (p < ds || p > dp)
                continue;
            const QString name = QString::fromStdString(bars.GetBarName(i));
            m_beginCombo->addItem(name);
            m_endCombo->addItem(name);
        }
    }
    if (m_engine) {
        const int b = m_engine->GetBeginBarIndex(), e = m_engine->GetEndBarIndex();
        // The stored index may be beyond the new list after bars were removed or another basic
        // file was chosen. It then falls back to entry 0, the start or end of the data.
        m_beginCombo->setCurrentIndex(b >= 0 && b < m_beginCombo->count() ? b : 0);
        m_endCombo->setCurrentIndex(e >= 0 && e < m_endCombo->count() ? e : 0);
    }
    const bool active = m_list && m_list->IsContrastActive();
    m_beginCombo->setEnabled(active);
    m_endCombo->setEnabled(active);
    m_filling = false;
}

// Does nothing until both the list and the engine are set. The order matters: the documents are
// settled first, since the rows, the bars and the results are all read from them.
void CDataContrastDlg::RefreshControls()
{
    if (!m_list || !m_engine)
        return;
    // Takes back the stop request that OnCancel leaves behind when the window is closed.
    if (IContrastHost* host = m_engine->GetHost())
        host->SetContrastStopRequest(false);
    ApplyActiveRule();
    SelectDocuments();
    m_activate->setChecked(m_list->IsContrastActive());
    // The header is set up only once, so column widths changed by the user outlast later
    // refreshes.
    if (!m_columnsSet) {
        m_columnsSet = true;
        m_results->setHeaderLabels({Text(kIdsContrastResultColumn), Text(kIdsContrastStatColumn)});
        m_results->header()->setStretchLastSection(false);
        m_results->header()->resizeSection(0, 300);
        m_results->header()->resizeSection(1, 80);
    }
    m_results->clear();
    ChooseRows();
    MarkChannels();
    m_filling = true;
    m_toleranceCombo->clear();
    m_toleranceCombo->addItem(QStringLiteral("None"), 0);
    for (int k = 1; k <= 10; ++k)
        m_toleranceCombo->addItem(QString::number(k) + QStringLiteral(" clock"), k);
    // "None" is entry 0 and k clocks are entry k, so the tolerance serves directly as index. A
    // tolerance of 3 selects "3 clock"; a stored 14 would show as 10, with the stored value left
    // as it is.
    m_toleranceCombo->setCurrentIndex(std::clamp(m_list->GetTolerance(), 0, 10));
    m_filling = false;
    FillBarCombos();
    m_list->SetDiffsShown(false);
    // Remembered for OnCancel, which uses it to tell whether the contrast was switched off since
    // this refresh.
    m_activeAtRefresh = m_list->IsContrastActive();
    if (m_list->GetBasicDoc() && m_list->GetContrastDoc() && m_engine->IsDone() && m_list->IsContrastActive())
        FillResultList();
    ApplySyncRule();
    // Comes before the block below, because SetControlsEnabled(false) saves the present state of
    // Next and of the synchronisation box for later restoring.
    EnableStepButtons();
    if (m_list->GetDocCount() == 0) {
        hide();
    } else if (!m_engine->IsIdle() || !m_controlsEnabled) {
        SetControlsEnabled(false);
    }
}

// The engine's channels are cleared before the documents are tested, so a missing document leaves
// the engine without channels and not with the rows of an earlier pair. The basic document alone
// decides the row limit.
void CDataContrastDlg::ChooseRows()
{
    if (!m_engine || !m_list)
        return;
    m_engine->ClearChannels();
    const CVelmoraDoc* basic = m_list->GetBasicDoc();
    const CVelmoraDoc* contrast = m_list->GetContrastDoc();
    if (!basic || !contrast)
        return;
    for (CViewItem* row : ContrastCandidateRows(*basic, *contrast, ChannelLimit(*basic)))
        m_engine->AddChannel(row);
}

// Copies the marks kept in the rows to the engine's flags. It only sets flags and never clears
// one; the pin box clears them when it is confirmed.
void CDataContrastDlg::MarkChannels()
{
    if (!m_engine)
        return;
    for (int i = 0; i < m_engine->GetChannelCount(); ++i) {
        const CViewItem* row = m_engine->GetChannelAt(i);
        if (row->m_bContrast)
            m_engine->SetChannelFlag(row->GetDataChannel(), 1);
    }
}

// Asking for on while the contrast is inactive is handled as off, and m_controlsEnabled then
// records off as well.
void CDataContrastDlg::SetControlsEnabled(bool on)
{
    if (!m_list || !m_list->IsContrastActive())
        on = false;
    for (int id : {IDC_ACTIVATE, IDC_BASIC_FILE, IDC_CONTRAST_FILE, IDC_BEGIN_POINT, IDC_END_POINT, IDC_TOLERANCE,
                   IDC_PERFORM, IDC_PIN_ASSIGNMENT, IDC_TILE, IDC_APPLY, IDC_SHOW_DIFFERENCES})
        Control(id)->setEnabled(on);
    // The step buttons and the synchronisation box depend on more than this switch, so their state
    // is saved here and put back afterwards, not simply enabled. Previous follows the saved state
    // of Next, as EnableStepButtons gives both the same value.
    if (!on) {
        m_savedNext = m_next->isEnabled();
        m_savedSync = m_sync->isEnabled();
        m_next->setEnabled(false);
        m_previous->setEnabled(false);
        m_sync->setEnabled(false);
    } else {
        m_next->setEnabled(m_savedNext);
        m_previous->setEnabled(m_savedNext);
        m_sync->setEnabled(m_savedSync);
    }
    m_controlsEnabled = on;
}

// ---- the run ----

bool CDataContrastDlg::ReadContrastRange()
{
    const CVelmoraDoc* basic = m_list ? m_list->GetBasicDoc() : nullptr;
    if (!basic || !m_engine)
        return false;
    const std::string begin = m_beginCombo->currentText().toStdString();
    const std::string end = m_endCombo->currentText().toStdString();
    double start = 0, stop = 0;
    bool haveStart = false, haveStop = false;
    const CBarList& bars = basic->GetBars();
    {
        auto lock = bars.Lock();
        for (int i = 0; i < bars.GetBarCount(); ++i) {
            const std::string name = bars.GetBarName(i);
            // The first bar with a matching name counts; later bars of the same name are ignored.
            // Positions lose their fraction before they are compared, so bars at 10.2 and 10.9
            // both become 10 and the range is refused.
            if (name == begin) {
                if (!haveStart) {
                    start = std::trunc(bars.GetBarPositionAt(i));
                    haveStart = true;
                }
            } else if (name == end && !haveStop) {
                stop = std::trunc(bars.GetBarPositionAt(i));
                haveStop = true;
            }
        }
    }
    if (start < stop) {
        m_engine->SetStartPosition(start);
        m_engine->SetEndPosition(stop);
        return true;
    }
    Warn(plat::LoadString(kIdsStartAfterEnd));
    return false;
}

// Checks the conditions from the cheapest on and shows one warning for the first that fails.
// Results are not read here; they are collected in OnRunEnd.
void CDataContrastDlg::PerformContrast()
{
    if (!m_list || !m_engine)
        return;
    m_perform->setDefault(false);
    m_perform->setAutoDefault(false);
    CVelmoraDoc* basic = m_list->GetBasicDoc();
    CVelmoraDoc* contrast = m_list->GetContrastDoc();
    // Choosing one file twice and choosing no file give the same warning.
    if (basic == contrast || !basic || !contrast) {
        Warn(plat::LoadString(kIdsContrastSameFiles));
        return;
    }
    if (!basic->HasWaveData()) {
        Warn(plat::LoadString(kIdsBasicNoData));
        return;
    }
    if (!contrast->HasWaveData()) {
        Warn(plat::LoadString(kIdsContrastNoData));
        return;
    }
    // Rows and marks may have changed since the last refresh, so they are collected again before
    // asking whether any channel is marked.
    ChooseRows();
    MarkChannels();
    if (!m_engine->HasMarkedChannel()) {
        Warn(plat::LoadString(kIdsAssignChannel));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_engine->SetBasicDoc(basic);
    m_engine->SetContrastDoc(contrast);
    // A refused range has already been reported by ReadContrastRange. In that case no run starts
    // and the pending notes stay, since the old results still belong to the old settings.
    if (ReadContrastRange()) {
        m_engine->SetBeginBarIndex(m_beginCombo->currentIndex());
        m_engine->SetEndBarIndex(m_endCombo->currentIndex());
        m_engine->Start(kNotifyDialog, m_list->GetTolerance());
        m_pending.clear();
    }
    // Reached on both paths, because Qt stacks override cursors and each one set needs its own
    // restore.
    QApplication::restoreOverrideCursor();
}

// Lines for rows that IsListed rejects are left to BuildContrastResults to filter. Without an
// engine the list just ends up empty.
void CDataContrastDlg::FillResultList()
{
    m_results->clear();
    if (!m_engine)
        return;
    for (const ContrastResultLine& line :
         BuildContrastResults(*m_engine, [this](const CViewItem& row) { return IsListed(row); })) {
        auto* item = new QTreeWidgetItem(m_results);
        item->setText(0, QString::fromStdString(line.text));
        item->setText(1, QString::fromStdString(line.count));
    }
}

// The differences are marked as shown before OnOK runs, because OnOK reads that mark to decide
// whether the contrast waveform displays them.
void CDataContrastDlg::OnRunEnd()
{
    FillResultList();
    if (m_list)
        m_list->SetDiffsShown(true);
    ApplySyncRule();
    SetControlsEnabled(true);
    // Tells OnOK that no user pressed Apply: it then leaves the stored options alone, so ticks not
    // yet applied stay unapplied, and it does not bring windows forward.
    m_afterRun = true;
    OnOK();
}

// ---- Apply, Close and the options ----

void CDataContrastDlg::OnOK()
{
    m_apply->setDefault(false);
    m_apply->setAutoDefault(false);
    if (!m_list || !m_engine)
        return;
    const bool afterRun = m_afterRun;
    if (!afterRun) {
        m_list->SetTileHorizontal(m_tile->isChecked());
        m_list->SetSyncScroll(m_sync->isChecked());
        m_list->SetShowDifferences(m_showDiffs->isChecked());
        m_list->SetDiffsShown(m_showDiffs->isChecked());
    }
    CVelmoraDoc* basic = ComboDoc(m_basicCombo);
    CVelmoraDoc* contrast = ComboDoc(m_contrastCombo);
    if (!basic || !contrast) {
        // Reset on this exit too; otherwise the next click on Apply would be taken for the end of
        // a run and the check boxes would not be read.
        m_afterRun = false;
        return;
    }
    m_list->SetBasicDoc(basic);
    m_list->SetContrastDoc(contrast);
    // Both are cleared first because the roles may have been swapped since the last time. Only the
    // contrast document can be switched on again below.
    basic->SetContrastShown(false);
    contrast->SetContrastShown(false);
    if (m_list->IsContrastActive()) {
        contrast->SetContrastShown(m_list->IsShowDifferences() && m_list->AreDiffsShown());
        if (!afterRun && m_windows) {
            m_windows->BringForward(*basic);
            m_windows->BringForward(*contrast);
        }
        // Puts the basic waveform at the start of the compared range before the partner views are
        // synchronised.
        if (IWaveViewOps* view = WaveOps(basic))
            view->ScrollToPosition(m_engine->GetStartPosition(), 0);
        m_list->SyncPartnerView(basic, true);
        m_list->SyncPartnerView(contrast, true);
    } else {
        // Applying while inactive drops every display option, so the tiling step below is skipped
        // as well.
        m_list->SetDiffsShown(false);
        m_list->SetShowDifferences(false);
        m_list->SetSyncScroll(false);
        m_list->SetTileHorizontal(false);
        contrast->SetContrastShown(false);
        m_list->SyncPartnerView(basic, true);
        m_list->SyncPartnerView(contrast, true);
    }
    if (m_list->IsTileHorizontal() && m_windows)
        m_windows->TileForContrast(*contrast);
    if (!afterRun) {
        ApplySyncRule();
        EnableStepButtons();
    }
    m_afterRun = false;
}

// Hides the window and keeps it, so its state is still there when it is shown again. Changes
// already written to the list, such as a new tolerance, are not undone.
void CDataContrastDlg::OnCancel()
{
    // True when the contrast was active at the last refresh and has been switched off since.
    // Closing then does the same clean-up that Apply would, so no contrast display is left in the
    // views.
    if (m_list && m_activeAtRefresh && !m_list->IsContrastActive()) {
        CVelmoraDoc* basic = ComboDoc(m_basicCombo);
        CVelmoraDoc* contrast = ComboDoc(m_contrastCombo);
        m_list->SetBasicDoc(basic);
        m_list->SetContrastDoc(contrast);
        for (CVelmoraDoc* d : {basic, contrast})
            if (d)
                d->SetContrastShown(false);
        m_list->SetShowDifferences(false);
        m_list->SetSyncScroll(false);
        m_list->SetTileHorizontal(false);
        m_list->SyncPartnerView(basic, true);
        m_list->SyncPartnerView(contrast, true);
    }
    // Asks the host to stop on every close, whether or not the block above ran. RefreshControls
    // withdraws the request.
    if (m_engine && m_engine->GetHost())
        m_engine->GetHost()->SetContrastStopRequest(true);
    m_pending.clear();
    hide();
}

// The state in the list is toggled and the box is then set from it, so the list decides and the
// two cannot drift apart. The waveform views change only with OnOK or OnCancel.
void CDataContrastDlg::OnActivate()
{
    if (!m_list)
        return;
    m_list->SetContrastActive(!m_list->IsContrastActive());
    m_activate->setChecked(m_list->IsContrastActive());
    ApplyActiveRule();
    EnableStepButtons();
}

// Adjusts the widgets only; the new ticks are stored when OnOK runs.
void CDataContrastDlg::OnOptionBox()
{
    ApplySyncRule();
    m_activate->setChecked(m_list && m_list->IsContrastActive());
}

// The mode is 1 for "T Bar" and 2 for "Beginning of Data". Differences on display were found under
// the former setting, so they are no longer marked as shown.
void CDataContrastDlg::OnBeginMode(int mode)
{
    if (!m_list)
        return;
    m_list->SetBeginMode(mode);
    m_list->SetDiffsShown(false);
    ApplySyncRule();
}

// Does nothing until the engine has results, as there is no run to differ from before that.
// Searching for the name first keeps it from being added twice when the user changes the same
// setting repeatedly.
void CDataContrastDlg::MarkPending(unsigned nameId, bool changed)
{
    if (m_filling || !m_engine || !m_engine->HasResults())
        return;
    const std::string name = plat::LoadString(nameId);
    const size_t at = m_pending.find(name);
    if (changed && at == std::string::npos)
        m_pending += name;
    else if (!changed && at != std::string::npos)
        m_pending.erase(at, name.size());
}

// The bars belong to the basic document, so the range combos are filled again here, which
// OnContrastChanged has no need to do. Both handlers choose the rows anew because these depend on
// both captures.
void CDataContrastDlg::OnBasicChanged()
{
    if (m_filling || !m_list)
        return;
    CVelmoraDoc* doc = ComboDoc(m_basicCombo);
    m_list->SetBasicDoc(doc);
    m_list->SetDiffsShown(false);
    ChooseRows();
    MarkChannels();
    FillBarCombos();
    ApplySyncRule();
    // Compared with the documents of the last run, so the name stays until the next run.
    MarkPending(kIdsPendingBasic, doc != m_engine->GetBasicDoc());
}

void CDataContrastDlg::OnContrastChanged()
{
    if (m_filling || !m_list)
        return;
    // Choosing "None" saves the basic document and moves the selection to the last entry but one:
    // with 3 entries, index 1. The document is read from the combo only afterwards, so it is the
    // one at the new selection.
    if (m_contrastCombo->currentText() == QStringLiteral("None") && m_contrastCombo->count() >= 2) {
        if (m_list->GetBasicDoc() && m_windows)
            m_windows->SaveInProjectFolder(*m_list->GetBasicDoc());
        m_contrastCombo->SetCurSel(m_contrastCombo->count() - 2);
    }
    CVelmoraDoc* doc = ComboDoc(m_contrastCombo);
    m_list->SetContrastDoc(doc);
    m_list->SetDiffsShown(false);
    ChooseRows();
    MarkChannels();
    ApplySyncRule();
    MarkPending(kIdsPendingContrast, doc != m_engine->GetContrastDoc());
}

void CDataContrastDlg::OnToleranceChanged()
{
    if (m_filling || !m_list)
        return;
    // Read from the entry's data, which holds the number of clocks, so the caption never has to be
    // parsed.
    const int tolerance = m_toleranceCombo->currentData().toInt();
    m_list->SetTolerance(tolerance);
    MarkPending(kIdsPendingTolerance, tolerance != m_engine->GetTolerance());
}

// The rows are chosen and marked before the box is filled, since it shows the engine's channels
// with the marks of their rows. The box lives on the stack, so a replacement runner must be
// finished with it when it returns.
void CDataContrastDlg::OnPinAssignment()
{
    if (!m_list || !m_engine)
        return;
    ChooseRows();
    MarkChannels();
    CPinAssignDlg dlg(this);
    dlg.Set(m_list, m_engine, [this](const CViewItem& row) { return IsListed(row); });
    if (m_runPins)
        m_runPins(dlg);
    else
        dlg.exec();
}

// ---- stepping through the differences ----

void CDataContrastDlg::GoToDifference(bool forward)
{
    if (!m_list || !m_engine)
        return;
    // The results are older than the settings named here. Answering Yes ends the step with the
    // views unmoved; otherwise the step goes on through the old results.
    if (!m_pending.empty()) {
        std::string question = m_pending;
        const size_t comma = question.rfind(',');
        if (comma != std::string::npos)
            question.erase(comma, 1);
        question += plat::LoadString(kIdsPerformAgain);
        if (plat::MessageBox(question, plat::kMessageBoxCaption, plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
            return;
    }
    CVelmoraDoc* contrast = m_list->GetContrastDoc();
    IWaveViewOps* view = WaveOps(contrast);
    const CViewItem* row = contrast ? contrast->GetSelectedViewItem() : nullptr;
    if (!view || !row)
        return;
    // Differences are looked up by data channel, so a bus row is turned away before its channel is
    // read.
    if (row->IsBus()) {
        Warn(plat::LoadString(kIdsBusNotFound));
        return;
    }
    const int c = row->GetDataChannel();
    const double p = view->GetCenterPosition();
    const double z = contrast->GetParam().GetZoomScale();
    const int n = m_engine->GetDiffCount(c);
    // The centre can be negative, and converting a negative double to an unsigned type is
    // undefined in C++, so it is raised to 0 first.
    const int i = m_engine->FindDiffIndex(c, static_cast<uint32_t>(std::max(0.0, std::trunc(p))));
    // The target is an odd index in both directions. From index 4 the steps lead to 5 and 3; from
    // index 5 they lead to 7 and 3, so a step never stops at the even index between.
    int target = forward ? (i % 2 == 0 ? i + 1 : i + 2) : (i % 2 == 0 ? i - 1 : i - 2);
    // Valid targets run from 1 to n - 1. With n = 7 and i = 5, going forward gives 7, which is
    // refused, while going back gives 3, which is accepted.
    if (target < 1 || target >= n) {
        const bool oneStretch = n == 2 || n == 3;
        if (oneStretch && static_cast<double>(m_engine->GetDiffPosition(c, 1)) != p && m_engine->HasResults()) {
            target = 0;
        } else {
            char name[64];
            // A row name too long for the buffer is cut short by snprintf.
            std::snprintf(name, sizeof name, "%s:", row->GetName());
            Warn(name + plat::LoadString(kIdsContrastSearchFailed));
            return;
        }
    }
    // The views move once although synchronised scrolling may be off, as the frame's own
    // step commands move them.
    m_list->RequestMoveOnce();
    m_list->MoveBothViews(m_engine->GetDiffPosition(c, target), z);
}

// ---- result list and help ----

void CDataContrastDlg::OnHideResult()
{
    m_resultHidden = !m_resultHidden;
    m_hide->setText(Text(m_resultHidden ? kIdsDisplayResult : kIdsHideResult));
    for (int id : {IDC_RESULT_HEADING, IDC_RESULT_LINE, IDC_RESULT_LIST})
        Control(id)->setVisible(!m_resultHidden);
    // The window is resized to fit what is still visible and then put back where it was, so that
    // it does not wander on the screen.
    const QPoint at = pos();
    adjustSize();
    move(at);
}

// Index 3 opens the first page and every other language the second. Without m_windows, 3 is
// assumed, the same default that IContrastWindows gives.
bool CDataContrastDlg::OnHelp()
{
    const int language = m_windows ? m_windows->GetLanguage() : 3;
    return OpenHelpTopic("Velmora.chm", language == 3 ? "Introduction to Logic Analysis/Data Contrast.htm"
                                                      : "Seting/Set Data Contrast.htm");
}

// ---- Pin Assignment ----

CPinAssignDlg::CPinAssignDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(plat::TranslateText("Pin Assignment")));
    auto tr = [](const char* s) { return QString::fromStdString(plat::TranslateText(s)); };
    auto* layout = new QVBoxLayout(this);
    m_pins = new QListWidget(this);
    m_pins->setObjectName(QString::number(IDC_PIN_LIST));
    layout->addWidget(m_pins);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(tr("Select all"), this);
    auto* none = new QPushButton(tr("Clear all"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    all->setObjectName(QString::number(IDC_SELECT_ALL));
    none->setObjectName(QString::number(IDC_CLEAR_ALL));
    for (QPushButton* b : {all, none, ok, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { OnSelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { OnSelectAll(false); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pins, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OnItemChosen(m_pins->row(item)); });
    connect(m_pins, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnItemChosen(m_pins->row(item)); });
}

// Bus rows and rows refused by the filter get no item; an empty filter accepts every row. Without
// an engine the list stays empty.
void CPinAssignDlg::Set(CContrastDocList* list, CContrastEngine* engine,
                        const std::function<bool(const CViewItem&)>& listed)
{
    m_list = list;
    m_engine = engine;
    m_pins->clear();
    if (!engine)
        return;
    for (int i = 0; i < engine->GetChannelCount(); ++i) {
        CViewItem* row = engine->GetChannelAt(i);
        if (!row || row->IsBus() || (listed && !listed(*row)))
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(ContrastRowLabel(*row)), m_pins);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row->m_bContrast ? Qt::Checked : Qt::Unchecked);
        // The item keeps a plain pointer to the row, which OnOK writes through, so the rows must
        // outlive the box.
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(row));
    }
}

// Changing a check state from code emits no click, so OnItemChosen is not run for each item.
void CPinAssignDlg::OnSelectAll(bool check)
{
    for (int i = 0; i < m_pins->count(); ++i)
        m_pins->item(i)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

// The pin is taken to be the last four characters of the label, so all rows whose labels end alike
// are ticked or unticked together. A position outside the list changes nothing.
void CPinAssignDlg::OnItemChosen(int i)
{
    QListWidgetItem* chosen = m_pins->item(i);
    if (!chosen)
        return;
    const QString pin = chosen->text().right(4);
    for (int k = 0; k < m_pins->count(); ++k)
        if (m_pins->item(k)->text().endsWith(pin))
            m_pins->item(k)->setCheckState(chosen->checkState());
}

// The tick goes to two places: the row, where MarkChannels finds it again for later runs, and the
// engine's flag for the channel. Without an engine nothing is written, but the box still closes as
// accepted.
void CPinAssignDlg::OnOK()
{
    if (m_engine) {
        // All flags are cleared first, so channels that have no item in the list do not keep an
        // old one. The marks of their rows are not touched.
        m_engine->ClearChannelFlags();
        for (int i = 0; i < m_pins->count(); ++i) {
            QListWidgetItem* item = m_pins->item(i);
            auto* row = static_cast<CViewItem*>(item->data(Qt::UserRole).value<void*>());
            const bool on = item->checkState() == Qt::Checked;
            row->m_bContrast = on ? 1 : 0;
            m_engine->SetChannelFlag(row->GetDataChannel(), on ? 1 : 0);
        }
    }
    accept();
}

}  // namespace velmora
