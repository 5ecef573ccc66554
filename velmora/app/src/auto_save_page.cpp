/*
 * Edits a private copy, m_setting, of the document's auto-save record. OnInitDialog loads the copy
 * and the widgets from the record, the handlers it connects keep the copy in step with the user's
 * edits, and Apply writes the copy back. SetDocument has to come before both, since without a
 * document the page shows its own initial values and Apply does nothing. One table gives the
 * interval functions their factor, limit and range text, and the folder dialog can be replaced by
 * a callback.
 */
#include "auto_save_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <filesystem>

#include "customize_strings.h"
#include "filter_edit.h"
#include "platform/dialog_folders.h"
#include "platform/string_table.h"
#include "toolbar_edits.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr int kIntervalMaxLength = 5;

struct IntervalUnit {
    const char* text;
    int milliseconds;
    int limit;
    const char* range;
};
// The row index is the stored unit number, so reordering the rows would change the meaning of
// saved settings. The limits all come to one day: 86400 s, 1440 m and 24 hr are each 86,400,000
// ms. The limit is tested and the range text is shown, so the two have to change together.
constexpr IntervalUnit kUnits[] = {
    {"s", 1000, 86400, "1~86400"},
    {"m", 60000, 1440, "1~1440"},
    {"hr", 3600000, 24, "1~24"},
};

FolderChooser& Chooser()
{
    static FolderChooser chooser;
    return chooser;
}

template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

QString Tr(const char* english) { return QString::fromStdString(plat::TranslateText(english)); }

// An index outside 0 to 2 falls back to seconds, so the interval functions can take an unchecked
// unit without reading past the table.
const IntervalUnit& UnitOf(int unit) { return kUnits[unit >= 0 && unit < 3 ? unit : 0]; }

}  // namespace

// Swaps the new callback in and returns the one it displaced, so a caller can restore it later by
// passing it in again.
FolderChooser SetFolderChooser(FolderChooser chooser)
{
    std::swap(Chooser(), chooser);
    return chooser;
}

// The product is formed in 64 bits because five digits of hours overflow an int: 99999 hr is
// 359,996,400,000 ms, which comes back as INT32_MAX. An ordinary 5 m gives 300,000.
int IntervalMilliseconds(int number, int unit)
{
    const long long ms = static_cast<long long>(number) * UnitOf(unit).milliseconds;
    if (ms == 0)
        return 1;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

const char* IntervalRangeText(int unit) { return UnitOf(unit).range; }

bool IsIntervalInRange(int number, int unit) { return number >= 1 && number <= UnitOf(unit).limit; }

// Puts the unit's range in place of the first placeholder; a message without one is returned as it
// is.
std::string IntervalRangeMessage(int unit)
{
    std::string text = CustomizeText(kIdsNumberRange);
    const size_t at = text.find(kNumberRangePlaceholder);
    if (at != std::string::npos)
        text.replace(at, std::char_traits<char>::length(kNumberRangePlaceholder), IntervalRangeText(unit));
    return text;
}

CAoutSave::CAoutSave(QWidget* parent) : plat::CPropertyPage(Tr("Auto Save"), parent)
{
    setObjectName(QString::number(kIdd));
}

// Remembers the switch as it stands now, because Apply gives it back when the page was never
// shown. A null document is refused and leaves an earlier one in place.
bool CAoutSave::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    m_docEnabledAtOpen = doc->GetAutoSave().enabled;
    return true;
}

// The order is build, load the record, fill the widgets, connect. The handlers come last so that
// filling the fields does not run them and write back over the values just loaded.
void CAoutSave::OnInitDialog()
{
    auto* grid = new QGridLayout(this);
    m_activate = Named(new QCheckBox(Tr("Activate"), this), kIdActivate);
    grid->addWidget(m_activate, 0, 0);
    grid->addWidget(new QLabel(Tr("File Name:"), this), 1, 0);
    m_prefix = Named(new CFileNameEdit(this), kIdPrefix);
    grid->addWidget(m_prefix, 1, 1);
    grid->addWidget(new QLabel(Tr("Save Path Name:"), this), 2, 0);
    m_folder = Named(new QLineEdit(this), kIdFolder);
    m_browse = Named(new QPushButton(QStringLiteral("......"), this), kIdBrowse);
    m_browse->setAutoDefault(false);
    grid->addWidget(m_folder, 3, 0, 1, 2);
    grid->addWidget(m_browse, 3, 2);

    auto* run = new QGroupBox(Tr("Repetitive Run"), this);
    auto* runGrid = new QGridLayout(run);
    runGrid->addWidget(new QLabel(Tr("Time Interval:"), run), 0, 0, 1, 2);
    // Digits only (the file-name filter refuses none of them), at most five.
    m_interval = Named(new CCharSetEdit(QStringLiteral("0123456789"), false, kIntervalMaxLength, run), kIdInterval);
    // A typed decimal mark gets the range message OK would show.
    m_interval->SetDecimalMarkMessage([this] { return IntervalRangeMessage(m_setting.intervalUnit); });
    m_unit = Named(new QComboBox(run), kIdUnit);
    runGrid->addWidget(m_interval, 1, 0);
    runGrid->addWidget(m_unit, 1, 1);
    auto* renewal = new QGroupBox(Tr("Data Display Menu Renewal Mode"), run);
    auto* renewalLayout = new QVBoxLayout(renewal);
    m_everyRenewal = Named(new QRadioButton(Tr("Every Renewal"), renewal), kIdEveryRenewal);
    m_finalOnly = Named(new QRadioButton(Tr("Only Displays the Final File"), renewal), kIdFinalOnly);
    m_openFirst = Named(new QRadioButton(Tr("Open the first file after stopping the Run"), renewal), kIdOpenFirst);
    auto* renewalGroup = new QButtonGroup(this);
    for (QRadioButton* r : {m_everyRenewal, m_finalOnly, m_openFirst}) {
        renewalGroup->addButton(r);
        renewalLayout->addWidget(r);
    }
    // The button keeps its place in the group and its handler but is not shown, so a record
    // holding kRenewFinalOnly keeps that mode until another button is clicked.
    m_finalOnly->hide();
    m_finalOnly->setEnabled(false);
    runGrid->addWidget(renewal, 0, 2, 3, 1);
    grid->addWidget(run, 4, 0, 1, 3);
    m_default = Named(new QPushButton(Tr("Default"), this), kIdDefault);
    m_default->setAutoDefault(false);
    grid->addWidget(m_default, 5, 2);
    grid->setRowStretch(6, 1);

    // 1. and 2.: the document's record (its last path stays the page's own).
    m_nActivate = 0;
    if (m_doc) {
        const CAutoSaveSetting& r = m_doc->GetAutoSave();
        m_setting.enabled = r.enabled;
        m_setting.intervalMs = r.intervalMs;
        m_setting.intervalNumber = r.intervalNumber;
        m_setting.intervalUnit = r.intervalUnit;
        m_setting.renewalMode = r.renewalMode;
        m_setting.runKind = r.runKind;
        m_setting.passCounter = r.passCounter;
        m_setting.prefix = r.prefix;
        m_setting.folder = r.folder;
        std::error_code ec;
        // Makes just the last level of a missing folder: /a/b is created if /a exists. The error
        // code keeps a failure from throwing; Apply tests the folder again when auto-save is on.
        if (!r.folder.empty() && !std::filesystem::is_directory(r.folder, ec))
            std::filesystem::create_directory(r.folder, ec);
    }
    // 3. to 6.
    for (const IntervalUnit& u : kUnits)
        m_unit->addItem(QString::fromUtf8(u.text));
    m_interval->setText(QString::number(static_cast<unsigned>(m_setting.intervalNumber)));
    // An unknown stored unit leaves the box without a selection, while m_setting keeps the number
    // and UnitOf reads it as seconds.
    m_unit->setCurrentIndex(m_setting.intervalUnit >= 0 && m_setting.intervalUnit < 3 ? m_setting.intervalUnit : -1);
    m_prefix->setText(QString::fromStdString(m_setting.prefix));
    m_folderText = m_setting.folder;
    m_folder->setText(QString::fromStdString(m_folderText));
    m_nActivate = m_setting.enabled ? 1 : 0;
    m_activate->setChecked(m_nActivate != 0);
    switch (m_setting.renewalMode) {
    case kRenewEvery: m_everyRenewal->setChecked(true); break;
    case kRenewFinalOnly: m_finalOnly->setChecked(true); break;
    case kRenewOpenFirst: m_openFirst->setChecked(true); break;
    default: break;
    }
    EnableFields(m_nActivate != 0);
    m_interval->setMaxLength(kIntervalMaxLength);

    // The clicked signal follows a user's click, not setChecked, so code that changes the box
    // itself also has to set m_nActivate, as OnDefault does.
    connect(m_activate, &QCheckBox::clicked, this, [this](bool on) {
        m_nActivate = on ? 1 : 0;
        EnableFields(on);
    });
    connect(m_everyRenewal, &QRadioButton::clicked, this, [this] { m_setting.renewalMode = kRenewEvery; });
    connect(m_finalOnly, &QRadioButton::clicked, this, [this] { m_setting.renewalMode = kRenewFinalOnly; });
    connect(m_openFirst, &QRadioButton::clicked, this, [this] { m_setting.renewalMode = kRenewOpenFirst; });
    // An emptied field stores the default prefix while the field itself stays blank.
    connect(m_prefix, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_setting.prefix = text.isEmpty() ? std::string(kAutoSaveDefaultPrefix) : text.toStdString();
    });
    connect(m_folder, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_folderText = text.toStdString();
        m_setting.folder = m_folderText;
    });
    connect(m_interval, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_setting.intervalNumber = LeadingNumber(text.toStdString()); });
    connect(m_unit, &QComboBox::activated, this, [this](int index) { m_setting.intervalUnit = index; });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefault(); });
}

void CAoutSave::EnableFields(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(m_prefix), static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_browse),
                       static_cast<QWidget*>(m_interval), static_cast<QWidget*>(m_unit)})
        w->setEnabled(on);
    for (QRadioButton* r : {m_everyRenewal, m_finalOnly, m_openFirst})
        r->setEnabled(on);
}

// An empty result leaves the folder as it was. A replacement chooser receives m_folderText
// unchecked; the directory test applies to the Qt dialog alone.
void CAoutSave::OnBrowse()
{
    RegisterCustomizeStrings();
    const std::string title = CustomizeText(kIdsChooseRoute);
    std::string picked;
    if (Chooser())
        picked = Chooser()(this, title, m_folderText);
    else
        // An empty or unusable folder text starts the chooser in the documents folder.
        picked = QFileDialog::getExistingDirectory(
                     this, QString::fromStdString(title),
                     QString::fromStdString(QFileInfo(QString::fromStdString(m_folderText)).isDir() &&
                                                    !plat::IsProgramFolder(m_folderText)
                                                ? m_folderText
                                                : plat::DocumentsFolder()))
                     .toStdString();
    if (picked.empty())
        return;
    m_folderText = picked;
    m_folder->setText(QString::fromStdString(picked));
    m_setting.folder = picked;
}

// Changes the page, not the document: nothing reaches the record until Apply. The folder returns
// to the document's, or stays the page's own without a document. Before OnInitDialog the widgets
// are null, which the test of m_default catches.
void CAoutSave::OnDefault()
{
    if (!m_default)
        return;
    const std::string docFolder = m_doc ? m_doc->GetAutoSave().folder : m_setting.folder;
    m_activate->setChecked(false);
    m_nActivate = 0;
    m_setting.enabled = false;
    m_prefix->setText(QString::fromUtf8(kAutoSaveDefaultPrefix));
    m_prefix->setEnabled(false);
    m_folder->setText(QString::fromStdString(docFolder));
    m_folder->setEnabled(false);
    m_interval->setText(QStringLiteral("1"));
    m_interval->setEnabled(false);
    m_unit->setCurrentIndex(0);
    m_unit->setEnabled(false);
    m_everyRenewal->setChecked(true);
    m_everyRenewal->setEnabled(false);
    m_openFirst->setChecked(false);
    m_openFirst->setEnabled(false);
    m_setting.prefix = kAutoSaveDefaultPrefix;
    m_setting.folder = docFolder;
}

// With the switch off, only that switch is written and the record keeps its former interval,
// prefix and folder. With it on, the milliseconds are derived from number and unit and the folder
// is settled before the fields are copied.
void CAoutSave::Apply()
{
    if (!m_doc)
        return;
    CAutoSaveSetting& record = m_doc->GetAutoSave();
    if (!IsInitialised()) {
        // A page never shown changes nothing: the switch goes back to where it was before
        // the Auto Save command inverted it.
        record.enabled = m_docEnabledAtOpen;
        return;
    }
    m_setting.enabled = m_nActivate != 0;
    record.enabled = m_setting.enabled;
    if (!m_setting.enabled)
        return;
    m_nIntervalMs = IntervalMilliseconds(m_setting.intervalNumber, m_setting.intervalUnit);
    m_setting.intervalMs = m_nIntervalMs;
    // CreateFolderPath is tried only when the folder is not usable yet. If that fails too,
    // SetDefaults is applied to the whole setting, and enabled is set again afterwards so that the
    // user's choice stands.
    if (!CAutoSaveSetting::IsFolderUsable(m_setting.folder) && !CAutoSaveSetting::CreateFolderPath(m_setting.folder)) {
        m_setting.SetDefaults();
        m_setting.enabled = m_nActivate != 0;
    }
    record.intervalMs = m_setting.intervalMs;
    record.intervalNumber = m_setting.intervalNumber;
    record.intervalUnit = m_setting.intervalUnit;
    record.passCounter = m_setting.passCounter;
    record.runKind = m_setting.runKind;
    record.renewalMode = m_setting.renewalMode;
    record.prefix = m_setting.prefix;
    record.folder = m_setting.folder;
}

}  // namespace velmora
