// Manchester's setup sheet, its pages, the setup dialog and the controls they share.
#include "manchester_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "busmodule/time_text.h"

namespace manchester {

namespace {

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// Gives a control its numeric id as object name and hands it back, so creation and naming fit in
// one expression. CSetupWizardDlg::Button finds its buttons again by this name.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// Falls back to 0 while no record is attached, so the windows can be built without one.
int Language(const ManchesterModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const ManchesterModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

void Warn(QWidget* parent, const std::string& text)
{
    busui::ShowSetupMessage(parent, kMessageCaption, text);
}

// In the row order of the packet page: START, Data, Parity, Describe. The second and third are the
// same colours that ManchesterControls::Defaults uses for data and parity.
const uint32_t kPacketDefaults[4] = {0xCCCC66, 0x33CC33, 0xCC3299, 0xFF0505};

} // namespace

// ---------------------------------------------------------------- diagrams

QImage PositionDiagram(int index)
{
    // A combo box without a selection reports -1, so any index outside the table draws the picture
    // for index 1, the "0Bit" entry.
    if (index < 0 || index >= kPositionCount)
        index = 1;
    // the idle line, the first edge and a few cells, an arrow where decoding starts
    QImage img(220, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 2));
    // Pixels: the first edge is at x = 50 and one bit cell is 30 wide. y grows downwards, so hi is
    // the smaller number.
    const int first = 50, cell = 30, hi = 20, lo = 50;
    p.drawLine(5, hi, first, hi);
    p.drawLine(first, hi, first, lo);
    int x = first, level = lo;
    // The offset is counted in cells from the first edge, and index 0 alone is drawn to the left
    // of it. An offset of 0.5 would give 50 + 15 = 65, or 35 for index 0.
    const int start = first + static_cast<int>(kPositionOffsets[index] * cell * (index == 0 ? -1 : 1));
    // Walks in half cells of 15 pixels. x takes the values 50 to 200 and the last line ends at
    // 215, inside the 220 wide image.
    for (int half = 0; x < 210; ++half) {
        const int nx = x + cell / 2;
        p.drawLine(x, level, nx, level);
        x = nx;
        // Every third half cell ends without an edge, so the level holds for two halves there and
        // the wave shows both narrow and wide pulses.
        if (half % 3 != 2) {
            const int other = level == lo ? hi : lo;
            p.drawLine(x, level, x, other);
            level = other;
        }
    }
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(start, 78, start, 58);
    p.drawLine(start, 58, start - 5, 65);
    p.drawLine(start, 58, start + 5, 65);
    return img;
}

// ---------------------------------------------------------------- edits

CUnitEdit::CUnitEdit(QWidget* parent) : CKeyFilterEdit(parent)
{
    SetClipboardAllowed(false, false, false);
    SetModuleName(kMessageCaption);
}

// Backspace and digits always pass. A dot or unit letter is refused once the text holds that same
// character, so "1.5" takes no second dot. Only single characters are judged here; whether the
// text makes a usable time is left to ManchesterControls::Check.
bool CUnitEdit::AllowChar(QChar c) const
{
    if (c == QChar(0x08) || c.isDigit())
        return true;
    static const QString kOnce = QStringLiteral(".munsMUNS");
    if (!kOnce.contains(c))
        return false;
    const QString t = LowerFirst() ? text().toLower() : text();
    return !t.contains(c);
}

// ---------------------------------------------------------------- shared controls

void ManchesterControls::Create(QWidget* parent, ManchesterModule& m, const int ids[12], bool exEdit)
{
    const int lang = Language(m);
    // The positions in ids are fixed by this function, and kPageIds and kDialogIds must list their
    // numbers in the same order.
    channel = Named(new busui::CXTipComboBox(parent), ids[0]);
    data = Named(new busui::CColorButton(parent), ids[1]);
    parityColour = Named(new busui::CColorButton(parent), ids[2]);
    codeMode = Named(new QComboBox(parent), ids[3]);
    // The settings page passes false and the dialog true, so the two windows differ in the class
    // of this one edit.
    bitClock = Named(exEdit ? new CUnitEditEx(parent) : new CUnitEdit(parent), ids[4]);
    range = Named(new QLabel(parent), ids[5]);
    position = Named(new QComboBox(parent), ids[6]);
    parity = Named(new QComboBox(parent), ids[7]);
    inaccuracy = Named(new QComboBox(parent), ids[8]);
    dataLength = Named(new CUnitEdit(parent), ids[9]);
    idle = Named(new QCheckBox(QStringLiteral("Ignore the idle time"), parent), ids[10]);
    diagram = Named(new busui::CBitmapStatic(parent), ids[11]);
    diagram->setMinimumSize(220, 80);
    // Rising must stay first: Load and Apply take index 0 as RisingIsZero and index 1 as
    // FallingIsZero.
    const busui::DialogText modes[2] = {{"Rising", "正沿变化", "正緣變化"}, {"Falling", "负沿变化", "負緣變化"}};
    for (const auto& t : modes)
        codeMode->addItem(t.In(lang));
    // The order is part of the stored data, since the index goes into PositionIndex and picks the
    // entry of kPositionOffsets. The 0 in the list is no string id but stands for the literal
    // "0Bit".
    for (int id : {65, 0, 71, 74, 68, 62})
        position->addItem(id == 0 ? QStringLiteral("0Bit") : Text(m, id));
    for (int id : {44, 47, 59})
        parity->addItem(Text(m, id));
    // The index of each entry also selects from kTolerances in Apply, so texts and table must keep
    // the same order.
    for (const char* t : {"10%", "15%", "20%"})
        inaccuracy->addItem(QString::fromLatin1(t));
    // Connected only after the items are in, so filling the list does not redraw the diagram.
    QObject::connect(position, &QComboBox::currentIndexChanged, parent, [this] { ShowDiagram(); });
}

void ManchesterControls::ShowDiagram()
{
    diagram->SetBitmap(PositionDiagram(position->currentIndex()), 0xFFFFFF, 1.0, 1.0);
}

// Shows the time clamped to 1 to 65535 sample periods, with the limits beside it. At 10 MHz one
// period is 100 ns and the upper limit 6.5535 ms. Without a sample rate a period of 1 ns is
// assumed.
void ManchesterControls::ShowBitClock(double seconds)
{
    const double p = frequency > 0 ? 1.0 / frequency : 1e-9;
    bitClock->setText(QString::fromStdString(timetext::FormatTimeForm(std::clamp(seconds, p, 65535 * p)).Text()));
    range->setText(QString::fromStdString("(Min:" + timetext::FormatTimeForm(p).Text() + ",Max:" +
                                          timetext::FormatTimeForm(65535 * p).Text() + ")"));
}

// Fills the controls from the module's settings and the attached record. Without a record the
// channel list stays empty and the bit clock limits use the assumed 1 ns period.
void ManchesterControls::Load(ManchesterModule& m)
{
    // Must come before ShowBitClock below, which works out its limits from this rate; Check uses
    // it later too.
    frequency = m.Record() ? m.Record()->m_dSampleFreq : 0;
    channel->clear();
    int chosen = 0;
    if (const CBPOParamters* r = m.Record())
        for (int i = 0; i < r->GetChannelCount(); ++i) {
            const CBPOSubItem* c = r->GetChannel(i);
            // Missing entries and channel numbers from 64 up are not offered, so a list index can
            // differ from the channel's index in the record.
            if (!c || c->m_nChannel >= 64)
                continue;
            // The count before addItem is the index this channel is about to get. If the stored
            // channel is not in the list, chosen stays 0 and the first entry is shown.
            if (c->m_nChannel == m.Setting(Channel))
                chosen = channel->count();
            // The channel number travels as item data, and Apply reads it from there rather than
            // from the list index.
            channel->addItem(QString::fromStdString(c->m_strName), c->m_nChannel);
        }
    channel->setCurrentIndex(chosen);
    data->SetColor(static_cast<uint32_t>(m.Setting(DataColour)));
    parityColour->SetColor(static_cast<uint32_t>(m.Setting(ParityColour)));
    // With neither flag at 1 the box shows no selection, and Apply then leaves both flags as they
    // are.
    codeMode->setCurrentIndex(m.Setting(RisingIsZero) == 1 ? 0 : m.Setting(FallingIsZero) == 1 ? 1 : -1);
    position->setCurrentIndex(static_cast<int>(m.Checked(PositionIndex)));
    parity->setCurrentIndex(static_cast<int>(m.Checked(Parity)));
    inaccuracy->setCurrentIndex(static_cast<int>(m.Checked(InaccuracyIndex)));
    idle->setChecked(m.Setting(IgnoreIdle) != 0);
    dataLength->setText(QString::number(m.Setting(DataLength)));
    ShowBitClock(m.Number(BitClock));
    // Called directly because setCurrentIndex sends no signal when the index does not change.
    ShowDiagram();
}

// Tests the two typed fields, bit clock and data length, and stores nothing in the module. On the
// first bad one it shows a message, puts a usable value into the field and returns false, so the
// caller stays open and the user sees the replacement.
bool ManchesterControls::Check(ManchesterModule& m, bool dialogRules)
{
    const double p = frequency > 0 ? 1.0 / frequency : 1e-9;
    std::string text = bitClock->text().toStdString();
    // The dialog's text is lowered before it is read, so "1US" counts as "1us"; the page's text is
    // read as typed.
    if (dialogRules)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const double seconds = timetext::BitTimeSeconds(text);
    // One to 65535 whole samples, counted as the sheets count them.
    const double rate = frequency > 0 ? frequency : 1e9;
    if (!timetext::TimeWithinSamples(seconds, rate, 1, 65535)) {
        // Less than one sample is replaced by one sample period, anything else out of range by
        // 65535 periods. At 10 MHz, 50 ns becomes 100 ns and 10 ms becomes 6.5535 ms.
        const bool tooShort = timetext::SamplesForTime(seconds, rate) < 1;
        const timetext::TimeForm best = timetext::FormatTimeForm(tooShort ? p : 65535 * p);
        // The message ends with the replacement value and then an exclamation mark, except in
        // language 3, which has a closing text of its own in string 77.
        Warn(bitClock, m.LoadStringById(38) + best.Text() + (Language(m) == 3 ? m.LoadStringById(77) : "!"));
        bitClock->setText(QString::fromStdString(best.Text()));
        return false;
    }
    // strtol stops at the first character that is not part of a number, so "12.5" counts as 12.
    // Empty text gives 0 and is refused by the range test.
    const long length = std::strtol(dataLength->text().toStdString().c_str(), nullptr, 10);
    if (length < 1 || length > 65535) {
        Warn(dataLength, m.LoadStringById(41));
        dataLength->setText(QStringLiteral("16"));
        return false;
    }
    return true;
}

// Writes every control into the settings without testing the typed fields; OnApply, OnOk and
// OnNext run Check first for that reason.
void ManchesterControls::Apply(ManchesterModule& m)
{
    m.SetSetting(DataColour, data->GetColor());
    m.SetSetting(ParityColour, parityColour->GetColor());
    // An empty channel list has no current item, and the stored channel then stays as it was.
    if (channel->currentIndex() >= 0)
        m.SetSetting(Channel, channel->currentData().toInt());
    const int index = std::max(position->currentIndex(), 0);
    m.SetSetting(PositionIndex, index);
    // The index and the offset it stands for are stored side by side, so they have to be written
    // together. The same goes for InaccuracyIndex and Tolerance below.
    m.SetNumber(PositionOffset, index < kPositionCount ? kPositionOffsets[index] : 0.0);
    m.SetSetting(Parity, std::max(parity->currentIndex(), 0));
    const int inacc = std::clamp(inaccuracy->currentIndex(), 0, 2);
    m.SetSetting(InaccuracyIndex, inacc);
    m.SetNumber(Tolerance, kTolerances[inacc]);
    // Both flags are written each time, so that exactly one of them is 1 after a choice.
    if (codeMode->currentIndex() == 0) {
        m.SetSetting(RisingIsZero, 1);
        m.SetSetting(FallingIsZero, 0);
    } else if (codeMode->currentIndex() == 1) {
        m.SetSetting(RisingIsZero, 0);
        m.SetSetting(FallingIsZero, 1);
    }
    m.SetSetting(IgnoreIdle, idle->isChecked() ? 1 : 0);
    m.SetSetting(DataLength, std::strtol(dataLength->text().toStdString().c_str(), nullptr, 10));
    m.SetNumber(BitClock, timetext::BitTimeSeconds(bitClock->text().toLower().toStdString()));
}

void ManchesterControls::Defaults(ManchesterModule&)
{
    channel->setCurrentIndex(channel->count() > 0 ? 0 : -1);
    position->setCurrentIndex(1);
    // Needed for the case where index 1 was already selected and the line above sent no signal.
    ShowDiagram();
    inaccuracy->setCurrentIndex(2);
    parity->setCurrentIndex(0);
    idle->setChecked(false);
    codeMode->setCurrentIndex(0);
    data->SetColor(0x33CC33);
    parityColour->SetColor(0xCC3299);
    // Only the controls: the block changes on OK (or Next, Back).
    dataLength->setText(QStringLiteral("16"));
    // One microsecond is still clamped to the sample rate: at 100 kHz the field shows 10 us, a
    // single period.
    ShowBitClock(1e-6);
}

std::string ManchesterHelpPath(const ManchesterModule& m, const char* file)
{
    // The module's own folder, wherever the library was loaded from.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunManchesterSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

// ---------------------------------------------------------------- settings page

namespace {
// Same order as the ids in ManchesterControls::Create: channel, two colours, code mode, bit clock,
// its range, position, parity, inaccuracy, data length, idle, diagram.
constexpr int kPageIds[12] = {17004, 17012, 17013, 17073, 17105, 17022, 17007, 17009, 17015, 17006, 17010, 17027};
constexpr int kDialogIds[12] = {17071, 17039, 17041, 17032, 17036, 17057, 17072, 17037, 17038, 17034, 17029, 17059};

// The groups of the settings on parent: "Pin Assignment", the colours
// ("Protocol Analyzer Color" on the page; on the dialog "Protocol Analyzer
// Format" with its "Item", "Color" and "Data Format" heads), "Protocol
// Analyzer Property" and "Diagram". Returns the colour group's grid (the
// dialog puts the number bases in its third column, rows 1 and 2).
QGridLayout* LayOut(QWidget* parent, const ManchesterControls& c, bool dialog)
{
    auto* top = new QGridLayout(parent);
    auto* pins = new QGroupBox(QStringLiteral("Pin Assignment"), parent);
    auto* pg = new QGridLayout(pins);
    pg->addWidget(Label(pins, "Channel:"), 0, 0);
    pg->addWidget(c.channel, 0, 1);

    auto* colours = new QGroupBox(dialog ? QStringLiteral("Protocol Analyzer Format") : QStringLiteral("Protocol Analyzer Color"), parent);
    auto* cg = new QGridLayout(colours);
    // The dialog's head line takes row 0 and pushes Data and Parity to rows 1 and 2, where the
    // constructor of CSetupWizardDlg adds the number bases.
    int first = 0;
    if (dialog) {
        cg->addWidget(Label(colours, "Item"), 0, 0);
        cg->addWidget(Label(colours, "Color"), 0, 1);
        cg->addWidget(Label(colours, "Data Format"), 0, 2);
        first = 1;
    }
    cg->addWidget(Label(colours, "Data"), first, 0);
    cg->addWidget(c.data, first, 1);
    cg->addWidget(Label(colours, "Parity"), first + 1, 0);
    cg->addWidget(c.parityColour, first + 1, 1);

    auto* property = new QGroupBox(QStringLiteral("Protocol Analyzer Property"), parent);
    auto* g = new QGridLayout(property);
    int row = 0;
    // Puts a label and its control side by side. row moves on only with the second call, and the
    // hint lines in between advance it themselves.
    auto add = [&](const char* label, QWidget* w) {
        g->addWidget(Label(property, label), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("Code Mode:", c.codeMode);
    g->addWidget(Label(property, "Decode as \"0\""), row++, 1);
    add("Bit Clock:", c.bitClock);
    g->addWidget(c.range, row++, 1);
    add("Decoding at the:", c.position);
    add("Parity Check:", c.parity);
    add("Inaccuracy Rate:", c.inaccuracy);
    add("Data Length:", c.dataLength);
    g->addWidget(Label(property, "(Min:1,Max:65535)"), row++, 1);
    g->addWidget(c.idle, row++, 0, 1, 2);

    auto* diagram = new QGroupBox(QStringLiteral("Diagram"), parent);
    (new QGridLayout(diagram))->addWidget(c.diagram, 0, 0);

    top->addWidget(pins, 0, 0);
    top->addWidget(colours, 1, 0);
    // The property and diagram boxes span three rows. Row 2 holds nothing in the first column and
    // takes the spare height, which keeps the two small boxes together at the top.
    top->addWidget(property, 0, 1, 3, 1);
    top->addWidget(diagram, 0, 2, 3, 1);
    top->setRowStretch(2, 1);
    return cg;
}
} // namespace

CSettingPage::CSettingPage(ManchesterModule& module, const QString& caption) : CSetupPage(caption), m_module(module)
{
    m_c.Create(this, module, kPageIds, false);
    LayOut(this, m_c, false);
}

void CSettingPage::OnInitPage()
{
    m_c.Load(m_module);
}

// Nothing is stored unless both typed fields pass, so a refused page leaves the settings as they
// were.
bool CSettingPage::OnApply()
{
    if (!m_c.Check(m_module, false))
        return false;
    m_c.Apply(m_module);
    return true;
}

void CSettingPage::OnDefaults()
{
    m_c.Defaults(m_module);
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(ManchesterModule& module, const QString& caption)
    : CSetupPage(caption), m_module(module)
{
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, "Item"), 0, 0);
    g->addWidget(Label(this, "Color"), 0, 1);
    // The order is that of the list page's entries 0 to 3, as the same index is used for ColourOf,
    // ShownOf and kPacketDefaults.
    const char* names[4] = {"START ", "Data", "Parity", "Describe"};
    const int boxIds[4] = {17018, 9015, 17016, 17026}, buttonIds[4] = {17020, 10046, 17019, 17025};
    for (int i = 0; i < 4; ++i) {
        m_shown[i] = Named(new QCheckBox(QString::fromLatin1(names[i]), this), boxIds[i]);
        m_colour[i] = Named(new busui::CColorButton(this), buttonIds[i]);
        g->addWidget(m_shown[i], i + 1, 0);
        g->addWidget(m_colour[i], i + 1, 1);
    }
}

void CPacketItemPage::OnInitPage()
{
    for (int i = 0; i < 4; ++i) {
        m_colour[i]->SetColor(m_module.ListPage().ColourOf(i));
        m_shown[i]->setChecked(m_module.ListPage().ShownOf(i) != 0);
    }
    // The START row is only hidden. Its controls are still loaded above and written back by
    // OnApply, so entry 0 keeps its values unless OnDefaults replaces them.
    m_shown[0]->hide();
    m_colour[0]->hide();
}

bool CPacketItemPage::OnApply()
{
    for (int i = 0; i < 4; ++i) {
        m_module.ListPage().ColourOf(i) = m_colour[i]->GetColor();
        m_module.ListPage().ShownOf(i) = m_shown[i]->isChecked() ? 1 : 0;
    }
    return true;
}

void CPacketItemPage::OnDefaults()
{
    // Changes the controls only; the list page receives the values in OnApply.
    for (int i = 0; i < 4; ++i) {
        m_colour[i]->SetColor(kPacketDefaults[i]);
        m_shown[i]->setChecked(true);
    }
}

// ---------------------------------------------------------------- sheet

CManchesterSheet::CManchesterSheet(ManchesterModule& m, QWidget* parent) : CSetupSheet(Text(m, 11), parent)
{
    AddPage(new CSettingPage(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    // A stored base outside 0..3 is set to hexadecimal when the page opens.
    AddPage(new busui::CDataFormatPage(QStringLiteral("Data Format"),
                                       {[&m] { return m.Setting(RadixActive) != 0; },
                                        [&m] {
                                            if (!kCodec.InRange(m.Settings(), DataRadix))
                                                m.SetSetting(DataRadix, 2);
                                            return static_cast<int>(m.Setting(DataRadix));
                                        },
                                        [&m](bool active, int base) {
                                            // The base is stored even when the override is off, so
                                            // the choice is still there when it is switched on
                                            // again.
                                            m.SetSetting(RadixActive, active ? 1 : 0);
                                            m.SetSetting(DataRadix, base);
                                        }},
                                       17029, 17070, 17066));
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 8));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, kMessageCaption, ManchesterHelpPath(m, "Manchester Module.chm")); });
}

// ---------------------------------------------------------------- dialog

CSetupWizardDlg::CSetupWizardDlg(ManchesterModule& m, QWidget* parent) : QDialog(parent), m_module(m)
{
    const int lang = Language(m);
    const busui::DialogText caption{"PROTOCOL ANALYZER MANCHESTER", "MANCHESTER总线协议", "MANCHESTER匯流排協定"};
    setWindowTitle(caption.In(lang));
    resize(760, 420);
    auto* body = new QWidget(this);
    // The body ends at y = 370 and leaves the strip below it, in a window 420 high, for the
    // buttons placed by hand at y = 380.
    body->setGeometry(0, 0, 760, 370);
    m_c.Create(body, m, kDialogIds, true);
    // The controls must exist by now, since LayOut only places what Create has made.
    QGridLayout* formats = LayOut(body, m_c, true);
    m_dataBase = Named(new QComboBox(body), 17040);
    m_parityBase = Named(new QComboBox(body), 17042);
    const busui::DialogText bases[5] = {{"Binary", "二进制", "二進制"}, {"Decimal", "十进制", "十進制"},
                                        {"Hexadecimal", "十六进制", "十六進制"}, {"ASCII", "ASCII", "ASCII"},
                                        {"Default", "默认", "預設"}};
    // Entries 0 to 3 match the values of DataRadix. Entry 4, "Default", is no base but means that
    // RadixActive is off.
    for (const auto& b : bases)
        m_dataBase->addItem(b.In(lang));
    // Parity offers "Default" alone and is disabled; Apply does not read this box.
    m_parityBase->addItem(bases[4].In(lang));
    m_parityBase->setEnabled(false);
    // The number bases beside the colours of "Data" and "Parity".
    formats->addWidget(m_dataBase, 1, 2);
    formats->addWidget(m_parityBase, 2, 2);

    const struct {
        int id;
        const char* text;
    } buttons[] = {{17043, "OK"}, {17044, "Default"}, {17045, "Back"}, {17046, "Next"}, {17047, "Cancel"}};
    // Buttons are 90 wide and start every 100 pixels, at 93, 193, 293, 393 and 493.
    int x = 93;
    for (const auto& b : buttons) {
        auto* w = Named(new QPushButton(QString::fromLatin1(b.text), this), b.id);
        w->setGeometry(x, 380, 90, 26);
        x += 100;
    }
    Button(17046)->setDefault(true);
    connect(Button(17043), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Button(17044), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(17045), &QPushButton::clicked, this, [this] { OnBack(); });
    connect(Button(17046), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(17047), &QPushButton::clicked, this, [this] { reject(); });

    // A nonzero WizardFlag gives the stand-alone form with OK, Cancel and Default. With 0 the
    // dialog is one step of a sequence, so Back and Next stay and OK is hidden.
    if (m.Setting(WizardFlag) != 0) {
        busui::MoveButtonRow(Button(17043), Button(17047), Button(17044));
        Button(17045)->hide();
        Button(17046)->hide();
    } else {
        Button(17043)->hide();
    }
    // Brought into range before the next statement uses it as a list index; the correction is
    // written to the module at once, even if the dialog is then cancelled.
    if (!kCodec.InRange(m.Settings(), DataRadix))
        m.SetSetting(DataRadix, 2);
    m_dataBase->setCurrentIndex(m.Setting(RadixActive) ? static_cast<int>(m.Setting(DataRadix)) : 4);
    m_c.Load(m);
    busui::InstallDialogHelp(this, [this, &m] {
        busui::OpenHelp(this, kMessageCaption, ManchesterHelpPath(m, "Manchester ModuleEx.chm"));
    });
}

// Searches by the object name that Named has set, so it works only after the button has been
// created, and gives null for an id without a button.
QPushButton* CSetupWizardDlg::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CSetupWizardDlg::Apply()
{
    const int base = m_dataBase->currentIndex();
    // "Default" only switches the override off and leaves the stored DataRadix untouched.
    if (base == 4 || base < 0) {
        m_module.SetSetting(RadixActive, 0);
    } else {
        m_module.SetSetting(RadixActive, 1);
        m_module.SetSetting(DataRadix, base);
    }
    m_c.Apply(m_module);
}

void CSetupWizardDlg::OnOk()
{
    // Set before the test, but it counts only once the dialog closes, and each way of closing it
    // writes its own result again.
    m_result = busui::kResultOk;
    if (!m_c.Check(m_module, true))
        return;
    Apply();
    done(busui::kResultOk);
}

void CSetupWizardDlg::OnNext()
{
    m_result = busui::kResultNext;
    if (!m_c.Check(m_module, true))
        return;
    Apply();
    done(busui::kResultNext);
}

// Back stores the controls without calling Check, so a field out of range does not hold the dialog
// open.
void CSetupWizardDlg::OnBack()
{
    m_result = busui::kResultBack;
    Apply();
    done(busui::kResultBack);
}

void CSetupWizardDlg::OnDefault()
{
    m_dataBase->setCurrentIndex(4);
    m_c.Defaults(m_module);
}

// Besides the Cancel button, Qt sends the Escape key and the window's close box here, so these
// also end with kResultCancel and store no controls.
void CSetupWizardDlg::reject()
{
    m_result = busui::kResultCancel;
    done(busui::kResultCancel);
}

// ---------------------------------------------------------------- installation

namespace {
// The cast gives null both when there is no application object and when it is a plain
// QCoreApplication. Qt cannot create widgets in either case, so the two functions below test this
// first and answer as if the user had cancelled.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunManchesterSetupSheet(ManchesterModule& module)
{
    if (!HaveWidgets())
        return busui::kIdCancel;
    CManchesterSheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

int32_t RunManchesterSetupDialog(ManchesterModule& module)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    CSetupWizardDlg dialog(module, QApplication::activeWindow());
    dialog.exec();
    // The answer is taken from the dialog's own m_result, which the button handlers set, not from
    // the return value of exec.
    return dialog.Result();
}

void InstallManchesterSetup()
{
    SetManchesterSetupWindows({&RunManchesterSetupSheet, &RunManchesterSetupDialog});
}

} // namespace manchester
