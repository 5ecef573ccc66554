// canmod's setup sheet, its pages, the setup wizard and its format dialog.
#include "can_setup.h"
#include "busmodule/time_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "busmodule/channel_cursor.h"
#include "busmodule/serial_common.h"

namespace canmod {

namespace {

// String ids handed to LoadStringById, for the sheet's title and buttons as well as the messages
// Check shows.
constexpr int kMessageTitle = 5, kMessageDefault = 8, kMessageSampleRange = 11, kMessageRateRange = 14,
              kMessageRateTooHigh = 23, kMessageOk = 35, kMessageCancel = 38, kMessageHelp = 41,
              kMessageRateAdjusted = 65;
// Highest rate Check accepts, in bits per second and matching the "Max:10Mbps" label: 10000000
// passes, 10000001 is refused.
constexpr int64_t kRateLimit = 10000000;
const char* const kDefaultRate = "125000";
const char* const kDefaultSample = "60%";
// Position of "60%" in kSampleItems. It has to move with that list, or Defaults selects one item
// and shows the text of another.
constexpr int kDefaultSampleIndex = 7;

const char* const kSampleItems[] = {"25%", "30%", "35%", "40%", "45%", "50%", "55%", "60%",
                                    "65%", "70%", "75%"};
const char* const kRateItems[] = {"10000",  "20000",  "40000",  "50000",  "80000",  "100000", "125000",
                                  "200000", "250000", "400000", "500000", "666000", "800000", "1000000"};

// Stores the numeric id as the widget's object name in decimal, so 5027 becomes "5027" and the
// widget can be found by it. Returning the same pointer lets a widget be created, named and placed
// in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// Without a record the language falls back to 0, so the windows can still be built.
int Language(const CanModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const CanModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

std::string AppName(const CanModule& m)
{
    return m.App().GetAppName();
}

QString Tr(int language, const char* english, const char* simplified, const char* traditional)
{
    return busui::DialogText{english, simplified, traditional}.In(language);
}

// The colours of the Configuration page and the format dialog.
constexpr CanColourRow kColourRows[10] = {
    {"Start", 1017, 1074, StartColor, 0xCCCC66},      {"Control", 1024, 5010, ControlColor, 0x02ADED},
    {"CRC", 1027, 5011, CrcColor, 0x868686},          {"Error", 1028, 5012, ErrorColor, 0x9900CC},
    {"ACK", 1035, 5013, AckColor, 0x8000FF},          {"End", 1018, 5014, EndColor, 0x0000CC},
    {"ID", 1019, 5015, IdColor, 0xFF8000},            {"Data", 1026, 1075, DataColor, 0x33CC33},
    {"Overload", 1032, 5016, OverloadColor, 0xB13DFF}, {"NACK", 1036, 5017, NackColor, 0x8E75F9},
};
// Translations of the colour labels, in the rows' order.
const char* const kColourSimplified[10] = {"起始", "控制", "CRC", "错误", "ACK", "结束", "ID", "数据", "过载", "NACK"};
const char* const kColourTraditional[10] = {"起始", "控制", "CRC", "錯誤", "ACK", "結束", "ID", "資料", "過載", "NACK"};
// The labels of the Configuration page's colour buttons, by row.
constexpr int kColourLabels[10] = {1015, 1022, 1030, 1031, 1034, 1016, 1029, 1025, 1033, 1037};

// The lists of the format dialog that choose a second-form base: row -> field.
int RadixFieldOfRow(int row)
{
    // The cases are row positions in kColourRows: 2 is CRC, 6 is ID and 7 is Data. Reordering that
    // table means changing them too.
    switch (row) {
    case 2: return CrcRadixEx;
    case 6: return IdRadixEx;
    case 7: return DataRadixEx;
    // Callers test for a negative value: the dialog then disables the row's list, and OnOk stores
    // no base for it.
    default: return -1;
    }
}

// The packet page's rows: check box, colour button and the entry of the
// packet-list options they stand for.
constexpr struct {
    const char* label;
    const char* simplified;
    const char* traditional;
    int check;
    int button;
    // Index into the packet-list options, not the row number: NACK is row 5 but entry 6, while
    // Describe is row 6 but entry 5.
    int entry;
} kPacketRows[7] = {
    {"ID", "ID", "ID", 1039, 1040, 0},           {"Control", "控制", "控制", 1041, 1042, 1},
    {"Data", "数据", "資料", 1043, 1065, 2},       {"CRC", "CRC", "CRC", 1035, 1036, 3},
    {"ACK", "ACK", "ACK", 1045, 1046, 4},        {"NACK", "NACK", "NACK", 1047, 1048, 6},
    {"Describe", "描述", "描述", 1037, 1038, 5},
};

// The cast gives null both when there is no application object and when it is a plain
// QCoreApplication. Creating a QWidget in either case would abort the process, so the Run
// functions ask here first.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// ---------------------------------------------------------------- banner

QImage CanBanner()
{
    // The size matches the wizard, which is 600 wide and starts its body 50 pixels down, right
    // under the banner.
    return busui::BannerImage(600, 50, QStringLiteral("CAN 2.0B"));
}

// ---------------------------------------------------------------- line controls

CanLineControls::CanLineControls(QWidget* p, CanModule& m, const QString& idle111Text, const QString& idle0Text,
                                 const QString& crcText, int language)
    : m_module(m)
{
    channel = Named(new busui::CXTipComboBox(p), ids::Channel);
    auto* sampleEdit = new busui::CDigitEdit;
    sampleEdit->SetModuleName(AppName(m));
    sample = Named(new busui::CNumericComboBox(p, sampleEdit), ids::SamplePoint);
    // The range message is loaded through a callback that holds the module by reference, so the
    // module must outlive this edit.
    rateEdit = new busui::CModuleBaudRateEdit(kRateLimit, QString::fromLatin1(kDefaultRate),
                                              [&m] { return m.LoadStringById(kMessageRateRange); });
    rateEdit->SetModuleName(AppName(m));
    rate = Named(new busui::CNumericComboBox(p, rateEdit), ids::BitRate);
    for (busui::CNumericComboBox* box : {sample, rate})
        box->SetRightButtonSwallowed(true);
    measured = Named(new QLabel(p), ids::Measured);
    autoRate = Named(new QCheckBox(Tr(language, "Auto", "自动", "自動"), p), ids::Auto);
    reverse = Named(new QCheckBox(Tr(language, "Data Reverse Decoding", "数据反向解码", "資料反向解碼"), p),
                    ids::Reverse);
    startAfterEnd = Named(new QCheckBox(Tr(language, "After End Packet happens, just begin to analyze",
                                           "出现结束包之后才开始分析", "出現結束封包之後才開始分析"),
                                        p),
                          ids::StartAfterEnd);
    combine = Named(new QCheckBox(Tr(language, "When CAN Data for expansion,combine Basic ID and ID",
                                     "扩展帧时合并 Basic ID 与 ID", "擴展訊框時合併 Basic ID 與 ID"),
                                  p),
                    ids::CombineIds);
    crcDelimiter = Named(new QCheckBox(crcText, p), ids::CrcDelimiter);
    // Qt makes radio buttons with the same parent exclude each other. Both windows put this pair
    // into one group box, which keeps exactly one of them chosen by a click.
    idle111 = Named(new QRadioButton(idle111Text, p), ids::Idle111);
    idle0 = Named(new QRadioButton(idle0Text, p), ids::Idle0);
    for (const char* item : kSampleItems)
        sample->addItem(QString::fromLatin1(item));
    for (const char* item : kRateItems)
        rate->addItem(QString::fromLatin1(item));
    // clicked fires for the user's action but not for setChecked, so Load and Defaults have to
    // bring the rate display up to date themselves.
    QObject::connect(autoRate, &QCheckBox::clicked, p, [this] { AutoChanged(); });
    // A measured rate belongs to one channel, so choosing another while automatic detection is on
    // measures again.
    QObject::connect(channel, &QComboBox::activated, p, [this] {
        if (autoRate->isChecked())
            AutoChanged();
    });
}

// Fills the grid from row r down and returns the next free row. The channel list and the two idle
// radio buttons are not placed here: each window puts them into group boxes of its own.
int CanLineControls::Place(QGridLayout* g, int r, int language)
{
    // The grid must already be installed on a widget, as it is in both windows, because the new
    // labels take that widget as parent.
    QWidget* p = g->parentWidget();
    g->addWidget(reverse, r++, 0, 1, 3);
    g->addWidget(Named(new QLabel(Tr(language, "Percentage Sample:", "采样点百分比:", "取樣點百分比:"), p), 5027), r, 0);
    g->addWidget(sample, r++, 1);
    g->addWidget(Named(new QLabel(Tr(language, "Baud Rate:", "波特率:", "鮑率:"), p), 5026), r, 0);
    g->addWidget(rate, r, 1);
    // Shares the cell of the rate box on purpose. ShowAuto keeps one of the two visible, so they
    // do not overlap.
    g->addWidget(measured, r, 1);
    g->addWidget(autoRate, r++, 2);
    g->addWidget(Named(new QLabel(QStringLiteral("(Min:1bps,Max:10Mbps)"), p), 5028), r++, 1, 1, 2);
    g->addWidget(startAfterEnd, r++, 0, 1, 3);
    g->addWidget(combine, r++, 0, 1, 3);
    g->addWidget(crcDelimiter, r++, 0, 1, 3);
    return r;
}

// Copies the module's settings into the widgets. The channel list must be filled first, since the
// stored channel is looked up in it, and the automatic state comes last because its measurement
// reads the selected channel.
void CanLineControls::Load()
{
    CanModule& m = m_module;
    busui::FillChannelList(channel, m.Record());
    const int at = busui::FindChannel(channel, m.Setting(Channel));
    // A stored channel that is no longer listed falls back to the first one; an empty list gets
    // -1, no selection.
    channel->setCurrentIndex(at >= 0 ? at : (channel->count() > 0 ? 0 : -1));
    rate->setEditText(QString::asprintf("%u", static_cast<uint32_t>(m.Setting(BitRate))));
    // The setting is a fraction. Rounding to a whole percent hides the float's error: a stored 0.6
    // read back as 0.60000002 still shows as "60%".
    const double point = kCodec.Number(m.settingsBlock, SamplePoint);
    sample->setEditText(QString::asprintf("%0.f", point * 100.0) + QStringLiteral("%"));
    reverse->setChecked(m.Setting(ReverseDecoding) != 0);
    startAfterEnd->setChecked(m.Setting(StartAfterEnd) != 0);
    combine->setChecked(m.Setting(CombineIds) != 0);
    // The sense is reversed: the setting says "without delimiter", the box says the delimiter is
    // shown. Store reverses it again.
    crcDelimiter->setChecked(m.Setting(CrcWithoutDelimiter) == 0);
    const bool idle = m.Setting(IdleBitsStart) != 0;
    idle111->setChecked(idle);
    idle0->setChecked(!idle);
    autoRate->setChecked(m.Setting(AutoBitRate) != 0);
    // setChecked does not emit clicked, so the switch between typed and measured rate, and the
    // measurement itself, are started by hand.
    AutoChanged();
}

// Changes the widgets and leaves the module's settings alone until Store runs.
void CanLineControls::Defaults()
{
    channel->setCurrentIndex(channel->count() > 0 ? 0 : -1);
    sample->setCurrentIndex(kDefaultSampleIndex);
    sample->setEditText(QString::fromLatin1(kDefaultSample));
    rate->setEditText(QString::fromLatin1(kDefaultRate));
    reverse->setChecked(false);
    startAfterEnd->setChecked(false);
    idle111->setChecked(true);
    idle0->setChecked(false);
    combine->setChecked(false);
    autoRate->setChecked(false);
    crcDelimiter->setChecked(true);
    // ShowAuto is enough here: automatic detection has just been turned off, so there is nothing
    // to measure.
    ShowAuto(false);
}

// Swaps the editable rate for the measured one. The rate box keeps its text while hidden, so
// turning automatic detection off brings the typed value back.
void CanLineControls::ShowAuto(bool on)
{
    rate->setEnabled(!on);
    rate->setVisible(!on);
    measured->setVisible(on);
}

void CanLineControls::AutoChanged()
{
    const bool on = autoRate->isChecked();
    ShowAuto(on);
    if (!on)
        return;
    QString shown = QStringLiteral("0");
    if (const CBPOParamters* record = m_module.Record()) {
        const CBPOSubItem* first = record->GetChannel(0);
        const CBPOSubItem* line = FindBusChannel(*record, busui::SelectedChannel(channel, m_module.Setting(Channel)));
        int64_t from = static_cast<int64_t>(record->GetUnknowSize()) + 1;
        int64_t to = record->m_nRecordLength;
        if (record->m_bDecodeRange) {
            from = std::max<int64_t>(from, record->m_nRangeStart);
            to = record->m_nRangeEnd;
        }
        const int64_t n = first && first->GetAryCount() > 0 && line
                              ? DetectCanBitTime(*line, ChannelCursor::Clamp(from), ChannelCursor::Clamp(to))
                              : 0;
        const double f = record->m_dSampleFreq;
        if (n != 0 && n != -1 && f > 0)
            shown = QString::number(timetext::RateOfSamples(static_cast<double>(n), f));
    }
    measured->setText(shown);
}

// Validates the sample point, then the rate, and keeps both parsed values for Store. A field that
// is empty or out of range gets its default back before the refusal; a rate too high for the
// sampling is left as typed.
LineCheck CanLineControls::Check(QWidget* parent, bool wizard)
{
    CanModule& m = m_module;
    const QString sampleText = sample->currentText();
    // atoi stops at the percent sign, so "60%" gives 60. Text that does not start with a number
    // gives 0 and fails the lower bound of 25.
    const int percent = std::atoi(sampleText.toLatin1().constData());
    if (sampleText.isEmpty() || percent < 25 || percent > 75) {
        busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(kMessageSampleRange));
        sample->setEditText(QString::fromLatin1(kDefaultSample));
        return LineCheck::Refused;
    }
    m_samplePercent = percent;
    const QString rateText = rate->currentText();
    // An empty rate is refused without a message, and this holds even with automatic detection on,
    // since the test comes before that one.
    if (rateText.isEmpty()) {
        rate->setEditText(QString::fromLatin1(kDefaultRate));
        return LineCheck::Refused;
    }
    m_typedRate = busui::CModuleBaudRateEdit::ValueOf(rateText);
    // With automatic detection on, the typed rate is not going to be stored, so its range and the
    // sampling limit do not matter.
    if (autoRate->isChecked())
        return LineCheck::Accepted;
    // A text set without typing keeps to the edit's own range.
    if (m_typedRate <= 0 || m_typedRate > kRateLimit) {
        busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(kMessageRateRange));
        rate->setEditText(QString::fromLatin1(kDefaultRate));
        return LineCheck::Refused;
    }
    const double f = m.Record() ? m.Record()->m_dSampleFreq : 0.0;
    const double v = static_cast<double>(m_typedRate);
    // True when a bit would be shorter than one sample, that is, when the rate exceeds the sample
    // frequency. Sampling at 1 MHz, a rate of 2000000 has bits of 0.5 microseconds against samples
    // of 1 microsecond. An unknown frequency of 0 skips the test.
    if (f > 0 && 1.0 / v < 1.0 / f) {
        // The wizard is not refused here: it gets a result of its own, which lets Apply ask the
        // host for faster sampling.
        if (wizard) {
            busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(kMessageRateAdjusted));
            return LineCheck::RateTooHigh;
        }
        // The first "XXXX" in the message is replaced by a frequency of four times the rate, so
        // 2000000 is formatted from 8000000. A text without the marker is shown unchanged.
        std::string text = m.LoadStringById(kMessageRateTooHigh);
        if (const size_t at = text.find("XXXX"); at != std::string::npos)
            text.replace(at, 4, FormatFrequencyText(4.0 * v));
        busui::ShowSetupMessage(parent, AppName(m), text);
        return LineCheck::Refused;
    }
    return LineCheck::Accepted;
}

// Writes the widgets to the module. Call it after Check has returned something other than Refused,
// because the sample point and the rate come from the values Check parsed, not from the boxes.
void CanLineControls::Store()
{
    CanModule& m = m_module;
    m.SetSetting(Channel, busui::SelectedChannel(channel, m.Setting(Channel)));
    // Turns the whole percent back into the stored fraction, 60 into 0.6.
    kCodec.SetFloat(m.settingsBlock, SamplePoint, static_cast<float>(m_samplePercent * 0.01));
    m.SetSetting(ReverseDecoding, reverse->isChecked() ? 1 : 0);
    m.SetSetting(StartAfterEnd, startAfterEnd->isChecked() ? 1 : 0);
    m.SetSetting(IdleBitsStart, idle111->isChecked() ? 1 : 0);
    m.SetSetting(CombineIds, combine->isChecked() ? 1 : 0);
    m.SetSetting(CrcWithoutDelimiter, crcDelimiter->isChecked() ? 0 : 1);
    m.SetSetting(AutoBitRate, autoRate->isChecked() ? 1 : 0);
    // With automatic detection on, the BitRate setting keeps its earlier value.
    if (!autoRate->isChecked())
        m.SetSetting(BitRate, m_typedRate);
}

// ---------------------------------------------------------------- Configuration page

CCanbusSetupPage1::CCanbusSetupPage1(CanModule& m, const QString& caption)
    : CSetupPage(caption), m_module(m),
      m_line(this, m, Tr(Language(m), "111Bit Start", "111 位起始", "111 位元起始"),
             Tr(Language(m), "0 Bit Start", "0 位起始", "0 位元起始"),
             Tr(Language(m), "The Del is displayd in the CRC Field", "CRC 字段中显示界定符",
                "CRC 欄位中顯示界定符"),
             Language(m))
{
    const int language = Language(m);
    auto* g = new QGridLayout(this);
    auto* pins = Named(new QGroupBox(Tr(language, "Pin Assignment", "引脚分配", "接腳分配"), this), 5021);
    auto* pg = new QGridLayout(pins);
    pg->addWidget(Named(new QLabel(Tr(language, "Protocol Analyzer Name:", "协议分析仪名称:", "協議分析儀名稱:"), pins), 5022), 0, 0);
    m_busName = Named(new QLabel(pins), 1008);
    pg->addWidget(m_busName, 0, 1);
    g->addWidget(pins, 0, 0, 1, 2);
    auto* property = Named(new QGroupBox(Tr(language, "Protocol Analyzer Property", "协议分析仪属性", "協議分析儀屬性"), this), 5025);
    auto* lg = new QGridLayout(property);
    m_line.Place(lg, 0, language);
    // The channel list is one of the controls Place leaves out; on this page it sits with the pin
    // assignment.
    pg->addWidget(Named(new QLabel(Tr(language, "Channel:", "通道:", "通道:"), pins), 5023), 1, 0);
    pg->addWidget(m_line.channel, 1, 1);
    g->addWidget(property, 1, 0);
    auto* start = Named(new QGroupBox(Tr(language, "Start Packet Format", "起始包格式", "起始封包格式"), this), 5024);
    auto* sg = new QGridLayout(start);
    sg->addWidget(m_line.idle111, 0, 0);
    sg->addWidget(m_line.idle0, 0, 1);
    g->addWidget(start, 2, 0);
    auto* colours = Named(new QGroupBox(Tr(language, "Protocol Analyzer Color", "协议分析仪颜色", "協議分析儀顏色"), this), 5029);
    auto* cg = new QGridLayout(colours);
    for (int i = 0; i < 10; ++i) {
        const CanColourRow& row = kColourRows[i];
        cg->addWidget(Named(new QLabel(Tr(language, row.label, kColourSimplified[i], kColourTraditional[i]), colours),
                            kColourLabels[i]),
                      i, 0);
        // Button i belongs to kColourRows[i]; loading, applying and resetting the colours all rely
        // on this order.
        m_colours[i] = Named(new busui::CColorButton(colours), row.button);
        cg->addWidget(m_colours[i], i, 1);
    }
    // Spans two rows, so the colours stand beside both the property group and the start format
    // group.
    g->addWidget(colours, 1, 1, 2, 1);
    g->setRowStretch(3, 1);
}

void CCanbusSetupPage1::OnInitPage()
{
    for (int i = 0; i < 10; ++i)
        m_colours[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColourRows[i].field)));
    m_busName->setText(m_module.Record() ? QString::fromStdString(m_module.Record()->m_strBusName) : QString());
    m_line.Load();
}

// Check runs before anything is written, so a refusal leaves the module's settings as they were,
// colours included. Returning false reports the refusal to the caller.
bool CCanbusSetupPage1::OnApply()
{
    if (m_line.Check(this, false) != LineCheck::Accepted)
        return false;
    for (int i = 0; i < 10; ++i)
        m_module.SetSetting(kColourRows[i].field, m_colours[i]->GetColor());
    m_line.Store();
    return true;
}

// Resets the widgets alone; the module changes when OnApply runs.
void CCanbusSetupPage1::OnDefaults()
{
    m_line.Defaults();
    for (int i = 0; i < 10; ++i)
        m_colours[i]->SetColor(kColourRows[i].defaults);
}

// ---------------------------------------------------------------- Packet page

CPacketItemPage::CPacketItemPage(CanModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    const int language = Language(m);
    auto* g = new QGridLayout(this);
    g->addWidget(Named(new QLabel(Tr(language, "Item", "项目", "項目"), this), 1032), 0, 0);
    g->addWidget(Named(new QLabel(Tr(language, "Color", "颜色", "顏色"), this), 1033), 0, 1);
    for (int i = 0; i < 7; ++i) {
        const auto& row = kPacketRows[i];
        m_shown[i] = Named(new QCheckBox(Tr(language, row.label, row.simplified, row.traditional), this), row.check);
        m_colours[i] = Named(new busui::CColorButton(this), row.button);
        g->addWidget(m_shown[i], i + 1, 0);
        g->addWidget(m_colours[i], i + 1, 1);
    }
    // Row 0 holds the headings and rows 1 to 7 the items, so the empty row 8 takes up the spare
    // height.
    g->setRowStretch(8, 1);
}

void CPacketItemPage::OnInitPage()
{
    PacketPage& page = m_module.ListPage();
    for (int i = 0; i < 7; ++i) {
        // The widgets are indexed by row and the page's options by entry, and the two orders
        // differ for NACK and Describe.
        m_shown[i]->setChecked(page.ShownOf(kPacketRows[i].entry) != 0);
        m_colours[i]->SetColor(page.ColourOf(kPacketRows[i].entry));
    }
}

bool CPacketItemPage::OnApply()
{
    PacketPage& page = m_module.ListPage();
    for (int i = 0; i < 7; ++i) {
        // ShownOf and ColourOf are assigned through, so these lines change the packet-list options
        // directly.
        page.ShownOf(kPacketRows[i].entry) = m_shown[i]->isChecked() ? 1 : 0;
        page.ColourOf(kPacketRows[i].entry) = m_colours[i]->GetColor();
    }
    return true;
}

void CPacketItemPage::OnDefaults()
{
    // In the order of kPacketRows, not of the entries: the sixth colour is for NACK and the last
    // for Describe. The first six repeat the defaults of the same items in kColourRows.
    constexpr uint32_t kDefaults[7] = {0xFF8000, 0x02ADED, 0x33CC33, 0x868686, 0x8000FF, 0x8E75F9, 0xFF0505};
    for (int i = 0; i < 7; ++i) {
        m_shown[i]->setChecked(true);
        m_colours[i]->SetColor(kDefaults[i]);
    }
}

// ---------------------------------------------------------------- sheet

CCanbusSetupSheet::CCanbusSetupSheet(CanModule& m, QWidget* parent) : CSetupSheet(Text(m, kMessageTitle), parent)
{
    const int language = Language(m);
    AddPage(new CCanbusSetupPage1(m, Tr(language, "Configuration", "配置", "配置")));
    AddPage(new CPacketItemPage(m, Tr(language, "Packet", "数据包", "封包")));
    std::vector<busui::KindFormatRow> rows;
    const struct {
        const char* label;
        int labelId;
        int firstRadio;
        int field;
    } kRows[3] = {{"CRC:", 1024, 10003, CrcRadix}, {"ID:", 5030, 10007, IdRadix}, {"Data:", 5031, 10011, DataRadix}};
    for (const auto& r : kRows) {
        // Copied so that each callback below holds its own field number: the callbacks are handed
        // to the page, while kRows ends with this constructor.
        const int field = r.field;
        // The four radio button ids follow one another from firstRadio: 10003 to 10006 for CRC,
        // 10007 to 10010 for ID and 10011 to 10014 for Data.
        rows.push_back({QString::fromLatin1(r.label),
                        r.labelId,
                        {r.firstRadio, r.firstRadio + 1, r.firstRadio + 2, r.firstRadio + 3},
                        [&m, field] { return static_cast<int>(m.Setting(field)); },
                        [&m, field](int base) { m.SetSetting(field, base); }});
    }
    AddPage(new busui::CDataFormatRowsPage(
        Tr(language, "Data Format", "数据格式", "資料格式"), 10002,
        [&m] {
            // The page shows repaired bases.
            m.RepairRadix();
            return m.Setting(RadixActive) != 0;
        },
        [&m](bool active) { m.SetSetting(RadixActive, active ? 1 : 0); }, std::move(rows)));
    SetButtonTexts(Text(m, kMessageOk), Text(m, kMessageCancel), Text(m, kMessageHelp), Text(m, kMessageDefault));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), CanHelpPath(m, "CANBusModule.chm")); });
}

// ---------------------------------------------------------------- format dialog

CCanFormatDialog::CCanFormatDialog(CanModule& m, QWidget* parent) : QDialog(parent), m_module(m)
{
    const int language = Language(m);
    setWindowTitle(Tr(language, "Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(Tr(language, "Item", "项目", "項目"), this), 0, 0);
    g->addWidget(new QLabel(Tr(language, "Color", "颜色", "顏色"), this), 0, 1);
    g->addWidget(new QLabel(Tr(language, "Data Format", "数据格式", "資料格式"), this), 0, 2);
    // The position in this list is the value stored as the base: 0 is Binary and 4 is Default.
    // Reordering it would change the meaning of stored settings.
    const char* const kBases[5][3] = {{"Binary", "二进制", "二進位"},
                                      {"Decimal", "十进制", "十進位"},
                                      {"Hexadecimal", "十六进制", "十六進位"},
                                      {"ASCII", "ASCII", "ASCII"},
                                      {"Default", "默认", "預設"}};
    // A base out of range could not be shown in the lists, so it becomes 4, Default. The repair
    // goes straight into the module, before OK is pressed.
    for (int field : {CrcRadixEx, IdRadixEx, DataRadixEx})
        if (!kCodec.InRange(m.settingsBlock, field))
            m.SetSetting(field, 4);
    for (int i = 0; i < 10; ++i) {
        const CanColourRow& row = kColourRows[i];
        g->addWidget(new QLabel(Tr(language, row.label, kColourSimplified[i], kColourTraditional[i]), this), i + 1, 0);
        m_colours[i] = Named(new busui::CColorButton(this), row.button);
        m_colours[i]->SetColor(static_cast<uint32_t>(m.Setting(row.field)));
        g->addWidget(m_colours[i], i + 1, 1);
        m_lists[i] = Named(new QComboBox(this), row.list);
        for (const auto& base : kBases)
            m_lists[i]->addItem(Tr(language, base[0], base[1], base[2]));
        const int field = RadixFieldOfRow(i);
        // Rows without a base of their own show Default in a disabled list, which keeps the grid
        // uniform.
        m_lists[i]->setCurrentIndex(field >= 0 ? static_cast<int>(m.Setting(field)) : 4);
        m_lists[i]->setEnabled(field >= 0);
        g->addWidget(m_lists[i], i + 1, 2);
    }
    auto* ok = Named(new QPushButton(Tr(language, "OK", "确定", "確定"), this), 1078);
    auto* cancel = Named(new QPushButton(Tr(language, "Cancel", "取消", "取消"), this), 1077);
    auto* defaults = Named(new QPushButton(Tr(language, "Default", "默认", "預設"), this), 1076);
    ok->setDefault(true);
    g->addWidget(defaults, 11, 0);
    g->addWidget(ok, 11, 1);
    g->addWidget(cancel, 11, 2);
    connect(ok, &QPushButton::clicked, this, &CCanFormatDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &CCanFormatDialog::OnDefault);
}

// Writes the bases of the CRC, ID and Data rows and the colours of all ten rows. There is nothing
// to validate, since lists and colour buttons offer no free text.
void CCanFormatDialog::OnOk()
{
    for (int i = 0; i < 10; ++i) {
        const int field = RadixFieldOfRow(i);
        if (field >= 0)
            m_module.SetSetting(field, m_lists[i]->currentIndex());
        m_module.SetSetting(kColourRows[i].field, m_colours[i]->GetColor());
    }
    accept();
}

// Index 4 is the Default entry of the lists. The module keeps its settings until OnOk.
void CCanFormatDialog::OnDefault()
{
    for (int i = 0; i < 10; ++i) {
        if (RadixFieldOfRow(i) >= 0)
            m_lists[i]->setCurrentIndex(4);
        m_colours[i]->SetColor(kColourRows[i].defaults);
    }
}

// ---------------------------------------------------------------- wizard

CCanSetupWizard::CCanSetupWizard(CanModule& m, int mode, QWidget* parent)
    : CWizardDialog(parent), m_module(m),
      m_line(this, m, QStringLiteral("111"), QStringLiteral("0"),
             Tr(Language(m), "The Del is displayed in the CRC Field", "CRC 字段中显示界定符", "CRC 欄位中顯示界定符"),
             Language(m))
{
    const int language = Language(m);
    setWindowTitle(Text(m, kMessageTitle));
    resize(600, 470);
    auto* banner = Named(new busui::CBitmapStatic(this), 84);
    banner->move(0, 0);
    banner->SetBitmap(CanBanner(), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    // The body covers 50 to 420 vertically, between the banner and the buttons at 430.
    body->setGeometry(0, 50, 600, 370);
    auto* g = new QGridLayout(body);
    auto* pins = new QGroupBox(Tr(language, "Pin Assignment", "引脚分配", "接腳分配"), body);
    auto* pg = new QGridLayout(pins);
    auto* start = new QGroupBox(Tr(language, "Start Packet Format", "起始包格式", "起始封包格式"), body);
    auto* sg = new QGridLayout(start);
    auto* format = new QGroupBox(Tr(language, "Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"), body);
    auto* fg = new QGridLayout(format);
    auto* property = new QGroupBox(Tr(language, "Protocol Analyzer Property", "协议分析仪属性", "協議分析儀屬性"), body);
    auto* lg = new QGridLayout(property);
    m_line.Place(lg, 0, language);
    pg->addWidget(new QLabel(Tr(language, "Channel:", "通道:", "通道:"), pins), 0, 0);
    pg->addWidget(m_line.channel, 0, 1);
    sg->addWidget(m_line.idle111, 0, 0);
    sg->addWidget(m_line.idle0, 0, 1);
    auto* settings = Named(new QPushButton(Tr(language, "Settings...", "设置...", "設定..."), format), 1073);
    fg->addWidget(settings, 0, 0);
    connect(settings, &QPushButton::clicked, this, &CCanSetupWizard::OnSettings);
    g->addWidget(pins, 0, 0);
    g->addWidget(start, 0, 1);
    g->addWidget(property, 1, 0, 1, 2);
    g->addWidget(format, 2, 0, 1, 2);

    // Two sets of buttons share one strip, and some have the same place: Next and the second
    // Cancel at 293, the first Cancel and the second Default at 393. The mode below decides which
    // set is visible.
    const QString defaults = Tr(language, "Default", "默认", "預設");
    const QString cancel = Tr(language, "Cancel", "取消", "取消");
    AddButton(1070, defaults, 93, 430, [this] { OnDefault(); });
    AddButton(1069, Tr(language, "Back", "上一步", "上一步"), 193, 430, [this] { OnBack(); });
    AddButton(1066, Tr(language, "Next", "下一步", "下一步"), 293, 430, [this] { OnNext(); });
    AddButton(1068, cancel, 393, 430, [this] { reject(); });
    AddButton(1071, cancel, 293, 430, [this] { reject(); });
    AddButton(1072, defaults, 393, 430, [this] { OnDefault(); });
    AddButton(1067, Tr(language, "OK", "确定", "確定"), 493, 430, [this] { OnOk(); });
    // Mode 0 is a step in a sequence, with Default, Back, Next and Cancel. Mode 1 stands alone,
    // with Cancel, Default and OK. Another mode leaves the buttons as AddButton made them.
    if (mode == 0 || mode == 1) {
        const bool sequence = mode == 0;
        for (int id : {1070, 1069, 1066, 1068})
            Button(id)->setVisible(sequence);
        for (int id : {1071, 1072, 1067})
            Button(id)->setVisible(!sequence);
        // The Enter key then triggers Next or OK, whichever of them is visible.
        Button(sequence ? 1066 : 1067)->setDefault(true);
    }
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), CanHelpPath(m, "CANBusModuleEx.chm")); });
    m_line.Load();
}

void CCanSetupWizard::OnSettings()
{
    // The format dialog writes to the module when its own OK is pressed, so those choices do not
    // wait for Apply.
    CCanFormatDialog dialog(m_module, this);
    dialog.exec();
}

// Checks the entries, stores them and finishes with the "next" result. A refusal returns early,
// without Finish, so the user can correct the entry.
void CCanSetupWizard::Apply()
{
    const LineCheck check = m_line.Check(this, true);
    if (check == LineCheck::Refused)
        return;
    if (check == LineCheck::RateTooHigh)
        if (CBPOParamters* record = m_module.Record()) {
            // Passes the host a sample frequency of four times the typed rate: 2000000 gives
            // 8000000. At the rate limit the product is 40000000, which fits in 32 bits.
            record->m_bModuleFlag = 1;
            record->m_nModuleValue = static_cast<int32_t>(std::trunc(4.0 * static_cast<double>(m_line.TypedRate())));
        }
    // The typed rate is kept also when the host is asked for a faster sampling.
    m_line.Store();
    Finish(busui::kResultNext);
}

// ---------------------------------------------------------------- installation

std::string CanHelpPath(const CanModule& m, const char* file)
{
    // The address of a function in this library tells ModuleFolder which module to locate, so the
    // help file is looked for relative to the plugin and not the host program.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunCanSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

int32_t RunCanSetupSheet(CanModule& module)
{
    // Without a widget application no window can be created, so the call reports a cancel instead.
    if (!HaveWidgets())
        return busui::kIdCancel;
    CCanbusSetupSheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

int32_t RunCanSetupWizard(CanModule& module, int32_t mode)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    CCanSetupWizard wizard(module, mode, QApplication::activeWindow());
    wizard.exec();
    // The outcome is the one the wizard recorded, not the return value of exec.
    return wizard.Result();
}

// Registers the two window functions with the module code. They are passed as pointers, so the
// sheet and the wizard are built when one of them is called, not here.
void InstallCanSetup()
{
    SetCanSetupWindows(&RunCanSetupSheet, &RunCanSetupWizard);
}

} // namespace canmod
