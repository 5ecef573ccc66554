// "Select Channel": the check list that chooses the navigator's rows.
#include "navigator_dlg.h"

#include "platform/message_box.h"
#include "platform/string_table.h"
#include "velmora_doc.h"
#include "view_item.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr const char* kChooserWarning = " Please select 1~4 channels.";
}

CSelectChannelDlg::CSelectChannelDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectChannel");
    setWindowTitle(QString::fromStdString(plat::TranslateText("Select Channel")));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName("ChannelList");
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CSelectChannelDlg::SetDocument(CVelmoraDoc* doc)
{
    // A null document is refused and the one set earlier stays in place.
    if (!doc)
        return false;
    m_doc = doc;
    return true;
}

// Fills the list and m_rows in one pass, so list item i and m_rows[i] stand for the same row; OnOK
// writes the checks back by that index. Both are cleared first, so a second call does not double
// the entries. Without a document the list stays empty.
bool CSelectChannelDlg::OnInitDialog()
{
    m_list->clear();
    m_rows.clear();
    if (!m_doc)
        return true;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        CViewItem* row = m_doc->GetViewItem(i);
        auto* item = new QListWidgetItem(QString::fromStdString(NavChooserText(*m_doc, *row)), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row->IsInNavigator() ? Qt::Checked : Qt::Unchecked);
        m_rows.push_back(row);
    }
    return true;
}

// Collects all check marks before touching a row, so a count that NavChooserCheckCount refuses
// leaves the rows as they were and the dialog open with its warning.
bool CSelectChannelDlg::OnOK()
{
    std::vector<bool> checks;
    for (int i = 0; i < m_list->count(); ++i)
        checks.push_back(m_list->item(i)->checkState() == Qt::Checked);
    if (!NavChooserCheckCount(checks)) {
        m_warning = plat::TranslateText(kChooserWarning);
        plat::MessageBox(m_warning, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        return false;
    }
    m_warning.clear();
    // m_rows holds plain pointers taken in OnInitDialog, so the document's rows must outlive the
    // open dialog.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->SetInNavigator(checks[i] ? 1 : 0);
    accept();
    return true;
}

}  // namespace velmora
