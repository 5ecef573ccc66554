// ps2mod's setup sheet, its pages, the setup wizard and its format dialog.
#include "ps2_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace ps2mod {

namespace {

using busui::DialogText;
using busui::Named;

// Numbers of message texts in the module's own text table, looked up through WarnById and
// ModuleText; the DialogText constants below carry their translations with them instead.
constexpr int kWidthMessage = 11, kSameOnClock = 44, kSameOnData = 47, kMouseText = 83, kKeyboardText = 86;
// Limits in microseconds, both ends allowed. The drop-down offers 50 to 100 only, so a width from
// 20 to 49 has to be typed.
constexpr int kMinWidth = 20, kMaxWidth = 100, kDefaultWidth = 50;

// Each text is given in English, simplified Chinese and traditional Chinese, in that order; In()
// picks one by the host's language, so a new entry must keep the order.
const DialogText kPinAssignment{"Pin Assignment", "引脚分配", "腳位分配"};
const DialogText kProperty{"Protocol Analyzer Property", "协议分析仪属性", "協議分析儀屬性"};
const DialogText kColourGroup{"Protocol Analyzer Color", "协议分析仪颜色", "協議分析儀顏色"};
const DialogText kFormatGroup{"Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"};
const DialogText kTimingGroup{"Timing", "时序", "時序"};
const DialogText kSettingsButton{"Settings...", "设置...", "設定..."};
const DialogText kRising{"Rising", "上升沿", "上升緣"};
const DialogText kFalling{"Falling", "下降沿", "下降緣"};
const DialogText kMaxWidthLabel{"Max CLK Width:", "最大时钟宽度:", "最大時脈寬度:"};
const DialogText kDirection{"Transmission Direction:", "传输方向:", "傳輸方向:"};
const DialogText kDecodingBox{"Device Decoding:", "设备解码:", "裝置解碼:"};
// The sheet's page and the wizard's dialog word the edge labels a little differently.
const DialogText kPageHostEdge{"Sampling Mode of  PC To Device:", "PC到设备采样方式:", "PC到裝置取樣方式:"};
const DialogText kPageDeviceEdge{"Sampling Mode of Device To PC:", "设备到PC采样方式:", "裝置到PC取樣方式:"};
const DialogText kWizardHostEdge{"Sampling Mode of PC to Device :", "PC到设备采样方式:", "PC到裝置取樣方式:"};
const DialogText kWizardDeviceEdge{"Sampling Mode of Device to PC:", "设备到PC采样方式:", "裝置到PC取樣方式:"};

// A non-zero id becomes the label's object name in decimal. With 0 the label stays without a name.
QLabel* Label(QWidget* parent, const DialogText& text, int language, int id = 0)
{
    auto* l = new QLabel(text.In(language), parent);
    if (id)
        l->setObjectName(QString::number(id));
    return l;
}

// The last position of list whose item holds channel, or -1.
int LastChannelPosition(const QComboBox* list, int64_t channel)
{
    // Searching from the end decides between duplicates: with items holding channels 3, 5, 3,
    // channel 3 is found at position 2.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemData(i).toLongLong() == channel)
            return i;
    return -1;
}

// The ten record colours: label text and id, button id, settings field, default.
struct ColourSlot {
    const char* text;
    int labelId;
    int button;
    int field;
    uint32_t defaults;
};
// The order is shared. The page's colour buttons and the rows of the wizard's format dialog use
// the same index, so a colour added or moved here must move in kFormatDialogRows as well.
constexpr ColourSlot kColours[10] = {
    {"Start", 11004, 11005, StartColor, 0xCCCC66},       {"Data", 11006, 11007, DataColor, 0x33CC33},
    {"Parity", 11008, 11009, ParityColor, 0xCC3299},     {"Stop", 11010, 11011, StopColor, 0x0000CC},
    {"ACK", 11012, 11013, AckColor, 0x8000FF},           {"NACK", 11020, 11021, NackColor, 0x8E75F9},
    {"Overflow", 11022, 11023, OverflowColor, 0xB8A347}, {"XY", 11025, 11026, XyColor, 0x93A1EA},
    {"Press", 11027, 11028, PressColor, 0x8B4EF6},       {"Release", 11029, 11030, ReleaseColor, 0xC998C0},
};

} // namespace

std::string Ps2HelpPath(const Ps2Module& m, bool wizard)
{
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunPs2SetupSheet), busui::HostLanguage(m),
                                 wizard ? "PS2ModuleEx.chm" : "PS2Module.chm");
}

// Compares each channel with the first one that is not null. Channel numbers 2, 2, 4 give true; an
// absent record, a single channel or equal numbers throughout give false. ChannelDefaults uses it
// to decide whether there are two lines to choose from.
bool HasDistinctChannels(const CBPOParamters* record)
{
    if (!record)
        return false;
    const CBPOSubItem* first = nullptr;
    for (int i = 0; i < record->GetChannelCount(); ++i) {
        const CBPOSubItem* c = record->GetChannel(i);
        if (!c)
            continue;
        if (!first)
            first = c;
        else if (c->m_nChannel != first->m_nChannel)
            return true;
    }
    return false;
}

QImage Ps2Banner()
{
    QImage img(586, 113, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 586, 113);
    g.setColorAt(0, QColor(0x10, 0x30, 0x80));
    g.setColorAt(1, QColor(0x40, 0x90, 0xE0));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(0xC8, 0xDC, 0xF8, 0x90), 2));
    for (int line = 0; line < 3; ++line) {
        // The three waves stand 30 pixels apart and get slower downwards. The middle one has top
        // 48, bottom 64 and period 34, so it changes level every 17 pixels.
        const int top = 18 + line * 30, bottom = top + 16, period = 24 + line * 10;
        QPolygon wave;
        bool high = line % 2 == 0;
        for (int x = 0; x <= 586; x += period / 2) {
            // Two points at the same x, one before and one after the level flips, draw the
            // vertical edge; the next pair adds the flat part.
            wave << QPoint(x, high ? top : bottom);
            high = !high;
            wave << QPoint(x, high ? top : bottom);
        }
        p.drawPolyline(wave);
    }
    return img;
}

// ---------------------------------------------------------------- line controls

Ps2LineControls::Ps2LineControls(QWidget* parent, Ps2Module& module) : m_module(module), m_parent(parent)
{
    clock = Named(new busui::CXTipComboBox(parent), ids::Clock);
    data = Named(new busui::CXTipComboBox(parent), ids::Data);
    hostToDevice = Named(new busui::CXTipComboBox(parent), ids::HostToDeviceEdge);
    deviceToHost = Named(new busui::CXTipComboBox(parent), ids::DeviceToHostEdge);
    width = Named(new busui::CNumericComboBox(parent), ids::ClockWidth);
    bitOrder = Named(new busui::CXTipComboBox(parent), ids::BitOrder);
    decoding = Named(new QCheckBox(parent), ids::DeviceDecoding);
    kind = Named(new busui::CXTipComboBox(parent), ids::DeviceKind);
    // This signal also fires when code changes the index. Load and ChannelDefaults therefore block
    // both lists while they set them, or a passing state with equal positions would raise the
    // warning.
    QObject::connect(clock, &QComboBox::currentIndexChanged, parent, [this] { SelectionChanged(kSameOnClock); });
    QObject::connect(data, &QComboBox::currentIndexChanged, parent, [this] { SelectionChanged(kSameOnData); });
    // The clicked signal comes from the user only, not from setChecked, so Load and OptionDefaults
    // have to enable or disable the device list themselves.
    QObject::connect(decoding, &QCheckBox::clicked, parent, [this] { OnDeviceDecoding(); });
}

// Returns the next free row, so that further controls can be placed under these.
int Ps2LineControls::PlaceChannels(QGridLayout* g, int r, int language)
{
    g->addWidget(Label(m_parent, {"CLK:"}, language, 11014), r, 0);
    g->addWidget(clock, r++, 1);
    g->addWidget(Label(m_parent, {"DATA:"}, language, 11015), r, 0);
    g->addWidget(data, r++, 1);
    return r;
}

// Also fills the two edge lists, which Load does not do. It must run before Load, since selecting
// an edge in an empty list would have no effect.
int Ps2LineControls::PlaceProperties(QGridLayout* g, int r, int language, bool wizard)
{
    for (QComboBox* list : {static_cast<QComboBox*>(hostToDevice), static_cast<QComboBox*>(deviceToHost),
                            static_cast<QComboBox*>(bitOrder), static_cast<QComboBox*>(kind)})
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The two lists start with opposite edges, and the position is the stored value: 0 means
    // rising from host to device but falling from device to host. Reordering either list would
    // change the meaning of saved settings.
    hostToDevice->addItems({kRising.In(language), kFalling.In(language)});
    deviceToHost->addItems({kFalling.In(language), kRising.In(language)});
    g->addWidget(Label(m_parent, wizard ? kWizardHostEdge : kPageHostEdge, language, 11078), r, 0);
    g->addWidget(hostToDevice, r++, 1);
    g->addWidget(Label(m_parent, wizard ? kWizardDeviceEdge : kPageDeviceEdge, language, 11075), r, 0);
    g->addWidget(deviceToHost, r++, 1);
    g->addWidget(Label(m_parent, kMaxWidthLabel, language, 11016), r, 0);
    // The row is not advanced here because the unit label goes into the third column of the same
    // row.
    g->addWidget(width, r, 1);
    g->addWidget(Label(m_parent, {"us"}, language, 11024), r++, 2);
    g->addWidget(Label(m_parent, kDirection, language, 11017), r, 0);
    g->addWidget(bitOrder, r++, 1);
    decoding->setText(kDecodingBox.In(language));
    g->addWidget(decoding, r, 0);
    g->addWidget(kind, r++, 1);
    return r;
}

// Fills the controls from the settings and the attached record. Lists filled here are cleared or
// refilled first, so a repeated call does not double their entries.
void Ps2LineControls::Load()
{
    Ps2Module& m = m_module;
    // LoadSettings.
    m_width = static_cast<int>(m.Setting(MaxClockWidthUs));
    const int edgeDown = static_cast<int>(m.Setting(DeviceToHostEdge)), edgeUp = static_cast<int>(m.Setting(HostToDeviceEdge));
    // Positions double as stored values; anything other than 0 or 1 is shown as the first entry.
    deviceToHost->setCurrentIndex(edgeDown == 0 || edgeDown == 1 ? edgeDown : 0);
    hostToDevice->setCurrentIndex(edgeUp == 0 || edgeUp == 1 ? edgeUp : 0);
    kind->clear();
    kind->addItems({busui::ModuleText(m, kMouseText), busui::ModuleText(m, kKeyboardText)});
    busui::SelectIndex(kind, m.Setting(DeviceKind));
    // FillChannelLists: the configured channels, else the first and the second.
    for (QComboBox* list : {static_cast<QComboBox*>(clock), static_cast<QComboBox*>(data)}) {
        list->blockSignals(true);
        busui::FillChannelList(list, m.Record());
    }
    // The stored channels are used only if both are in the list. If one is absent both fall back
    // to the first two positions, because mixing could clash: a clock found at position 1 would
    // meet the data line's fallback, also 1.
    const int c = LastChannelPosition(clock, m.Setting(ClockChannel));
    const int d = LastChannelPosition(data, m.Setting(DataChannel));
    if (clock->count() > 0) {
        clock->setCurrentIndex(c >= 0 && d >= 0 ? c : 0);
        data->setCurrentIndex(c >= 0 && d >= 0 ? d : 1);
    }
    clock->blockSignals(false);
    data->blockSignals(false);
    // FillLists.
    bitOrder->clear();
    // The position is the value of LsbFirst: 0 for MSB first, 1 for LSB first.
    bitOrder->addItems({QStringLiteral("MSB->LSB"), QStringLiteral("LSB->MSB")});
    busui::SelectIndex(bitOrder, m.Setting(LsbFirst));
    width->clear();
    for (const char* t : {"50", "60", "70", "80", "90", "100"})
        width->addItem(QString::fromLatin1(t));
    // Set after the items, since adding the first item to an empty list selects it and would leave
    // 50 in the edit field whatever the stored width.
    width->setEditText(QString::asprintf("%d", m_width));
    decoding->setChecked(m.Setting(DeviceDecoding) != 0);
    kind->setEnabled(decoding->isChecked());
}

// Only warns and leaves the clashing choice standing, so the user can go on to change the other
// list. The refusal comes later, in CheckChannels. The message depends on which list was changed,
// and a clock list without a selection is ignored.
void Ps2LineControls::SelectionChanged(int message)
{
    if (clock->currentIndex() >= 0 && clock->currentIndex() == data->currentIndex())
        busui::WarnById(m_parent, m_module, message);
}

// Changes the controls only; the settings follow at the next store. Without two distinct channels
// the line choice is left alone, while the edges still return to the first entry of each list.
void Ps2LineControls::ChannelDefaults()
{
    const CBPOParamters* record = m_module.Record();
    if (HasDistinctChannels(record)) {
        clock->blockSignals(true);
        data->blockSignals(true);
        clock->setCurrentIndex(0);
        data->setCurrentIndex(record->GetChannelCount() > 1 ? 1 : 0);
        clock->blockSignals(false);
        data->blockSignals(false);
    }
    deviceToHost->setCurrentIndex(0);
    hostToDevice->setCurrentIndex(0);
}

void Ps2LineControls::OptionDefaults()
{
    decoding->setChecked(false);
    kind->setCurrentIndex(0);
    kind->setEnabled(false);
    // StoreOptions writes m_width and not the text in the field, so both have to be set together.
    m_width = kDefaultWidth;
    width->setEditText(QStringLiteral("50"));
    bitOrder->setCurrentIndex(1);
}

void Ps2LineControls::OnDeviceDecoding()
{
    kind->setEnabled(decoding->isChecked());
}

bool Ps2LineControls::CheckChannels(QWidget* parent) const
{
    // Compares positions, so two lists without any selection, both at -1, are refused as well.
    if (clock->currentIndex() == data->currentIndex()) {
        busui::WarnById(parent, m_module, kSameOnClock);
        return false;
    }
    return true;
}

// Takes the typed width over into m_width, which is what StoreOptions saves; it must therefore run
// before a store. A refused entry is replaced by 50 and still returns false, so the user sees the
// new value and has to confirm again.
bool Ps2LineControls::CheckOptions(QWidget* parent)
{
    const QString text = width->currentText();
    // Parsing stops at the first character that is not part of the number: "60us" gives 60, and
    // "abc" gives 0, which the range test refuses.
    const long value = std::strtol(text.toLatin1().constData(), nullptr, 10);
    if (!text.isEmpty() && value >= kMinWidth && value <= kMaxWidth) {
        m_width = static_cast<int>(value);
        return true;
    }
    busui::WarnById(parent, m_module, kWidthMessage);
    m_width = kDefaultWidth;
    width->setEditText(QStringLiteral("50"));
    return false;
}

void Ps2LineControls::StoreChannels()
{
    Ps2Module& m = m_module;
    m.SetSetting(ClockChannel, busui::SelectedChannel(clock, m.Setting(ClockChannel)));
    m.SetSetting(DataChannel, busui::SelectedChannel(data, m.Setting(DataChannel)));
    // A list without a selection reports -1; the lower bound stores the first entry instead.
    m.SetSetting(DeviceToHostEdge, std::max(deviceToHost->currentIndex(), 0));
    m.SetSetting(HostToDeviceEdge, std::max(hostToDevice->currentIndex(), 0));
}

void Ps2LineControls::StoreOptions()
{
    Ps2Module& m = m_module;
    m.SetSetting(MaxClockWidthUs, m_width);
    m.SetSetting(LsbFirst, std::max(bitOrder->currentIndex(), 0));
    m.SetSetting(DeviceDecoding, decoding->isChecked() ? 1 : 0);
    m.SetSetting(DeviceKind, std::max(kind->currentIndex(), 0));
}

// ---------------------------------------------------------------- Configuration page

CPS2SetupPage1::CPS2SetupPage1(Ps2Module& module, const QString& caption)
    : CCheckedPage(caption), m_module(module), m_line(this, module)
{
    const int language = busui::HostLanguage(module);
    auto* g = new QGridLayout(this);
    auto* pins = Named(new QGroupBox(kPinAssignment.In(language), this), 11118);
    auto* property = Named(new QGroupBox(kProperty.In(language), this), 11116);
    auto* colours = Named(new QGroupBox(kColourGroup.In(language), this), 11018);
    // The controls belong to the page (their ids are looked up there); the
    // group boxes only frame them.
    auto* pg = new QGridLayout;
    m_line.PlaceChannels(pg, 0, language);
    auto* og = new QGridLayout;
    m_line.PlaceProperties(og, 0, language, false);
    auto* cg = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        const ColourSlot& c = kColours[i];
        // Five colours to a line, with the label above its button, so each line takes two grid
        // rows. XY, at i = 7, has its label in row 2, column 2 and its button in row 3.
        const int row = (i / 5) * 2, col = i % 5;
        cg->addWidget(Named(new QLabel(QString::fromLatin1(c.text), this), c.labelId), row, col, Qt::AlignHCenter);
        m_colours[i] = Named(new busui::CColorButton(this), c.button);
        cg->addWidget(m_colours[i], row + 1, col);
    }
    auto boxed = [](QGroupBox* box, QGridLayout* inner) {
        auto* v = new QVBoxLayout(box);
        v->addLayout(inner);
    };
    boxed(pins, pg);
    boxed(property, og);
    boxed(colours, cg);
    g->addWidget(pins, 0, 0);
    g->addWidget(property, 0, 1);
    g->addWidget(colours, 1, 0, 1, 2);
    // An empty row takes the spare height, which keeps the group boxes at the top when the page
    // grows.
    g->setRowStretch(2, 1);
}

void CPS2SetupPage1::OnInitPage()
{
    m_line.Load();
    for (int i = 0; i < 10; ++i)
        m_colours[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColours[i].field)));
}

// Stops at the first failure, so a channel clash is reported alone and the width is not looked at
// until the channels differ.
bool CPS2SetupPage1::OnCheck()
{
    return m_line.CheckChannels(this) && m_line.CheckOptions(this);
}

// Relies on an earlier OnCheck, which leaves the accepted width in the line controls for
// StoreOptions.
void CPS2SetupPage1::OnStore()
{
    m_line.StoreChannels();
    for (int i = 0; i < 10; ++i)
        m_module.SetSetting(kColours[i].field, m_colours[i]->GetColor());
    m_line.StoreOptions();
}

// Resets what the page shows, not the settings: the defaults are saved only when OnStore runs.
void CPS2SetupPage1::OnDefaults()
{
    m_line.ChannelDefaults();
    for (int i = 0; i < 10; ++i) {
        m_colours[i]->SetColor(kColours[i].defaults);
        m_colours[i]->Redraw();
    }
    m_line.OptionDefaults();
}

// ---------------------------------------------------------------- Packet and Data Format pages

namespace {
// Left column, then right column; the entries of the module's packet-list options.
constexpr busui::PacketRow kPacketRows[12] = {
    {0, "Data", 1013, 1012, 0x33CC33},           {1, "Parity", 11022, 11023, 0xCC3299},
    {2, "Stop", 10025, 10024, 0x0000CC},         {3, "ACK", 11020, 11021, 0x8000FF},
    {4, "NACK", 11025, 11024, 0x8E75F9},         {10, "Host To Device", 11027, 11026, 0x808000},
    {6, "Overflow", 1019, 1018, 0xB8A347},       {7, "XY", 1021, 1020, 0x93A1EA},
    {8, "Press", 1023, 1022, 0x8B4EF6},          {9, "Release", 1025, 1024, 0xC998C0},
    {5, "Describe", 1017, 1016, 0xFF0505},       {11, "Device To Host", 1027, 1026, 0xE2B372},
};
constexpr busui::FormatRow kFormatRows[3] = {{"Data:", 11006, {10003, 10004, 10005, 10006}},
                                             {"Press:", 11027, {10007, 10008, 10009, 10010}},
                                             {"Release:", 11029, {10011, 10012, 10013, 10014}}};
// Runs parallel to kFormatRows: Data, Press, Release. A row added there needs its field at the
// same position here.
constexpr int kRadixFields[3] = {DataRadix, PressRadix, ReleaseRadix};
} // namespace

// The first number of a row in kPacketRows names the option entry, and it does not follow the
// position in the table: Host To Device is the sixth row but entry 10, Describe the eleventh but
// entry 5.
CPacketItemPage::CPacketItemPage(Ps2Module& module, const QString& caption)
    : CPacketListPage(caption, module.ListPage(), kPacketRows, 2)
{
}

// Edits the first-form radix fields together with RadixActive. The wizard's format dialog edits
// the separate Ex fields, so a change made in one is not seen in the other.
CPS2RuleCustizePage::CPS2RuleCustizePage(Ps2Module& m, const QString& caption)
    : CGroupFormatPage(caption, 10002, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kRadixFields))
{
}

// ---------------------------------------------------------------- the sheet

namespace {
const DialogText kPageCaptions[4] = {{"Configuration", "配置", "配置"},
                                     {"Timing", "时序", "時序"},
                                     {"Packet", "数据包", "封包"},
                                     {"Data Format", "数据格式", "資料格式"}};
constexpr int kSheetCaption = 38, kOkText = 26, kCancelText = 29, kHelpText = 32, kDefaultText = 17;
} // namespace

CPS2SetupSheet::CPS2SetupSheet(Ps2Module& m, QWidget* parent)
    : CCheckedSetupSheet(busui::ModuleText(m, kSheetCaption), parent)
{
    const int language = busui::HostLanguage(m);
    // The order of these calls gives the pages the numbers 0 to 3 that SetApplyOrder uses below; a
    // page inserted between them shifts those numbers.
    AddPage(new CPS2SetupPage1(m, kPageCaptions[0].In(language)));
    AddPage(new CTimeSetup(m, kPageCaptions[1].In(language)));
    AddPage(new CPacketItemPage(m, kPageCaptions[2].In(language)));
    AddPage(new CPS2RuleCustizePage(m, kPageCaptions[3].In(language)));
    SetActivePage(0);
    // OK tests every opened page, then stores Configuration, Packet, Timing, Data Format.
    SetApplyOrder({0, 2, 1, 3});
    SetButtonTexts(busui::ModuleText(m, kOkText), busui::ModuleText(m, kCancelText), busui::ModuleText(m, kHelpText),
                   busui::ModuleText(m, kDefaultText));
    // The handler keeps a reference to the module, which therefore has to outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), Ps2HelpPath(m, false)); });
}

// ---------------------------------------------------------------- format dialog

namespace {
constexpr busui::ColourRow kFormatDialogRows[10] = {
    {"Start", 11005, 11103, false},   {"Data", 11007, 2003, true},       {"Parity", 11009, 11104, false},
    {"Stop", 11011, 11105, false},    {"ACK", 11013, 11106, false},      {"NACK", 11021, 11107, false},
    {"Overflow", 11023, 11109, false}, {"XY", 11026, 11110, false},      {"Press", 11028, 11111, true},
    {"Release", 11030, 11112, true},
};
// The rows with a base of their own and their fields.
constexpr struct {
    // Row in kFormatDialogRows: 1 is Data, 8 is Press and 9 is Release, the same three rows whose
    // last flag is true there.
    int row;
    int field;
} kFormatBases[3] = {{1, DataRadixEx}, {8, PressRadixEx}, {9, ReleaseRadixEx}};
} // namespace

CWizardFormatDlg::CWizardFormatDlg(Ps2Module& m, QWidget* parent)
    : CColourBaseDialog(kFormatGroup.In(busui::HostLanguage(m)), kFormatDialogRows, busui::HostLanguage(m), 11086, 2,
                        11082, parent, 2),
      m_module(m)
{
    Button(11086)->setText(DialogText{"Ok", "确定", "確定"}.In(busui::HostLanguage(m)));
    Button(11086)->setDefault(true);
    for (int i = 0; i < 10; ++i)
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(kColours[i].field)));
    // A base outside 0..4 is put back to 4 in the settings at once.
    for (const auto& b : kFormatBases) {
        // The repair is written while the dialog is being built, so it does not wait for OnOk. A
        // stored 7, for example, becomes 4 and the list then shows position 4.
        if (!kCodec.InRange(m.Settings(), b.field))
            m.SetSetting(b.field, busui::kBaseDefault);
        Base(b.row)->setCurrentIndex(static_cast<int>(m.Setting(b.field)));
    }
}

// Saves colours and bases into the module directly, independent of the wizard's own
// ValidateAndSave, which handles only the line controls.
void CWizardFormatDlg::OnOk()
{
    for (int i = 0; i < 10; ++i)
        m_module.SetSetting(kColours[i].field, Colour(i)->GetColor());
    for (const auto& b : kFormatBases)
        m_module.SetSetting(b.field, std::max(Base(b.row)->currentIndex(), 0));
    accept();
}

// Touches the controls only; the settings keep their values until OnOk.
void CWizardFormatDlg::OnDefault()
{
    for (int i = 0; i < 10; ++i) {
        Colour(i)->SetColor(kColours[i].defaults);
        Colour(i)->Redraw();
    }
    for (const auto& b : kFormatBases)
        Base(b.row)->setCurrentIndex(busui::kBaseDefault);
}

// ---------------------------------------------------------------- setup wizard

namespace {
constexpr int kStepDefault = 11082, kBack = 11083, kNext = 11084, kStepCancel = 11085, kOk = 11086, kCancel = 11087,
              kDefault = 11088;
} // namespace

// Mode 0 shows the step buttons Default, Back, Next and Cancel; any other mode shows Default, Ok
// and Cancel. Both sets are created either way, and every button is connected, with visibility as
// the only difference.
CSetupWizardDlg::CSetupWizardDlg(Ps2Module& m, int mode, QWidget* parent)
    : CWizardDialog(parent), m_module(m), m_line(this, m), m_mode(mode)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::ModuleText(m, kSheetCaption));
    setFixedSize(600, 470);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), Ps2HelpPath(m_module, true)); });
    auto* banner = new busui::CBitmapStatic(this);
    banner->setGeometry(7, 0, 586, 113);
    banner->SetBitmap(Ps2Banner(), 0x1000000, 1.0, 1.0);

    auto* body = new QWidget(this);
    body->setGeometry(0, 113, 600, 310);
    auto* g = new QGridLayout(body);
    auto* pins = new QGroupBox(kPinAssignment.In(language), body);
    auto* timing = new QGroupBox(kTimingGroup.In(language), body);
    auto* format = new QGroupBox(kFormatGroup.In(language), body);
    auto* property = new QGroupBox(kProperty.In(language), body);
    auto* pg = new QGridLayout(pins);
    m_line.PlaceChannels(pg, 0, language);
    auto* og = new QGridLayout(property);
    m_line.PlaceProperties(og, 0, language, true);
    QPushButton* timingButton = busui::DialogButton(this, kSettingsButton.In(language), 11080);
    QPushButton* formatButton = busui::DialogButton(this, kSettingsButton.In(language), 11081);
    (new QVBoxLayout(timing))->addWidget(timingButton);
    (new QVBoxLayout(format))->addWidget(formatButton);
    g->addWidget(pins, 0, 0);
    g->addWidget(timing, 1, 0);
    g->addWidget(format, 2, 0);
    g->addWidget(property, 0, 1, 3, 1);
    g->setRowStretch(3, 1);

    // Two button sets in the same place at the bottom right; the mode shows one.
    const struct {
        int id;
        DialogText text;
        int x;
    } buttons[] = {{kStepDefault, {"Default", "默认", "預設"}, 200}, {kBack, {"Back", "上一步", "上一步"}, 300},
                   {kNext, {"Next", "下一步", "下一步"}, 400},       {kStepCancel, {"Cancel", "取消", "取消"}, 500},
                   {kOk, {"Ok", "确定", "確定"}, 300},               {kCancel, {"Cancel", "取消", "取消"}, 400},
                   {kDefault, {"Default", "默认", "預設"}, 500}};
    // (The dialog set takes the places of Back, Next and Cancel.)
    for (const auto& b : buttons)
        busui::DialogButton(this, b.text.In(language), b.id)->setGeometry(b.x - 10, 432, 90, 26);
    const bool step = mode == 0;
    for (int id : {kBack, kNext, kStepDefault, kStepCancel})
        Button(id)->setVisible(step);
    for (int id : {kDefault, kOk, kCancel})
        Button(id)->setVisible(!step);
    // The Return key goes to the visible confirming button.
    Button(step ? kNext : kOk)->setDefault(true);
    // Next and Ok share one handler, so both validate, save and finish with the same result,
    // kResultNext.
    for (int id : {kNext, kOk})
        connect(Button(id), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    for (int id : {kStepCancel, kCancel})
        connect(Button(id), &QPushButton::clicked, this, [this] { reject(); });
    for (int id : {kStepDefault, kDefault})
        connect(Button(id), &QPushButton::clicked, this, [this] { SetDefaults(); });
    connect(timingButton, &QPushButton::clicked, this, [this] { OnTimingSettings(); });
    connect(formatButton, &QPushButton::clicked, this, [this] { OnFormatSettings(); });
    // Comes last because it selects entries in the edge lists, which PlaceProperties has filled
    // above.
    m_line.Load();
}

// Both checks pass before anything is stored, so refused input leaves the line settings as they
// were. CheckOptions must also come before StoreOptions because it sets the width that is saved.
bool CSetupWizardDlg::ValidateAndSave()
{
    if (!m_line.CheckChannels(this) || !m_line.CheckOptions(this))
        return false;
    m_line.StoreOptions();
    m_line.StoreChannels();
    return true;
}

// After a refused check the wizard stays open, with the warning already shown by the check itself.
void CSetupWizardDlg::OnNext()
{
    if (ValidateAndSave())
        Finish(busui::kResultNext);
}

// Resets the line controls only. Colours and bases have a default button of their own in the
// format dialog.
void CSetupWizardDlg::SetDefaults()
{
    m_line.ChannelDefaults();
    m_line.OptionDefaults();
}

void CSetupWizardDlg::OnTimingSettings()
{
    CWizardTimingDlg dialog(m_module, this);
    // A handler, if set, receives the dialog in place of exec(), so a caller can drive it without
    // entering a modal loop.
    if (runTiming)
        runTiming(dialog);
    else
        dialog.exec();
}

void CSetupWizardDlg::OnFormatSettings()
{
    CWizardFormatDlg dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunPs2SetupSheet(Ps2Module& module)
{
    return busui::RunSetupSheet<CPS2SetupSheet>(module);
}

// The mode is handed on to the wizard, where 0 selects the step buttons.
int32_t RunPs2SetupWizard(Ps2Module& module, int32_t mode)
{
    return busui::RunSetupWizard<CSetupWizardDlg>(module, mode);
}

// Registers both entry points, the sheet first and the wizard second. It has to run before the
// module opens a window through Ps2SetupWindows.
void InstallPs2Setup()
{
    Ps2SetupWindows::Installed() = {&RunPs2SetupSheet, &RunPs2SetupWizard};
}

} // namespace ps2mod
