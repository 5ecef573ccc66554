// "SPECIAL BUS SPI SETUP" and its "Customize".
#include "special_bus_dlgs.h"

#include "color_button.h"
#include "filter_edit.h"
#include "modal_run.h"
#include "setting_edits.h"
#include "special_bus_logic.h"
#include "special_bus_widgets.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "view_item.h"
#include "warning_dialogs.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include "platform/c_number.h"

namespace velmora {

namespace {

using special_bus::Named;
using special_bus::Q;
using special_bus::T;

// Translates the text before handing it on, so callers pass the untranslated constants.
void Warn(const char* text)
{
    special_bus::Warn(plat::TranslateText(text));
}

// The same upper bound as the clamp in CheckIdleTime. The two must change together, or the range
// shown to the user will differ from the one applied.
constexpr int kMaxIdlePeriods = 65535;
// Text mode of each radio (Bin, Dec, Hex, ASCII).
constexpr int kSpiModeOfRadio[4] = {3, 2, 1, 4};
// Control ids in the same order as kSpiModeOfRadio; one index i serves the id, the caption and the
// stored mode.
constexpr int kSpiModeIds[4] = {1237, 1010, 1011, 1017};
// The position in this list is the value saved in m_wMode, so reordering the texts would change
// the meaning of saved settings. The loops that fill the lists and the check in CSpiSetupDlg::Show
// count on six entries here and in kMisoModes.
const char* const kMosiModes[6] = {"CPHA = 0 , CPOL = 0", "CPHA = 0 , CPOL = 1", "CPHA = 1 , CPOL = 0",
                                   "CPHA = 1 , CPOL = 1", "SCK RAISING",         "SCK FALLING"};
const char* const kMisoModes[6] = {"CPHA = 0 , CPOL = 0", "CPHA = 0 , CPOL = 1", "CPHA = 1 , CPOL = 0",
                                   "CPHA = 1 , CPOL = 1", "RAISING CAPTURE",     "FALLING CAPTURE"};

}  // namespace

// ------------------------------------------------------------ CSpiCustomizeDlg

CSpiCustomizeDlg::CSpiCustomizeDlg(const CSpiParameter& record, int clockMode, double frequencyHz, QWidget* parent)
    : QDialog(parent), m_record(record), m_clockMode(clockMode), m_frequency(frequencyHz)
{
    // Comes before the first T() call so that the strings are registered when the captions are
    // looked up.
    RegisterSpecialBusStrings();
    setObjectName("SpiCustomizeDlg367");
    setWindowTitle(T("Customize"));
    auto* level = new QGroupBox(T("Select Device Level"), this);
    m_levelHigh = Named(new QRadioButton(T("High"), level), 1240);
    m_levelLow = Named(new QRadioButton(T("Low"), level), 1241);
    m_levelText = Named(new QLabel(level), 1277);
    auto* levelLayout = new QVBoxLayout(level);
    levelLayout->addWidget(m_levelHigh);
    levelLayout->addWidget(m_levelLow);
    levelLayout->addWidget(m_levelText);

    auto* data = new QGroupBox(T("Data"), this);
    m_mosiName = Named(new CNameEdit(data), 1019);
    m_mosiBits = Named(new CBitCountEdit(data), 1238);
    m_misoName = Named(new CNameEdit(data), 1021);
    m_misoBits = Named(new CBitCountEdit(data), 1239);
    // Limits both names to the size the record declares for them.
    for (CNameEdit* e : {m_mosiName, m_misoName})
        e->setMaxLength(CSpiParameter::kNameSize);
    auto* dataLayout = new QGridLayout(data);
    dataLayout->addWidget(new QLabel(T("MOSI"), data), 0, 0);
    dataLayout->addWidget(m_mosiName, 0, 1);
    dataLayout->addWidget(m_mosiBits, 0, 2);
    dataLayout->addWidget(new QLabel(T("MISO"), data), 1, 0);
    dataLayout->addWidget(m_misoName, 1, 1);
    dataLayout->addWidget(m_misoBits, 1, 2);

    auto* virtualSs = new QGroupBox(T("Virture SS Condition"), this);
    auto* idleLabel = new QLabel(T("Idling Time"), virtualSs);
    m_idleTime = Named(new CAlnumEdit(virtualSs), 1017);
    m_idleUnit = Named(new QLabel(virtualSs), 1280);
    m_dontCare = Named(new QCheckBox(T("Don't care data bits"), virtualSs), 1131);
    m_minText = Named(new QLabel(virtualSs), 1284);
    m_maxText = Named(new QLabel(virtualSs), 1285);
    auto* virtualLayout = new QGridLayout(virtualSs);
    virtualLayout->addWidget(idleLabel, 0, 0);
    virtualLayout->addWidget(m_idleTime, 0, 1);
    virtualLayout->addWidget(m_idleUnit, 0, 2);
    virtualLayout->addWidget(m_dontCare, 1, 0, 1, 3);
    virtualLayout->addWidget(m_minText, 2, 0, 1, 3);
    virtualLayout->addWidget(m_maxText, 3, 0, 1, 3);
    // Each list holds the group box and the controls in it that depend on SS. Show() enables one
    // list and disables the other, so a new control has to be added here to follow the state.
    m_levelGroup = {level, m_levelHigh, m_levelLow, m_levelText};
    m_virtualGroup = {virtualSs, idleLabel, m_idleTime, m_idleUnit, m_dontCare, m_minText, m_maxText};

    auto* ok = Named(new QPushButton(T("OK"), this), 1);
    auto* cancel = Named(new QPushButton(T("Cancel"), this), 2);
    auto* def = Named(new QPushButton(T("Default"), this), 1232);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, def})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(level);
    layout->addWidget(data);
    layout->addWidget(virtualSs);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CSpiCustomizeDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSpiCustomizeDlg::reject);
    connect(def, &QPushButton::clicked, this, &CSpiCustomizeDlg::OnDefault);
    // The level goes straight into m_record, which is this dialog's own copy. Cancel therefore
    // still discards it, because the caller takes the result only after OK.
    connect(m_levelHigh, &QRadioButton::clicked, this, [this] {
        m_record.m_nSsLevel = 1;
        ShowLevel();
    });
    connect(m_levelLow, &QRadioButton::clicked, this, [this] {
        m_record.m_nSsLevel = 0;
        ShowLevel();
    });
    // textEdited fires for typing but not for setText, so only a change by the user cancels an
    // earlier successful check here. Show() clears the flag itself.
    connect(m_idleTime, &QLineEdit::textEdited, this, [this] { m_idleChecked = false; });
    // Comes last because it writes to controls created above.
    Show();
}

// Checking one radio is enough, since Qt unchecks its siblings under the same parent. Any level
// other than 1 shows as Low.
void CSpiCustomizeDlg::ShowLevel()
{
    (m_record.m_nSsLevel == 1 ? m_levelHigh : m_levelLow)->setChecked(true);
    m_levelText->setText(T(m_record.m_nSsLevel == 1 ? "SS enable level  = High" : "SS enable level  = Low"));
}

// Copies m_record to the controls and discards what was typed but not accepted.
void CSpiCustomizeDlg::Show()
{
    ShowLevel();
    // The two groups exclude each other: with a real SS line its active level matters, without one
    // an idle time on the clock stands in for it.
    const bool ss = m_record.m_nSsActive != 0;
    for (QWidget* w : m_levelGroup)
        w->setEnabled(ss);
    for (QWidget* w : m_virtualGroup)
        w->setEnabled(!ss);
    m_mosiName->SetText(Q(m_record.m_strMosiName));
    m_misoName->SetText(Q(m_record.m_strMisoName));
    m_mosiBits->SetValue(m_record.m_Mosi.m_wDataBits);
    m_misoBits->SetValue(m_record.m_Miso.m_wDataBits);
    m_dontCare->setChecked(m_record.m_nDontCareDataBits != 0);
    double idle = m_record.m_dIdleTime;
    if (Internal()) {
        // The shortest idle time is one sample period and the longest 65535 of them: at 100 MHz
        // that is 10 ns to 655.35 us.
        const double lo = 1.0 / m_frequency;
        const double hi = kMaxIdlePeriods / m_frequency;
        std::string v, u;
        FormatTimeWithUnit(lo, v, u);
        m_minText->setText(T("Min : ") + Q(v + u));
        FormatTimeWithUnit(hi, v, u);
        m_maxText->setText(T("Max : ") + Q(v + u));
        // Only the displayed time is clamped. m_record keeps its value until accept() reads the
        // text back.
        idle = std::clamp(idle, lo, hi);
    } else {
        // Without the internal clock there is no known sample period to build a range from, so the
        // stored time is shown unclamped.
        m_minText->setText(T(kInternalClockOnly));
        m_maxText->clear();
    }
    std::string value, unit;
    FormatTimeWithUnit(idle, value, unit);
    m_idleTime->setText(Q(value));
    m_idleUnit->setText(Q(unit));
    // The new text has not been through ValidateIdleTime yet, even if the previous one had.
    m_idleChecked = false;
}

void CSpiCustomizeDlg::OnDefault()
{
    // SS on or off is chosen in the setup dialog and decides which group is usable here, so it is
    // carried across the reset.
    const int ssActive = m_record.m_nSsActive;
    m_record.SetDefaults();
    m_record.m_nSsActive = ssActive;
    // A default time outside the range becomes one period whichever side it misses. Left to the
    // clamp in Show(), a time that is too long would appear as the maximum instead.
    if (Internal() && (m_record.m_dIdleTime < 1.0 / m_frequency || m_record.m_dIdleTime > kMaxIdlePeriods / m_frequency))
        m_record.m_dIdleTime = 1.0 / m_frequency;
    Show();
}

// Returns true only when the text can be used as it stands. Otherwise it may replace the text with
// the nearest accepted time at or below it, or one period at least, and accept() then keeps the
// dialog open.
bool CSpiCustomizeDlg::ValidateIdleTime()
{
    // The idle time is counted in internal sample periods, so with another clock it cannot be
    // confirmed and OK does not close the dialog while SS is off.
    if (!Internal())
        return false;
    if (m_idleChecked)
        return true;
    const special_bus::IdleCheck check =
        special_bus::CheckIdleTime(m_idleTime->text().toStdString(), m_idleUnit->text().toStdString(), m_frequency);
    if (check.exact) {
        m_idleChecked = true;
        return true;
    }
    auto profile = plat::CProfile::Default();
    // A stored 1 silences the message; a missing entry reads as 0 and a missing profile also leads
    // to the warning. Silencing affects the message only, and the correction below is made either
    // way.
    if (!profile || profile->GetInt("WARNING", "MESSAGESPI", 0) != 1) {
        CWarningDlg warning(plat::TranslateText(kPerfectValue) + check.value + check.unit, this);
        warning.SetSilenceKey("MESSAGESPI"); // the key this check reads
        RunModal(warning);
    }
    // m_idleChecked stays false, so the corrected text is checked again at the next OK. This gives
    // the user a chance to see the new value before it is taken.
    m_idleTime->setText(Q(check.value));
    m_idleUnit->setText(Q(check.unit));
    return false;
}

void CSpiCustomizeDlg::accept()
{
    const bool ss = m_record.m_nSsActive != 0;
    // Runs before the name and bit count checks, so the time may be corrected even when one of
    // those then stops the OK.
    if (!ss && !ValidateIdleTime())
        return;
    const int mosiBits = m_mosiBits->Value();
    const int misoBits = m_misoBits->Value();
    // Leaves without a message, and before any of these fields is written, so a refused OK does
    // not leave the record half updated.
    if (m_mosiName->text().isEmpty() || m_misoName->text().isEmpty() || mosiBits < CBitCountEdit::kMin ||
        mosiBits > CBitCountEdit::kMax || misoBits < CBitCountEdit::kMin || misoBits > CBitCountEdit::kMax)
        return;
    // With SS active these controls are disabled, and the record keeps the idle time and the data
    // bits choice it came with.
    if (!ss && Internal()) {
        // The number is read in the unit shown beside it: "20" with "ns" is stored as 2e-8
        // seconds.
        m_record.m_dIdleTime =
            plat::AtofC(m_idleTime->text().toStdString().c_str()) * special_bus::UnitSeconds(m_idleUnit->text().toStdString());
        m_record.m_nDontCareDataBits = m_dontCare->isChecked() ? 1 : 0;
    }
    m_record.m_strMosiName = m_mosiName->text().toStdString();
    m_record.m_strMisoName = m_misoName->text().toStdString();
    m_record.m_Mosi.m_wDataBits = static_cast<uint16_t>(mosiBits);
    m_record.m_Miso.m_wDataBits = static_cast<uint16_t>(misoBits);
    QDialog::accept();
}

// ------------------------------------------------------------ CSpiSetupDlg

CSpiSetupDlg::CSpiSetupDlg(QWidget* parent) : QDialog(parent)
{
    RegisterSpecialBusStrings();
    setObjectName("SpiSetupDlg366");
    setWindowTitle(T("SPECIAL BUS SPI SETUP"));
    auto* bus = new QGroupBox(T("Bus setting"), this);
    m_sck = Named(new QComboBox(bus), 1008);
    m_follow = Named(new QComboBox(bus), 1009);
    m_follow->addItem(T("MSB -> LSB"));
    m_follow->addItem(T("LSB  -> MSB"));
    auto* textGroup = new QGroupBox(T("Text Mode"), bus);
    auto* textLayout = new QHBoxLayout(textGroup);
    const char* modeNames[4] = {"Bin", "Dec", "Hex", "ASCII"};
    for (int i = 0; i < 4; ++i) {
        m_mode[static_cast<size_t>(i)] = Named(new QRadioButton(T(modeNames[i]), textGroup), kSpiModeIds[i]);
        textLayout->addWidget(m_mode[static_cast<size_t>(i)]);
        // i is captured by value because the handler runs long after the loop has ended. Clicking
        // Hex, i = 2, stores mode 1.
        connect(m_mode[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { m_work.m_wTextMode = static_cast<uint16_t>(kSpiModeOfRadio[i]); });
    }
    auto* busLayout = new QGridLayout(bus);
    busLayout->addWidget(new QLabel(T("SCK"), bus), 0, 0);
    busLayout->addWidget(m_sck, 0, 1);
    busLayout->addWidget(new QLabel(T("Follow"), bus), 1, 0);
    busLayout->addWidget(m_follow, 1, 1);
    busLayout->addWidget(textGroup, 2, 0, 1, 2);

    auto* ssGroup = new QGroupBox(T("SS setting"), this);
    m_ssActive = Named(new QCheckBox(T("Active"), ssGroup), 1131);
    m_ss = Named(new QComboBox(ssGroup), 1012);
    m_customize = Named(new QPushButton(T("Customize"), ssGroup), 1234);
    auto* ssLayout = new QGridLayout(ssGroup);
    ssLayout->addWidget(m_ssActive, 0, 0);
    ssLayout->addWidget(new QLabel(T("SS"), ssGroup), 1, 0);
    ssLayout->addWidget(m_ss, 1, 1);
    ssLayout->addWidget(m_customize, 2, 1);

    // Builds one data line group. The control pointers are passed by reference so that the same
    // code can fill the MOSI members and then the MISO members.
    auto line = [this](const char* title, int activeId, int modeId, int listId, int colorId, const char* const* modes,
                       QCheckBox*& active, QComboBox*& mode, QComboBox*& list, CColorButton*& color) {
        auto* group = new QGroupBox(T(title), this);
        active = Named(new QCheckBox(T("Active"), group), activeId);
        mode = Named(new QComboBox(group), modeId);
        for (int i = 0; i < 6; ++i)
            mode->addItem(T(modes[i]));
        list = Named(new QComboBox(group), listId);
        color = Named(new CColorButton(group), colorId);
        auto* l = new QGridLayout(group);
        l->addWidget(active, 0, 0);
        l->addWidget(new QLabel(T("Mode"), group), 1, 0);
        l->addWidget(mode, 1, 1);
        l->addWidget(new QLabel(T("Channel"), group), 2, 0);
        l->addWidget(list, 2, 1);
        l->addWidget(new QLabel(T("Color"), group), 3, 0);
        l->addWidget(color, 3, 1);
        return group;
    };
    QGroupBox* mosi =
        line("MOSI", 1132, 1013, 1015, 1235, kMosiModes, m_mosiActive, m_mosiMode, m_mosi, m_mosiColor);
    QGroupBox* miso =
        line("MISO", 1133, 1014, 1016, 1236, kMisoModes, m_misoActive, m_misoMode, m_miso, m_misoColor);

    const special_bus::SetupButtons buttons = special_bus::MakeSetupButtons(
        *this, 1088, 1232, 1311, "::/Introduction to Logic Analysis/SPI Analysis/SPI Analysis.htm",
        "::/Reference/Dialog/SPI.htm");
    m_start = buttons.start;
    m_stop = buttons.stop;
    m_default = buttons.def;
    auto* top = new QHBoxLayout;
    top->addWidget(bus);
    top->addWidget(ssGroup);
    auto* lines = new QHBoxLayout;
    lines->addWidget(mosi);
    lines->addWidget(miso);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lines);
    layout->addLayout(buttons.row);

    // Everything that is locked while running. m_stop is left out on purpose, as SetLocked gives
    // it the opposite state.
    m_settings = {m_sck, m_follow, m_ssActive, m_ss, m_mosiActive, m_misoActive, m_mosiMode, m_misoMode,
                  m_mosi, m_miso, m_mosiColor, m_misoColor, m_customize, m_start, m_default};
    for (QRadioButton* r : m_mode)
        m_settings.push_back(r);

    connect(m_default, &QPushButton::clicked, this, &CSpiSetupDlg::OnDefault);
    connect(m_customize, &QPushButton::clicked, this, &CSpiSetupDlg::OnCustomize);
    connect(m_start, &QPushButton::clicked, this, &CSpiSetupDlg::OnStart);
    connect(m_stop, &QPushButton::clicked, this, &CSpiSetupDlg::OnStop);
    // clicked comes only from the user, not from setChecked, so Show() can set the boxes without
    // running these handlers. The flag must be stored before ApplyActives(), which reads m_work
    // and not the box.
    connect(m_ssActive, &QCheckBox::clicked, this, [this](bool on) {
        m_work.m_nSsActive = on ? 1 : 0;
        ApplyActives();
    });
    connect(m_mosiActive, &QCheckBox::clicked, this, [this](bool on) {
        m_work.m_Mosi.m_nActive = on ? 1 : 0;
        ApplyActives();
    });
    connect(m_misoActive, &QCheckBox::clicked, this, [this](bool on) {
        m_work.m_Miso.m_nActive = on ? 1 : 0;
        ApplyActives();
    });
}

// Has to be called before the dialog is of use: without a document the lists stay empty and
// accept() does nothing. A null pointer changes nothing.
bool CSpiSetupDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    m_work = doc->GetParam().GetSpiParameter();
    // Two working copies start out equal. m_work takes the settings of this dialog and m_custom
    // those of Customize, and accept() merges them.
    m_custom = m_work;
    Show();
    return true;
}

void CSpiSetupDlg::Show()
{
    m_follow->setCurrentIndex(m_work.m_wBitOrder == 1 ? 1 : 0);
    // A stored mode that matches no radio leaves the current choice as it is, since Qt does not
    // uncheck the checked button of an exclusive group.
    for (int i = 0; i < 4; ++i)
        m_mode[static_cast<size_t>(i)]->setChecked(kSpiModeOfRadio[i] == m_work.m_wTextMode);
    m_ssActive->setChecked(m_work.m_nSsActive != 0);
    m_mosiActive->setChecked(m_work.m_Mosi.m_nActive != 0);
    m_misoActive->setChecked(m_work.m_Miso.m_nActive != 0);
    m_mosiColor->SetColor(m_work.m_Mosi.m_crColor);
    m_misoColor->SetColor(m_work.m_Miso.m_crColor);
    // A stored mode beyond the six entries falls back to the first.
    m_mosiMode->setCurrentIndex(m_work.m_Mosi.m_wMode < 6 ? m_work.m_Mosi.m_wMode : 0);
    m_misoMode->setCurrentIndex(m_work.m_Miso.m_wMode < 6 ? m_work.m_Miso.m_wMode : 0);

    const std::vector<special_bus::SpiChannelEntry> entries =
        m_doc ? special_bus::SpiChannelEntries(*m_doc) : std::vector<special_bus::SpiChannelEntry>{};
    // m_rows and the four lists are refilled together, so that position i in any list stands for
    // m_rows[i]. RowOf() depends on this.
    m_rows.clear();
    for (QComboBox* list : {m_sck, m_ss, m_mosi, m_miso})
        list->clear();
    for (const auto& e : entries) {
        m_rows.push_back(e.row);
        for (QComboBox* list : {m_sck, m_ss, m_mosi, m_miso})
            list->addItem(Q(e.text));
    }
    // The fallbacks 0 to 3 spread names that match nothing over different rows. With only two
    // entries they give 0, 1, 0, 0, and with none each list gets -1.
    m_sck->setCurrentIndex(special_bus::SpiSelectIndex(entries, m_work.m_strSckName, 0));
    m_ss->setCurrentIndex(special_bus::SpiSelectIndex(entries, m_work.m_strSsName, 1));
    m_mosi->setCurrentIndex(special_bus::SpiSelectIndex(entries, m_work.m_Mosi.m_strName, 2));
    m_miso->setCurrentIndex(special_bus::SpiSelectIndex(entries, m_work.m_Miso.m_strName, 3));
    // Comes last, so that the enabled state follows the record just shown, including one stored as
    // running.
    SetLocked(m_work.m_nRunning != 0);
}

// Only narrows down an unlocked dialog: called while locked, it could enable controls that must
// stay disabled. The Active boxes themselves are not touched, so a line can be switched on again.
void CSpiSetupDlg::ApplyActives()
{
    m_ss->setEnabled(m_work.m_nSsActive != 0);
    for (QWidget* w : {static_cast<QWidget*>(m_mosiMode), static_cast<QWidget*>(m_mosi),
                       static_cast<QWidget*>(m_mosiColor)})
        w->setEnabled(m_work.m_Mosi.m_nActive != 0);
    for (QWidget* w : {static_cast<QWidget*>(m_misoMode), static_cast<QWidget*>(m_miso),
                       static_cast<QWidget*>(m_misoColor)})
        w->setEnabled(m_work.m_Miso.m_nActive != 0);
}

void CSpiSetupDlg::SetLocked(bool locked)
{
    for (QWidget* w : m_settings)
        w->setEnabled(!locked);
    m_stop->setEnabled(locked);
    // Unlocking has enabled every setting, so the controls of inactive lines are disabled again
    // afterwards. In the reverse order they would all end up enabled.
    if (!locked)
        ApplyActives();
}

// Gives null when nothing is selected, which accept() uses to refuse the OK.
const CViewItem* CSpiSetupDlg::RowOf(QComboBox* list) const
{
    const int i = list->currentIndex();
    return i >= 0 && i < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(i)] : nullptr;
}

void CSpiSetupDlg::OnStart()
{
    // All four lists need a selection, even those of inactive lines; an empty list has index -1.
    for (QComboBox* list : {m_sck, m_ss, m_mosi, m_miso})
        if (list->currentIndex() < 0)
            return;
    if (m_work.m_Mosi.m_nActive == 0 && m_work.m_Miso.m_nActive == 0) {
        Warn(kNoDataLineActive);
        return;
    }
    // Only the working copy is marked here. accept() later carries the flag to the document with
    // the rest of m_work.
    m_work.m_nRunning = 1;
    SetLocked(true);
}

void CSpiSetupDlg::OnStop()
{
    m_work.m_nRunning = 0;
    SetLocked(false);
}

void CSpiSetupDlg::OnDefault()
{
    m_work.SetDefaults();
    // Refills the lists too, so the names now in m_work are matched against the rows again.
    Show();
}

void CSpiSetupDlg::OnCustomize()
{
    if (!m_doc)
        return;
    // The box may have changed since m_custom was last set, and Customize picks its usable group
    // by this flag.
    m_custom.m_nSsActive = m_ssActive->isChecked() ? 1 : 0;
    const CParamClass& p = m_doc->GetParam();
    CSpiCustomizeDlg dlg(m_custom, p.GetClockMode(), static_cast<double>(p.GetInternalFrequency()), this);
    // The result stays in this dialog until its own OK.
    if (RunModal(dlg) == QDialog::Accepted)
        m_custom = dlg.Result();
}

void CSpiSetupDlg::accept()
{
    if (!m_doc)
        return;
    if (!m_mosiActive->isChecked() && !m_misoActive->isChecked()) {
        Warn(kNoDataLineActive);
        return;
    }
    // All rows are fetched and checked before m_work is written, so a refused OK leaves it as it
    // was. A row is required for inactive lines as well.
    const CViewItem* sck = RowOf(m_sck);
    const CViewItem* ss = RowOf(m_ss);
    const CViewItem* mosi = RowOf(m_mosi);
    const CViewItem* miso = RowOf(m_miso);
    if (!sck || !ss || !mosi || !miso)
        return;
    CSpiParameter& w = m_work;
    w.m_wBitOrder = static_cast<uint16_t>(m_follow->currentIndex() == 1 ? 1 : 0);
    // The record holds non-const base class pointers while the lists hold const rows, hence the
    // two casts. Ownership does not change.
    auto asObject = [](const CViewItem* row) { return const_cast<plat::CObject*>(static_cast<const plat::CObject*>(row)); };
    w.m_pSckRow = asObject(sck);
    w.m_strSckName = sck->GetName();
    w.m_nSckChannel = sck->GetChannel();
    w.m_pSsRow = asObject(ss);
    w.m_strSsName = ss->GetName();
    w.m_nSsChannel = ss->GetChannel();
    w.m_Mosi.m_pRow = asObject(mosi);
    w.m_Mosi.m_strName = mosi->GetName();
    // The narrowing loses nothing, since SpiChannelEntries lets through only channels from 0 to
    // 31.
    w.m_Mosi.m_wChannel = static_cast<uint16_t>(mosi->GetChannel());
    w.m_Miso.m_pRow = asObject(miso);
    w.m_Miso.m_strName = miso->GetName();
    w.m_Miso.m_wChannel = static_cast<uint16_t>(miso->GetChannel());
    w.m_nSsActive = m_ssActive->isChecked() ? 1 : 0;
    w.m_Mosi.m_nActive = m_mosiActive->isChecked() ? 1 : 0;
    w.m_Miso.m_nActive = m_misoActive->isChecked() ? 1 : 0;
    w.m_Mosi.m_crColor = m_mosiColor->GetColor();
    w.m_Miso.m_crColor = m_misoColor->GetColor();
    // An index of -1 would turn into 65535 when cast to uint16_t, so no selection is stored as
    // mode 0.
    w.m_Mosi.m_wMode = static_cast<uint16_t>(std::max(0, m_mosiMode->currentIndex()));
    w.m_Miso.m_wMode = static_cast<uint16_t>(std::max(0, m_misoMode->currentIndex()));
    // These fields are edited only in Customize, so they come from m_custom. A field added to that
    // dialog must be copied here too, or its value is lost on OK. SS active is not among them, as
    // the box above decides it.
    w.m_nSsLevel = m_custom.m_nSsLevel;
    w.m_dIdleTime = m_custom.m_dIdleTime;
    w.m_nDontCareDataBits = m_custom.m_nDontCareDataBits;
    w.m_strMisoName = m_custom.m_strMisoName;
    w.m_strMosiName = m_custom.m_strMosiName;
    w.m_Miso.m_wDataBits = m_custom.m_Miso.m_wDataBits;
    w.m_Mosi.m_wDataBits = m_custom.m_Mosi.m_wDataBits;
    // The document changes only here and in one assignment, so Cancel leaves its settings
    // untouched. The text mode and running flag set by the click handlers go along with it.
    m_doc->GetParam().GetSpiParameter() = w;
    QDialog::accept();
}

}  // namespace velmora
