/*
 * Edits one bus either as a plain bus, with an optional latch and colour rule, or as one decoded
 * by a protocol module. Picking a module binds it to the bus at once, so Initialise keeps the
 * starting name and settings block for reject to put back. accept saves the latch values or the
 * module's settings, rebuilds the buses and then adds the colour rule. m_protocol holds the chosen
 * mode, and UpdateModeControls derives the enabled controls from it. Saving and restoring settings
 * and the setup sheet go through the module's gate, because other threads may be using the module.
 */
#include "bus_property_dlg.h"

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "decoding_host.h"
#include "decoding_strings.h"
#include "doc_bus_binding.h"
#include "help_open.h"
#include "modal_run.h"
#include "tip_list_box.h"
#include "title_tip_combo.h"
#include "velmora_doc.h"
#include "view_hints.h"
#include "view_item.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <QVBoxLayout>

#include <cctype>
#include <mutex>

namespace velmora {

namespace {

// Holds the replaceable runner in a function-local static, so it exists from the first call on. It
// starts empty, which makes OnColorConfig open the real dialog.
CBusPropertyDlg::ColorRuleRunner& ColorRunner()
{
    static CBusPropertyDlg::ColorRuleRunner runner;
    return runner;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Warn(const std::string& text)
{
    plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

// rule is written on OK alone; after a cancel the caller's value is as it was.
bool RunColorRuleDialog(CVelmoraDoc& doc, CBusColorRule& rule)
{
    CBusDataColorDlg dlg;
    dlg.SetDocument(&doc);
    dlg.Initialise();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    rule = dlg.Result();
    return true;
}

// The bus of the document's selected row, or null.
CBusDataItem* SelectedBus(CVelmoraDoc& doc)
{
    CViewItem* row = doc.GetSelectedViewItem();
    if (!row)
        return nullptr;
    // A bus row is looked up by its own id, another row by the id of the bus it lies in; -1 means
    // it lies in none.
    const int32_t id = row->IsBus() ? row->GetId() : row->GetBusId();
    if (id == -1)
        return nullptr;
    return AsBusItem(doc.GetBusById(id));
}

}  // namespace

CBusPropertyDlg::ColorRuleRunner CBusPropertyDlg::SetColorRuleRunner(ColorRuleRunner runner)
{
    // After the swap the parameter holds the old runner, so the caller gets it back and can
    // restore it later.
    std::swap(ColorRunner(), runner);
    return runner;
}

CBusPropertyDlg::CBusPropertyDlg(QWidget* parent, CBusModuleManager* manager)
    : QDialog(parent), m_manager(manager ? *manager : GetBusModuleManager())
{
    RegisterDecodingStrings();
    setWindowTitle(QStringLiteral("Bus Property"));
    auto name = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    auto* busGroup = new QGroupBox(QStringLiteral("Bus Setting"), this);
    m_busRadio = new QRadioButton(QStringLiteral("Bus"), busGroup);
    name(m_busRadio, kIdBusMode);
    m_colorConfig = new QPushButton(QStringLiteral("Color Config ..."), busGroup);
    name(m_colorConfig, kIdColorConfig);
    m_latchBox = new QCheckBox(QStringLiteral(" Activate the Latch Function"), busGroup);
    name(m_latchBox, kIdLatch);
    m_clockRow = new CTitleTipComboBox(busGroup);
    name(m_clockRow, kIdClockRow);
    m_edge = new QComboBox(busGroup);
    name(m_edge, kIdEdge);
    auto* bg = new QGridLayout(busGroup);
    bg->addWidget(m_busRadio, 0, 0);
    bg->addWidget(m_colorConfig, 0, 1);
    bg->addWidget(m_latchBox, 1, 0, 1, 2);
    bg->addWidget(m_clockRow, 2, 0);
    bg->addWidget(m_edge, 2, 1);

    auto* protoGroup = new QGroupBox(QStringLiteral("Protocol Analyzer Setting"), this);
    m_protocolRadio = new QRadioButton(QStringLiteral("Protocol Analyzer"), protoGroup);
    name(m_protocolRadio, kIdProtocolMode);
    m_setup = new QPushButton(QStringLiteral("Parameters Config ..."), protoGroup);
    name(m_setup, kIdModuleSetup);
    m_list = new CXTipListBox(protoGroup);
    name(m_list, kIdModuleList);
    m_list->setMinimumSize(260, 120);
    // Mouse presses on the rows go to the viewport and not to the list widget, so eventFilter has
    // to watch both.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_filter = new CModuleFilterEdit(protoGroup);
    name(m_filter, kIdFilter);
    m_filter->SetOwner(this);
    m_dsdp = new QCheckBox(QStringLiteral("Use the DsDp"), protoGroup);
    name(m_dsdp, kIdDsDp);
    m_more = new QLabel(QStringLiteral("More Protocol Analyzer"), protoGroup);
    name(m_more, kIdMore);
    m_stop = new QPushButton(QStringLiteral("Stop"), protoGroup);
    name(m_stop, kIdStop);
    m_stop->hide();
    auto* pg = new QGridLayout(protoGroup);
    pg->addWidget(m_protocolRadio, 0, 0);
    pg->addWidget(m_setup, 0, 1);
    pg->addWidget(m_list, 1, 0, 1, 2);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Find"), protoGroup));
    findRow->addWidget(m_filter);
    pg->addLayout(findRow, 2, 0, 1, 2);
    pg->addWidget(m_dsdp, 3, 0);
    pg->addWidget(m_more, 3, 1);
    pg->addWidget(m_stop, 4, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    name(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    name(cancel, 2);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    name(help, kIdHelp);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* top = new QVBoxLayout(this);
    top->addWidget(busGroup);
    top->addWidget(protoGroup);
    top->addLayout(buttons);

    // Push buttons in a QDialog are auto-default, so a focused one would take Enter for itself.
    // With that off, Enter stays with OK.
    for (QPushButton* b : {ok, cancel, help, m_setup, m_colorConfig, m_stop})
        b->setAutoDefault(false);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CBusPropertyDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CBusPropertyDlg::reject);
    connect(help, &QPushButton::clicked, this, [] {
        const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
        OpenHelpTopic("Velmora.chm", english ? "" : "::Seting/Set BusProperty.htm");
    });
    connect(m_setup, &QPushButton::clicked, this, &CBusPropertyDlg::OnModuleSetup);
    connect(m_colorConfig, &QPushButton::clicked, this, &CBusPropertyDlg::OnColorConfig);
    connect(m_stop, &QPushButton::clicked, this, &CBusPropertyDlg::OnStop);
    connect(m_busRadio, &QRadioButton::clicked, this, &CBusPropertyDlg::OnBusMode);
    connect(m_protocolRadio, &QRadioButton::clicked, this, &CBusPropertyDlg::OnProtocolMode);
    // clicked comes from the user and not from setChecked, so filling the dialog in Initialise
    // does not run this.
    connect(m_latchBox, &QCheckBox::clicked, this, [this](bool on) {
        m_latch = on;
        m_clockRow->setEnabled(on);
        m_edge->setEnabled(on);
    });
    // This signal also fires when code changes the row, which would load a module; the places that
    // fill the list or select in it block the list's signals for that reason.
    connect(m_list, &QListWidget::currentRowChanged, this, &CBusPropertyDlg::OnModuleSelChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CBusPropertyDlg::OnModuleSetup);
}

CBusPropertyDlg::~CBusPropertyDlg() = default;

bool CBusPropertyDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

void CBusPropertyDlg::showEvent(QShowEvent* e)
{
    Initialise();
    QDialog::showEvent(e);
}

bool CBusPropertyDlg::RowForbidsDecoding() const
{
    const CViewItem* row = m_bus ? m_bus->GetGroupRow() : nullptr;
    // A bus shown as an analog waveform is not decoded.
    return row && (row->m_bMixedAnalog || row->m_bSingleAnalog);
}

void CBusPropertyDlg::Initialise()
{
    if (m_initialised)
        return;
    // Both showEvent and RunBusPropertyDialog call this. Marking it done first keeps a second call
    // from filling the boxes twice, so SetDocument has to come before the first one.
    m_initialised = true;
    m_more->hide();
    if (!m_doc || !(m_bus = SelectedBus(*m_doc)))
        return;
    m_protocol = m_bus->IsProtocolBus();
    m_hasModule = m_bus->HasModule();
    if (m_protocol) {
        // m_atStart keeps the mode found on opening, while m_protocol follows the user; reject
        // compares against the former.
        m_atStart = true;
        if (m_hasModule) {
            m_startName = m_bus->GetModuleName();
            m_selectedName = m_startName;
            // A copy of the settings as they were, needed because another module may be bound and
            // the bus's own block rewritten before Cancel.
            m_startBlock = m_bus->GetModuleSettings();
            if (BusModuleTable* t = m_bus->GetModuleTable()) {
                std::lock_guard<CBusModuleGate> lock(BusModuleGate(t));
                m_bus->RestoreModuleSettings();
            }
        }
    }
    FillModuleList();
    // latch controls
    m_latch = m_bus->GetLatchMode() != 1;
    m_latchBox->setChecked(m_latch);
    int clockIndex = 0;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem* row = m_doc->GetViewItem(i);
        // Bus rows and empty slots have no channel and cannot serve as a clock.
        if (!row || row->GetChannel() < 0)
            continue;
        if (m_clockRow->AddString(QString::fromLatin1(row->GetName())) < 0)
            break;
        // The row's id travels with the entry, since skipped rows make the combo index differ from
        // the row index.
        m_clockRow->setItemData(m_clockRow->count() - 1, row->GetId());
        if (m_latch && row->GetId() == m_bus->GetLatchClockRow())
            clockIndex = m_clockRow->count() - 1;
    }
    if (m_clockRow->count() > 0)
        m_clockRow->SetCurSel(clockIndex);
    for (const char* edge : {"Rising Edge", "Falling Edge", "Either Edge"})
        m_edge->addItem(QString::fromStdString(plat::TranslateText(edge)), m_edge->count());
    // An edge outside 0..2, or a bus without a latch, shows the first entry.
    m_edge->setCurrentIndex(m_latch && m_bus->GetLatchEdge() >= 0 && m_bus->GetLatchEdge() <= 2 ? m_bus->GetLatchEdge()
                                                                                                : 0);
    // Comes after FillModuleList, as it looks the bound module up in m_indexMap.
    SelectCurrentModule();
    UpdateModeControls();
    m_dsdp->setChecked(m_doc->GetProjectState().m_bDecodeRange != 0);
}

void CBusPropertyDlg::AddListItem(int moduleIndex, const std::string& description)
{
    auto* item = new QListWidgetItem(QString::fromStdString(description));
    item->setData(Qt::UserRole, moduleIndex);
    const QSignalBlocker block(m_list);
    m_list->addItem(item);
    // m_indexMap has to grow in step with the list: a list row is turned into a module index
    // through it. If a filter leaves modules 3 and 7, row 1 means module 7.
    m_indexMap.push_back(moduleIndex);
}

void CBusPropertyDlg::FillModuleList()
{
    // Clearing and refilling would otherwise report row changes and make OnModuleSelChange load a
    // module.
    const QSignalBlocker block(m_list);
    m_indexMap.clear();
    m_list->clear();
    for (int i = 0; i < m_manager.GetModuleCount(); ++i) {
        std::string internalName, description;
        // A module that gives no information is left out, so list rows and module indexes can
        // differ even without a filter.
        if (m_manager.GetModuleInfo(i, internalName, description))
            AddListItem(i, description);
    }
    // No row counts as handled after a refill, so the next pick is taken as a change.
    m_previous = -1;
    // Wide enough for the longest description beside the list's scroll bar.
    int widest = 0;
    for (int i = 0; i < m_list->count(); ++i)
        widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(m_list->item(i)->text()));
    const int margins = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1)
                        + 2 * m_list->frameWidth() + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_list->setMinimumWidth(std::max({m_list->minimumWidth(), 260, widest + margins}));
}

void CBusPropertyDlg::FilterModuleList(const std::string& text)
{
    // The list is about to lose its selection, so the module bound through it goes first.
    UnloadModule();
    if (text.empty()) {
        FillModuleList();
        m_setup->setEnabled(false);
        return;
    }
    const QSignalBlocker block(m_list);
    m_indexMap.clear();
    m_list->clear();
    const std::string key = Upper(text);
    for (int i = 0; i < m_manager.GetModuleCount(); ++i) {
        std::string internalName, description;
        if (!m_manager.GetModuleInfo(i, internalName, description))
            continue;
        // Matches the start of the description without regard to case: "i2" finds "I2C" but not
        // "My I2C". A description shorter than the key cannot match.
        if (Upper(description.substr(0, key.size())) == key)
            AddListItem(i, description);
    }
    m_previous = -1;
    m_setup->setEnabled(false);
}

int CBusPropertyDlg::FindModuleIndex(const std::string& internalName) const
{
    for (int i = 0; i < m_manager.GetModuleCount(); ++i) {
        std::string name, description;
        if (m_manager.GetModuleInfo(i, name, description) && name == internalName)
            return i;
    }
    return -1;
}

void CBusPropertyDlg::SelectCurrentModule()
{
    // Without a bound module there is nothing to mark, and the name is read from its table.
    if (!m_bus || !m_bus->GetModuleTable() || !m_bus->GetModuleTable()->internalName)
        return;
    const int module = FindModuleIndex(m_bus->GetModuleTable()->internalName);
    for (int i = 0; i < static_cast<int>(m_indexMap.size()); ++i)
        if (m_indexMap[static_cast<size_t>(i)] == module) {
            // The module is already bound, so marking its row must not load it again; m_previous
            // is set by hand because the blocked signal would have done it.
            const QSignalBlocker block(m_list);
            m_list->setCurrentRow(i);
            m_previous = i;
            return;
        }
}

// Loads the module before touching the bus, so a failed load or a missing interface returns false
// with the old binding intact. Each successful load has to be matched by one FreeBusModule.
bool CBusPropertyDlg::SelectModule(const std::string& internalName)
{
    if (!m_bus)
        return false;
    BusModuleTable* table = m_manager.LoadModule(internalName);
    if (!table)
        return false;
    BusModuleInterface* iface = table->GetInterface ? table->GetInterface() : nullptr;
    // The load just taken is given back, since the bus will not own it.
    if (!iface) {
        FreeBusModule(table);
        return false;
    }
    // the module bound before gives up its load
    if (m_bus->GetModuleTable() && m_bus->GetModuleTable() != table)
        FreeBusModule(m_bus->GetModuleTable());
    else if (m_bus->GetModuleTable() == table)
        FreeBusModule(table);
    m_bus->SetModuleTable(table);
    m_bus->SetModuleInterface(iface);
    m_bus->SetHasModule(true);
    m_bus->SetProtocolBus(true);
    m_bus->SetModuleName(internalName);
    // The starting module gets the bus's own settings back, not the module's defaults.
    if (internalName == m_startName && !m_startBlock.empty()) {
        std::lock_guard<CBusModuleGate> lock(BusModuleGate(table));
        m_bus->SetModuleSettings(m_startBlock.data(), static_cast<int>(m_startBlock.size()));
        m_bus->RestoreModuleSettings();
    }
    m_hasModule = m_bus->HasModule();
    UpdateModeControls();
    m_selectedName = internalName;
    return true;
}

// Takes the module off the bus and leaves the bus plain. Returns false and changes nothing when no
// module is bound, so callers that need the controls refreshed either way do it themselves.
bool CBusPropertyDlg::UnloadModule()
{
    if (!m_bus || !m_bus->GetModuleTable() || !m_bus->GetModuleInterface())
        return false;
    // The bus keeps its saved settings block until OK decides; only the module goes.
    FreeBusModule(m_bus->GetModuleTable());
    // The record array is emptied with the module, so no results stay behind on a bus that is now
    // plain.
    m_bus->GetBusRecord().FreeArray();
    m_bus->SetModuleTable(nullptr);
    m_bus->SetModuleInterface(nullptr);
    m_bus->SetHasModule(false);
    m_bus->SetProtocolBus(false);
    m_bus->SetModuleName(std::string());
    m_hasModule = false;
    UpdateModeControls();
    m_selectedName.clear();
    // Forgetting the handled row lets the same module be picked again later.
    m_previous = -1;
    return true;
}

void CBusPropertyDlg::OnModuleSelChange()
{
    const int item = m_list->currentRow();
    // Row -1 means that nothing is selected, and a row already handled would load its module a
    // second time.
    if (item != m_previous && item != -1 && item < static_cast<int>(m_indexMap.size())) {
        const int module = m_indexMap[static_cast<size_t>(item)];
        std::string internalName, description;
        if (module >= 0 && m_manager.GetModuleInfo(module, internalName, description))
            SelectModule(internalName);
    }
    // Kept even when the load failed, so the same row is not tried again until the selection has
    // moved.
    m_previous = item;
}

void CBusPropertyDlg::OnModuleSetup()
{
    if (!m_bus || !m_bus->GetModuleTable() || !m_bus->GetModuleInterface())
        return;
    BusModuleInterface* iface = m_bus->GetModuleInterface();
    // The record is filled before the sheet opens, because it is attached to the module just ahead
    // of showing it.
    m_bus->FillBusRecord();
    // The sheet is modal: its loop runs the frame's timers and repaints, which ask this module
    // again on this thread; a decode or an export on another thread waits until it closes.
    BusModuleGate(m_bus->GetModuleTable()).CallModal([iface, this] {
        // A module may leave either function unset, in which case that step is skipped.
        if (iface->AttachBusRecord)
            iface->AttachBusRecord(iface, &m_bus->GetBusRecord());
        if (iface->ShowSetupSheet)
            iface->ShowSetupSheet(iface);
    });
}

void CBusPropertyDlg::OnBusMode()
{
    // Already a plain bus: the click just needs the controls brought back in line.
    if (!m_protocol) {
        UpdateModeControls();
        return;
    }
    // Has to change before UnloadModule, which calls UpdateModeControls and would otherwise still
    // show protocol mode.
    m_protocol = false;
    UnloadModule();
    m_previous = -1;
    {
        // Dropping the selection is no choice by the user, so it must not reach OnModuleSelChange.
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(-1);
    }
    FillModuleList();
    // Needed even after UnloadModule, which returns without a refresh when no module was bound.
    UpdateModeControls();
    m_filter->setText(QString());
}

void CBusPropertyDlg::OnProtocolMode()
{
    if (m_protocol) {
        UpdateModeControls();
        return;
    }
    // Switching the mode binds no module yet; that happens when a list row is picked.
    m_protocol = true;
    UpdateModeControls();
    FillModuleList();
    m_filter->setText(QString());
}

void CBusPropertyDlg::OnStop()
{
    UnloadModule();
}

void CBusPropertyDlg::OnColorConfig()
{
    if (!m_doc)
        return;
    CBusColorRule rule;
    // An installed runner takes the place of the dialog, so the rule can come from elsewhere
    // without a window.
    const bool ok = ColorRunner() ? ColorRunner()(*m_doc, rule) : RunColorRuleDialog(*m_doc, rule);
    if (ok) {
        // The rule waits in the dialog until accept adds it to the bus, so Cancel drops it. A
        // second OK here replaces the first rule.
        m_colorChanged = true;
        m_rule = rule;
    }
}

// Brings the controls in line with m_protocol. A row shown as an analog waveform gets the bus
// controls whatever the mode, and its protocol button is disabled. The radio buttons have
// different parents, so Qt does not make them exclusive and both are set here.
void CBusPropertyDlg::UpdateModeControls()
{
    const bool forbidden = RowForbidsDecoding();
    if (!m_protocol || forbidden) {
        m_busRadio->setChecked(true);
        m_protocolRadio->setChecked(false);
        m_filter->setEnabled(false);
        EnableBusControls(true);
        EnableProtocolControls(false);
        m_protocolRadio->setEnabled(!forbidden);
        return;
    }
    m_protocolRadio->setChecked(true);
    m_busRadio->setChecked(false);
    m_filter->setEnabled(true);
    EnableBusControls(false);
    EnableProtocolControls(true);
    // Has to follow EnableProtocolControls, which enables the setup button even when no module is
    // bound.
    m_setup->setEnabled(m_bus && m_bus->HasModule());
}

void CBusPropertyDlg::EnableBusControls(bool on)
{
    m_colorConfig->setEnabled(on);
    m_latchBox->setEnabled(on);
    // The clock and edge boxes need both plain bus mode and an active latch.
    m_clockRow->setEnabled(on && m_latch);
    m_edge->setEnabled(on && m_latch);
}

void CBusPropertyDlg::EnableProtocolControls(bool on)
{
    m_list->setEnabled(on);
    m_setup->setEnabled(on);
    m_stop->setEnabled(on);
    m_dsdp->setEnabled(on);
}

bool CBusPropertyDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the disabled module list switches to protocol mode.
    if ((watched == m_list || watched == m_list->viewport()) && event->type() == QEvent::MouseButtonPress &&
        !m_list->isEnabled() && !RowForbidsDecoding()) {
        // Event filters run before a disabled widget discards the press, which is why the click
        // can be seen here at all.
        OnProtocolMode();
        // Not swallowed, so the same press travels on to the list, which has just been enabled.
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void CBusPropertyDlg::RebuildBuses()
{
    if (m_doc)
        m_doc->RebuildBuses(false);
}

void CBusPropertyDlg::accept()
{
    if (!m_bus) {
        Warn(plat::LoadString(kIdsSelectBus));
        return;
    }
    // Protocol mode without a chosen module cannot be confirmed; the dialog stays open.
    if (m_list->currentRow() < 0 && !m_busRadio->isChecked()) {
        Warn(plat::LoadString(kIdsSelectBus));
        return;
    }
    if (!m_protocol) {
        // In plain mode OK is the point where the saved settings block goes as well; UnloadModule
        // leaves it in place.
        UnloadModule();
        m_bus->FreeModuleSettings();
        if (m_latch) {
            m_bus->SetLatchMode(2);
            // With no channel row in the box the bus keeps the clock row it had.
            if (m_clockRow->currentIndex() >= 0)
                m_bus->SetLatchClockRow(m_clockRow->currentData().toInt());
            m_bus->SetLatchEdge(m_edge->currentData().toInt());
        } else {
            m_bus->SetLatchMode(1);
        }
    } else if (m_bus->GetModuleTable() && m_bus->GetModuleInterface()) {
        BusModuleInterface* iface = m_bus->GetModuleInterface();
        const CViewItem* row = m_bus->GetGroupRow();
        // The channels are counted under the bus's view row when there is one, otherwise on the
        // bus itself.
        const int channels = row ? m_doc->GetChildChannelCount(row) : m_bus->GetChannelCount();
        bool enough = true;
        bool saved = false;
        {
            // the module's lock only around its own calls, not around the message boxes
            std::lock_guard<CBusModuleGate> lock(BusModuleGate(m_bus->GetModuleTable()));
            // A module without this function sets no minimum: 0 passes for each bus.
            const int required = iface->GetRequiredChannelCount ? iface->GetRequiredChannelCount() : 0;
            enough = channels >= required;
            // && skips the saving when channels are missing, so a refused OK writes no settings.
            // With 2 channels and 3 required, enough and saved are both false and the first
            // message is shown.
            saved = enough && m_bus->SaveModuleSettings();
        }
        if (!enough) {
            Warn(plat::LoadString(kIdsBusNeedsChannels));
            return;
        }
        if (!saved) {
            Warn(kSettingsTakeOverError);
            return;
        }
        // Written after both checks, so a refused OK leaves the project's flag as it was.
        m_doc->GetProjectState().m_bDecodeRange = m_dsdp->isChecked() ? 1 : 0;
    } else {
        // A list row can be selected while no module is bound, as when its load failed; the bus
        // then ends as a plain one.
        m_bus->SetProtocolBus(false);
    }
    m_bus->SetHasModule(m_hasModule);
    RebuildBuses();
    if (m_colorChanged) {
        m_bus->AddFlagRule(m_rule.condition, m_rule.minimum, m_rule.maximum, m_rule.color);
        m_bus->ApplyFlagRules();
    }
    QDialog::accept();
}

// Undoes what picking a module did to the bus. A bus that began with a module gets it back with
// its starting block; one that began plain loses a module bound since, with its settings. Colour
// rules and latch values need no undoing, as accept is what writes them to the bus.
void CBusPropertyDlg::reject()
{
    if (m_bus) {
        if (m_atStart && !m_startName.empty()) {
            // The name differs after another pick and is empty after UnloadModule; in both cases
            // the starting module has to be loaded again. SelectModule then restores m_startBlock,
            // because the name matches m_startName.
            if (m_bus->GetModuleName() != m_startName || !m_bus->GetModuleTable()) {
                if (SelectModule(m_startName))
                    RebuildBuses();
            } else {
                // the same module: its settings go back to the bus's own block
                m_bus->SetModuleSettings(m_startBlock.data(), static_cast<int>(m_startBlock.size()));
                std::lock_guard<CBusModuleGate> lock(BusModuleGate(m_bus->GetModuleTable()));
                m_bus->RestoreModuleSettings();
            }
        } else if (!m_atStart && m_protocol) {
            UnloadModule();
            m_bus->FreeModuleSettings();
            RebuildBuses();
        }
    }
    QDialog::reject();
}

bool CanRunBusProperty(const CVelmoraDoc& doc)
{
    const int n = doc.GetViewItemCount();
    if (n == 0)
        return false;
    // Rows that are all hidden count like an empty list.
    bool anyShown = false;
    for (int i = 0; i < n; ++i)
        if (const CViewItem* r = doc.GetViewItem(i); r && r->IsShown())
            anyShown = true;
    if (!anyShown)
        return false;
    const CViewItem* row = doc.GetSelectedViewItem();
    // No selection passes too: the dialog then opens without a bus and OK answers with a message.
    // A selected row outside a bus, with bus id -1, is refused.
    return !row || row->IsBus() || row->GetBusId() != -1;
}

bool RunBusPropertyDialog(CVelmoraDoc& doc, QWidget* parent)
{
    CBusPropertyDlg dlg(parent);
    dlg.SetDocument(&doc);
    // Fills the dialog before the modal loop; showEvent finds it done and does not repeat it.
    dlg.Initialise();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    // The views are told after OK alone; reject does its own rebuild where it is needed.
    doc.UpdateAllViews(nullptr, HintDisplayChanged);
    return true;
}

}  // namespace velmora
