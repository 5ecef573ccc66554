// knxmod's setup sheet, its pages, the setup dialog and the format dialog.
#include "knx_setup.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "busui/setup_pairs.h"

namespace knx {

namespace {

using busui::Named;

// Ids of the module's own texts, looked up through ModuleText for captions and buttons and through
// WarnById for the channel warning.
constexpr int kMessageDefault = 17, kMessageOk = 26, kMessageCancel = 29,
              kMessageHelp = 32, kMessageTitle = 47, kMessageSameChannel = 59;
// The page and the setup dialog use the same ids for these two boxes, while the ids of the channel
// boxes differ and are passed to Create.
constexpr int kRateId = 5024, kSampleId = 5078;
// Item 10 is 10 * 0.05 = 0.5, the same position KnxSampleOfItem falls back to.
constexpr int kDefaultSampleItem = 10;

QString Tr(int language, const char* english, const char* simplified, const char* traditional)
{
    return busui::DialogText{english, simplified, traditional}.In(language);
}

// Takes the offset from CommandColor, 0 to 14 for the colours here, not a row number. A caller
// whose rows are in another order has to convert first, as the format dialog does.
uint32_t DefaultColour(int i)
{
    return static_cast<uint32_t>(kFields[CommandColor + i].defaultValue);
}

// The Configuration page's colours in block order (CommandColor + i).
constexpr struct {
    const char* label;
    const char* simplified;
    const char* traditional;
    // The ids do not follow the row order: ACPI has button 5019 and the TCPI row after it 5018.
    // They are therefore written out in each row and cannot be counted up from the first.
    int labelId;
    int buttonId;
} kColourRows[15] = {
    {"Command", "命令", "命令", 5041, 5008},
    {"RESET", "复位", "重設", 5042, 5009},
    {"Length", "长度", "長度", 5043, 5010},
    {"Data", "数据", "資料", 5044, 5011},
    {"BUSY", "忙", "忙碌", 5045, 5012},
    {"Source Address", "源地址", "來源位址", 5046, 5013},
    {"Destination Address", "目的地址", "目的位址", 5047, 5014},
    {"CheckSum", "校验和", "檢查碼", 5048, 5015},
    {"Control Field", "控制字段", "控制欄位", 5049, 5017},
    {"ACPI", "ACPI", "ACPI", 5050, 5019},
    {"TCPI", "TCPI", "TCPI", 5051, 5018},
    {"NCPI", "NCPI", "NCPI", 5052, 5020},
    {"ACK", "ACK", "ACK", 5053, 5021},
    {"NACK", "NACK", "NACK", 5054, 5016},
    {"Error", "错误", "錯誤", 5058, 5025},
};

} // namespace

// Anything but item 1 gives 9600, including the -1 of a box with no selection.
uint32_t KnxRateOfItem(int item)
{
    return item == 1 ? 19200 : 9600;
}

// Items 0 to 20 cover 0 to 1.0 in steps of 0.05, so item 13 gives 0.65. An index outside the list,
// such as -1 for no selection, gives 0.5.
double KnxSampleOfItem(int item)
{
    return item >= 0 && item <= 20 ? item * 0.05 : 0.5;
}

// The setup dialog passes true and the sheet false, which picks the help file; the host's language
// goes into the path as well.
std::string KnxHelpPath(const KnxModule& m, bool dialog)
{
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunKnxSetupSheet), busui::HostLanguage(m),
                                 dialog ? "KNXModuleEx.chm" : "KNXModule.chm");
}

// ---------------------------------------------------------------- line controls

void KnxLineControls::Create(QWidget* parent, int txId, int rxId)
{
    // Creates the four boxes that all the other methods here use, so it has to run before any of
    // them. The widgets belong to their Qt parent and this object only keeps pointers; placing
    // them in a group's layout later moves them under that group.
    tx = Named(new busui::CXTipComboBox(parent), txId);
    rx = Named(new busui::CXTipComboBox(parent), rxId);
    rate = Named(new QComboBox(parent), kRateId);
    sample = Named(new QComboBox(parent), kSampleId);
    // The order of the entries is tied to KnxRateOfItem: item 0 must stay 9600 and item 1 19200,
    // because the index is stored in the settings too.
    rate->addItems({QStringLiteral("9600bps"), QStringLiteral("19200bps")});
    // Item i reads i * 5 percent and KnxSampleOfItem turns it into i * 0.05, so item 7 shows "35%"
    // and stores 0.35. Changing the step or the count here means changing that function too.
    sample->addItem(QStringLiteral("0"));
    for (int i = 1; i <= 20; ++i)
        sample->addItem(QString::number(i * 5) + QStringLiteral("%"));
}

// The rate and the sampling position are chosen from their stored list indexes, not from the
// BitRate and SamplePoint values beside them.
void KnxLineControls::Load(const KnxModule& m)
{
    busui::FillChannelPair(tx, rx, m.Record(), m.Setting(TxChannel), m.Setting(RxChannel));
    busui::SelectIndex(rate, m.Setting(BitRateIndex));
    busui::SelectIndex(sample, m.Setting(SamplePointIndex));
}

// Changes only the boxes; the settings keep their values until one of the store methods runs.
void KnxLineControls::Defaults(const KnxModule& m)
{
    busui::DefaultChannelPair(tx, rx, m.Record());
    sample->setCurrentIndex(kDefaultSampleItem);
    rate->setCurrentIndex(0);
}

// Compares positions in the two lists, not channel numbers, which relies on both boxes being
// filled alike from the same record. Two boxes without a selection are both at -1, count as equal
// and are refused with the warning.
bool KnxLineControls::CheckChannels(QWidget* parent, const KnxModule& m) const
{
    if (tx->currentIndex() != rx->currentIndex())
        return true;
    busui::WarnById(parent, m, kMessageSameChannel);
    return false;
}

// Does not compare the two channels itself, so callers run CheckChannels first.
void KnxLineControls::StoreChannels(KnxModule& m) const
{
    m.SetSetting(TxChannel, busui::SelectedChannel(tx, m.Setting(TxChannel)));
    m.SetSetting(RxChannel, busui::SelectedChannel(rx, m.Setting(RxChannel)));
}

// Stores each choice twice, as a value and as a list index. The two must be written together
// because Load goes by the index: items 1 and 16 store 19200 with 1 and 0.8 with 16.
void KnxLineControls::StoreRate(KnxModule& m) const
{
    const int rateItem = rate->currentIndex(), sampleItem = sample->currentIndex();
    m.SetSetting(BitRate, KnxRateOfItem(rateItem));
    m.SetSetting(BitRateIndex, rateItem);
    // The sampling position is a float field, so it goes through the codec's float setter instead
    // of SetSetting.
    kCodec.SetFloat(m.settingsBlock, SamplePoint, static_cast<float>(KnxSampleOfItem(sampleItem)));
    m.SetSetting(SamplePointIndex, sampleItem);
}

// ---------------------------------------------------------------- Configuration page

namespace {

// The Pin Assignment and Property groups of the page and the dialog.
QGroupBox* PinGroup(QWidget* parent, const KnxLineControls& c, int language)
{
    // The boxes must already exist: the group creates only its labels and takes tx and rx into its
    // own layout.
    auto* group = Named(new QGroupBox(Tr(language, "Pin Assignment", "引脚分配", "接腳分配"), parent), 5066);
    auto* g = new QGridLayout(group);
    g->addWidget(Named(new QLabel(QStringLiteral("Tx:"), group), 5056), 0, 0);
    g->addWidget(c.tx, 0, 1);
    g->addWidget(Named(new QLabel(QStringLiteral("Rx:"), group), 5057), 1, 0);
    g->addWidget(c.rx, 1, 1);
    return group;
}

// Works as PinGroup does for the rate and sampling boxes, so it also needs Create to have run.
QGroupBox* PropertyGroup(QWidget* parent, const KnxLineControls& c, int language)
{
    auto* group = Named(
        new QGroupBox(Tr(language, "Protocol Analyzer Property", "协议分析仪属性", "協議分析儀屬性"), parent), 5064);
    auto* g = new QGridLayout(group);
    g->addWidget(Named(new QLabel(Tr(language, "Baud Rate:", "波特率:", "鮑率:"), group), 5055), 0, 0);
    g->addWidget(c.rate, 0, 1);
    g->addWidget(Named(new QLabel(Tr(language, "Sampling Position:", "采样位置:", "取樣位置:"), group), 5079), 1, 0);
    g->addWidget(c.sample, 1, 1);
    return group;
}

} // namespace

CKNXSetupPage::CKNXSetupPage(KnxModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    const int language = busui::HostLanguage(m);
    // Has to come before the two groups below, which place these boxes in their layouts.
    m_c.Create(this, 5022, 5023);
    auto* g = new QGridLayout(this);
    g->addWidget(PinGroup(this, m_c, language), 0, 0);
    g->addWidget(PropertyGroup(this, m_c, language), 1, 0);
    auto* colours =
        Named(new QGroupBox(Tr(language, "Protocol Analyzer Color", "协议分析仪颜色", "協議分析儀顏色"), this), 5065);
    auto* cg = new QGridLayout(colours);
    for (int i = 0; i < 15; ++i) {
        const auto& row = kColourRows[i];
        const int line = i % 5, column = 2 * (i / 5);
        cg->addWidget(Named(new QLabel(Tr(language, row.label, row.simplified, row.traditional), colours), row.labelId),
                      line, column);
        m_colour[i] = Named(new busui::CColorButton(colours), row.buttonId);
        cg->addWidget(m_colour[i], line, column + 1);
    }
    // The colour group spans all three rows, and the empty third row takes the spare height so
    // that the two groups on the left stay together at the top.
    g->addWidget(colours, 0, 1, 3, 1);
    g->setRowStretch(2, 1);
}

// The constructor only builds the controls; their values are read from the settings here. The
// colour buttons are in block order, so button i belongs to field CommandColor + i.
void CKNXSetupPage::OnInitPage()
{
    m_c.Load(m_module);
    for (int i = 0; i < 15; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(CommandColor + i)));
}

// The channel check comes before the first store, so a refused page leaves every setting as it
// was.
bool CKNXSetupPage::OnApply()
{
    if (!m_c.CheckChannels(this, m_module))
        return false;
    for (int i = 0; i < 15; ++i)
        m_module.SetSetting(CommandColor + i, m_colour[i]->GetColor());
    m_c.StoreRate(m_module);
    m_c.StoreChannels(m_module);
    return true;
}

// Fills the controls only, and the defaults reach the settings through OnApply. The buttons are in
// block order, so i can be passed to DefaultColour unchanged.
void CKNXSetupPage::OnDefaults()
{
    m_c.Defaults(m_module);
    for (int i = 0; i < 15; ++i)
        m_colour[i]->SetColor(DefaultColour(i));
}

// ---------------------------------------------------------------- Packet and Data Format pages

namespace {

// KnxPacketOptions entries: 1 Error, 2 Command .. 15 NACK.
constexpr busui::PacketRow kPacketRows[15] = {
    {2, "Command", 5025, 5008, 0x9F7FEF},
    {3, "RESET", 5026, 5009, 0x6666FF},
    {4, "Length", 5027, 5010, 0xD1BB71},
    {5, "Data", 5028, 5011, 0x33CC33},
    {6, "BUSY", 5029, 5012, 0x3399FF},
    {7, "Source Address", 5031, 5013, 0x1D72F9},
    {8, "Destination Address", 5032, 5014, 0x93A1EA},
    {9, "CheckSum", 5033, 5015, 0x868686},
    {10, "Control Field", 5034, 5017, 0x02ADED},
    {11, "ACPI", 5035, 5019, 0x09CBF9},
    {12, "TCPI", 5036, 5018, 0x6F8DFB},
    {13, "NCPI", 5037, 5020, 0x663483},
    {14, "ACK", 5038, 5021, 0x8000FF},
    {15, "NACK", 5039, 5016, 0x8E75F9},
    {1, "Error", 5040, 5022, 0x9900CC},
};

// Row i is bound to entry i of kFormatFields, so both tables must be reordered together. Control
// Field stands before CheckSum in both, although its button ids are the higher ones.
constexpr busui::FormatRow kFormatRows[10] = {
    {"Command:", 5064, {10003, 10004, 10005, 10006}},
    {"Length:", 5065, {10099, 10100, 10101, 10102}},
    {"Data:", 5066, {10107, 10108, 10109, 10110}},
    {"Source Address:", 5068, {10115, 10116, 10117, 10118}},
    {"Destination Address:", 5069, {10119, 10120, 10121, 10122}},
    {"Control Field:", 5070, {10127, 10128, 10129, 10130}},
    {"CheckSum:", 5071, {10123, 10124, 10125, 10126}},
    {"ACPI:", 5072, {10131, 10132, 10133, 10134}},
    {"TCPI:", 5073, {10135, 10136, 10137, 10138}},
    {"NCPI:", 5074, {10139, 10140, 10141, 10142}},
};
// The settings field of each row.
constexpr int kFormatFields[10] = {CommandRadix,         LengthRadix,        DataRadix, SourceAddressRadix,
                                   DestinationAddressRadix, ControlFieldRadix, CheckSumRadix, AcpiRadix,
                                   TcpiRadix,            NcpiRadix};

} // namespace

// The page adds nothing to its base class. The first number of each row picks the option entry,
// which is how Error can be listed last and still be entry 1.
CPacketPage::CPacketPage(KnxModule& m, const QString& caption) : CPacketListPage(caption, m.ListPage(), kPacketRows, 2)
{
}

// Binds the ten rows to their radix fields, with RadixActive as the shared switch. RESET, BUSY,
// ACK, NACK and Error carry no row here.
CDataFormatPage::CDataFormatPage(KnxModule& m, const QString& caption)
    : CGroupFormatPage(caption, 5025, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kFormatFields))
{
}

// ---------------------------------------------------------------- the sheet

CSetupSheet::CSetupSheet(KnxModule& m, QWidget* parent) : busui::CSetupSheet(busui::ModuleText(m, kMessageTitle), parent)
{
    const int language = busui::HostLanguage(m);
    AddPage(new CKNXSetupPage(m, Tr(language, "Configuration", "配置", "配置")));
    AddPage(new CPacketPage(m, Tr(language, "Packet", "数据包", "封包")));
    AddPage(new CDataFormatPage(m, Tr(language, "Data Format", "数据格式", "資料格式")));
    // The pages must have been added before one can be made active; index 0 is the Configuration
    // page.
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, kMessageOk), busui::ModuleText(m, kMessageCancel),
                   busui::ModuleText(m, kMessageHelp), busui::ModuleText(m, kMessageDefault));
    // The handler keeps a reference to the module, which must therefore outlive the sheet. The
    // path is worked out on each request, so it follows the host's language at that moment.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), KnxHelpPath(m, false)); });
}

// ---------------------------------------------------------------- format dialog

namespace {

// The rows in the dialog's order (two columns of eight and seven), each with
// its colour field and RadixEx entry; RESET, BUSY, ACK, NACK and Error greyed.
constexpr busui::ColourRow kFormatDialogRows[15] = {
    {"Command", 5008, 5090, true},         {"RESET", 5009, 5091, true},      {"Length", 5010, 5092, true},
    {"Data", 5011, 5093, true},            {"BUSY", 5012, 5094, true},       {"ACK", 5021, 5088, true},
    {"NACK", 5016, 5089, true},            {"Error", 5022, 5100, true},      {"Source Address", 5013, 5095, true},
    {"Destination Address", 5014, 5096, true}, {"CheckSum", 5015, 5083, true}, {"Control Field", 5017, 5084, true},
    {"ACPI", 5019, 5085, true},            {"TCPI", 5018, 5086, true},       {"NCPI", 5020, 5087, true},
};
// Entry i describes row i of kFormatDialogRows, so the two tables have to keep the same order. The
// enabled flag reaches only the data format box; the colour of a greyed row is still loaded and
// stored.
constexpr struct {
    int colourField;
    int entry;
    bool enabled;
} kFormatDialogFields[15] = {
    {CommandColor, ExCommand, true},          {ResetColor, ExReset, false},
    {LengthColor, ExLength, true},            {DataColor, ExData, true},
    {BusyColor, ExBusy, false},               {AckColor, ExAck, false},
    {NackColor, ExNack, false},               {ErrorColor, ExError, false},
    {SourceAddressColor, ExSource, true},     {DestinationAddressColor, ExDestination, true},
    {CheckSumColor, ExCheckSum, true},        {ControlFieldColor, ExControlField, true},
    {AcpiColor, ExAcpi, true},                {TcpiColor, ExTcpi, true},
    {NcpiColor, ExNcpi, true},
};

} // namespace

// The base class has already built the fifteen rows when the body runs, so Colour(i) and Base(i)
// can be filled straight from the settings.
CFormatDialog::CFormatDialog(KnxModule& m, QWidget* parent)
    : CColourBaseDialog(Tr(busui::HostLanguage(m), "Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"),
                        kFormatDialogRows, busui::HostLanguage(m), 5099, 5097, 5098, parent, 2),
      m_module(m)
{
    const int language = busui::HostLanguage(m);
    busui::AddGridHeadings(Grid(),
                           {Tr(language, "Item", "项目", "項目"), Tr(language, "Color", "颜色", "顏色"),
                            Tr(language, "Data Format", "数据格式", "資料格式")},
                           2);
    for (int i = 0; i < 15; ++i) {
        const auto& f = kFormatDialogFields[i];
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(f.colourField)));
        // A stored number outside 0 to kBaseDefault, such as -1, is shown as the default entry
        // instead of being used as an index.
        const int64_t base = m.Setting(RadixEx0 + f.entry);
        Base(i)->setCurrentIndex(base >= 0 && base <= busui::kBaseDefault ? static_cast<int>(base)
                                                                           : busui::kBaseDefault);
        Base(i)->setEnabled(f.enabled);
    }
}

void CFormatDialog::OnOk()
{
    // Straight into the settings: they stay however the setup dialog ends.
    for (int i = 0; i < 15; ++i) {
        const auto& f = kFormatDialogFields[i];
        // A box without a selection reports -1, which is stored as 0. Greyed rows are written back
        // as well, with whatever their box shows.
        m_module.SetSetting(RadixEx0 + f.entry, std::max(Base(i)->currentIndex(), 0));
        m_module.SetSetting(f.colourField, Colour(i)->GetColor());
    }
    accept();
}

// Only the controls change, so leaving the dialog without OK drops the defaults again.
void CFormatDialog::OnDefault()
{
    for (int i = 0; i < 15; ++i) {
        Base(i)->setCurrentIndex(busui::kBaseDefault);
        // The rows are not in block order, so the offset is taken from the field: ACK is row 5
        // here but the thirteenth colour of the block, and asks for DefaultColour(12).
        Colour(i)->SetColor(DefaultColour(kFormatDialogFields[i].colourField - CommandColor));
    }
}

// ---------------------------------------------------------------- setup dialog

namespace {
// There are two sets of buttons, one for the wizard step (Default, Back, Next, Cancel) and one for
// the stand-alone dialog (Default, OK, Cancel). Each button has its own id even where the captions
// are the same.
constexpr int kStepDefault = 1076, kBack = 1069, kNext = 1066, kStepCancel = 1068, kDefault = 5103, kOk = 1067,
              kCancel = 1071, kSettings = 5092;
}

CKnxSetupDialog::CKnxSetupDialog(KnxModule& m, int mode, QWidget* parent) : CWizardDialog(parent), m_module(m)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::ModuleText(m, kMessageTitle));
    setFixedSize(600, 440);
    ShowCaptionHelp();
    // The path is built when help is asked for, with true for the dialog's own help file.
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), KnxHelpPath(m_module, true)); });
    auto* picture = new busui::CBitmapStatic(this);
    picture->move(0, 0);
    picture->SetBitmap(busui::BannerImage(600, 60, QStringLiteral("KNX TP1")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    body->setGeometry(0, 66, 600, 300);
    // The boxes are created on body and must exist before the two groups take them over. Their ids
    // differ from those of the Configuration page.
    m_c.Create(body, 5108, 5109);
    auto* g = new QGridLayout(body);
    g->addWidget(PinGroup(body, m_c, language), 0, 0);
    g->addWidget(PropertyGroup(body, m_c, language), 1, 0);
    auto* format =
        Named(new QGroupBox(Tr(language, "Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"), body), 5065);
    auto* fg = new QGridLayout(format);
    QPushButton* settings = busui::DialogButton(format, Tr(language, "Settings...", "设置...", "設定..."), kSettings);
    fg->addWidget(settings, 0, 0);
    g->addWidget(format, 0, 1, 2, 1);
    g->setRowStretch(2, 1);

    const QString defaults = Tr(language, "Default", "默认", "預設"), cancel = Tr(language, "Cancel", "取消", "取消");
    const struct {
        int id;
        QString text;
    } buttons[] = {{kDefault, defaults},
                   {kOk, Tr(language, "OK", "确定", "確定")},
                   {kCancel, cancel},
                   {kStepDefault, defaults},
                   {kBack, Tr(language, "Back", "上一步", "上一步")},
                   {kNext, Tr(language, "Next", "下一步", "下一步")},
                   {kStepCancel, cancel}};
    // Seven buttons of 80 pixels with gaps of 4 start at 12, 96 and so on up to 516, so the last
    // one ends at 596, inside the fixed width of 600. An eighth would not fit.
    int x = 12;
    for (const auto& b : buttons) {
        busui::DialogButton(this, b.text, b.id)->setGeometry(x, 400, 80, 26);
        x += 84;
    }
    // Both sets have been created by now, and the mode decides which one is shown. This has to
    // follow the loop above, since Button looks the controls up by id.
    busui::ShowWizardButtons(mode, {Button(kStepDefault), Button(kBack), Button(kNext), Button(kStepCancel)},
                             {Button(kDefault), Button(kOk), Button(kCancel)});
    if (mode == 0)
        Button(kNext)->setDefault(true);
    // In mode 1 the row is laid out anew as OK, Cancel, Default, because the positions from the
    // loop count the step buttons too.
    if (mode == 1) {
        busui::MoveButtonRow(Button(kOk), Button(kCancel), Button(kDefault), 400);
        Button(kOk)->setDefault(true);
    }
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kOk), &QPushButton::clicked, this, [this] { OnOk(); });
    // The Default buttons of both sets share one handler, as do the two Cancel buttons, so the
    // handlers need not know the mode.
    for (int id : {kStepDefault, kDefault})
        connect(Button(id), &QPushButton::clicked, this, [this] { OnDefault(); });
    for (int id : {kStepCancel, kCancel})
        connect(Button(id), &QPushButton::clicked, this, [this] { reject(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });
    m_c.Load(m);
}

// Stores the channels only: a rate or sampling position changed in this step is not written when
// going back. Equal channels keep the dialog open here too.
void CKnxSetupDialog::OnBack()
{
    if (!m_c.CheckChannels(this, m_module))
        return;
    m_c.StoreChannels(m_module);
    Finish(busui::kResultBack);
}

// Nothing is stored until the channels have passed the check, and the dialog finishes only after
// both stores, so whoever reads the result finds the settings complete.
void CKnxSetupDialog::OnNext()
{
    if (!m_c.CheckChannels(this, m_module))
        return;
    m_c.StoreRate(m_module);
    m_c.StoreChannels(m_module);
    Finish(busui::kResultNext);
}

void CKnxSetupDialog::OnOk()
{
    // OK answers as Next does.
    OnNext();
}

// Resets the channel, rate and sampling boxes only. Colours and data formats have their own
// Default button in the format dialog.
void CKnxSetupDialog::OnDefault()
{
    m_c.Defaults(m_module);
}

// The format dialog is a local object, so it has to be finished before this returns. It writes
// only colour and RadixEx fields, none of which are shown here, so the boxes need no reload
// afterwards.
void CKnxSetupDialog::OnSettings()
{
    CFormatDialog dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunKnxSetupSheet(KnxModule& module)
{
    return busui::RunSetupSheet<CSetupSheet>(module);
}

// The mode is handed on to the dialog's constructor, where it selects the set of buttons.
int32_t RunKnxSetupDialog(KnxModule& module, int32_t mode)
{
    return busui::RunSetupWizard<CKnxSetupDialog>(module, mode);
}

void InstallKnxSetup()
{
    // Sets both entry points together. Until this has run, the module has no windows from here to
    // open; running it again assigns the same pair.
    KnxSetupWindows::Installed() = {&RunKnxSetupSheet, &RunKnxSetupDialog};
}

} // namespace knx
