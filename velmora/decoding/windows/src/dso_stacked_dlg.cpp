/*
 * Lets the user set scale, colour, height and visibility for each stacked DSO channel, and choose
 * whether the analyzer or the DSO is master. SetDocument loads the controls from the document's
 * DSO host and has to succeed before the settings button can reach a module. Edits then stay in
 * the controls, with m_heights holding the last accepted heights for redisplay. On OK, accept
 * checks the heights, writes the master straight to the document and leaves the remaining choices
 * in m_values for the caller to read.
 */
#include "dso_stacked_dlg.h"

#include "color_button.h"
#include "dso_host.h"
#include "filter_edit.h"
#include "help_open.h"
#include "velmora_doc.h"
#include "warning_dialogs.h"

#include "platform/message_box.h"
#include "platform/profile.h"

#include <QCheckBox>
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

#include <array>
#include <cstring>

namespace velmora {

namespace {

// The position in this list is the channel's stored V/Div setting, so reordering the texts would
// change what existing settings mean.
constexpr std::array<const char*, 10> kVdivTexts = {"3V/Div", "2V/Div", "1V/Div", "500mV/Div", "200mV/Div",
    "100mV/Div", "50mV/Div", "20mV/Div", "5mV/Div", "2mV/Div"};
// Index into kVdivTexts, so the default is 2V/Div.
constexpr int kDefaultVdivIndex = 1;
constexpr int kDefaultHeight = 80;
// OnDefault indexes this by channel, so it needs an entry for each of the kChannels channels.
constexpr std::array<uint32_t, 4> kCreationColors = {0x0000FFFF, 0x00FFFF00, 0x0000FF00, 0x00FF00FF};
constexpr int kOnlyDsoWarningKind = 5;
constexpr int kEnglish = 3;
constexpr const char* kHeightMessage = "Please enter the number from 30 to 400.";
constexpr const char* kHelpTopicEnglish = "::/Introduction%20to%20Logic%20Analysis/DSO_stacked%20Settings.htm";
constexpr const char* kHelpTopicOther = "::/Reference/Dialog/DSO_D.htm";

int ProfileInt(const char* section, const char* key, int def)
{
    auto profile = plat::CProfile::Default();
    return profile ? profile->GetInt(section, key, def) : def;
}

// Language number from the profile; 0, which is also the result when the entry or the profile is
// missing, counts as English.
int InterfaceLanguage()
{
    const int language = ProfileInt("Languages", "Language", 0);
    return language == 0 ? kEnglish : language;
}

// Decimal text as the height boxes give it; empty or not a number reads as 0.
int ReadDecimal(const QString& text)
{
    // An empty box therefore gives 0, which falls outside the 30 to 400 named in the height
    // message and is caught on OK.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

CDsoStackedDlg::CDsoStackedDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("DSO-stacked Settings");
    auto* top = new QVBoxLayout(this);

    auto* vdivGroup = new QGroupBox("Channel V/Div Setting", this);
    auto* vdivGrid = new QGridLayout(vdivGroup);
    auto* channelGroup = new QGroupBox("Channel Setting", this);
    auto* channelGrid = new QGridLayout(channelGroup);
    auto* heightGroup = new QGroupBox("Channel Height Setting", this);
    auto* heightGrid = new QGridLayout(heightGroup);
    m_onlyDso = new QCheckBox("Only display DSO", channelGroup);
    channelGrid->addWidget(m_onlyDso, 0, 0, 1, kChannels);
    for (int i = 0; i < kChannels; ++i) {
        const QString name = QString("DSO_CH%1").arg(i + 1);
        auto* list = new QComboBox(vdivGroup);
        for (const char* t : kVdivTexts)
            list->addItem(t);
        vdivGrid->addWidget(new QLabel(name + " V/Div:", vdivGroup), i, 0);
        vdivGrid->addWidget(list, i, 1);
        m_vdiv[size_t(i)] = list;
        m_enabled[size_t(i)] = new QCheckBox(name, channelGroup);
        m_color[size_t(i)] = new CColorButton(channelGroup);
        channelGrid->addWidget(m_enabled[size_t(i)], 1, i);
        channelGrid->addWidget(m_color[size_t(i)], 2, i);
        // A whole number: a typed decimal mark is refused with the heights' message, so
        // "12,5" never runs together into 125; OK checks the range.
        auto* edit = new CCharSetEdit(QStringLiteral("0123456789"), false, 0, heightGroup);
        edit->SetDecimalMarkMessage([] { return std::string(kHeightMessage); });
        heightGrid->addWidget(new QLabel(name + " Height:", heightGroup), i, 0);
        heightGrid->addWidget(edit, i, 1);
        m_height[size_t(i)] = edit;
    }
    auto* masterGroup = new QGroupBox("Master", this);
    auto* masterRow = new QHBoxLayout(masterGroup);
    m_analyzer = new QRadioButton("Logic Analyzer", masterGroup);
    m_scope = new QRadioButton("DSO", masterGroup);
    masterRow->addWidget(m_analyzer);
    masterRow->addWidget(m_scope);
    m_analyzer->setChecked(true);

    auto* buttons = new QHBoxLayout;
    m_settings = new QPushButton("DSO Settings...", this);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* def = new QPushButton("Default", this);
    auto* help = new QPushButton("Help", this);
    ok->setDefault(true);
    for (QPushButton* b : {m_settings, ok, cancel, def, help})
        buttons->addWidget(b);
    connect(m_settings, &QPushButton::clicked, this, [this] { OnDsoSettings(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(def, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });

    top->addWidget(vdivGroup);
    top->addWidget(channelGroup);
    top->addWidget(heightGroup);
    top->addWidget(masterGroup);
    top->addLayout(buttons);

    // Kept as a replaceable callback: accept goes ahead only if it returns true, and skips the
    // question when it is empty.
    runWarning = [this] { return CWarningTipDlg(this, 0, kOnlyDsoWarningKind).exec() == QDialog::Accepted; };
}

// Null without a document, without a scope, or when the scope is of another type, so callers test
// the result before using it.
decoding::CDsoModuleHost* CDsoStackedDlg::Host() const
{
    return m_doc ? dynamic_cast<decoding::CDsoModuleHost*>(m_doc->GetDsoScope()) : nullptr;
}

bool CDsoStackedDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    CDsoModuleHost view = doc->GetDsoHost();
    // On first use every channel starts ticked, whatever its stored shown flag says.
    const bool firstUse = view.IsFirstOpen();
    for (int i = 0; i < kChannels; ++i) {
        const CDsoChannelState& c = *view.Channel(i);
        // A stored index outside the list falls back to the first entry, 3V/Div, instead of
        // leaving the box without a selection.
        m_vdiv[size_t(i)]->setCurrentIndex(c.m_nSettingB >= 0 && c.m_nSettingB < int(kVdivTexts.size()) ? c.m_nSettingB : 0);
        m_color[size_t(i)]->SetColor(c.m_crColor);
        m_heights[size_t(i)] = c.m_nRowHeight;
        m_enabled[size_t(i)]->setChecked(firstUse || c.m_bShown != 0);
    }
    ShowHeights();
    // DSO-only is derived from the document, not read back: it holds when there are no view items
    // and no buses but at least one channel is visible.
    const bool onlyDso = doc->GetViewItemCount() == 0 && doc->GetBusCount() == 0 && view.HasVisibleChannel();
    view.SetOnlyDso(onlyDso);
    m_onlyDso->setChecked(onlyDso);
    (doc->GetDsoMaster() == kDsoMasterAnalyzer ? m_analyzer : m_scope)->setChecked(true);
    m_settings->setEnabled(Host() && Host()->IsBound());
    return true;
}

// Overwrites whatever is typed in the boxes, so m_heights must be up to date before the call.
void CDsoStackedDlg::ShowHeights()
{
    for (int i = 0; i < kChannels; ++i)
        m_height[size_t(i)]->setText(QString::number(m_heights[size_t(i)]));
}

void CDsoStackedDlg::accept()
{
    // The question appears only when the box is ticked and the profile has not switched it off
    // with 0; a missing entry means ask. Declining keeps the dialog open with nothing stored.
    if (m_onlyDso->isChecked() && ProfileInt("WARNING", "ONLYSHOWDSO", 1) != 0 && runWarning && !runWarning())
        return;
    std::array<int, kChannels> heights{};
    int lastBad = -1;
    // All heights are read before any is reported, so several bad ones give a single message.
    for (int i = 0; i < kChannels; ++i) {
        heights[size_t(i)] = ReadDecimal(m_height[size_t(i)]->text());
        if (heights[size_t(i)] < kMinHeight || heights[size_t(i)] > kMaxHeight)
            lastBad = i;
    }
    if (lastBad >= 0) {
        plat::MessageBox(kHeightMessage, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
        // Good entries are kept and bad ones return to the document's height, or 80 without a
        // document. With 20, 100 and 500 in the first three boxes and the rest valid, 100 stays,
        // the other two revert, and the focus goes to the third.
        for (int i = 0; i < kChannels; ++i) {
            const int h = heights[size_t(i)];
            if (h < kMinHeight || h > kMaxHeight)
                m_heights[size_t(i)] = m_doc ? m_doc->GetDsoHost().Channel(i)->m_nRowHeight : kDefaultHeight;
            else
                m_heights[size_t(i)] = h;
        }
        ShowHeights();
        m_height[size_t(lastBad)]->setFocus();
        m_height[size_t(lastBad)]->selectAll();
        return;
    }
    if (m_doc)
        m_doc->SetDsoMaster(m_scope->isChecked() ? kDsoMasterScope : kDsoMasterAnalyzer);
    for (int i = 0; i < kChannels; ++i) {
        m_heights[size_t(i)] = heights[size_t(i)];
        m_values.channels[size_t(i)] = {m_vdiv[size_t(i)]->currentIndex(), m_color[size_t(i)]->GetColor(),
            heights[size_t(i)], m_enabled[size_t(i)]->isChecked()};
    }
    m_values.onlyDso = m_onlyDso->isChecked();
    QDialog::accept();
}

// Resets the controls and m_heights only; the document and m_values stay untouched until OK.
void CDsoStackedDlg::OnDefault()
{
    for (int i = 0; i < kChannels; ++i) {
        m_vdiv[size_t(i)]->setCurrentIndex(kDefaultVdivIndex);
        m_color[size_t(i)]->SetColor(kCreationColors[size_t(i)]);
        m_heights[size_t(i)] = kDefaultHeight;
        m_enabled[size_t(i)]->setChecked(true);
    }
    m_onlyDso->setChecked(false);
    m_analyzer->setChecked(true);
    m_settings->setEnabled(Host() && Host()->IsBound());
    ShowHeights();
}

void CDsoStackedDlg::OnDsoSettings()
{
    decoding::CDsoModuleHost* host = Host();
    // The order matters: the function table is read only once the host is known to be bound, and
    // the module may leave this entry null.
    if (!host || !host->IsBound() || !host->GetFunctionTable()->ShowDsoSettings)
        return;
    const int language = InterfaceLanguage();
    // The zeroed buffer and the size less one guarantee a terminator; a caption beyond 255
    // characters is cut.
    char caption[256] = {};
    std::strncpy(caption, plat::kMessageBoxCaption, sizeof caption - 1);
    host->GetFunctionTable()->ShowDsoSettings(0, language, caption);
}

void CDsoStackedDlg::OnHelp()
{
    // Only English has its own page; each other language shares the second topic.
    OpenHelpTopic("Velmora.chm", InterfaceLanguage() == kEnglish ? kHelpTopicEnglish : kHelpTopicOther);
}

} // namespace velmora
