/*
 * Lets the user set one colour rule for the bus of the selected row. Initialise takes the bus's
 * width and the document's number format once, and field lengths, default texts and checks follow
 * from them. Outside signed mode a wrong character is refused while typing; in signed mode the
 * texts are checked at OK. accept turns the texts into numbers, refuses a range whose minimum lies
 * above its maximum and stores the rule for the caller to fetch.
 */
#include "bus_data_color_dlg.h"
#include "platform/number_typing.h"
#include "modal_run.h"

#include "bus_color_rule.h"
#include "color_button.h"
#include "decoding_strings.h"
#include "help_open.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Room for a sign and ten digits, as in -2147483648.
constexpr int kSignedLimit = 11;

void Warn(unsigned id)
{
    plat::MessageBox(plat::LoadString(id), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}
}  // namespace

CViewItem* BusRowOf(CVelmoraDoc& doc, CViewItem* row)
{
    if (!row)
        return nullptr;
    if (row->IsBus())
        return row;
    if (row->GetBusId() == -1)
        return nullptr;
    // A row inside a bus names it by id alone, so the bus row has to be searched for; an id
    // without a bus row gives null.
    for (int i = 0; i < doc.GetViewItemCount(); ++i)
        if (CViewItem* r = doc.GetViewItem(i); r && r->IsBus() && r->GetId() == row->GetBusId())
            return r;
    return nullptr;
}

CBusDataColorDlg::CBusDataColorDlg(QWidget* parent) : QDialog(parent)
{
    RegisterDecodingStrings();
    setWindowTitle(QStringLiteral("Bus Data Color"));
    auto* grid = new QGridLayout;
    m_name = new QLabel(QStringLiteral("Static"), this);
    m_name->setObjectName(QString::number(kIdBusName));
    m_condition = new QComboBox(this);
    m_condition->setObjectName(QString::number(kIdCondition));
    m_min = new QLineEdit(this);
    m_min->setObjectName(QString::number(kIdMinimum));
    m_max = new QLineEdit(this);
    m_max->setObjectName(QString::number(kIdMaximum));
    // Whole values (signed decimal or hexadecimal).
    plat::FollowNumberRule(m_min, plat::NumberKind::Whole);
    plat::FollowNumberRule(m_max, plat::NumberKind::Whole);
    m_color = new CColorButton(this);
    m_color->setObjectName(QString::number(kIdColor));
    m_color->setFixedSize(80, 22);
    grid->addWidget(new QLabel(QStringLiteral("Bus Name:"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data Condition:"), this), 1, 0);
    grid->addWidget(m_condition, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data Min:"), this), 2, 0);
    grid->addWidget(m_min, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data Max:"), this), 3, 0);
    grid->addWidget(m_max, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Select Color:"), this), 4, 0);
    grid->addWidget(m_color, 4, 1);
    auto* buttons = new QVBoxLayout;
    auto add = [this, buttons](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::number(id));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = add(1, "OK");
    ok->setDefault(true);
    QPushButton* cancel = add(2, "Cancel");
    QPushButton* def = add(kIdDefault, "Default");
    QPushButton* help = add(kIdHelp, "Help");
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CBusDataColorDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CBusDataColorDlg::reject);
    connect(def, &QPushButton::clicked, this, &CBusDataColorDlg::OnDefault);
    connect(help, &QPushButton::clicked, this, [] {
        const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
        OpenHelpTopic("Velmora.chm", english ? "::/Main.htm" : "::/Reference/Dialog/GeneralBus.htm");
    });
    connect(m_condition, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CBusDataColorDlg::OnConditionChanged);
    // textEdited fires for typing but not for setText, so the texts that OnDefault and OnEdited
    // put in do not come back here.
    connect(m_min, &QLineEdit::textEdited, this, [this] { OnEdited(true); });
    connect(m_max, &QLineEdit::textEdited, this, [this] { OnEdited(false); });
}

void CBusDataColorDlg::showEvent(QShowEvent* e)
{
    Initialise();
    QDialog::showEvent(e);
}

void CBusDataColorDlg::Initialise()
{
    if (m_initialised)
        return;
    // Set before the checks below, so a call without a document or bus is not repeated later:
    // SetDocument has to come first.
    m_initialised = true;
    if (!m_doc)
        return;
    CViewItem* row = m_doc->GetSelectedViewItem();
    CViewItem* busRow = BusRowOf(*m_doc, row);
    if (!busRow || !m_doc->GetBusById(busRow->GetId()))
        return;
    m_filled = true;
    // The ids have to run in the order of BusColorCondition, because the combo index is used as
    // the condition.
    for (unsigned id = kIdsConditionEqual; id <= kIdsConditionNotInRange; ++id)
        m_condition->addItem(QString::fromStdString(plat::LoadString(id)));
    m_name->setText(QString::fromStdString(plat::AnsiForDisplay(busRow->GetName())));
    m_bits = m_doc->GetChildChannelCount(busRow);
    m_format = ColorRuleFormat(m_doc->GetValueFormat());
    // Format 5 is no rule format, so m_format falls back to hexadecimal while m_signed switches
    // checks and reading to signed decimals. A single bit leaves no room for a sign.
    m_signed = m_doc->GetValueFormat() == 5 && m_bits > 1;
    const int w = ColorRuleDigits(m_format, m_bits);
    m_min->setMaxLength(m_signed ? kSignedLimit : (m_format == kColorAscii ? 1 : w));
    m_max->setMaxLength(m_signed ? kSignedLimit : (m_format == kColorAscii ? 1 : w));
    OnDefault();
    m_min->setText(QString::fromStdString(MinimumResetText(m_format, m_bits)));
    OnDefault();
}

// The maximum's text comes from m_format and m_bits, so both have to be set first. Equal compares
// with one value, hence the maximum is filled in but disabled.
void CBusDataColorDlg::OnDefault()
{
    m_condition->setCurrentIndex(kColorEqual);
    m_max->setText(QString::fromStdString(FullScaleText(m_format, m_bits)));
    m_min->setText(QStringLiteral("0"));
    m_color->SetColor(kDefaultRuleColor);
    m_min->setEnabled(true);
    m_max->setEnabled(false);
    m_color->Redraw();
}

bool CBusDataColorDlg::IsRange() const
{
    const int c = m_condition->currentIndex();
    return c == kColorInRange || c == kColorNotInRange;
}

void CBusDataColorDlg::OnConditionChanged(int)
{
    m_max->setEnabled(IsRange());
}

void CBusDataColorDlg::OnEdited(bool minimum)
{
    // A signed number passes through states that are not yet valid, such as a lone "-", so its
    // check waits for accept.
    if (m_signed)
        return;
    QLineEdit* edit = minimum ? m_min : m_max;
    // Upper case for the check only; the field keeps what was typed.
    const std::string text = edit->text().toUpper().toStdString();
    if (PassesCharacterCheck(m_format, text, minimum))
        return;
    Warn(kIdsVoidCharacter);
    if (minimum) {
        m_min->setText(QString::fromStdString(MinimumResetText(m_format, m_bits)));
    } else {
        // A refused maximum resets both ends, while a refused minimum leaves the maximum alone.
        m_max->setText(QString::fromStdString(FullScaleText(m_format, m_bits)));
        m_min->setText(QStringLiteral("0"));
    }
    edit->setFocus();
    edit->selectAll();
}

void CBusDataColorDlg::accept()
{
    const std::string minText = m_min->text().toStdString();
    const std::string maxText = m_max->text().toStdString();
    const bool range = IsRange();
    if (m_signed) {
        if (!IsSignedDecimalText(minText) || (range && !IsSignedDecimalText(maxText))) {
            Warn(kIdsInputError);
            return;
        }
        // stoll cannot overflow here: the texts passed the digit check and hold at most 11
        // characters.
        if (range && std::stoll(minText) > std::stoll(maxText)) {
            Warn(kIdsLeastAboveMax);
            return;
        }
    }
    CBusColorRule rule;
    // An unfilled combo box has index -1, which becomes the equal condition.
    rule.condition = m_condition->currentIndex() < 0 ? 0 : m_condition->currentIndex();
    rule.color = m_color->GetColor();
    if (m_signed) {
        rule.minimum = std::stoll(minText);
        // Outside a range the maximum is disabled and was not checked, so it is not parsed.
        rule.maximum = range ? std::stoll(maxText) : 0;
    } else {
        rule.minimum = ReadRuleValue(m_format, minText, m_bits).value;
        rule.maximum = ReadRuleValue(m_format, maxText, m_bits).value;
    }
    // Signed ranges were compared above, so this catches the other formats. The minimum goes back
    // to zeros and gets the focus, and the dialog stays open.
    if (range && rule.minimum > rule.maximum) {
        plat::MessageBox(plat::LoadString(kIdsLeastAboveMax), plat::kMessageBoxCaption, plat::MB_OK);
        m_min->setText(QString::fromStdString(std::string(static_cast<size_t>(ColorRuleDigits(m_format, m_bits)), '0')));
        m_min->setFocus();
        m_min->selectAll();
        return;
    }
    // Stored after the last check, so a refused OK leaves the earlier result in place.
    m_result = rule;
    QDialog::accept();
}

bool RunBusDataColorDialog(CVelmoraDoc& doc, CBusColorRule& rule)
{
    CBusDataColorDlg dlg;
    dlg.SetDocument(&doc);
    // Filled before the dialog is shown; the call from showEvent then returns at once.
    dlg.Initialise();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    rule = dlg.Result();
    return true;
}

}  // namespace velmora
