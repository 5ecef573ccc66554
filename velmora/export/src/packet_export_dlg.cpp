/*
 * Asks the user what to export from the packet list and where to, and installs that dialog, the
 * export thread and the file opener. The caller sets range, columns and the like first; the first
 * show or Run then fills the controls from those fields and the profile. After that the signals of
 * the controls write the user's choices back to the fields, which the caller reads once the dialog
 * is accepted. Saving passes through the checks of range and packets per file, and a refused value
 * keeps the dialog open. A finished export comes back through the open hook, which shows the file
 * with the installed opener or the desktop.
 */
#include "platform/number_typing.h"
#include "packet_export_dlg.h"
#include "export_dialog_parts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QDesktopServices>
#include <QUrl>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdlib>

#include "capture_host.h"
#include "modal_run.h"
#include "platform/ui_call.h"
#include "packet_export_thread.h"
#include "platform/dialog_folders.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr const char* kSection = "PacketExoprt";  // so spelled in the profile
// The index is the range mode: OnRangeChanged stores 0, 1 or 2 for the side whose list was
// changed.
constexpr const char* kRangeTexts[3] = {"First Packet", "Final Packet", "User Defined"};
// Same order as the five column flags: box i of the option dialog stands for flag i.
constexpr const char* kColumnTexts[5] = {"Packet#", "Name", "TimeStamp", "Length", "DESCRIBE"};

enum : unsigned {
    IDS_DATA_ERROR = 65000,   // "The data you input is error!"
    IDS_OVER_RANGE = 61676,   // "The input value is over the range!"
    IDS_VALUE_EMPTY = 65080,  // "The value cannot be empty!"
};
const plat::StringEntry kDialogStrings[] = {
    {IDS_DATA_ERROR, "The data you input is error!", nullptr, nullptr},
    {IDS_OVER_RANGE, "The input value is over the range!", nullptr, nullptr},
    {IDS_VALUE_EMPTY, "The value cannot be empty!", nullptr, nullptr},
};

QString Tr(const char* text)
{
    return ExportTr(text);
}

void Name(QWidget* w, int id)
{
    NameExportControl(w, id);
}

int ProfileInt(const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(kSection, key, def);
}

}  // namespace

// ---------------------------------------------------------------- "Option"

CPacketOptionDlg::CPacketOptionDlg(const uint8_t columns[5], QWidget* parent) : QDialog(parent)
{
    // The caller's flags are only read here; changes stay in the boxes until GetColumns is called,
    // so a cancelled dialog alters nothing. The widgets belong to the dialog through their Qt
    // parent.
    setWindowTitle(Tr("Option"));
    auto* top = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        m_boxes[i] = new QCheckBox(Tr(kColumnTexts[i]), this);
        m_boxes[i]->setChecked(columns[i] != 0);
        top->addWidget(m_boxes[i]);
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Tr("OK"), this);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPacketOptionDlg::GetColumns(uint8_t columns[5]) const
{
    for (int i = 0; i < 5; ++i)
        columns[i] = m_boxes[i]->isChecked() ? 1 : 0;
}

// ---------------------------------------------------------------- "Export Packet List"

QString CPacketExportDlg::TitleForLanguage(int language)
{
    return ExportTitleForLanguage(language, "封包列表导出", "封包列表匯出", "Export Packet List");
}

CPacketExportDlg::CPacketExportDlg(const PacketExportDialogSetup& setup, QWidget* parent) : QDialog(parent)
{
    // The static's initialiser runs once, at the first dialog, so the refusal texts are in the
    // table before any check can load them.
    static const bool registered = (plat::RegisterStrings(kDialogStrings), true);
    (void)registered;
    // Without a stored language the value is 0, which lets the system locale decide. An empty
    // result leaves the window title unset.
    const QString title =
        TitleForLanguage(plat::CProfile::Default()->GetInt("Languages", "Language", 0));
    if (!title.isEmpty())
        setWindowTitle(title);
    auto* top = new QVBoxLayout(this);

    // The file: name and type, with a chooser.
    auto* file = new QGridLayout;
    // A suggested name alone goes into the folder this kind of file was last exported to.
    m_fileName = new QLineEdit(QString::fromStdString(plat::DialogStartPath(kPacketExportFolderKind, setup.fileName)), this);
    Name(m_fileName, kIdFileName);
    m_filter = new QComboBox(this);
    Name(m_filter, kIdFilter);
    // The filter text is a row of pairs, label then pattern. "Text|*.txt|CSV|*.csv|" splits into
    // four parts and gives two entries, with the pattern as item data; the closing bar adds no
    // empty part, and a last label without a pattern is left out by the i + 1 test.
    const QStringList parts = QString::fromStdString(setup.filter).split('|', Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < parts.size(); i += 2)
        m_filter->addItem(parts[i], parts[i + 1]);
    m_filter->setCurrentIndex(std::max(0, m_filter->count() - 1));  // the default extension "*.csv"
    auto* browse = new QPushButton(Tr("Browse..."), this);
    file->addWidget(new QLabel(Tr("File name:"), this), 0, 0);
    file->addWidget(m_fileName, 0, 1);
    file->addWidget(browse, 0, 2);
    file->addWidget(new QLabel(Tr("Save as type:"), this), 1, 0);
    file->addWidget(m_filter, 1, 1);
    top->addLayout(file);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The chooser opens at the full path of the name typed so far, so a bare name leads to the
        // export folder as it does when saving.
        QFileDialog chooser(this, windowTitle(), QString::fromStdString(GetPathName()));
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        if (m_fileName->text().isEmpty())
            chooser.setDirectory(QString::fromStdString(plat::DialogStartFolder(kPacketExportFolderKind)));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setOption(QFileDialog::DontConfirmOverwrite);  // the packet list asks
        chooser.setNameFilters({m_filter->itemText(0), m_filter->itemText(1)});
        chooser.selectNameFilter(m_filter->currentText());
        if (RunModal(chooser) == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
            m_fileName->setText(chooser.selectedFiles().first());
            // findText gives -1 for a type that is not in the list; the first entry is then taken.
            m_filter->setCurrentIndex(std::max(0, m_filter->findText(chooser.selectedNameFilter())));
        }
    });

    auto* options = new QGridLayout;
    auto* header = new QGroupBox(Tr("Bus Output Parameter"), this);
    auto* headerLayout = new QHBoxLayout(header);
    m_yes = new QRadioButton(Tr("Yes"), header);
    m_no = new QRadioButton(Tr("No"), header);
    Name(m_yes, kIdYes);
    Name(m_no, kIdNo);
    headerLayout->addWidget(m_yes);
    headerLayout->addWidget(m_no);
    options->addWidget(header, 0, 0);
    // clicked comes from the user and not from setChecked, so ticking Yes in OnInitDialog does not
    // write the field.
    connect(m_yes, &QRadioButton::clicked, this, [this] { m_nWriteHeader = 1; });
    connect(m_no, &QRadioButton::clicked, this, [this] { m_nWriteHeader = 0; });

    auto* format = new QGroupBox(Tr("Data Format"), this);
    auto* formatLayout = new QHBoxLayout(format);
    m_format = new QComboBox(format);
    Name(m_format, kIdFormat);
    formatLayout->addWidget(m_format);
    options->addWidget(format, 0, 1);

    auto* layout = new QGroupBox(Tr("Export Format"), this);
    auto* layoutLayout = new QHBoxLayout(layout);
    m_layout = new QComboBox(layout);
    m_option = new QPushButton(Tr("Option..."), layout);
    Name(m_layout, kIdLayout);
    Name(m_option, kIdOption);
    layoutLayout->addWidget(m_layout);
    layoutLayout->addWidget(m_option);
    options->addWidget(layout, 1, 0, 1, 2);

    const ExportRangeControls rangeControls = BuildExportRangeGroup(this, kIdFrom, kIdTo, kIdFromEdit, kIdToEdit);
    auto* range = rangeControls.group;
    m_from = rangeControls.from;
    m_to = rangeControls.to;
    m_fromEdit = rangeControls.fromEdit;
    // Packet numbers.
    plat::FollowNumberRule(rangeControls.fromEdit, plat::NumberKind::Whole);
    // The rule steers typing only; Validate still checks the digits and the range when the user
    // saves.
    plat::FollowNumberRule(rangeControls.toEdit, plat::NumberKind::Whole);
    m_toEdit = rangeControls.toEdit;
    options->addWidget(range, 2, 0, 1, 2);

    auto* perFileLabel =
        new QLabel(Tr("The allowable max number of packets of  each exported file (100 ~  5000)"), this);
    m_perFile = new QLineEdit(this);
    plat::FollowNumberRule(m_perFile, plat::NumberKind::Whole);  // a count
    Name(m_perFile, kIdPerFile);
    options->addWidget(perFileLabel, 3, 0);
    options->addWidget(m_perFile, 3, 1);
    m_autoOpen = new QCheckBox(Tr("Pop up an export file automatically"), this);
    Name(m_autoOpen, kIdAutoOpen);
    options->addWidget(m_autoOpen, 4, 0, 1, 2);
    top->addLayout(options);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Tr("Save"), this);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    // Named by the same pattern as the numbered controls, so Control(1) finds Save and Control(2)
    // finds Cancel.
    ok->setObjectName("Ctrl1");
    cancel->setObjectName("Ctrl2");
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    // Leads to this class's accept, which may refuse; the dialog closes only when the checks pass.
    connect(ok, &QPushButton::clicked, this, &CPacketExportDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPacketExportDlg::reject);

    // The field counts from 1 and the list from 0: choosing row 3, "Hexadecimal", stores 4.
    // OnInitDialog takes the 1 off again.
    connect(m_format, &QComboBox::activated, this, [this](int i) { m_nFormat = i + 1; });
    connect(m_from, &QComboBox::activated, this, [this] { OnFromChanged(); });
    connect(m_to, &QComboBox::activated, this, [this] { OnToChanged(); });
    // textEdited reports typing but not setText, so code that fills the edit must copy the text to
    // the field itself, as OnRangeChanged does.
    connect(m_fromEdit, &QLineEdit::textEdited, this, [this](const QString& t) { m_strFrom = t.toStdString(); });
    connect(m_toEdit, &QLineEdit::textEdited, this, [this](const QString& t) { m_strTo = t.toStdString(); });
    connect(m_option, &QPushButton::clicked, this, [this] { OnOption(); });
    // Row 0 is the report form, which has no column choice, so its option button is off; row 1 is
    // the pure data form with the columns of m_columns.
    connect(m_layout, &QComboBox::activated, this, [this](int i) {
        m_nLayout = i != 0 ? 1 : 0;
        m_option->setEnabled(m_nLayout != 0);
    });
    // toggled, unlike clicked, also fires for setChecked, so the field follows a change made by
    // code too.
    connect(m_autoOpen, &QCheckBox::toggled, this, [this](bool on) { m_bAutoOpen = on; });
}

QWidget* CPacketExportDlg::Control(int id) const
{
    // Looks through all descendants, since many controls sit inside group boxes. The result is
    // null for an id that names no widget.
    return findChild<QWidget*>(QString("Ctrl%1").arg(id));
}

void CPacketExportDlg::SetRange(int mode, int end)
{
    // A non-zero mode gives the range 1 to end, zero gives 0 to 0 for an empty list: SetRange(1,
    // 250) stores 1 and 250. Call it before the dialog is first shown, because OnInitDialog copies
    // both numbers into the edits.
    m_nFirstPacket = mode != 0 ? 1 : 0;
    m_nLastPacket = mode != 0 ? end : 0;
}

void CPacketExportDlg::SetColumns(const uint8_t columns[5], bool custom)
{
    // The custom flag is kept as the layout, 1 for pure data. Call this before the first show too,
    // or the layout list will not display the choice.
    std::copy(columns, columns + 5, m_columns);
    m_nLayout = custom ? 1 : 0;
}

void CPacketExportDlg::GetColumns(uint8_t columns[5], bool& custom) const
{
    std::copy(m_columns, m_columns + 5, columns);
    custom = m_nLayout != 0;
}

std::string CPacketExportDlg::GetPathName() const
{
    // A typed name alone is a file in the export folder, not in the working folder.
    const std::string text = m_fileName->text().toStdString();
    // A relative name, with or without subfolders, is joined to the export folder, and an absolute
    // one comes back as typed. An empty name stays empty rather than turning into the folder
    // itself. No extension is added here.
    return QFileInfo(m_fileName->text()).isRelative() && !text.empty()
               ? (QDir(QString::fromStdString(plat::DialogStartFolder(kPacketExportFolderKind))).filePath(m_fileName->text()))
                     .toStdString()
               : text;
}

int CPacketExportDlg::GetFilterIndex() const
{
    // An empty list has index -1, which is reported as 0.
    return std::max(0, m_filter->currentIndex());
}

void CPacketExportDlg::showEvent(QShowEvent* event)
{
    // Covers a dialog shown without Run. The flag makes the filling happen once, so showing the
    // dialog again keeps what the user entered.
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CPacketExportDlg::Run()
{
    // Filled before the modal loop starts; the show event then finds the flag set and leaves the
    // controls alone.
    if (!m_bInitialised)
        OnInitDialog();
    return RunModal(*this) == QDialog::Accepted;
}

void CPacketExportDlg::OnInitDialog()
{
    // The filling takes the fields as the caller left them, so setters must run before it. It also
    // empties each list first, which keeps the entries from doubling.
    m_bInitialised = true;
    m_from->clear();
    m_to->clear();
    for (const char* t : kRangeTexts) {
        m_from->addItem(Tr(t));
        m_to->addItem(Tr(t));
    }
    // The default range is the whole list, from the first packet to the final one, with both edits
    // locked.
    m_from->setCurrentIndex(0);
    m_to->setCurrentIndex(1);
    m_format->clear();
    for (const char* t : kExportFormatTexts)
        m_format->addItem(Tr(t));
    // Back from the field's count from 1 to the row: 4 selects row 3. The clamp keeps an unset or
    // too large value inside the seven formats.
    m_format->setCurrentIndex(std::clamp(m_nFormat - 1, 0, 6));
    m_layout->clear();
    m_layout->addItem(Tr("Report Form"));
    m_layout->addItem(Tr("Pure Data Form"));
    m_layout->setCurrentIndex(m_nLayout != 0 ? 1 : 0);
    m_option->setEnabled(m_nLayout != 0);
    m_yes->setChecked(true);
    m_fromEdit->setEnabled(false);
    m_fromEdit->setText(QString::number(m_nFirstPacket));
    m_toEdit->setEnabled(false);
    m_toEdit->setText(QString::number(m_nLastPacket));
    // Without a stored choice the file is opened after the export.
    m_bAutoOpen = ProfileInt("AUTO", 1) != 0;
    m_autoOpen->setChecked(m_bAutoOpen);
    m_nPacketsPerFile = ProfileInt("Max", kMaxPerFile);
    // The profile can hold any number; one outside the limits is replaced by the maximum, not by
    // the nearest limit.
    if (m_nPacketsPerFile < kMinPerFile || m_nPacketsPerFile > kMaxPerFile)
        m_nPacketsPerFile = kMaxPerFile;
    m_perFile->setText(QString::number(m_nPacketsPerFile));
}

void CPacketExportDlg::OnRangeChanged(QComboBox* combo, QLineEdit* edit, std::string& text, int& mode)
{
    // Serves both sides, so either list can pick either end: "Final Packet" under From puts the
    // last number there. "User Defined" unlocks the edit and keeps the number it shows as a
    // starting point.
    switch (combo->currentIndex()) {
    case 2:
        edit->setEnabled(true);
        mode = 2;
        break;
    case 1:
        edit->setEnabled(false);
        edit->setText(QString::number(m_nLastPacket));
        mode = 1;
        break;
    default:
        edit->setEnabled(false);
        edit->setText(QString::number(m_nFirstPacket));
        mode = 0;
        break;
    }
    // Needed because setText sends no textEdited. It also gives the field a value when "User
    // Defined" is chosen and nothing is typed afterwards.
    text = edit->text().toStdString();
}

void CPacketExportDlg::OnFromChanged()
{
    OnRangeChanged(m_from, m_fromEdit, m_strFrom, m_nFromMode);
}

void CPacketExportDlg::OnToChanged()
{
    OnRangeChanged(m_to, m_toEdit, m_strTo, m_nToMode);
}

void CPacketExportDlg::OnOption()
{
    // The dialog works on a copy of the flags in its boxes; m_columns changes only when it is
    // accepted.
    CPacketOptionDlg dlg(m_columns, this);
    if (RunModal(dlg) == QDialog::Accepted)
        dlg.GetColumns(m_columns);
}

void CPacketExportDlg::Refuse(QLineEdit* edit, const std::string& message)
{
    // The message is modal, so focus is set after it closes; with the text selected, the next key
    // replaces the refused value.
    plat::MessageBox(message, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
    edit->setFocus();
    edit->selectAll();
}

bool CPacketExportDlg::Validate(QLineEdit* edit, const std::string& text)
{
    // Any other character, a sign or a space included, gets the data error before the range is
    // looked at, so "-1" is bad data and not out of range.
    for (char c : text)
        if (c < '0' || c > '9') {
            Refuse(edit, plat::LoadString(IDS_DATA_ERROR));
            return false;
        }
    // The digits read without overflow: a number beyond any packet count is just too large.
    errno = 0;
    // On overflow strtoull reports ERANGE through errno, which is why errno is cleared first. An
    // empty text counts as 0.
    const unsigned long long v = text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
    const bool tooLarge = errno == ERANGE || v > static_cast<unsigned long long>(INT32_MAX);
    // With packets the number must lie in 1 to the count: for 250 packets "250" passes, "0" and
    // "251" are refused. Without packets only 0 passes, which an empty text meets as well.
    const bool ok = m_nPacketCount > 0 ? !tooLarge && v >= 1 && v <= static_cast<unsigned long long>(m_nPacketCount)
                                       : !tooLarge && v == 0;
    if (!ok) {
        Refuse(edit, plat::LoadString(IDS_OVER_RANGE));
        return false;
    }
    return true;
}

bool CPacketExportDlg::ValidateFrom()
{
    return Validate(m_fromEdit, m_strFrom);
}

bool CPacketExportDlg::ValidateTo()
{
    return Validate(m_toEdit, m_strTo);
}

bool CPacketExportDlg::OnFileNameOK()
{
    // Only a "User Defined" side is checked, as the other two choices carry the dialog's own
    // numbers. The first refusal ends the checks, so the user sees one message at a time.
    if (m_from->currentIndex() == 2 && !ValidateFrom())
        return false;
    if (m_to->currentIndex() == 2 && !ValidateTo())
        return false;
    const std::string text = m_perFile->text().toStdString();
    if (text.empty()) {
        Refuse(m_perFile, plat::LoadString(IDS_VALUE_EMPTY));
        return false;
    }
    errno = 0;
    // Read as a wide number and compared with the limits before it is narrowed to int below, so a
    // huge entry cannot wrap into the range.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || n < kMinPerFile || n > kMaxPerFile) {
        Refuse(m_perFile, plat::LoadString(IDS_OVER_RANGE) + " " + std::to_string(kMinPerFile) + " ~ " +
                              std::to_string(kMaxPerFile));
        return false;
    }
    // Stored only after every check has passed; a refused entry leaves the last good number, which
    // done writes to the profile.
    m_nPacketsPerFile = static_cast<int>(n);
    return true;
}

void CPacketExportDlg::accept()
{
    // An empty name gets no message, only the focus, and the dialog stays open.
    if (m_fileName->text().isEmpty()) {
        m_fileName->setFocus();
        return;
    }
    if (OnFileNameOK()) {
        // Remembered only when the export goes ahead. GetPathName has made a bare name absolute by
        // now, so there is a folder to remember. QDialog::accept then ends in done.
        plat::RememberDialogFolder(kPacketExportFolderKind, GetPathName());
        QDialog::accept();
    }
}

void CPacketExportDlg::done(int result)
{
    // Qt comes here for accept and for reject, so the auto-open choice is kept even after Cancel.
    // The packets per file are the last accepted number; one typed and then cancelled is not
    // saved.
    plat::CProfile::Default()->WriteInt(kSection, "AUTO", m_bAutoOpen ? 1 : 0);
    plat::CProfile::Default()->WriteInt(kSection, "Max", m_nPacketsPerFile);
    QDialog::done(result);
}

void InstallPacketExportDialog()
{
    // Takes the present factory and changes only its dialog entry, so whatever else is installed
    // in it stays.
    PacketExportFactory f = GetPacketExportFactory();
    f.dialog = [](const PacketExportDialogSetup& setup) { return std::make_unique<CPacketExportDlg>(setup); };
    SetPacketExportFactory(std::move(f));
}

namespace {

ExportFileOpener& InstalledFileOpener()
{
    // Made on first use, so it exists no matter how early an opener is installed. It is handed out
    // by reference for SetExportFileOpener to swap.
    static ExportFileOpener opener;
    return opener;
}

// Opens an exported file on the desktop; says so when nothing could.
void OpenExportedFile(const std::string& path)
{
    // An empty opener means the desktop's own handler for the file.
    const ExportFileOpener& opener = InstalledFileOpener();
    const bool opened =
        opener ? opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (!opened)
        plat::MessageBox(kExportViewerMissingText + path, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

ExportFileOpener SetExportFileOpener(ExportFileOpener opener)
{
    // The swap leaves the earlier opener in the parameter, so the caller can put it back later;
    // passing an empty one returns to the desktop.
    std::swap(InstalledFileOpener(), opener);
    return opener;
}

void InstallPacketExport()
{
    InstallPacketExportDialog();
    InstallPacketExportThread();
    PacketExportHooks hooks;
    // The export road calls this hook on its own thread with the first part's path, and message
    // boxes and desktop calls belong to the UI, hence the post. The path is captured by value
    // because the string passed in may be gone when the call runs. The write and finished hooks
    // are not set here: the part file then uses fwrite, and the road skips the finished call.
    hooks.open = [](const std::string& path) {
        plat::UiCall::Post([path] { OpenExportedFile(path); });
    };
    SetPacketExportHooks(std::move(hooks));
}

}  // namespace velmora
