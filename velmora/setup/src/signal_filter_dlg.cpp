#include "signal_filter_dlg.h"

#include "platform/number_typing.h"
#include "bc_menu.h"
#include "grid_paint.h"
#include "help_open.h"
#include "hex_byte_edit.h"
#include "modal_run.h"
#include "setup_strings.h"
#include "warning_dialogs.h"

#include "doc_host.h"
#include "time_text.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstdlib>

namespace velmora {

namespace {

using namespace grid_paint;

constexpr plat::COLORREF kCellColour = plat::Rgb(160, 192, 192);
constexpr plat::COLORREF kFrameDark = plat::Rgb(10, 10, 110);
constexpr int kGridHeight = 232;  // the painted area above the child controls
constexpr int kDefaultFlags[4] = {0x12, 0x34, 0x56, 0x78};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string T(const char* english)
{
    return plat::TranslateText(english);
}

int ProfileInt(const char* section, const char* key, int def)
{
    // Without a default profile the caller's default applies.
    auto profile = plat::CProfile::Default();
    return profile ? profile->GetInt(section, key, def) : def;
}

bool SixteenChannelFamily()
{
    // The same four families that CChannelRules::IsAvailable limits to 16 channels.
    const int f = CurrentIdentity().GetModelFamily();
    return f == 3 || f == 4 || f == 7 || f == 8;
}

plat::PRect P(const QRect& r)
{
    // QRect::right() is left + width - 1, while the painting code expects an exclusive edge. A
    // cell 37 wide at left 100 therefore gets right 137, not 136.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

CSignalFilterDlg::CSignalFilterDlg(CVelmoraDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    // Has to come first, since the painting and the warnings load their texts by id.
    RegisterSetupStrings();
    setObjectName("SignalFilterDlg169");
    setWindowTitle(Q(T("Signal Filter Setup")));
    // -1 means the channel is not offered for filtering. Channels that have a row in the document
    // get their real condition further down.
    m_condition.fill(-1);
    m_trigger.fill(0);

    auto* controls = new QWidget(this);
    auto* delayGroup = new QGroupBox(controls);
    m_delayBox = new QCheckBox(Q(T("Activate Filter Delay ")), delayGroup);
    auto* modeGroup = new QGroupBox(Q(T("Select Filter Delay Mode")), delayGroup);
    m_according = new QRadioButton(Q(T("According to Filter Condition ")), modeGroup);
    m_opposite = new QRadioButton(Q(T("Opposite of Filter Condition")), modeGroup);
    auto* startGroup = new QGroupBox(Q(T("Select Delay Start Point")), delayGroup);
    m_startEdge = new QRadioButton(Q(T("Start Edge")), startGroup);
    m_endEdge = new QRadioButton(Q(T("End Edge")), startGroup);
    m_period = new QRadioButton(Q(T("Period+Delay")), startGroup);
    m_delayEdit = new QLineEdit(delayGroup);
    // A time, or a count of samples while the display shows samples.
    plat::FollowNumberRule(m_delayEdit, [this] { return m_displayMode == 2 ? plat::NumberKind::Whole : plat::NumberKind::Decimal; });
    m_minLabel = new QLabel(delayGroup);
    m_maxLabel = new QLabel(delayGroup);
    m_unitLabel = new QLabel(delayGroup);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    modeLayout->addWidget(m_according);
    modeLayout->addWidget(m_opposite);
    auto* startLayout = new QVBoxLayout(startGroup);
    startLayout->addWidget(m_startEdge);
    startLayout->addWidget(m_endEdge);
    startLayout->addWidget(m_period);
    auto* delayLayout = new QGridLayout(delayGroup);
    delayLayout->addWidget(m_delayBox, 0, 0, 1, 2);
    delayLayout->addWidget(modeGroup, 1, 0);
    delayLayout->addWidget(startGroup, 1, 1);
    delayLayout->addWidget(m_delayEdit, 2, 0);
    delayLayout->addWidget(m_unitLabel, 2, 1);
    delayLayout->addWidget(m_minLabel, 3, 0);
    delayLayout->addWidget(m_maxLabel, 3, 1);

    auto* barGroup = new QGroupBox(controls);
    m_showBarBox = new QCheckBox(Q(T("Show Bar")), barGroup);
    m_barStyle = new QComboBox(barGroup);
    m_barWidthEdit = new QLineEdit(barGroup);
    plat::FollowNumberRule(m_barWidthEdit, [this] { return m_displayMode == 2 ? plat::NumberKind::Whole : plat::NumberKind::Decimal; });
    auto* barLayout = new QGridLayout(barGroup);
    barLayout->addWidget(m_showBarBox, 0, 0);
    barLayout->addWidget(new QLabel(Q(T("Bar Style")), barGroup), 1, 0);
    barLayout->addWidget(m_barStyle, 1, 1);
    barLayout->addWidget(new QLabel(Q(T("Bar Width")), barGroup), 2, 0);
    barLayout->addWidget(m_barWidthEdit, 2, 1);
    auto* flagGroup = new QGroupBox(Q(T("Insert Flag")), barGroup);
    flagGroup->setObjectName("1328");
    auto* flagLayout = new QHBoxLayout(flagGroup);
    for (int i = 0; i < 4; ++i) {
        m_flagEdits[i] = new CHexByteEdit(flagGroup);
        m_flagEdits[i]->setObjectName(QString::number(1329 + i));
        flagLayout->addWidget(new QLabel("0X", flagGroup));
        flagLayout->addWidget(m_flagEdits[i]);
    }
    barLayout->addWidget(flagGroup, 3, 0, 1, 2);
    flagGroup->hide();  // the insert flags are kept but never shown

    auto* ok = new QPushButton(Q(T("OK")), controls);
    auto* cancel = new QPushButton(Q(T("Cancel")), controls);
    auto* restore = new QPushButton(Q(T("Restore Defaults")), controls);
    restore->setObjectName("1087");
    auto* help = new QPushButton(Q(T("Help")), controls);
    help->setObjectName("1088");
    connect(help, &QPushButton::clicked, this, [] {
        OpenLanguageHelpTopic("Velmora.chm", "::/Introduction to Logic Analysis/Enable and Enable Delay.htm",
                              "::/Reference/Dialog/EnableD.htm");
    });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(restore);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* row = new QHBoxLayout(controls);
    row->addWidget(delayGroup);
    row->addWidget(barGroup);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the child controls clear of the grid, which is painted straight onto
    // the dialog.
    layout->setContentsMargins(0, kGridHeight, 0, 0);
    layout->addWidget(controls);
    // The painted grid needs 560 pixels; the controls below ask for what their texts need.
    layout->addSpacerItem(new QSpacerItem(560, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_delayBox->setObjectName("1131");
    m_according->setObjectName("1136");
    m_opposite->setObjectName("1137");
    m_startEdge->setObjectName("1133");
    m_endEdge->setObjectName("1134");
    m_period->setObjectName("1135");
    m_delayEdit->setObjectName("1021");
    m_minLabel->setObjectName("1156");
    m_maxLabel->setObjectName("1157");
    m_unitLabel->setObjectName("1109");
    m_showBarBox->setObjectName("1326");
    m_barStyle->setObjectName("1008");
    m_barWidthEdit->setObjectName("1015");

    connect(m_delayBox, &QCheckBox::clicked, this, [this] {
        m_delayOn = m_delayBox->isChecked();
        UpdateDelayControls();
    });
    // These handlers only record the choice in m_mode; StoreDelay translates it into the
    // document's form on OK. UpdateDelayControls relies on the same numbers to check the buttons.
    connect(m_according, &QRadioButton::clicked, this, [this] { m_mode.polarity = 1; });
    connect(m_opposite, &QRadioButton::clicked, this, [this] { m_mode.polarity = 2; });
    connect(m_startEdge, &QRadioButton::clicked, this, [this] { m_mode.start = 1; });
    connect(m_endEdge, &QRadioButton::clicked, this, [this] { m_mode.start = 2; });
    connect(m_period, &QRadioButton::clicked, this, [this] { m_mode.start = 3; });
    connect(m_showBarBox, &QCheckBox::clicked, this, [this] {
        m_showBar = m_showBarBox->isChecked();
        UpdateBarControls(HasAnyCondition(), m_showBar);
    });
    connect(m_barStyle, &QComboBox::activated, this, [this](int i) {
        m_barStyleValue = i;
        UpdateBarControls(HasAnyCondition(), m_showBar);
    });
    connect(restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The event filter lets Enter reach OnOK from every child. A widget created after this loop
    // would not be covered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Without a document the controls exist but stay unfilled, and OnOK and OnRestoreDefaults
    // return at once.
    if (!m_doc)
        return;
    // Opening
    const CParamClass& p = m_doc->GetParam();
    m_delayOn = p.IsFilterDelayOn();
    m_delayTime = p.GetFilterDelayTime();
    // Read once for the life of the dialog. Mode 2 shows clock counts, other values show times.
    m_displayMode = ProfileInt("AreaDataMode", "IndexMode", CVelmoraDoc::kDefaultIndexMode);
    m_showBar = p.IsFilterBarShown();
    m_barStyleValue = p.GetFilterBarStyle();
    m_barWidth = p.GetFilterBarWidth();
    // Only channels with a row leave the -1 state, so the grid offers just the channels the
    // document displays.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const int c = m_doc->GetViewItem(i)->GetChannel();
        if (c >= 0 && c < kChannels)
            m_condition[c] = p.GetFilterCondition(c);
    }
    const CViewItem* sel = m_doc->GetSelectedViewItem();
    // With nothing selected the frame starts at channel 0. A selected bus gives -1, so no cell is
    // framed until the user clicks one.
    m_selected = !sel ? 0 : sel->IsBus() ? -1 : sel->GetChannel();
    // The input channel of an active trigger module is withdrawn from filtering. This has to
    // follow the loop above, which would otherwise overwrite the -1.
    if (p.IsTriggerModuleActive()) {
        const int in = m_doc->GetTriggerModuleInChannel();
        if (in >= 0 && in < kChannels)
            m_condition[in] = -1;
    }
    // These conditions are only drawn for comparison; the dialog does not write them back.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem* r = m_doc->GetViewItem(i);
        if (r->GetChannel() >= 0 && r->GetChannel() < kChannels)
            m_trigger[r->GetChannel()] = r->GetTriggerCondition();
    }
    m_mode = filter::DelayModeFromStored(p.GetFilterDelayMode(), p.GetFilterDelayEdge());
    InitDelayAvailability();
    ShowDelayTime(filter::kMaxClocks);
    UpdateBarControls(HasAnyCondition(), m_showBar);
    m_barStyle->addItem(Q(T("Original")));
    m_barStyle->addItem(Q(T("Bar")));
    // setCurrentIndex does not emit activated, so the handler above does not run here. Stored
    // styles other than 1 appear as "Original".
    m_barStyle->setCurrentIndex(m_barStyleValue == 1 ? 1 : 0);
    UpdateBarControls(HasAnyCondition(), m_showBar);
    ShowBarWidth();
    for (int i = 0; i < 4; ++i) {
        char text[16];
        // Hexadecimal without a prefix, because the "0X" stands in a label before each field.
        std::snprintf(text, sizeof text, "%X", p.GetInsertFlag(i));
        m_flags[i] = text;
        m_flagEdits[i]->setText(Q(m_flags[i]));
    }
    ok->setFocus();
}

QRect CSignalFilterDlg::CellRect(int c)
{
    // Channel 0 is the rightmost cell and each port of eight takes one row. Channel 10 lies 2 * 45
    // = 90 pixels left of the origin and 44 below it.
    return QRect(kOriginX - 45 * (c % 8), kOriginY + 44 * (c / 8), 37, 18);
}

QRect CSignalFilterDlg::TriggerCellRect(int c)
{
    // Uses the columns of CellRect with its own first row, so channel 10 is at y = 48 + 44 = 92.
    return QRect(kOriginX - 45 * (c % 8), 48 + 44 * (c / 8), 37, 18);
}

int CSignalFilterDlg::HitTest(int x, int y)
{
    for (int c = 0; c < kChannels; ++c) {
        const plat::PRect r = P(CellRect(c));
        // Strict comparisons leave out the left and top pixel lines of a cell. A point between
        // cells gives -1, which Offered rejects.
        if (x > r.left && x < r.right && y > r.top && y < r.bottom)
            return c;
    }
    return -1;
}

bool CSignalFilterDlg::Offered(int c) const
{
    // The range test comes first because callers pass the -1 of HitTest or of a selected bus,
    // which must not index the array.
    return c >= 0 && c < kChannels && m_condition[c] != -1 && m_doc && c < m_doc->GetChannelCount();
}

bool CSignalFilterDlg::HasAnyCondition() const
{
    for (int c : m_condition)
        if (c == 1 || c == 2)
            return true;
    return false;
}

double CSignalFilterDlg::Rate() const
{
    return m_doc ? m_doc->GetParam().GetSamplingFrequency() : 0;
}

QImage CSignalFilterDlg::Render()
{
    // At least 560 wide even when the dialog is narrower, because the grid lines run to x = 540.
    QImage image(std::max(width(), 560), kGridHeight, QImage::Format_RGB32);
    plat::CPainter dc(image);
    dc.FillRect({0, 0, image.width(), image.height()}, kFace);
    // The column digits take their position from the cells, so 0 stands at the right and 7 at the
    // left.
    for (int k = 0; k < 8; ++k)
        Label(dc, CellRect(k).left() + 12, 26, 100, std::to_string(k));
    for (int r = 0; r < 4; ++r) {
        Label(dc, 30, 61 + 44 * r, 90, PortLabel(r));
        Label(dc, 75, 51 + 44 * r, 90, plat::LoadString(kIdsTriggerCondition));
        Label(dc, 75, 71 + 44 * r, 90, plat::LoadString(kIdsFilterCondition));
    }
    for (int c = 0; c < kChannels; ++c) {
        plat::PRect r = P(CellRect(c));
        const bool offered = Offered(c);
        // The selected cell gets dark top and left edges and white bottom and right edges, which
        // makes it look sunken. The rectangle then shrinks by one pixel on each side so that the
        // fill below does not cover the frame.
        if (offered && c == m_selected) {
            dc.FillRect({r.left, r.top, r.right, r.top + 1}, kFrameDark);
            dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, kFrameDark);
            dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, plat::Rgb(255, 255, 255));
            dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, plat::Rgb(255, 255, 255));
            r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
        dc.FillRect(r, kShadow);
        dc.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, offered ? kCellColour : kFace);
        // A cell that is not offered is drawn as don't care on the plain face colour, so the -1
        // does not reach the drawing helper.
        DrawCentred(dc, r, offered ? m_condition[c] : 0, 0);
        if (offered && c == m_selected) {
            // A strip at the right edge of the selected cell holds a small triangle pointing down.
            const int x = r.right - 6;
            VLine(dc, x, r.top, r.bottom);
            dc.SetPen(plat::PenStyle::Solid, 1, 0);
            dc.SetBrush(0);
            dc.Polygon({{x + 2, r.top + 6}, {r.right - 2, r.top + 6}, {x + 3, r.bottom - 7}});
        }
    }
    for (int c = 0; c < kChannels; ++c)
        DrawCentred(dc, P(TriggerCellRect(c)), m_trigger[c], 1);
    for (int j = 0; j <= 8; ++j)
        HLine(dc, 70, 540, 45 + 22 * j);
    for (int x : {25, 70, 180, 540})
        VLine(dc, x, 45, 221);
    for (int y : {45, 89, 133, 177, 221})
        HLine(dc, 25, 70, y);
    return image;
}

void CSignalFilterDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

void CSignalFilterDlg::LeftPress(int x, int y)
{
    const int c = HitTest(x, y);
    if (!Offered(c))
        return;
    // The first click on a cell only selects it. Each further click steps the condition from 0 to
    // 1 to 2 and back to 0.
    if (c != m_selected)
        m_selected = c;
    else
        m_condition[c] = m_condition[c] >= 2 ? 0 : m_condition[c] + 1;
    repaint();
    // The click may have set the first condition or cleared the last one, and the delay and bar
    // controls depend on that.
    UpdateDelayAvailability();
}

void CSignalFilterDlg::RightPress(int x, int y)
{
    const int c = HitTest(x, y);
    if (!Offered(c))
        return;
    // Only selects the cell; the menu waits for the button to be released.
    m_selected = c;
    update();
}

void CSignalFilterDlg::RightRelease(int x, int y, const QPoint& screen)
{
    if (!Offered(m_selected))
        return;
    const plat::PRect r = P(CellRect(m_selected));
    // The menu opens only when the button is released over the selected cell, so dragging away
    // cancels it.
    if (!(x > r.left && x < r.right && y > r.top && y < r.bottom))
        return;
    BCMenu menu(this);
    menu.LoadMenu(178);
    menu.LoadToolbar(246);
    if (const unsigned id = menu.TrackPopupMenu(screen))
        MenuCommand(id);
    update();
}

void CSignalFilterDlg::MenuCommand(unsigned id)
{
    // m_selected can be -1 after opening on a bus, so it is checked before it is used as an index.
    if (m_selected < 0 || m_selected >= kChannels)
        return;
    if (id == kCmdDontCare)
        m_condition[m_selected] = 0;
    else if (id == kCmdHigh)
        m_condition[m_selected] = 1;
    else if (id == kCmdLow)
        m_condition[m_selected] = 2;
    else
        return;
    UpdateDelayAvailability();
    update();
}

void CSignalFilterDlg::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        LeftPress(p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        RightPress(p.x(), p.y());
    QDialog::mousePressEvent(e);
}

void CSignalFilterDlg::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second click already arrived as a second press; the double click adds nothing.
    e->accept();
}

void CSignalFilterDlg::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton)
        RightRelease(p.x(), p.y(), e->globalPosition().toPoint());
    QDialog::mouseReleaseEvent(e);
}

bool CSignalFilterDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter means OK whichever child has the focus. Returning true ends the key press
            // here, so the dialog's default button handling does not act on it as well.
            OnOK();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CSignalFilterDlg::InitDelayAvailability()
{
    IDocumentHost* host = GetDocumentHost();
    const bool loaded = host && host->GetModelOptions().IsLoaded();
    // The delay needs at least one condition and no compression. Loaded model options must also
    // grant option 7; without loaded options the delay is allowed.
    if (HasAnyCondition() && m_doc && !m_doc->GetParam().GetCompression())
        m_delayAllowed = !loaded || host->GetModelOptions().GetOption(7) != 0;
    else
        m_delayAllowed = false;
    m_delayBox->setEnabled(m_delayAllowed);
    UpdateDelayControls();
}

void CSignalFilterDlg::UpdateDelayAvailability()
{
    UpdateBarControls(HasAnyCondition(), m_showBar);
    InitDelayAvailability();
}

void CSignalFilterDlg::UpdateDelayControls()
{
    // m_delayOn keeps the user's wish while the delay is not allowed. Clearing the last condition
    // unchecks the box, and setting a condition again brings the check back, because setChecked
    // does not emit clicked.
    const bool on = m_delayOn && m_delayAllowed;
    m_delayBox->setChecked(on);
    for (QWidget* w : std::initializer_list<QWidget*>{m_according, m_opposite, m_startEdge, m_endEdge, m_period,
                                                      m_delayEdit})
        w->setEnabled(on);
    m_according->setChecked(m_mode.polarity == 1);
    m_opposite->setChecked(m_mode.polarity == 2);
    m_startEdge->setChecked(m_mode.start == 1);
    m_endEdge->setChecked(m_mode.start == 2);
    m_period->setChecked(m_mode.start == 3);
}

void CSignalFilterDlg::UpdateBarControls(bool any, bool show)
{
    // Compression rules out the filter bar whatever the conditions are.
    if (m_doc && m_doc->GetParam().GetCompression())
        any = false;
    if (any) {
        m_showBarBox->setEnabled(true);
        m_showBarBox->setChecked(show);
        const bool sixteen = SixteenChannelFamily();
        // Sixteen-channel families can use only the first two flag fields; the others use all
        // four.
        for (int i = 0; i < 4; ++i)
            m_flagEdits[i]->setEnabled(show && (i < 2 || !sixteen));
    } else {
        m_showBarBox->setEnabled(false);
        m_showBarBox->setChecked(false);
        for (CHexByteEdit* e : m_flagEdits)
            e->setEnabled(false);
    }
    m_barStyle->setEnabled(show);
    // The width matters only for style 1, "Bar".
    m_barWidthEdit->setEnabled(show && m_barStyleValue == 1);
}

std::string CSignalFilterDlg::ClocksText(int clocks) const
{
    if (m_displayMode == 2)
        return std::to_string(clocks);
    return SamplesTimeText(clocks, Rate());
}

// maxShown affects only the label. Limits on the typed value are applied by ValidateClocks.
void CSignalFilterDlg::ShowDelayTime(int maxShown)
{
    m_delayEdit->setText(Q(ClocksText(m_delayTime)));
    if (m_displayMode == 2) {
        m_minLabel->setText("(Min: 1)");
        m_maxLabel->setText(Q("(Max: " + std::to_string(maxShown) + ")"));
    } else {
        m_minLabel->setText(Q("(Min:" + ClocksText(1) + ")"));
        m_maxLabel->setText(Q("(Max:" + ClocksText(maxShown) + ")"));
    }
    m_unitLabel->clear();
}

void CSignalFilterDlg::ShowBarWidth()
{
    m_barWidthEdit->setText(Q(ClocksText(m_barWidth)));
}

bool CSignalFilterDlg::Report(const std::string& text)
{
    // Returns true when the warning dialog was shown. With MESSAGEENABLE set to 1 the text goes to
    // the status bar with a beep instead, and the result is false, which ValidateClocks uses to
    // decide whether OK may continue.
    if (ProfileInt("WARNING", "MESSAGEENABLE", 0) != 1) {
        CWarningDlg dlg(text, this);
        RunModal(dlg);
        return true;
    }
    m_doc->GetParam().SetWarningText(text);
    if (IDocumentHost* host = GetDocumentHost())
        host->UpdateStatusBar(*m_doc);
    QApplication::beep();
    return false;
}

namespace {

// The text's leading integer (a text without leading digits reads as 0).
long long IntegerOf(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

bool CSignalFilterDlg::ValidateClocks(QLineEdit* edit, bool barWidth, int& clocks)
{
    const std::string text = edit->text().toStdString();
    double seconds = 0;
    if (!CTimeText::IsNumberText(text) || (m_displayMode != 2 && !CTimeText::TextToTime(text, seconds))) {
        plat::MessageBox(plat::LoadString(kIdsCheckCharacters), plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    const filter::ClockCheck check =
        m_displayMode == 2 ? filter::CheckClocks(IntegerOf(text)) : filter::CheckTime(seconds, Rate(), clocks);
    clocks = check.clocks;
    if (!check.corrected)
        return true;
    const bool shown = Report(plat::LoadString(kIdsPerfectValue) + ClocksText(check.clocks));
    edit->setText(Q(ClocksText(check.clocks)));
    // A corrected count: the delay asks for a second OK, the bar width goes on.
    // A corrected time: both ask for a second OK when the warning dialog showed it.
    if (m_displayMode == 2)
        return barWidth;
    return !shown;
}

void CSignalFilterDlg::StoreConditions()
{
    CParamClass& p = m_doc->GetParam();
    const int n = std::min<int>(m_doc->GetChannelCount(), kChannels);
    // Channels that are not offered are stored as don't care, so the internal -1 does not enter
    // the parameter block.
    for (int c = 0; c < n; ++c)
        p.SetFilterCondition(c, m_condition[c] < 0 ? 0 : m_condition[c]);
}

void CSignalFilterDlg::StoreDelay()
{
    CParamClass& p = m_doc->GetParam();
    const bool on = m_delayOn && m_delayAllowed;
    p.SetFilterDelayOn(on);
    // State 3 replaces the 1 that OnOK has just set, so this must run after it. The delay is
    // allowed only with a condition present, so 3 does not replace the 0 of an inactive filter.
    if (on)
        p.SetFilterState(3);
    int polarity = 1, edge = 0;
    filter::StoredFromDelayMode(m_mode, polarity, edge);
    // Mode, edge and time are stored even when the delay is off, so the next opening shows them
    // again.
    p.SetFilterDelayMode(polarity);
    p.SetFilterDelayEdge(edge);
    p.SetFilterDelayTime(m_delayTime);
}

void CSignalFilterDlg::StoreBar()
{
    CParamClass& p = m_doc->GetParam();
    p.SetFilterBarShown(m_showBar);
    // Converts m_flags, not the fields themselves, so OnOK has to copy the field texts first.
    for (int i = 0; i < 4; ++i)
        p.SetInsertFlag(i, filter::InsertFlagFromText(m_flags[i], i));
    p.SetFilterBarStyle(m_barStyleValue);
    p.SetFilterBarWidth(m_barWidth);
}

void CSignalFilterDlg::OnOK()
{
    if (!m_doc)
        return;
    // Typing in the flag fields is not tracked, so their texts are collected here.
    for (int i = 0; i < 4; ++i)
        m_flags[i] = m_flagEdits[i]->text().toStdString();
    CParamClass& p = m_doc->GetParam();
    if (HasAnyCondition()) {
        // Every check runs before anything is stored: a refused OK changes nothing.
        if (m_showBar && m_barStyleValue == 1 && !ValidateClocks(m_barWidthEdit, true, m_barWidth))
            return;
        if (m_delayOn && m_delayAllowed && !ValidateClocks(m_delayEdit, false, m_delayTime))
            return;
        // 1 stands for filtering by conditions alone; StoreDelay raises it to 3 when the delay is
        // on.
        p.SetFilterState(1);
        p.SetFilterOn(true);
    } else {
        // Without a condition the filter is switched off, and the width and delay fields are not
        // checked. The values held in the members are still stored below.
        p.SetFilterState(0);
        p.SetFilterOn(false);
    }
    StoreConditions();
    StoreDelay();
    StoreBar();
    // Set on every accepted OK, even when no value differs from before.
    m_doc->SetSettingsChanged(true);
    QDialog::accept();
}

void CSignalFilterDlg::OnRestoreDefaults()
{
    if (!m_doc)
        return;
    // Resets the dialog's own values only; the document's parameters change when OK is pressed.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const int c = m_doc->GetViewItem(i)->GetChannel();
        if (c >= 0 && c < kChannels && c < m_doc->GetChannelCount())
            m_condition[c] = 0;
    }
    UpdateDelayAvailability();
    // Has to precede ShowDelayTime, which writes the member into the field.
    m_delayTime = 1;
    IDocumentHost* host = GetDocumentHost();
    const bool loaded = host && host->GetModelOptions().IsLoaded();
    ShowDelayTime(loaded ? host->GetModelOptions().GetOption2(3) : filter::kMaxClocks);
    m_delayOn = false;
    // With the conditions cleared there is nothing to delay. Setting a condition in the grid works
    // this flag out again.
    m_delayAllowed = false;
    m_mode = {1, 1};
    UpdateDelayControls();
    m_showBar = false;
    for (int i = 0; i < 4; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%X", kDefaultFlags[i]);
        m_flags[i] = text;
        m_flagEdits[i]->setText(text);
    }
    UpdateBarControls(HasAnyCondition(), m_showBar);
    m_barWidth = 1;
    m_barStyleValue = 0;
    m_barStyle->setCurrentIndex(0);
    ShowBarWidth();
    UpdateBarControls(HasAnyCondition(), m_showBar);
    repaint();
}

bool RunSignalFilterDialog(CVelmoraDoc& doc)
{
    // The dialog writes to the document itself during OK, so the result only tells the caller
    // whether that happened.
    CSignalFilterDlg dlg(&doc, nullptr);
    return RunModal(dlg) == QDialog::Accepted;
}

}  // namespace velmora
