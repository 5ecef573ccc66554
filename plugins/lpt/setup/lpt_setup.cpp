// lptmod's setup sheet, its pages, the setup dialog and its format dialog.
#include "lpt_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace lpt {

namespace {

using busui::DialogText;
using busui::Named;

// Text ids for busui::WarnById. kSameMessage serves two failures in Check: two lines on one
// channel, and a DB0 whose following six numbers are not on the bus.
constexpr int kSameMessage = 72, kOnly11 = 84, kOnly12 = 87, kNullMessage = 90;
// These markers share LptLineRow::use with the Use field indices. They must stay negative, because
// use >= 0 is the test for an optional line with a check box.
constexpr int kDb0 = -2, kDb7 = -3, kFixed = -1;

// The three groups: DB0, DB7, the fixed lines, then the optional lines with their Use flags.
constexpr LptLineRow kSppLines[] = {
    {"", 0, 4023, SppDataChannel, kDb0, 0},
    {"", 0, 4024, SppDataEndChannel, kDb7, 7},
    {"/Strobe:", 2050, 2049, SppStrobeChannel, kFixed, 8},
    {"/ACK:", 2054, 2053, SppAckChannel, kFixed, 9},
    {"Busy:", 2052, 2051, SppBusyChannel, kFixed, 10},
    {"PE:", 4030, 2059, SppPaperEndChannel, UsePaperEnd, 11},
    {"/Selin:", 4035, 2064, SppSelinChannel, UseSelin, 16},
    {"/Init:", 4019, 4020, SppInitChannel, UseSppInit, 15},
    {"Select:", 4033, 2062, SppSelectChannel, UseSelect, 12},
    {"/Autofeed:", 4031, 2060, SppAutofeedChannel, UseAutofeed, 13},
    {"/Error:", 4032, 2061, SppErrorChannel, UseError, 14},
};
// Rows 0 and 1 of each table must stay DB0 and DB7, since LayOutGroups, Db0Changed and Check reach
// them by index. Table order is display order and the last column is bus order: /Datastb is listed
// before /Wait but falls back to position 10, after /Wait at 9.
constexpr LptLineRow kEppLines[] = {
    {"", 0, 4018, EppDataChannel, kDb0, 0},
    {"", 0, 4021, EppDataEndChannel, kDb7, 7},
    {"/Write:", 2016, 2007, EppWriteChannel, kFixed, 8},
    {"/Datastb:", 2020, 2019, EppDataStrobeChannel, kFixed, 10},
    {"/Wait:", 2022, 2021, EppWaitChannel, kFixed, 9},
    {"/Addstb:", 2039, 2023, EppAddrStrobeChannel, kFixed, 11},
    {"Interrupt:", 4022, 2041, EppInterruptChannel, UseInterrupt, 12},
    {"/Init:", 4036, 2065, EppInitChannel, UseEppInit, 13},
};
// The bus-order positions cover 0 and 7 to 16 once each. The gap 1 to 6 belongs to DB1..DB6, which
// have no list of their own.
constexpr LptLineRow kEcpLines[] = {
    {"", 0, 4025, EcpDataChannel, kDb0, 0},
    {"", 0, 4026, EcpDataEndChannel, kDb7, 7},
    {"Periphclk:", 2006, 2005, EcpPeriphClkChannel, kFixed, 9},
    {"Hostack:", 2011, 2010, EcpHostAckChannel, kFixed, 12},
    {"/Periphack:", 2009, 2008, EcpPeriphAckChannel, kFixed, 10},
    {"Hostclk:", 2013, 2012, EcpHostClkChannel, kFixed, 8},
    {"AckReverse:", 2015, 2014, EcpAckReverseChannel, kFixed, 11},
    {"X-Flag:", 4000, 2026, EcpXFlagChannel, UseXFlag, 13},
    {"1284 Active:", 4003, 2029, Ecp1284ActiveChannel, Use1284Active, 16},
    {"PeriphRequest:", 4001, 2027, EcpPeriphRequestChannel, UsePeriphRequest, 14},
    {"ReverseRequest:", 4002, 2028, EcpReverseRequestChannel, UseReverseRequest, 15},
};
// The index is the mode number: it must match the order of the mode list's entries and the Mode
// setting, as ShowMode, Check and Store use one value for all of them.
const std::span<const LptLineRow> kGroups[3] = {kSppLines, kEppLines, kEcpLines};

// The eleven record colours: label, button id, field.
constexpr struct {
    const char* text;
    int button;
    int field;
} kColours[11] = {
    {"Write", 4012, WriteColor},       {"Read", 4011, ReadColor},           {"ACK", 4014, AckColor},
    {"Paper End", 4016, PaperEndColor}, {"Unselect", 2032, UnselectColor}, {"Autofeed", 2035, AutofeedColor},
    {"Initial", 2037, InitialColor},   {"Interrupt", 2033, InterruptColor}, {"ECP Active", 2040, EcpActiveColor},
    {"Forward", 2043, ForwardColor},   {"Reverse", 2045, ReverseColor},
};

// The field table holds the default in a wider form; the colour buttons take 32 bits.
uint32_t DefaultOf(int field)
{
    return static_cast<uint32_t>(kFields[field].defaultValue);
}

// The texts are English, simplified Chinese and traditional Chinese, and In() picks one by the
// host language.
const DialogText kProperty{"Protocol Analyzer Property", "协议分析仪属性", "協議分析儀屬性"};
const DialogText kPins{"Pin Assignment", "引脚分配", "腳位分配"};
const DialogText kColourGroup{"Protocol Analyzer Color", "协议分析仪颜色", "協議分析儀顏色"};
const DialogText kFormatGroup{"Protocol Analyzer Format", "协议分析仪格式", "協議分析儀格式"};
const DialogText kModeLabel{"Mode:", "模式:", "模式:"};

// The channel number of a list's selection, -1 without one.
int64_t SelectedNumber(const QComboBox* list)
{
    // A "NULL" entry carries -1 as its data, so it reads the same as no selection. Callers treat
    // both as a line without a channel.
    const int i = list->currentIndex();
    return i < 0 ? -1 : list->itemData(i).toLongLong();
}

} // namespace

std::string LptHelpPath(const LptModule& m, bool dialog)
{
    // The address of a function in this library lets the help path be built from lptmod's own
    // folder rather than the host program's.
    const void* address = reinterpret_cast<const void*>(&RunLptSetupSheet);
    const int language = busui::HostLanguage(m);
    return dialog ? busui::ModuleHelpTopicPath(address, language, "LPTModuleEx.chm", "/Seting/SpecBus.htm")
                  : busui::ModuleHelpPath(address, language, "LPTModule.chm");
}

// ---------------------------------------------------------------- line controls

LptLineControls::LptLineControls(QWidget* parent, LptModule& module, bool dialog)
    : m_module(module), m_parent(parent), m_dialog(dialog)
{
    // The entries are added before the signal is connected. Adding to an empty list selects its
    // first entry, which would otherwise run ModeChanged and mark the mode as changed before the
    // user did anything.
    mode = Named(new QComboBox(parent), kModeList);
    mode->addItems({QStringLiteral("SPP(PS/2)"), QStringLiteral("EPP"), QStringLiteral("ECP")});
    QObject::connect(mode, &QComboBox::currentIndexChanged, parent, [this] { ModeChanged(); });
    for (int g = 0; g < 3; ++g) {
        groupBoxes[g] = new QWidget(parent);
        for (const LptLineRow& s : kGroups[g]) {
            // The row pointer stays valid because the tables have static storage.
            Line line{&s, Named(new busui::CXTipComboBox(groupBoxes[g]), s.listId), nullptr, nullptr};
            if (s.use >= 0) {
                line.use = Named(new QCheckBox(QString::fromLatin1(s.text), groupBoxes[g]), s.labelId);
                QCheckBox* box = line.use;
                QComboBox* list = line.list;
                // The clicked signal comes from the user, not from setChecked, so Fill and
                // SppDefaults must set the list's enabled state themselves. The pointers are
                // captured by value because line is a local that is copied into the group.
                QObject::connect(box, &QCheckBox::clicked, parent, [box, list] { list->setEnabled(box->isChecked()); });
            } else if (s.use == kFixed) {
                line.label = Named(new QLabel(QString::fromLatin1(s.text), groupBoxes[g]), s.labelId);
            }
            // DB7 is shown but cannot be chosen by hand: Db0Changed derives it from DB0.
            if (s.use == kDb7)
                line.list->setEnabled(false);
            // Only the DB0 lists react to a change of selection, so setting DB7 from Db0Changed
            // starts no further round.
            if (s.use == kDb0)
                QObject::connect(line.list, &QComboBox::currentIndexChanged, parent, [this, g] { Db0Changed(g); });
            groups[g].push_back(line);
        }
    }
}

void LptLineControls::LayOutGroups(QGridLayout* pins)
{
    // Each group's first grid row holds DB0 and DB7, and the remaining lines follow below it in
    // pairs.
    for (int k = 0; k < 3; ++k) {
        auto* grid = new QGridLayout(groupBoxes[k]);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(2);
        grid->addWidget(new QLabel(QStringLiteral("DB0->DB7:"), groupBoxes[k]), 0, 0);
        grid->addWidget(groups[k][0].list, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("->"), groupBoxes[k]), 0, 2, Qt::AlignHCenter);
        grid->addWidget(groups[k][1].list, 0, 3);
        int i = 0;
        for (size_t n = 2; n < groups[k].size(); ++n, ++i) {
            const Line& line = groups[k][n];
            // Two lines share a grid row, each taking a column for its text and one for its list.
            // The fourth line, i = 3, lands in row 2 with its text in column 2 and its list in
            // column 3.
            const int row = 1 + i / 2, col = (i % 2) * 2;
            // Past DB0 and DB7 each line has either a check box or a label, never both, so label
            // is set whenever use is null.
            grid->addWidget(line.use ? static_cast<QWidget*>(line.use) : line.label, row, col);
            grid->addWidget(line.list, row, col + 1);
        }
        // The groups lie on top of each other; the mode shows one.
        pins->addWidget(groupBoxes[k], 0, 0);
    }
}

QComboBox* LptLineControls::List(int group, int field) const
{
    for (const Line& l : groups[group])
        if (l.row->field == field)
            return l.list;
    return nullptr;
}

void LptLineControls::Fill(int group)
{
    const CBPOParamters* record = m_module.Record();
    // Without a record the count is 0, so no fallback position fits and the second loop ends in
    // its "NULL" or empty branch.
    const int count = record ? record->GetChannelCount() : 0;
    bool fallback = false;
    for (Line& l : groups[group]) {
        // Signals stay blocked until the second loop is done with this list. Otherwise filling or
        // selecting DB0 would run Db0Changed and move DB7 while the group is half loaded.
        l.list->blockSignals(true);
        busui::FillChannelList(l.list, record);
        // The page falls back for SPP only when an optional line is off the
        // bus; the dialog, and the page's other modes, for any line.
        const bool counts = m_dialog || group != 0 || l.row->use >= 0;
        // The decision is for the whole group: one counted line off the bus sends every line to
        // its bus-order position. That is why the lists are filled in a loop of their own before
        // any selection is made.
        if (counts && busui::FindChannel(l.list, m_module.Setting(l.row->field)) < 0)
            fallback = true;
    }
    for (Line& l : groups[group]) {
        if (!fallback) {
            // A line that did not count, such as a fixed SPP line on the page, may still be
            // missing here; a negative index then leaves its list without a selection.
            l.list->setCurrentIndex(busui::FindChannel(l.list, m_module.Setting(l.row->field)));
        } else if (l.row->position < count) {
            // With 12 channels, PE at position 11 still fits, while /Error at 14 goes to a "NULL"
            // entry on the page and to no selection in the dialog.
            l.list->setCurrentIndex(l.row->position);
        } else if (!m_dialog && l.row->use >= 0) {
            // The -1 is what SelectedNumber returns for this entry, and Check on the page refuses
            // it when the line is checked.
            l.list->addItem(QStringLiteral("NULL"), QVariant::fromValue<qlonglong>(-1));
            l.list->setCurrentIndex(l.list->count() - 1);
        } else {
            l.list->setCurrentIndex(-1);
        }
        if (l.use) {
            // setChecked does not emit clicked, so the list's state is set explicitly on the next
            // line.
            l.use->setChecked(m_module.Setting(l.row->use) != 0);
            l.list->setEnabled(l.use->isChecked());
        }
        l.list->blockSignals(false);
    }
}

void LptLineControls::Load()
{
    const int stored = static_cast<int>(m_module.Setting(Mode));
    // A stored mode outside 0..2 is shown as SPP; 3 and -1 both become 0.
    const int shown = stored >= 0 && stored < 3 ? stored : 0;
    ShowMode(shown);
    // Loading is not a user's choice: with signals on, ModeChanged would record a change and could
    // show a warning.
    mode->blockSignals(true);
    mode->setCurrentIndex(shown);
    mode->blockSignals(false);
    // The hidden groups are filled as well, so a later switch of mode only has to show another
    // group.
    for (int g = 0; g < 3; ++g)
        Fill(g);
}

void LptLineControls::ShowGroup(int group, bool on)
{
    groupBoxes[group]->setVisible(on);
}

void LptLineControls::ShowMode(int m)
{
    // Any value other than 0, 1 or 2 hides all three groups.
    ShowSppControls(m == 0);
    ShowEppControls(m == 1);
    ShowEcpControls(m == 2);
}

int LptLineControls::SelectedMode() const
{
    const int i = mode->currentIndex();
    // Having no selection counts as SPP, which keeps the result a valid index into groups for
    // Check and Store.
    return i >= 0 && i < 3 ? i : 0;
}

void LptLineControls::ModeChanged()
{
    // The flag is set before the channel-count tests, so a choice that is turned back to SPP
    // counts as a change too. Nothing resets it while the controls exist.
    m_modeChanged = true;
    // Without a record the count is 0 and neither restriction applies.
    const int n = m_module.Record() ? m_module.Record()->GetChannelCount() : 0;
    const int chosen = mode->currentIndex();
    // Blocking the signals keeps the return to SPP from calling ModeChanged again.
    auto backToSpp = [this] {
        mode->blockSignals(true);
        mode->setCurrentIndex(0);
        mode->blockSignals(false);
        ShowMode(0);
    };
    // The limits apply to exact channel counts: 11 allows SPP alone, 12 allows SPP and EPP, and
    // any other count allows all three modes. With 12 channels, choosing EPP (1) falls through to
    // ShowMode.
    if (n == 11 && chosen != 0) {
        busui::WarnById(m_parent, m_module, kOnly11);
        backToSpp();
    } else if (n == 12 && chosen == 2) {
        backToSpp();
        busui::WarnById(m_parent, m_module, kOnly12);
    } else {
        ShowMode(chosen);
    }
}

void LptLineControls::Db0Changed(int group)
{
    QComboBox* db0 = groups[group][0].list;
    QComboBox* db7 = groups[group][1].list;
    const int count = db0->count();
    // DB7 is the channel numbered DB0 + 7 where the bus has it, else the
    // entry seven places on; off the bus DB0 goes back to the first entry.
    auto endOf = [&](int at) {
        // No DB0 selection gives no end, which leads to the reset to the first entry below.
        if (at < 0)
            return -1;
        // Channel numbers come first because they need not equal list positions: a DB0 on channel
        // 3 looks for channel 10 wherever that stands in the list.
        const int byNumber = busui::FindChannel(db7, db0->itemData(at).toLongLong() + 7);
        if (byNumber >= 0)
            return byNumber;
        // This step by position works because both lists were filled from the same record. With 12
        // entries, DB0 at 2 gives 9, while DB0 at 6 would need 13 and gives -1.
        return at + 7 < count ? at + 7 : -1;
    };
    int end = endOf(db0->currentIndex());
    // An empty list skips the reset, and DB7 is then left without a selection.
    if (end < 0 && count > 0) {
        // The change is made with signals blocked because this method is itself the handler for
        // it.
        db0->blockSignals(true);
        db0->setCurrentIndex(0);
        db0->blockSignals(false);
        end = endOf(0);
        // On a bus with fewer than eight entries DB7 takes the last one: five entries give min(7,
        // 4) = 4.
        if (end < 0)
            end = std::min(7, count - 1);
    }
    db7->setCurrentIndex(end);
}

bool LptLineControls::Check(QWidget* parent) const
{
    // Only the selected mode is checked, matching Store, which writes only that mode's lines.
    const std::vector<Line>& lines = groups[SelectedMode()];
    if (!m_dialog)
        for (const Line& l : lines)
            if (l.use && l.use->isChecked() && SelectedNumber(l.list) == -1) {
                busui::WarnById(parent, m_module, kNullMessage);
                return false;
            }
    // The decoder binds DB1..DB6 to the channels numbered DB0 + 1 .. DB0 + 6:
    // those numbers must be on the bus and differ from every other line.
    std::vector<int64_t> numbers;
    const int64_t db0 = SelectedNumber(lines[0].list);
    // For DB0 on channel 4 this looks up 5 to 10 and records 4 to 10. DB7 is not part of this
    // loop; it joins from its own list below.
    if (db0 != -1)
        for (int k = 0; k < 7; ++k) {
            // DB0 itself needs no lookup, as its number was just read from a selected entry.
            if (k > 0 && busui::FindChannel(lines[0].list, db0 + k) < 0) {
                busui::WarnById(parent, m_module, kSameMessage);
                return false;
            }
            numbers.push_back(db0 + k);
        }
    // Starts at DB7, since DB0 has been recorded above. Lines that are switched off are left out,
    // so they may name a channel that is in use elsewhere.
    for (size_t n = 1; n < lines.size(); ++n) {
        const Line& l = lines[n];
        if (!l.use || l.use->isChecked())
            numbers.push_back(SelectedNumber(l.list));
    }
    std::set<int64_t> seen;
    // insert reports false for a number already seen. With DB0 on 0 and DB7 on 7, a /Strobe on 5
    // meets DB5's number and fails. The value -1 is skipped, so several lines without a channel do
    // not count as coinciding.
    for (int64_t v : numbers)
        if (v != -1 && !seen.insert(v).second) {
            busui::WarnById(parent, m_module, kSameMessage);
            return false;
        }
    return true;
}

void LptLineControls::Store()
{
    // The other two modes keep their stored lines. Press calls Check first, because nothing is
    // validated here.
    const int chosen = SelectedMode();
    m_module.SetSetting(Mode, chosen);
    for (const Line& l : groups[chosen]) {
        const bool used = !l.use || l.use->isChecked();
        // Switching an optional line off replaces its stored channel with -1, so the earlier
        // channel is not remembered.
        m_module.SetSetting(l.row->field, used ? SelectedNumber(l.list) : -1);
        if (l.use)
            m_module.SetSetting(l.row->use, used ? 1 : 0);
    }
}

void LptLineControls::SppDefaults()
{
    // Returning to SPP through the defaults bypasses ModeChanged, so it does not set the changed
    // flag. The EPP and ECP lists are left as they are.
    mode->blockSignals(true);
    mode->setCurrentIndex(0);
    mode->blockSignals(false);
    ShowMode(0);
    for (Line& l : groups[0]) {
        // DB7 has its own default position, 7, so Db0Changed is not needed to derive it and must
        // not interfere.
        l.list->blockSignals(true);
        l.list->setCurrentIndex(std::min(l.row->position, l.list->count()));
        l.list->blockSignals(false);
        if (l.use) {
            // The list is disabled by hand because setChecked does not trigger the clicked
            // handler.
            l.use->setChecked(false);
            l.list->setEnabled(false);
        }
    }
}

// ---------------------------------------------------------------- Configuration page

CSetupPage::CSetupPage(LptModule& module, const QString& caption)
    : CCheckedPage(caption), m_module(module), m_lines(this, module, false)
{
    const int language = busui::HostLanguage(module);
    auto* g = new QVBoxLayout(this);
    auto* property = Named(new QGroupBox(kProperty.In(language), this), 2024);
    auto* pins = Named(new QGroupBox(kPins.In(language), this), 4057);
    auto* colours = Named(new QGroupBox(kColourGroup.In(language), this), 2025);
    auto* modeRow = new QGridLayout(property);
    modeRow->addWidget(Named(new QLabel(kModeLabel.In(language), property), 4007), 0, 0);
    // The line controls were created as children of the page; adding them to a layout moves them
    // into the box that owns that layout.
    modeRow->addWidget(m_lines.mode, 0, 1);
    // The empty third column takes the spare width, so the label and list stay together at the
    // left.
    modeRow->setColumnStretch(2, 1);
    m_lines.LayOutGroups(new QGridLayout(pins));
    auto* cg = new QGridLayout(colours);
    for (int i = 0; i < 11; ++i) {
        // Six colours fit in a band of two grid rows, captions above buttons. Colour 7 has its
        // caption in row 2, column 1 and its button in row 3.
        const int row = (i / 6) * 2, col = i % 6;
        cg->addWidget(new QLabel(QString::fromLatin1(kColours[i].text), colours), row, col, Qt::AlignHCenter);
        m_colours[i] = Named(new busui::CColorButton(colours), kColours[i].button);
        cg->addWidget(m_colours[i], row + 1, col);
    }
    g->addWidget(property);
    g->addWidget(pins, 1);
    g->addWidget(colours);
}

void CSetupPage::OnInitPage()
{
    // Everything shown is read from the module's settings; m_colours and kColours share one index
    // here, in OnStore and in OnDefaults.
    m_lines.Load();
    for (int i = 0; i < 11; ++i)
        m_colours[i]->SetColor(static_cast<uint32_t>(m_module.Setting(kColours[i].field)));
}

void CSetupPage::OnStore()
{
    // The lines are written for the selected mode alone, the eleven colours whatever the mode.
    m_lines.Store();
    for (int i = 0; i < 11; ++i)
        m_module.SetSetting(kColours[i].field, m_colours[i]->GetColor());
}

void CSetupPage::OnDefaults()
{
    // Defaults change the controls only; the settings keep their values until OnStore runs.
    m_lines.SppDefaults();
    for (int i = 0; i < 11; ++i) {
        m_colours[i]->SetColor(DefaultOf(kColours[i].field));
        m_colours[i]->Redraw();
    }
}

// ---------------------------------------------------------------- Packet and Data Format pages

namespace {
// The entries of the module's packet-list settings (the twelfth, Describe, has no row).
constexpr busui::PacketRow kPacketRows[11] = {
    {0, "Write", 4018, 4012, 0x005949E6},      {1, "Read", 4019, 4011, 0x00FD7D50},
    {2, "ACK", 4020, 4014, 0x008000FF},        {3, "Paper End", 4021, 4016, 0x000000CC},
    {4, "Unselect", 4033, 2032, 0x00EE687B},   {5, "Autofeed", 4031, 2035, 0x0002ADED},
    {6, "Initial", 4024, 2037, 0x00B074D9},    {7, "Interrupt", 4022, 2033, 0x00FF3366},
    {8, "ECP Active", 4026, 2040, 0x00B8B747}, {9, "Forward", 4027, 2043, 0x0033CC33},
    {10, "Reverse", 4028, 2045, 0x0035AC91},
};
constexpr busui::FormatRow kFormatRows[5] = {{"Write:", 2016, {10003, 10004, 10005, 10006}},
                                             {"Read:", 4010, {10007, 10008, 10009, 10010}},
                                             {"ECP Active:", 2038, {10011, 10012, 10013, 10014}},
                                             {"Forward:", 1016, {10015, 10016, 10017, 10018}},
                                             {"Reverse:", 2044, {10019, 10020, 10021, 10022}}};
// Same order as kFormatRows: Write, Read, ECP Active, Forward, Reverse. The page receives both
// lists, so a row added to one needs its field at the same place in the other.
constexpr int kRadixFields[5] = {WriteRadix, ReadRadix, EcpActiveRadix, ForwardRadix, ReverseRadix};
} // namespace

// The page adds no behaviour of its own: the base class works on the module's list page with the
// rows given here.
CPackPage::CPackPage(LptModule& module, const QString& caption)
    : CPacketListPage(caption, module.ListPage(), kPacketRows, 2)
{
}

// The binding ties the base class's format choices to the module's RadixActive setting and the
// five radix fields.
CLPTRuleCustizePage::CLPTRuleCustizePage(LptModule& m, const QString& caption)
    : CGroupFormatPage(caption, 10002, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kRadixFields))
{
}

// ---------------------------------------------------------------- the sheet

namespace {
// The order is that of the AddPage calls in CLPTSheet, which take these captions by index.
const DialogText kPageCaptions[3] = {
    {"Configuration", "配置", "配置"}, {"Packet", "数据包", "封包"}, {"Data Format", "数据格式", "資料格式"}};
constexpr int kSheetCaption = 47, kOkText = 26, kCancelText = 29, kHelpText = 32, kDefaultText = 17;
} // namespace

CLPTSheet::CLPTSheet(LptModule& m, QWidget* parent) : CCheckedSetupSheet(busui::ModuleText(m, kSheetCaption), parent)
{
    const int language = busui::HostLanguage(m);
    AddPage(new CSetupPage(m, kPageCaptions[0].In(language)));
    AddPage(new CPackPage(m, kPageCaptions[1].In(language)));
    AddPage(new CLPTRuleCustizePage(m, kPageCaptions[2].In(language)));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, kOkText), busui::ModuleText(m, kCancelText), busui::ModuleText(m, kHelpText),
                   busui::ModuleText(m, kDefaultText));
    // The handler keeps a reference to the module, so the module must outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), LptHelpPath(m, false)); });
}

// ---------------------------------------------------------------- format dialog

namespace {
// The last value marks the rows with a number base. Rows 0, 1, 5, 9 and 10 have it, and
// kFormatBases must name exactly these.
constexpr busui::ColourRow kFormatDialogRows[11] = {
    {"Write", 4012, 4044, true},      {"Read", 4011, 4046, true},       {"ACK", 4014, 4047, false},
    {"Paper End", 4016, 4048, false}, {"Unselect", 2032, 4049, false},  {"Reverse", 2045, 4050, true},
    {"Autofeed", 2035, 4051, false},  {"Initial", 2037, 4052, false},   {"Interrupt", 2033, 4053, false},
    {"ECP Active", 2040, 4054, true}, {"Forward", 2043, 4055, true},
};
// Indexed by the dialog's row, not by kColours: Reverse stands at 5 here but last on the
// Configuration page.
constexpr int kFormatColourFields[11] = {WriteColor,    ReadColor,    AckColor,       PaperEndColor,
                                         UnselectColor, ReverseColor, AutofeedColor,  InitialColor,
                                         InterruptColor, EcpActiveColor, ForwardColor};
// Links a dialog row to its base setting. These Ex fields are separate from those of the sheet's
// Data Format page, so the two windows keep their bases apart.
constexpr struct {
    int row;
    int field;
} kFormatBases[5] = {{0, WriteRadixEx}, {1, ReadRadixEx}, {5, ReverseRadixEx}, {9, EcpActiveRadixEx},
                     {10, ForwardRadixEx}};
} // namespace

CWizardFormatDlg::CWizardFormatDlg(LptModule& m, QWidget* parent)
    : CColourBaseDialog(kFormatGroup.In(busui::HostLanguage(m)), kFormatDialogRows, busui::HostLanguage(m), 1, 2, 4045,
                        parent, 2),
      m_module(m)
{
    Button(1)->setDefault(true);
    for (int i = 0; i < 11; ++i)
        Colour(i)->SetColor(static_cast<uint32_t>(m.Setting(kFormatColourFields[i])));
    for (const auto& b : kFormatBases) {
        const int64_t v = m.Setting(b.field);
        // A stored base outside 0..kBaseDefault is shown as kBaseDefault, so an odd setting never
        // becomes a list index.
        Base(b.row)->setCurrentIndex(v >= 0 && v <= busui::kBaseDefault ? static_cast<int>(v) : busui::kBaseDefault);
    }
}

void CWizardFormatDlg::OnOk()
{
    // A base list without a selection has index -1 and is stored as 0.
    for (const auto& b : kFormatBases)
        m_module.SetSetting(b.field, std::max(Base(b.row)->currentIndex(), 0));
    // The values reach the module as this dialog closes, without waiting for the setup dialog's
    // own OK or Next.
    for (int i = 0; i < 11; ++i)
        m_module.SetSetting(kFormatColourFields[i], Colour(i)->GetColor());
    accept();
}

void CWizardFormatDlg::OnDefault()
{
    // Only the controls change; the module's settings stay as they are until OnOk.
    for (int i = 0; i < 11; ++i) {
        Colour(i)->SetColor(DefaultOf(kFormatColourFields[i]));
        Colour(i)->Redraw();
    }
    for (const auto& b : kFormatBases)
        Base(b.row)->setCurrentIndex(busui::kBaseDefault);
}

// ---------------------------------------------------------------- setup dialog

namespace {
constexpr int kOk = 4029, kDefault = 4034, kBack = 4037, kNext = 4038, kCancel = 4039;

QImage LptBanner()
{
    return busui::BannerImage(590, 52, QStringLiteral("LPT"));
}
} // namespace

CSetupWizardDlg::CSetupWizardDlg(LptModule& m, QWidget* parent)
    : CWizardDialog(parent), m_module(m), m_lines(this, m, true)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(DialogText{"PROTOCOL ANALYZER LPT", "协议分析仪 LPT", "協議分析儀 LPT"}.In(language));
    // The fixed size is what allows the banner, body and buttons to be placed by absolute
    // coordinates: the body ends at 374 and the buttons begin at 380.
    setFixedSize(600, 415);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), LptHelpPath(m_module, true)); });
    auto* banner = Named(new busui::CBitmapStatic(this), 4010);
    banner->setGeometry(5, 2, 590, 52);
    banner->SetBitmap(LptBanner(), 0xFFFFFF, 1.0, 1.0);

    auto* body = new QWidget(this);
    body->setGeometry(0, 56, 600, 318);
    auto* g = new QGridLayout(body);
    auto* property = new QGroupBox(kProperty.In(language), body);
    auto* format = new QGroupBox(kFormatGroup.In(language), body);
    auto* pins = new QGroupBox(kPins.In(language), body);
    auto* pg = new QGridLayout(property);
    pg->addWidget(Named(new QLabel(kModeLabel.In(language), property), 4007), 0, 0);
    pg->addWidget(m_lines.mode, 0, 1);
    QPushButton* settings =
        busui::DialogButton(format, DialogText{"Settings..", "设置..", "設定.."}.In(language), 4056);
    (new QVBoxLayout(format))->addWidget(settings);
    m_lines.LayOutGroups(new QGridLayout(pins));
    g->addWidget(property, 0, 0);
    g->addWidget(format, 0, 1);
    g->addWidget(pins, 1, 0, 1, 2);
    // The pin group takes the spare height.
    g->setRowStretch(1, 1);

    const struct {
        int id;
        DialogText text;
        int x;
    } buttons[] = {{kDefault, {"Default", "默认", "預設"}, 175}, {kBack, {"Back", "上一步", "上一步"}, 255},
                   {kNext, {"Next", "下一步", "下一步"}, 335},       {kCancel, {"Cancel", "取消", "取消"}, 415},
                   {kOk, {"OK", "确定", "確定"}, 500}};
    for (const auto& b : buttons)
        busui::DialogButton(this, b.text.In(language), b.id)->setGeometry(b.x, 380, 75, 24);
    Button(kOk)->setDefault(true);
    // A nonzero argument makes this a single dialog with OK, Cancel and Default, moved into places
    // that Back and Next leave free. With zero it is a wizard step: Default, Back, Next and Cancel
    // keep their places and OK is hidden.
    if (m.Setting(WizardArgument) != 0) {
        const struct {
            int id, x;
        } moved[] = {{kOk, 335}, {kCancel, 415}, {kDefault, 500}};
        for (const auto& b : moved)
            Button(b.id)->move(b.x, 380);
        Button(kBack)->hide();
        Button(kNext)->hide();
    } else {
        Button(kOk)->hide();
    }
    // OK and Next are the same action, so the caller gets the Next result from either.
    connect(Button(kOk), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { OnNext(); });
    connect(Button(kBack), &QPushButton::clicked, this, [this] { OnBack(); });
    // Cancel skips Press, so the lines are neither checked nor stored.
    connect(Button(kCancel), &QPushButton::clicked, this, [this] { reject(); });
    connect(Button(kDefault), &QPushButton::clicked, this, [this] { SetDefaults(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnFormatSettings(); });
    m_lines.Load();
}

void CSetupWizardDlg::Press(int code)
{
    // Back comes through here as well as Next and OK, so lines that fail the check keep the dialog
    // open in either direction, with nothing written.
    if (!m_lines.Check(this))
        return;
    m_lines.Store();
    Finish(code);
}

void CSetupWizardDlg::OnFormatSettings()
{
    CWizardFormatDlg dialog(m_module, this);
    // runFormat is handed over so that a test can stand in for the modal run.
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunLptSetupSheet(LptModule& module)
{
    return busui::RunSetupSheet<CLPTSheet>(module);
}

int32_t RunLptSetupDialog(LptModule& module, int32_t)
{
    // Qt cannot create widgets without a QApplication, so this test must come before the dialog is
    // constructed.
    if (!busui::HaveWidgetApplication())
        return busui::kResultCancel;
    CSetupWizardDlg dialog(module, QApplication::activeWindow());
    dialog.exec();
    // The flag is passed on after a Cancel too. It tells that the mode list was used, not that a
    // new mode was stored.
    module.SetModeChanged(dialog.Lines().ModeWasChanged());
    return dialog.Result();
}

void InstallLptSetup()
{
    // Both entry points are assigned together, in the order sheet, then dialog.
    LptSetupWindows::Installed() = {&RunLptSetupSheet, &RunLptSetupDialog};
}

} // namespace lpt
