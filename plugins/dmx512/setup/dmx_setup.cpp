// dmxmod's setup sheet, its pages, the setup dialog and the format dialog.
#include "dmx_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include "platform/c_number.h"

namespace dmxmod {

namespace {

using busui::Named;

// These are combo box positions: parity is filled as odd, even, none, and format with the
// extension second. StoreRest and the decoder use the same numbers, so reordering a list changes
// what gets decoded.
constexpr int kNoneParity = 2, kExtension = 1;

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// A typed number as an int (saturated; text without digits gives 0).
int64_t Number(const QString& text)
{
    // Parsing stops at the first character that is not part of the number, so "10%" gives 10. A
    // plain cut to 32 bits would turn 4294967808 into 512, a valid slot count; the clamp gives
    // 2147483647, which the range checks refuse.
    const long long v = std::strtoll(text.toLatin1().constData(), nullptr, 10);
    return std::clamp<long long>(v, INT32_MIN, INT32_MAX);
}

uint32_t DefaultOf(int field)
{
    return static_cast<uint32_t>(kFields[field].defaultValue);
}

} // namespace

std::string DmxHelpPath(const DmxModule& m, bool dialog)
{
    const int language = busui::HostLanguage(m);
    // Languages other than 1 and 2 are passed on as 0.
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunDmxSetupSheet),
                                 language == 1 || language == 2 ? language : 0,
                                 dialog ? "DMX512ModuleEx.chm" : "DMX512Module.chm");
}

// ---------------------------------------------------------------- line controls

void DmxLineControls::Create(QWidget* parent, DmxModule& module, const int ids[8], bool dialog)
{
    // Set before Load and FormatChanged run, since both choose their counter rule by it.
    dialogCounter = dialog;
    channel = Named(new busui::CXTipComboBox(parent), ids[0]);
    decoding = Named(new QComboBox(parent), ids[1]);
    format = Named(new QComboBox(parent), ids[2]);
    parity = Named(new QComboBox(parent), ids[3]);
    length = Named(new QLineEdit(parent), ids[4]);
    rate = Named(new QLineEdit(parent), ids[5]);
    busui::TakeWholeNumber(length);  // slots
    busui::TakeWholeNumber(rate);    // bits per second
    autoRate = Named(new QCheckBox(QStringLiteral("Auto"), parent), ids[6]);
    measured = Named(new QLabel(parent), ids[7]);
    decoding->addItems({busui::ModuleText(module, 50036), busui::ModuleText(module, 50039)});
    format->addItems({busui::ModuleText(module, 50042), busui::ModuleText(module, 50045)});
    parity->addItems({QStringLiteral("Odd Parity"), QStringLiteral("Even Parity"), QStringLiteral("None Parity")});
    // CheckNumbers starts with the edit noted here, so the user is warned first about the number
    // typed last.
    busui::WhenFocused(length, [this] { lastFocus = 0; });
    busui::WhenFocused(rate, [this] { lastFocus = 1; });
    // This signal also fires when code changes the index, which is why Load and Defaults block it.
    // The lambdas here hold the address of this struct, so it must not be moved or copied once
    // Create has run.
    QObject::connect(format, &QComboBox::currentIndexChanged, parent, [this, &module] { FormatChanged(module); });
    // Unlike a change signal, clicked comes only from the user, so setChecked in Load and Defaults
    // starts no measurement.
    QObject::connect(autoRate, &QCheckBox::clicked, parent, [this, &module] { AutoChanged(module); });
    // A measured rate belongs to one channel, so under "Auto" a new channel is measured at once.
    QObject::connect(channel, &QComboBox::currentIndexChanged, parent, [this, &module] {
        if (autoRate->isChecked())
            AutoChanged(module);
    });
}

// Copies the stored settings into the controls and brings enabling and visibility in line with
// them. It writes no setting.
void DmxLineControls::Load(DmxModule& m)
{
    busui::FillChannelList(channel, m.Record(), m.Setting(Channel));
    busui::SelectIndex(parity, m.Setting(Parity));
    busui::SelectIndex(decoding, m.Setting(Decoding));
    // Loading the stored format is not a switch by the user. With signals on, FormatChanged would
    // count one, put in its preset numbers and perhaps measure while the other controls are only
    // half loaded.
    format->blockSignals(true);
    busui::SelectIndex(format, m.Setting(Format));
    format->blockSignals(false);
    rate->setText(QString::asprintf("%d", static_cast<int>(m.Setting(BitRate))));
    length->setText(QString::asprintf("%d", static_cast<int>(m.Setting(SlotCount))));
    autoRate->setChecked(m.Setting(AutoRate) != 0);
    counter = dialogCounter ? -1 : static_cast<int>(m.Setting(ExtensionSeen));
    lastFocus = 0;
    EnableByFormat();
    // The rate edit and the measured label share one grid cell, so just one of them may be
    // visible. A stored "Auto" counts only with the extension format; otherwise the edit is shown.
    const bool shown = autoRate->isChecked() && format->currentIndex() == kExtension;
    rate->setVisible(!shown);
    measured->setVisible(shown);
    measured->setText(shown ? QString::asprintf("%.3f", kCodec.Double(m.Settings(), MeasuredRate)) : QString());
}

// Changes only what can be edited, not the texts or visibility. The standard format fixes both
// numbers, so everything here is locked; under "Auto" the rate alone stays locked.
void DmxLineControls::EnableByFormat()
{
    const bool extension = format->currentIndex() == kExtension;
    length->setEnabled(extension);
    autoRate->setEnabled(extension);
    rate->setEnabled(extension && !autoRate->isChecked());
}

// Handles a switch of format by the user. The extension unlocks the numbers and proposes a length;
// the standard format writes its fixed values and locks them.
void DmxLineControls::FormatChanged(const DmxModule& m)
{
    if (format->currentIndex() == kExtension) {
        length->setEnabled(true);
        autoRate->setEnabled(true);
        if (dialogCounter) {
            length->setText(QStringLiteral("1024"));
            counter = -1;
        } else if (counter++ == 0) {
            // The test reads the counter before adding one. From 0 the length becomes 1024 and the
            // counter 1; from -1, which the dialog stores when its format was not touched, the
            // length stays and the counter becomes 0.
            length->setText(QStringLiteral("1024"));
        }
        // The "Auto" mark survives a detour through the standard format, so coming back has to
        // measure again and swap the edit for the label.
        if (autoRate->isChecked()) {
            AutoChanged(m);
        } else {
            rate->show();
            rate->setEnabled(true);
        }
        return;
    }
    length->setEnabled(false);
    rate->setEnabled(false);
    // The box is locked but keeps its mark, and StoreRest still saves it. The decoder measures
    // only when the format is the extension too, so the mark has no effect until then.
    autoRate->setEnabled(false);
    // Both fixed numbers are written into the edits because CheckNumbers and StoreRest read the
    // edits whatever the format. A leftover 1024 would otherwise be stored with the standard
    // format.
    rate->setText(QStringLiteral("250"));
    length->setText(QStringLiteral("512"));
    counter = 0;
    rate->show();
    measured->hide();
}

// Swaps the rate edit and the measured label to match the "Auto" box, measuring the channel when
// it is on. The edit keeps its text while hidden, so switching "Auto" off brings the typed rate
// back.
void DmxLineControls::AutoChanged(const DmxModule& m)
{
    if (!autoRate->isChecked()) {
        rate->setEnabled(true);
        rate->show();
        measured->clear();
        measured->hide();
        return;
    }
    rate->setEnabled(false);
    rate->hide();
    measured->show();
    double kbps = 0;
    bool any = false;
    if (const CBPOParamters* record = m.Record()) {
        // Channel, format and decoding come from the controls, so the figure follows choices not
        // yet stored. The nominal bit rate still comes from the settings. A channel that is not
        // found falls back to the first one, as in DecodeDmx.
        const int index = FindChannelIndex(*record, busui::SelectedChannel(channel, m.Setting(Channel)));
        if (const CBPOSubItem* ch = record->GetChannel(index >= 0 ? index : 0))
            any = MeasureDmxRate(m, *record, *ch, format->currentIndex() == kExtension, decoding->currentIndex() == 1,
                                 &kbps);
    }
    // At 25 MHz a mean bit of 98 samples shows as 255.102. "0" stands for no record, no channel or
    // no usable measurement.
    measured->setText(any ? QString::asprintf("%.3f", kbps) : QStringLiteral("0"));
}

bool DmxLineControls::CheckLength(DmxModule& m, QWidget* parent) const
{
    const int64_t v = Number(length->text());
    // Both limits are themselves allowed. Empty text reads as 0 and is refused like any number
    // that is too small.
    if (v < kMinSlots || v > kMaxSlots) {
        busui::WarnById(parent, m, kSlotsMessage);
        length->setText(QStringLiteral("1024"));
        length->setFocus();
        return false;
    }
    // Stored as soon as it passes, even if the rate is refused right after.
    m.SetSetting(SlotCount, v);
    return true;
}

bool DmxLineControls::CheckRate(DmxModule& m, QWidget* parent) const
{
    // With "Auto" any number is taken (the decoder falls back to its default rate where it cannot use it).
    const int64_t v = Number(rate->text());
    if (!autoRate->isChecked() && (v < kMinBitRate || v > kMaxBitRate)) {
        busui::WarnById(parent, m, kBitRateMessage);
        rate->setText(QStringLiteral("250"));
        rate->setFocus();
        return false;
    }
    // Under "Auto" this number still matters: measuring starts from the bit time it gives and
    // keeps that time when too few pulses are found.
    m.SetSetting(BitRate, v);
    return true;
}

bool DmxLineControls::CheckNumbers(DmxModule& m, QWidget* parent) const
{
    // The && stops at the first refusal, so one press gives at most one warning. With the focus
    // last on the rate, a rate of 20 and a length of 5000, the rate is reset to 250 and the length
    // is neither checked nor stored until the next press.
    if (lastFocus == 1)
        return CheckRate(m, parent) && CheckLength(m, parent);
    return CheckLength(m, parent) && CheckRate(m, parent);
}

// Checks nothing itself, so callers run CheckNumbers first. Channel and parity are left to the
// callers and the bit rate to CheckRate. An empty measured label stores a rate of 0.
void DmxLineControls::StoreRest(DmxModule& m) const
{
    // An empty selection has index -1 and is stored as 0, the standard format.
    m.SetSetting(Format, format->currentIndex() == kExtension ? 1 : 0);
    m.SetSetting(Decoding, decoding->currentIndex() == 1 ? 1 : 0);
    m.SetSetting(ExtensionSeen, counter);
    m.SetSetting(AutoRate, autoRate->isChecked() ? 1 : 0);
    // CheckLength has already stored this same number by the time the callers get here.
    m.SetSetting(SlotCount, Number(length->text()));
    // The shown rate, truncated to a whole number.
    kCodec.SetDouble(m.Settings(), MeasuredRate, std::trunc(plat::AtofC(measured->text().toLatin1().constData())));
}

// Resets the controls only; the settings change when the user confirms the window.
void DmxLineControls::Defaults()
{
    parity->setCurrentIndex(kNoneParity);
    rate->setText(QStringLiteral("250"));
    length->setText(QStringLiteral("512"));
    // With no channels in the list the selection is cleared. A real change here fires the channel
    // handler, which may still measure under the old "Auto" mark; the lines below then uncheck the
    // box and clear the label, so they must come later.
    channel->setCurrentIndex(channel->count() ? 0 : -1);
    decoding->setCurrentIndex(0);
    // FormatChanged stays silent here; the values and locks it would set are written out in this
    // method.
    format->blockSignals(true);
    format->setCurrentIndex(0);
    format->blockSignals(false);
    counter = 0;
    autoRate->setChecked(false);
    length->setEnabled(false);
    rate->setEnabled(false);
    autoRate->setEnabled(false);
    rate->show();
    measured->clear();
    measured->hide();
}

// ---------------------------------------------------------------- setup page

namespace {
// The order is fixed by Create, which takes the ids by position.
constexpr int kPageIds[8] = {6001, 6005, 6004, 6003, 1009, 1006, 1017, 1019};
// The page's colour buttons: Break, Start, MTBF, Parity, MAB, SC, Stop, Data and the hidden IDLE.
constexpr struct {
    const char* text;
    int id;
    // The setting this button is loaded from, stored to and reset from.
    int field;
} kPageColours[9] = {{"Break", 1015, BreakColor}, {"Start", 1002, StartColor}, {"MTBF", 1012, MtbfColor},
                     {"Parity", 1004, ParityColor}, {"MAB", 1013, MabColor}, {"SC", 1014, ScColor},
                     {"Stop", 1008, StopColor},   {"Data", 1003, DataColor}, {"IDLE", 1010, IdleColor}};
} // namespace

CSetupPage::CSetupPage(DmxModule& module, const QString& caption) : busui::CSetupPage(caption), m_module(module)
{
    // Has to come before the rows table below, which copies the control pointers.
    m_c.Create(this, module, kPageIds, false);
    auto* toleranceEdit = new busui::CDigitsOnlyEdit;
    toleranceEdit->SetLeadingZeroAllowed(true);
    m_tolerance = Named(new busui::CNumericComboBox(this, toleranceEdit), 6002);
    for (const char* t : {"5%", "10%", "15%", "20%", "50%"})
        m_tolerance->addItem(QString::fromLatin1(t));
    auto* g = new QGridLayout(this);
    const struct {
        const char* label;
        QWidget* w;
        const char* after;
    } rows[] = {{"Channel:", m_c.channel, nullptr},     {"Decoding Setting:", m_c.decoding, nullptr},
                {"Format Setting:", m_c.format, nullptr}, {"Parity Check:", m_c.parity, nullptr},
                {"Data Length:", m_c.length, "byte"},    {"Baud Rate:", m_c.rate, "kbps"}};
    // Worked through, the first four rows take 0 to 3, the length 4, its range note 5 and the rate
    // 6, leaving row at 7. That is why row - 1 below is the rate's own row.
    int row = 0;
    for (const auto& r : rows) {
        g->addWidget(Label(this, r.label), row, 0);
        g->addWidget(r.w, row, 1);
        if (r.after)
            g->addWidget(Label(this, r.after), row, 2);
        ++row;
        if (r.w == m_c.length)
            g->addWidget(Label(this, "(Min:128,Max:2048)"), row++, 1);
    }
    g->addWidget(m_c.measured, row - 1, 1);  // in place of the bit rate
    g->addWidget(m_c.autoRate, row - 1, 3);
    g->addWidget(Label(this, "(Min:50,Max:1000)"), row++, 1);
    // The inaccuracy box is kept but never shown.
    auto* toleranceLabel = Label(this, "Inaccuracy Rate:");
    auto* toleranceRange = Label(this, "(Min:0%,Max:60%)");
    // Hidden but still in use: OnInitPage fills the box, and OnApply checks and stores its number.
    for (QWidget* w : {static_cast<QWidget*>(m_tolerance), static_cast<QWidget*>(toleranceLabel),
                       static_cast<QWidget*>(toleranceRange)})
        w->hide();
    for (int i = 0; i < 9; ++i) {
        m_colour[i] = Named(new busui::CColorButton(this), kPageColours[i].id);
        // The IDLE button gets no place in the grid but must exist, because loading, storing and
        // defaults all run over nine buttons.
        if (i == 8) {
            m_colour[i]->hide();
            continue;
        }
        g->addWidget(Label(this, kPageColours[i].text), i, 4);
        g->addWidget(m_colour[i], i, 5);
    }
    // The rate's note leaves row at 8, while the eight visible colour buttons end in row 7. The
    // stretch goes to row 9, below both columns, and pushes them to the top.
    g->setRowStretch(std::max(row, 9), 1);
}

void CSetupPage::OnInitPage()
{
    m_c.Load(m_module);
    m_tolerance->setEditText(QString::asprintf("%d%%", static_cast<int>(m_module.Setting(Tolerance))));
    for (int i = 0; i < 9; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kPageColours[i].field)));
}

// Stores in steps and stops at the first refusal, so channel and parity are already stored when a
// number is refused. Format, decoding and colours follow only after all checks have passed.
bool CSetupPage::OnApply()
{
    DmxModule& m = m_module;
    m.SetSetting(Channel, busui::SelectedChannel(m_c.channel, m.Setting(Channel)));
    // No selection, index -1, is stored as 0, odd parity.
    m.SetSetting(Parity, std::max(m_c.parity->currentIndex(), 0));
    const int64_t tolerance = Number(m_tolerance->currentText());
    if (tolerance < 0 || tolerance > kMaxTolerance) {
        busui::WarnById(this, m, kToleranceMessage);
        // Puts the last stored value back; the setting is written only after this check.
        m_tolerance->setEditText(QString::asprintf("%d%%", static_cast<int>(m.Setting(Tolerance))));
        return false;
    }
    m.SetSetting(Tolerance, tolerance);
    if (!m_c.CheckNumbers(m, this))
        return false;
    m_c.StoreRest(m);
    for (int i = 0; i < 9; ++i)
        m.SetSetting(kPageColours[i].field, m_colour[i]->GetColor());
    return true;
}

void CSetupPage::OnDefaults()
{
    m_c.Defaults();
    m_tolerance->setEditText(QStringLiteral("10%"));
    // Runs over the hidden IDLE colour as well, so it is reset along with the rest.
    for (int i = 0; i < 9; ++i)
        m_colour[i]->SetColor(DefaultOf(kPageColours[i].field));
}

// ---------------------------------------------------------------- packet and data-format pages

namespace {
// Entries of the module's packet page: 2 Break, 3 Data, 4 SC, 5 MAB, 6 MTBF, 7 Describe, 8 Parity.
constexpr busui::PacketRow kPacketRows[] = {
    {2, "Break", 7024, 1015, 0x75AF4C},   {6, "MTBF", 7027, 1012, 0xF27900}, {3, "Data", 7025, 1003, 0x33CC33},
    {5, "MAB", 7026, 1013, 0xB880FF},     {4, "SC", 7028, 1014, 0x00CC00},   {8, "Parity", 1016, 1004, 0xCC3299},
    {7, "Describe", 7021, 7020, 0xFF0505, true},
};
constexpr busui::FormatRow kFormatRows[2] = {{"SC:", 1029, {1021, 1022, 1023, 1024}},
                                             {"Data:", 1030, {1025, 1026, 1027, 1028}}};
// In the order of kFormatRows, SC first and then Data; the two arrays must be changed together.
constexpr int kRadixFields[2] = {ScRadix, DataRadix};
} // namespace

CPacketitemPage::CPacketitemPage(DmxModule& module, const QString& caption)
    : CPacketListPage(caption, module.ListPage(), kPacketRows)
{
}

DataFormat::DataFormat(DmxModule& m, const QString& caption)
    : CGroupFormatPage(caption, 1020, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kRadixFields))
{
}

// ---------------------------------------------------------------- the sheet

namespace {
const busui::DialogText kPageCaptions[3] = {{"Configuration"}, {"Packet"}, {"Data Format"}};
}

CDMX512Sheet::CDMX512Sheet(DmxModule& m, QWidget* parent) : CSetupSheet(busui::ModuleText(m, 47), parent)
{
    const int language = busui::HostLanguage(m);
    AddPage(new CSetupPage(m, kPageCaptions[0].In(language)));
    AddPage(new CPacketitemPage(m, kPageCaptions[1].In(language)));
    AddPage(new DataFormat(m, kPageCaptions[2].In(language)));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, 26), busui::ModuleText(m, 29), busui::ModuleText(m, 32),
                   busui::ModuleText(m, 8));
    // The path is built when help is opened, so it follows the host language of that moment. The
    // handler keeps a reference to the module, which must outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), DmxHelpPath(m, false)); });
    // A refused OK may have stored the values checked before it; Cancel puts them back.
    busui::RestoreOnCancel(this, m.Settings(), kSettingsSize, busui::kIdCancel);
}

// ---------------------------------------------------------------- format dialog

namespace {
constexpr busui::ColourRow kFormatDialogRows[8] = {
    {"Break", 1060, 1064, false}, {"Start", 1061, 1065, false}, {"MTBF", 1062, 1066, false},
    {"Parity", 1063, 1067, false}, {"MAB", 1068, 1072, false},  {"SC", 1069, 1073, true},
    {"Stop", 1070, 1074, false},  {"Data", 1071, 1075, true},
};
// Parallel to kFormatDialogRows: entry i is the colour setting of row i.
constexpr int kFormatColourFields[8] = {BreakColor, StartColor, MtbfColor, ParityColor,
                                        MabColor,   ScColor,    StopColor, DataColor};
constexpr struct {
    // Index into kFormatDialogRows. Rows 5 (SC) and 7 (Data) are the two flagged true there, and
    // inserting a row above them shifts these numbers.
    int row;
    int radix;
    // Flag telling whether a base was chosen explicitly; at 0 the dialog shows the default entry
    // whatever the radix setting holds.
    int set;
} kFormatBases[2] = {{5, ScRadix, ScRadixSet}, {7, DataRadix, DataRadixSet}};
} // namespace

CDmxFormatDlg::CDmxFormatDlg(DmxModule& m, QWidget* parent)
    : CColourBaseDialog(busui::DialogText{"Protocol Analyzer Format"}.In(busui::HostLanguage(m)), kFormatDialogRows,
                        busui::HostLanguage(m), 1076, 1077, 1078, parent),
      m_module(m)
{
    for (int i = 0; i < 8; ++i)
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(kFormatColourFields[i])));
    for (const auto& b : kFormatBases) {
        if (m.Setting(b.set) == 0) {
            Base(b.row)->setCurrentIndex(busui::kBaseDefault);
            continue;
        }
        // A radix outside its field's range is replaced before it is used as a list index. This
        // changes the setting itself on opening, not just the display.
        if (!kCodec.InRange(m.Settings(), b.radix))
            m.SetSetting(b.radix, 2);
        Base(b.row)->setCurrentIndex(static_cast<int>(m.Setting(b.radix)));
    }
}

void CDmxFormatDlg::OnOk()
{
    for (int i = 0; i < 8; ++i)
        m_module.SetSetting(kFormatColourFields[i], Colour(i)->GetColor());
    for (const auto& b : kFormatBases) {
        const int chosen = Base(b.row)->currentIndex();
        // The real bases come before kBaseDefault in the list, so their index is the radix value.
        // The default entry, or no selection, only clears the flag and leaves the old radix
        // stored.
        if (chosen >= 0 && chosen < busui::kBaseDefault) {
            m_module.SetSetting(b.radix, chosen);
            m_module.SetSetting(b.set, 1);
        } else {
            m_module.SetSetting(b.set, 0);
        }
    }
    accept();
}

void CDmxFormatDlg::OnDefault()
{
    for (int i = 0; i < 8; ++i)
        Colour(i)->SetColor(DefaultOf(kFormatColourFields[i]));
    // Selects the default entry only; the flags are cleared when OnOk runs.
    for (const auto& b : kFormatBases)
        Base(b.row)->setCurrentIndex(busui::kBaseDefault);
}

// ---------------------------------------------------------------- setup dialog

namespace {
constexpr int kDialogIds[8] = {1059, 1094, 1095, 1040, 1041, 1038, 1039, 1093};
constexpr int kOk = 1042, kDefault = 1043, kBack = 1044, kNext = 1045, kCancel = 1046;
} // namespace

CSetupWizardDlg::CSetupWizardDlg(DmxModule& m, int mode, QWidget* parent) : CWizardDialog(parent), m_module(m)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::DialogText{"PROTOCOL ANALYZER DMX512"}.In(language));
    // The size is fixed because the banner, body and buttons are placed at absolute positions:
    // banner to y 50, body from 55 to 370, buttons at 380.
    setFixedSize(600, 420);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), DmxHelpPath(m_module, true)); });
    auto* banner = Named(new busui::CBitmapStatic(this), 1012);
    banner->setGeometry(10, 5, 580, 45);
    banner->SetBitmap(busui::BannerImage(580, 45, QStringLiteral("DMX512")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    body->setGeometry(0, 55, 600, 315);
    // With true, each switch to the extension format proposes 1024 again. The controls belong to
    // body, whose grid lays them out.
    m_c.Create(body, m, kDialogIds, true);
    auto* g = new QGridLayout(body);
    const struct {
        const char* label;
        QWidget* w;
    } rows[] = {{"Channel:", m_c.channel},   {"Decoding Setting:", m_c.decoding}, {"Format Setting:", m_c.format},
                {"Parity Check:", m_c.parity}, {"Data Length:", m_c.length},       {"Baud Rate:", m_c.rate}};
    int row = 0;
    for (const auto& r : rows) {
        g->addWidget(Label(body, r.label), row, 0);
        g->addWidget(r.w, row++, 1);
    }
    // Rows 4 and 5 are the length and the rate, counted by hand from the table above. A row added
    // before them means changing these numbers too.
    g->addWidget(Label(body, "byte"), 4, 2);
    g->addWidget(Label(body, "kbps"), 5, 2);
    g->addWidget(m_c.measured, 5, 1);
    g->addWidget(m_c.autoRate, 5, 3);
    g->addWidget(Label(body, "(Min:128,Max:2048)   (Min:50,Max:1000)"), row++, 1, 1, 3);
    g->addWidget(Label(body, "Protocol Analyzer Format"), 0, 4);
    QPushButton* settings = busui::DialogButton(body, QStringLiteral("Settings..."), 1036);
    g->addWidget(settings, 1, 4);
    g->setRowStretch(row, 1);

    const struct {
        int id;
        const char* text;
        int x;
    } buttons[] = {{kOk, "OK", 90}, {kDefault, "Default", 90}, {kBack, "Back", 190}, {kNext, "Next", 290},
                   {kCancel, "Cancel", 390}};
    for (const auto& b : buttons)
        busui::DialogButton(this, QString::fromLatin1(b.text), b.id)->setGeometry(b.x, 380, 90, 26);
    // Mode 0 is a step in a sequence, with Back and Next in place of OK. Any other mode stands
    // alone with OK, Cancel and Default. OK and Default are created at the same x of 90, so one
    // must be hidden or the row rearranged.
    if (mode != 0) {
        busui::MoveButtonRow(Button(kOk), Button(kCancel), Button(kDefault));
        Button(kBack)->hide();
        Button(kNext)->hide();
    } else {
        Button(kOk)->hide();
    }
    connect(Button(kOk), &QPushButton::clicked, this, [this] { Press(busui::kResultOk); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { Press(busui::kResultNext); });
    // Back goes through the same checks as Next and OK, so a bad number holds the user here in
    // every direction; only Cancel leaves without checking.
    connect(Button(kBack), &QPushButton::clicked, this, [this] { Press(busui::kResultBack); });
    connect(Button(kDefault), &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(Button(kCancel), &QPushButton::clicked, this, [this] { reject(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });
    // A refused press may have stored the channel and a passed number; Cancel puts them back.
    busui::RestoreOnCancel(this, m.Settings(), kSettingsSize, busui::kResultCancel);
    m_c.Load(m);
}

// Checks and stores the controls, then ends the dialog with the code of the pressed button. On a
// refusal it returns early and the dialog stays open with the corrected text.
void CSetupWizardDlg::Press(int result)
{
    DmxModule& m = m_module;
    m.SetSetting(Channel, busui::SelectedChannel(m_c.channel, m.Setting(Channel)));
    if (!m_c.CheckNumbers(m, this))
        return;
    // Stored only once both numbers have passed, whereas the page stores parity before its checks.
    m.SetSetting(Parity, std::max(m_c.parity->currentIndex(), 0));
    m_c.StoreRest(m);
    Finish(result);
}

void CSetupWizardDlg::OnDefault()
{
    // Leaves the colours and bases of the format dialog alone; that dialog has its own Default
    // button.
    m_c.Defaults();
}

void CSetupWizardDlg::OnSettings()
{
    // OK in this dialog writes straight to the module's settings, before the setup dialog itself
    // is confirmed. The restore set up in the constructor spans the settings block, so a later
    // Cancel there undoes these changes too.
    CDmxFormatDlg dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunDmxSetupSheet(DmxModule& module)
{
    return busui::RunSetupSheet<CDMX512Sheet>(module);
}

int32_t RunDmxSetupDialog(DmxModule& module, int32_t mode)
{
    // The mode goes through unchanged and decides which buttons the dialog shows.
    return busui::RunSetupWizard<CSetupWizardDlg>(module, mode);
}

void InstallDmxSetup()
{
    // The sheet comes first and the dialog second. A repeated call stores the same two pointers
    // again and changes nothing.
    DmxSetupWindows::Installed() = {&RunDmxSetupSheet, &RunDmxSetupDialog};
}

} // namespace dmxmod
