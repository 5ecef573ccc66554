/*
 * Builds two warning dialogs from one common layout and stores the state of their check box in the
 * profile when the user confirms. CWarningDlg shows the text it is given, while CWarningTipDlg
 * picks a string id by kind and model family and loads it from the table filled by
 * RegisterWarningStrings. The profile is written in the accept overrides only, so Cancel leaves
 * the stored values as they were. Neither dialog reads the profile.
 */
#include "warning_dialogs.h"

#include "doc_host.h"

#include "platform/profile.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr const char* kSection = "WARNING";
constexpr const char* kSilenceText = "Don't show me this warning again.";

const plat::StringEntry kWarningStrings[] = {
    {61499, "The software will activate the Double mode .\n It will close Port C, Port D, and the functions of "
            "Compression,Signal Filter Delay and Signal Filter Display Bar.", nullptr, nullptr},
    {61500, "The software will close the Double mode.\n It will activate Port C, Port D, and the functions of "
            "Compression,Signal Filter Delay and Signal Filter Display Bar.", nullptr, nullptr},
    {61501, "The software will activate the Compression mode.\n It will close Port D and the function of Signal "
            "Filter.", nullptr, nullptr},
    {61502, "The software will close the Compression mode.\n It will activate Port D and the function of Signal "
            "Filter.", nullptr, nullptr},
    {61503, "The software will activate the Double mode .\n It will close the functions of Compression,Signal "
            "Filter Delay and Signal Filter Display Bar.", nullptr, nullptr},
    {61520, "The software will close the Double mode.\n It will activate the functions of Compression,Signal "
            "Filter Delay and Signal Filter Display Bar.", nullptr, nullptr},
    {61521, "The software will activate the Compression mode.\n It will close the function of Signal Filter.",
     nullptr, nullptr},
    {61522, "The software will close the Compression mode.\n It will activate the function of Signal Filter.",
     nullptr, nullptr},
    {65085, "When selecting the \"Only display DSO\" option, the other channels will be deleted and the DSO "
            "channel can be reserved only.", nullptr, nullptr},
};

// Icon, text and box above OK and Cancel.
QLabel* BuildWarningLayout(QDialog& dlg, const QString& text, QCheckBox*& box)
{
    // Widgets are made as children of dlg, which deletes them; the returned label and the box are
    // pointers for the caller to use, not to free.
    dlg.setWindowTitle(QString::fromStdString(plat::TranslateText("Warning")));
    auto* icon = new QLabel(&dlg);
    icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* label = new QLabel(text, &dlg);
    label->setWordWrap(true);
    box = new QCheckBox(QString::fromStdString(plat::TranslateText(kSilenceText)), &dlg);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    // accept is virtual, so although the base member is named here, OK reaches the override of the
    // dialog class, which writes the profile.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(label, 1);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(top);
    layout->addWidget(box);
    layout->addWidget(buttons);
    return label;
}

bool IsSixteenChannelFamily(int family)
{
    // These families take the second half of the id table in TextIdFor, whose texts do not mention
    // Port C and Port D.
    return family == 3 || family == 4 || family == 7 || family == 8;
}

}  // namespace

void RegisterWarningStrings()
{
    // The initialiser of a local static runs once, also with several threads; the comma expression
    // only supplies a value for it.
    static const bool done = (plat::RegisterStrings(kWarningStrings), true);
    (void)done;
}

CWarningDlg::CWarningDlg(const std::string& text, QWidget* parent) : QDialog(parent)
{
    RegisterWarningStrings();
    setObjectName("WarningDlg225");
    m_text = BuildWarningLayout(*this, QString::fromStdString(text), m_box);
    m_text->setObjectName("1163");
    m_box->setObjectName("1131");
}

QString CWarningDlg::Text() const
{
    return m_text->text();
}

void CWarningDlg::accept()
{
    // Without a profile the choice is not stored, but the dialog still closes as accepted. A
    // silence key set by the caller takes precedence over the filter mode.
    if (auto profile = plat::CProfile::Default())
        profile->WriteInt(kSection,
                          !m_silenceKey.empty() ? m_silenceKey : (m_filterMode ? "MESSAGEEWFILTER" : "MESSAGEENABLE"),
                          m_box->isChecked() ? 1 : 0);
    QDialog::accept();
}

unsigned CWarningTipDlg::TextIdFor(int kind, int family)
{
    // The ids are not consecutive, so they are looked up by index: the first four are for the
    // other families, the last four for those of IsSixteenChannelFamily.
    static const unsigned ids[8] = {61499, 61500, 61501, 61502, 61503, 61520, 61521, 61522};
    if (kind == 5)
        return 65085;
    // A kind outside 1 to 5 is treated as kind 1. Kind 3 on family 7 gives index 2 + 4 = 6, which
    // is id 61521; on family 1 it gives 61501.
    int index = kind >= 1 && kind <= 4 ? kind - 1 : 0;
    if (IsSixteenChannelFamily(family))
        index += 4;
    return ids[index];
}

CWarningTipDlg::CWarningTipDlg(QWidget* parent, int /*flag*/, int kind) : QDialog(parent), m_kind(kind)
{
    // Has to come before LoadString below, which looks the text up in the table.
    RegisterWarningStrings();
    setObjectName("WarningTipDlg197");
    const unsigned id = TextIdFor(kind, CurrentIdentity().GetModelFamily());
    m_text = BuildWarningLayout(*this, QString::fromStdString(plat::LoadString(id)), m_box);
    m_text->setObjectName("1119");
    m_box->setObjectName("1120");
}

QString CWarningTipDlg::Text() const
{
    return m_text->text();
}

void CWarningTipDlg::accept()
{
    // The on and off warnings of a mode share one key, so silencing one also sets the value for
    // the other. Kind 5 gets no key here and is handled below, where an unticked box leaves the
    // stored value untouched.
    const char* key = m_kind == 1 || m_kind == 2 ? "SEL256K" : m_kind == 3 || m_kind == 4 ? "MESSAGE" : nullptr;
    if (auto profile = plat::CProfile::Default(); profile && key)
        profile->WriteInt(kSection, key, m_box->isChecked() ? 1 : 0);
    // "Only display DSO": a ticked box silences the warning under the key the caller reads.
    if (auto profile = plat::CProfile::Default(); profile && m_kind == 5 && m_box->isChecked())
        profile->WriteInt(kSection, "ONLYSHOWDSO", 0);
    QDialog::accept();
}

}  // namespace velmora
