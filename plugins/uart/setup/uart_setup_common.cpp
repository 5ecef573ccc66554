// The edits and rules that uartmod's setup sheet and setup dialog share.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "busmodule/serial_common.h"
#include "busmodule/time_text.h"
#include "uart_setup.h"
#include "platform/c_number.h"

namespace uartmod {

namespace {
// Carries the setup values of a UART decoder between its settings block and the widgets, and
// checks them on the way. Create builds the controls once, Load or Defaults fills them, and Check
// must succeed before Store writes the values it produced. The edits filter keys while the user
// types; Check and AcceptIdleTime judge the whole text later. The run functions at the end open
// the windows and are registered by InstallUartSetup.
const char* const kParityTexts[] = {"None Parity", "Odd Parity", "Even Parity"};
// The order matters: a block without the custom length mark stores an index into this list, so 4
// means "8".
const char* const kLengthTexts[] = {"4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "32"};
const char* const kDirectionTexts[] = {"MSB->LSB", "LSB->MSB"};
// Defaults picks 9600 by its index 6, so inserting a rate before it shifts that choice.
const char* const kBaudTexts[] = {"110",   "300",   "600",    "1200",   "2400",   "4800",   "9600",
                                  "19200", "38400", "57600", "115200", "230400", "460800", "921600"};
const char* const kStopTexts[] = {"1", "1.5", "2"};
const char* const kSampleTexts[] = {"50%", "60%", "70%", "80%", "90%"};

template <size_t N>
void Fill(QComboBox* box, const char* const (&texts)[N])
{
    for (const char* t : texts)
        box->addItem(QString::fromLatin1(t));
}

// An index outside the list, as a damaged block could hold, falls back to the first entry.
void Select(QComboBox* box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}
} // namespace

// ---------------------------------------------------------------- edits

CRangeDigitEdit::CRangeDigitEdit(UartModule& module, int min, int max, int messageId, const char* resetText)
    : m_module(module), m_min(min), m_max(max), m_messageId(messageId), m_reset(resetText)
{
    SetModuleName(module.App().GetAppName());
}

bool CRangeDigitEdit::AllowChar(QChar c) const
{
    // Backspace arrives as character 0x08 and has to be let through, or the user could not delete.
    return c == QChar(0x08) || (c >= '0' && c <= '9');
}

void CRangeDigitEdit::CheckText()
{
    // atoi stops at the first non-digit, so "70%" reads as 70. An emptied field reads as 0, which
    // is refused where the minimum is 1 but accepted for the sample point.
    const int value = std::atoi(text().toLatin1().constData());
    if (value < m_min || value > m_max)
        Refuse(m_module.LoadStringById(m_messageId), QString::fromLatin1(m_reset));
}

void CRangeDigitEdit::DecimalMarkRefused()
{
    Refuse(m_module.LoadStringById(m_messageId), QString::fromLatin1(m_reset));
}

bool CIdleTimeEdit::AllowChar(QChar c) const
{
    // This filter looks at single characters only; their order and number are judged by
    // AcceptIdleTime.
    const QChar u = c.toUpper();
    return c == QChar(0x08) || (c >= '0' && c <= '9') || c == '.' || u == 'M' || u == 'N' || u == 'S' || u == 'U';
}

// ---------------------------------------------------------------- rules

bool AcceptIdleTime(const QString& typed, bool mode, std::string* stored)
{
    // With the mode off the typed text is not even looked at, so bad text cannot block the OK.
    if (!mode) {
        *stored = "5ms";
        return true;
    }
    QString text = typed;
    // The test is for a lower-case "s": "5" becomes "5ms", while "5MS" becomes "5MSms" and is
    // refused below for its second M.
    if (text.isEmpty() || text.back() != QChar('s'))
        text += QStringLiteral("ms");
    // The character rule: digits, ".", M, N, S, U; "." and each letter once; no letter before a digit.
    const QString upper = text.toUpper();
    // Set by unit letters but not by the point, so "1.5ms" passes while "5m5s" fails at the second
    // 5.
    bool seenLetter = false;
    QString seen;
    for (QChar c : upper) {
        if (c.isDigit()) {
            if (seenLetter)
                return false;
            continue;
        }
        if (c != '.' && c != 'M' && c != 'N' && c != 'S' && c != 'U')
            return false;
        if (seen.contains(c))
            return false;
        seen += c;
        seenLetter |= c != '.';
    }
    // The block holds 49 characters and a terminator.
    const int width = kFields[IdleTime].width - 1;
    // The appended unit counts too: 48 typed digits become 50 characters and are refused.
    if (upper.size() > width)
        return false;
    QString normal = upper;
    // Drops a point that stands directly before the unit, so "5.MS" becomes "5MS". At most one
    // suffix can match, since the text holds a single point.
    for (const char* unit : {".S", ".NS", ".US", ".MS"})
        if (normal.endsWith(QString::fromLatin1(unit)))
            normal.remove(normal.size() - static_cast<int>(std::strlen(unit)), 1);
    const std::string lower = normal.toLower().toStdString();
    double seconds = 0;
    // The parser's verdict is all that is needed; seconds is discarded. *stored is written only
    // after this, so a refusal leaves the caller's text as it was.
    if (!ParseIdleTimeText(lower.c_str(), &seconds))
        return false;
    *stored = lower;
    return true;
}

int MeasureUartBaud(const UartModule& module, int channel, bool inverted)
{
    const CBPOParamters* record = module.Record();
    if (!record || !(record->m_dSampleFreq > 0))
        return 0;
    const CBPOSubItem* ch = nullptr;
    for (int i = 0; i < record->GetChannelCount() && !ch; ++i)
        if (record->GetChannel(i) && record->GetChannel(i)->m_nChannel == channel)
            ch = record->GetChannel(i);
    if (!ch || ch->m_nEnd == 0)
        return 0;
    // The range as the decoder takes it.
    int64_t s0 = std::max<int64_t>(1, static_cast<int64_t>(record->GetUnknowSize()) + 1);
    int64_t end = record->m_nRecordLength > 0 ? record->m_nRecordLength : 0;
    if (record->m_bDecodeRange) {
        s0 = std::max<int64_t>(s0, record->m_nRangeStart);
        end = record->m_nRangeEnd;
    }
    if (ch->GetAryIndexByPos(static_cast<uint32_t>(s0)) < 0)
        return 0;
    const uint32_t length = MeasureUartBitTime(*ch, static_cast<uint32_t>(s0),
                                               static_cast<uint32_t>(std::max<int64_t>(end, 0)), inverted ? 0 : 1);
    if (length == 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(timetext::RateOfSamples(length, record->m_dSampleFreq), INT32_MAX));
}

// ---------------------------------------------------------------- line controls

void UartLineControls::Create(QWidget* parent, UartModule& module, const int ids[14])
{
    auto name = [&](QWidget* w, int i) {
        w->setObjectName(QString::number(ids[i]));
        return w;
    };
    channel = new busui::CXTipComboBox(parent);
    parity = new busui::CXTipComboBox(parent);
    dataLength = new busui::CNumericComboBox(parent, new CDataBitsEdit(module));
    direction = new busui::CXTipComboBox(parent);
    baud = new busui::CNumericComboBox(parent, new CModuleBaudRateEdit(module));
    stop = new busui::CXTipComboBox(parent);
    sample = new busui::CNumericComboBox(parent, new CDigitEdit(module));
    inverted = new QCheckBox(QStringLiteral("Data Reverse Decoding"), parent);
    autoBaud = new QCheckBox(QStringLiteral("Auto"), parent);
    measured = new QLabel(parent);
    start = new busui::CColorButton(parent);
    data = new busui::CColorButton(parent);
    parityColour = new busui::CColorButton(parent);
    stopColour = new busui::CColorButton(parent);
    // Must keep the order of the callers' ids, because each control takes its object name from the
    // id at the same place.
    QWidget* all[14] = {channel, parity, dataLength, direction, baud, stop, sample,
                        inverted, autoBaud, measured, start, data, parityColour, stopColour};
    for (int i = 0; i < 14; ++i)
        name(all[i], i);
    Fill(parity, kParityTexts);
    Fill(dataLength, kLengthTexts);
    Fill(direction, kDirectionTexts);
    Fill(baud, kBaudTexts);
    Fill(stop, kStopTexts);
    Fill(sample, kSampleTexts);
    // The handlers keep this and a reference to module, so both must outlive the connections. As
    // the context object, parent ends them when it is destroyed.
    QObject::connect(autoBaud, &QCheckBox::toggled, parent, [this, &module] { AutoChanged(module); });
    QObject::connect(inverted, &QCheckBox::toggled, parent, [this, &module] {
        // Inverting changes the measured rate only, so nothing is to be done while the rate is
        // typed by hand.
        if (autoBaud->isChecked())
            AutoChanged(module);
    });
    QObject::connect(channel, &QComboBox::currentIndexChanged, parent, [this, &module] {
        if (autoBaud->isChecked())
            AutoChanged(module);
    });
}

void UartLineControls::Load(UartModule& m, bool itemDataOfFirstMatch)
{
    // Clearing and filling would otherwise fire the index handler and start measurements on a
    // half-filled list.
    channel->blockSignals(true);
    channel->clear();
    int selected = -1;
    if (const CBPOParamters* record = m.Record()) {
        for (int i = 0; i < record->GetChannelCount(); ++i) {
            const CBPOSubItem* ch = record->GetChannel(i);
            if (!ch)
                continue;
            const QString name = QString::fromStdString(ch->m_strName);
            int number = ch->m_nChannel;
            // Channels can share a name. If 2 and 5 are both called "RX", this rule gives both
            // items the number 2; without it each keeps its own.
            if (itemDataOfFirstMatch)
                for (int j = 0; j < record->GetChannelCount(); ++j)
                    if (record->GetChannel(j) &&
                        QString::fromStdString(record->GetChannel(j)->m_strName).compare(name, Qt::CaseInsensitive) == 0) {
                        number = record->GetChannel(j)->m_nChannel;
                        break;
                    }
            // Compares the channel's own number, not the item's data, so the stored channel is
            // found even among equal names.
            if (selected < 0 && ch->m_nChannel == m.Setting(Channel))
                selected = channel->count();
            channel->addItem(name, number);
        }
    }
    // A stored channel that is not in the record falls back to the first item; without channels
    // nothing is selected.
    channel->setCurrentIndex(channel->count() ? std::max(selected, 0) : -1);
    channel->blockSignals(false);
    Select(parity, static_cast<int>(m.Setting(Parity)));
    // With the mark set, DataLength is the bit count itself; otherwise it is an index into
    // kLengthTexts.
    if (m.Setting(CustomLength) == 1)
        dataLength->setEditText(QString::number(m.Setting(DataLength)));
    else
        Select(dataLength, static_cast<int>(m.Setting(DataLength)));
    Select(direction, static_cast<int>(m.Setting(BitOrder)));
    baud->setEditText(QString::number(m.Setting(BaudRate)));
    Select(stop, static_cast<int>(m.Setting(StopBits)));
    // The block holds a fraction, shown as a whole percentage: 0.7 gives "70%".
    sample->setEditText(QString::asprintf("%0.f%%", 100.0 * m.Codec().Float(m.Settings(), SamplePoint)));
    for (auto [button, field] : {std::pair{start, StartColor}, {data, DataColor}, {parityColour, ParityColor},
                                 {stopColour, StopColor}})
        button->SetColor(static_cast<uint32_t>(m.Setting(field)));
    // Without the block, setting the boxes would measure again and the label would not keep the
    // stored rate that is loaded below.
    autoBaud->blockSignals(true);
    inverted->blockSignals(true);
    inverted->setChecked(m.Setting(Inverted) != 0);
    autoBaud->setChecked(m.Setting(AutoBaud) != 0);
    autoBaud->blockSignals(false);
    inverted->blockSignals(false);
    baud->setVisible(!autoBaud->isChecked());
    baud->setEnabled(!autoBaud->isChecked());
    measured->setVisible(autoBaud->isChecked());
    measured->setText(QString::number(m.Setting(MeasuredBaud)));
}

void UartLineControls::Defaults()
{
    channel->setCurrentIndex(channel->count() ? 0 : -1);
    // The index moves the list's selection, and the text is then set explicitly because Check
    // reads the text.
    dataLength->setCurrentIndex(4);
    dataLength->setEditText(QStringLiteral("8"));
    parity->setCurrentIndex(0);
    stop->setCurrentIndex(0);
    direction->setCurrentIndex(1);
    baud->setCurrentIndex(6);
    baud->setEditText(QStringLiteral("9600"));
    sample->setCurrentIndex(2);
    sample->setEditText(QStringLiteral("70%"));
    start->SetColor(0xCCCC66);
    data->SetColor(0x33CC33);
    stopColour->SetColor(0x0000CC);
    parityColour->SetColor(0xCC3299);
    // The toggle handlers are held back here, so the rate combo and the label are switched by hand
    // below.
    for (QCheckBox* b : {inverted, autoBaud}) {
        b->blockSignals(true);
        b->setChecked(false);
        b->blockSignals(false);
    }
    baud->setVisible(true);
    baud->setEnabled(true);
    measured->setVisible(false);
    measured->clear();
}

void UartLineControls::AutoChanged(UartModule& module)
{
    const bool on = autoBaud->isChecked();
    baud->setEnabled(!on);
    baud->setVisible(!on);
    measured->setVisible(on);
    // Measures at once from the attached capture, using the channel and inversion now on screen
    // rather than the stored ones.
    if (on)
        measured->setText(QString::number(MeasureUartBaud(module, SelectedChannel(), inverted->isChecked())));
}

int UartLineControls::SelectedChannel() const
{
    return channel->currentIndex() < 0 ? -1 : channel->currentData().toInt();
}

bool UartLineControls::Check(UartModule& m, QWidget* parent, bool adjust, Values* v)
{
    // The conversion stops at the percent sign, so "70%" becomes 0.7. The limits are narrower than
    // the edit's 0 to 100: 30 can be typed but is refused here.
    v->sample = plat::AtofC(sample->currentText().toLatin1().constData()) * 0.01;
    if (v->sample < 0.5 || v->sample > 0.9) {
        sample->setCurrentIndex(2);
        sample->setEditText(QStringLiteral("70%"));
        UartMessage(m, parent, 11);
        return false;
    }
    // Checked with "Auto" on as well, since Store writes this rate in either case.
    v->baud = std::atoi(baud->currentText().toLatin1().constData());
    if (v->baud <= 0 || v->baud > 10000000) {
        baud->setCurrentIndex(6);
        baud->setEditText(QStringLiteral("9600"));
        UartMessage(m, parent, 14);
        return false;
    }
    // Without a record the rate is 0, which switches off the comparison with the capture.
    const double rate = m.Record() ? m.Record()->m_dSampleFreq : 0.0;
    // 2000000 baud at 1 MHz is a bit of 0.5 us against a sample of 1 us, so the flag is set. A
    // rate equal to the sample rate still passes.
    v->adjustRate = !autoBaud->isChecked() && rate > 0 && 1.0 / v->baud < 1.0 / rate;
    if (v->adjustRate && adjust) {
        UartMessage(m, parent, 65);
    } else if (v->adjustRate) {
        std::string text = m.LoadStringById(41);
        // The message names four times the baud rate, 8000000 for 2000000 baud. The baud text
        // itself stays as typed.
        if (const size_t at = text.find("XXXX"); at != std::string::npos)
            text.replace(at, 4, FormatFrequencyText(4.0 * v->baud));
        busui::ShowSetupMessage(parent, m.App().GetAppName(), text);
        return false;
    }
    v->length = std::atoi(dataLength->currentText().toLatin1().constData());
    if (v->length < 1 || v->length > 56) {
        dataLength->setEditText(QStringLiteral("8"));
        UartMessage(m, parent, 50);
        return false;
    }
    return true;
}

void UartLineControls::Store(UartModule& m, const Values& v) const
{
    // Written only with "Auto" on, because the label is not kept current otherwise and would
    // replace the last measured rate.
    if (autoBaud->isChecked())
        m.SetSetting(MeasuredBaud, std::atoi(measured->text().toLatin1().constData()));
    m.SetSetting(DataColor, data->GetColor());
    m.SetSetting(StartColor, start->GetColor());
    m.SetSetting(StopColor, stopColour->GetColor());
    m.SetSetting(ParityColor, parityColour->GetColor());
    m.SetSetting(Inverted, inverted->isChecked() ? 1 : 0);
    m.SetSetting(AutoBaud, autoBaud->isChecked() ? 1 : 0);
    m.SetSetting(DataLength, v.length);
    // The combo indexes are stored as they are, so the order of the text tables is part of the
    // block's format: parity 1 is odd.
    m.SetSetting(Parity, parity->currentIndex());
    m.SetSetting(StopBits, stop->currentIndex());
    m.SetSetting(BitOrder, direction->currentIndex());
    m.Codec().SetFloat(m.Settings(), SamplePoint, static_cast<float>(v.sample));
    m.SetSetting(BaudRate, v.baud);
    // Marks DataLength as a plain bit count. Without it the next Load would take a stored 8 as an
    // index and show "12".
    m.SetSetting(CustomLength, 1);
}

int UartLanguage(const UartModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

void UartMessage(UartModule& m, QWidget* parent, int id)
{
    busui::ShowSetupMessage(parent, m.App().GetAppName(), m.LoadStringById(id));
}

// ---------------------------------------------------------------- installation

namespace {
bool HaveWidgets()
{
    // The cast gives null both without an application object and with a console one, where
    // creating a widget would abort the program.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunUartSetupSheet(UartModule& module)
{
    if (!HaveWidgets())
        return busui::kIdCancel;
    CUARTSetupSheet sheet(module, QApplication::activeWindow());
    const int result = sheet.exec();
    // The items take over the settings only after an OK; any other result leaves them alone.
    if (result == busui::kIdOk)
        module.ApplySettingsToItems(module.DataBitCount());
    return result;
}

int32_t RunUartSetupDialog(UartModule& module)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    CSetupWizardDlg dialog(module, QApplication::activeWindow());
    // The result goes back unchanged, and unlike the sheet nothing is applied to the items here.
    return dialog.exec();
}

void InstallUartSetup()
{
    SetUartSetupWindows({&RunUartSetupSheet, &RunUartSetupDialog});
}

} // namespace uartmod
