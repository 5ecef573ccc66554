// The I2C setup sheet, its pages, the setup dialog with its timing and format
// dialogs, and the controls they share.
#include "i2c_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include "platform/c_number.h"

namespace i2cmod {

namespace {

// Ids for LoadStringById. kMessageSameChannel serves two cases in the channel check: both lines on
// one row, and no SDA row selected at all.
constexpr int kMessageEmptyName = 5, kMessageWidthRange = 50, kMessageSameChannel = 59, kMessageNoScl = 62,
              kMessageLimitRange = 78, kMessageFull = 56;

QLabel* Label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// Stores the control id as the decimal object name, which is how the dialogs find their buttons
// again with findChild. It returns the same pointer with its own type, so creation and naming fit
// in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

int Language(const I2cModule& m)
{
    // Without an attached record there is no language to ask for, and 0 is used.
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const I2cModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

std::string Caption(const I2cModule& m)
{
    return m.App().GetAppName();
}

void Warn(QWidget* parent, const I2cModule& m, int id)
{
    busui::ShowSetupMessage(parent, Caption(m), m.LoadStringById(id));
}

// The eleven colour fields in the order of the colour buttons (Start, Data,
// Slave Addr, Read, Write, Reg Addr, A-ACK, A-NACK, D-ACK, D-NACK, Stop).
constexpr int kColourFields[11] = {StartColor,   DataColor,     AddressColor, ReadColor,
                                   WriteColor,   RegAddrColor,  AddrAckColor, AddrNackColor,
                                   DataAckColor, DataNackColor, StopColor};

uint32_t DefaultOf(int field)
{
    return static_cast<uint32_t>(kFields[field].defaultValue);
}

// The four limits in check order (tHD:STA, tHD:DAT, tSU:STO, tSU:DAT): their
// check fields and the ids of their check box, minimum and maximum edits.
constexpr int kLimitFields[4] = {StartHoldCheck, DataHoldCheck, StopSetupCheck, DataSetupCheck};
// Row i here, in kLimitFields and in kLimitNames describes the same limit. The edit ids do not
// rise with the rows: tSU:STO uses 17022 and 17023 while tSU:DAT, the last row, uses 17018 and
// 17019.
constexpr int kLimitIds[4][3] = {{17011, 17016, 17017}, {17012, 17020, 17021}, {17013, 17022, 17023},
                                 {17014, 17018, 17019}};
constexpr const char* kLimitNames[4] = {"tHD:STA:", "tHD:DAT:", "tSU:STO:", "tSU:DAT:"};

// The waveform of the timing page: SDA and SCL around a start, a data bit and a stop.
QImage TimingImage()
{
    QImage img(300, 110, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 2));
    const int sdaHi = 15, sdaLo = 40, sclHi = 65, sclLo = 90;
    p.drawText(2, sdaHi + 14, QStringLiteral("SDA"));
    p.drawText(2, sclHi + 14, QStringLiteral("SCL"));
    // a line that starts high and turns at each edge but the last point
    const auto line = [&p](const int (&xs)[6], int hi, int lo) {
        // Six points give five level stretches and four edges, so the line ends on the level it
        // began with. For SDA the edges are at 60 (falls), 130 (rises), 200 (falls) and 250
        // (rises).
        int level = hi;
        for (int i = 1; i < 6; ++i) {
            p.drawLine(xs[i - 1], level, xs[i], level);
            if (i < 5) {
                const int other = level == hi ? lo : hi;
                p.drawLine(xs[i], level, xs[i], other);
                level = other;
            }
        }
    };
    // SDA: falls (start), rises for a data bit, falls, rises (stop);
    // SCL: falls after the start, one clock pulse, high before the stop
    line({40, 60, 130, 200, 250, 290}, sdaHi, sdaLo);
    line({40, 90, 150, 180, 230, 290}, sclHi, sclLo);
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    // Dashed guides in pairs around the measured gaps: 60 to 90 is the start hold time, 130 to 150
    // the data setup time before the clock rises, 230 to 250 the stop setup time.
    for (int at : {60, 90, 130, 150, 230, 250})
        p.drawLine(at, 5, at, 105);
    return img;
}

void ShowLimit(QLineEdit* edit, double v)
{
    edit->setText(QString::asprintf("%0.2f", v));
}

// Cuts a limit text two digits after its first ".", reads it and writes it
// back with two decimals.
double NormaliseLimit(QLineEdit* edit)
{
    // The text is cut, not rounded: "12.3456" has its point at index 2, is shortened to five
    // characters and becomes 12.34, and "0.019" becomes 0.01. The edit is rewritten, so the user
    // sees the very value that is then checked.
    std::string t = edit->text().toStdString();
    const auto dot = t.find('.');
    if (dot != std::string::npos && t.size() > dot + 3)
        t.resize(dot + 3);
    const double v = plat::StrtodC(t.c_str(), nullptr);
    ShowLimit(edit, v);
    return v;
}

// An empty name after the leading blanks (when trimmed), as the check sees it.
bool IsEmptyName(const QLineEdit* edit, bool trimBlanks)
{
    QString t = edit->text();
    // Only blanks are skipped, no other white space. A name of three blanks is empty when trimmed,
    // but counts as a name when not.
    if (trimBlanks) {
        int i = 0;
        while (i < t.size() && t[i] == QLatin1Char(' '))
            ++i;
        t = t.mid(i);
    }
    return t.isEmpty();
}

void FillChannels(busui::CXTipComboBox* list, const CBPOParamters* record)
{
    // Cleared before the record is tested, so that without a record the list ends up empty and
    // does not keep old channels.
    list->clear();
    if (!record)
        return;
    for (int i = 0; i < record->GetChannelCount(); ++i) {
        const CBPOSubItem* c = record->GetChannel(i);
        // The channel number travels as item data because it need not equal the row. ItemOfChannel
        // and the check read it back as the same 64-bit type.
        list->addItem(QString::fromStdString(c->m_strName), QVariant::fromValue<qlonglong>(c->m_nChannel));
    }
}

int ItemOfChannel(const QComboBox* list, int64_t number)
{
    // Gives the first row that carries the number, or -1 when the channel is not on the bus. The
    // result is a row index, not a channel number.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toLongLong() == number)
            return i;
    return -1;
}

bool ChannelsAllEqual(const QComboBox* list)
{
    // Compares each row with the first, so a list with no row or a single one also counts as all
    // equal. Defaults then leaves the selection alone.
    for (int i = 1; i < list->count(); ++i)
        if (list->itemData(i) != list->itemData(0))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- edits

CWidthEdit::CWidthEdit(I2cModule& module, const QString& resetText, QWidget* parent)
    : CKeyFilterEdit(parent), m_module(module), m_reset(resetText)
{
    SetModuleName(Caption(module));
}

bool CWidthEdit::AllowChar(QChar c) const
{
    // 0x08 is the backspace, which has to pass the filter or typed digits could not be deleted. A
    // minus sign is not let through.
    return c == QChar(0x08) || c.isDigit();
}

void CWidthEdit::CheckText()
{
    bool ok = false;
    const long v = text().toLong(&ok);
    // Widths from 1 to 28 pass. An empty text, 0, 29 or a number too long for toLong all lead to
    // the same message and the same reset text.
    if (text().isEmpty() || !ok || v <= 0 || v > 28)
        Refuse(m_module.LoadStringById(kMessageWidthRange), m_reset);
}

void CWidthEdit::DecimalMarkRefused()
{
    Refuse(m_module.LoadStringById(kMessageWidthRange), m_reset);
}

CNameEdit::CNameEdit(I2cModule& module, int fieldBytes, QWidget* parent) : CKeyFilterEdit(parent), m_module(module)
{
    SetModuleName(Caption(module));
    setAlignment(Qt::AlignCenter);
    SetHoldToWidth(true);
    // never more than the settings field holds with its terminator
    setMaxLength(fieldBytes - 1);
}

void CNameEdit::WidthFull()
{
    Warn(this, m_module, kMessageFull);
}

bool CLimitEdit::AllowChar(QChar c) const
{
    // The filter looks at one character at a time, so "1.2.3" can be typed. NormaliseLimit then
    // cuts it to "1.2." and reads 1.2.
    return c == QChar(0x08) || c.isDigit() || c == QLatin1Char('.');
}

// ---------------------------------------------------------------- configuration controls

void ConfigControls::Create(QWidget* parent, I2cModule& m, const int ids[14])
{
    // The ids are used by position, from the SDA list to the data width. The sheet page and the
    // setup dialog pass different ids for the same fourteen controls, so the order of their arrays
    // has to match the order of these lines.
    sda = Named(new busui::CXTipComboBox(parent), ids[0]);
    scl = Named(new busui::CXTipComboBox(parent), ids[1]);
    rwCheck = Named(new QCheckBox(parent), ids[2]);
    rwLevel = Named(new QComboBox(parent), ids[3]);
    // The item order carries meaning: Load and Apply turn the index into the stored level, with 0
    // for a write bit at low level and 1 for a read bit.
    rwLevel->addItems({QStringLiteral("Write Bit"), QStringLiteral("Read Bit")});
    rwLabel = Label(parent, QStringLiteral("Low Level"));
    ackLevel = Named(new QComboBox(parent), ids[4]);
    ackLevel->addItems({QStringLiteral("ACK"), QStringLiteral("NACK")});
    continueNack = Named(new QCheckBox(QStringLiteral("Don't stop analyzing  when NACK appears"), parent), ids[5]);
    rwInAddress = Named(new QCheckBox(QStringLiteral("Add the Read/Write Bit for Slave Address"), parent), ids[6]);
    addressName = Named(new CNameEdit(m, kFields[AddressName].width, parent), ids[7]);
    addressBits = Named(new CWidthEdit(m, QStringLiteral("7"), parent), ids[8]);
    regCheck = Named(new QCheckBox(QStringLiteral("Reg Addr:"), parent), ids[9]);
    regName = Named(new CNameEdit(m, kFields[RegAddrName].width, parent), ids[10]);
    regBits = Named(new CWidthEdit(m, QStringLiteral("8"), parent), ids[11]);
    dataName = Named(new CNameEdit(m, kFields[DataName].width, parent), ids[12]);
    dataBits = Named(new CWidthEdit(m, QStringLiteral("8"), parent), ids[13]);

    // The grid becomes the layout of the parent itself, so the parent must be a widget without a
    // layout. Both callers pass a fresh child widget.
    auto* g = new QGridLayout(parent);
    g->addWidget(Label(parent, QStringLiteral("SDA:")), 0, 0);
    g->addWidget(sda, 0, 1);
    g->addWidget(Label(parent, QStringLiteral("SCL:")), 0, 2);
    g->addWidget(scl, 0, 3);
    g->addWidget(rwCheck, 1, 0);
    g->addWidget(rwLevel, 1, 1);
    g->addWidget(rwLabel, 1, 2);
    g->addWidget(ackLevel, 2, 1);
    g->addWidget(Label(parent, QStringLiteral("Low Level")), 2, 2);
    g->addWidget(continueNack, 3, 0, 1, 4);
    g->addWidget(rwInAddress, 4, 0, 1, 4);
    g->addWidget(Label(parent, QStringLiteral("Slave Addr:")), 5, 0);
    g->addWidget(addressName, 5, 1);
    g->addWidget(addressBits, 5, 2);
    g->addWidget(regCheck, 6, 0);
    g->addWidget(regName, 6, 1);
    g->addWidget(regBits, 6, 2);
    g->addWidget(Label(parent, QStringLiteral("Data:")), 7, 0);
    g->addWidget(dataName, 7, 1);
    g->addWidget(dataBits, 7, 2);
    // Toggled is also sent when code changes the box, so this row follows most changes by itself.
    // The handlers keep a pointer to this object, which therefore has to live as long as the
    // parent's controls.
    QObject::connect(rwCheck, &QCheckBox::toggled, parent, [this](bool on) {
        rwLevel->setEnabled(on);
        rwLabel->setEnabled(on);
    });
    // Clicked is sent for the user's own clicks but not for setChecked. With toggled, loading the
    // settings would replace the stored address name by one of the two standard names. The price
    // is that Load and Defaults must call RegToggled themselves.
    QObject::connect(regCheck, &QCheckBox::clicked, parent, [this] {
        RegToggled();
        addressName->setText(regCheck->isChecked() ? QStringLiteral("Slave Addr") : QStringLiteral("Address"));
    });
}

void ConfigControls::RegToggled()
{
    regName->setEnabled(regCheck->isChecked());
    regBits->setEnabled(regCheck->isChecked());
}

void ConfigControls::Load(I2cModule& m)
{
    // Fills the controls from the settings block and the attached record. The channel lists come
    // first, since the stored channel numbers can only be turned into rows once the rows exist.
    const CBPOParamters* record = m.Record();
    FillChannels(sda, record);
    FillChannels(scl, record);
    int a = ItemOfChannel(sda, m.Setting(SdaChannel)), c = ItemOfChannel(scl, m.Setting(SclChannel));
    // If either channel is missing, both fall back to the first two rows: SDA found on row 3 with
    // SCL missing still gives rows 0 and 1. With one channel both lists show row 0, and with none
    // both are -1; Check refuses either case.
    if (a < 0 || c < 0) {
        a = sda->count() > 0 ? 0 : -1;
        c = scl->count() > 1 ? 1 : scl->count() - 1;
    }
    sda->setCurrentIndex(a);
    scl->setCurrentIndex(c);
    // The block stores the level of the read bit while the list names the bit that is low. A
    // stored 0 means read is low and selects "Read Bit"; other values select "Write Bit". Apply
    // reverses this with 1 - index.
    rwLevel->setCurrentIndex(m.Setting(ReadBitLevel) == 0 ? 1 : 0);
    ackLevel->setCurrentIndex(m.Setting(AckLevel) == 1 ? 1 : 0);
    continueNack->setChecked(m.Setting(ContinueAfterNack) != 0);
    addressBits->setText(QString::number(m.Setting(AddressBits)));
    addressName->setText(QString::fromStdString(kCodec.Text(m.settingsBlock, AddressName)));
    rwInAddress->setChecked(m.Setting(RwBitInAddress) != 0);
    dataBits->setText(QString::number(m.Setting(DataBits)));
    dataName->setText(QString::fromStdString(kCodec.Text(m.settingsBlock, DataName)));
    // the two repairs of the register row, written back at once
    if (kCodec.Text(m.settingsBlock, RegAddrName).empty())
        kCodec.SetText(m.settingsBlock, RegAddrName, "Reg Addr");
    // The repair has to come before the two edits are filled below, otherwise they would show the
    // unusable width or the empty name. It changes the block as soon as the window loads, before
    // the user confirms.
    if (!kCodec.InRange(m.settingsBlock, RegAddrBits))
        m.SetSetting(RegAddrBits, 8);
    regName->setText(QString::fromStdString(kCodec.Text(m.settingsBlock, RegAddrName)));
    regBits->setText(QString::number(m.Setting(RegAddrBits)));
    regCheck->setChecked(m.Setting(RegAddrEnabled) != 0);
    RegToggled();
    rwCheck->setChecked(m.Setting(RwBitCheck) != 0);
    // Toggled is not sent when setChecked leaves the box as it was, so the enabled state is set
    // here as well.
    rwLevel->setEnabled(rwCheck->isChecked());
    rwLabel->setEnabled(rwCheck->isChecked());
}

bool ConfigControls::Check(I2cModule& m, bool trimBlanks)
{
    // Tests run in a fixed order: names, SDA, SCL, then the two rows against each other. The
    // register name only matters while its row is switched on.
    const bool reg = regCheck->isChecked();
    const bool noAddress = IsEmptyName(addressName, trimBlanks), noReg = reg && IsEmptyName(regName, trimBlanks),
               noData = IsEmptyName(dataName, trimBlanks);
    if (noAddress || noReg || noData) {
        // All the empty names are refilled together before the single message, so the user can
        // confirm again at once.
        if (noAddress)
            addressName->setText(reg ? QStringLiteral("Slave Addr") : QStringLiteral("Address"));
        if (noReg)
            regName->setText(QStringLiteral("Reg Addr"));
        if (noData)
            dataName->setText(QStringLiteral("Data"));
        Warn(addressName, m, kMessageEmptyName);
        return false;
    }
    if (sda->currentIndex() < 0) {
        busui::ShowSetupMessage(sda, Caption(m), m.LoadStringById(kMessageSameChannel));
        return false;
    }
    if (scl->currentIndex() < 0) {
        busui::ShowSetupMessage(scl, Caption(m), m.LoadStringById(kMessageNoScl));
        return false;
    }
    // An empty selection has been ruled out above, so equal rows here mean that one channel was
    // chosen for both lines.
    if (sda->currentIndex() == scl->currentIndex()) {
        Warn(sda, m, kMessageSameChannel);
        return false;
    }
    // The channels are stored here and not in Apply, which makes a successful Check a necessary
    // step before Apply.
    m.SetSetting(SdaChannel, sda->currentData().toLongLong());
    m.SetSetting(SclChannel, scl->currentData().toLongLong());
    return true;
}

void ConfigControls::Apply(I2cModule& m)
{
    m.SetSetting(ReadBitLevel, 1 - rwLevel->currentIndex());
    // One box drives two fields, RwBitCheck and RwBitEnabled, and they have to be written together
    // to agree.
    m.SetSetting(RwBitCheck, rwCheck->isChecked() ? 1 : 0);
    m.SetSetting(RwBitEnabled, rwCheck->isChecked() ? 1 : 0);
    m.SetSetting(AckLevel, ackLevel->currentIndex());
    m.SetSetting(ContinueAfterNack, continueNack->isChecked() ? 1 : 0);
    // An empty or zero width keeps the stored one. The choice to add the read/write bit to the
    // address is saved only together with a usable address width.
    if (const int w = addressBits->text().toInt(); w > 0) {
        m.SetSetting(AddressBits, w);
        m.SetSetting(RwBitInAddress, rwInAddress->isChecked() ? 1 : 0);
    }
    if (const int w = dataBits->text().toInt(); w > 0)
        m.SetSetting(DataBits, w);
    // The register width is saved only while its row is on, so switching the row off keeps the
    // last width for later.
    if (const int w = regBits->text().toInt(); regCheck->isChecked() && w > 0)
        m.SetSetting(RegAddrBits, w);
    m.SetSetting(RegAddrEnabled, regCheck->isChecked() ? 1 : 0);
    // each name is cut to its field, terminator included
    const struct {
        QLineEdit* edit;
        int field;
    } names[] = {{addressName, AddressName}, {regName, RegAddrName}, {dataName, DataName}};
    // Check lets an empty register name through while the register row is off. Skipping empty
    // texts keeps the stored name in that case.
    for (const auto& n : names)
        if (!n.edit->text().isEmpty())
            kCodec.SetText(m.settingsBlock, n.field, n.edit->text().toStdString().c_str());
}

void ConfigControls::Defaults(I2cModule&)
{
    // Defaults changes the controls only; the block follows when the window is applied. When all
    // channel numbers are equal, or there are fewer than two rows, the selection is left as it is.
    if (!ChannelsAllEqual(sda)) {
        sda->setCurrentIndex(0);
        scl->setCurrentIndex(scl->count() > 1 ? 1 : 0);
    }
    rwLevel->setCurrentIndex(0);
    rwCheck->setChecked(true);
    rwLevel->setEnabled(true);
    rwLabel->setEnabled(true);
    ackLevel->setCurrentIndex(0);
    continueNack->setChecked(false);
    addressName->setText(QStringLiteral("Address"));
    addressBits->setText(QStringLiteral("7"));
    rwInAddress->setChecked(false);
    dataName->setText(QStringLiteral("Data"));
    dataBits->setText(QStringLiteral("8"));
    regName->setText(QStringLiteral("Reg Addr"));
    regBits->setText(QStringLiteral("8"));
    // Clearing the box in code does not run the click handler, so the name set above stays and the
    // register edits have to be greyed by the call that follows.
    regCheck->setChecked(false);
    RegToggled();
}

// ---------------------------------------------------------------- timing controls

void TimingControls::Create(QWidget* parent)
{
    // The grid is set on the parent, so the parent must not have a layout yet. The ids are fixed
    // here because the sheet page and the timing dialog use the same ones.
    auto* g = new QGridLayout(parent);
    activate = Named(new QCheckBox(QStringLiteral("Activate Time Settings"), parent), 17010);
    g->addWidget(activate, 0, 0, 1, 5);
    for (int i = 0; i < 4; ++i) {
        check[i] = Named(new QCheckBox(QString::fromLatin1(kLimitNames[i]), parent), kLimitIds[i][0]);
        min[i] = Named(new CLimitEdit(parent), kLimitIds[i][1]);
        max[i] = Named(new CLimitEdit(parent), kLimitIds[i][2]);
        g->addWidget(check[i], i + 1, 0);
        g->addWidget(min[i], i + 1, 1);
        g->addWidget(Label(parent, QStringLiteral("to:")), i + 1, 2);
        g->addWidget(max[i], i + 1, 3);
        g->addWidget(Label(parent, QStringLiteral("us")), i + 1, 4);
        // Each row's box and the main box lead to the same Enable, which works out the whole table
        // again, so the order of clicks does not matter.
        QObject::connect(check[i], &QCheckBox::toggled, parent, [this] { Enable(); });
    }
    QObject::connect(activate, &QCheckBox::toggled, parent, [this] { Enable(); });
    g->addWidget(Label(parent, QStringLiteral("Waveform Image")), 5, 0, 1, 5);
    picture = Named(new busui::CBitmapStatic(parent), 17009);
    picture->setMinimumSize(300, 110);
    g->addWidget(picture, 6, 0, 1, 5);
}

void TimingControls::Enable()
{
    // A pair of edits is open only if both the main box and its own box are checked. The row boxes
    // keep their marks while greyed, so switching the main box on again brings back the earlier
    // choice.
    const bool on = activate->isChecked();
    for (int i = 0; i < 4; ++i) {
        check[i]->setEnabled(on);
        min[i]->setEnabled(on && check[i]->isChecked());
        max[i]->setEnabled(on && check[i]->isChecked());
    }
}

void TimingControls::Load(I2cModule& m)
{
    activate->setChecked(m.Setting(TimingCheckEnabled) == 1);
    for (int i = 0; i < 4; ++i) {
        // The fields of a limit lie side by side in the settings table: the check at f, the
        // minimum at f + 1 and the maximum at f + 2. Load, Apply, Defaults and the timing dialog
        // all count on that order.
        const int f = kLimitFields[i];
        check[i]->setChecked(m.Setting(f) != 0);
        ShowLimit(min[i], kCodec.Number(m.settingsBlock, f + 1));
        ShowLimit(max[i], kCodec.Number(m.settingsBlock, f + 2));
    }
    // Called directly because boxes that already had the loaded state send no signal.
    Enable();
    picture->SetBitmap(TimingImage(), 0xFFFFFF, 1.0, 1.0);
}

bool TimingControls::Apply(I2cModule& m)
{
    // The check marks are stored before the limits are looked at, so they are already in the block
    // if a limit is refused. The sheet's caller restores the whole block when the user then
    // cancels.
    m.SetSetting(TimingCheckEnabled, activate->isChecked() ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        m.SetSetting(kLimitFields[i], check[i]->isChecked() ? 1 : 0);
    double lo[4], hi[4];
    // All eight texts are brought to two decimals, those of unchecked rows too, so the values
    // compared below are the ones on display.
    for (int i = 0; i < 4; ++i) {
        lo[i] = NormaliseLimit(min[i]);
        hi[i] = NormaliseLimit(max[i]);
    }
    // limits that are not checked are neither validated nor stored
    if (!activate->isChecked())
        return true;
    for (int i = 0; i < 4; ++i) {
        if (!check[i]->isChecked())
            continue;
        QLineEdit* failed = nullptr;
        // Both ends may lie from 0.01 to 65535, and the minimum must be strictly smaller: 5 to 5
        // is refused with the focus on the minimum. Rows are tested from the top and the first
        // failure ends the run.
        if (lo[i] < 0.01 || lo[i] > 65535)
            failed = min[i];
        else if (hi[i] < 0.01 || hi[i] > 65535)
            failed = max[i];
        else if (!(lo[i] < hi[i]))
            failed = min[i];
        if (failed) {
            busui::ShowSetupMessage(failed, Caption(m), m.LoadStringById(kMessageLimitRange));
            failed->setFocus();
            failed->selectAll();
            return false;
        }
    }
    // A second loop, so that limits are written only after all the checked rows have passed. A bad
    // fourth row leaves the limits of the first three as they were.
    for (int i = 0; i < 4; ++i)
        if (check[i]->isChecked()) {
            kCodec.SetFloat(m.settingsBlock, kLimitFields[i] + 1, static_cast<float>(lo[i]));
            kCodec.SetFloat(m.settingsBlock, kLimitFields[i] + 2, static_cast<float>(hi[i]));
        }
    return true;
}

void TimingControls::Defaults()
{
    activate->setChecked(false);
    for (int i = 0; i < 4; ++i) {
        // The row boxes are checked although the main box is off, so all four limits apply as soon
        // as the user switches timing on.
        check[i]->setChecked(true);
        ShowLimit(min[i], kFields[kLimitFields[i] + 1].defaultValue);
        ShowLimit(max[i], kFields[kLimitFields[i] + 2].defaultValue);
    }
    Enable();
}

// ---------------------------------------------------------------- sheet pages

CIICSetupPage1::CIICSetupPage1(I2cModule& module, const QString& caption) : CSetupPage(caption), m_module(module)
{
    static constexpr int kIds[14] = {1085, 1086, 1048, 1087, 1088, 1074, 1076, 1077, 1081, 1084, 1079, 1082, 1080, 1083};
    // The shared controls get a widget of their own, because they set a grid on their parent and
    // the page needs its own grid for the colours.
    auto* controls = new QWidget(this);
    m_c.Create(controls, module, kIds);
    auto* g = new QGridLayout(this);
    g->addWidget(controls, 0, 0, 1, 4);
    static constexpr int kColourIds[11] = {1049, 1047, 1055, 1050, 1051, 1056, 1052, 1057, 1054, 1059, 1053};
    static constexpr const char* kColourNames[11] = {"Start", "Data", "Slave Addr", "Read",   "Write", "Reg Addr",
                                                     "A-ACK", "A-NACK", "D-ACK",    "D-NACK", "Stop"};
    for (int i = 0; i < 11; ++i) {
        m_colour[i] = Named(new busui::CColorButton(this), kColourIds[i]);
        // The first six colours go down the left side, the other five down the right: index 7
        // gives row 2, column 2, with its button in column 3.
        const int row = 1 + (i < 6 ? i : i - 6), col = i < 6 ? 0 : 2;
        g->addWidget(Label(this, QString::fromLatin1(kColourNames[i])), row, col);
        g->addWidget(m_colour[i], row, col + 1);
    }
}

void CIICSetupPage1::OnInitPage()
{
    // Everything is enabled first and the load further down then greys what the settings switch
    // off. The other way round would open the register and read/write controls again.
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(true);
    for (int i = 0; i < 11; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColourFields[i])));
    m_c.Load(m_module);
}

bool CIICSetupPage1::OnApply()
{
    // Comes before the colours are written, so a refusal leaves them unchanged in the block.
    // Leading blanks are ignored when a name is tested for being empty.
    if (!m_c.Check(m_module, true))
        return false;
    for (int i = 0; i < 11; ++i)
        m_module.SetSetting(kColourFields[i], m_colour[i]->GetColor());
    m_c.Apply(m_module);
    return true;
}

void CIICSetupPage1::OnDefaults()
{
    // Shown on the buttons only; the block keeps its colours until the page is applied.
    for (int i = 0; i < 11; ++i)
        m_colour[i]->SetColor(DefaultOf(kColourFields[i]));
    m_c.Defaults(m_module);
}

CTimePage::CTimePage(I2cModule& module, const QString& caption) : CSetupPage(caption), m_module(module)
{
    m_c.Create(this);
}

void CTimePage::OnInitPage()
{
    m_c.Load(m_module);
}

bool CTimePage::OnApply()
{
    // A refused limit is passed on as false, so the sheet learns that this page was not accepted.
    return m_c.Apply(m_module);
}

void CTimePage::OnDefaults()
{
    m_c.Defaults();
}

namespace {
// The packet page's rows by item of the module's packet list: caption, check id, colour id, default colour.
struct PacketRow {
    const char* caption;
    int box, button;
    uint32_t colour;
};
// The position in this table is the index handed to ColourOf and ShownOf. Reordering the rows
// would put a caption beside another item's colour and flag.
constexpr PacketRow kPacketRows[10] = {
    {"Slave Addr", 1007, 1006, 0x1D72F9}, {"Read", 1035, 1036, 0xFD7D3C},  {"A-ACK", 1017, 1016, 0x8000FF},
    {"Data", 1019, 1018, 0x33CC33},       {"D-ACK", 1023, 1020, 0x89CE8A}, {"Write", 1033, 1031, 0x5949E6},
    {"A-NACK", 1022, 1021, 0x8E75F9},     {"D-NACK", 1026, 1024, 0x5FCBAB}, {"Describe", 1028, 1025, 0xFF0505},
    {"Reg Addr", 1009, 1008, 0xFFCF2B},
};
} // namespace

CPacketItemPage::CPacketItemPage(I2cModule& module, const QString& caption) : CSetupPage(caption), m_module(module)
{
    auto* g = new QGridLayout(this);
    for (int i = 0; i < 10; ++i) {
        m_shown[i] = Named(new QCheckBox(QString::fromLatin1(kPacketRows[i].caption), this), kPacketRows[i].box);
        m_colour[i] = Named(new busui::CColorButton(this), kPacketRows[i].button);
        // Five rows to a column pair: index 7, "D-NACK", goes to row 2 with its box in column 2
        // and its button in column 3.
        g->addWidget(m_shown[i], i % 5, (i / 5) * 2);
        g->addWidget(m_colour[i], i % 5, (i / 5) * 2 + 1);
    }
}

void CPacketItemPage::OnInitPage()
{
    for (int i = 0; i < 10; ++i) {
        // This page works on the module's list options and not on the settings block, so these
        // colours are separate from those of the first page.
        m_colour[i]->SetColor(m_module.ListPage().ColourOf(i));
        m_shown[i]->setChecked(m_module.ListPage().ShownOf(i) != 0);
    }
}

bool CPacketItemPage::OnApply()
{
    for (int i = 0; i < 10; ++i) {
        m_module.ListPage().ColourOf(i) = m_colour[i]->GetColor();
        m_module.ListPage().ShownOf(i) = m_shown[i]->isChecked() ? 1 : 0;
    }
    return true;
}

void CPacketItemPage::OnDefaults()
{
    for (int i = 0; i < 10; ++i) {
        // The defaults come from the page's own table, since the items have no entry in kFields
        // that could be used here.
        m_colour[i]->SetColor(kPacketRows[i].colour);
        m_shown[i]->setChecked(true);
    }
}

namespace {
// Same order as the captions below it. The index in kRadixNames is also the value that is stored,
// from 0 for binary to 3 for ASCII.
constexpr int kRadixFields[3] = {DataRadix, AddressRadix, RegAddrRadix};
constexpr const char* kRadixRows[3] = {"Data:", "Slave Addr:", "Reg Addr:"};
constexpr const char* kRadixNames[4] = {"Binary", "Decimal ", "Hexadecimal", "ASCII"};
} // namespace

CIICRuleCustizePage::CIICRuleCustizePage(I2cModule& module, const QString& caption)
    : CSetupPage(caption), m_module(module)
{
    auto* g = new QGridLayout(this);
    m_activate = Named(new QCheckBox(QStringLiteral("Activate"), this), 10002);
    g->addWidget(m_activate, 0, 0, 1, 5);
    for (int r = 0; r < 3; ++r) {
        // Radio buttons with the same parent exclude each other. A widget for each row keeps the
        // three choices independent.
        auto* group = new QWidget(this);
        auto* row = new QHBoxLayout(group);
        row->addWidget(Label(group, QString::fromLatin1(kRadixRows[r])));
        for (int b = 0; b < 4; ++b) {
            // Ids run on through the rows: row 2, base 1 gets 10003 + 8 + 1 = 10012.
            m_base[r][b] = Named(new QRadioButton(QString::fromLatin1(kRadixNames[b]), group), 10003 + r * 4 + b);
            row->addWidget(m_base[r][b]);
        }
        g->addWidget(group, r + 1, 0, 1, 5);
    }
    connect(m_activate, &QCheckBox::toggled, this, [this] { Enable(); });
}

void CIICRuleCustizePage::Enable()
{
    for (auto& row : m_base)
        for (QRadioButton* b : row)
            b->setEnabled(m_activate->isChecked());
}

void CIICRuleCustizePage::OnInitPage()
{
    m_activate->setChecked(m_module.Setting(RadixEnabled) != 0);
    for (int r = 0; r < 3; ++r) {
        const int64_t v = m_module.Setting(kRadixFields[r]);
        // A stored value outside 0 to 3 would index past the row, so hexadecimal, index 2, is
        // shown for it.
        m_base[r][v >= 0 && v <= 3 ? v : 2]->setChecked(true);
    }
    Enable();
}

bool CIICRuleCustizePage::OnApply()
{
    m_module.SetSetting(RadixEnabled, m_activate->isChecked() ? 1 : 0);
    // One button of each row is checked, so each field is written once, and this happens even when
    // the page is not activated.
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 4; ++b)
            if (m_base[r][b]->isChecked())
                m_module.SetSetting(kRadixFields[r], b);
    return true;
}

void CIICRuleCustizePage::OnDefaults()
{
    m_activate->setChecked(false);
    for (auto& row : m_base)
        row[2]->setChecked(true);
    Enable();
}

CIICSetupSheet::CIICSetupSheet(I2cModule& m, QWidget* parent) : CSetupSheet(Text(m, 47), parent)
{
    AddPage(new CIICSetupPage1(m, QStringLiteral("Configuration")));
    AddPage(new CTimePage(m, QStringLiteral("Timing")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    AddPage(new CIICRuleCustizePage(m, QStringLiteral("Data Format")));
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 17));
    // The handler keeps a reference to the module, which must outlive the sheet. RunI2cSetupSheet
    // ensures this by running the sheet inside its own call.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, Caption(m), I2cHelpPath(m, "IICModule.chm")); });
}

// ---------------------------------------------------------------- timing and format dialogs

CTimingDlg::CTimingDlg(I2cModule& m, QWidget* parent) : QDialog(parent), m_module(m)
{
    const busui::DialogText caption{"Timing", "时序", "時序"};
    setWindowTitle(caption.In(Language(m)));
    // a limit out of order or out of range is repaired in the settings first
    for (int f : kLimitFields) {
        const double lo = kCodec.Number(m.settingsBlock, f + 1), hi = kCodec.Number(m.settingsBlock, f + 2);
        // Written as a negated comparison, so equal limits and values that cannot be compared are
        // caught too. Both ends are reset together, because a default on one side could still
        // clash with the old value on the other. Rows that are switched off are repaired as well.
        if (!(lo < hi) || lo < 0.01 || hi > 65535) {
            kCodec.ResetField(m.settingsBlock, f + 1);
            kCodec.ResetField(m.settingsBlock, f + 2);
        }
    }
    // The timing controls need a parent without a layout, while the dialog's own grid places them
    // above the three buttons.
    auto* body = new QWidget(this);
    m_c.Create(body);
    auto* g = new QGridLayout(this);
    g->addWidget(body, 0, 0, 1, 3);
    const struct {
        int id;
        const char* text;
    } buttons[] = {{2016, "OK"}, {2015, "Cancel"}, {2014, "Default"}};
    for (int i = 0; i < 3; ++i)
        g->addWidget(Named(new QPushButton(QString::fromLatin1(buttons[i].text), this), buttons[i].id), 1, i);
    connect(findChild<QPushButton*>(QStringLiteral("2016")), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(findChild<QPushButton*>(QStringLiteral("2015")), &QPushButton::clicked, this, [this] { reject(); });
    connect(findChild<QPushButton*>(QStringLiteral("2014")), &QPushButton::clicked, this, [this] { m_c.Defaults(); });
    // Runs after the repair and after the controls exist, so the edits show the repaired limits.
    m_c.Load(m);
}

void CTimingDlg::OnOk()
{
    // A refused limit keeps the dialog open, with the focus already on the edit in question.
    if (m_c.Apply(m_module))
        accept();
}

namespace {
constexpr const char* kFormatRows[11] = {"Start", "Data",   "Slave Addr", "Read",   "Write", "Reg Addr",
                                         "A-ACK", "A-NACK", "D-ACK",      "D-NACK", "Stop"};
// The live format lists by row (Data, Slave Addr, Reg Addr) and their fields.
int LiveRadixField(int row)
{
    // These row numbers are positions in kFormatRows: 1 is Data, 2 is Slave Addr, 5 is Reg Addr.
    // The other rows have a colour but no number format, and -1 marks them.
    return row == 1 ? DataRadixEx : row == 2 ? AddressRadixEx : row == 5 ? RegAddrRadixEx : -1;
}
} // namespace

CFormatDlg::CFormatDlg(I2cModule& m, QWidget* parent) : QDialog(parent), m_module(m)
{
    const int lang = Language(m);
    const busui::DialogText caption{"Protocol Analyzer Format", "协议分析仪格式", "協定分析儀格式"};
    setWindowTitle(caption.In(lang));
    const busui::DialogText bases[5] = {{"Binary", "二进制", "二進制"}, {"Decimal", "十进制", "十進制"},
                                        {"Hexadecimal", "十六进制", "十六進制"}, {"ASCII", "ASCII", "ASCII"},
                                        {"Default", "默认", "預設"}};
    // 4 is the index of "Default" in the list of bases. An unusable value is replaced in the block
    // first, because it is used directly as a list index below.
    for (int f : {DataRadixEx, AddressRadixEx, RegAddrRadixEx})
        if (!kCodec.InRange(m.settingsBlock, f))
            m.SetSetting(f, 4);
    auto* g = new QGridLayout(this);
    for (int i = 0; i < 11; ++i) {
        const int row = i < 6 ? i : i - 6, col = i < 6 ? 0 : 3;
        m_colour[i] = Named(new busui::CColorButton(this), 2017 + i);
        m_colour[i]->SetColor(static_cast<uint32_t>(m.Setting(kColourFields[i])));
        m_base[i] = Named(new QComboBox(this), 2028 + i);
        const int field = LiveRadixField(i);
        // Only three rows offer all the bases, and there the list index is the stored value, so
        // the order of the bases must not change. The rest show a fixed, disabled "Default".
        if (field >= 0) {
            for (const auto& b : bases)
                m_base[i]->addItem(b.In(lang));
            m_base[i]->setCurrentIndex(static_cast<int>(m.Setting(field)));
        } else {
            m_base[i]->addItem(bases[4].In(lang));
            m_base[i]->setEnabled(false);
        }
        g->addWidget(Label(this, QString::fromLatin1(kFormatRows[i])), row, col);
        g->addWidget(m_colour[i], row, col + 1);
        g->addWidget(m_base[i], row, col + 2);
    }
    const struct {
        int id;
        const char* text;
    } buttons[] = {{2041, "OK"}, {2040, "Cancel"}, {2039, "Default"}};
    for (int i = 0; i < 3; ++i)
        g->addWidget(Named(new QPushButton(QString::fromLatin1(buttons[i].text), this), buttons[i].id), 6, i * 2);
    connect(findChild<QPushButton*>(QStringLiteral("2041")), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(findChild<QPushButton*>(QStringLiteral("2040")), &QPushButton::clicked, this, [this] { reject(); });
    connect(findChild<QPushButton*>(QStringLiteral("2039")), &QPushButton::clicked, this, [this] { OnDefault(); });
}

void CFormatDlg::OnOk()
{
    for (int i = 0; i < 11; ++i) {
        // Goes straight into the module's block. Cancelling the setup dialog afterwards does not
        // take these values back.
        m_module.SetSetting(kColourFields[i], m_colour[i]->GetColor());
        if (const int field = LiveRadixField(i); field >= 0)
            m_module.SetSetting(field, m_base[i]->currentIndex());
    }
    accept();
}

void CFormatDlg::OnDefault()
{
    for (int i = 0; i < 11; ++i) {
        m_colour[i]->SetColor(DefaultOf(kColourFields[i]));
        // As on opening, index 4 is "Default". Rows without a format hold a single item and are
        // skipped.
        if (LiveRadixField(i) >= 0)
            m_base[i]->setCurrentIndex(4);
    }
}

// ---------------------------------------------------------------- setup dialog

CIICSetupDlg::CIICSetupDlg(I2cModule& m, int mode, QWidget* parent) : QDialog(parent), m_module(m)
{
    const busui::DialogText caption{"PROTOCOL ANALYZER I2C", "I2C总线协议", "I2C匯流排協定"};
    setWindowTitle(caption.In(Language(m)));
    resize(600, 420);
    auto* banner = Named(new busui::CBitmapStatic(this), 84);
    banner->setGeometry(0, 0, 600, 50);
    banner->SetBitmap(busui::BannerImage(600, 50, QStringLiteral("I2C")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    body->setGeometry(0, 50, 600, 270);
    // Positions follow ConfigControls::Create. The values differ from those of the sheet page,
    // although the controls are the same.
    static constexpr int kIds[14] = {1055, 1056, 1048, 2013, 2012, 1070, 1041, 1021, 1032, 1009, 1022, 1034, 1024, 1033};
    m_c.Create(body, m, kIds);
    m_c.rwInAddress->setText(QStringLiteral("Add the Read/Write Bit for Slave Addr"));
    auto* timing = Named(new QPushButton(QStringLiteral("Settings..."), this), 2011);
    auto* format = Named(new QPushButton(QStringLiteral("Settings..."), this), 2010);
    Label(this, QStringLiteral("Timing"))->setGeometry(20, 330, 200, 20);
    timing->setGeometry(220, 328, 90, 24);
    Label(this, QStringLiteral("Protocol Analyzer Format"))->setGeometry(320, 330, 170, 20);
    format->setGeometry(490, 328, 90, 24);
    // The dialog is built anew for each click and runs until it is closed, so it always starts
    // from the current block.
    connect(timing, &QPushButton::clicked, this, [this] { CTimingDlg(m_module, this).exec(); });
    connect(format, &QPushButton::clicked, this, [this] { CFormatDlg(m_module, this).exec(); });

    const struct {
        int id;
        const char* text;
    } buttons[] = {{2009, "Default"}, {2008, "Back"}, {2007, "Next"}, {2006, "Cancel"},
                   {2043, "OK"},      {2014, "Cancel"}, {2042, "Default"}};
    // Two button sets share one dialog. The first four ids are below 2014 and get x = 93, 193, 293
    // and 393; the last three start at 0 and are placed by MoveButtonRow when mode 1 needs them.
    int x = 93;
    for (const auto& b : buttons) {
        auto* w = Named(new QPushButton(QString::fromLatin1(b.text), this), b.id);
        w->setGeometry(b.id >= 2014 ? 0 : x, 380, 90, 26);
        x += 100;
    }
    connect(Button(2009), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(2042), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(2008), &QPushButton::clicked, this, [this] { OnConfirm(busui::kResultBack); });
    connect(Button(2007), &QPushButton::clicked, this, [this] { OnConfirm(busui::kResultNext); });
    // "OK" in mode 1 reports the same result as "Next" in mode 0, so the caller handles both
    // alike.
    connect(Button(2043), &QPushButton::clicked, this, [this] { OnConfirm(busui::kResultNext); });
    connect(Button(2006), &QPushButton::clicked, this, [this] { reject(); });
    connect(Button(2014), &QPushButton::clicked, this, [this] { reject(); });
    // Mode 0 is a step with Back and Next, mode 1 a window of its own with OK, Cancel and Default.
    // The set that is not used is hidden, and the confirming button becomes the one the Enter key
    // presses.
    if (mode == 0) {
        for (int id : {2014, 2042, 2043})
            Button(id)->hide();
        Button(2007)->setDefault(true);
    } else if (mode == 1) {
        for (int id : {2009, 2008, 2007, 2006})
            Button(id)->hide();
        busui::MoveButtonRow(Button(2043), Button(2014), Button(2042));
        Button(2043)->setDefault(true);
    }
    // Last step, since it needs the controls from Create and may change the enabled state of
    // several of them.
    m_c.Load(m);
}

QPushButton* CIICSetupDlg::Button(int id) const
{
    // The search covers all descendants, and the timing dialog has a button 2014 of its own. The
    // constructor does its lookups before such a child dialog can exist.
    return findChild<QPushButton*>(QString::number(id));
}

void CIICSetupDlg::OnConfirm(int result)
{
    // "Back" takes the names as typed; "Next" and "OK" ignore leading blanks
    m_result = result;
    // Going back also has to pass the check and stores the settings. After a refusal the dialog
    // stays open, and the result noted above is replaced by the next button pressed.
    if (!m_c.Check(m_module, result != busui::kResultBack))
        return;
    m_c.Apply(m_module);
    done(result);
}

void CIICSetupDlg::OnDefault()
{
    m_c.Defaults(m_module);
}

void CIICSetupDlg::reject()
{
    // Qt also comes here for the Escape key and the window's close button, so every way of leaving
    // without confirming reports the cancel result.
    m_result = busui::kResultCancel;
    done(busui::kResultCancel);
}

void CIICSetupDlg::keyPressEvent(QKeyEvent* e)
{
    // F1 is used up here. Other keys go on to QDialog, which handles Enter and Escape.
    if (e->key() == Qt::Key_F1) {
        busui::OpenHelp(this, Caption(m_module), I2cHelpPath(m_module, "IICModuleEx.chm"));
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- installation

std::string I2cHelpPath(const I2cModule& m, const char* file)
{
    // The address of a function in this library leads to the folder of the module itself, not that
    // of the program that loaded it.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunI2cSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

namespace {
bool HaveWidgets()
{
    // Creating a widget without a QApplication ends the process. The cast gives null both when
    // there is no application object and when it is one without widgets, and the two entry points
    // then answer with cancel.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunI2cSetupSheet(I2cModule& module)
{
    if (!HaveWidgets())
        return busui::kIdCancel;
    // A refused OK may have stored the pages before the refusing one;
    // Cancel then puts the block back as it was when the sheet opened.
    std::vector<uint8_t> opened(module.settingsBlock, module.settingsBlock + kSettingsSize);
    CIICSetupSheet sheet(module, QApplication::activeWindow());
    const int result = sheet.exec();
    // Anything but OK restores all kSettingsSize bytes, including closing the window. The packet
    // page's list options are reached through ListPage and are not part of this copy step.
    if (result != busui::kIdOk)
        std::copy(opened.begin(), opened.end(), module.settingsBlock);
    return result;
}

int32_t RunI2cSetupDialog(I2cModule& module, int32_t mode)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    CIICSetupDlg dialog(module, mode, QApplication::activeWindow());
    dialog.exec();
    // The answer is read from the dialog's stored result, which OnConfirm and reject set, and not
    // from the return value of exec. Unlike the sheet, no copy of the block is kept here.
    return dialog.Result();
}

void InstallI2cSetup()
{
    // Hands over the two entry points in the order sheet, dialog. Nothing is created yet; windows
    // appear only when one of them is called.
    SetI2cSetupWindows({&RunI2cSetupSheet, &RunI2cSetupDialog});
}

} // namespace i2cmod
