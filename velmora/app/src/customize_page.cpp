/*
 * Keeps a settings page's widgets and a set of plain fields side by side. OnInitDialog creates the
 * controls, loads the fields from the default profile and shows them; the click handlers then copy
 * the user's changes back into the fields. Row height and font size come from the document
 * instead, and are reported through the modified flags of their edit boxes. SetDocument has to run
 * before the page opens for the document's own values to appear. OnOK settles the display button,
 * after which WriteSettings stores part of the fields, while others are left for the caller to
 * read.
 */
#include "customize_page.h"

#include <QButtonGroup>
#include <QDialog>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "background_colors_dialog.h"
#include "color_button.h"
#include "doc_host.h"
#include "model_options.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "toolbar_combos.h"
#include "toolbar_edits.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

// The models that have no double mode, so no double-mode warning.
constexpr uint16_t kNoDoubleModeModels[] = {28681, 28686};
// The second-table option that bounds the row height.
constexpr int kRowHeightLimitOption = 4;
// "&Restore Defaults": the row height and font size and their list positions.
constexpr int kDefaultRowHeight = 26, kDefaultRowHeightIndex = 4;
// The indexes have to follow the choice arrays: entry 4 of kRowHeightChoices is 26 and entry 3 of
// kFontSizeChoices is 12. Inserting a smaller size into either array shifts them.
constexpr int kDefaultFontSize = 12, kDefaultFontSizeIndex = 3;

// Gives a new widget its control id in decimal as object name, so the gridline box becomes "1180"
// and can be found by id. The pointer comes back with its own type, which lets creation, naming
// and assignment stay in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

QString Tr(const char* english) { return QString::fromStdString(plat::TranslateText(english)); }

// Ticks one button of a group and clears the others from code. Because setChecked does not emit
// clicked, the handlers stay silent and the caller has to set the matching field itself.
void SetGroupChecked(QButtonGroup* group, QAbstractButton* on)
{
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // states are written and put back afterwards.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(b == on);
    group->setExclusive(true);
}

}  // namespace

// Counts the leading entries of kRowHeightChoices that fit the limit, relying on the array being
// in ascending order. A limit of 45 stops at 50, which has index 8, so the eight heights 18 to 40
// are listed; a limit below 18 gives 0 and an empty list.
int ListedRowHeightCount(bool optionsLoaded, int heightLimit)
{
    if (!optionsLoaded)
        return static_cast<int>(kRowHeightChoices.size());
    for (size_t i = 0; i < kRowHeightChoices.size(); ++i)
        if (kRowHeightChoices[i] > heightLimit)
            return static_cast<int>(i);
    return static_cast<int>(kRowHeightChoices.size());
}

// Only the title and object name are set here. The control pointers stay null until OnInitDialog
// builds the widgets, which is why some methods test for them first.
CCustomize::CCustomize(QWidget* parent) : plat::CPropertyPage(Tr("Common Setup"), parent)
{
    setObjectName(QString::number(kIdd));
}

// Refuses null and then keeps the document set earlier. The page stores the bare pointer, so the
// document has to outlive its use here.
bool CCustomize::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

// Creates the widgets and connects their handlers without loading any value. The handlers hang on
// clicked and activated, which Qt emits for user actions and not for setChecked or
// setCurrentIndex, so filling the page from code does not run them.
void CCustomize::BuildControls()
{
    // Two columns: display and ruler modes, the waveform settings across, then warnings and stop.
    auto* layout = new QGridLayout(this);

    auto* displayBox = new QGroupBox(Tr("Waveform Display Mode"), this);
    auto* displayLayout = new QVBoxLayout(displayBox);
    const std::pair<int, const char*> displays[4] = {{kIdSamplingDisplay, "Sampling Site Display"},
                                                     {kIdTimeDisplay, "Time Display"},
                                                     {kIdFrequencyDisplay, "Frequency Display"},
                                                     {kIdHideTime, "Hide time of waveform"}};
    // The array order is the display-button number: 0 sampling site, 1 time, 2 frequency, 3 hide
    // time. The handlers, TickDisplayButton and ReadDisplayButton depend on it.
    m_displayGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_display[static_cast<size_t>(i)] = Named(new QRadioButton(Tr(displays[i].second), displayBox), displays[i].first);
        m_displayGroup->addButton(m_display[static_cast<size_t>(i)]);
        displayLayout->addWidget(m_display[static_cast<size_t>(i)]);
    }
    layout->addWidget(displayBox, 0, 0);

    auto* rulerBox = new QGroupBox(Tr("Ruler Mode"), this);
    auto* rulerLayout = new QVBoxLayout(rulerBox);
    m_regularRuler = Named(new QRadioButton(Tr("Regular Ruler"), rulerBox), kIdRegularRuler);
    m_timeRuler = Named(new QRadioButton(Tr("Time/Sampling Site Ruler "), rulerBox), kIdTimeRuler);
    m_rulerGroup = new QButtonGroup(this);
    m_rulerGroup->addButton(m_regularRuler);
    m_rulerGroup->addButton(m_timeRuler);
    rulerLayout->addWidget(m_regularRuler);
    rulerLayout->addWidget(m_timeRuler);
    rulerLayout->addStretch();
    layout->addWidget(rulerBox, 0, 1);

    auto* waveBox = new QGroupBox(Tr("Waveform Setting"), this);
    auto* waveLayout = new QGridLayout(waveBox);
    m_grid = Named(new QCheckBox(Tr("Show Gridline"), waveBox), kIdGridline);
    m_autoClose = Named(new QCheckBox(Tr("Auto-Close"), waveBox), kIdAutoClose);
    m_tooltip = Named(new QCheckBox(Tr("Show Tooltip"), waveBox), kIdTooltip);
    m_checkUpdate = Named(new QCheckBox(Tr("Check for Update"), waveBox), kIdCheckUpdate);
    m_tbarMiddle = Named(new QCheckBox(Tr("Show the T Bar in the middle area"), waveBox), kIdTBarMiddle);
    m_wheel = Named(new QCheckBox(Tr("When the roller is moved toward back, the Time Axis in the waveform area will "
                                     "move toward right."),
                                  waveBox),
                    kIdWheel);
    m_rowHeight = Named(new CItemHeightCombo(waveBox), kIdRowHeight);
    m_useFontSize = Named(new QCheckBox(Tr("Font Size"), waveBox), kIdUseFontSize);
    m_fontSize = Named(new CFontSizeCombo(waveBox), kIdFontSize);
    waveLayout->addWidget(m_grid, 0, 0);
    waveLayout->addWidget(m_autoClose, 0, 1);
    waveLayout->addWidget(m_tooltip, 0, 2);
    waveLayout->addWidget(m_checkUpdate, 0, 3);
    waveLayout->addWidget(new QLabel(Tr("Waveform Height"), waveBox), 1, 0);
    waveLayout->addWidget(m_rowHeight, 1, 1);
    waveLayout->addWidget(m_useFontSize, 1, 2);
    waveLayout->addWidget(m_fontSize, 1, 3);
    waveLayout->addWidget(m_tbarMiddle, 2, 0, 1, 4);
    waveLayout->addWidget(m_wheel, 3, 0, 1, 4);
    layout->addWidget(waveBox, 1, 0, 1, 2);

    auto* correlatedBox = new QGroupBox(Tr("Correlated Setting"), this);
    auto* correlatedLayout = new QVBoxLayout(correlatedBox);
    m_compressionWarning = Named(new QCheckBox(Tr("Open/Close Compression Warning"), correlatedBox), kIdCompressionWarning);
    m_doubleWarning = Named(new QCheckBox(Tr("Open/Close Double Warning"), correlatedBox), kIdDoubleWarning);
    correlatedLayout->addWidget(m_compressionWarning);
    correlatedLayout->addWidget(m_doubleWarning);
    correlatedLayout->addStretch();
    layout->addWidget(correlatedBox, 2, 0);

    auto* processBox = new QGroupBox(Tr("Data Process"), this);
    auto* processLayout = new QVBoxLayout(processBox);
    auto* question = new QLabel(Tr("What do you want to show when you press the Stop during the running?"), processBox);
    question->setWordWrap(true);
    processLayout->addWidget(question);
    m_keepPresent = Named(new QRadioButton(Tr("Keep the Present Data"), processBox), kIdKeepPresent);
    m_readCaptured = Named(new QRadioButton(Tr("Read the Captured Data"), processBox), kIdReadCaptured);
    m_stopGroup = new QButtonGroup(this);
    m_stopGroup->addButton(m_keepPresent);
    m_stopGroup->addButton(m_readCaptured);
    processLayout->addWidget(m_keepPresent);
    processLayout->addWidget(m_readCaptured);
    layout->addWidget(processBox, 2, 1);

    m_restore = Named(new QPushButton(Tr("&Restore Defaults"), this), kIdRestoreDefaults);
    layout->addWidget(m_restore, 3, 1, Qt::AlignRight);
    // Row 4 holds nothing and takes the spare height, which keeps the boxes above together at the
    // top.
    layout->setRowStretch(4, 1);

    // Handlers.
    const std::pair<int, int> displayModes[3] = {{0, 2}, {1, 1}, {2, 3}};  // button -> mode
    // Button numbers and stored modes differ: a click on button 0 stores mode 2, button 1 stores
    // mode 1 and button 2 stores mode 3. Choosing one of these three also switches the time
    // display back on.
    for (int i = 0; i < 3; ++i) {
        const auto [button, mode] = displayModes[i];
        connect(m_display[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, button, mode] {
            m_nDisplayButton = button;
            m_nDisplayMode = mode;
            m_nTimeShown = 1;
        });
    }
    // Hiding the time leaves m_nDisplayMode alone, so the last real mode survives and can be
    // stored next to the hidden state.
    connect(m_display[3], &QRadioButton::clicked, this, [this] { m_nTimeShown = 0; });
    auto ruler = [this] { m_nRulerMode = m_timeRuler->isChecked() ? 1 : 0; };
    connect(m_regularRuler, &QRadioButton::clicked, this, ruler);
    connect(m_timeRuler, &QRadioButton::clicked, this, ruler);
    connect(m_grid, &QCheckBox::clicked, this, [this](bool on) { m_nGrid = on ? 1 : 0; });
    connect(m_autoClose, &QCheckBox::clicked, this, [this](bool on) { m_nAutoClose = on ? 1 : 0; });
    connect(m_tooltip, &QCheckBox::clicked, this, [this](bool on) { m_nTooltip = on ? 1 : 0; });
    connect(m_checkUpdate, &QCheckBox::clicked, this, [this](bool on) { m_nCheckUpdate = on ? 1 : 0; });
    // The tick means that the warning is shown while the field means that it is off, hence the
    // inverted value here, in OnInitDialog and in OnRestoreDefaults.
    connect(m_compressionWarning, &QCheckBox::clicked, this, [this](bool on) { m_nCompressionWarningOff = on ? 0 : 1; });
    connect(m_doubleWarning, &QCheckBox::clicked, this, [this](bool on) { m_nDoubleWarningOff = on ? 0 : 1; });
    auto stop = [this] { m_nKeepPresent = m_keepPresent->isChecked() ? 1 : 0; };
    connect(m_keepPresent, &QRadioButton::clicked, this, stop);
    connect(m_readCaptured, &QRadioButton::clicked, this, stop);
    // The size box follows the tick, but its number and modified flag are kept while it is
    // disabled.
    connect(m_useFontSize, &QCheckBox::clicked, this, [this](bool on) {
        m_bUseFontSize = on;
        m_fontSize->setEnabled(on);
    });
    // Flips the stored value rather than taking the state from the signal, then sets the box from
    // the result. Any non-zero value counts as on and flips to 0. The wheel box works the same
    // way.
    connect(m_tbarMiddle, &QCheckBox::clicked, this, [this] {
        m_nTBarMiddle = m_nTBarMiddle ? 0 : 1;
        m_tbarMiddle->setChecked(m_nTBarMiddle != 0);
    });
    connect(m_wheel, &QCheckBox::clicked, this, [this] {
        m_nWheel = m_nWheel ? 0 : 1;
        m_wheel->setChecked(m_nWheel != 0);
    });
    // A pick from the list is copied into the edit part and marked as modified by hand, because
    // GetItemHeight looks at that flag and not at the list position. The font-size box below
    // follows the same rule.
    connect(m_rowHeight, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kRowHeightChoices.size())) {
            m_rowHeight->Edit()->SetValue(kRowHeightChoices[static_cast<size_t>(index)]);
            m_rowHeight->Edit()->SetModified(true);
        }
    });
    connect(m_fontSize, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kFontSizeChoices.size())) {
            m_fontSize->Edit()->SetValue(kFontSizeChoices[static_cast<size_t>(index)]);
            m_fontSize->Edit()->SetModified(true);
        }
    });
    connect(m_restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
}

// The order matters: the controls must exist before they are set, the fields must be loaded before
// they are shown, and the display button is worked out from the mode before TickDisplayButton uses
// it.
void CCustomize::OnInitDialog()
{
    BuildControls();
    const plat::CProfile& profile = *plat::CProfile::Default();
    m_nGrid = profile.GetInt("WaveGridline", "grid", 0);
    m_nAutoClose = profile.GetInt("WaveAutoClose", "auto", 1);
    m_nTooltip = profile.GetInt("WaveTooltip", "show", 1);
    m_nCheckUpdate = profile.GetInt("CheckForUpdate", "Update", 1);
    m_nRulerMode = profile.GetInt("AreaDataMode", "RulerMode", 1);
    m_nCompressionWarningOff = profile.GetInt("WARNING", "MESSAGE", 1);
    m_nDoubleWarningOff = profile.GetInt("WARNING", "SEL256K", 1);
    m_nKeepPresent = profile.GetInt("Setting", "reserve", 1);
    m_bUseFontSize = profile.GetInt("Setting", "UseFontSize", 0) != 0;
    m_nTimeShown = profile.GetInt("AreaDataMode", "IndexModeShow", 2);
    m_nTBarMiddle = profile.GetInt("Setting", "TBarMiddle", 1);
    m_nWheel = profile.GetInt("Setting", "scroll", 1);
    m_nDisplayMode = profile.GetInt("AreaDataMode", "IndexMode", 2);
    // The page keeps its own copy of the three colours, so OnBackgroundColors can tell afterwards
    // which of them the user changed.
    m_waveBackground = static_cast<uint32_t>(profile.GetInt(kCustomColorSection, "BKWaveClr", 0x000000));
    m_listBackground1 = static_cast<uint32_t>(profile.GetInt(kCustomColorSection, "BKListClr1", 0x000000));
    m_listBackground2 = static_cast<uint32_t>(profile.GetInt(kCustomColorSection, "BKListClr2", 0x313131));

    m_grid->setChecked(m_nGrid != 0);
    m_autoClose->setChecked(m_nAutoClose != 0);
    m_tooltip->setChecked(m_nTooltip != 0);
    m_checkUpdate->setChecked(m_nCheckUpdate != 0);
    m_tbarMiddle->setChecked(m_nTBarMiddle != 0);
    m_wheel->setChecked(m_nWheel != 0);
    m_compressionWarning->setChecked(m_nCompressionWarningOff == 0);
    m_doubleWarning->setChecked(m_nDoubleWarningOff == 0);
    m_useFontSize->setChecked(m_bUseFontSize);
    m_fontSize->setEnabled(m_bUseFontSize);

    // Turns the stored mode back into a button number, the reverse of the table in BuildControls:
    // 2 gives button 0, 3 gives button 2, and 1 or any unknown value gives button 1.
    switch (m_nDisplayMode) {
    case 2: m_nDisplayButton = 0; break;
    case 3: m_nDisplayButton = 2; break;
    default: m_nDisplayButton = 1; break;
    }
    TickDisplayButton();
    SetGroupChecked(m_rulerGroup, m_nRulerMode != 0 ? m_timeRuler : m_regularRuler);
    SetGroupChecked(m_stopGroup, m_nKeepPresent != 0 ? m_keepPresent : m_readCaptured);

    FillRowHeights();
    FillFontSizes();

    // The update box is hidden for every model, yet its value is still loaded, and WriteSettings
    // still writes it back.
    m_checkUpdate->hide();
    const uint16_t model = CurrentIdentity().GetModelId();
    // Hiding affects the box alone; the double-warning value stays loaded and is written with the
    // others.
    for (uint16_t id : kNoDoubleModeModels)
        if (model == id)
            m_doubleWarning->hide();
}

// Shows the display state without changing a field. The chosen button is ticked only when
// m_nTimeShown is 1; otherwise "Hide time" is ticked. With mode 1 stored and the time hidden,
// m_nDisplayButton is 1 but button 3 is ticked.
void CCustomize::TickDisplayButton()
{
    const int shown = m_nTimeShown == 1 ? m_nDisplayButton : 3;
    // An index outside 0 to 3 falls back to button 3, which keeps the array access within bounds.
    SetGroupChecked(m_displayGroup, m_display[static_cast<size_t>(shown >= 0 && shown < 4 ? shown : 3)]);
}

// Rebuilds the list for the current model and then selects the document's height, or the default
// 26 when no document is set.
void CCustomize::FillRowHeights()
{
    const IDocumentHost* host = GetDocumentHost();
    // Without a host, or before its options are loaded, the pointer is null and the full list is
    // offered.
    const CModelOptions* options = host && host->GetModelOptions().IsLoaded() ? &host->GetModelOptions() : nullptr;
    const int count = ListedRowHeightCount(options != nullptr, options ? options->GetOption2(kRowHeightLimitOption) : 0);
    m_rowHeight->clear();
    for (int i = 0; i < count; ++i)
        m_rowHeight->addItem(QString::number(kRowHeightChoices[static_cast<size_t>(i)]));
    const int height = m_doc ? m_doc->GetItemHeight(2) : kDefaultRowHeight;
    const int listed = m_rowHeight->findText(QString::number(height));
    // The height can be missing from the list, either as a typed number such as 27 or because the
    // model's limit cut it off. The selection is then cleared and the number written as text.
    if (listed >= 0) {
        m_rowHeight->setCurrentIndex(listed);
        m_rowHeight->Edit()->SetValue(height);
    } else {
        m_rowHeight->setCurrentIndex(-1);
        m_rowHeight->Edit()->SetValue(m_doc ? m_doc->GetItemHeight(1) : height);
        m_rowHeight->SetWindowText(QString::number(height));
    }
}

// Works like FillRowHeights, except that no model limit applies, so all the sizes are listed. A
// size outside the list, such as 13, is shown as text with no entry selected.
void CCustomize::FillFontSizes()
{
    m_fontSize->clear();
    for (int size : kFontSizeChoices)
        m_fontSize->addItem(QString::number(size));
    const int size = m_doc ? m_doc->GetFontSize() : kDefaultFontSize;
    const int listed = m_fontSize->findText(QString::number(size));
    m_fontSize->Edit()->SetValue(size);
    if (listed >= 0) {
        m_fontSize->setCurrentIndex(listed);
    } else {
        m_fontSize->setCurrentIndex(-1);
        m_fontSize->SetWindowText(QString::number(size));
    }
}

// Returns -1 both before the controls exist and while the edit box is unmodified. The caller can
// thus tell "leave the height alone" from a chosen value, even one equal to the present height.
int CCustomize::GetItemHeight() const
{
    return m_rowHeight && m_rowHeight->Edit()->IsModified() ? m_rowHeight->Edit()->GetValue() : -1;
}

// The font-size tick is not consulted here: a modified size is returned even while the box is
// disabled, so the caller needs m_bUseFontSize as well.
int CCustomize::GetFontSize() const
{
    return m_fontSize && m_fontSize->Edit()->IsModified() ? m_fontSize->Edit()->GetValue() : -1;
}

// Sets controls and fields together, since changes made from code do not reach the click handlers.
// Nothing is written to the profile here, and the background colours are left as they are.
void CCustomize::OnRestoreDefaults()
{
    // The restore button stands for all the controls: while it is null, BuildControls has not run
    // and the pointers below are null too.
    if (!m_restore)
        return;
    SetGroupChecked(m_rulerGroup, m_timeRuler);
    m_nRulerMode = 1;
    m_nGrid = 0;
    m_nAutoClose = m_nTooltip = m_nCheckUpdate = m_nTBarMiddle = m_nWheel = 1;
    m_grid->setChecked(false);
    for (QCheckBox* box : {m_autoClose, m_tooltip, m_checkUpdate, m_tbarMiddle, m_wheel})
        box->setChecked(true);
    m_compressionWarning->setChecked(true);
    m_doubleWarning->setChecked(true);
    m_nCompressionWarningOff = m_nDoubleWarningOff = 0;
    // The default display depends on the document: clock mode 1 selects the time display (button
    // 1, mode 1), while any other mode, or no document, selects the sampling site display (button
    // 0, mode 2).
    const bool internalClock = m_doc && m_doc->GetParam().GetClockMode() == 1;
    m_nDisplayButton = internalClock ? 1 : 0;
    m_nDisplayMode = internalClock ? 1 : 2;
    TickDisplayButton();
    m_rowHeight->Edit()->SetValue(kDefaultRowHeight);
    // Marking the value as modified makes GetItemHeight return 26 instead of -1, so the default is
    // reported even if the user never touched the box. The font size is handled alike.
    m_rowHeight->Edit()->SetModified(true);
    m_rowHeight->setCurrentIndex(kDefaultRowHeightIndex);
    m_fontSize->Edit()->SetValue(kDefaultFontSize);
    m_fontSize->Edit()->SetModified(true);
    m_fontSize->setCurrentIndex(kDefaultFontSizeIndex);
    m_useFontSize->setChecked(false);
    m_fontSize->setEnabled(false);
    m_bUseFontSize = false;
    m_nKeepPresent = 0;
    SetGroupChecked(m_stopGroup, m_readCaptured);
}

// Takes the button number from the ticked radio button. This is where "Hide time" becomes 3,
// because its click handler changes only m_nTimeShown; with nothing ticked the old number stays.
void CCustomize::ReadDisplayButton()
{
    for (int i = 0; i < 4; ++i)
        if (m_display[static_cast<size_t>(i)]->isChecked())
            m_nDisplayButton = i;
}

void CCustomize::OnOK() { ReadDisplayButton(); }

// Works on copies held by the dialog, so Cancel leaves the page's colours and flags untouched.
bool CCustomize::OnBackgroundColors()
{
    CBackgroundColorsDlg dlg(this);
    dlg.m_waveBackground = m_waveBackground;
    dlg.m_listBackground1 = m_listBackground1;
    dlg.m_listBackground2 = m_listBackground2;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (dlg.m_waveBackground != m_waveBackground) {
        m_waveBackground = dlg.m_waveBackground;
        m_bWaveColorChanged = true;
    }
    // The two list colours share one flag, so a change to either takes over both.
    if (dlg.m_listBackground1 != m_listBackground1 || dlg.m_listBackground2 != m_listBackground2) {
        m_listBackground1 = dlg.m_listBackground1;
        m_listBackground2 = dlg.m_listBackground2;
        m_bListColorChanged = true;
    }
    // The custom colours are stored straight after OK in the dialog, even if no background
    // changed, and do not wait for OK on the sheet.
    WriteCustomColors(dlg.m_customColors);
    return true;
}

// Gridline, auto-close, font-size use, T bar and wheel are not among the keys written; they stay
// in public fields for the caller.
void CCustomize::WriteSettings(plat::CProfile& profile) const
{
    // Before OnInitDialog the fields hold their initial values, for example -1 for m_nTimeShown,
    // and writing them would overwrite the user's stored settings.
    if (!IsInitialised())
        return;
    // With the time hidden, "Index" is 3 after OnOK while "IndexMode" still holds the last real
    // mode. OnInitDialog reads the mode and the shown flag, not "Index".
    profile.WriteInt("AreaDataMode", "Index", m_nDisplayButton);
    profile.WriteInt("AreaDataMode", "IndexMode", m_nDisplayMode);
    profile.WriteInt("AreaDataMode", "IndexModeShow", m_nTimeShown);
    profile.WriteInt("AreaDataMode", "RulerMode", m_nRulerMode);
    profile.WriteInt("WaveTooltip", "show", m_nTooltip);
    profile.WriteInt("CheckForUpdate", "Update", m_nCheckUpdate);
    profile.WriteInt("WARNING", "MESSAGE", m_nCompressionWarningOff);
    profile.WriteInt("WARNING", "SEL256K", m_nDoubleWarningOff);
    profile.WriteInt("Setting", "reserve", m_nKeepPresent);
}

}  // namespace velmora
