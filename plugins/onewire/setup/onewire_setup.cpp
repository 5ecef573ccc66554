// onewiremod's setup sheet, its pages, the setup dialog and the line controls they share.
#include "onewire_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cstdlib>

#include "busui/setup_checks.h"

namespace onewire {

namespace {

using busui::DialogText;
using busui::Named;

// Builds the two windows that edit the 1-Wire settings: a sheet of three pages and a single
// dialog. Both draw on OneWireLineControls, which creates the common widgets under the window's
// own ids, fills them from the module in Load and writes them back through several Store methods.
// Each window lays out these widgets itself and decides when to store. Until an OK, Next or Back,
// edits of the line controls live in the widgets alone. InstallOneWireSetup registers the two
// entry functions with the module.
const DialogText kPinAssignment{"Pin Assignment", "引脚分配", "引腳分配"};
const DialogText kProperty{"Protocol Analyzer Property", "协议分析属性", "協議分析屬性"};
const DialogText kColourGroup{"Protocol Analyzer Color", "协议分析颜色", "協議分析顏色"};
const DialogText kFormatGroup{"Protocol Analyzer Format", "协议分析格式", "協議分析格式"};
const DialogText kSampling{"Sampling Position", "采样位置", "採樣位置"};
const DialogText kOwio{"OWIO:", "OWIO:", "OWIO:"};
const DialogText kSpeedLabel{"Connect Speed:", "连接速度:", "連接速度:"};
const DialogText kOrderLabel{"Transmission Direction:", "传输方向:", "傳輸方向:"};
const DialogText kLengthLabel{"Data Length:", "数据长度:", "數據長度:"};
const DialogText kIgnore{"Ignore the Presence Detect High(tPDH)", "忽略存在检测高电平(tPDH)", "忽略存在檢測高電平(tPDH)"};
const DialogText kStandardLabel{"Standard:", "标准:", "標準:"};
const DialogText kHighLabel{"High:", "高速:", "高速:"};
// The order is fixed by the Speed setting: StoreLine saves the list index as it is, so entry 0 is
// standard, 1 high and 2 Auto.
const DialogText kSpeeds[3] = {{"Standard(1 us)", "标准(1 us)", "標準(1 us)"},
                               {"High(0.2 us)", "高速(0.2 us)", "高速(0.2 us)"},
                               {"Auto", "自动", "自動"}};
// The list index is the stored BitOrder value, so these two must not change places.
const DialogText kOrders[2] = {{"MSB->LSB"}, {"LSB->MSB"}};
// Names, setting fields and default colours are three parallel arrays; index i means the same item
// in each of them, and in the colour buttons too.
const DialogText kColourNames[3] = {{"Reset Pulse", "复位脉冲", "復位脈衝"},
                                    {"Presence Pulse", "存在脉冲", "存在脈衝"},
                                    {"Data", "数据", "數據"}};
constexpr int kColourFields[3] = {ResetPulseColor, PresencePulseColor, DataColor};
constexpr uint32_t kDefaultColours[3] = {0xB074D9, 0xCC33CC, 0x33CC33};
// Used both as Speed setting values and as positions in the speed list.
constexpr int kStandardSpeed = 0, kHighSpeed = 1, kAutoSpeed = 2;

// An id other than 0 becomes the object name in decimal, the form in which the controls carry
// their numbers. With 0 the label stays unnamed.
QLabel* Label(QWidget* parent, const QString& text, int id = 0)
{
    auto* l = new QLabel(text, parent);
    if (id)
        l->setObjectName(QString::number(id));
    return l;
}

int ValueOf(const QString& text)
{
    // strtol reads the leading digits and gives 0 for empty text, so "12" becomes 12 and ""
    // becomes 0. The callers therefore check for empty fields before they store.
    return static_cast<int>(std::strtol(text.toLatin1().constData(), nullptr, 10));
}

} // namespace

// ---------------------------------------------------------------- illustrations

QImage SamplePointPicture(int id)
{
    // One slot: the line high, its falling edge, the low part, the rise; an
    // arrow down at the sample instant, and its label where the speed has one.
    const int width = id == kAutoPicture ? 150 : 180, height = 64;
    // The Auto picture is narrower by the space for a label, which it doesn't have. The signal
    // itself ends at x = 146 and fits both widths.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The drawing consists of straight lines on whole pixels, which stay sharp without smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x20, 0x40, 0xA0), 2));
    // The falling edge sits at x = 20 in all pictures; the high speed gets the shorter low part,
    // 40 pixels instead of 70.
    const int top = 14, bottom = 50, fall = 20, rise = id == kHighPicture ? 60 : 90;
    p.drawLine(4, top, fall, top);
    p.drawLine(fall, top, fall, bottom);
    p.drawLine(fall, bottom, rise, bottom);
    p.drawLine(rise, bottom, rise, top);
    p.drawLine(rise, top, 146, top);
    // Not to scale: the 4us instant is drawn 20 pixels after the falling edge and the 30us one 40
    // pixels after it. Auto shares the position of the standard speed.
    const int sample = id == kHighPicture ? 40 : 60;
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1));
    p.drawLine(sample, 2, sample, bottom - 4);
    p.drawLine(sample - 3, bottom - 8, sample, bottom - 4);
    p.drawLine(sample + 3, bottom - 8, sample, bottom - 4);
    // The time from the falling edge to the sample instant.
    p.drawLine(fall, bottom + 8, sample, bottom + 8);
    // Auto has no single sample time to name, so it gets neither text nor the wider image.
    if (id != kAutoPicture) {
        p.setPen(Qt::black);
        p.drawText(QRect(sample + 6, top + 4, 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   id == kHighPicture ? QStringLiteral("4us") : QStringLiteral("30us"));
    }
    return image;
}

int PictureOfSpeed(int speed)
{
    // Anything but 0 and 1 gets the Auto picture, the same fallback that Load uses for the list.
    return speed == kStandardSpeed ? kStandardPicture : speed == kHighSpeed ? kHighPicture : kAutoPicture;
}

std::string OneWireSheetHelpPath(const OneWireModule& m)
{
    // The address of a function from this library tells ModuleFolder which module to locate, so
    // the help path starts from the plugin and not from the host program.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunOneWireSetupSheet));
    return busui::AnalysisHelpPath(folder, busui::HostLanguage(m), "1-Wire");
}

std::string OneWireDialogHelpPath(const OneWireModule& m)
{
    // Uses the same address for locating the module, but names the dialog's own help file.
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunOneWireSetupSheet), busui::HostLanguage(m),
                                 "Protocol Analyzer 1WIRE ModuleEx.chm");
}

// ---------------------------------------------------------------- line controls

void OneWireLineControls::Create(QWidget* parent, const OneWireModule& m, const int ids[kIdCount], int language)
{
    // The ids are positional: ids[0] is the channel list, ids[13] the picture, ids[14] to ids[16]
    // the colour buttons. Both callers' tables have to follow this order. Widgets are created here
    // but not placed; that is the window's part.
    channel = Named(new busui::CXTipComboBox(parent), ids[0]);
    speed = Named(new QComboBox(parent), ids[1]);
    order = Named(new QComboBox(parent), ids[2]);
    // Limits 1 and 32 with "8" as the default text. The range label and the refill in LengthFilled
    // repeat these numbers, so a change has to reach all three.
    length = Named(new busui::CRangeDigitsEdit(m, 1, 32, 29, "8"), ids[3]);
    lengthUnit = Label(parent, QStringLiteral("bit"), ids[4]);
    lengthRange = Label(parent, QStringLiteral("(Min:1,Max:32)"), ids[5]);
    ignorePresence = Named(new QCheckBox(kIgnore.In(language), parent), ids[6]);
    // The two sample-point edits: mode 1 (standard) and mode 0 (high).
    standard = Named(new busui::CRangeDigitsEdit(m, 1, 120, 23, "30"), ids[7]);
    standardUnit = Label(parent, QStringLiteral("us"), ids[8]);
    standardRange = Label(parent, QStringLiteral("(Min:1,Max:120)"), ids[9]);
    // Here the limits are 1 and 16, and "4" is the text that Defaults and SamplePointsFilled
    // restore.
    high = Named(new busui::CRangeDigitsEdit(m, 1, 16, 26, "4"), ids[10]);
    highUnit = Label(parent, QStringLiteral("us"), ids[11]);
    highRange = Label(parent, QStringLiteral("(Min:1,Max:16)"), ids[12]);
    picture = Named(new busui::CBitmapStatic(parent), ids[13]);
    for (int i = 0; i < 3; ++i)
        colour[i] = Named(new busui::CColorButton(parent), ids[14 + i]);
    // The number edits are constructed without a parent. This puts them into the window and lets
    // Qt delete them along with it.
    for (busui::CRangeDigitsEdit* e : {length, standard, high})
        e->setParent(parent);
    // Filled before the connection below is made: the first item added moves the list's index from
    // -1 to 0, which would otherwise run SpeedRule in the middle of the set-up.
    for (const DialogText& t : kSpeeds)
        speed->addItem(t.In(language));
    for (const DialogText& t : kOrders)
        order->addItem(t.In(language));
    // Sized with the Auto picture, then switched to the speed's own.
    picture->SetBitmap(SamplePointPicture(kAutoPicture), 0xFFFFFF, 1.0, 1.0);
    // Freezes the control at its present size, so the wider standard and high pictures can't shift
    // the layout later.
    picture->setFixedSize(picture->size());
    // Must name the picture really on display, as SpeedRule redraws on a difference alone.
    shownPicture = kAutoPicture;
    // The parent is the context object, so the connection ends with the window. The lambda keeps
    // this, so the controls object has to stay at its address while the parent lives.
    QObject::connect(speed, &QComboBox::currentIndexChanged, parent, [this] { SpeedRule(); });
}

void OneWireLineControls::Load(const OneWireModule& m)
{
    // Takes the channels from the module's record and passes the stored channel for the selection.
    busui::FillChannelList(channel, m.Record(), m.Setting(Channel));
    busui::SelectIndex(order, m.Setting(BitOrder));
    // Any speed other than 0 and 1 decodes as Auto, and shows so.
    const int64_t s = m.Setting(Speed);
    // A stored 7, for example, selects entry 2. Storing afterwards writes that 2, so an odd value
    // is normalised by the next OK.
    speed->setCurrentIndex(s == kStandardSpeed || s == kHighSpeed ? static_cast<int>(s) : kAutoSpeed);
    for (int i = 0; i < 3; ++i)
        colour[i]->SetColor(static_cast<uint32_t>(m.Setting(kColourFields[i])));
    standard->setText(QString::number(m.Setting(StandardSamplePoint)));
    high->setText(QString::number(m.Setting(HighSamplePoint)));
    length->setText(QString::number(m.Setting(DataLength)));
    ignorePresence->setChecked(m.Setting(IgnorePresenceHigh) != 0);
    // Called directly because the list signals just real changes: with a stored speed of 0 the
    // index was 0 already, and the edits would keep their old enabled state.
    SpeedRule();
}

// Brings the sample-point edits and the picture in line with the chosen speed. It may run any
// number of times, as it depends on the list index and shownPicture alone.
void OneWireLineControls::SpeedRule()
{
    const int s = speed->currentIndex();
    // Standard enables the first edit, High the second, and Auto both, since each condition
    // excludes just the opposite speed.
    const bool standardOn = s != kHighSpeed, highOn = s != kStandardSpeed;
    for (QWidget* w : std::initializer_list<QWidget*>{standard, standardUnit, standardRange})
        w->setEnabled(standardOn);
    for (QWidget* w : std::initializer_list<QWidget*>{high, highUnit, highRange})
        w->setEnabled(highOn);
    const int shown = PictureOfSpeed(s);
    // Skips the redraw when the speed changed but its picture is on display already.
    if (shown != shownPicture) {
        picture->ChangeBitmap(SamplePointPicture(shown));
        shownPicture = shown;
    }
}

// Resets the widgets and leaves the module's settings alone, so cancelling afterwards still keeps
// the old values.
void OneWireLineControls::Defaults()
{
    // The first channel of the list, or no selection (-1) if the list is empty.
    channel->setCurrentIndex(channel->count() ? 0 : -1);
    order->setCurrentIndex(0);
    speed->setCurrentIndex(kStandardSpeed);
    standard->setText(QStringLiteral("30"));
    high->setText(QStringLiteral("4"));
    standardRange->setText(QStringLiteral("(Min:1,Max:120)"));
    length->setText(QStringLiteral("8"));
    ignorePresence->setChecked(false);
    // Needed even after setCurrentIndex above, which signals nothing when Standard was already
    // selected.
    SpeedRule();
    for (int i = 0; i < 3; ++i)
        colour[i]->SetColor(kDefaultColours[i]);
}

// Although const, it changes what the user sees: an empty edit in use gets its default back and
// the answer is false. The press is refused once with the default on show, and the next press
// passes.
bool OneWireLineControls::SamplePointsFilled() const
{
    const int s = speed->currentIndex();
    bool filled = true;
    // The standard edit matters for Standard and Auto. With High it is disabled, and an empty one
    // doesn't hold up the press.
    if (s != kHighSpeed && standard->text().isEmpty()) {
        standard->setText(QStringLiteral("30"));
        filled = false;
    }
    // Not an else branch: with Auto both edits may be empty, and both are refilled in the same
    // press.
    if (s != kStandardSpeed && high->text().isEmpty()) {
        high->setText(QStringLiteral("4"));
        filled = false;
    }
    return filled;
}

// Same rule as for the sample points: refill with the default and refuse once. The callers ask
// this second, after SamplePointsFilled, so when both kinds of field are empty the length is
// refilled by the following press.
bool OneWireLineControls::LengthFilled() const
{
    if (!length->text().isEmpty())
        return true;
    length->setText(QStringLiteral("8"));
    return false;
}

// Channel, speed and bit order come from lists and can't be left empty like an edit. That is why
// they form a part of their own, which Back stores without any check.
void OneWireLineControls::StoreLine(OneWireModule& m) const
{
    m.SetSetting(Channel, busui::SelectedChannel(channel, m.Setting(Channel)));
    // The index is the setting's value, 0 to 2, in the order of kSpeeds.
    m.SetSetting(Speed, speed->currentIndex());
    m.SetSetting(BitOrder, order->currentIndex());
}

// Writes both sample points whatever the speed, the disabled one included. Call it after
// SamplePointsFilled has returned true, so the edits in use hold text.
void OneWireLineControls::StoreSamplePoints(OneWireModule& m) const
{
    m.SetSetting(StandardSamplePoint, ValueOf(standard->text()));
    m.SetSetting(HighSamplePoint, ValueOf(high->text()));
}

// Call it after LengthFilled has returned true, because empty text would be stored as 0.
void OneWireLineControls::StoreLength(OneWireModule& m) const
{
    m.SetSetting(DataLength, ValueOf(length->text()));
}

// Colours and the check box hold a value at all times, so this part needs no check first.
void OneWireLineControls::StoreRest(OneWireModule& m) const
{
    for (int i = 0; i < 3; ++i)
        m.SetSetting(kColourFields[i], colour[i]->GetColor());
    m.SetSetting(IgnorePresenceHigh, ignorePresence->isChecked() ? 1 : 0);
}

// ---------------------------------------------------------------- configuration page

namespace {
// In the order Create expects, from the channel list to the three colour buttons. kDialogIds uses
// the same order with other numbers.
constexpr int kPageIds[OneWireLineControls::kIdCount] = {1011, 1272, 1274, 1063, 1077, 1075, 1071, 1065, 1073,
                                                         1069, 1074, 1078, 1079, 1671, 1031, 1034, 1054};
// One label id per entry of kColourNames.
constexpr int kPageColourLabels[3] = {1028, 1052, 1058};
} // namespace

C1WireSetupPage1::C1WireSetupPage1(OneWireModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    const int language = busui::HostLanguage(m);
    // Creates the widgets before the layout below refers to them. They still lack the module's
    // values, which OnInitPage loads.
    m_c.Create(this, m, kPageIds, language);
    // Columns 0 to 3 hold the line and sampling settings, columns 4 and 5 the colours and the
    // picture.
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, kPinAssignment.In(language), 1100), 0, 0, 1, 4);
    g->addWidget(Label(this, kOwio.In(language), 1101), 1, 0);
    g->addWidget(m_c.channel, 1, 1, 1, 3);
    g->addWidget(Label(this, kProperty.In(language), 1102), 2, 0, 1, 4);
    g->addWidget(Label(this, kSpeedLabel.In(language), 1103), 3, 0);
    g->addWidget(m_c.speed, 3, 1, 1, 3);
    g->addWidget(Label(this, kOrderLabel.In(language), 1104), 4, 0);
    g->addWidget(m_c.order, 4, 1, 1, 3);
    g->addWidget(Label(this, kLengthLabel.In(language), 1105), 5, 0);
    g->addWidget(m_c.length, 5, 1);
    g->addWidget(m_c.lengthUnit, 5, 2);
    g->addWidget(m_c.lengthRange, 5, 3);
    g->addWidget(m_c.ignorePresence, 6, 0, 1, 4);
    g->addWidget(Label(this, kColourGroup.In(language), 1108), 0, 4, 1, 2);
    // Each colour takes one row, its name in column 4 and its button next to it, starting below
    // the group heading in row 0.
    for (int i = 0; i < 3; ++i) {
        g->addWidget(Label(this, kColourNames[i].In(language), kPageColourLabels[i]), 1 + i, 4);
        g->addWidget(m_c.colour[i], 1 + i, 5);
    }
    g->addWidget(Label(this, kSampling.In(language), 1061), 7, 0, 1, 4);
    g->addWidget(Label(this, kStandardLabel.In(language), 1072), 8, 0);
    g->addWidget(m_c.standard, 8, 1);
    g->addWidget(m_c.standardUnit, 8, 2);
    g->addWidget(m_c.standardRange, 8, 3);
    g->addWidget(Label(this, kHighLabel.In(language), 1076), 9, 0);
    g->addWidget(m_c.high, 9, 1);
    g->addWidget(m_c.highUnit, 9, 2);
    g->addWidget(m_c.highRange, 9, 3);
    // Spans rows 7 to 9, so the picture stands beside the sampling heading and the two
    // sample-point edits.
    g->addWidget(m_c.picture, 7, 4, 3, 2, Qt::AlignLeft | Qt::AlignTop);
    // The empty row 10 takes up spare height, which keeps the rows above together at the top.
    g->setRowStretch(10, 1);
}

// Reads the values from the module here and not in the constructor, so the page shows the settings
// as they are when it is initialised.
void C1WireSetupPage1::OnInitPage()
{
    m_c.Load(m_module);
}

bool C1WireSetupPage1::OnApply()
{
    // A refused OK stores nothing: the empty-field rules run before anything is written.
    if (!m_c.SamplePointsFilled() || !m_c.LengthFilled())
        return false;
    // From here on all edits in use hold text, so the four parts are written without further
    // checks.
    m_c.StoreRest(m_module);
    m_c.StoreLine(m_module);
    m_c.StoreSamplePoints(m_module);
    m_c.StoreLength(m_module);
    return true;
}

// Changes the widgets alone; the settings follow when OnApply succeeds.
void C1WireSetupPage1::OnDefaults()
{
    m_c.Defaults();
}

// ---------------------------------------------------------------- packet and format pages

namespace {
// Option entries: 0 Data, 1 Describe.
constexpr busui::PacketRow kPacketRows[] = {
    {0, "Data", 1478, 1479, 0x33CC33},
    {1, "Describe", 1481, 1482, 0xFF0505},
};
constexpr busui::FormatRow kFormatRows[1] = {{"Data:", 1185, {1183, 1188, 1190, 1192}}};
// Parallel to kFormatRows: the setting at index i belongs to the format row at index i.
constexpr int kRadixFields[1] = {DataRadix};
// In page order: configuration, packet list, data format.
const DialogText kPageCaptions[3] = {{"Configuration", "配置", "配置"},
                                     {"Packet", "数据包", "數據包"},
                                     {"Data Format", "数据格式", "數據格式"}};
} // namespace

// Works on the module's own ListPage, not on the line controls, so OneWireLineControls has no part
// in this page.
CPacketItemPage::CPacketItemPage(OneWireModule& m, const QString& caption)
    : CPacketListPage(caption, m.ListPage(), kPacketRows)
{
}

// Bound to RadixActive and DataRadix, the same two settings the dialog writes in StoreBase, so
// both windows edit one data format.
COneWireFormatPage::COneWireFormatPage(OneWireModule& m, const QString& caption)
    : CGroupFormatPage(caption, 1179, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kRadixFields))
{
}

// ---------------------------------------------------------------- the sheet

C1WireSetupSheet::C1WireSetupSheet(OneWireModule& m, QWidget* parent) : CSetupSheet(busui::ModuleText(m, 5), parent)
{
    const int language = busui::HostLanguage(m);
    // The order of these calls is the order of the pages, and the configuration page at index 0 is
    // opened first.
    AddPage(new C1WireSetupPage1(m, kPageCaptions[0].In(language)));
    AddPage(new CPacketItemPage(m, kPageCaptions[1].In(language)));
    AddPage(new COneWireFormatPage(m, kPageCaptions[2].In(language)));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, 35), busui::ModuleText(m, 38), busui::ModuleText(m, 41),
                   busui::ModuleText(m, 8));
    // The help path is worked out when help is asked for. The handler keeps a reference to the
    // module, which therefore has to outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), OneWireSheetHelpPath(m)); });
}

// ---------------------------------------------------------------- the dialog

namespace {
constexpr int kDialogIds[OneWireLineControls::kIdCount] = {1035, 1051, 1055, 1177, 1066, 1064, 1071, 1092, 1152,
                                                           1154, 1081, 1085, 1091, 1155, 1080, 1082, 1084};
constexpr int kDialogColourLabels[3] = {1074, 1076, 1078};
// One base list per colour row: the first two belong to the pulses, the third to the data.
constexpr int kBaseIds[3] = {1086, 1088, 1090};
constexpr int kBack = 1170, kNext = 1172, kOk = 1180, kCancel = 1176, kDefault = 1174;
} // namespace

COneWireSetupDialog::COneWireSetupDialog(OneWireModule& m, int mode, QWidget* parent)
    : CWizardDialog(parent), m_module(m)
{
    // One language is read at the start and used for every text of the dialog, so they can't get
    // mixed.
    const int language = busui::HostLanguage(m);
    setWindowTitle(DialogText{"PROTOCOL ANALYZER 1-WIRE", "协议分析仪 1-WIRE", "協議分析儀 1-WIRE"}.In(language));
    setFixedSize(600, 470);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), OneWireDialogHelpPath(m_module)); });
    auto* banner = Named(new busui::CBitmapStatic(this), 1193);
    banner->move(10, 5);
    banner->SetBitmap(busui::BannerImage(580, 60, QStringLiteral("1-WIRE")), 0xFFFFFF, 1.0, 1.0);

    auto* body = new QWidget(this);
    // The body covers y = 68 to 420, between the banner at the top and the buttons at y = 430.
    body->setGeometry(0, 68, 600, 352);
    // The body is the parent, so the widgets share a coordinate system with the grid that places
    // them.
    m_c.Create(body, m, kDialogIds, language);
    auto* g = new QGridLayout(body);
    g->addWidget(Label(body, kPinAssignment.In(language), 1062), 0, 0, 1, 4);
    g->addWidget(Label(body, kOwio.In(language), 1039), 1, 0);
    g->addWidget(m_c.channel, 1, 1, 1, 3);
    g->addWidget(Label(body, kProperty.In(language), 1060), 2, 0, 1, 4);
    g->addWidget(Label(body, kSpeedLabel.In(language), 1041), 3, 0);
    g->addWidget(m_c.speed, 3, 1, 1, 3);
    g->addWidget(Label(body, kOrderLabel.In(language), 1053), 4, 0);
    g->addWidget(m_c.order, 4, 1, 1, 3);
    g->addWidget(Label(body, kLengthLabel.In(language), 1057), 5, 0);
    g->addWidget(m_c.length, 5, 1);
    g->addWidget(m_c.lengthUnit, 5, 2);
    g->addWidget(m_c.lengthRange, 5, 3);
    g->addWidget(m_c.ignorePresence, 6, 0, 1, 4);
    g->addWidget(Label(body, kSampling.In(language), 1159), 7, 0, 1, 4);
    g->addWidget(Label(body, kStandardLabel.In(language), 1089), 8, 0);
    g->addWidget(m_c.standard, 8, 1);
    g->addWidget(m_c.standardUnit, 8, 2);
    g->addWidget(m_c.standardRange, 8, 3);
    g->addWidget(Label(body, kHighLabel.In(language), 1087), 9, 0);
    g->addWidget(m_c.high, 9, 1);
    g->addWidget(m_c.highUnit, 9, 2);
    g->addWidget(m_c.highRange, 9, 3);
    g->addWidget(Label(body, kFormatGroup.In(language), 1157), 0, 4, 1, 3);
    g->addWidget(Label(body, DialogText{"Item", "项目", "項目"}.In(language), 1068), 1, 4);
    g->addWidget(Label(body, DialogText{"Color", "颜色", "顏色"}.In(language), 1070), 1, 5);
    g->addWidget(Label(body, DialogText{"Data Format", "数据格式", "數據格式"}.In(language), 1072), 1, 6);
    for (int i = 0; i < 3; ++i) {
        g->addWidget(Label(body, kColourNames[i].In(language), kDialogColourLabels[i]), 2 + i, 4);
        g->addWidget(m_c.colour[i], 2 + i, 5);
        auto* list = Named(new QComboBox(body), kBaseIds[i]);
        // Reset and presence pulses carry no value to format, so their lists are fixed and kept
        // for display. The third row's list is the one StoreBase reads.
        if (i < 2) {
            busui::FixBaseList(list, language);
            m_fixedBase[i] = list;
        } else {
            busui::FillBaseList(list, language);
            m_dataBase = list;
        }
        g->addWidget(list, 2 + i, 6);
    }
    // Rows 6 to 9 of the right-hand columns, below the colour and format rows, which end at row 4.
    g->addWidget(m_c.picture, 6, 4, 4, 3, Qt::AlignLeft | Qt::AlignTop);
    g->setRowStretch(10, 1);

    // The positions suit mode 0. OK and Default share x = 90 because OK is hidden there; the other
    // modes move the buttons they show.
    const struct {
        int id;
        DialogText text;
        int x;
    } buttons[] = {{kOk, {"OK", "确定", "確定"}, 90},
                   {kDefault, {"Default", "默认", "預設"}, 90},
                   {kBack, {"Back", "上一步", "上一步"}, 195},
                   {kNext, {"Next", "下一步", "下一步"}, 295},
                   {kCancel, {"Cancel", "取消", "取消"}, 395}};
    for (const auto& b : buttons)
        busui::DialogButton(this, b.text.In(language), b.id)->setGeometry(b.x, 430, 90, 26);
    Button(kNext)->setDefault(true);
    // Mode 0 is the wizard form with Back and Next. Any other mode shows OK, Cancel and Default
    // and hides the two step buttons.
    if (mode != 0) {
        Button(kOk)->move(310, 430);
        Button(kCancel)->move(395, 430);
        Button(kDefault)->move(485, 430);
        Button(kBack)->hide();
        Button(kNext)->hide();
    } else {
        Button(kOk)->hide();
    }
    // Cancel goes straight to reject and stores nothing, while Back does store, as OnBack shows.
    connect(Button(kOk), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(kDefault), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(kCancel), &QPushButton::clicked, this, [this] { reject(); });

    // Loaded after all widgets have been created and placed; this also sets the enabled state of
    // the edits and the picture through SpeedRule.
    m_c.Load(m);
    // Both pulse lists are for display, so the user can't open them.
    for (QComboBox* list : m_fixedBase)
        list->setEnabled(false);
    // With "Activate" set the stored base shows (one outside 0..4 as "Binary"), else "Default".
    const int64_t base = m.Setting(DataRadix);
    // With the flag at 0 a stored base of 3 still shows "Default"; with the flag set 3 shows entry
    // 3, and 9 shows entry 0.
    m_dataBase->setCurrentIndex(m.Setting(RadixActive) == 0   ? busui::kBaseDefault
                                : base >= 0 && base <= 4 ? static_cast<int>(base)
                                                         : 0);
}

// The reverse of the selection made in the constructor. "Default", or no selection, clears the
// flag and leaves the stored base as it was; a real base is stored together with the flag, without
// which it would not show the next time.
void COneWireSetupDialog::StoreBase() const
{
    const int chosen = m_dataBase->currentIndex();
    if (chosen < 0 || chosen == busui::kBaseDefault) {
        m_module.SetSetting(RadixActive, 0);
    } else {
        m_module.SetSetting(DataRadix, chosen);
        m_module.SetSetting(RadixActive, 1);
    }
}

void COneWireSetupDialog::OnBack()
{
    // Back writes what the empty-field rules let through, then the rest, and closes.
    m_c.StoreLine(m_module);
    // The checks are nested: with an empty sample point in use, neither the sample points nor the
    // length are written and their former settings stay. With an empty length the sample points
    // are still saved.
    if (m_c.SamplePointsFilled()) {
        m_c.StoreSamplePoints(m_module);
        if (m_c.LengthFilled())
            m_c.StoreLength(m_module);
    }
    m_c.StoreRest(m_module);
    StoreBase();
    Finish(busui::kResultBack);
}

// The common end of the accepting buttons, which differ in the result code. After a refusal the
// dialog stays open with the defaults filled in, so a second press can succeed.
void COneWireSetupDialog::Press(int code)
{
    // A refused press writes nothing.
    if (!m_c.SamplePointsFilled() || !m_c.LengthFilled())
        return;
    m_c.StoreLine(m_module);
    m_c.StoreSamplePoints(m_module);
    m_c.StoreLength(m_module);
    m_c.StoreRest(m_module);
    StoreBase();
    // Last, since it closes the dialog with the caller's code; all settings are written by then.
    Finish(code);
}

// Extends the controls' own defaults by the base lists, which OneWireLineControls doesn't know.
void COneWireSetupDialog::OnDefault()
{
    m_c.Defaults();
    for (QComboBox* list : m_fixedBase)
        list->setCurrentIndex(0);
    // Stored later, this entry makes StoreBase clear RadixActive.
    m_dataBase->setCurrentIndex(busui::kBaseDefault);
}

// ---------------------------------------------------------------- installation

int32_t RunOneWireSetupSheet(OneWireModule& module)
{
    return busui::RunSetupSheet<C1WireSetupSheet>(module);
}

int32_t RunOneWireSetupDialog(OneWireModule& module, int32_t mode)
{
    // The mode travels on to the dialog's constructor, where 0 picks the Back and Next form.
    return busui::RunSetupWizard<COneWireSetupDialog>(module, mode);
}

void InstallOneWireSetup()
{
    // Sets both entries in one assignment, the sheet first and the dialog second; the order has to
    // match the members of the structure.
    OneWireSetupWindows::Installed() = {&RunOneWireSetupSheet, &RunOneWireSetupDialog};
}

} // namespace onewire
