/*
 * Builds the sampling dialog, loads it from the document and writes the confirmed settings back.
 * SetDocument has to come before any control is used, since it stores m_doc and fills the controls
 * through InitControls. Handlers then keep the pending choice in m_clock, m_edge, m_modeChosen and
 * m_ramIndex and enable Apply; ApplySettings, shared by Apply and OK, moves them to CParamClass.
 * Which controls are enabled depends on the model options, the stacking state and the trigger
 * module, and these rules run after the general enabling so that they win.
 */
#include "platform/number_typing.h"
#include "sampling_setup_dlg.h"

#include "help_open.h"
#include "modal_run.h"
#include "sampling_logic.h"
#include "setup_strings.h"
#include "signal_filter_dlg.h"
#include "warning_dialogs.h"

#include "doc_host.h"
#include "time_text.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kTriggerModuleRateIndex = 15;  // "100MHz"
constexpr int kRestoreRateIndex = 6;         // "100KHz"
constexpr double kRestoreExternalHz = 100000.0;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A missing profile counts as the default, so callers need no check of their own.
int ProfileInt(const char* section, const char* key, int def)
{
    auto profile = plat::CProfile::Default();
    return profile ? profile->GetInt(section, key, def) : def;
}

}  // namespace

CSamplingSetupDlg::CSamplingSetupDlg(QWidget* parent) : QDialog(parent)
{
    RegisterSetupStrings();
    setObjectName("SamplingSetupDlg196");
    setWindowTitle(Q(plat::TranslateText("Sampling Setup")));

    auto* clockGroup = new QGroupBox(Q(plat::TranslateText("Clock")), this);
    m_internal = new QRadioButton(Q(plat::TranslateText("Internal Clock")), clockGroup);
    m_external = new QRadioButton(Q(plat::TranslateText("External Clock")), clockGroup);
    m_rising = new QRadioButton(Q(plat::TranslateText("Rising Edge")), clockGroup);
    m_falling = new QRadioButton(Q(plat::TranslateText("Falling Edge")), clockGroup);
    m_freqList = new QComboBox(clockGroup);
    m_freqList->setEditable(true);
    m_freqList->setInsertPolicy(QComboBox::NoInsert);
    m_extLabel = new QLabel(Q(plat::TranslateText("Frequency:")), clockGroup);
    m_extEdit = new QLineEdit(clockGroup);
    // The rates are decimal numbers with their units.
    plat::FollowNumberRule(m_freqList->lineEdit(), plat::NumberKind::Decimal);
    plat::FollowNumberRule(m_extEdit, plat::NumberKind::Decimal);
    m_rangeLabel = new QLabel(clockGroup);
    // The two radio pairs are separate choices.
    m_internal->setAutoExclusive(false);
    // All four buttons share clockGroup, so Qt's auto-exclusion would treat them as one set. With
    // it off a click also toggles the button itself, which is why the click handlers set both
    // buttons of a pair again.
    m_external->setAutoExclusive(false);
    m_rising->setAutoExclusive(false);
    m_falling->setAutoExclusive(false);
    auto* clockLayout = new QGridLayout(clockGroup);
    clockLayout->addWidget(m_internal, 0, 0);
    clockLayout->addWidget(m_freqList, 0, 1, 1, 2);
    clockLayout->addWidget(m_external, 1, 0);
    clockLayout->addWidget(m_rising, 1, 1);
    clockLayout->addWidget(m_falling, 1, 2);
    clockLayout->addWidget(m_extLabel, 2, 0);
    clockLayout->addWidget(m_extEdit, 2, 1);
    clockLayout->addWidget(m_rangeLabel, 2, 2);

    auto* ramGroup = new QGroupBox(Q(plat::TranslateText("RAM Size")), this);
    m_ramList = new QComboBox(ramGroup);
    m_hintRam = new QLabel(ramGroup);
    m_compressionBox = new QCheckBox(Q(plat::TranslateText("Data Compression")), ramGroup);
    m_hintCompression = new QLabel(ramGroup);
    m_filterButton = new QPushButton(Q(plat::TranslateText("Signal Filter Setup...")), ramGroup);
    auto* ramLayout = new QGridLayout(ramGroup);
    ramLayout->addWidget(m_ramList, 0, 0);
    ramLayout->addWidget(m_hintRam, 1, 0);
    ramLayout->addWidget(m_compressionBox, 0, 1);
    ramLayout->addWidget(m_hintCompression, 1, 1);
    ramLayout->addWidget(m_filterButton, 2, 0);

    m_okButton = new QPushButton(Q(plat::TranslateText("OK")), this);
    auto* cancel = new QPushButton(Q(plat::TranslateText("Cancel")), this);
    m_restoreButton = new QPushButton(Q(plat::TranslateText("Restore Defaults")), this);
    m_applyButton = new QPushButton(Q(plat::TranslateText("Apply")), this);
    auto* help = new QPushButton(Q(plat::TranslateText("Help")), this);
    help->setObjectName("1089");
    connect(help, &QPushButton::clicked, this, [] {
        OpenLanguageHelpTopic("Velmora.chm", "::/Introduction to Logic Analysis/Logic Analysis.htm",
                              "::/Reference/Dialog/SamplingD.htm");
    });
    m_okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_okButton, cancel, m_restoreButton, m_applyButton, help})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clockGroup);
    layout->addWidget(ramGroup);
    layout->addLayout(buttons);

    m_ramList->setObjectName("1010");
    m_freqList->setObjectName("1036");
    m_filterButton->setObjectName("1075");
    m_compressionBox->setObjectName("1074");
    m_internal->setObjectName("1009");
    m_external->setObjectName("1092");
    m_rising->setObjectName("1038");
    m_falling->setObjectName("1039");
    m_extEdit->setObjectName("1015");
    m_extLabel->setObjectName("1183");
    m_hintCompression->setObjectName("1158");
    m_hintRam->setObjectName("1159");
    m_rangeLabel->setObjectName("1384");
    m_restoreButton->setObjectName("1076");
    m_applyButton->setObjectName("1087");

    connect(m_internal, &QRadioButton::clicked, this, [this] { OnInternalClock(); });
    connect(m_external, &QRadioButton::clicked, this, [this] { OnExternalClock(); });
    connect(m_rising, &QRadioButton::clicked, this, [this] {
        SelectEdge(0);
        m_applyButton->setEnabled(true);
    });
    connect(m_falling, &QRadioButton::clicked, this, [this] {
        SelectEdge(1);
        m_applyButton->setEnabled(true);
    });
    // The clicked and activated signals come from the user only, so setChecked and setCurrentIndex
    // calls in this class do not run these handlers; where their effect is needed, the handler is
    // called by hand.
    connect(m_compressionBox, &QCheckBox::clicked, this, [this] { OnDataCompression(); });
    connect(m_filterButton, &QPushButton::clicked, this, [this] { OnSignalFilter(); });
    connect(m_freqList, &QComboBox::activated, this, [this] {
        m_applyButton->setEnabled(true);
        if (Stacking())
            m_filterButton->setEnabled(false);
    });
    // Unlike activated, this signal also fires when code changes the text, so m_loading keeps
    // InitControls and ValidateInternalFrequency from enabling Apply.
    connect(m_freqList, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            m_applyButton->setEnabled(true);
    });
    connect(m_ramList, &QComboBox::activated, this, [this] { OnSelchangeRamSize(); });
    connect(m_extEdit, &QLineEdit::textEdited, this, [this] { m_applyButton->setEnabled(true); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSamplingSetupDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return;
    m_doc = doc;
    InitControls();
}

int CSamplingSetupDlg::Family() const
{
    return CurrentIdentity().GetModelFamily();
}

bool CSamplingSetupDlg::OptionsLoaded() const
{
    IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().IsLoaded();
}

bool CSamplingSetupDlg::Option(int n) const
{
    IDocumentHost* host = GetDocumentHost();
    return host && host->GetModelOptions().GetOption(n) != 0;
}

// Options that are not loaded count as having option 6, so the RAM list is then built as for a
// model that has it.
bool CSamplingSetupDlg::Option6() const
{
    return !OptionsLoaded() || Option(6);
}

bool CSamplingSetupDlg::Stacking() const
{
    return m_doc && m_doc->GetParam().GetStackedUnits().m_bEnabled != 0;
}

int CSamplingSetupDlg::LargestRamIndex() const
{
    // Also the index from which ApplySettings treats a RAM size as double mode; with 8 sizes it is
    // 7.
    return m_doc ? m_doc->GetParam().GetRamSizeCount() - 1 : 0;
}

// Has the last word on the box only when options are loaded; otherwise the state set by the caller
// stays, so callers enable or disable the box first and then call this.
void CSamplingSetupDlg::CompressionBoxRule()
{
    if (OptionsLoaded())
        m_compressionBox->setEnabled(Option(4));
}

void CSamplingSetupDlg::FilterButtonRule()
{
    if (OptionsLoaded())
        m_filterButton->setEnabled(Option(5));
}

// Only one hint is visible at a time, so filling one label clears the other; sixteen-channel
// families get neither.
void CSamplingSetupDlg::ShowHint(QLabel* label, int mode)
{
    const int family = Family();
    QLabel* other = label == m_hintRam ? m_hintCompression : m_hintRam;
    if (sampling::IsSixteenChannelFamily(family)) {
        label->clear();
        other->clear();
        return;
    }
    label->setText(Q(sampling::ChannelLimitHint(mode, family)));
    other->clear();
}

// 0 is rising and 1 is falling; ApplySettings stores them as clock modes 2 and 3.
void CSamplingSetupDlg::SelectEdge(int edge)
{
    m_edge = edge;
    m_rising->setChecked(edge == 0);
    m_falling->setChecked(edge == 1);
}

void CSamplingSetupDlg::ShowStoredExternal()
{
    std::string text;
    CTimeText::FrequencyToText(m_doc->GetParam().GetExternalClockFrequency(), text);
    m_extEdit->setText(Q(text));
}

// Puts the stored frequency back into the field in both cases, so text typed but not applied is
// replaced when the clock choice changes.
void CSamplingSetupDlg::EnableExternalFrequency(bool on)
{
    ShowStoredExternal();
    if (on) {
        m_extLabel->setEnabled(true);
        m_extEdit->setEnabled(!OptionsLoaded() || Option(6));
    } else {
        m_extLabel->setEnabled(false);
        m_extEdit->setEnabled(false);
    }
}

// Must run after code that enables the rate list or selects a rate, because it disables the list
// and the external clock and forces entry 15 while the trigger module is active.
void CSamplingSetupDlg::ApplyTriggerModuleLock()
{
    if (!m_doc->GetParam().IsTriggerModuleActive())
        return;
    m_freqList->setEnabled(false);
    m_external->setEnabled(false);
    m_freqList->setCurrentIndex(kTriggerModuleRateIndex);
}

// Shows a sampling mode: 1 is compressed, 3 is the largest RAM size and anything else is plain. It
// also writes to the document: the modes become 2, 3 and 1 there, the same codes that
// ApplySettings compares with GetPreviousSamplingMode to detect a change.
void CSamplingSetupDlg::ShowModeControls(int mode)
{
    CParamClass& p = m_doc->GetParam();
    if (mode == 1) {
        m_compressionBox->setChecked(true);
        m_compressionBox->setEnabled(true);
        m_filterButton->setEnabled(false);
        ShowHint(m_hintCompression, 1);
        p.SetPreviousSamplingMode(2);
        CompressionBoxRule();
    } else if (mode == 3) {
        m_compressionBox->setChecked(false);
        m_compressionBox->setEnabled(false);
        m_filterButton->setEnabled(true);
        ShowHint(m_hintRam, 3);
        p.SetPreviousSamplingMode(3);
        FilterButtonRule();
    } else {
        m_compressionBox->setChecked(false);
        m_compressionBox->setEnabled(true);
        m_filterButton->setEnabled(true);
        ShowHint(m_hintRam, 0);
        p.SetPreviousSamplingMode(1);
        CompressionBoxRule();
        FilterButtonRule();
    }
}

void CSamplingSetupDlg::InitControls()
{
    if (!m_doc)
        return;
    m_loading = true;
    CParamClass& p = m_doc->GetParam();
    m_modeAtOpen = m_modeChosen = p.GetSamplingMode();
    m_freqList->clear();
    m_ramList->clear();

    for (int i = 0; i < p.GetFrequencyCount(); ++i)
        m_freqList->addItem(Q(p.GetFrequencyName(i)));
    // Adding to an empty combo box selects its first entry, so the selection is cleared before the
    // stored rate is shown as text; the rate need not be one of the entries.
    m_freqList->setCurrentIndex(-1);
    m_freqList->setEditText(Q(p.GetFrequencyText()));

    if (p.GetClockMode() == 2 || p.GetClockMode() == 3) {
        m_clock = 1;
        m_freqList->setEnabled(false);
        m_rising->setEnabled(true);
        m_falling->setEnabled(true);
        m_internal->setChecked(false);
        m_external->setChecked(true);
        EnableExternalFrequency(true);
        SelectEdge(p.GetClockMode() == 2 ? 0 : 1);
    } else {
        m_clock = 0;
        m_freqList->setEnabled(true);
        m_rising->setEnabled(false);
        m_falling->setEnabled(false);
        m_internal->setChecked(true);
        m_external->setChecked(false);
        m_rising->setChecked(true);
        m_falling->setChecked(false);
        EnableExternalFrequency(false);
    }

    const bool compression = p.GetCompression() != 0;
    if (compression && p.GetCompressionType() == 1) {
        ShowModeControls(1);
    } else if (compression && p.GetCompressionType() == 2) {
        ShowModeControls(3);
    } else {
        m_modeAtOpen = m_modeChosen = 0;
        ShowModeControls(0);
    }

    // n counts the sizes offered, and leaving one out drops the largest. With 8 sizes, a model
    // without option 6 gets 7, as do stacked units and type 1 compression; families 4 and 7 with
    // option 6 keep all 8.
    int n = p.GetRamSizeCount();
    if (Option6()) {
        const int family = Family();
        if (family != 4 && family != 7) {
            if (Stacking()) {
                --n;
                m_filterButton->setEnabled(false);
            } else if (compression && p.GetCompressionType() == 1) {
                --n;
            }
        }
    } else {
        --n;
    }
    for (int i = 0; i < n; ++i)
        m_ramList->addItem(Q(p.GetRamSizeName(i)));
    m_ramIndex = p.GetRamSizeIndex();
    // A stored size that was left out shows as no selection, while m_ramIndex still holds the
    // stored index.
    m_ramList->setCurrentIndex(m_ramIndex < n ? m_ramIndex : -1);

    const int family = Family();
    // Has to name the same families as sampling::HasSlowExternalClock, whose limit
    // ParseExternalRate enforces.
    m_rangeLabel->setText(family == 4 || family == 5 || family == 7 ? "(Min:0.001Hz, Max:75MHz)"
                                                                    : "(Min:0.001Hz, Max:100MHz)");
    ApplyTriggerModuleLock();
    m_applyButton->setEnabled(false);
    m_loading = false;
}

void CSamplingSetupDlg::OnInternalClock()
{
    m_freqList->setEnabled(true);
    m_rising->setEnabled(false);
    m_falling->setEnabled(false);
    m_clock = 0;
    m_internal->setChecked(true);
    m_external->setChecked(false);
    EnableExternalFrequency(false);
    ApplyTriggerModuleLock();
    m_applyButton->setEnabled(true);
}

void CSamplingSetupDlg::OnExternalClock()
{
    m_freqList->setEnabled(false);
    m_rising->setEnabled(true);
    m_falling->setEnabled(true);
    m_clock = 1;
    m_internal->setChecked(false);
    m_external->setChecked(true);
    if (m_edge == -1)
        m_edge = 0;
    SelectEdge(m_edge);
    EnableExternalFrequency(true);
    m_applyButton->setEnabled(true);
    if (OptionsLoaded())
        m_extEdit->setEnabled(Option(3));
}

// Follows a click on the box and, with option 6 and no stacking, adjusts the RAM list. With 8
// sizes m is 7: checking removes entry 7 when it is there, and clearing adds it again only when
// the count is 7, so repeated clicks neither remove a smaller size nor add a duplicate.
void CSamplingSetupDlg::OnDataCompression()
{
    const int m = LargestRamIndex();
    const int family = Family();
    const bool quietFamily = family == 4 || family == 7;
    if (m_compressionBox->isChecked()) {
        m_modeChosen = 1;
        m_filterButton->setEnabled(false);
        if (Option6()) {
            if (!Stacking() && m < m_ramList->count())
                m_ramList->removeItem(m);
        } else {
            FilterButtonRule();
        }
        m_hintCompression->setText(quietFamily ? "" : Q(sampling::ChannelLimitHint(1, family)));
        m_hintRam->setText(" ");
        m_doc->GetParam().SetTriggerPageMode(true);
    } else {
        m_modeChosen = 0;
        m_filterButton->setEnabled(true);
        if (Option6()) {
            if (Stacking())
                m_filterButton->setEnabled(false);
            else if (m_ramList->count() == m)
                m_ramList->insertItem(m, Q(m_doc->GetParam().GetRamSizeName(m)));
        } else {
            FilterButtonRule();
        }
        m_hintRam->setText(quietFamily ? "" : Q(sampling::ChannelLimitHint(0, family)));
        m_hintCompression->setText(" ");
    }
    m_applyButton->setEnabled(true);
}

void CSamplingSetupDlg::OnSelchangeRamSize()
{
    const int count = m_doc->GetParam().GetRamSizeCount();
    // From index t on the choice means double mode. With 8 sizes and option 6, t is 7, the last
    // entry; without the option t is 8, which the shortened list does not reach.
    const int t = Option6() ? count - 1 : count;
    m_ramIndex = m_ramList->currentIndex();
    if (m_ramIndex >= t) {
        m_modeChosen = 3;
        m_compressionBox->setChecked(false);
        m_compressionBox->setEnabled(false);
        m_filterButton->setEnabled(false);
        ShowHint(m_hintRam, 3);
    } else {
        m_modeChosen = m_compressionBox->isChecked() ? 1 : 0;
        m_compressionBox->setEnabled(true);
        if (!m_compressionBox->isChecked()) {
            m_filterButton->setEnabled(true);
            ShowHint(m_hintRam, 0);
            FilterButtonRule();
        }
        CompressionBoxRule();
    }
    // Comes last because the branches above may have enabled the button, and stacking rules it
    // out.
    if (Stacking())
        m_filterButton->setEnabled(false);
    m_applyButton->setEnabled(true);
}

// Stores a valid rate after rounding, so a typed 110 kHz is stored as 120 kHz, and then shows the
// document's rate text. A rejected text is replaced by the stored rate without a message, and the
// false result stops ApplySettings.
bool CSamplingSetupDlg::ValidateInternalFrequency()
{
    CParamClass& p = m_doc->GetParam();
    const int family = Family();
    const int64_t top = sampling::MaxInternalRate(family, Option(16), Option(22));
    int hz = 0;
    m_loading = true;
    const bool ok = sampling::ParseInternalRate(m_freqList->currentText().toStdString(), top, hz);
    if (ok)
        p.SetInternalFrequency(hz);
    m_freqList->setEditText(Q(p.GetFrequencyText()));
    m_loading = false;
    return ok;
}

bool CSamplingSetupDlg::ValidateExternalFrequency()
{
    const int family = Family();
    double hz = 0;
    if (sampling::ParseExternalRate(m_extEdit->text().toStdString(), family, hz)) {
        m_doc->GetParam().SetExternalClockFrequency(hz);
        return true;
    }
    plat::MessageBox(plat::LoadString(kIdsExternalRange) + " " + sampling::ExternalRangeText(family) + "!",
                     plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
    ShowStoredExternal();
    return false;
}

// Writes the pending choices into the document. False means a missing document, a declined warning
// or a rejected frequency, and OK then leaves the dialog open.
bool CSamplingSetupDlg::ApplySettings()
{
    if (!m_doc)
        return false;
    CParamClass& p = m_doc->GetParam();
    p.SetSamplingModeChanged(false);
    const int m = LargestRamIndex();
    const bool doubleMode = m_ramIndex >= m;

    if (m_modeAtOpen != m_modeChosen) {
        int kind = 0;
        // The warnings appear only when the profile holds 0; a missing entry reads as 1 and skips
        // them. kind selects the warning and 0 means none.
        if (m_modeChosen == 1 && ProfileInt("WARNING", "MESSAGE", 1) == 0)
            kind = m_compressionBox->isChecked() ? 3 : 4;
        else if (m_modeChosen == 3 && ProfileInt("WARNING", "SEL256K", 1) == 0)
            kind = m_ramIndex < m ? 2 : 1;
        if (kind != 0) {
            CWarningTipDlg tip(this, 0, kind);
            if (RunModal(tip) != QDialog::Accepted) {
                // Declining drops the pending choices by loading the controls from the document
                // again.
                InitControls();
                return false;
            }
        }
        m_modeAtOpen = m_modeChosen;
        int applied;
        // Two different codes are in use here: compressed passes 3 to SetChannelCountForMode and
        // records 2 in applied, double mode passes 2 and records 3, and plain uses 1 for both.
        // They cannot be merged into one value.
        if (m_compressionBox->isChecked()) {
            m_doc->SetChannelCountForMode(3);
            p.SetCompression(1);
            p.SetCompressionType(1);
            p.SetFilterOn(false);
            p.SetFilterDelayOn(false);
            p.SetFilterBarShown(false);
            p.ClearFilterConditions(false);
            applied = 2;
        } else if (doubleMode) {
            m_doc->SetChannelCountForMode(2);
            p.SetCompression(1);
            p.SetCompressionType(2);
            p.SetFilterDelayOn(false);
            p.SetFilterBarShown(false);
            p.ClearFilterConditions(true);
            applied = 3;
        } else {
            m_doc->SetChannelCountForMode(1);
            p.SetCompression(0);
            // Plain mode takes the filter back from the stored filter state: 1 to 3 switch the
            // filter on, and 2 and 3 also its delay. A kept value of 0 leaves both off.
            const int kept = p.GetFilterState();
            p.SetFilterOn(kept >= 1 && kept <= 3);
            p.SetFilterDelayOn(kept == 2 || kept == 3);
            applied = 1;
        }
        if (p.GetPreviousSamplingMode() != applied) {
            p.SetPreviousSamplingMode(applied);
            p.SetSamplingModeChanged(true);
        }
    }

    if (m_clock == 1) {
        p.SetClockMode(m_edge == 1 ? 3 : 2);
        if (!ValidateExternalFrequency())
            return false;
    } else {
        p.SetClockMode(1);
    }
    // Checked with an external clock too, so the text in the rate list must be valid in either
    // case.
    if (!ValidateInternalFrequency())
        return false;

    if (m_ramList->currentIndex() < 0)
        p.SetCompression(0);
    p.SetRamSizeIndex(m_ramIndex);

    // Reads the index stored just above, so the order matters; with the largest size the trigger
    // position is made even.
    const bool isDouble = p.GetRamSizeIndex() >= m;
    p.SetTriggerBarPos(sampling::TriggerBarPosition(p.GetRamSizeSamples(), p.GetTriggerPercent(), isDouble));
    m_doc->SetSettingsChanged(true);
    return true;
}

// Refreshes the controls whether or not ApplySettings succeeded. The stacking test follows
// ShowModeControls, which may enable the filter button, and the changed flag is current because
// ApplySettings clears it at its start.
void CSamplingSetupDlg::OnApply()
{
    ApplySettings();
    ShowStoredExternal();
    m_applyButton->setEnabled(false);
    CParamClass& p = m_doc->GetParam();
    ShowModeControls(m_modeChosen);
    if (Stacking())
        m_filterButton->setEnabled(false);
    if (p.IsSamplingModeChanged())
        m_doc->SetHasData(false);
    m_doc->UpdateAllViews(nullptr, 1);
}

// Clears the filter directly in the document, without waiting for Apply.
void CSamplingSetupDlg::ResetSignalFilter()
{
    CParamClass& p = m_doc->GetParam();
    p.SetFilterOn(false);
    p.SetFilterDelayOn(false);
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const int c = m_doc->GetViewItem(i)->GetChannel();
        if (c >= 0 && c < CParamClass::kFilterChannels)
            p.SetFilterCondition(c, 0);
    }
    p.SetFilterState(0);
    // Restore Defaults has just chosen 100 KHz, so an active trigger module has to force its own
    // rate again.
    ApplyTriggerModuleLock();
}

void CSamplingSetupDlg::OnRestoreDefaults()
{
    const int m = LargestRamIndex();
    if (m_compressionBox->isChecked()) {
        if (Option6() && !Stacking() && m_ramList->count() == m)
            m_ramList->insertItem(m, Q(m_doc->GetParam().GetRamSizeName(m)));
        m_filterButton->setEnabled(true);
        FilterButtonRule();
    }
    // Stored before OnInternalClock runs, because that shows the stored external frequency in its
    // field.
    m_doc->GetParam().SetExternalClockFrequency(kRestoreExternalHz);
    m_freqList->setEnabled(true);
    m_rising->setEnabled(false);
    m_falling->setEnabled(false);
    OnInternalClock();
    m_freqList->setCurrentIndex(kRestoreRateIndex);
    m_applyButton->setEnabled(true);
    if (Stacking())
        m_filterButton->setEnabled(false);
    m_ramList->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the handler is called directly. The compression
    // box may still be checked at this point and then yields mode 1 without a new RAM hint, hence
    // the separate ShowHint and the later reset of m_modeChosen to 0.
    OnSelchangeRamSize();
    ShowHint(m_hintRam, 0);
    m_compressionBox->setChecked(false);
    m_compressionBox->setEnabled(true);
    CompressionBoxRule();
    SelectEdge(0);
    ResetSignalFilter();
    // Enable, then option rule, then stacking: each later step may overrule the one before.
    m_filterButton->setEnabled(true);
    FilterButtonRule();
    m_modeChosen = 0;
    if (Stacking())
        m_filterButton->setEnabled(false);
    m_applyButton->setEnabled(true);
}

void CSamplingSetupDlg::OnSignalFilter()
{
    if (RunSignalFilterDialog(*m_doc))
        m_applyButton->setEnabled(true);
}

// OK arrives here through the virtual QDialog::accept; after a failed check the dialog stays open
// so that the entry can be corrected.
void CSamplingSetupDlg::accept()
{
    if (ApplySettings())
        QDialog::accept();
}

}  // namespace velmora
