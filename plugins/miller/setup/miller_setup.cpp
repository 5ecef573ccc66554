// millermod's setup sheet and its pages.
#include "miller_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <cstdlib>

#include "busmodule/time_text.h"

namespace millermod {

namespace {

template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

int Language(const MillerModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const MillerModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

// The number before the first character that is neither a digit nor '.', and the rest.
void SplitValue(const std::string& text, std::string& number, std::string& unit)
{
    size_t i = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        ++i;
    number = text.substr(0, i);
    unit = text.substr(i);
}

constexpr uint32_t kColourDefaults[4] = {0xCCCC66, 0x33CC33, 0xCC3299, 0x0000CC};
// Packet page entries and the option words they edit (Error, item 4, has no control).
constexpr int kPacketItems[5] = {0, 1, 2, 3, 5};
constexpr uint32_t kPacketDefaults[5] = {0xCCCC66, 0x33CC33, 0xCC3299, 0x0000CC, 0xFF0505};

} // namespace

// ---------------------------------------------------------------- settings page

CSettingPage::CSettingPage(MillerModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    int row = 0;
    auto add = [&](const char* label, QWidget* w) {
        g->addWidget(Label(this, label), row, 0);
        g->addWidget(w, row++, 1);
    };
    m_channel = Named(new busui::CXTipComboBox(this), 17004);
    m_length = Named(new QLineEdit(this), 17006);
    m_stop = Named(new QComboBox(this), 17028);
    m_stop->addItems({QStringLiteral("Stop"), QStringLiteral("None Stop")});
    m_clock = Named(new QLineEdit(this), 17005);
    m_start = Named(new QComboBox(this), 17010);
    m_parity = Named(new QComboBox(this), 17009);
    m_inaccuracy = Named(new QComboBox(this), 17015);
    add("Channel:", m_channel);
    add("Data Length:", m_length);
    add("Stop Bit:", m_stop);
    add("Bit Clock:", m_clock);
    add("Start Bit:", m_start);
    add("Parity Check:", m_parity);
    add("Inaccuracy Rate:", m_inaccuracy);
    const char* names[4] = {"Start", "Data", "Parity", "Stop"};
    const int ids[4] = {17016, 17017, 17018, 17027};
    for (int i = 0; i < 4; ++i) {
        m_colour[i] = Named(new busui::CColorButton(this), ids[i]);
        add(names[i], m_colour[i]);
    }
    connect(m_clock, &QLineEdit::textEdited, this, [this] { OnBitClockChange(); });
}

void CSettingPage::ShowBitClock(double b)
{
    const double p = m_frequency > 0 ? 1.0 / m_frequency : 0, L = m_frequency > 0 ? 65535 / m_frequency : 0;
    m_clock->setText(QString::fromStdString(timetext::FormatTimeForm(b < p ? p : b > L ? L : b).Text()));
}

void CSettingPage::OnInitPage()
{
    MillerModule& m = m_module;
    m_frequency = m.Record() ? m.Record()->m_dSampleFreq : 0;
    m_channel->clear();
    int chosen = 0;
    if (const CBPOParamters* r = m.Record())
        for (int i = 0; i < r->GetChannelCount(); ++i)
            if (const CBPOSubItem* c = r->GetChannel(i)) {
                if (c->m_nChannel == m.Setting(Channel))
                    chosen = m_channel->count();
                m_channel->addItem(QString::fromStdString(c->m_strName), c->m_nChannel);
            }
    m_channel->setCurrentIndex(chosen);
    m_start->clear();
    m_start->addItems({QStringLiteral("0"), QStringLiteral("1")});
    m_start->setCurrentIndex(static_cast<int>(m.Setting(StartBit)));
    m_parity->clear();
    for (int id : {44, 47, 59})
        m_parity->addItem(Text(m, id));
    m_parity->setCurrentIndex(static_cast<int>(m.Setting(Parity)));
    m_inaccuracy->clear();
    m_inaccuracy->addItems({QStringLiteral("5%"), QStringLiteral("10%"), QStringLiteral("15%")});
    m_inaccuracy->setCurrentIndex(static_cast<int>(m.Setting(InaccuracyIndex)));
    m_stop->setCurrentIndex(static_cast<int>(m.Setting(StopOption)));
    const int colours[4] = {StartColour, DataColour, ParityColour, StopColour};
    for (int i = 0; i < 4; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m.Setting(colours[i])));
    m_length->setText(QString::number(m.Setting(DataLength)));
    ShowBitClock(m.Number(BitTime));
}

void CSettingPage::OnBitClockChange()
{
    for (QChar c : m_clock->text())
        if (!c.isDigit() && !QStringLiteral(".mnsu").contains(c)) {
            busui::ShowSetupMessage(this, kMessageCaption, m_module.LoadStringById(77));
            m_clock->setText(QStringLiteral("100us"));
            return;
        }
}

bool CSettingPage::CheckBitClock()
{
    std::string number, unit;
    SplitValue(m_clock->text().toStdString(), number, unit);
    const std::string best = m_module.LoadStringById(38);
    if (unit.empty()) {
        busui::ShowSetupMessage(this, kMessageCaption, best + "100us!");
        m_clock->setText(QStringLiteral("100us"));
        return false;
    }
    const double seconds = timetext::ScaleTimeUnit(std::strtod(number.c_str(), nullptr), unit);
    const double w = std::trunc(seconds * m_frequency);
    if (w >= 1 && w <= 65535)
        return true;
    const double p = m_frequency > 0 ? 1.0 / m_frequency : 0;
    const timetext::TimeForm proposal = timetext::FormatTimeForm(w < 1 ? p : 65535 * p);
    busui::ShowSetupMessage(this, kMessageCaption, best + proposal.Text() + "!");
    m_clock->setText(QString::fromStdString(proposal.Text()));
    return false;
}

bool CSettingPage::OnApply()
{
    bool ok = CheckBitClock();
    const long length = static_cast<long>(std::strtod(m_length->text().toStdString().c_str(), nullptr));
    if (length < 1 || length > 65535) {
        busui::ShowSetupMessage(this, kMessageCaption, m_module.LoadStringById(41));
        m_length->setText(QStringLiteral("8"));
        ok = false;
    }
    if (!ok)
        return false;
    MillerModule& m = m_module;
    const int colours[4] = {StartColour, DataColour, ParityColour, StopColour};
    for (int i = 0; i < 4; ++i)
        m.SetSetting(colours[i], m_colour[i]->GetColor());
    if (m_channel->currentIndex() >= 0)
        m.SetSetting(Channel, m_channel->currentData().toInt());
    m.SetSetting(StartBit, std::max(m_start->currentIndex(), 0));
    m.SetSetting(StopOption, std::max(m_stop->currentIndex(), 0));
    m.SetSetting(Parity, std::max(m_parity->currentIndex(), 0));
    const int i = m_inaccuracy->currentIndex();
    m.SetNumber(Tolerance, i == 0 ? 0.05 : i == 2 ? 0.15 : 0.1);
    m.SetSetting(InaccuracyIndex, i == 0 || i == 2 ? i : 1);
    m.SetSetting(DataLength, length);
    std::string number, unit;
    SplitValue(m_clock->text().toStdString(), number, unit);
    m.SetNumber(BitTime, timetext::ScaleTimeUnit(std::strtod(number.c_str(), nullptr), unit));
    return true;
}

void CSettingPage::OnDefaults()
{
    m_channel->setCurrentIndex(m_channel->count() > 0 ? 0 : -1);
    m_start->setCurrentIndex(1);
    m_inaccuracy->setCurrentIndex(1);
    m_parity->setCurrentIndex(0);
    m_stop->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i)
        m_colour[i]->SetColor(kColourDefaults[i]);
    // Only the page: the block's data length changes on OK.
    m_length->setText(QStringLiteral("8"));
    ShowBitClock(0.0001);
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(MillerModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, "Item"), 0, 0);
    g->addWidget(Label(this, "Color"), 0, 1);
    const char* names[5] = {"Start", "Data", "Parity", "Stop", "Describe"};
    const int boxes[5] = {17018, 9015, 17016, 17021, 17023}, buttons[5] = {17020, 10046, 17019, 17022, 17024};
    for (int i = 0; i < 5; ++i) {
        m_shown[i] = Named(new QCheckBox(QString::fromLatin1(names[i]), this), boxes[i]);
        m_colour[i] = Named(new busui::CColorButton(this), buttons[i]);
        g->addWidget(m_shown[i], i + 1, 0);
        g->addWidget(m_colour[i], i + 1, 1);
    }
}

void CPacketItemPage::OnInitPage()
{
    for (int i = 0; i < 5; ++i) {
        m_colour[i]->SetColor(m_module.ListPage().ColourOf(kPacketItems[i]));
        m_shown[i]->setChecked(m_module.ListPage().ShownOf(kPacketItems[i]) != 0);
    }
}

bool CPacketItemPage::OnApply()
{
    for (int i = 0; i < 5; ++i) {
        m_module.ListPage().ColourOf(kPacketItems[i]) = m_colour[i]->GetColor();
        m_module.ListPage().ShownOf(kPacketItems[i]) = m_shown[i]->isChecked() ? 1 : 0;
    }
    return true;
}

void CPacketItemPage::OnDefaults()
{
    for (int i = 0; i < 5; ++i) {
        m_colour[i]->SetColor(kPacketDefaults[i]);
        m_shown[i]->setChecked(true);
    }
}

// ---------------------------------------------------------------- data format page

CFormatPage::CFormatPage(MillerModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    m_activate = Named(new QCheckBox(QStringLiteral("Activate"), this), 17045);
    m_label = Named(Label(this, "Data:"), 17031);
    g->addWidget(m_activate, 0, 0);
    g->addWidget(m_label, 1, 0);
    const char* names[4] = {"Binary", "Decimal", "Hexadecimal", "ASCII"};
    for (int i = 0; i < 4; ++i) {
        m_base[i] = Named(new QRadioButton(QString::fromLatin1(names[i]), this), 17046 + i);
        g->addWidget(m_base[i], 1, 1 + i);
    }
    connect(m_activate, &QCheckBox::clicked, this, [this] { Enable(); });
}

void CFormatPage::Enable()
{
    m_label->setEnabled(m_activate->isChecked());
    for (QRadioButton* b : m_base)
        b->setEnabled(m_activate->isChecked());
}

void CFormatPage::OnInitPage()
{
    m_activate->setChecked(m_module.Setting(RadixActive) != 0);
    const int64_t base = m_module.Setting(DataRadix);
    if (base >= 0 && base < 4)
        m_base[base]->setChecked(true);
    Enable();
}

bool CFormatPage::OnApply()
{
    m_module.SetSetting(RadixActive, m_activate->isChecked() ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        if (m_base[i]->isChecked())
            m_module.SetSetting(DataRadix, i);
    return true;
}

void CFormatPage::OnDefaults()
{
    m_activate->setChecked(false);
    m_base[2]->setChecked(true);
    Enable();
}

// ---------------------------------------------------------------- sheet

CMillerSheet::CMillerSheet(MillerModule& m, QWidget* parent) : CSetupSheet(Text(m, 11), parent)
{
    AddPage(new CSettingPage(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    AddPage(new CFormatPage(m, QStringLiteral("Data Format")));
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 8));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, kMessageCaption, MillerHelpPath(m)); });
}

std::string MillerHelpPath(const MillerModule& m)
{
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunMillerSetupSheet));
    return busui::HelpFilePath(folder, Language(m), "MILLER Module.chm");
}

int32_t RunMillerSetupSheet(MillerModule& module)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return busui::kIdCancel;
    CMillerSheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

void InstallMillerSetup()
{
    SetMillerSetupSheet(&RunMillerSetupSheet);
}

} // namespace millermod
