// uartmod's setup sheet: the setup page, the packet page and the data-format page.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <cstdlib>

#include "busui/setup_checks.h"
#include "uart_setup.h"

namespace uartmod {

namespace {

// A sheet of three pages edits the module's settings, with the packet page also working on the
// colours and show flags of the module's list page. Each page follows the same cycle: OnInitPage
// fills the widgets from the module, OnDefaults changes the widgets alone, and OnApply writes them
// back, returning false when an entry is refused. Pages write directly into the shared block, so
// the sheet keeps a copy from its construction and puts it back when it closes with anything but
// OK.
QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// Ids of the setup page's line controls, in UartLineControls order.
constexpr int kPageIds[14] = {1304, 1011, 1010, 1013, 1009, 1012, 1004, 1131, 1132, 1021, 1092, 1093, 1090, 1091};

} // namespace

// ---------------------------------------------------------------- setup page

CUARTSetupPage1::CUARTSetupPage1(UartModule& module, const QString& caption)
    : CSetupPage(caption), m_module(module)
{
    m_c.Create(this, module, kPageIds);
    auto* g = new QGridLayout(this);
    int row = 0;
    // Takes row by reference and advances it only after the second widget, so label and control
    // land in the same row.
    auto add = [&](const char* label, QWidget* w) {
        g->addWidget(Label(this, label), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("Channel:", m_c.channel);
    add("Parity Check:", m_c.parity);
    add("Data Length:", m_c.dataLength);
    add("Transmission Direction:", m_c.direction);
    g->addWidget(Label(this, "Baud Rate:"), row, 0);
    // Row 4, after the four add calls used rows 0 to 3. Only the next call advances the row, which
    // puts the hint in row 5 and Stop Bit in row 6.
    g->addWidget(m_c.baud, row, 1);
    g->addWidget(m_c.measured, row++, 1);  // the same place
    g->addWidget(Label(this, "(Min:1bps, Max:10Mbps)"), row++, 1);
    add("Stop Bit:", m_c.stop);
    add("Percentage Sample:", m_c.sample);
    g->addWidget(m_c.inverted, row, 0);
    g->addWidget(m_c.autoBaud, row++, 1);
    add("Start", m_c.start);
    add("Data", m_c.data);
    add("Parity", m_c.parityColour);
    add("Stop", m_c.stopColour);
}

void CUARTSetupPage1::OnInitPage()
{
    m_c.Load(m_module, false);
}

// A refused check leaves the line settings as they were, but a channel picked here is already in
// the block. No channel is written when the list is empty and its index is -1.
bool CUARTSetupPage1::OnApply()
{
    UartModule& m = m_module;
    // The channel is stored before the checks.
    if (m_c.channel->currentIndex() >= 0)
        m.SetSetting(Channel, m_c.SelectedChannel());
    UartLineControls::Values values;
    if (!m_c.Check(m, this, false, &values))
        return false;
    m_c.Store(m, values);
    return true;
}

void CUARTSetupPage1::OnDefaults()
{
    m_c.Defaults();
}

// ---------------------------------------------------------------- packet page

namespace {
// Indexed like the rows of the page: Data, Parity, Describe.
constexpr uint32_t kPacketDefaults[3] = {0x33CC33, 0xCC3299, 0xFF0505};
}

CPacketItemPage::CPacketItemPage(UartModule& module, const QString& caption)
    : CSetupPage(caption), m_module(module)
{
    auto* g = new QGridLayout(this);
    const char* texts[3] = {"Data", "Parity", "Describe"};
    // Paired by index with the texts above. The same index selects the entry in the list page's
    // ColourOf and ShownOf, so all of these must keep one order.
    const int checkIds[3] = {1014, 1015, 1017}, colourIds[3] = {1012, 1016, 1018};
    for (int i = 0; i < 3; ++i) {
        m_shown[i] = new QCheckBox(QString::fromLatin1(texts[i]), this);
        m_shown[i]->setObjectName(QString::number(checkIds[i]));
        m_colour[i] = new busui::CColorButton(this);
        m_colour[i]->setObjectName(QString::number(colourIds[i]));
        g->addWidget(m_shown[i], i, 0);
        g->addWidget(m_colour[i], i, 1);
    }
    m_mode = new QCheckBox(QStringLiteral("Packet Idle(Time):"), this);
    m_mode->setObjectName(QStringLiteral("1023"));
    m_idle = new CIdleTimeEdit(this);
    m_idle->setObjectName(QStringLiteral("7020"));
    m_idle->SetModuleName(module.App().GetAppName());
    m_picture = new busui::CBitmapStatic(this);
    m_picture->setObjectName(QStringLiteral("1022"));
    g->addWidget(m_mode, 3, 0);
    g->addWidget(m_idle, 3, 1);
    g->addWidget(Label(this, "(Min:10ns, Max:10s)"), 4, 1);
    g->addWidget(m_picture, 5, 0, 1, 2);
    connect(m_mode, &QCheckBox::toggled, m_idle, &QWidget::setEnabled);
}

void CPacketItemPage::OnInitPage()
{
    PacketPage& page = m_module.ListPage();
    for (int i = 0; i < 3; ++i) {
        m_colour[i]->SetColor(page.ColourOf(i));
        m_shown[i]->setChecked(page.ShownOf(i) != 0);
    }
    const bool mode = m_module.Setting(PacketMode) == 1;
    m_mode->setChecked(mode);
    // With packet mode off the field shows 5ms and not the time held in the block.
    m_idle->setText(mode ? QString::fromStdString(m_module.Codec().Text(m_module.Settings(), IdleTime))
                         : QStringLiteral("5ms"));
    // Needed besides the connection made in the constructor: toggled fires only on a change, and a
    // box that starts unticked and stays so would leave the field enabled.
    m_idle->setEnabled(mode);
    m_picture->SetBitmap(busui::BannerImage(160, 48, QStringLiteral("Idle")), 0xFFFFFF, 1.0, 1.0);
}

bool CPacketItemPage::OnApply()
{
    UartModule& m = m_module;
    PacketPage& page = m.ListPage();
    // ColourOf returns a reference, so this assigns into the list page itself.
    for (int i = 0; i < 3; ++i)
        page.ColourOf(i) = m_colour[i]->GetColor();
    m.SetSetting(PacketMode, m_mode->isChecked() ? 1 : 0);
    std::string stored;
    // The time is checked even with packet mode off; the box's state is passed along. A refusal
    // ends the apply here, with the colours and PacketMode already written and the show flags not
    // yet.
    if (!AcceptIdleTime(m_idle->text(), m_mode->isChecked(), &stored)) {
        UartMessage(m, this, 53);
        m_idle->setText(QStringLiteral("5ms"));
        return false;
    }
    m.Codec().SetText(m.Settings(), IdleTime, stored.c_str());
    for (int i = 0; i < 3; ++i)
        page.ShownOf(i) = m_shown[i]->isChecked() ? 1 : 0;
    return true;
}

// The stored colours, flags and time do not change until OnApply reads these widgets.
void CPacketItemPage::OnDefaults()
{
    for (int i = 0; i < 3; ++i) {
        m_colour[i]->SetColor(kPacketDefaults[i]);
        m_shown[i]->setChecked(true);
    }
    m_mode->setChecked(false);
    m_idle->setEnabled(false);
    m_idle->setText(QStringLiteral("5ms"));
}

// ---------------------------------------------------------------- data-format page

DataFormat::DataFormat(UartModule& module, const QString& caption) : CSetupPage(caption), m_module(module)
{
    auto* g = new QGridLayout(this);
    m_active = new QCheckBox(QStringLiteral("Activate"), this);
    m_active->setObjectName(QStringLiteral("1064"));
    m_label = Label(this, "Data:");
    m_label->setObjectName(QStringLiteral("1066"));
    g->addWidget(m_active, 0, 0);
    g->addWidget(m_label, 1, 0);
    const char* texts[4] = {"Binary", "Decimal", "Hexadecimal", "ASCII"};
    // The button index is the stored Radix value. The buttons share a parent, so Qt keeps them
    // mutually exclusive, and OnApply can rely on finding at most one checked.
    for (int i = 0; i < 4; ++i) {
        m_radix[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        m_radix[i]->setObjectName(QString::number(1067 + i));
        g->addWidget(m_radix[i], 1 + i, 1);
    }
    connect(m_active, &QCheckBox::toggled, this, &DataFormat::Enable);
}

// Runs on each toggle of the box and is also called directly after the box is set from code. The
// radix choice itself is kept while the buttons are disabled.
void DataFormat::Enable()
{
    const bool on = m_active->isChecked();
    m_label->setEnabled(on);
    for (QRadioButton* r : m_radix)
        r->setEnabled(on);
}

void DataFormat::OnInitPage()
{
    const int radix = static_cast<int>(m_module.Setting(Field::Radix));
    // A radix outside 0 to 3 is shown as Hexadecimal: a stored 7 checks button 2. The block itself
    // keeps the 7 until OnApply.
    m_radix[radix >= 0 && radix < 4 ? radix : 2]->setChecked(true);
    m_active->setChecked(m_module.Setting(RadixActive) != 0);
    // When RadixActive is 0 on first use, the unticked box does not change and sends no signal, so
    // the buttons would stay enabled without this call.
    Enable();
}

// The radix is stored even when the box is unticked, so the choice is still there when the format
// is activated again. The setup dialog differs: its Default entry leaves Radix untouched.
bool DataFormat::OnApply()
{
    for (int i = 0; i < 4; ++i)
        if (m_radix[i]->isChecked())
            m_module.SetSetting(Field::Radix, i);
    m_module.SetSetting(RadixActive, m_active->isChecked() ? 1 : 0);
    return true;
}

void DataFormat::OnDefaults()
{
    m_radix[2]->setChecked(true);
    m_active->setChecked(false);
    Enable();
}

// ---------------------------------------------------------------- the sheet

namespace {
// In the order in which the constructor adds the pages.
const busui::DialogText kPageCaptions[3] = {{"Configuration"}, {"Packet"}, {"Data Format"}};
}

CUARTSetupSheet::CUARTSetupSheet(UartModule& module, QWidget* parent)
    : CSetupSheet(QString::fromStdString(module.LoadStringById(5)), parent), m_module(module)
{
    const int language = UartLanguage(module);
    AddPage(new CUARTSetupPage1(module, kPageCaptions[0].In(language)));
    AddPage(new CPacketItemPage(module, kPageCaptions[1].In(language)));
    AddPage(new DataFormat(module, kPageCaptions[2].In(language)));
    // Called once the pages are in place, so the sheet opens on Configuration.
    SetActivePage(0);
    auto text = [&](int id) { return QString::fromStdString(module.LoadStringById(id)); };
    SetButtonTexts(text(26), text(29), text(32), text(8));
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), HelpPath()); });
    // Cancel puts back the block as it was at the opening.
    auto opened = std::make_shared<std::vector<uint8_t>>(module.Settings(), module.Settings() + kSettingsSize);
    // The lambda shares ownership of the copy, which therefore outlives the constructor and goes
    // away with the connection. Any result other than kIdOk restores the block, closing by Escape
    // included, and this also takes back settings from pages whose OnApply had already succeeded.
    connect(this, &QDialog::finished, this, [this, opened](int result) {
        if (result != busui::kIdOk)
            std::copy(opened->begin(), opened->end(), m_module.Settings());
    });
}

std::string CUARTSetupSheet::HelpPath() const
{
    // Looked up from the program's folder, unlike the setup dialog, which starts from the
    // plugin's.
    return busui::AnalysisHelpPath(busui::ProgramFolder(), UartLanguage(m_module), "UART");
}

} // namespace uartmod
