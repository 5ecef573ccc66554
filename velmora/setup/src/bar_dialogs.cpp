/*
 * Builds three modal dialogs in code and runs each one through an opener at the end. An opener
 * hands the dialog its document, calls OnInitDialog to fill the widgets, runs the dialog and then
 * reads the results from the dialog's members, not from the widgets. Adding a bar or a channel
 * gives results on OK alone, while Delete changes the document at once and leaves its dialog open.
 * SetDocument must come before OnInitDialog, because the free name, the bar list and the channel
 * list are worked out from the document.
 */
#include "bar_dialogs.h"

#include "color_button.h"
#include "filter_edit.h"
#include "modal_run.h"
#include "position_edit.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include "device_identity.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "velmora_doc.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace velmora {

namespace {

const plat::StringEntry kBarDialogStrings[] = {
    {kIdsBarNameRepeat, "The Bar-name is repeat,Please reEnter the Bar-name!", nullptr, nullptr},
    {kIdsBarNameIllegal,
     "    The Bar name has the illegal character!The Bar name\n\nonly can be the  letter,the numeral and under "
     "draws a line!\n",
     nullptr, nullptr},
    {kIdsNoBarToDelete, "\nNo added bar to delete!", nullptr, nullptr},
    {kIdsInputNotEmpty, "Please input the data, and the input box can't be empty.", nullptr, nullptr},
    {kIdsKeyDigitOnly, "Please input the number from 0 to 9!", nullptr, nullptr},
};

// Called by the constructors that need these texts; the once flag keeps the table from being
// registered again when a dialog is opened a second time.
void RegisterBarDialogStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kBarDialogStrings); });
}

int Warn(unsigned id, unsigned buttons = plat::MB_OK)
{
    return plat::MessageBox(plat::LoadString(id), plat::kMessageBoxCaption, buttons | plat::MB_ICONWARNING);
}

QString Text(const char* english)
{
    return QString::fromStdString(plat::TranslateText(english));
}

std::string Std(const QLineEdit* box)
{
    return box->text().toStdString();
}

// The first name index whose shortcut id is a letter's: "C" (index 2) is id 61656.
constexpr uint32_t kLetterIdBeforeFirstIndex = 61653;
// Names "A" and "B" belong to the fixed bars: the first free name after them gets preset 0.
constexpr int kFixedLetterNames = 3;

// Families whose units have 16 channels.
bool IsSixteenChannelFamily(int family)
{
    return family == 3 || family == 4 || family == 7 || family == 8;
}

}  // namespace

// ---------------------------------------------------------------- Add Bar

CAddBarDlg::CAddBarDlg(QWidget* parent) : QDialog(parent)
{
    RegisterBarDialogStrings();
    setObjectName(QString::number(kDialogId));
    setWindowTitle(Text("Add Bar"));
    auto* group = new QGroupBox(Text("Setting"), this);
    auto* form = new QFormLayout(group);
    m_nameBox = new QLineEdit(group);
    m_nameBox->setObjectName("1015");
    m_colorButton = new CColorButton(group);
    m_colorButton->setObjectName("1087");
    m_positionBox = new CPositionEdit(group);
    m_positionBox->setObjectName("1017");
    m_keyBox = new CAlnumEdit(group);
    m_keyBox->setObjectName("1018");
    form->addRow(Text("Bar Name"), m_nameBox);
    form->addRow(Text("Bar Color"), m_colorButton);
    form->addRow(Text("Bar Pos"), m_positionBox);
    form->addRow(Text("Bar Key"), m_keyBox);
    m_ok = new QPushButton(Text("OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(Text("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CAddBarDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of the text fires this, also the setText in OnInitDialog, so a key handed in by
    // the caller goes through the same digit check as a typed one.
    connect(m_keyBox, &QLineEdit::textChanged, this, &CAddBarDlg::OnChangeBarKey);
}

// Keeps the pointer without owning it, so the document must outlive the dialog. A null document is
// stored as well and reported as false.
bool CAddBarDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return doc != nullptr;
}

std::string CAddBarDlg::NameFromIndex(int n)
{
    return CBarList::MakeBarName(n);
}

bool CAddBarDlg::HasIllegalCharacter(const std::string& name)
{
    if (name.empty())
        return true;
    // The name arrives as UTF-8, so a letter outside ASCII is several bytes, and none of them
    // falls into the ranges below.
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return true;
    }
    return false;
}

// Without a document no name counts as taken.
bool CAddBarDlg::BarNameExists(const std::string& name) const
{
    return m_doc && m_doc->GetBars().HasBarName(name);
}

void CAddBarDlg::OnInitDialog()
{
    m_nameBox->setMaxLength(kMaxNameLength);
    // Past "ZZ" no name is left to offer: the box starts empty.
    std::string name = "A";
    // k ends one past the index of the accepted name. With "A" and "B" taken, indexes 0, 1 and 2
    // are tried and the loop stops at "C" with k = 3, which gives preset 3 - 3 = 0 and id 3 +
    // 61653 = 61656.
    int k = 0;
    while (!name.empty() && BarNameExists(name))
        name = NameFromIndex(k++);
    m_strName = name;
    m_nameBox->setText(QString::fromStdString(m_strName));
    m_positionBox->setText(QString::fromStdString(m_strPosition));
    m_keyBox->setText(QString::fromStdString(m_strKey));
    m_colorButton->SetPresetColor(k - kFixedLetterNames);
    // Provisional: OnOK replaces it with the id that RegisterBarShortcut returns for the final
    // name.
    m_nCommandId = static_cast<uint32_t>(k) + kLetterIdBeforeFirstIndex;
}

void CAddBarDlg::OnChangeBarKey()
{
    const QString text = m_keyBox->text();
    m_strKey = text.toStdString();
    // An empty box is let through, so that the digit can be cleared and typed anew; OnOK refuses
    // it if it stays empty.
    if (text.isEmpty())
        return;
    if (text.size() > 1 || !IsAsciiDigit(text.at(0))) {
        Warn(kIdsKeyDigitOnly);
        // This setText fires textChanged again, so the method runs once more with "0" and stores
        // that in m_strKey. Both "12" and "x" end up as "0".
        m_keyBox->setText(QStringLiteral("0"));
    }
}

// The fields are copied first because the name checks work on m_strName, and the shortcut is
// registered last, so a refused name registers nothing. The first test looks at position and key;
// an empty name is stopped by HasIllegalCharacter at the latest.
void CAddBarDlg::OnOK()
{
    if (m_positionBox->text().isEmpty() || m_keyBox->text().isEmpty()) {
        Warn(kIdsInputNotEmpty);
        return;
    }
    m_strName = Std(m_nameBox);
    m_strPosition = Std(m_positionBox);
    m_strKey = Std(m_keyBox);
    m_crColor = m_colorButton->GetColor();
    if (BarNameExists(m_strName)) {
        // Either answer leads back to the open dialog, where the name can be changed.
        Warn(kIdsBarNameRepeat, plat::MB_OKCANCEL);
        return;
    }
    if (HasIllegalCharacter(m_strName)) {
        Warn(kIdsBarNameIllegal);
        return;
    }
    m_nCommandId = m_doc ? m_doc->RegisterBarShortcut(m_strName) : 0;
    // The class name is needed: accept() is overridden to call OnOK, so an unqualified call would
    // recurse without end.
    QDialog::accept();
}

// ---------------------------------------------------------------- Delete Bar

CDeleteBarDlg::CDeleteBarDlg(QWidget* parent) : QDialog(parent)
{
    RegisterBarDialogStrings();
    setObjectName(QString::number(kDialogId));
    setWindowTitle(Text("Delete Bar"));
    m_list = new QListWidget(this);
    m_list->setObjectName("1187");
    m_delete = new QPushButton(Text("Delete"), this);
    m_delete->setObjectName("1186");
    m_delete->setDefault(true);
    m_close = new QPushButton(Text("Close"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_delete, &QPushButton::clicked, this, &CDeleteBarDlg::OnDelete);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

bool CDeleteBarDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return doc != nullptr;
}

void CDeleteBarDlg::FillList()
{
    m_list->clear();
    if (!m_doc)
        return;
    // Held until the method returns, because the loop works with pointers into the bar list.
    const auto lock = m_doc->LockBars();
    const CBarList& bars = m_doc->GetBars();
    for (int i = CBarList::kFirstUserBar; i < bars.GetBarCount(); ++i) {
        const CBarItem* bar = bars.GetBar(i);
        if (!bar || bar->IsAutoBar())
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(bar->GetName()), m_list);
        // Automatic bars are skipped, so a row number is not a bar index and the index travels
        // with the item. If bar 5 is automatic and bar 6 is not, row 0 holds 6.
        item->setData(Qt::UserRole, i);
    }
    m_list->setCurrentRow(0);
}

void CDeleteBarDlg::OnDelete()
{
    if (m_list->count() == 0) {
        Warn(kIdsNoBarToDelete);
        return;
    }
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || !m_doc)
        return;
    m_nBarIndex = item->data(Qt::UserRole).toInt();
    m_doc->DeleteBar(m_nBarIndex);
    // A deletion can shift the bar indexes kept in the items, so the list is rebuilt before the
    // next Delete can use one.
    FillList();
}

// ---------------------------------------------------------------- Add Channel

CAddChannelDlg::CAddChannelDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(Text("Add Channel"));
    m_list = new QComboBox(this);
    m_list->setObjectName("1008");
    auto* ok = new QPushButton(Text("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Text("Channel:"), this));
    row->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CAddChannelDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CAddChannelDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return true;
}

void CAddChannelDlg::OnInitDialog()
{
    m_list->clear();
    if (!m_doc)
        return;
    const int family = CurrentIdentity().GetModelFamily();
    const CParamClass& p = m_doc->GetParam();
    const bool compression = p.GetCompression() != 0;
    const uint16_t type = p.GetCompressionType();
    for (int c = 0; c < m_doc->GetChannelCount(); ++c) {
        // The 16-channel families keep channels 0 to 15. For the others, type 1 works in groups of
        // 32: channel 23 stays, 24 to 31 are left out and 32 is listed again.
        if (IsSixteenChannelFamily(family)) {
            if (c > 15)
                continue;
        } else if (compression && type == 1 && c % 32 >= 24) {
            continue; // compression type 1 keeps channels 0..23 of each unit
        }
        // Type 2 keeps the first 16 channels of the whole numbering, not 16 of each unit.
        if (compression && type == 2 && c > 15)
            continue;
        // The channel number goes along as item data because skipped channels make row and channel
        // differ: with type 1, row 24 is channel 32.
        m_list->addItem(QString::fromStdString(DefaultRowName(c)), c);
    }
    m_list->setCurrentIndex(0);
}

void CAddChannelDlg::OnOK()
{
    // An empty combo box has the current index -1; OK then does nothing and the dialog stays open.
    if (m_list->count() == 0 || m_list->currentIndex() < 0)
        return;
    m_nChannel = m_list->currentData().toInt();
    m_strName = DefaultRowName(m_nChannel);
    m_crColor = DefaultRowColor(m_nChannel);
    QDialog::accept();
}

// ---------------------------------------------------------------- openers

bool RunAddBarDialog(CVelmoraDoc& doc, CAddBarData& data)
{
    CAddBarDlg dlg;
    dlg.SetDocument(&doc);
    // Both texts must be set before OnInitDialog, which copies them into the boxes.
    dlg.SetPositionText(data.positionText);
    dlg.SetKeyText(data.keyText);
    dlg.OnInitDialog();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    // Written after OK alone, so Cancel leaves the caller's data as it was.
    data.name = dlg.GetName();
    data.positionText = dlg.GetPositionText();
    data.keyText = dlg.GetKeyText();
    data.color = dlg.GetColor();
    data.commandId = dlg.m_nCommandId;
    return true;
}

bool RunDeleteBarDialog(CVelmoraDoc& doc)
{
    CDeleteBarDlg dlg;
    dlg.SetDocument(&doc);
    dlg.OnInitDialog();
    RunModal(dlg);
    // Close rejects the dialog even after deletions, so the modal result tells nothing. The index
    // starts at -1 and keeps the last deleted bar.
    return dlg.GetLastDeleted() >= 0;
}

bool RunAddChannelDialog(CVelmoraDoc& doc, int& channel, std::string& name, uint32_t& color)
{
    CAddChannelDlg dlg;
    dlg.SetDocument(&doc);
    dlg.OnInitDialog();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    channel = dlg.GetChannel();
    name = dlg.GetName();
    color = dlg.GetColor();
    return true;
}

}  // namespace velmora
