// "SPECIAL BUS IIC SETUP" and its "Customize", with the texts of the three built-in bus
// dialogs and their openers.
#include "special_bus_dlgs.h"

#include "color_button.h"
#include "help_open.h"
#include "modal_run.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>
#include <mutex>

namespace velmora {

namespace {

// The ids come from SpecialBusStringId and the texts are fetched with plat::LoadString.
// RegisterSpecialBusStrings hands the table over, so it has to run before the first lookup; both
// dialog constructors below call it as their first step.
const plat::StringEntry kSpecialBusStrings[] = {
    {IDS_SCL_SAME_AS_SDA, "SCL channel can't be the same as SDA channel", nullptr, nullptr},
    {IDS_CHOOSE_SDA, "Please choose SDA channel ", nullptr, nullptr},
    {IDS_CHOOSE_SCL, "Please choose SCL channel", nullptr, nullptr},
    {IDS_READ_LOW, "Read Bit = Low\nWrite Bit = High", nullptr, nullptr},
    {IDS_READ_HIGH, "Read Bit = High\nWrite Bit = Low", nullptr, nullptr},
    {IDS_ACK_HIGH, "Ack Bit = High\nNoAck Bit = Low", nullptr, nullptr},
    {IDS_ACK_LOW, "Ack Bit = Low\nNoAck Bit = High", nullptr, nullptr},
    {IDS_NAME_NOT_EMPTY, "Name can't be established as the empty", nullptr, nullptr},
};

using special_bus::Named;
using special_bus::Q;
using special_bus::T;
using special_bus::Warn;

// Taking the field as an array reference makes the compiler reject any buffer that is not exactly
// kNameSize bytes, so the lengths below can't run past the end.
void CopyName(char (&field)[IicSettings::kNameSize], const QString& text)
{
    // Cuts at kNameSize - 1 bytes, which leaves room for the terminating zero.
    const std::string s = text.toStdString().substr(0, IicSettings::kNameSize - 1);
    // Clears the whole field first, because the memcpy brings no terminator. Without this, "Data"
    // written over "Address" would read back as "Dataess".
    std::memset(field, 0, sizeof field);
    std::memcpy(field, s.data(), s.size());
}

// Text base of each radio (Bin, Dec, Hex, ASCII).
constexpr int kIicBaseOfRadio[4] = {3, 2, 1, 4};
// Uses the same index as kIicBaseOfRadio, so radio 2 (Hex) has id 1134 and stores base 1. Both
// arrays must keep the same order.
constexpr int kIicBaseIds[4] = {1197, 1133, 1134, 1135};
// One index runs through these ids, kIicColorLabels, the pointers in IicColor and m_colors. Index
// 2, for example, is id 1193, "Read Bit" and m_crRead, so a change of order has to be made in all
// of them.
constexpr int kIicColorIds[6] = {1192, 1191, 1193, 1194, 1195, 1196};
constexpr const char* kIicColorLabels[6] = {"Start Bit", "Data / Address", "Read Bit", "Write Bit", "Ack/NoAck",
                                            "Stop Bit"};

// Returns a pointer into the caller's record, so one loop can read or write all six colours. It is
// valid only as long as that record lives, and i must be 0 to 5 because nothing checks it.
COLORREF* IicColor(IicSettings& s, int i)
{
    COLORREF* colours[6] = {&s.m_crStart, &s.m_crData, &s.m_crRead, &s.m_crWrite, &s.m_crAck, &s.m_crStop};
    return colours[i];
}

}  // namespace

QString special_bus::T(const char* english) { return Q(plat::TranslateText(english)); }

void special_bus::Warn(const std::string& text)
{
    plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

// Creates the button row and wires OK, Cancel and Help. Start, Stop and Default come back
// unconnected, and the row belongs to no layout yet, so the caller must connect those three and
// add the row to its own layout.
special_bus::SetupButtons special_bus::MakeSetupButtons(QDialog& dlg, int stopId, int defaultId, int helpId,
                                                        const char* englishTopic, const char* otherTopic)
{
    SetupButtons b;
    b.start = Named(new QPushButton(T("Start"), &dlg), 1087);
    b.stop = Named(new QPushButton(T("Stop"), &dlg), stopId);
    b.ok = Named(new QPushButton(T("OK"), &dlg), 1);
    b.cancel = Named(new QPushButton(T("Cancel"), &dlg), 2);
    b.def = Named(new QPushButton(T("Default"), &dlg), defaultId);
    auto* help = Named(new QPushButton(T("Help"), &dlg), helpId);
    b.ok->setDefault(true);
    b.row = new QHBoxLayout;
    for (QPushButton* w : {b.start, b.stop, b.ok, b.cancel, b.def, help})
        b.row->addWidget(w);
    // QDialog::accept is virtual, so a dialog that overrides it gets its own checks run from this
    // connection. The same holds for reject below.
    QObject::connect(b.ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    // The lambda keeps the two pointers, not copies of the text, so the topics must outlive the
    // dialog. String literals do. The language is looked up at each click, not when the button is
    // made.
    QObject::connect(help, &QPushButton::clicked, &dlg, [englishTopic, otherTopic] {
        const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
        OpenHelpTopic("Velmora.chm", english ? englishTopic : otherTopic);
    });
    return b;
}

void RegisterSpecialBusStrings()
{
    // The dialogs are constructed again at each opening; the flag lets the table be registered
    // once only, even if two threads get here together.
    static std::once_flag once;
    std::call_once(once, [] { plat::StringTable::Instance().Register(kSpecialBusStrings); });
}

// ------------------------------------------------------------ CIicCustomizeDlg

CIicCustomizeDlg::CIicCustomizeDlg(QWidget* parent) : QDialog(parent)
{
    RegisterSpecialBusStrings();
    setObjectName("IicCustomizeDlg304");
    setWindowTitle(T("Customize"));
    auto* rw = new QGroupBox(T("Read / Write bit"), this);
    m_active = Named(new QCheckBox(T("Active"), rw), 1191);
    auto* readGroup = new QGroupBox(T("Read Bit Conditions "), rw);
    m_readHigh = Named(new QRadioButton(T("Hi "), readGroup), 1199);
    m_readLow = Named(new QRadioButton(T("Low"), readGroup), 2002);
    m_readText = Named(new QLabel(rw), 2000);
    auto* readLayout = new QHBoxLayout(readGroup);
    readLayout->addWidget(m_readHigh);
    readLayout->addWidget(m_readLow);
    auto* rwLayout = new QVBoxLayout(rw);
    rwLayout->addWidget(m_active);
    rwLayout->addWidget(readGroup);
    rwLayout->addWidget(m_readText);

    auto* ack = new QGroupBox(T("Ack Bit "), this);
    m_continueNack = Named(new QCheckBox(T("Don't Stop Analysis When NACK happen"), ack), 1215);
    auto* ackGroup = new QGroupBox(T("Ack Bit Conditions"), ack);
    m_ackHigh = Named(new QRadioButton(T("Hi"), ackGroup), 2003);
    m_ackLow = Named(new QRadioButton(T("Low"), ackGroup), 2004);
    m_ackText = Named(new QLabel(ack), 2005);
    auto* ackGroupLayout = new QHBoxLayout(ackGroup);
    ackGroupLayout->addWidget(m_ackHigh);
    ackGroupLayout->addWidget(m_ackLow);
    auto* ackLayout = new QVBoxLayout(ack);
    ackLayout->addWidget(m_continueNack);
    ackLayout->addWidget(ackGroup);
    ackLayout->addWidget(m_ackText);

    auto* area = new QGroupBox(T("Data Area"), this);
    m_addressName = Named(new CNameEdit(area), 1015);
    m_dataName = Named(new CNameEdit(area), 1016);
    m_addressBits = Named(new CBitCountEdit(area), 1017);
    m_dataBits = Named(new CBitCountEdit(area), 1018);
    // Stops typing at the length CopyName can store, so a plain ASCII name is never shortened on
    // OK.
    for (CNameEdit* e : {m_addressName, m_dataName})
        e->setMaxLength(IicSettings::kNameSize - 1);
    auto* grid = new QGridLayout(area);
    grid->addWidget(new QLabel(T("Contents "), area), 0, 0);
    grid->addWidget(new QLabel(T("Address"), area), 0, 1);
    grid->addWidget(new QLabel(T("Data"), area), 0, 2);
    grid->addWidget(new QLabel(T("Name"), area), 1, 0);
    grid->addWidget(m_addressName, 1, 1);
    grid->addWidget(m_dataName, 1, 2);
    grid->addWidget(new QLabel(T("Number of Bit"), area), 2, 0);
    grid->addWidget(m_addressBits, 2, 1);
    grid->addWidget(m_dataBits, 2, 2);
    m_leftShift = Named(new QCheckBox(T("Address left shift one bit then AND Read/Write bit"), this), 1131);

    auto* ok = Named(new QPushButton(T("OK"), this), 1);
    auto* cancel = Named(new QPushButton(T("Cancel"), this), 2);
    auto* def = Named(new QPushButton(T("Default"), this), 1091);
    ok->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(rw);
    top->addWidget(ack);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, def})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(area);
    layout->addWidget(m_leftShift);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CIicCustomizeDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CIicCustomizeDlg::reject);
    connect(def, &QPushButton::clicked, this, &CIicCustomizeDlg::OnDefault);
    // The handlers use clicked, which Qt emits for user clicks but not for setChecked.
    // ShowReadLevel and ShowAckLevel can therefore set the buttons without coming back here and
    // writing to m_work.
    connect(m_active, &QCheckBox::clicked, this, [this](bool on) {
        m_work.m_nRwBitActive = on ? 1 : 0;
        ShowReadLevel();
    });
    connect(m_readHigh, &QRadioButton::clicked, this, [this] {
        m_work.m_nReadBitLevel = 1;
        ShowReadLevel();
    });
    connect(m_readLow, &QRadioButton::clicked, this, [this] {
        m_work.m_nReadBitLevel = 0;
        ShowReadLevel();
    });
    connect(m_ackHigh, &QRadioButton::clicked, this, [this] {
        m_work.m_nAckLevel = 1;
        ShowAckLevel();
    });
    connect(m_ackLow, &QRadioButton::clicked, this, [this] {
        m_work.m_nAckLevel = 0;
        ShowAckLevel();
    });
    connect(m_continueNack, &QCheckBox::clicked, this, [this](bool on) { m_work.m_nContinueOnNack = on ? 1 : 0; });
    connect(m_leftShift, &QCheckBox::clicked, this, [this](bool on) { m_work.m_nAddressLeftShift = on ? 1 : 0; });
}

// Makes the document's own record the target, so OK changes the document directly. SetTarget is
// the way to edit some other copy. On null the earlier target stays.
bool CIicCustomizeDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    SetTarget(&doc->GetParam().GetIicSettings());
    return true;
}

// Edits go to the copy in m_work, and the target is written only in accept, so Cancel leaves it as
// it was. The pointer is kept, so the record must outlive the dialog. With null, m_work keeps its
// values and OK writes nowhere.
void CIicCustomizeDlg::SetTarget(IicSettings* target)
{
    m_target = target;
    if (m_target)
        m_work = *m_target;
    Show();
}

// Brings the read/write group in line with m_work. Switching Active off only greys the radios: the
// level stays stored and is there again when Active is switched back on. Any level other than 1 is
// shown as Low.
void CIicCustomizeDlg::ShowReadLevel()
{
    const bool active = m_work.m_nRwBitActive != 0;
    m_active->setChecked(active);
    m_readHigh->setEnabled(active);
    m_readLow->setEnabled(active);
    m_readText->setEnabled(active);
    (m_work.m_nReadBitLevel == 1 ? m_readHigh : m_readLow)->setChecked(true);
    m_readText->setText(Q(plat::LoadString(m_work.m_nReadBitLevel == 1 ? IDS_READ_HIGH : IDS_READ_LOW)));
}

// Checking one radio clears the other, since both are auto-exclusive children of the same group
// box. Level 1 selects Hi and the "Ack Bit = High" text, any other value Low.
void CIicCustomizeDlg::ShowAckLevel()
{
    (m_work.m_nAckLevel == 1 ? m_ackHigh : m_ackLow)->setChecked(true);
    m_ackText->setText(Q(plat::LoadString(m_work.m_nAckLevel == 1 ? IDS_ACK_HIGH : IDS_ACK_LOW)));
}

// Loads every control from m_work. Check boxes and radios write to m_work as they are clicked, but
// the names and bit counts are read back only in accept, so calling this in the middle of editing
// discards what was typed there.
void CIicCustomizeDlg::Show()
{
    ShowReadLevel();
    ShowAckLevel();
    m_continueNack->setChecked(m_work.m_nContinueOnNack != 0);
    m_addressBits->SetValue(m_work.m_nAddressWidth);
    m_dataBits->SetValue(m_work.m_nDataWidth);
    m_addressName->SetText(QString::fromLatin1(m_work.m_szAddressName));
    m_dataName->SetText(QString::fromLatin1(m_work.m_szDataName));
    m_leftShift->setChecked(m_work.m_nAddressLeftShift != 0);
}

// Resets only what this dialog shows; the bus name, text base and colours in m_work are left
// alone. Widths and names come from a freshly constructed record, the flags and levels from the
// values here. The target still changes only on OK.
void CIicCustomizeDlg::OnDefault()
{
    const IicSettings d;
    m_work.m_nRwBitActive = 1;
    m_work.m_nReadBitLevel = 1;
    m_work.m_nAckLevel = 0;
    m_work.m_nContinueOnNack = 0;
    m_work.m_nAddressWidth = d.m_nAddressWidth;
    m_work.m_nAddressLeftShift = 0;
    m_work.m_nDataWidth = d.m_nDataWidth;
    std::memcpy(m_work.m_szAddressName, d.m_szAddressName, sizeof d.m_szAddressName);
    std::memcpy(m_work.m_szDataName, d.m_szDataName, sizeof d.m_szDataName);
    Show();
}

void CIicCustomizeDlg::accept()
{
    // Both names are checked before anything is written: a refusal keeps every field as it was.
    if (m_addressName->text().isEmpty() || m_dataName->text().isEmpty()) {
        // If both names are empty, the address name gets the focus.
        Warn(plat::LoadString(IDS_NAME_NOT_EMPTY));
        (m_addressName->text().isEmpty() ? m_addressName : m_dataName)->setFocus();
        return;
    }
    m_error = false;
    // A width below 1 is not copied into m_work, so the record keeps the width it had.
    const int addressWidth = m_addressBits->Value();
    const int dataWidth = m_dataBits->Value();
    CopyName(m_work.m_szAddressName, m_addressName->text());
    CopyName(m_work.m_szDataName, m_dataName->text());
    if (addressWidth >= 1)
        m_work.m_nAddressWidth = addressWidth;
    else
        m_error = true;
    if (dataWidth >= 1)
        m_work.m_nDataWidth = dataWidth;
    // Copies the whole record, including the fields this dialog doesn't show. Those were taken
    // from the target in SetTarget and go back unchanged.
    if (m_target)
        *m_target = m_work;
    QDialog::accept();
}

// ------------------------------------------------------------ CIicSetupDlg

CIicSetupDlg::CIicSetupDlg(QWidget* parent) : QDialog(parent)
{
    RegisterSpecialBusStrings();
    setObjectName("IicSetupDlg303");
    setWindowTitle(T("SPECIAL BUS IIC SETUP"));
    auto* channels = new QGroupBox(T("Choose Channel"), this);
    m_busName = Named(new CNameEdit(channels), 1015);
    m_busName->setMaxLength(IicSettings::kNameSize - 1);
    m_sdaList = Named(new QComboBox(channels), 1008);
    m_sclList = Named(new QComboBox(channels), 1009);
    auto* channelLayout = new QGridLayout(channels);
    channelLayout->addWidget(new QLabel(T("Bus Name"), channels), 0, 0);
    channelLayout->addWidget(m_busName, 0, 1);
    channelLayout->addWidget(new QLabel(T("SDA "), channels), 1, 0);
    channelLayout->addWidget(m_sdaList, 1, 1);
    channelLayout->addWidget(new QLabel(T("SCL "), channels), 2, 0);
    channelLayout->addWidget(m_sclList, 2, 1);

    auto* setting = new QGroupBox(T("Bus Setting"), this);
    auto* textGroup = new QGroupBox(T("IIC Bus Text"), setting);
    const char* baseNames[4] = {"Bin", "Dec", "Hex", "ASCII"};
    auto* textLayout = new QHBoxLayout(textGroup);
    for (int i = 0; i < 4; ++i) {
        // The loop index is captured by value, so each radio stores its own entry of
        // kIicBaseOfRadio in m_work when clicked.
        m_base[static_cast<size_t>(i)] = Named(new QRadioButton(T(baseNames[i]), textGroup), kIicBaseIds[i]);
        textLayout->addWidget(m_base[static_cast<size_t>(i)]);
        connect(m_base[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { m_work.m_nTextBase = kIicBaseOfRadio[i]; });
    }
    m_customize = Named(new QPushButton(T("Customize"), setting), 1190);
    auto* settingLayout = new QVBoxLayout(setting);
    settingLayout->addWidget(textGroup);
    settingLayout->addWidget(m_customize);

    auto* colorGroup = Named(new QGroupBox(T("Bus Color"), this), 1205);
    auto* colorLayout = new QGridLayout(colorGroup);
    // The labels have no member of their own; they are collected here so that they can join
    // m_runLocked below.
    std::vector<QWidget*> labels;
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(T(kIicColorLabels[i]), colorGroup);
        labels.push_back(label);
        m_colors[static_cast<size_t>(i)] = Named(new CColorButton(colorGroup), kIicColorIds[i]);
        colorLayout->addWidget(label, 0, i);
        colorLayout->addWidget(m_colors[static_cast<size_t>(i)], 1, i);
        connect(m_colors[static_cast<size_t>(i)], &QAbstractButton::clicked, this,
                [this, i] { *IicColor(m_work, i) = m_colors[static_cast<size_t>(i)]->GetColor(); });
    }

    const special_bus::SetupButtons buttons = special_bus::MakeSetupButtons(
        *this, 1198, 1088, 1310, "::/Introduction to Logic Analysis/IIC Analysis/IIC Analysis.htm",
        "::/Reference/Dialog/IIC.htm");
    m_start = buttons.start;
    m_stop = buttons.stop;
    m_default = buttons.def;
    auto* top = new QHBoxLayout;
    top->addWidget(channels);
    top->addWidget(setting);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(colorGroup);
    layout->addLayout(buttons.row);

    // Everything that must not be changed during a run. OK, Cancel and Help stay out so the dialog
    // can still be closed, and Stop is left out because ApplyRunning switches it the opposite way.
    m_runLocked = {m_default, m_customize, m_start, colorGroup, m_busName, m_sdaList, m_sclList};
    for (QRadioButton* r : m_base)
        m_runLocked.push_back(r);
    for (QWidget* l : labels)
        m_runLocked.push_back(l);
    for (CColorButton* b : m_colors)
        m_runLocked.push_back(b);

    connect(m_default, &QPushButton::clicked, this, &CIicSetupDlg::OnDefault);
    connect(m_customize, &QPushButton::clicked, this, &CIicSetupDlg::OnCustomize);
    connect(m_start, &QPushButton::clicked, this, &CIicSetupDlg::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CIicSetupDlg::OnStop);
    // QComboBox emits activated only for a choice made by the user, so filling the lists or
    // setting defaults in code raises no warning.
    connect(m_sdaList, &QComboBox::activated, this, &CIicSetupDlg::CheckSame);
    connect(m_sclList, &QComboBox::activated, this, &CIicSetupDlg::CheckSame);
}

// Set the channels and the running flag before this call, since the lists and the locking are
// derived from them here. The order inside matters too: FillLists reads m_doc, and ApplyRunning
// needs the m_available that FillLists sets. On null nothing changes and the result is false.
bool CIicSetupDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    m_work = doc->GetParam().GetIicSettings();
    FillLists();
    ShowColors();
    m_busName->SetText(QString::fromLatin1(m_work.m_szBusName));
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so it is the
    // matching radio's setChecked(true) that moves the mark.
    for (int i = 0; i < 4; ++i)
        m_base[static_cast<size_t>(i)]->setChecked(kIicBaseOfRadio[i] == m_work.m_nTextBase);
    ApplyRunning();
    return true;
}

// Refills both lists from the document and selects the rows for m_sda and m_scl. Channels without
// a name get no row, so a row number is not a channel number: with names on channels 0, 2 and 3,
// channel 3 is row 2. With no channels available both lists stay empty.
void CIicSetupDlg::FillLists()
{
    m_names = special_bus::ChannelNames(*m_doc);
    m_available = special_bus::ChannelsAvailable(*m_doc);
    m_sdaList->clear();
    m_sclList->clear();
    if (!m_available)
        return;
    for (const std::string& n : m_names)
        if (!n.empty()) {
            m_sdaList->addItem(Q(n));
            m_sclList->addItem(Q(n));
        }
    // Finds the channel's row by its name. If the channel is out of range, unnamed or not found,
    // the fallback row is used, then row 0, then -1 for an empty list. With a single row, SCL's
    // fallback 1 is not below the count of 1, so it lands on row 0.
    auto select = [this](QComboBox* list, int channel, int fallback) {
        int index = -1;
        if (channel >= 0 && channel < 32 && !m_names[static_cast<size_t>(channel)].empty())
            index = list->findText(Q(m_names[static_cast<size_t>(channel)]), Qt::MatchExactly);
        if (index < 0)
            index = fallback < list->count() ? fallback : (list->count() > 0 ? 0 : -1);
        list->setCurrentIndex(index);
    };
    select(m_sdaList, m_sda, 0);
    select(m_sclList, m_scl, 1);
}

void CIicSetupDlg::ShowColors()
{
    for (int i = 0; i < 6; ++i) {
        m_colors[static_cast<size_t>(i)]->SetColor(*IicColor(m_work, i));
        m_colors[static_cast<size_t>(i)]->Redraw();
    }
}

// Enables the locked widgets when not running and Stop when running. Without available channels
// the two lists stay disabled even when idle, while the rest can still be edited.
void CIicSetupDlg::ApplyRunning()
{
    const bool running = m_running != 0;
    for (QWidget* w : m_runLocked)
        w->setEnabled(!running && (m_available || (w != m_sdaList && w != m_sclList)));
    m_stop->setEnabled(running);
}

// Only warns and leaves the choice as it is; CheckChannels is what refuses it on Start or OK. Two
// lists with nothing selected are not reported as equal.
void CIicSetupDlg::CheckSame()
{
    if (m_sdaList->currentIndex() >= 0 && m_sdaList->currentIndex() == m_sclList->currentIndex())
        Warn(plat::LoadString(IDS_SCL_SAME_AS_SDA));
}

// The gate for both Start and OK. With no channels available it passes and leaves m_sda and m_scl
// alone, so the name and colours can still be saved.
bool CIicSetupDlg::CheckChannels()
{
    if (!m_available)
        return true;
    if (m_sdaList->currentIndex() < 0) {
        Warn(plat::LoadString(IDS_CHOOSE_SDA));
        return false;
    }
    if (m_sclList->currentIndex() < 0) {
        Warn(plat::LoadString(IDS_CHOOSE_SCL));
        return false;
    }
    // Must come after the two tests for -1: two empty selections are equal as well and would get
    // the wrong message.
    if (m_sdaList->currentIndex() == m_sclList->currentIndex()) {
        Warn(plat::LoadString(IDS_SCL_SAME_AS_SDA));
        return false;
    }
    // Goes by the row's text, because rows of unnamed channels are missing and the index can't
    // serve as the channel.
    m_sda = special_bus::ChannelOfRowNamed(*m_doc, m_sdaList->currentText().toStdString());
    m_scl = special_bus::ChannelOfRowNamed(*m_doc, m_sclList->currentText().toStdString());
    return true;
}

// Does nothing if the channels are refused. Otherwise it sets the running flag and locks the
// settings.
void CIicSetupDlg::OnStart()
{
    if (!CheckChannels())
        return;
    // Keeps the state before the click so that reject can return to it: Start from 0 gives 1, and
    // Cancel then puts back 0.
    m_previousRunning = m_running;
    m_running = 1;
    ApplyRunning();
}

void CIicSetupDlg::OnStop()
{
    m_previousRunning = m_running;
    m_running = 0;
    ApplyRunning();
}

// Resets the rows, colours, bus name and text base, all within the dialog. What Customize edits is
// not touched, and m_sda and m_scl follow the new rows only at the next CheckChannels.
void CIicSetupDlg::OnDefault()
{
    if (m_available) {
        m_sdaList->setCurrentIndex(m_sdaList->count() > 0 ? 0 : -1);
        // With a single row SCL is left unselected instead of sharing row 0 with SDA, so Start or
        // OK then asks for an SCL channel.
        m_sclList->setCurrentIndex(m_sclList->count() > 1 ? 1 : -1);
    }
    // Not const, because IicColor takes a modifiable record.
    IicSettings d;
    for (int i = 0; i < 6; ++i)
        *IicColor(m_work, i) = *IicColor(d, i);
    ShowColors();
    std::memcpy(m_work.m_szBusName, d.m_szBusName, sizeof d.m_szBusName);
    m_busName->SetText(QString::fromLatin1(m_work.m_szBusName));
    // Base 1 belongs to the Hex radio, index 2 in kIicBaseOfRadio, and the loop below checks that
    // one.
    m_work.m_nTextBase = 1;
    for (int i = 0; i < 4; ++i)
        m_base[static_cast<size_t>(i)]->setChecked(kIicBaseOfRadio[i] == 1);
}

// The nested dialog's accept has already copied its result into m_work, so the return value of
// RunModal isn't needed. A bus name typed here but not yet saved is not lost, as it stays in its
// edit until accept reads it.
void CIicSetupDlg::OnCustomize()
{
    CIicCustomizeDlg dlg(this);
    dlg.SetTarget(&m_work); // its result reaches the document with this dialog's OK
    RunModal(dlg);
}

// Channels and name are both checked before the document is written, so a refusal leaves its
// record unchanged and the dialog open. Without a document OK does nothing. m_sda and m_scl are
// already updated when the empty name is refused.
void CIicSetupDlg::accept()
{
    if (!m_doc || !CheckChannels())
        return;
    if (m_busName->text().isEmpty()) {
        Warn(plat::LoadString(IDS_NAME_NOT_EMPTY));
        m_busName->setFocus();
        return;
    }
    // Reads the colours from the buttons once more, so the saved record matches what they show.
    for (int i = 0; i < 6; ++i)
        *IicColor(m_work, i) = m_colors[static_cast<size_t>(i)]->GetColor();
    CopyName(m_work.m_szBusName, m_busName->text());
    // Replaces the whole record at once, which also carries over whatever Customize put into
    // m_work.
    m_doc->GetParam().GetIicSettings() = m_work;
    QDialog::accept();
}

void CIicSetupDlg::reject()
{
    m_running = m_previousRunning;
    QDialog::reject();
}

// ------------------------------------------------------------ openers

bool RunIicSetupDialog(CVelmoraDoc& doc, QWidget* parent)
{
    // The dialog lives on the stack and RunModal returns after it has closed. By the time the
    // result is Accepted, accept has already written the record, so the caller has nothing to
    // copy.
    CIicSetupDlg dlg(parent);
    dlg.SetDocument(&doc);
    return RunModal(dlg) == QDialog::Accepted;
}

bool RunSpiSetupDialog(CVelmoraDoc& doc, QWidget* parent)
{
    CSpiSetupDlg dlg(parent);
    // The return value can be ignored: doc is a reference, so its address is never null.
    dlg.SetDocument(&doc);
    return RunModal(dlg) == QDialog::Accepted;
}

bool RunUartSetupDialog(CVelmoraDoc& doc, QWidget* parent)
{
    CUartSetupDlg dlg(parent);
    dlg.SetDocument(&doc);
    // Any other way of closing the dialog, such as Cancel, gives false.
    return RunModal(dlg) == QDialog::Accepted;
}

}  // namespace velmora
