#include "packet_list_setting_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/number_typing.h"
#include "beep.h"
#include "color_button.h"
#include "doc_strings.h"
#include "help_open.h"
#include "modal_run.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "time_text.h"
#include "warning_dialogs.h"

namespace velmora {

namespace {

// Indexed by radix minus 1, in the same order as kRadixIds, so radix 3 is "Binary" with id 1346.
// The screen order is separate and comes from kRadixOrder.
constexpr const char* kRadixTexts[7] = {"Hexadecimal", "Decimal", "Binary", "ASCII", "Decimal(Signed)", "Gray Code",
                                        "Complement"};
// Radios in the order the group shows them: Binary, Decimal, Decimal(Signed), Hexadecimal, ASCII, Gray, Complement.
constexpr int kRadixOrder[7] = {3, 2, 5, 1, 4, 6, 7};
// Column order of the item group. The first three texts also label the check boxes, so those
// columns must stay in front.
constexpr const char* kColorTexts[5] = {"Packet", "Name", "TimeStamp", "Length", "Data"};

QString Tr(const char* text)
{
    return QString::fromStdString(plat::TranslateText(text));
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The object name made here is what Control() searches for, so the two formats must stay the same.
void Name(QWidget* w, int id)
{
    w->setObjectName(QString("Ctrl%1").arg(id));
}

}  // namespace

// Builds and connects the widgets without putting values in them. That is left to FillControls at
// the first show, which gives the caller time to pass in the settings and flags.
CPacketListSettingDlg::CPacketListSettingDlg(IPacketListSource* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    RegisterDocumentStrings();
    RegisterWarningStrings();
    setWindowTitle(Tr("Setting"));
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    auto* busGroup = new QGroupBox(Tr("Bus Select"), this);
    auto* busLayout = new QVBoxLayout(busGroup);
    m_busList = new QListWidget(busGroup);
    Name(m_busList, kIdBusList);
    busLayout->addWidget(m_busList);
    upper->addWidget(busGroup, 1);

    auto* formatGroup = new QGroupBox(Tr("Data Format"), this);
    auto* formatLayout = new QVBoxLayout(formatGroup);
    auto* radixButtons = new QButtonGroup(this);
    // r is the 1-based radix, not the screen position. The first pass has r = 3, so "Binary" is
    // stored in m_radix[2] yet stands at the top of the group.
    for (int r : kRadixOrder) {
        QRadioButton*& b = m_radix[r - 1];
        b = new QRadioButton(Tr(kRadixTexts[r - 1]), formatGroup);
        Name(b, kRadixIds[r - 1]);
        radixButtons->addButton(b);
        formatLayout->addWidget(b);
        // r is captured by value because the loop variable is gone when the click comes. The
        // clicked signal is not sent by setChecked, so filling the controls does not write back
        // into m_settings.
        connect(b, &QRadioButton::clicked, this, [this, r] { m_settings.radix = r; });
    }
    upper->addWidget(formatGroup);

    // The delimit mode is kept, but its radios stay hidden and disabled.
    auto* delimitGroup = new QGroupBox(Tr("Idel/Length"), this);
    auto* delimitLayout = new QHBoxLayout(delimitGroup);
    m_idel = new QRadioButton(Tr("Idel"), delimitGroup);
    m_lengthMode = new QRadioButton(Tr("Length"), delimitGroup);
    Name(m_idel, kIdIdel);
    Name(m_lengthMode, kIdLengthMode);
    delimitLayout->addWidget(m_idel);
    delimitLayout->addWidget(m_lengthMode);
    connect(m_idel, &QRadioButton::clicked, this, [this] { m_settings.delimitMode = 1; });
    connect(m_lengthMode, &QRadioButton::clicked, this, [this] { m_settings.delimitMode = 2; });
    delimitGroup->setEnabled(false);
    delimitGroup->hide();
    top->addWidget(delimitGroup);

    auto* lengthGroup = new QGroupBox(Tr("Bus Packet Length"), this);
    auto* lengthLayout = new QHBoxLayout(lengthGroup);
    // The number rule gets a callback instead of a fixed kind because m_nPositionMode still has
    // its initial value here. OnInitDialog reads the real mode later.
    m_length = new QLineEdit(lengthGroup);
    // A time, or a count of samples in the sample mode.
    plat::FollowNumberRule(m_length, [this] { return m_nPositionMode == 2 ? plat::NumberKind::Whole : plat::NumberKind::Decimal; });
    Name(m_length, kIdLength);
    m_min = new QLabel(Tr("Min:"), lengthGroup);
    m_max = new QLabel(Tr("Max:"), lengthGroup);
    Name(m_min, kIdMin);
    Name(m_max, kIdMax);
    lengthLayout->addWidget(m_length);
    lengthLayout->addWidget(m_min);
    lengthLayout->addWidget(m_max);
    top->addWidget(lengthGroup);

    auto* itemGroup = new QGroupBox(Tr("Packet Item"), this);
    auto* itemLayout = new QGridLayout(itemGroup);
    // Slot i means packet, name, time stamp, length and data in turn. FillControls and accept use
    // arrays in this same order, so a change here must be made there too.
    for (int i = 0; i < 5; ++i) {
        itemLayout->addWidget(new QLabel(Tr(kColorTexts[i]), itemGroup), 0, i);
        m_colors[i] = new CColorButton(itemGroup);
        Name(m_colors[i], kColorIds[i]);
        itemLayout->addWidget(m_colors[i], 1, i);
    }
    constexpr int kShowIds[3] = {kIdShowPacket, kIdShowName, kIdShowTime};
    // Three check boxes stand under the first three colour columns. Length and Data have a colour
    // but no switch.
    for (int i = 0; i < 3; ++i) {
        m_show[i] = new QCheckBox(Tr(kColorTexts[i]), itemGroup);
        Name(m_show[i], kShowIds[i]);
        itemLayout->addWidget(m_show[i], 2, i);
    }
    // The click flips the member without asking the box, so box and member must agree beforehand.
    // FillControls sees to that, and its setChecked does not send clicked.
    connect(m_show[0], &QCheckBox::clicked, this, [this] { m_bShowPacket = !m_bShowPacket; });
    connect(m_show[1], &QCheckBox::clicked, this, [this] { m_bShowName = !m_bShowName; });
    connect(m_show[2], &QCheckBox::clicked, this, [this] { m_bShowTimeStamp = !m_bShowTimeStamp; });
    top->addWidget(itemGroup);

    auto* textGroup = new QGroupBox(Tr("Text"), this);
    auto* textLayout = new QHBoxLayout(textGroup);
    m_textFixed = new QRadioButton(textGroup);
    m_textColor = new CColorButton(textGroup);
    m_textAuto = new QRadioButton(Tr("Text Color Auto"), textGroup);
    Name(m_textFixed, kIdTextFixed);
    Name(m_textColor, kIdTextColor);
    Name(m_textAuto, kIdTextAuto);
    textLayout->addWidget(m_textFixed);
    textLayout->addWidget(m_textColor);
    textLayout->addWidget(m_textAuto);
    connect(m_textFixed, &QRadioButton::clicked, this, [this] { m_settings.textColorMode = 1; });
    connect(m_textAuto, &QRadioButton::clicked, this, [this] { m_settings.textColorMode = 2; });
    top->addWidget(textGroup);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Tr("OK"), this);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    auto* help = new QPushButton(Tr("Help"), this);
    auto* def = new QPushButton(Tr("Default"), this);
    ok->setObjectName("Ctrl1");
    cancel->setObjectName("Ctrl2");
    Name(help, kIdHelp);
    Name(def, kIdDefault);
    // With auto-default off, a focused Help or Cancel button does not take over the Enter key,
    // which stays with OK as the default button.
    for (QPushButton* b : {ok, cancel, help, def}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ok->setDefault(true);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CPacketListSettingDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPacketListSettingDlg::reject);
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(def, &QPushButton::clicked, this, [this] { OnDefault(); });
}

// Stores the flags without touching the check boxes. Call it before the first show, because later
// the boxes would disagree with the members that their clicks flip.
void CPacketListSettingDlg::SetShowFlags(bool packet, bool name, bool time)
{
    m_bShowPacket = packet;
    m_bShowName = name;
    m_bShowTimeStamp = time;
}

// Searches the nested group boxes as well and gives null for an id that no control has.
QWidget* CPacketListSettingDlg::Control(int id) const
{
    return findChild<QWidget*>(QString("Ctrl%1").arg(id));
}

// Fills the controls before the window appears, once per dialog object. Hiding and showing it
// again keeps what the user has entered.
void CPacketListSettingDlg::showEvent(QShowEvent* event)
{
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

// Upper limit of the packet length in samples, or 0 without a document.
uint32_t CPacketListSettingDlg::RecordLength() const
{
    return m_doc ? m_doc->GetRecordLength() : 0;
}

std::string CPacketListSettingDlg::TimeText(double samples) const
{
    return SamplesTimeText(samples, m_doc ? m_doc->GetSamplingFrequency() : 0);
}

// The position mode is read here alone and stays fixed while the dialog lives. Mode 2, also the
// fallback, takes the length as a sample count; other values take it as a time.
void CPacketListSettingDlg::OnInitDialog()
{
    m_bInitialised = true;
    m_nPositionMode = plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2);
    FillControls();
}

// Copies the members into the widgets and leaves the buses of the document unchanged. It can run
// repeatedly, as the bus list is cleared and rebuilt.
void CPacketListSettingDlg::FillControls()
{
    m_busList->clear();
    for (int i = 0; m_doc && i < m_doc->GetBusCount(); ++i) {
        IPacketBus* bus = m_doc->GetBus(i);
        if (!bus)
            continue;
        auto* item = new QListWidgetItem(Q(bus->GetDisplayName()), m_busList);
        // Null buses get no row, so row and bus index can differ: with buses 0 and 2 present and 1
        // null, row 1 holds index 2. accept finds the bus through this stored index.
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_bCheckAll || bus->IsInPacketList() ? Qt::Checked : Qt::Unchecked);
    }
    // The request from OnDefault counts for one fill, after which the ticks follow the buses
    // again.
    m_bCheckAll = false;

    for (QRadioButton* b : m_radix) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // Keeps the index inside the seven slots, since the settings come from the caller.
    if (m_settings.radix >= 1 && m_settings.radix <= 7)
        m_radix[m_settings.radix - 1]->setChecked(true);
    m_idel->setChecked(m_settings.delimitMode == 1);
    m_lengthMode->setChecked(m_settings.delimitMode == 2);

    const uint32_t l = RecordLength();
    if (m_nPositionMode == 2) {
        m_length->setText(QString::number(m_settings.packetLength));
        m_min->setText("Min: 1");
        m_max->setText(QString("Max: %1").arg(l));
    } else {
        m_length->setText(Q(TimeText(m_settings.packetLength)));
        m_min->setText(Q("Min: " + TimeText(1)));
        m_max->setText(Q("Max: " + TimeText(l)));
    }

    const uint32_t colours[5] = {m_settings.packetColor, m_settings.nameColor, m_settings.timeStampColor,
                                 m_settings.lengthColor, m_settings.dataColor};
    for (int i = 0; i < 5; ++i)
        m_colors[i]->SetColor(colours[i]);
    m_textColor->SetColor(m_settings.textColor);
    m_textFixed->setChecked(m_settings.textColorMode == 1);
    m_textAuto->setChecked(m_settings.textColorMode == 2);
    m_show[0]->setChecked(m_bShowPacket);
    m_show[1]->setChecked(m_bShowName);
    m_show[2]->setChecked(m_bShowTimeStamp);
}

// Resets the working copy and ticks the listed buses on screen. The buses themselves change on OK,
// so Cancel after Default leaves their membership as it was.
void CPacketListSettingDlg::OnDefault()
{
    m_settings = PacketListSettings{};
    m_bCheckAll = true;
    m_bShowPacket = m_bShowName = m_bShowTimeStamp = true;
    FillControls();
}

void CPacketListSettingDlg::OnHelp()
{
    const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
    OpenHelpTopic("Velmora.chm", english ? "::/Introduction%20to%20Logic%20Analysis/Bus%20Packet%20List.htm"
                                         : "::/Reference/Dialog/Parket%20List.htm");
}

// A MESSAGEENABLE value of 1 replaces the modal dialog with a text in the document and a beep. A
// missing entry reads as 0 and so gives the dialog.
void CPacketListSettingDlg::Warn(const std::string& text)
{
    if (plat::CProfile::Default()->GetInt("WARNING", "MESSAGEENABLE", 0) != 1) {
        CWarningDlg dlg(text, this);
        RunModal(dlg);
        return;
    }
    if (m_doc)
        m_doc->ShowWarningText(text);
    Beep(293, 100);
}

// Clamps the count to the record. With 2048 samples, 5000 and -3 both become 2048, 0 becomes 1,
// and 100 passes unchanged.
bool CPacketListSettingDlg::CheckLengthSamples(long long n)
{
    const long long l = RecordLength();
    const long long given = n;
    if (n > l || n < 0)
        n = l;
    else if (n < 1)
        n = 1;
    // Stored before the comparison, so a corrected value is already in the settings when false is
    // returned. The dialog stays open with the new number, and another OK can accept it.
    m_settings.packetLength = static_cast<int>(n);
    if (n == given)
        return true;
    Warn(plat::LoadString(IDS_PERFECT_VALUE) + std::to_string(n));
    m_length->setText(QString::number(n));
    return false;
}

bool CPacketListSettingDlg::CheckLengthTime(double seconds)
{
    const double f = m_doc ? m_doc->GetSamplingFrequency() : 0;
    // The edit holds the text of the packet length until the person changes it.
    const SamplesOfTime r = SamplesOfShownTime(seconds, f, 1, std::max<int64_t>(1, RecordLength()),
                                               m_settings.packetLength, InexactTime::ToWholeSamples);
    m_settings.packetLength = static_cast<int>(r.samples);
    if (!r.corrected)
        return true;
    const std::string time = TimeText(static_cast<double>(r.samples));
    Warn(plat::LoadString(IDS_PERFECT_VALUE) + time);
    m_length->setText(Q(time));
    return false;
}

// Unreadable text is refused with a message and leaves packetLength as it was, whereas a readable
// but unfit value is replaced by the check for the current mode. Both return false.
bool CPacketListSettingDlg::CheckPacketLength()
{
    const std::string text = m_length->text().toStdString();
    auto refuse = [] {
        plat::MessageBox(plat::LoadString(IDS_CHECK_CHARACTERS), plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        return false;
    };
    if (!CTimeText::IsNumberText(text))
        return refuse();
    // Base 10 keeps a leading zero from meaning octal. A number too large for long long saturates
    // and is then cut to the record length.
    if (m_nPositionMode == 2)
        return CheckLengthSamples(std::strtoll(text.c_str(), nullptr, 10));
    double seconds = 0;
    if (!CTimeText::TextToTime(text, seconds))
        return refuse();
    return CheckLengthTime(seconds);
}

// The length check sits between the colours and the buses. When it fails, the early return keeps
// the dialog open and no bus has been changed.
void CPacketListSettingDlg::accept()
{
    uint32_t* colours[5] = {&m_settings.packetColor, &m_settings.nameColor, &m_settings.timeStampColor,
                            &m_settings.lengthColor, &m_settings.dataColor};
    for (int i = 0; i < 5; ++i)
        *colours[i] = m_colors[i]->GetColor();
    m_settings.textColor = m_textColor->GetColor();
    if (!CheckPacketLength()) {
        m_length->setFocus();
        m_length->selectAll();
        return;
    }
    // Each bus is fetched again by its stored index and may be null by now. The indexes must still
    // mean the same buses as when the list was filled.
    for (int i = 0; i < m_busList->count(); ++i) {
        const QListWidgetItem* item = m_busList->item(i);
        if (IPacketBus* bus = m_doc ? m_doc->GetBus(item->data(Qt::UserRole).toInt()) : nullptr)
            bus->SetInPacketList(item->checkState() == Qt::Checked);
    }
    QDialog::accept();
}

}  // namespace velmora
