// "SPECIAL BUS UART SETUP".
#include "special_bus_dlgs.h"

#include "color_button.h"
#include "setting_edits.h"
#include "special_bus_logic.h"
#include "special_bus_widgets.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/message_box.h"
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

#include <cmath>
#include <cstring>

namespace velmora {

namespace {

using special_bus::Named;
using special_bus::Q;
using special_bus::T;

void Warn(const char* text)
{
    special_bus::Warn(plat::TranslateText(text));
}

// Cuts the text to kNameSize - 1 bytes (bytes of UTF-8, not characters) and clears the whole field
// first. The last byte therefore stays zero, and nothing of a longer earlier name is left behind
// the new one.
void CopyName(char (&field)[UartSettings::kNameSize], const QString& text)
{
    const std::string s = text.toStdString().substr(0, UartSettings::kNameSize - 1);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, s.data(), s.size());
}

constexpr int kFirstRxVersion = 20300;  // older projects kept no Rx bus
constexpr int kDefaultBaudIndex = 6;    // 9600
constexpr int kDefaultPointIndex = 2;   // "70%"
// Text mode of each radio (Binary, Decimal, Hexadecimal, ASCII).
constexpr int kUartModeOfRadio[4] = {3, 2, 1, 4};
// Runs in the same order as kUartModeOfRadio and the modeNames array of the constructor. Radio 0
// is "Binary" with id 1231 and stores mode 3, so a change of order has to be made in all three.
constexpr int kUartModeIds[4] = {1231, 1014, 1015, 1270};
constexpr int kUartColorIds[4] = {1092, 1093, 1090, 1091};
constexpr const char* kUartColorLabels[4] = {"Start Bit", "Data Bit", "Parity Bit", "Stop Bit"};

// Gives a pointer into the record passed in, so one loop can both read and write the colours. The
// order is that of kUartColorIds and kUartColorLabels. The index is not checked and must be 0..3.
COLORREF* UartColor(UartSettings& s, int i)
{
    COLORREF* colours[4] = {&s.m_crStart, &s.m_crData, &s.m_crParity, &s.m_crStop};
    return colours[i];
}

// The row number of such a list is what the settings record stores, so moving or inserting an item
// changes the meaning of saved projects.
QComboBox* FixedList(QWidget* parent, int id, std::initializer_list<const char*> items)
{
    auto* list = Named(new QComboBox(parent), id);
    for (const char* item : items)
        list->addItem(T(item));
    return list;
}

}  // namespace

CUartSetupDlg::CUartSetupDlg(QWidget* parent) : QDialog(parent)
{
    // Registered before the first T() call, so that the texts below can be looked up.
    RegisterSpecialBusStrings();
    setObjectName("UartSetupDlg360");
    setWindowTitle(T("SPECIAL BUS UART SETUP"));
    // The dialog's own starting values (the document's replace them).
    m_values.m_szRxName[0] = 0;
    m_values.m_szTxName[0] = 0;

    // Builds one bus box and hands its three controls back through the reference parameters, so Tx
    // and Rx differ just in title, ids and the members they fill.
    auto busGroup = [this](const char* title, int activeId, int nameId, int listId, QCheckBox*& active,
                           CUartNameEdit*& name, QComboBox*& list) {
        auto* group = new QGroupBox(T(title), this);
        active = Named(new QCheckBox(T("Active"), group), activeId);
        name = Named(new CUartNameEdit(group), nameId);
        // Leaves one place for the terminating zero of the name field.
        name->setMaxLength(UartSettings::kNameSize - 1);
        list = Named(new QComboBox(group), listId);
        auto* l = new QGridLayout(group);
        l->addWidget(active, 0, 0);
        l->addWidget(new QLabel(T("Bus Name"), group), 1, 0);
        l->addWidget(name, 1, 1);
        auto* channelLabel = new QLabel(T("Channel"), group);
        // No member points to this label. ApplyActives finds it by this name, for example
        // "1304label", so the two places must agree.
        channelLabel->setObjectName(QString::number(listId) + "label");
        l->addWidget(channelLabel, 2, 0);
        l->addWidget(list, 2, 1);
        return group;
    };
    QGroupBox* tx = busGroup("Tx", 1302, 1018, 1304, m_txActive, m_txName, m_txList);
    QGroupBox* rx = busGroup("Rx", 1301, 1017, 1303, m_rxActive, m_rxName, m_rxList);

    auto* line = new QGroupBox(this);
    // The rows come from BaudRates() in its own order, because the handler below turns a row
    // number back into a rate with BaudOfIndex.
    m_baud = Named(new CBaudRateCombo(line), 1009);
    for (int rate : special_bus::BaudRates())
        m_baud->addItem(QString::number(rate));
    m_dataBits = FixedList(line, 1010, {"4", "5", "6", "7", "8"});
    m_order = FixedList(line, 1013, {"MSB->LSB", "LSB->MSB"});
    m_parity = FixedList(line, 1011, {"none parity", "odd parity", "even parity"});
    m_stopBits = FixedList(line, 1012, {"1", "1.5", "2"});
    m_point = Named(new CUartPercentCombo(line), 1008);
    for (const char* p : {"50%", "60%", "70%", "80%", "90%"})
        m_point->addItem(QString::fromLatin1(p));
    m_reverse = Named(new QCheckBox(T("Use the reverse data level for decoding"), line), 1131);
    auto* lineLayout = new QGridLayout(line);
    const std::pair<const char*, QWidget*> rows[] = {{"Buat Rate", m_baud},     {"Data Bit", m_dataBits},
                                                     {"Data Direction", m_order}, {"Parity", m_parity},
                                                     {"Stop Bit", m_stopBits},  {"Sample Rate", m_point}};
    int r = 0;
    for (const auto& [label, w] : rows) {
        lineLayout->addWidget(new QLabel(T(label), line), r, 0);
        // The increment comes after the widget is placed, so label and control share a row. After
        // the six pairs r is 6, the row of the reverse check box.
        lineLayout->addWidget(w, r++, 1);
    }
    lineLayout->addWidget(m_reverse, r, 0, 1, 2);

    auto* textGroup = new QGroupBox(T("UART Bus Text"), this);
    auto* textLayout = new QHBoxLayout(textGroup);
    const char* modeNames[4] = {"Binary", "Decimal", "Hexadecimal", "ASCII"};
    for (int i = 0; i < 4; ++i) {
        m_mode[static_cast<size_t>(i)] = Named(new QRadioButton(T(modeNames[i]), textGroup), kUartModeIds[i]);
        textLayout->addWidget(m_mode[static_cast<size_t>(i)]);
        // The signal is clicked, which a user action raises and setChecked does not. Show can
        // therefore set the radios without writing back into m_values.
        connect(m_mode[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { m_values.m_nTextMode = kUartModeOfRadio[i]; });
    }
    auto* colorGroup = new QGroupBox(T("Bus Color"), this);
    auto* colorLayout = new QGridLayout(colorGroup);
    for (int i = 0; i < 4; ++i) {
        m_colors[static_cast<size_t>(i)] = Named(new CColorButton(colorGroup), kUartColorIds[i]);
        colorLayout->addWidget(new QLabel(T(kUartColorLabels[i]), colorGroup), 0, i);
        colorLayout->addWidget(m_colors[static_cast<size_t>(i)], 1, i);
    }

    const special_bus::SetupButtons buttons = special_bus::MakeSetupButtons(
        *this, 1088, 1089, 1312, "::/Introduction to Logic Analysis/UART Analysis/UART Analysis.htm",
        "::/Reference/Dialog/UART.htm");
    m_start = buttons.start;
    m_stop = buttons.stop;
    m_default = buttons.def;
    auto* top = new QHBoxLayout;
    top->addWidget(tx);
    top->addWidget(rx);
    auto* middle = new QHBoxLayout;
    middle->addWidget(line);
    auto* right = new QVBoxLayout;
    right->addWidget(textGroup);
    right->addWidget(colorGroup);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(buttons.row);

    // These are the widgets SetLocked disables while running. Stop is left out because it works
    // the other way round, and OK and Cancel because they stay usable.
    for (QWidget* w : std::initializer_list<QWidget*>{tx, rx, line, textGroup, colorGroup, m_start, m_default})
        m_settings.push_back(w);

    connect(m_default, &QPushButton::clicked, this, &CUartSetupDlg::OnDefault);
    connect(m_start, &QPushButton::clicked, this, &CUartSetupDlg::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CUartSetupDlg::OnStop);
    // This and the following handlers copy a choice into m_values at once. Names and colours have
    // no handler here and are picked up in accept.
    connect(m_txActive, &QCheckBox::clicked, this, [this](bool on) {
        m_values.m_nTxActive = on ? 1 : 0;
        ApplyActives();
    });
    connect(m_rxActive, &QCheckBox::clicked, this, [this](bool on) {
        m_values.m_nRxActive = on ? 1 : 0;
        ApplyActives();
    });
    connect(m_reverse, &QCheckBox::clicked, this, [this](bool on) { m_values.m_nReverseLevel = on ? 1 : 0; });
    connect(m_dataBits, &QComboBox::activated, this, [this](int i) { m_values.m_nDataBitsIndex = i; });
    connect(m_order, &QComboBox::activated, this, [this](int i) { m_values.m_nBitOrderIndex = i; });
    connect(m_parity, &QComboBox::activated, this, [this](int i) { m_values.m_nParityIndex = i; });
    connect(m_stopBits, &QComboBox::activated, this, [this](int i) { m_values.m_nStopBitsIndex = i; });
    // Handles a picked row; accept parses the text of the box again, which also covers a rate
    // typed by hand.
    connect(m_baud, &QComboBox::activated, this, [this](int i) { m_values.m_nBaudRate = special_bus::BaudOfIndex(i); });
    connect(m_point, &QComboBox::activated, this,
            [this](int i) { m_values.m_fSamplingPoint = static_cast<float>(special_bus::SamplingPointOfIndex(i)); });
}

// Works on a copy of the document's settings, so edits stay in m_values until accept writes them
// back. A null document returns false and leaves the dialog as it was.
bool CUartSetupDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    m_values = doc->GetParam().GetUartSettings();
    Show();
    return true;
}

// Fills every control from m_values. It reads m_doc without a check, so SetDocument must have set
// it first.
void CUartSetupDlg::Show()
{
    m_names = special_bus::ChannelNames(*m_doc);
    // Channels without a name get no row, so a row number is not a channel number: if channel 0
    // has no name and channel 1 has one, channel 1 sits in row 0. Hence the lookups by text here
    // and in ChannelOfList.
    for (QComboBox* list : {m_txList, m_rxList}) {
        list->clear();
        for (const std::string& n : m_names)
            if (!n.empty())
                list->addItem(Q(n));
    }
    // Gives the list row of a channel, or -1 when the channel is outside 0..31 or has no name.
    // With two equal names the first row is found.
    auto entryOf = [this](QComboBox* list, int channel) {
        if (channel < 0 || channel >= 32 || m_names[static_cast<size_t>(channel)].empty())
            return -1;
        return list->findText(Q(m_names[static_cast<size_t>(channel)]), Qt::MatchExactly);
    };
    int tx = entryOf(m_txList, m_values.m_nTxChannel);
    // A Tx channel without a row falls back to the first row, and Rx below to the second if there
    // is one, so that the two buses start on different rows. An empty list gets -1.
    m_txList->setCurrentIndex(tx >= 0 ? tx : (m_txList->count() > 0 ? 0 : -1));
    int rx = entryOf(m_rxList, m_values.m_nRxChannel);
    if (rx < 0) {
        rx = m_rxList->count() > 1 ? 1 : (m_rxList->count() > 0 ? 0 : -1);
        // A project older than kFirstRxVersion whose Rx channel finds no row opens with Rx
        // switched off instead of on a fallback channel.
        if (m_doc->GetFileVersion() < kFirstRxVersion)
            m_values.m_nRxActive = 0;
    }
    m_rxList->setCurrentIndex(rx);

    m_dataBits->setCurrentIndex(m_values.m_nDataBitsIndex);
    m_order->setCurrentIndex(m_values.m_nBitOrderIndex);
    m_parity->setCurrentIndex(m_values.m_nParityIndex);
    m_stopBits->setCurrentIndex(m_values.m_nStopBitsIndex);
    // Set as text and not as a row, so a rate that is not in the list is shown too.
    m_baud->setEditText(QString::number(m_values.m_nBaudRate));
    // Rounding is needed because the point is a float: 0.7f * 100.0 is about 69.9999988, which a
    // plain cast would show as "69%".
    m_point->setEditText(QString::number(static_cast<int>(std::lround(m_values.m_fSamplingPoint * 100.0))) + "%");
    for (int i = 0; i < 4; ++i) {
        m_colors[static_cast<size_t>(i)]->SetColor(*UartColor(m_values, i));
        m_colors[static_cast<size_t>(i)]->Redraw();
    }
    for (int i = 0; i < 4; ++i)
        m_mode[static_cast<size_t>(i)]->setChecked(kUartModeOfRadio[i] == m_values.m_nTextMode);
    m_reverse->setChecked(m_values.m_nReverseLevel != 0);
    m_txActive->setChecked(m_values.m_nTxActive != 0);
    m_rxActive->setChecked(m_values.m_nRxActive != 0);
    m_txName->SetText(QString::fromLatin1(m_values.m_szTxName));
    m_rxName->SetText(QString::fromLatin1(m_values.m_szRxName));
    // Comes last because it ends in ApplyActives, which needs the final active flags, including
    // the Rx flag that may have been cleared above.
    SetLocked(m_running != 0);
}

// Enables name, list and channel label of each bus by its flag in m_values. The Active boxes
// themselves are not touched, so a bus that is off can be switched on again.
void CUartSetupDlg::ApplyActives()
{
    for (QWidget* w : {static_cast<QWidget*>(m_txName), static_cast<QWidget*>(m_txList),
                       findChild<QWidget*>(QString::number(1304) + "label")})
        if (w)
            w->setEnabled(m_values.m_nTxActive != 0);
    for (QWidget* w : {static_cast<QWidget*>(m_rxName), static_cast<QWidget*>(m_rxList),
                       findChild<QWidget*>(QString::number(1303) + "label")})
        if (w)
            w->setEnabled(m_values.m_nRxActive != 0);
}

void CUartSetupDlg::SetLocked(bool locked)
{
    // Disabling a group box also disables the controls inside it, so the groups are enough here.
    for (QWidget* w : m_settings)
        w->setEnabled(!locked);
    m_stop->setEnabled(locked);
    // After unlocking, the parts of an inactive bus must still be grey. While locked, the disabled
    // groups already cover them.
    if (!locked)
        ApplyActives();
}

int CUartSetupDlg::ChannelOfList(QComboBox* list, int previous) const
{
    // Searches the document's rows by the shown text, since the list skips unnamed channels and
    // its index would point to the wrong one.
    const int c = special_bus::ChannelOfRowNamed(*m_doc, list->currentText().toStdString());
    return c >= 0 ? c : previous; // a text that names no row keeps the channel the record had
}

// Sets just the running state and the lock; the settings reach the document through accept. The
// flags tested here are kept current by the handlers of the Active boxes.
void CUartSetupDlg::OnStart()
{
    if (m_values.m_nRxActive == 0 && m_values.m_nTxActive == 0) {
        Warn(kNoUartBusActive);
        return;
    }
    // Remembered so that reject can take this press back.
    m_previousRunning = m_running;
    m_running = 1;
    SetLocked(true);
}

void CUartSetupDlg::OnStop()
{
    m_previousRunning = m_running;
    m_running = 0;
    SetLocked(false);
}

// Sets each value twice, in m_values and in its control, because setCurrentIndex and setChecked
// raise neither activated nor clicked and the handlers do not run. The document is unchanged until
// OK.
void CUartSetupDlg::OnDefault()
{
    // A fresh record, used as the source of the default colours.
    const UartSettings d;
    m_values.m_nRxActive = 1;
    m_values.m_nTxActive = 1;
    m_txName->SetText(QStringLiteral("Tx BUS"));
    m_rxName->SetText(QStringLiteral("Rx BUS"));
    m_txList->setCurrentIndex(m_txList->count() > 0 ? 0 : -1);
    // If channel 0 has no name, the first row belongs to another channel. That does no harm,
    // because accept takes the channel from the list text and uses this value as the fallback.
    m_values.m_nTxChannel = 0;
    // With a single named channel there is none left for Rx, so Rx goes off and its list shows the
    // same row as Tx.
    if (m_rxList->count() == 1) {
        m_values.m_nRxActive = 0;
        m_rxList->setCurrentIndex(0);
    } else {
        m_rxList->setCurrentIndex(m_rxList->count() > 1 ? 1 : -1);
    }
    // Row 4 is "8" data bits; the zeros below stand for no parity, one stop bit and MSB first.
    m_values.m_nDataBitsIndex = 4;
    m_values.m_nParityIndex = 0;
    m_values.m_nStopBitsIndex = 0;
    m_values.m_nBitOrderIndex = 0;
    m_dataBits->setCurrentIndex(4);
    m_parity->setCurrentIndex(0);
    m_stopBits->setCurrentIndex(0);
    m_order->setCurrentIndex(0);
    m_baud->setCurrentIndex(kDefaultBaudIndex);
    m_values.m_nBaudRate = special_bus::BaudOfIndex(kDefaultBaudIndex);
    m_point->setCurrentIndex(kDefaultPointIndex);
    m_values.m_fSamplingPoint = 0.7f;
    m_values.m_crStart = d.m_crStart;
    m_values.m_crData = d.m_crData;
    m_values.m_crStop = d.m_crStop;
    m_values.m_crParity = d.m_crParity;
    for (int i = 0; i < 4; ++i) {
        m_colors[static_cast<size_t>(i)]->SetColor(*UartColor(m_values, i));
        m_colors[static_cast<size_t>(i)]->Redraw();
    }
    m_values.m_nTextMode = 1;
    // Mode 1 belongs to radio 2, so "Hexadecimal" gets checked.
    for (int i = 0; i < 4; ++i)
        m_mode[static_cast<size_t>(i)]->setChecked(kUartModeOfRadio[i] == 1);
    m_values.m_nReverseLevel = 0;
    m_reverse->setChecked(false);
    m_txActive->setChecked(true);
    m_rxActive->setChecked(m_values.m_nRxActive != 0);
    ApplyActives();
}

void CUartSetupDlg::accept()
{
    if (!m_doc)
        return;
    const int rxChannel = ChannelOfList(m_rxList, m_values.m_nRxChannel);
    const int txChannel = ChannelOfList(m_txList, m_values.m_nTxChannel);
    if (!m_rxActive->isChecked() && !m_txActive->isChecked()) {
        Warn(kNoUartBusActive);
        return;
    }
    bool ok = false;
    const int percent = CNumberCombo::ParseNumber(m_point->currentText(), QStringLiteral("%"), &ok);
    const double point = ok ? percent / 100.0 : -1.0;
    if (point < 0.5 || point > 0.9) {
        m_point->setCurrentIndex(kDefaultPointIndex);
        m_point->setEditText(QStringLiteral("70%"));
        m_values.m_fSamplingPoint = 0.7f;
        Warn(kSampleRateRange);
        return;
    }
    const long long baud = m_baud->currentText().trimmed().toLongLong(&ok);
    if (!ok || baud < 1 || baud > 10000000) {
        m_baud->setCurrentIndex(kDefaultBaudIndex);
        m_baud->setEditText(QStringLiteral("9600"));
        m_values.m_nBaudRate = 9600;
        m_baud->TellPutBack();  // no message box, but never in silence
        return;
    }
    if (!special_bus::BaudFitsRate(static_cast<double>(baud), m_doc->GetParam().GetSamplingFrequency())) {
        Warn(kBaudTooHigh);
        return;
    }
    UartSettings& out = m_doc->GetParam().GetUartSettings();
    m_values.m_nRxActive = m_rxActive->isChecked() ? 1 : 0;
    m_values.m_nTxActive = m_txActive->isChecked() ? 1 : 0;
    m_values.m_nTxChannel = txChannel;
    m_values.m_nRxChannel = rxChannel;
    CopyName(m_values.m_szRxName, m_rxName->text());
    CopyName(m_values.m_szTxName, m_txName->text());
    for (int i = 0; i < 4; ++i)
        *UartColor(m_values, i) = m_colors[static_cast<size_t>(i)]->GetColor();
    m_values.m_nReverseLevel = m_reverse->isChecked() ? 1 : 0;
    m_values.m_nDataBitsIndex = m_dataBits->currentIndex();
    m_values.m_nParityIndex = m_parity->currentIndex();
    m_values.m_nStopBitsIndex = m_stopBits->currentIndex();
    m_values.m_nBitOrderIndex = m_order->currentIndex();
    m_values.m_fSamplingPoint = static_cast<float>(point);
    m_values.m_nBaudRate = static_cast<int32_t>(baud);
    out = m_values;
    QDialog::accept();
}

void CUartSetupDlg::reject()
{
    // Goes back to the state before the last Start or Stop press: Start from 0 makes it 1, and
    // Cancel makes it 0 again. The edits in m_values are not written to the document.
    m_running = m_previousRunning;
    QDialog::reject();
}

}  // namespace velmora
