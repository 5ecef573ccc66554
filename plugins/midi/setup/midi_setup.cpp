// midimod's setup sheet, its pages, the colour dialog, the setup dialog and the format dialog.
#include "midi_setup.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace midimod {

namespace {

using busui::Named;

// The MidiColors entries' names, in block order.
const char* const kColourNames[kColourCount] = {
    "Channel",     "Note Off",         "Poly Pressure", "Program Change", "Pitch Bend",      "All notes off",
    "Omni on",     "Poly",             "Song Select",   "End of Exclusive", "Start",         "Stop",
    "System Reset", "Reserved",        "Data",          "Note On",        "Control Change",  "Channel Pressure",
    "Local control", "Omni off",       "Mono",          "Song Position Pointer", "Tune Request", "MIDI Clock",
    "Continue",    "Active Sensing",   "System Exclusive",
};
// The list index is what SamplePoint stores: 0 is 50%, 4 is 90%. Reordering the texts would change
// the meaning of settings already stored.
const char* const kSampleTexts[] = {"50%", "60%", "70%", "80%", "90%"};
// Must stay the index of "60%" above; the Default handlers of the set page and the setup dialog
// select it.
constexpr int kSample60 = 1;
// The colour buttons of the colour and format dialogs: 200 + entry; the format lists 240 + entry.
constexpr int kColourButtonId = 200, kBaseListId = 240;

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// The colours lie in consecutive settings from ColourFirst on, in the order that kColourNames and
// kDefaultColours also follow. One entry number therefore serves all three.
uint32_t StoredColour(const MidiModule& m, int entry)
{
    return static_cast<uint32_t>(m.Setting(ColourFirst + entry));
}

void FillSampleList(QComboBox* list)
{
    for (const char* t : kSampleTexts)
        list->addItem(QString::fromLatin1(t));
}

} // namespace

std::string MidiHelpPath(const MidiModule& m, bool dialog)
{
    // RunMidiSetupSheet is not called here; it only supplies an address inside this module. The
    // setup dialog has a help file of its own, apart from the sheet's.
    return busui::ModuleHelpPath(reinterpret_cast<const void*>(&RunMidiSetupSheet), busui::HostLanguage(m),
                                 dialog ? "MIDIModuleEx.chm" : "MIDIModule.chm");
}

// ---------------------------------------------------------------- colour dialog

namespace {
// The groups together must name each of the 27 entries exactly once. OnOk and OnDefault go through
// all of m_colour, so an entry missing here would have no button to dereference.
const struct {
    const char* title;
    std::initializer_list<int> entries;
} kColourGroups[] = {
    {"Voice messages Color", {cNoteOff, cNoteOn, cPolyPressure, cControlChange, cProgramChange, cChannelPressure,
                              cPitchBend}},
    {"Mode messages Color", {cLocalControl, cAllNotesOff, cOmniOff, cOmniOn, cMono, cPoly}},
    {"System Exclusive Color", {cSystemExclusive, cEndOfExclusive}},
    {"Real time messages Color", {cMidiClock, cStart, cContinue, cStop, cActiveSensing, cSystemReset}},
    {"Manufacturers messages Color", {cReserved}},
    {"Other", {cChannel, cData, cSongPositionPointer, cSongSelect, cTuneRequest}},
};
} // namespace

CMidiColorDlg::CMidiColorDlg(MidiModule& m, QWidget* parent) : QDialog(parent), m_module(m)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::DialogText{"Protocol Analyzer Color"}.In(language));
    auto* g = new QGridLayout(this);
    int group = 0;
    for (const auto& grp : kColourGroups) {
        auto* box = new QGroupBox(QString::fromLatin1(grp.title), this);
        auto* bg = new QGridLayout(box);
        int line = 0;
        for (int entry : grp.entries) {
            bg->addWidget(Label(box, kColourNames[entry]), line, 0);
            // Buttons are kept by entry number, not by place in the dialog, so OnOk can store them
            // in block order however the groups are arranged.
            m_colour[entry] = Named(new busui::CColorButton(box), kColourButtonId + entry);
            m_colour[entry]->SetColor(StoredColour(m, entry));
            bg->addWidget(m_colour[entry], line++, 1);
        }
        // The empty row below the last entry takes the spare height, so a short group keeps its
        // rows at the top.
        bg->setRowStretch(line, 1);
        // Three groups to a row: group 4 lands in row 1, column 1. The six groups fill rows 0 and
        // 1, and the buttons take row 2, so a seventh group would need that row moved.
        g->addWidget(box, group / 3, group % 3);
        ++group;
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    const struct {
        int id;
        const char* text;
    } buttons[] = {{176, "OK"}, {175, "Cancel"}, {172, "Default"}};
    for (const auto& b : buttons)
        row->addWidget(busui::DialogButton(this, QString::fromLatin1(b.text), b.id));
    g->addLayout(row, 2, 0, 1, 3);
    connect(Button(176), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Button(175), &QPushButton::clicked, this, &QDialog::reject);
    connect(Button(172), &QPushButton::clicked, this, [this] { OnDefault(); });
}

QPushButton* CMidiColorDlg::Button(int id) const
{
    // Buttons are found by object name, the decimal form of their id; an id that no child carries
    // gives null.
    return findChild<QPushButton*>(QString::number(id));
}

void CMidiColorDlg::OnOk()
{
    // This is the only place where the dialog writes settings, so Cancel leaves the stored colours
    // as they were.
    for (int e = 0; e < kColourCount; ++e)
        m_module.SetSetting(ColourFirst + e, m_colour[e]->GetColor());
    accept();
}

void CMidiColorDlg::OnDefault()
{
    // Changes the buttons alone; the defaults reach the settings only when OK follows.
    for (int e = 0; e < kColourCount; ++e)
        m_colour[e]->SetColor(kDefaultColours[e]);
}

// ---------------------------------------------------------------- set page

namespace {
// The set page's colour buttons.
constexpr int kPageColours[9] = {cNoteOff, cPolyPressure, cProgramChange, cPitchBend, cData,
                                 cNoteOn,  cControlChange, cChannelPressure, cChannel};
// These ids count places on the page, not entries: cNoteOn is in place 5 and gets 125.
constexpr int kPageColourId = 120;
} // namespace

// Only builds the widgets. The stored values are put into them by OnInitPage.
CMIDISetPage::CMIDISetPage(MidiModule& module, const QString& caption) : CSetupPage(caption), m_module(module)
{
    m_channel = Named(new busui::CXTipComboBox(this), 105);
    m_sample = Named(new QComboBox(this), 116);
    FillSampleList(m_sample);
    auto* g = new QGridLayout(this);
    g->addWidget(Label(this, "Channel:"), 0, 0);
    g->addWidget(m_channel, 0, 1);
    g->addWidget(Label(this, "Sampling Position:"), 1, 0);
    g->addWidget(m_sample, 1, 1);
    for (int i = 0; i < 9; ++i) {
        m_colour[i] = Named(new busui::CColorButton(this), kPageColourId + i);
        // Places 0 to 4 fill the left pair of columns and 5 to 8 the right pair. Place 6 gives row
        // 2 + 1 = 3, with its label in column 2 and its button in column 3.
        g->addWidget(Label(this, kColourNames[kPageColours[i]]), 2 + i % 5, 2 * (i / 5));
        g->addWidget(m_colour[i], 2 + i % 5, 2 * (i / 5) + 1);
    }
    QPushButton* more = busui::DialogButton(this, QStringLiteral("More..."), 131);
    g->addWidget(more, 7, 3);
    g->setRowStretch(8, 1);
    connect(more, &QPushButton::clicked, this, [this] { OnMore(); });
}

void CMIDISetPage::LoadColours()
{
    for (int i = 0; i < 9; ++i)
        m_colour[i]->SetColor(StoredColour(m_module, kPageColours[i]));
}

void CMIDISetPage::OnInitPage()
{
    busui::FillChannelList(m_channel, m_module.Record(), m_module.Setting(MidiChannel));
    busui::SelectIndex(m_sample, m_module.Setting(SamplePoint));
    LoadColours();
}

bool CMIDISetPage::OnApply()
{
    m_module.SetSetting(MidiChannel, busui::SelectedChannel(m_channel, m_module.Setting(MidiChannel)));
    // A list without a selection reports -1, which is stored as 0, the 50% entry.
    m_module.SetSetting(SamplePoint, std::max(m_sample->currentIndex(), 0));
    for (int i = 0; i < 9; ++i)
        m_module.SetSetting(ColourFirst + kPageColours[i], m_colour[i]->GetColor());
    return true;
}

void CMIDISetPage::OnDefaults()
{
    m_sample->setCurrentIndex(kSample60);
    // An empty channel list has no index 0, so the selection is cleared instead.
    m_channel->setCurrentIndex(m_channel->count() ? 0 : -1);
    for (int i = 0; i < 9; ++i)
        m_colour[i]->SetColor(kDefaultColours[kPageColours[i]]);
}

void CMIDISetPage::OnMore()
{
    // The page's colours are stored first, so the dialog shows them; they stay whatever ends the sheet.
    for (int i = 0; i < 9; ++i)
        m_module.SetSetting(ColourFirst + kPageColours[i], m_colour[i]->GetColor());
    CMidiColorDlg dialog(m_module, this);
    // When runColours is set it is handed the dialog in place of the modal exec, so a caller can
    // drive the dialog itself.
    if (runColours)
        runColours(dialog);
    else
        dialog.exec();
    // OK in the dialog may have changed the nine colours shown here. Without reloading them, the
    // next OnApply would write the page's old colours over the new ones.
    LoadColours();
}

// ---------------------------------------------------------------- packet page

namespace {
// Entries 0..26 are the MidiColors items, 27 Describe (Error keeps its values).
constexpr int kPacketEntries = kColourCount + 1, kRowsPerColumn = 14;
// The array is wrapped in a struct because a function cannot return a plain array by value.
struct PacketRows {
    busui::PacketRow r[kPacketEntries];
};
PacketRows MakePacketRows()
{
    PacketRows rows{};
    for (int e = 0; e < kColourCount; ++e)
        rows.r[e] = {e, kColourNames[e], 300 + e, 400 + e, kDefaultColours[e]};
    // Describe follows the 27 colours as entry 27, with ids 327 and 427. It has no place in
    // kDefaultColours, so its default colour is given here.
    rows.r[kColourCount] = {kColourCount, "Describe", 300 + kColourCount, 400 + kColourCount, 0xFF0505};
    return rows;
}
const PacketRows kPacketRows = MakePacketRows();
constexpr int kViewTop = 50, kViewBottom = 53;
} // namespace

CMIDIPacketPage::CMIDIPacketPage(MidiModule& module, const QString& caption)
    : CPacketListPage(caption, module.ListPage(), kPacketRows.r, 2), m_view(new QWidget(this)),
      m_bar(new QScrollBar(Qt::Vertical, this))
{
    // The rows become the scrolling child between 50 below the top and 53 above the bottom.
    layout()->removeWidget(Rows());
    Rows()->setParent(m_view);
    Named(Rows(), 275);
    // Once out of the layout the rows are no longer sized by it, so they get their size here and
    // again in resizeEvent.
    Rows()->resize(Rows()->sizeHint());
    // Qt hides a widget when its parent changes, so the rows must be shown again.
    Rows()->show();
    m_bar->setRange(0, MaxOffset());
    // The bar's value is used directly as a pixel offset, so a single step moves the rows by one
    // pixel.
    m_bar->setSingleStep(1);
    m_bar->setPageStep(20);
    m_bar->setTracking(true);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] { Place(); });
    // Room for both columns and a dozen rows.
    setMinimumSize(Rows()->sizeHint().width() + m_bar->sizeHint().width(), kViewTop + kViewBottom + 320);
}

int CMIDIPacketPage::MaxOffset() const
{
    // Two columns of 14 rows make 28 button heights: with buttons 20 pixels high the range ends at
    // 560. The view's height plays no part, so resizeEvent leaves the range alone.
    return 2 * kRowsPerColumn * Colour(0)->sizeHint().height();
}

int CMIDIPacketPage::Offset() const
{
    // Place moves the rows up by the bar's value, so their y is the negative offset: a value of 40
    // gives y = -40 and 40 here.
    return -Rows()->y();
}

void CMIDIPacketPage::Place()
{
    Rows()->move(0, -m_bar->value());
}

void CMIDIPacketPage::resizeEvent(QResizeEvent* e)
{
    CPacketListPage::resizeEvent(e);
    const int barWidth = m_bar->sizeHint().width();
    // A page lower than the two margins would give a negative height: 90 - 50 - 53 = -13 becomes
    // 0.
    const int h = std::max(0, height() - kViewTop - kViewBottom);
    m_view->setGeometry(0, kViewTop, std::max(0, width() - barWidth), h);
    m_bar->setGeometry(width() - barWidth, kViewTop, barWidth, h);
    // The rows widen with the view but keep their full height; whatever sticks out of m_view is
    // clipped, and the bar brings it into sight.
    Rows()->resize(std::max(Rows()->sizeHint().width(), m_view->width()), Rows()->sizeHint().height());
    Place();
}

// ---------------------------------------------------------------- format page

namespace {
constexpr busui::FormatRow kFormatRows[3] = {{"Data:", 152, {139, 141, 142, 143}, 2},
                                             {"Channel:", 153, {144, 145, 146, 147}, 1},
                                             {"Reserved:", 154, {148, 149, 150, 151}, 2}};
// Must follow the order of kFormatRows, since the binding pairs fields and rows by index. These
// fields are separate from the ...Ex ones that the format dialog edits.
constexpr int kFormatFields[3] = {DataRadix, ChannelRadix, ReservedRadix};
} // namespace

CMIDIFormatPage::CMIDIFormatPage(MidiModule& m, const QString& caption)
    : CGroupFormatPage(caption, 138, kFormatRows,
                       busui::FieldFormatBinding(m, RadixActive, kFormatFields))
{
}

// ---------------------------------------------------------------- the sheet

namespace {
const busui::DialogText kPageCaptions[3] = {{"Configuration"}, {"Packet"}, {"Data Format"}};
}

CMIDIPageSheet::CMIDIPageSheet(MidiModule& m, QWidget* parent) : CSetupSheet(busui::ModuleText(m, 22), parent)
{
    const int language = busui::HostLanguage(m);
    AddPage(new CMIDISetPage(m, kPageCaptions[0].In(language)));
    AddPage(new CMIDIPacketPage(m, kPageCaptions[1].In(language)));
    AddPage(new CMIDIFormatPage(m, kPageCaptions[2].In(language)));
    SetActivePage(0);
    SetButtonTexts(busui::ModuleText(m, 2), busui::ModuleText(m, 5), busui::ModuleText(m, 8),
                   busui::ModuleText(m, 28));
    // Capturing the reference parameter by reference binds to the module itself, so the handler
    // outlasts this constructor. The module must outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, m.App().GetAppName(), MidiHelpPath(m, false)); });
}

// ---------------------------------------------------------------- format dialog

namespace {
struct FormatDialogRows {
    busui::ColourRow r[kColourCount];
};
FormatDialogRows MakeFormatDialogRows()
{
    FormatDialogRows rows{};
    // The flag is true for Channel, Reserved and Data only, the same three entries that
    // kFormatBases lists. The two must agree, because the dialog asks for Base of each entry in
    // that table.
    for (int e = 0; e < kColourCount; ++e)
        rows.r[e] = {kColourNames[e], kColourButtonId + e, kBaseListId + e,
                     e == cChannel || e == cReserved || e == cData};
    return rows;
}
const FormatDialogRows kFormatDialogRows = MakeFormatDialogRows();
// The three lists with a base of their own, the value a damaged one is put back to, and Default's choice.
constexpr struct {
    int entry;
    int field;
    int repaired;
    int defaults;
} kFormatBases[3] = {{cChannel, ChannelRadixEx, 1, 1},
                     {cReserved, ReservedRadixEx, 4, 4},
                     {cData, DataRadixEx, 4, 4}};
} // namespace

CMidiFormatDlg::CMidiFormatDlg(MidiModule& m, QWidget* parent)
    : CColourBaseDialog(busui::DialogText{"Protocol Analyzer Format"}.In(busui::HostLanguage(m)), kFormatDialogRows.r,
                        busui::HostLanguage(m), 176, 175, 172, parent, 3),
      m_module(m)
{
    for (int e = 0; e < kColourCount; ++e)
        Colour(e)->SetColor(StoredColour(m, e));
    for (const auto& b : kFormatBases) {
        // A value out of range is replaced in the settings as soon as the dialog opens, so Cancel
        // does not bring it back. A damaged Channel base becomes 1, the other two 4.
        if (!kCodec.InRange(m.Settings(), b.field))
            m.SetSetting(b.field, b.repaired);
        Base(b.entry)->setCurrentIndex(static_cast<int>(m.Setting(b.field)));
    }
}

void CMidiFormatDlg::OnOk()
{
    // These are the same colour settings that the colour dialog and the set page edit, so a change
    // made here shows there too.
    for (int e = 0; e < kColourCount; ++e)
        m_module.SetSetting(ColourFirst + e, Colour(e)->GetColor());
    for (const auto& b : kFormatBases)
        m_module.SetSetting(b.field, std::max(Base(b.entry)->currentIndex(), 0));
    accept();
}

void CMidiFormatDlg::OnDefault()
{
    for (int e = 0; e < kColourCount; ++e)
        Colour(e)->SetColor(kDefaultColours[e]);
    // As with the colours, only the lists change; OnOk stores the choice.
    for (const auto& b : kFormatBases)
        Base(b.entry)->setCurrentIndex(b.defaults);
}

// ---------------------------------------------------------------- setup dialog

namespace {
// Cancel and Default each have two ids because the dialog holds two button sets, one for wizard
// steps and one with OK. ShowWizardButtons is given both along with the mode.
constexpr int kStepDefault = 172, kBack = 173, kNext = 174, kStepCancel = 175, kOk = 176, kCancel = 177,
              kDefault = 178;
}

CSetupWizardDlg::CSetupWizardDlg(MidiModule& m, int mode, QWidget* parent) : CWizardDialog(parent), m_module(m)
{
    const int language = busui::HostLanguage(m);
    setWindowTitle(busui::DialogText{"PROTOCOL ANALYZER MIDI"}.In(language));
    // The banner, the body and the buttons are placed by pixel, so the size is fixed to match: the
    // button row at 262 with a height of 26 ends at 288, inside the 300.
    setFixedSize(640, 300);
    ShowCaptionHelp();
    SetHelpHandler([this] { busui::OpenHelp(this, m_module.App().GetAppName(), MidiHelpPath(m_module, true)); });
    auto* banner = Named(new busui::CBitmapStatic(this), 214);
    banner->setGeometry(10, 5, 620, 50);
    banner->SetBitmap(busui::BannerImage(620, 50, QStringLiteral("MIDI")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    body->setGeometry(0, 60, 640, 190);
    auto* g = new QGridLayout(body);
    m_channel = Named(new busui::CXTipComboBox(body), 105);
    m_sample = Named(new QComboBox(body), 116);
    FillSampleList(m_sample);
    g->addWidget(Label(body, "Channel:"), 0, 0);
    g->addWidget(m_channel, 0, 1);
    g->addWidget(Label(body, "Sampling Position:"), 1, 0);
    g->addWidget(m_sample, 1, 1);
    g->addWidget(Label(body, "Protocol Analyzer Format"), 0, 2);
    QPushButton* settings = busui::DialogButton(body, QStringLiteral("Settings..."), 189);
    g->addWidget(settings, 1, 2);
    g->setRowStretch(2, 1);

    const struct {
        int id;
        const char* text;
    } buttons[] = {{kStepDefault, "Default"}, {kBack, "Back"}, {kNext, "Next"}, {kStepCancel, "Cancel"},
                   {kOk, "OK"},               {kCancel, "Cancel"}, {kDefault, "Default"}};
    int x = 10;
    for (const auto& b : buttons) {
        busui::DialogButton(this, QString::fromLatin1(b.text), b.id)->setGeometry(x, 262, 82, 26);
        // Buttons 82 wide start 89 apart, which leaves gaps of 7. The seventh starts at 10 + 6 *
        // 89 = 544 and ends at 626, within the width of 640.
        x += 89;
    }
    busui::ShowWizardButtons(mode, {Button(kStepDefault), Button(kBack), Button(kNext), Button(kStepCancel)},
                             {Button(kOk), Button(kCancel), Button(kDefault)});
    // The loop left OK, Cancel and Default at x 366, 455 and 544, behind the places of the four
    // step buttons; mode 1 positions them anew.
    if (mode == 1)
        busui::MoveButtonRow(Button(kOk), Button(kCancel), Button(kDefault), 262, 330);
    connect(Button(kBack), &QPushButton::clicked, this, [this] { Press(busui::kResultBack); });
    connect(Button(kNext), &QPushButton::clicked, this, [this] { Press(busui::kResultNext); });
    // OK ends the dialog with the same result as Next, so the caller cannot tell the two apart by
    // it.
    connect(Button(kOk), &QPushButton::clicked, this, [this] { Press(busui::kResultNext); });
    for (int id : {kStepDefault, kDefault})
        connect(Button(id), &QPushButton::clicked, this, [this] { OnDefault(); });
    for (int id : {kStepCancel, kCancel})
        connect(Button(id), &QPushButton::clicked, this, [this] { reject(); });
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });
    busui::FillChannelList(m_channel, m.Record(), m.Setting(MidiChannel));
    busui::SelectIndex(m_sample, m.Setting(SamplePoint));
}

void CSetupWizardDlg::Press(int result)
{
    // The values are stored before the dialog finishes, for Back as well as for Next and OK. Only
    // Cancel, which goes to reject, skips this.
    m_module.SetSetting(MidiChannel, busui::SelectedChannel(m_channel, m_module.Setting(MidiChannel)));
    m_module.SetSetting(SamplePoint, std::max(m_sample->currentIndex(), 0));
    Finish(result);
}

void CSetupWizardDlg::OnDefault()
{
    m_channel->setCurrentIndex(m_channel->count() ? 0 : -1);
    m_sample->setCurrentIndex(kSample60);
}

void CSetupWizardDlg::OnSettings()
{
    // The format dialog stores its own values on its OK, so they remain even if this dialog is
    // cancelled afterwards.
    CMidiFormatDlg dialog(m_module, this);
    busui::RunFormatDialog(runFormat, dialog);
}

// ---------------------------------------------------------------- installation

int32_t RunMidiSetupSheet(MidiModule& module)
{
    return busui::RunSetupSheet<CMIDIPageSheet>(module);
}

int32_t RunMidiSetupDialog(MidiModule& module, int32_t mode)
{
    return busui::RunSetupWizard<CSetupWizardDlg>(module, mode);
}

void InstallMidiSetup()
{
    // Puts the two entry points where MidiSetupWindows keeps them, the sheet first and the dialog
    // with its mode second. A repeated call stores the same pointers again.
    MidiSetupWindows::Installed() = {&RunMidiSetupSheet, &RunMidiSetupDialog};
}

} // namespace midimod
