// The I2S setup sheet, its pages, the setup dialog and the rules they share.
#include "i2s_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

namespace i2smod {

namespace {

// String id of the message shown when a typed data length is out of range.
constexpr int kMessageLength = 77;
// Used by the shared controls and by the Packet page, so their defaults agree.
constexpr uint32_t kDefaultLeft = 0xBE8AC5, kDefaultRight = 0xCAA758;
// Indexed by the position in the length list, which is also what DataLengthIndex stores: index 2
// means 24 bits. Changing the order changes the meaning of saved settings.
constexpr int kLengths[4] = {16, 20, 24, 32};

// Stores the numeric control id as the Qt object name, 1018 as "1018", and returns the widget so
// that the call can wrap its creation.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// Without an attached record the language is 0.
int Language(const I2sModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const I2sModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

std::string AppName(const I2sModule& m)
{
    return m.App().GetAppName();
}

// A stored value outside the list selects item 0: 7 in the four-item format list shows "I2S".
void SetIndex(QComboBox* list, int64_t index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? static_cast<int>(index) : 0);
}

// The position in this list is the value stored in LeftFormat and RightFormat, so the order must
// stay; 4 is "Default".
void FillFormats(QComboBox* list)
{
    for (const char* t : {"Binary", "Decimal", "Hexadecimal", "ASCII", "Default"})
        list->addItem(QString::fromLatin1(t));
}

// Keeps ASCII digits only, "2a4" becoming "24". Digits of other scripts are dropped as well, since
// ShownLength reads the text with atoi.
QString DigitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

} // namespace

// ---------------------------------------------------------------- shared controls

I2sControls::I2sControls(QWidget* p, const I2sModule& m, const I2sIds& ids)
{
    lrck = Named(new busui::CXTipComboBox(p), ids.lrck);
    sclk = Named(new busui::CXTipComboBox(p), ids.sclk);
    sd = Named(new busui::CXTipComboBox(p), ids.sd);
    format = Named(new QComboBox(p), ids.format);
    for (const char* t : {"I2S", "Left", "Right", "DSP"})
        format->addItem(QString::fromLatin1(t));
    length = Named(new QComboBox(p), ids.length);
    length->setEditable(true);
    // Enter must not add the typed text as a new item, because the item positions have to match
    // kLengths. Without a completer, a typed "1" is not filled out to "16".
    length->setInsertPolicy(QComboBox::NoInsert);
    length->setCompleter(nullptr);
    busui::TakeWholeNumber(length->lineEdit());
    // Filled before the signals are connected, so the first item becoming current does not count
    // as a choice.
    for (int n : kLengths)
        length->addItem(QString::number(n));
    edge = Named(new QComboBox(p), ids.edge);
    edge->addItem(Text(m, 68));
    edge->addItem(Text(m, 71));
    left = Named(new busui::CColorButton(p), ids.left);
    right = Named(new busui::CColorButton(p), ids.right);
    // Both signals are needed: activated also reports picking the item that is already current,
    // say after typing over it, and currentIndexChanged reports changes made by code. One pick can
    // run ItemChosen twice with the same result.
    QObject::connect(length, qOverload<int>(&QComboBox::activated), p, [this](int i) { ItemChosen(i); });
    QObject::connect(length, qOverload<int>(&QComboBox::currentIndexChanged), p, [this](int i) { ItemChosen(i); });
    // textEdited comes from user edits only, so the setText call inside Typed does not call Typed
    // again.
    QObject::connect(length->lineEdit(), &QLineEdit::textEdited, p, [this] { Typed(); });
}

// Lays out four rows from row r and returns the next free one, 4 for r = 0. The grid must already
// belong to a widget, which becomes the parent of the labels; adding the controls to the grid
// moves them to that widget too.
int I2sControls::Place(QGridLayout* g, int r)
{
    QWidget* p = g->parentWidget();
    const auto label = [p](const char* t) { return new QLabel(QString::fromLatin1(t), p); };
    g->addWidget(label("LRCK:"), r, 0);
    g->addWidget(lrck, r, 1);
    g->addWidget(label("SCLK:"), r, 2);
    g->addWidget(sclk, r, 3);
    g->addWidget(label("SD:"), r, 4);
    g->addWidget(sd, r++, 5);
    g->addWidget(label("Format Selection:"), r, 0, 1, 2);
    g->addWidget(format, r, 2);
    g->addWidget(label("Data Length:"), r, 3);
    g->addWidget(length, r++, 4);
    g->addWidget(label("Sampling Mode:"), r, 0, 1, 2);
    g->addWidget(edge, r++, 2);
    g->addWidget(label("Left Channel"), r, 0);
    g->addWidget(left, r, 1);
    g->addWidget(label("Right Channel"), r, 2);
    g->addWidget(right, r++, 3);
    return r;
}

// Load fills all three channel lists from the same record, so one count serves for all.
int I2sControls::ItemCount() const
{
    return lrck->count();
}

// Ends the typed state and reports the item's length. The range check drops the -1 that Qt sends
// when nothing is selected.
void I2sControls::ItemChosen(int index)
{
    if (index < 0 || index >= 4)
        return;
    m_typed = false;
    m_lastItem = index;
    if (lengthChanged)
        lengthChanged(kLengths[index]);
}

void I2sControls::Typed()
{
    // only the digits stay
    QLineEdit* e = length->lineEdit();
    const QString digits = DigitsOf(e->text());
    if (digits != e->text()) {
        // Moves the cursor back by the number of removed characters. With "2a4" and the cursor at
        // 2, one character goes and the cursor lands at 1, between the digits.
        const int at = e->cursorPosition() - static_cast<int>(e->text().size() - digits.size());
        e->setText(digits);
        e->setCursorPosition(at < 0 ? 0 : at);
    }
    // Typed text counts as a custom length even if it equals a list item, until ItemChosen runs.
    m_typed = true;
    if (lengthChanged)
        lengthChanged(ShownLength());
}

int I2sControls::ShownLength() const
{
    // Empty text gives 0, which CheckLength refuses for a typed length.
    return std::atoi(length->currentText().toStdString().c_str());
}

void I2sControls::Load(const I2sModule& m)
{
    int64_t ws = m.Setting(WordSelectChannel), ck = m.Setting(ClockChannel), da = m.Setting(DataChannel);
    // One equal pair replaces all three: 3, 3, 5 becomes 0, 1, 2.
    if (ws == ck || ws == da || ck == da) {
        ws = 0;
        ck = 1;
        da = 2;
    }
    for (QComboBox* l : {static_cast<QComboBox*>(lrck), static_cast<QComboBox*>(sclk), static_cast<QComboBox*>(sd)})
        busui::FillChannelList(l, m.Record());
    const int a = busui::FindChannel(lrck, ws), b = busui::FindChannel(sclk, ck), c = busui::FindChannel(sd, da);
    // All or nothing: if one channel is not in its list, the other two are not kept either.
    if (a >= 0 && b >= 0 && c >= 0) {
        lrck->setCurrentIndex(a);
        sclk->setCurrentIndex(b);
        sd->setCurrentIndex(c);
    } else {
        DefaultChannels();
    }
    SetIndex(format, m.Setting(Format));
    const int64_t index = m.Setting(DataLengthIndex);
    if (index >= 0 && index < 4) {
        length->setCurrentIndex(static_cast<int>(index));
        // Called directly because no change signal comes when the item is already current, and a
        // leftover typed mark would then survive.
        ItemChosen(static_cast<int>(index));
    } else {
        // setEditText does not raise textEdited, so the typed state is set by hand. lengthChanged
        // does not run in this branch; the page and the dialog pick up the length themselves after
        // Load.
        m_lastItem = 0;
        length->setEditText(QString::number(m.Setting(CustomDataLength)));
        m_typed = true;
    }
    SetIndex(edge, m.Setting(SamplingEdge));
    left->SetColor(static_cast<uint32_t>(m.Setting(LeftColor)));
    right->SetColor(static_cast<uint32_t>(m.Setting(RightColor)));
}

// With one or two channels all three lists show item 0, which CheckChannels refuses; with none
// they show no selection.
void I2sControls::DefaultChannels()
{
    const bool few = ItemCount() <= 2;
    lrck->setCurrentIndex(ItemCount() > 0 ? 0 : -1);
    sclk->setCurrentIndex(few ? lrck->currentIndex() : 1);
    sd->setCurrentIndex(few ? lrck->currentIndex() : 2);
}

void I2sControls::Defaults()
{
    DefaultChannels();
    left->SetColor(kDefaultLeft);
    right->SetColor(kDefaultRight);
    format->setCurrentIndex(0);
    length->setCurrentIndex(0);
    length->setEditText(length->itemText(0));
    // Run by hand, since item 0 may already be current and then sends no change signal. It clears
    // the typed mark and reports 16 to the owner.
    ItemChosen(0);
    edge->setCurrentIndex(0);
}

// Only a typed length is checked, as the list items are all in range. 1 and 256 pass; 0, empty
// text and 257 do not. After the message the control is already back on a list item, so a second
// try passes unless the user types again.
bool I2sControls::CheckLength(QWidget* parent, const I2sModule& m, int revertTo)
{
    if (!m_typed)
        return true;
    const int n = ShownLength();
    if (n >= 1 && n <= 256)
        return true;
    busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(kMessageLength));
    length->setCurrentIndex(revertTo);
    length->setEditText(length->itemText(revertTo));
    ItemChosen(revertTo);
    return false;
}

bool I2sControls::CheckChannels(QWidget* parent, const I2sModule& m)
{
    const int a = lrck->currentIndex(), b = sclk->currentIndex(), c = sd->currentIndex();
    // Only the first clash is reported, in the order LRCK/SCLK, LRCK/SD, SCLK/SD: items 1, 2, 1
    // give message 62. Positions are compared rather than channel numbers, which works because the
    // three lists are filled alike.
    const int message = a == b ? 59 : a == c ? 62 : b == c ? 65 : 0;
    if (message == 0)
        return true;
    busui::ShowSetupMessage(parent, AppName(m), m.LoadStringById(message));
    return false;
}

void I2sControls::Store(I2sModule& m, bool channels) const
{
    if (channels) {
        m.SetSetting(WordSelectChannel, busui::SelectedChannel(lrck, m.Setting(WordSelectChannel)));
        m.SetSetting(ClockChannel, busui::SelectedChannel(sclk, m.Setting(ClockChannel)));
        m.SetSetting(DataChannel, busui::SelectedChannel(sd, m.Setting(DataChannel)));
    }
    m.SetSetting(LeftColor, left->GetColor());
    m.SetSetting(RightColor, right->GetColor());
    m.SetSetting(Format, format->currentIndex() < 0 ? 0 : format->currentIndex());
    // An index of -1 marks a custom length; Load treats an index outside 0..3 that way. Choosing a
    // list item leaves the old CustomDataLength in the settings, where Load does not look at it.
    if (m_typed) {
        m.SetSetting(DataLengthIndex, -1);
        m.SetSetting(CustomDataLength, ShownLength());
    } else {
        m.SetSetting(DataLengthIndex, length->currentIndex());
    }
    m.SetSetting(SamplingEdge, edge->currentIndex() == 1 ? 1 : 0);
}

namespace {
// The ids follow the field order of I2sIds, so the fifth one, 12019, belongs to the length list.
// Page and dialog use separate ids for the same controls.
constexpr I2sIds kPageIds{1018, 1019, 1010, 1011, 12019, 1012, 1022, 1023};
constexpr I2sIds kDialogIds{12043, 12044, 12045, 12058, 12059, 12060, 12052, 12061};
} // namespace

// ---------------------------------------------------------------- setup page

CIISSetupPage1::CIISSetupPage1(I2sModule& m, const QString& caption)
    : CSetupPage(caption), m_module(m), m_controls(this, m, kPageIds)
{
    auto* g = new QGridLayout(this);
    // The row after the last control takes the spare height and keeps the controls at the top.
    g->setRowStretch(m_controls.Place(g, 0), 1);
    // the shown length reaches the settings while the page is open
    m_controls.lengthChanged = [this](int n) { m_module.SetSetting(CustomDataLengthText, n); };
}

void CIISSetupPage1::OnInitPage()
{
    m_controls.Load(m_module);
    // Needed for a custom length, for which Load does not run lengthChanged. The sheet reads this
    // setting to lock the Data Format page.
    m_module.SetSetting(CustomDataLengthText, m_controls.ShownLength());
}

bool CIISSetupPage1::OnApply()
{
    // Both checks come before Store, so a refused page saves none of its choices. A failed length
    // check skips the channel check, and the user sees one message at a time.
    if (!m_controls.CheckLength(this, m_module, 0) || !m_controls.CheckChannels(this, m_module))
        return false;
    m_controls.Store(m_module, true);
    return true;
}

void CIISSetupPage1::OnDefaults()
{
    // choosing "16" sets the shown length in the settings
    m_controls.Defaults();
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(I2sModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    g->addWidget(Named(new QLabel(QStringLiteral("Item"), this), 999), 0, 0);
    g->addWidget(Named(new QLabel(QStringLiteral("Color"), this), 1004), 0, 1);
    m_shown[0] = Named(new QCheckBox(QStringLiteral("Left Channel"), this), 1026);
    m_shown[1] = Named(new QCheckBox(QStringLiteral("Right Channel"), this), 1027);
    m_colour[0] = Named(new busui::CColorButton(this), 1028);
    m_colour[1] = Named(new busui::CColorButton(this), 1029);
    // Index 0 is left and 1 is right, here and in the list page's ShownOf and ColourOf.
    for (int i = 0; i < 2; ++i) {
        g->addWidget(m_shown[i], 1 + i, 0);
        g->addWidget(m_colour[i], 1 + i, 1);
    }
    g->setRowStretch(3, 1);
}

void CPacketItemPage::OnInitPage()
{
    for (int i = 0; i < 2; ++i) {
        m_shown[i]->setChecked(m_module.ListPage().ShownOf(i) != 0);
        m_colour[i]->SetColor(m_module.ListPage().ColourOf(i));
    }
}

bool CPacketItemPage::OnApply()
{
    for (int i = 0; i < 2; ++i) {
        // Both accessors are assigned to, so this changes the list page's own values directly.
        // There is nothing to refuse on this page.
        m_module.ListPage().ShownOf(i) = m_shown[i]->isChecked() ? 1 : 0;
        m_module.ListPage().ColourOf(i) = m_colour[i]->GetColor();
    }
    return true;
}

// Changes the widgets only; the list page keeps its values until OnApply.
void CPacketItemPage::OnDefaults()
{
    m_colour[0]->SetColor(kDefaultLeft);
    m_colour[1]->SetColor(kDefaultRight);
    for (QCheckBox* b : m_shown)
        b->setChecked(true);
}

// ---------------------------------------------------------------- sheet

CIISSetupSheet::CIISSetupSheet(I2sModule& m, QWidget* parent) : CSetupSheet(Text(m, 47), parent)
{
    // The order of the pages matters, because the activation hook below finds the Data Format page
    // by its index, 2.
    AddPage(new CIISSetupPage1(m, QStringLiteral("Configuration")));
    AddPage(new CPacketItemPage(m, QStringLiteral("Packet")));
    std::vector<busui::KindFormatRow> rows;
    // The row's functions hold the module by reference and go straight to its settings, so the
    // module must outlive the sheet.
    rows.push_back({QStringLiteral("Left Channel:"), 12038, {12030, 12031, 12032, 12033},
                    [&m] { return static_cast<int>(m.Setting(LeftRadix)); },
                    [&m](int base) { m.SetSetting(LeftRadix, base); }});
    rows.push_back({QStringLiteral("Right Channel:"), 12039, {12034, 12035, 12036, 12037},
                    [&m] { return static_cast<int>(m.Setting(RightRadix)); },
                    [&m](int base) { m.SetSetting(RightRadix, base); }});
    auto* format = new busui::CDataFormatRowsPage(
        QStringLiteral("Data Format"), 12029, [&m] { return m.Setting(RadixActive) != 0; },
        [&m](bool on) { m.SetSetting(RadixActive, on ? 1 : 0); }, std::move(rows));
    AddPage(format);
    // a length of 64 bits or more has no number base of its own
    SetActivationHook([format, &m](int index) {
        // Tested each time the page comes up, since the length may have been changed on the
        // Configuration page in the meantime. 63 leaves the page usable, 64 locks it.
        if (index == 2)
            format->SetLocked(m.Setting(CustomDataLengthText) >= 64);
    });
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 17));
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), I2sHelpPath(m, "IISModule.chm")); });
}

// ---------------------------------------------------------------- setup dialog

CI2sSetupDialog::CI2sSetupDialog(I2sModule& m, int mode, QWidget* parent)
    : CWizardDialog(parent), m_module(m), m_controls(this, m, kDialogIds)
{
    setWindowTitle(QStringLiteral("PROTOCOL ANALYZER I2S"));
    resize(600, 420);
    auto* picture = Named(new busui::CBitmapStatic(this), 12069);
    picture->move(0, 0);
    picture->SetBitmap(busui::BannerImage(600, 50, QStringLiteral("I2S")), 0xFFFFFF, 1.0, 1.0);
    auto* body = new QWidget(this);
    // The body starts right under the 50-pixel banner and ends at 50 + 320 = 370, just above the
    // buttons at 380.
    body->setGeometry(0, 50, 600, 320);
    auto* g = new QGridLayout(body);
    // The first free row, 4, takes the two data format lists.
    const int r = m_controls.Place(g, 0);
    m_leftFormat = Named(new QComboBox(body), 12053);
    m_rightFormat = Named(new QComboBox(body), 12062);
    FillFormats(m_leftFormat);
    FillFormats(m_rightFormat);
    g->addWidget(new QLabel(QStringLiteral("Data Format"), body), r, 0);
    g->addWidget(m_leftFormat, r, 1);
    g->addWidget(m_rightFormat, r, 3);

    AddButton(12064, QStringLiteral("Default"), 93, 380, [this] { OnDefault(); });
    AddButton(12065, QStringLiteral("Back"), 193, 380, [this] { OnBack(); });
    AddButton(12066, QStringLiteral("Next"), 293, 380, [this] { OnNext(); });
    AddButton(12068, QStringLiteral("Cancel"), 393, 380, [this] { reject(); });
    AddButton(12063, QStringLiteral("OK"), 493, 380, [this] { OnOk(); });
    ApplyMode(mode, 12063, 12068, 12064, 12065, 12066, 380);
    SetHelpHandler([this, &m] { busui::OpenHelp(this, AppName(m), I2sHelpPath(m, "IISModuleEx.chm")); });

    m_controls.Load(m);
    // A stored format outside 0..4 is shown as item 4, "Default".
    const auto formatOf = [&m](int f) {
        const int64_t v = m.Setting(f);
        return v >= 0 && v <= 4 ? static_cast<int>(v) : 4;
    };
    m_leftFormat->setCurrentIndex(formatOf(LeftFormat));
    m_rightFormat->setCurrentIndex(formatOf(RightFormat));
    const int64_t index = m.Setting(DataLengthIndex);
    // lengthChanged is not set until the next line, so Load could not do this. For a list item 0
    // is passed, which enables the formats; the longest item, 32, is below the limit too.
    EnableFormats(index >= 0 && index < 4 ? 0 : static_cast<int>(m.Setting(CustomDataLength)));
    m_controls.lengthChanged = [this](int n) { EnableFormats(n); };
}

// From 64 bits on neither list can be changed, but each keeps its selection and StoreFormats still
// saves it.
void CI2sSetupDialog::EnableFormats(int shownLength)
{
    m_leftFormat->setEnabled(shownLength < 64);
    m_rightFormat->setEnabled(shownLength < 64);
}

void CI2sSetupDialog::StoreFormats()
{
    // No selection is saved as 4, "Default".
    m_module.SetSetting(LeftFormat, m_leftFormat->currentIndex() < 0 ? 4 : m_leftFormat->currentIndex());
    m_module.SetSetting(RightFormat, m_rightFormat->currentIndex() < 0 ? 4 : m_rightFormat->currentIndex());
}

// Shared by OK and Next, which differ only in the result code. On a failed check Finish is not
// reached and nothing is stored, so the dialog stays open for a correction.
void CI2sSetupDialog::Accept(int code)
{
    if (!m_controls.CheckLength(this, m_module, 0) || !m_controls.CheckChannels(this, m_module))
        return;
    StoreFormats();
    m_controls.Store(m_module, true);
    Finish(code);
}

void CI2sSetupDialog::OnBack()
{
    // Unlike Accept, this goes back to the item chosen last and closes even if the length fails.
    // Typing 300 after choosing 24 shows the message, stores the choice 24 with the other
    // controls, and leaves the channel settings as they were.
    const bool lengthPassed = m_controls.CheckLength(this, m_module, m_controls.LastItem());
    StoreFormats();
    m_controls.Store(m_module, lengthPassed);
    Finish(busui::kResultBack);
}

void CI2sSetupDialog::OnDefault()
{
    // Defaults reports length 16 through lengthChanged, which also enables the format lists again
    // after a long custom length.
    m_controls.Defaults();
    m_leftFormat->setCurrentIndex(4);
    m_rightFormat->setCurrentIndex(4);
}

// ---------------------------------------------------------------- installation

std::string I2sHelpPath(const I2sModule& m, const char* file)
{
    // The address of a function in this plugin tells ModuleFolder which module's folder is meant.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunI2sSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

namespace {
// False without an application object and also for a plain QCoreApplication, since widgets need a
// QApplication.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int32_t RunI2sSetupSheet(I2sModule& module)
{
    // Without widgets the caller gets the same code as for a cancelled sheet, and no window is
    // made.
    if (!HaveWidgets())
        return busui::kIdCancel;
    CIISSetupSheet sheet(module, QApplication::activeWindow());
    return sheet.exec();
}

int32_t RunI2sSetupDialog(I2sModule& module, int32_t mode)
{
    if (!HaveWidgets())
        return busui::kResultCancel;
    CI2sSetupDialog dialog(module, mode, QApplication::activeWindow());
    dialog.exec();
    // The button's code comes from Result, so the return value of exec is not used.
    return dialog.Result();
}

void InstallI2sSetup()
{
    // Only function pointers are handed over. Both functions look for the QApplication when they
    // are called, so it need not exist yet at this point.
    SetI2sSetupWindows(&RunI2sSetupSheet, &RunI2sSetupDialog);
}

} // namespace i2smod
