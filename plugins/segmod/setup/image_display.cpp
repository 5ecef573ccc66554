// The Image Display window: frame stepping, playing, Loop, the speed menu
// and the title.
#include "image_display.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>

#include "busui/setup_kit.h"
#include "segment_setup.h"

namespace segmod {

namespace {

// Describes one button of a window that replays the records of the last decode. The set-up steps
// walk kButtons and reach each widget through its id, which is also its object name. In use, the
// timer and the buttons move m_frame and ask for a repaint. RenderFrame then applies the rules for
// the end of the records, draws the frame through the panel and refreshes the title.
struct ButtonRow {
    int id;
    int tip;               // string id of the tooltip
    uint32_t bitmaps[4];   // normal, hover, pressed, disabled
    int left;
};

// The columns are 41 pixels apart, a face of 39 and a gap of 2. Play and Pause share the place at
// 297, so only one of them may be visible, which ShowPlay sees to.
constexpr ButtonRow kButtons[] = {
    {CImageDisplayDlg::IdCapture, 114, {1056, 1059, 1057, 1058}, 10},
    {CImageDisplayDlg::IdSetup, 117, {1060, 1063, 1061, 1062}, 51},
    {CImageDisplayDlg::IdAmount, 120, {1036, 1039, 1037, 1038}, 92},
    {CImageDisplayDlg::IdSpeed, 123, {1064, 1067, 1065, 1066}, 133},
    {CImageDisplayDlg::IdFullScreen, 126, {1040, 1043, 1041, 1042}, 174},
    {CImageDisplayDlg::IdLoop, 129, {1030, 1033, 1031, 1034}, 215},
    {CImageDisplayDlg::IdPrevious, 138, {1052, 1055, 1053, 1054}, 256},
    {CImageDisplayDlg::IdPlay, 132, {1048, 1051, 1049, 1050}, 297},
    {CImageDisplayDlg::IdPause, 144, {1072, 1075, 1073, 1077}, 297},
    {CImageDisplayDlg::IdNext, 141, {1044, 1047, 1045, 1046}, 338},
    {CImageDisplayDlg::IdStop, 135, {1068, 1071, 1069, 1070}, 379},
};
constexpr int kButtonTop = 197;

// An id without a row gets the first one, so the reference is valid for any id.
const ButtonRow& RowOf(int id)
{
    for (const ButtonRow& r : kButtons)
        if (r.id == id)
            return r;
    return kButtons[0];
}

void GiveBitmaps(CImageButton* b, int id)
{
    const ButtonRow& r = RowOf(id);
    b->SetBitmaps(r.bitmaps[0], r.bitmaps[1], r.bitmaps[2], r.bitmaps[3], 0);
}

// The speed menu's items of a language (the times sign differs).
QString SpeedItem(int language, int speedIndex)
{
    // speedIndex counts from 1, so 1 gives "x10" and 4 gives "x1". The caller must keep it within
    // 1 to 7, as nothing is checked here.
    static const char* const kEnglish[] = {"x10", "x5", "x2", "x1", "/2", "/5", "/10"};
    QString item = QString::fromLatin1(kEnglish[speedIndex - 1]);
    if (language == 1 || language == 2)
        item.replace(QLatin1Char('x'), QChar(0x00D7));
    return item;
}

} // namespace

// One record shared by the whole process. The dialog's constructor resets it, so a new window
// starts from the defaults and not from where the last one ended.
ImageDisplayStateRecord& ImageDisplayState()
{
    static ImageDisplayStateRecord state;
    return state;
}

int ImageDisplayTemplate(int language)
{
    return language == 1 ? 1004 : language == 2 ? 1009 : 1010;
}

// The period in milliseconds is 200 divided by the speed: x10 gives 20 and /10 gives 2000. An
// index out of range gets the 200 of x1.
int CImageDisplayDlg::SpeedPeriod(int speedIndex)
{
    static constexpr int kPeriods[kSpeeds] = {20, 40, 100, 200, 400, 1000, 2000};
    return speedIndex >= 1 && speedIndex <= kSpeeds ? kPeriods[speedIndex - 1] : 200;
}

// The order matters: the state is reset before it is copied into members, the records are filled
// before the panel is given them, and OnInitDialog comes last because it uses the widgets, the
// records and the panel.
CImageDisplayDlg::CImageDisplayDlg(SegmentModule& module, int dialogId, QWidget* parent)
    : QDialog(parent), m_module(module), m_dialogId(dialogId)
{
    // Button() finds a widget by this object name, so a button made without it would be missed by
    // the set-up steps.
    auto make = [this](int id) {
        auto* b = new CImageButton(this);
        b->setObjectName(QString::number(id));
        return b;
    };
    m_capture = make(IdCapture);
    m_setup = make(IdSetup);
    m_amount = make(IdAmount);
    m_speed = make(IdSpeed);
    m_fullScreen = make(IdFullScreen);
    m_loop = make(IdLoop);
    m_play = make(IdPlay);
    m_stop = make(IdStop);
    m_previous = make(IdPrevious);
    m_next = make(IdNext);
    m_pause = make(IdPause);
    m_hiddenCheck = new QCheckBox(this);
    m_hiddenCheck->setObjectName(QString::number(IdHiddenCheck));
    m_hiddenCheck->hide();
    m_hiddenCheck->setEnabled(false);

    ImageDisplayState() = ImageDisplayStateRecord{};
    const ImageDisplayStateRecord& s = ImageDisplayState();
    m_frame = s.frame;
    m_speedIndex = s.speedIndex;
    m_playState = s.playState;
    m_timerPeriod = s.timerPeriod;
    m_showFrameNumber = s.showFrameNumber;
    m_stopAtEnd = s.stopAtEnd != 0;

    // The window replays what the last decode left; a decode while it is open
    // changes nothing it shows.
    if (const CBPOParamters* r = module.Record(); r && r->m_pKinds) {
        const BusArray<int16_t>& kinds = *r->m_pKinds;
        // A negative size counts as empty, which keeps the end pointer from lying before the
        // start.
        m_records.kinds.assign(kinds.m_pData, kinds.m_pData + std::max(0, kinds.GetSize()));
    }
    const DecodedTextList& texts = module.Texts();
    m_records.texts.reserve(static_cast<size_t>(std::max(0, texts.GetCount())));
    for (int t = 0; t < texts.GetCount(); ++t)
        m_records.texts.push_back(texts.GetText(t));
    m_panel = std::make_unique<CLedDisplayPanel>(module, m_records);
    // -1 means that no frame has been matched to a text yet.
    m_textIndex = -1;
    m_characterRecords.clear();

    setWindowTitle(dialogId == 1010 ? QStringLiteral("Image Display") : QString::fromUtf8("影像解析"));
    setFixedSize(kDisplayWidth, kDisplayHeight);
    // A coarse timer may drift by some percent. The precise type aims at the millisecond, which
    // counts most at the 20 ms period.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CImageDisplayDlg::OnTimer);

    connect(m_previous, &QPushButton::clicked, this, &CImageDisplayDlg::OnPrevious);
    connect(m_next, &QPushButton::clicked, this, &CImageDisplayDlg::OnNext);
    connect(m_play, &QPushButton::clicked, this, &CImageDisplayDlg::OnPlay);
    connect(m_pause, &QPushButton::clicked, this, &CImageDisplayDlg::OnPause);
    connect(m_stop, &QPushButton::clicked, this, &CImageDisplayDlg::OnStop);
    connect(m_loop, &QPushButton::clicked, this, &CImageDisplayDlg::OnLoop);
    connect(m_amount, &QPushButton::clicked, this, &CImageDisplayDlg::OnDisplayAmount);
    connect(m_speed, &QPushButton::clicked, this, &CImageDisplayDlg::OnPlaySpeed);
    // The forced Disabled face does not stop clicks, so it is tested here.
    connect(m_capture, &QPushButton::clicked, this, [this] {
        if (m_capture->GetFaceState() != CImageButton::Disabled)
            OnCapture();
    });
    connect(m_setup, &QPushButton::clicked, this, [this] {
        if (m_setup->GetFaceState() != CImageButton::Disabled)
            OnSetup();
    });
    OnInitDialog();
}

CImageDisplayDlg::~CImageDisplayDlg() = default;

void CImageDisplayDlg::OnInitDialog()
{
    UpdateTitle(m_frame, m_message);
    ShowPlayOrPause();
    BuildGlyphRecordList();
    LoadButtonBitmaps();
    LayoutButtons();
    SetButtonTips();
    m_panel->Create(QRect(0, 0, kDisplayWidth, kDisplayHeight));
    if (m_playState == Playing)
        m_timer.start(m_timerPeriod);
}

// The result is null for an id without a button. The set-up loops use it unchecked because the
// constructor makes one for each row of kButtons.
CImageButton* CImageDisplayDlg::Button(int id) const
{
    return findChild<CImageButton*>(QString::number(id));
}

// ---------------------------------------------------------------- set-up steps

void CImageDisplayDlg::BuildGlyphRecordList()
{
    // Collects the indexes of the records whose kind is Digit or above, in rising order, which the
    // binary search in MapFrameToText needs. The place in this list serves as the text index. The
    // unsigned cast makes a negative kind a large one, so it is listed too.
    for (int r = 0; r < Count(); ++r)
        if (static_cast<uint16_t>(m_records.kinds[static_cast<size_t>(r)]) >= kind::Digit)
            m_characterRecords.push_back(r);
}

void CImageDisplayDlg::LoadButtonBitmaps()
{
    // Pause gets its bitmaps in UpdatePlayButtons once playing starts. Until then it paints as
    // plain button colour.
    for (const ButtonRow& r : kButtons)
        if (r.id != IdPause)
            GiveBitmaps(Button(r.id), r.id);
}

void CImageDisplayDlg::LayoutButtons()
{
    for (const ButtonRow& r : kButtons)
        Button(r.id)->setGeometry(r.left, kButtonTop, kFaceWidth, kFaceHeight);
}

void CImageDisplayDlg::SetButtonTips()
{
    for (const ButtonRow& r : kButtons) {
        const QString tip = QString::fromStdString(m_module.LoadStringById(r.tip));
        Button(r.id)->SetTooltipText(&tip, true);
    }
    // These are the starting faces. Amount is pressed while the frame number is in the title, the
    // same meaning OnDisplayAmount gives it.
    m_fullScreen->SetFaceState(CImageButton::Disabled);
    m_capture->SetFaceState(CImageButton::Disabled);
    m_setup->SetFaceState(CImageButton::Disabled);
    m_amount->SetFaceState(CImageButton::Pressed);
}

// Only Paused shows Play here. The stepping commands, which leave other states, call ShowPlay
// themselves.
void CImageDisplayDlg::ShowPlayOrPause()
{
    ShowPlay(m_playState == Paused);
}

void CImageDisplayDlg::ShowPlay(bool play)
{
    m_play->setVisible(play);
    m_pause->setVisible(!play);
}

// The face is also the lock: OnPrevious and OnNext return at once while it is Disabled.
void CImageDisplayDlg::SetStepFaces(int face)
{
    m_previous->SetFaceState(face);
    m_next->SetFaceState(face);
}

// Commands do not draw. The update leads to paintEvent, and RenderFrame there may still correct
// m_frame.
void CImageDisplayDlg::InvalidatePanel()
{
    update(m_panel->GetInnerRect());
}

void CImageDisplayDlg::Warn(int stringId)
{
    busui::ShowSetupMessage(this, kMessageCaption, m_module.LoadStringById(stringId));
}

// ---------------------------------------------------------------- title and texts

void CImageDisplayDlg::UpdateTitle(int frame, const QString& message)
{
    // With frame 12 and the message AB, the string is followed by "(12frame-AB)". Without com
    // lines in use or without a message it is "(12frame)".
    QString title = QString::fromStdString(m_module.LoadStringById(93));
    if (m_showFrameNumber) {
        title += QLatin1Char('(') + QString::number(frame) + QStringLiteral("frame");
        if (ComLinesInUse(m_module) && !message.isEmpty())
            title += QLatin1Char('-') + message;
        title += QLatin1Char(')');
    }
    // The window keeps its old title for a frame past the records, while m_title takes the new
    // text in either case.
    if (frame < Count())
        setWindowTitle(title);
    m_title = title;
}

void CImageDisplayDlg::MapFrameToText(int frame)
{
    if (!ComLinesInUse(m_module) || m_characterRecords.empty())
        return;
    // Only an exact hit changes the text index. With character records 3, 7 and 8, frame 7 selects
    // text 1, while frame 5 leaves the text of the character before it in place.
    const auto it = std::lower_bound(m_characterRecords.begin(), m_characterRecords.end(), frame);
    if (it != m_characterRecords.end() && *it == frame)
        m_textIndex = static_cast<int>(it - m_characterRecords.begin());
}

// ---------------------------------------------------------------- painting

void CImageDisplayDlg::RenderFrame()
{
    const QRect client(0, 0, kDisplayWidth, kDisplayHeight);
    m_panel->Layout(client);
    const int last = Last();
    // With m_stopAtEnd set, a window that is not playing is held on the last frame, and one that
    // is playing is paused there. Otherwise playing or paused wraps to frame 0, but only once past
    // the last frame, so that one is drawn too. The stepped states never wrap.
    if (m_frame >= last) {
        if (m_stopAtEnd && m_playState != Playing) {
            m_timer.stop();
            m_frame = last;
        } else if (m_frame > last && !m_stopAtEnd && (m_playState == Playing || m_playState == Paused)) {
            m_frame = 0;
            m_textIndex = 0;
        } else if (m_playState == Playing && m_stopAtEnd) {
            // Playing stops on the last frame.
            m_timer.stop();
            m_frame = last;
            m_playState = Paused;
            ShowPlay(true);
            m_play->setFocus();
            SetStepFaces(CImageButton::Normal);
        }
    }
    // Stop is open only while playing. Its face is renewed with each paint, and OnStop relies on
    // it.
    m_stop->SetFaceState(m_playState == Playing ? CImageButton::Normal : CImageButton::Disabled);
    // The rules above may have copied Last() into m_frame, so a negative index is lifted to 0
    // before drawing.
    if (m_frame < 0)
        m_frame = 0;
    m_panel->DrawFrame(m_frame, m_textIndex);
    // The message is read after DrawFrame so that the title is built from the panel's text as it
    // stands once this frame is drawn.
    m_message = m_panel->GetMessageText();
    UpdateTitle(m_frame, m_message);
}

void CImageDisplayDlg::paintEvent(QPaintEvent*)
{
    // Any repaint, also one the window system asks for, runs the end rules and can therefore
    // change the play state.
    RenderFrame();
    QPainter p(this);
    const QRect panel = m_panel->GetPanelRect();
    p.drawImage(panel.topLeft(), m_panel->Image(), QRect(0, 0, panel.right() + 1, kPanelHeight));
}

// ---------------------------------------------------------------- commands

void CImageDisplayDlg::OnTimer()
{
    // The count may run past the last frame here. RenderFrame wraps or stops it before anything is
    // drawn.
    ++m_frame;
    MapFrameToText(m_frame);
    if (m_playState == Playing)
        UpdateTitle(m_frame, m_message);
    InvalidatePanel();
}

void CImageDisplayDlg::OnPlay()
{
    // A second call while playing leaves the running interval alone.
    if (m_playState != Playing) {
        m_timer.start(m_timerPeriod);
        m_playState = Playing;
    }
    UpdatePlayButtons();
}

void CImageDisplayDlg::OnPause()
{
    m_playState = Paused;
    m_timer.stop();
    UpdatePlayButtons();
    UpdateTitle(m_frame, m_message);
}

void CImageDisplayDlg::UpdatePlayButtons()
{
    if (m_playState == Playing) {
        GiveBitmaps(m_pause, IdPause);
        ShowPlay(false);
        // Play pressed on the last frame starts over from 0. Without this, RenderFrame would pause
        // again at once when m_stopAtEnd is set.
        if (m_frame >= Last())
            m_frame = 0;
        SetStepFaces(CImageButton::Disabled);
    } else if (m_playState == Paused) {
        GiveBitmaps(m_play, IdPlay);
        ShowPlay(true);
        SetStepFaces(CImageButton::Normal);
    }
}

void CImageDisplayDlg::OnStop()
{
    if (m_stop->GetFaceState() == CImageButton::Disabled)
        return;
    m_frame = 0;
    m_playState = Paused;
    m_timer.stop();
    ShowPlay(true);
    SetStepFaces(CImageButton::Normal);
    InvalidatePanel();
}

void CImageDisplayDlg::OnPrevious()
{
    if (m_previous->GetFaceState() == CImageButton::Disabled)
        return;
    m_timer.stop();
    // This state keeps a later choice of speed from starting the timer, and RenderFrame from
    // wrapping.
    m_playState = SteppedBack;
    ShowPlay(true);
    UpdateTitle(m_frame, m_message);
    // Without records the range test below can't hold, so this step takes frame 0 to -1 and on to
    // the warning. With records, frame 5 becomes 4, and frame 0 becomes -1 and ends in the same
    // warning.
    if (Count() == 0)
        --m_frame;
    if (m_frame >= 0 && m_frame < Count())
        --m_frame;
    if (m_frame < 0) {
        // The frame, text and title are settled before the message is shown.
        m_frame = 0;
        m_textIndex = 0;
        InvalidatePanel();
        UpdateTitle(m_frame, m_message);
        Warn(87);
        return;
    }
    MapFrameToText(m_frame);
    UpdateTitle(m_frame, m_message);
    InvalidatePanel();
}

void CImageDisplayDlg::OnNext()
{
    if (m_next->GetFaceState() == CImageButton::Disabled)
        return;
    m_timer.stop();
    m_playState = SteppedForward;
    ShowPlay(true);
    if (m_frame < Count())
        UpdateTitle(m_frame, m_message);
    if (m_frame >= 0 && m_frame < Count())
        ++m_frame;
    if (m_frame > Last()) {
        // Frame 0 is left as it is and not replaced by Last().
        if (m_frame > 0)
            m_frame = Last();
        // Without texts this gives -1, the value the window starts with.
        m_textIndex = static_cast<int>(m_records.texts.size()) - 1;
        InvalidatePanel();
        UpdateTitle(m_frame, m_message);
        Warn(90);
        return;
    }
    MapFrameToText(m_frame);
    UpdateTitle(m_frame, m_message);
    InvalidatePanel();
}

void CImageDisplayDlg::OnLoop()
{
    // Takes effect at the next paint that finds the frame at the end. A pressed face means
    // looping, a normal one stopping on the last frame.
    m_stopAtEnd = !m_stopAtEnd;
    m_loop->SetFaceState(m_stopAtEnd ? CImageButton::Normal : CImageButton::Pressed);
}

void CImageDisplayDlg::OnDisplayAmount()
{
    m_showFrameNumber = !m_showFrameNumber;
    m_amount->SetFaceState(m_showFrameNumber ? CImageButton::Pressed : CImageButton::Normal);
    UpdateTitle(m_frame, m_message);
}

void CImageDisplayDlg::OnPlaySpeed()
{
    const int language = m_module.Record() ? m_module.Record()->m_nLanguage : 0;
    const QRect button(m_speed->mapToGlobal(QPoint(0, 0)), m_speed->size());
    const QPoint cursor = QCursor::pos();
    // Only a press with the mouse over the button opens the menu.
    if (cursor.x() <= button.left() || cursor.x() >= button.right() + 1 || cursor.y() <= button.top() ||
        cursor.y() >= button.bottom() + 1)
        return;
    // The menu outlives its own exec and is deleted at the next opening, so menus do not pile up.
    // The last one goes with the window, its parent.
    delete m_menu;
    m_menu = new QMenu(this);
    for (int s = 1; s <= kSpeeds; ++s) {
        QAction* a = m_menu->addAction(SpeedItem(language, s));
        a->setObjectName(QString::number(kFirstSpeedCommand + s - 1));
        a->setData(kFirstSpeedCommand + s - 1);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, s] { OnSpeed(kFirstSpeedCommand + s - 1); });
    }
    if (language != 1 && language != 2)
        m_menu->addSeparator();
    // The ticks are set just before showing, from m_speedIndex, so the menu itself holds no state.
    connect(m_menu, &QMenu::aboutToShow, this, &CImageDisplayDlg::OnUpdateSpeed);
    m_menu->exec(QPoint(button.left(), button.bottom() + 1));
}

void CImageDisplayDlg::OnUpdateSpeed()
{
    if (!m_menu)
        return;
    // The separator is not checkable and is passed over. The other items are set or cleared one by
    // one, which leaves a single tick.
    for (QAction* a : m_menu->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() - kFirstSpeedCommand + 1 == m_speedIndex);
}

void CImageDisplayDlg::OnSpeed(int command)
{
    const int speed = command - kFirstSpeedCommand + 1;
    if (speed < 1 || speed > kSpeeds)
        return;
    m_timerPeriod = SpeedPeriod(speed);
    // Only a running timer needs a restart to take the new period. In the paused and stepped
    // states the period is just stored, and OnPlay uses it later. Choosing the present speed again
    // does not cut the current interval short.
    if (speed != m_speedIndex && m_playState != SteppedBack && m_playState != SteppedForward &&
        m_playState != Paused) {
        m_timer.stop();
        m_timer.start(m_timerPeriod);
    }
    m_speedIndex = speed;
}

// ---------------------------------------------------------------- slot 61

int32_t RunSegmentImageDisplay(SegmentModule& module)
{
    // Widgets need a QApplication. With a plain QCoreApplication, or with none, the cast gives
    // null and the call returns without a window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    const int language = module.Record() ? module.Record()->m_nLanguage : 0;
    CImageDisplayDlg window(module, ImageDisplayTemplate(language), QApplication::activeWindow());
    // Blocks until the window is closed, so module has to stay alive that long. The result is 0 in
    // either case.
    window.exec();
    return 0;
}

} // namespace segmod
