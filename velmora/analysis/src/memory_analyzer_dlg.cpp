// The Memory Analyzer window: layout, scrolling, tabs, modes, Reset, Display
// Alteration, Refresh, control enabling, the grid painting and Find.
#include "platform/number_typing.h"
#include "memory_analyzer_dlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <set>

#include "bitmap_resources.h"
#include "velmora_doc.h"
#include "mem_doc_bus.h"
#include "memory_option_dlg.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

const plat::StringEntry kDlgStrings[] = {
    {CMemoryAnalyzerDlg::kIdsSearchFailed, "The search is failed!", nullptr, nullptr},
    {CMemoryAnalyzerDlg::kIdsWidthRange, "Please enter the data between 4 and 100!", nullptr, nullptr},
};

// Controls of template 411: id, text, position and size in dialog units.
struct ControlDef {
    int id;
    const char* text;
    int x, y, w, h;
};
// Each id becomes the object name "btn" plus the number in the constructor, and Button(id) finds
// the control by that name. An id changed here has to change in the connect calls and in the list
// of UpdateControls too, where the result of Button is used without a null test.
const ControlDef kButtons[] = {
    {1087, "<<", 7, 1, 20, 15},        {1088, "<", 30, 1, 20, 15},          {1437, ">", 53, 1, 20, 15},
    {1438, ">>", 76, 1, 20, 15},       {1444, "Option...", 99, 1, 45, 15},  {1442, "Import...", 147, 1, 45, 15},
    {1443, "Export...", 195, 1, 45, 15}, {1441, "Merge...", 243, 1, 45, 15}, {1440, "Refresh", 291, 1, 45, 15},
    {1439, "Reset", 339, 1, 45, 15},   {1448, "Find", 509, 1, 19, 15},      {1447, "Display Alteration", 314, 17, 62, 15},
};

// Integer division drops the fractions: x 387 becomes 580, a width of 62 becomes 93 and a height
// of 15 becomes 24.
QRect DialogRect(int x, int y, int w, int h)
{
    // Dialog units of an 8-point "Tahoma" template.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// Red sits in the low byte and blue in the third one, the reverse of Qt's own QRgb order: 0x0000FF
// gives pure red.
QColor Ref(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The grid's fonts, resolved once.
const QFont& Tahoma(int points)
{
    // Local statics put the construction off to the first call. At namespace scope the fonts would
    // be made before main, when no application object exists yet.
    static const auto make = [](int pt) {
        QFont f(QStringLiteral("tahoma"));
        f.setPointSize(pt);
        return f;
    };
    static const QFont f8 = make(8), f9 = make(9), f10 = make(10);
    // A size other than 8 or 9 gets the 10-point font.
    return points == 8 ? f8 : points == 9 ? f9 : f10;
}

// The pixels of the one-pixel line from (x, y0) to (x, y1), as a filled rectangle.
void VerticalLine(QPainter& p, int x, int y0, int y1, const QColor& c)
{
    // A QRect made from two points includes both corners, so both end pixels are filled; min and
    // max make the order of y0 and y1 irrelevant.
    p.fillRect(QRect(QPoint(x, std::min(y0, y1)), QPoint(x, std::max(y0, y1))), c);
}

// The outline of (l, t, r, b) in the pen's colour with the right and bottom edges on r and b:
// the pixels of the four one-pixel lines, filled as rectangles (far quicker than lines).
void Edges(QPainter& p, int l, int t, int r, int b)
{
    // The colour comes from the painter's pen, so a caller has to set the pen first. After
    // CentredText that means setting it again, because the pen then still has the text colour.
    const QColor c = p.pen().color();
    const int x0 = std::min(l, r), x1 = std::max(l, r);
    p.fillRect(QRect(QPoint(x0, t), QPoint(x1, t)), c);
    p.fillRect(QRect(QPoint(x0, b), QPoint(x1, b)), c);
    VerticalLine(p, l, t, b, c);
    VerticalLine(p, r, t, b, c);
}

// A header box: white, black outline sharing its right pixel with the next box.
void HeaderBox(QPainter& p, int l, int t, int r, int b)
{
    p.fillRect(QRect(l, t, r - l, b - t), Qt::white);
    p.setPen(Qt::black);
    Edges(p, l, t, r, b - 1);
}

// r and b are exclusive here, unlike in Edges. The pen is left in the text colour.
void CentredText(QPainter& p, int l, int t, int r, int b, const std::string& text, QColor colour)
{
    p.setPen(colour);
    p.drawText(QRect(l, t, r - l, b - t), Qt::AlignCenter, QString::fromStdString(text));
}

} // namespace

// Read once, when the constructor starts the timer; a later change reaches only windows made after
// it.
int CMemoryAnalyzerDlg::s_controlUpdateMs = 250;
// When set, HeaderBandFromCache and TextBox refuse at once and their callers draw straight into
// the image, without cached pictures.
bool CMemoryAnalyzerDlg::s_drawInPlace = false;

void CMemoryAnalyzerDlg::RegisterStrings()
{
    // The comma expression turns the call into an initialiser, so the registration runs on the
    // first call and later calls find it done.
    static const bool registered = (plat::RegisterStrings(kDlgStrings), true);
    (void)registered;
}

CMemoryAnalyzerDlg::CMemoryAnalyzerDlg(QWidget* parent, IDockPanelHost* host) : QWidget(parent), m_host(host)
{
    RegisterStrings();
    setObjectName("MemoryAnalyzerPanel");
    // The font is set before the model's charWidth is measured from font() further down.
    setFont(Tahoma(8));
    setFocusPolicy(Qt::ClickFocus);
    for (const ControlDef& c : kButtons) {
        auto* b = new QPushButton(QString::fromLatin1(c.text), this);
        b->setObjectName(QStringLiteral("btn%1").arg(c.id));
        b->setGeometry(DialogRect(c.x, c.y, c.w, c.h));
        b->setAutoDefault(false);
        if (c.id == 1447)
            b->hide();
    }
    // "Find" shows bitmap 440 in place of its text (which stays its tip and accessible name).
    if (QPushButton* find = Button(kFindButtonId)) {
        const QIcon icon = LoadBitmapIcon(kFindBitmapId);
        // Without the bitmap the button keeps its text, so it does not end up blank.
        if (!icon.isNull()) {
            find->setIcon(icon);
            find->setIconSize(QSize(16, 16));
            // Tip and accessible name are copied from the text before the text is cleared.
            find->setToolTip(find->text());
            find->setAccessibleName(find->text());
            find->setText(QString());
        }
    }
    m_alteration = new QCheckBox(QStringLiteral("Display Alteration"), this);
    m_alteration->setObjectName("btn1131");
    // The check box as wide as its text needs; the find edit and button keep their distance
    // to its right.
    QRect alteration = DialogRect(387, 1, 62, 15);
    // The extra width moves the find edit and its button by the same amount. The template gives
    // the box 93 pixels; a size hint of 120 makes grown 27, and a hint below 93 leaves everything
    // where it is.
    const int grown = std::max(0, m_alteration->sizeHint().width() - alteration.width());
    alteration.setWidth(alteration.width() + grown);
    m_alteration->setGeometry(alteration);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName("edit1015");
    plat::FollowNumberRule(m_findEdit, plat::NumberKind::Whole);  // a hexadecimal address
    m_findEdit->setGeometry(DialogRect(452, 1, 54, 15).translated(grown, 0));
    Button(1448)->setGeometry(DialogRect(509, 1, 19, 15).translated(grown, 0));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName("tab1451");
    m_tabs->setExpanding(false);
    m_vert = new QScrollBar(Qt::Vertical, this);
    m_horz = new QScrollBar(Qt::Horizontal, this);
    m_model.charWidth = QFontMetrics(font()).averageCharWidth();
    m_alteration->setChecked(m_model.showAlteration);
    // The handler captures this window, so the destructor takes it out of the model again before
    // anything else.
    m_model.SetRedrawHandler([this] {
        RedrawBuffer();
        InvalidateGrid();
    });

    connect(Button(1087), &QPushButton::clicked, this, [this] { OnFirstPacket(); });
    connect(Button(1088), &QPushButton::clicked, this, [this] { OnPrevPacket(); });
    connect(Button(1437), &QPushButton::clicked, this, [this] { OnNextPacket(); });
    connect(Button(1438), &QPushButton::clicked, this, [this] { OnLastPacket(); });
    connect(Button(1444), &QPushButton::clicked, this, [this] { OnOption(); });
    connect(Button(1442), &QPushButton::clicked, this, [this] { OnImport(); });
    connect(Button(1443), &QPushButton::clicked, this, [this] { OnExport(); });
    connect(Button(1441), &QPushButton::clicked, this, [this] { OnMerge(); });
    connect(Button(1440), &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(Button(1439), &QPushButton::clicked, this, [this] { OnReset(); });
    connect(Button(1448), &QPushButton::clicked, this, [this] { OnFind(); });
    connect(Button(1447), &QPushButton::clicked, this, [this] { OnAlterationButton(); });
    // The clicked signal comes from the user's action and not from setChecked, so
    // OnDisplayAlteration can set the box itself without being called again.
    connect(m_alteration, &QCheckBox::clicked, this, [this] { OnDisplayAlteration(); });
    // Enter in the edit box finds; it never reaches a default button.
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { OnFind(); });
    // This signal also comes for a click on the tab that is already current, and with -1 for a
    // click beside the tabs. In that case the current tab is kept and its table is selected again.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0)
            m_tabs->setCurrentIndex(i);
        OnTabClick(m_tabs->currentIndex());
    });
    // Slider actions without a case here, such as a jump to either end, become kOther, which
    // Scrolled answers with the unchanged position.
    auto scrollCode = [](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return kLineUp;
        case QAbstractSlider::SliderSingleStepAdd: return kLineDown;
        case QAbstractSlider::SliderPageStepSub: return kPageUp;
        case QAbstractSlider::SliderPageStepAdd: return kPageDown;
        case QAbstractSlider::SliderMove: return kThumbTrack;
        default: return kOther;
        }
    };
    // The handlers set the positions themselves: the bars' own step is undone first.
    connect(m_vert, &QScrollBar::actionTriggered, this, [this, scrollCode](int action) {
        // The slider position has to be read before the old row is put back; otherwise dragging
        // the thumb would report the row already shown.
        const int track = m_vert->sliderPosition();
        m_vert->setSliderPosition(m_firstRow);
        OnVScroll(scrollCode(action), track);
    });
    connect(m_horz, &QScrollBar::actionTriggered, this, [this, scrollCode](int action) {
        const int track = m_horz->sliderPosition();
        m_horz->setSliderPosition(m_firstColumn);
        OnHScroll(scrollCode(action), track);
    });
    m_controlTimer = new QTimer(this);
    connect(m_controlTimer, &QTimer::timeout, this, [this] { UpdateControls(); });
    // The enabled state of the controls is polled: UpdateControls looks at the document on each
    // tick instead of being told about a change.
    m_controlTimer->start(s_controlUpdateMs);
    resize(400, 290);
    // A widget that is not shown yet gets its resize event later, so the geometry and the
    // offscreen image are made here. The scroll resets below need the grid rectangle for their
    // page steps.
    Layout();
    FillTabs();
    ResetVertScroll();
    ResetHorzScroll();
}

CMemoryAnalyzerDlg::~CMemoryAnalyzerDlg()
{
    // The handler goes first, so nothing done to the tables below can call back into a window that
    // is being destroyed.
    m_model.SetRedrawHandler({});
    DropBusTables();
    m_model.ImportedTables().clear();
}

// Looks at direct children alone and gives null when none of them has the name.
QPushButton* CMemoryAnalyzerDlg::Button(int id) const
{
    return findChild<QPushButton*>(QStringLiteral("btn%1").arg(id), Qt::FindDirectChildrenOnly);
}

void CMemoryAnalyzerDlg::ShowText(unsigned id, unsigned flags)
{
    plat::MessageBox(plat::StringTable::Instance().LoadString(id), plat::kMessageBoxCaption, flags);
}

// ---- the document and the tables

bool CMemoryAnalyzerDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    IMemDocument* reader = nullptr;
    if (doc) {
        // One reader per document, made at the first call and kept until ForgetDocument, so
        // switching back to a document finds the same reader.
        std::unique_ptr<CMemDocument>& r = m_readers[doc];
        if (!r)
            r = std::make_unique<CMemDocument>(*doc);
        reader = r.get();
    }
    SetMemDocument(reader);
    return true;
}

// Changes the reader for later work and leaves m_tablesReader alone, which stays on the reader the
// present tables came from until they are dropped, collected or refreshed.
void CMemoryAnalyzerDlg::SetMemDocument(IMemDocument* doc)
{
    m_reader = doc;
    m_model.SetDocument(doc);
}

// Frees the bus tables and moves the current-table pointer off them, to the first imported table
// or to null, so that painting does not follow a pointer to a freed table.
void CMemoryAnalyzerDlg::DropBusTables()
{
    m_model.FreeBusTables();
    m_tablesReader = nullptr;
    m_model.SetCurrentTable(m_model.ImportedTables().empty() ? nullptr : m_model.ImportedTables().front().get());
    m_model.SetNotBusTable(true);
}

void CMemoryAnalyzerDlg::ForgetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return;
    // Any capture document going frees the imported tables.
    FreeImportedTables();
    auto it = m_readers.find(doc);
    if (it != m_readers.end()) {
        // The raw pointer is taken while the reader still lives. Both comparisons, and the release
        // of what borrows from the reader, have to come before the erase that destroys it.
        IMemDocument* gone = it->second.get();
        // The bus records borrow its bus items: they go with it.
        if (m_tablesReader == gone)
            DropBusTables();
        if (m_reader == gone)
            SetMemDocument(nullptr);
        m_readers.erase(it);
    }
    if (m_doc == doc)
        m_doc = nullptr;
    // The imported tables went first, so dropping the bus tables leaves no table to fall back on.
    // The scroll bars then need their empty range; a bus table of another document keeps its
    // scroll position.
    if (!m_model.GetCurrentTable()) {
        ResetVertScroll();
        ResetHorzScroll();
    }
    RedrawBuffer();
    InvalidateGrid();
}

// Tells whether the bus records may still be used: each recorded bus must be among those the
// tables' reader lists now. Extra buses do not matter. No records gives true even without a
// reader; records without a reader give false. Callers ask this before the model works on the
// tables.
bool CMemoryAnalyzerDlg::BusesStillThere()
{
    const auto& records = m_model.BusRecords();
    if (records.empty())
        return true;
    if (!m_tablesReader)
        return false;
    // The recorded pointers are compared and not followed, since a bus that has gone may already
    // be destroyed.
    std::set<IMemBus*> present;
    for (int i = 0, n = m_tablesReader->GetBusCount(); i < n; ++i)
        present.insert(m_tablesReader->GetBusAt(i));
    for (const auto& r : records)
        if (!present.count(r->bus))
            return false;
    return true;
}

bool CMemoryAnalyzerDlg::CollectBuses()
{
    DropBusTables();
    // Set after DropBusTables, which clears it. From here on BusesStillThere checks the new
    // records against this reader.
    m_tablesReader = m_reader;
    return m_model.CollectBuses();
}

bool CMemoryAnalyzerDlg::BuildTables()
{
    // Scroll bars and tabs are rebuilt on failure too, so they match whatever tables the model is
    // left with.
    const bool ok = m_model.BuildTables();
    ResetVertScroll();
    ResetHorzScroll();
    FillTabs();
    return ok;
}

bool CMemoryAnalyzerDlg::FreeImportedTables()
{
    CMemGroupTable* current = m_model.GetCurrentTable();
    auto& imported = m_model.ImportedTables();
    // A current table that is about to be destroyed is deselected before the clear. A current bus
    // table stays selected.
    for (const auto& t : imported)
        if (t.get() == current)
            m_model.SetCurrentTable(nullptr);
    imported.clear();
    return true;
}

// Has three outcomes: true with the bus tables dropped when the document holds no capture, false
// with no current table and the window hidden when the model's Refresh fails, and true with the
// view back at its top left corner otherwise.
bool CMemoryAnalyzerDlg::RefreshTables()
{
    m_foundFrameShown = false;
    // A capture document without a capture (a stop during the decoding gave it up) shows no
    // transaction: what its buses still hold is left from the capture before.
    const auto own = m_doc ? m_readers.find(m_doc) : m_readers.end();
    // The capture test applies only when the current reader is the document's own; a reader given
    // directly to SetMemDocument goes on to the refresh.
    if (own != m_readers.end() && own->second.get() == m_reader && !m_doc->HasWaveData()) {
        DropBusTables();
        ResetVertScroll();
        ResetHorzScroll();
        FillTabs();
        RedrawBuffer();
        InvalidateGrid();
        return true;
    }
    // Set before the refresh, so the records are checked against the reader that is current now.
    m_tablesReader = m_reader;
    if (!m_model.Refresh()) {
        m_model.SetCurrentTable(nullptr);
        ResetVertScroll();
        ResetHorzScroll();
        FillTabs();
        RedrawBuffer();
        // The host may be null; the window then stays visible with an empty grid.
        if (m_host)
            m_host->ShowMemoryAnalyzer(false);
        return false;
    }
    ResetVertScroll();
    ResetHorzScroll();
    FillTabs();
    RedrawBuffer();
    InvalidateGrid();
    return true;
}

// Brings the view in line with tables that are already built: runs the alteration pass again if it
// is switched on, then resets scrolling and tabs. The reading of the buses is left to
// RefreshTables.
bool CMemoryAnalyzerDlg::RefreshDisplay()
{
    if (m_model.showAlteration && BusesStillThere())
        m_model.ShowAlteration();
    ResetVertScroll();
    ResetHorzScroll();
    FillTabs();
    RedrawBuffer();
    InvalidateGrid();
    return true;
}

void CMemoryAnalyzerDlg::GoToPosition(double position)
{
    // Buses that have gone take their tables with them and the position is ignored. Otherwise the
    // model does the move, and a repaint comes through the redraw handler it was given.
    if (!BusesStillThere()) {
        DropBusTables();
        FillTabs();
        RedrawBuffer();
        InvalidateGrid();
        return;
    }
    m_model.GoToPosition(position);
}

void CMemoryAnalyzerDlg::OnRefresh()
{
    if (!m_doc || m_doc->IsRunning())
        return;
    RefreshTables();
}

void CMemoryAnalyzerDlg::OnReset()
{
    m_foundFrameShown = false;
    // Cell -1 is the state before the first cell: FindAddress starts one past the last hit, so the
    // next search begins at row 0, cell 0.
    m_findRow = 0;
    m_findCell = -1;
    // Only the data slots are emptied. Rows, captions and address labels stay, so no rebuild is
    // needed.
    for (const auto& t : m_model.BusTables())
        t->ClearData();
    for (const auto& t : m_model.ImportedTables())
        t->ClearData();
    RedrawBuffer();
    InvalidateGrid();
}

void CMemoryAnalyzerDlg::OnDisplayAlteration()
{
    m_foundFrameShown = false;
    // The model's flag decides and the check box is set from it, so the two agree even if the box
    // was changed by another path.
    m_model.showAlteration = !m_model.showAlteration;
    m_alteration->setChecked(m_model.showAlteration);
    if (m_model.showAlteration) {
        if (BusesStillThere())
            m_model.ShowAlteration();
    } else {
        // The alteration pass writes into the data slots, so switching it off means reading the
        // tables anew; a repaint alone would still show its marks.
        RefreshTables();
    }
}

// Runs the alteration pass once and leaves the showAlteration flag as it is.
void CMemoryAnalyzerDlg::OnAlterationButton()
{
    m_foundFrameShown = false;
    if (BusesStillThere())
        m_model.ShowAlteration();
}

// The common frame of the four packet buttons, with the model's method passed as a member pointer.
// If the buses have gone, their tables are dropped before the step runs, so the step meets a model
// without bus tables and not one with stale pointers.
void CMemoryAnalyzerDlg::Step(void (CMemAnalyzerModel::*step)())
{
    m_foundFrameShown = false;
    if (!BusesStillThere()) {
        DropBusTables();
        FillTabs();
    }
    (m_model.*step)();
    RedrawBuffer();
    InvalidateGrid();
}

void CMemoryAnalyzerDlg::OnFirstPacket() { Step(&CMemAnalyzerModel::OnFirstPacket); }
void CMemoryAnalyzerDlg::OnPrevPacket() { Step(&CMemAnalyzerModel::OnPrevPacket); }
void CMemoryAnalyzerDlg::OnNextPacket() { Step(&CMemAnalyzerModel::OnNextPacket); }
void CMemoryAnalyzerDlg::OnLastPacket() { Step(&CMemAnalyzerModel::OnLastPacket); }

void CMemoryAnalyzerDlg::OnOption()
{
    m_foundFrameShown = false;
    CMemoryOptionDlg dlg(m_doc);
    dlg.displayWidth = m_model.displayWidth;
    dlg.reactionBarName = m_model.reactionBarName;
    dlg.addressColor = m_model.addressColor;
    dlg.readColor = m_model.readColor;
    dlg.writeColor = m_model.writeColor;
    dlg.alterationColor = m_model.alterationColor;
    // Kept aside because ApplyOptions overwrites the model's colour before it compares old and
    // new.
    const uint32_t oldAlteration = m_model.alterationColor;
    // The dialog works on copies, so leaving it by Cancel changes nothing in the model.
    if (dlg.exec() != QDialog::Accepted)
        return;
    ApplyOptions(dlg.displayWidth, dlg.reactionBarName, dlg.reactionBarChoice,
                 {dlg.addressColor, dlg.readColor, dlg.writeColor, dlg.alterationColor}, oldAlteration);
}

// Does no more work than the change needs before the final refresh: with the same width and
// alteration colour a repaint, with a new alteration colour another alteration pass, with a new
// width a rebuild of the tables. The refresh at the end follows in each of these cases.
void CMemoryAnalyzerDlg::ApplyOptions(int width, const std::string& barName, int barChoice,
                                      std::array<uint32_t, 4> colours, uint32_t oldAlteration)
{
    m_model.addressColor = colours[0];
    m_model.readColor = colours[1];
    m_model.writeColor = colours[2];
    m_model.alterationColor = colours[3];
    m_model.reactionBarName = barName;
    m_model.reactionBarChoice = barChoice;
    if (width == m_model.displayWidth) {
        if (colours[3] == oldAlteration) {
            RedrawBuffer();
            InvalidateGrid();
        } else if (BusesStillThere()) {
            m_model.ShowAlteration();
        }
    } else {
        // Stored before BuildTables, so the rebuild runs with the new width.
        m_model.displayWidth = width;
        if (BusesStillThere() && m_model.BuildTables()) {
            RefreshDisplay();
        } else {
            // The old tables do not fit the new width, so bus and imported tables are both given
            // up and the current pointer is cleared before anything is painted.
            m_model.FreeBusTables();
            m_model.ImportedTables().clear();
            m_model.SetCurrentTable(nullptr);
            ResetVertScroll();
            ResetHorzScroll();
            FillTabs();
            RedrawBuffer();
            plat::MessageBox(plat::StringTable::Instance().LoadString(CMemAnalyzerModel::kIdsAddressLength),
                             plat::kMessageBoxCaption, plat::MB_ICONWARNING);
            if (m_host)
                m_host->ShowMemoryAnalyzer(false);
        }
    }
    RefreshTables();
}

void CMemoryAnalyzerDlg::UpdateControls()
{
    if (!m_doc)
        return;
    // The controls stay disabled during a running capture and also while its data is still being
    // decoded, when the tables' source is changing. Without a document they keep their last state.
    const bool on = !m_doc->IsRunning() && !m_doc->m_bDecoding.load();
    // The buttons of kButtons except 1447, which is hidden.
    for (int id : {1087, 1088, 1437, 1438, 1444, 1442, 1443, 1441, 1440, 1439, 1448})
        Button(id)->setEnabled(on);
    m_alteration->setEnabled(on);
}

// ---- layout and scrolling

void CMemoryAnalyzerDlg::Layout()
{
    const int cr = width(), cb = height();
    // The frame is kept in pixels of the old layout, so it is dropped rather than moved.
    m_foundFrameShown = false;
    // Strips of 16 pixels at the right and bottom are left for the scroll bars. Both corners
    // belong to a QRect, hence the extra - 1: at a width of 400 the grid ends on column 383 and
    // the vertical bar covers 384 to 399.
    m_gridRect = QRect(QPoint(kLeftMargin, kHeaderTop), QPoint(cr - 16 - 1, cb - 16 - 1));
    m_vert->setGeometry(QRect(QPoint(cr - 16, kHeaderTop), QPoint(cr - 1, cb - 16 - 1)));
    m_horz->setGeometry(QRect(QPoint(kLeftMargin, cb - 16), QPoint(cr - 16 - 1, cb - 1)));
    m_tabs->setGeometry(QRect(QPoint(kLeftMargin, kHeaderTop - 25), QPoint(cr - 16 - 1, kHeaderTop - 2)));
    // The image takes its size from the new grid rectangle, so it is made after that and before
    // RedrawBuffer paints into it.
    CreateOffscreenImage();
    RedrawBuffer();
}

void CMemoryAnalyzerDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A minimized window keeps its old layout and image.
    if (isMinimized())
        return;
    Layout();
    m_vert->setPageStep(std::max(0, m_gridRect.height() / kRowHeight));
}

void CMemoryAnalyzerDlg::CreateOffscreenImage()
{
    // The image starts at the window's origin and not at the grid's corner, so the same
    // coordinates serve in both and paintEvent copies without an offset. At least one pixel each
    // way keeps the image valid in a tiny window, because a QImage without area is null.
    const int w = std::max(1, m_gridRect.right() + 1), h = std::max(1, m_gridRect.bottom() + 1);
    m_image = QImage(w, h, QImage::Format_RGB32);
    m_image.fill(Qt::white);
}

void CMemoryAnalyzerDlg::InvalidateGrid()
{
    update(m_gridRect);
}

// Only copies the finished image. A change of state therefore needs RedrawBuffer first and
// InvalidateGrid after it; an update alone shows the old picture again.
void CMemoryAnalyzerDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(m_gridRect.topLeft(), m_image, m_gridRect);
}

bool CMemoryAnalyzerDlg::ResetVertScroll()
{
    m_firstRow = 0;
    const CMemGroupTable* t = m_model.GetCurrentTable();
    const int rows = t ? t->GetRowCount() : 0;
    m_vert->blockSignals(true);
    // The range ends at the last row and not at the last full page, so the last row can be
    // scrolled up to the top: 100 rows give 0 to 99. No table or an empty one gives 0 to 0.
    m_vert->setRange(0, std::max(0, rows - 1));
    m_vert->setPageStep(std::max(0, m_gridRect.height() / kRowHeight));
    m_vert->setValue(0);
    m_vert->blockSignals(false);
    m_vert->show();
    return true;
}

bool CMemoryAnalyzerDlg::ResetHorzScroll()
{
    const CMemGroupTable* t = m_model.GetCurrentTable();
    if (t) {
        // The table's own mode wins over the window's, so switching tables can switch between
        // compact and complete display.
        m_displayMode = t->displayMode;
        // Table kinds from 11 on bring their width here. For a plain grid the last width is used
        // for the page step, and RedrawBuffer takes the table's own width when it paints.
        if (t->tableKind >= CMemGroupTable::kChipGroups)
            m_columnWidth = t->cellPixelWidth;
    }
    // In complete mode one scroll step covers an address box and a data box: with a cell width of
    // 57 that is 114 pixels.
    const int column = m_displayMode == 1 ? 2 * m_columnWidth : m_columnWidth;
    m_firstColumn = 0;
    m_horz->blockSignals(true);
    m_horz->setRange(0, t ? std::max(0, t->cellsPerRow - 1) : 0);
    m_horz->setPageStep(column > 0 ? m_gridRect.width() / column : 0);
    m_horz->setValue(0);
    m_horz->blockSignals(false);
    m_horz->show();
    return true;
}

namespace {

// A scroll position after a code: line and page steps clamped to 0..last.
int Scrolled(int code, int pos, int current, int page, int last)
{
    int next = current;
    switch (code) {
    case CMemoryAnalyzerDlg::kLineUp: next = current - 1; break;
    case CMemoryAnalyzerDlg::kLineDown: next = current + 1; break;
    case CMemoryAnalyzerDlg::kPageUp: next = current - page; break;
    case CMemoryAnalyzerDlg::kPageDown: next = current + page; break;
    case CMemoryAnalyzerDlg::kThumbTrack: next = pos; break;
    default: return current;
    }
    // The upper limit is applied before the lower one. An empty table has last = -1, which gives
    // -1 here and then 0 below; in the other order the result would stay -1. Page up from row 5
    // with a page of 20 gives -15 and so also ends at 0.
    if (next > last)
        next = last;
    if (next < 0)
        next = 0;
    return next;
}

} // namespace

void CMemoryAnalyzerDlg::OnVScroll(int code, int pos)
{
    // The found frame has a fixed place in the window and would sit on the wrong cell after
    // scrolling.
    m_foundFrameShown = false;
    const CMemGroupTable* t = m_model.GetCurrentTable();
    if (!t)
        return;
    // The bars hold 32-bit positions, so a track past 32767 arrives whole.
    const int page = m_gridRect.height() / kRowHeight;
    m_firstRow = Scrolled(code, pos, m_firstRow, page, t->GetRowCount() - 1);
    m_vert->blockSignals(true);
    m_vert->setValue(m_firstRow);
    m_vert->blockSignals(false);
    RedrawBuffer();
    InvalidateGrid();
}

void CMemoryAnalyzerDlg::OnHScroll(int code, int pos)
{
    m_foundFrameShown = false;
    const CMemGroupTable* t = m_model.GetCurrentTable();
    if (!t)
        return;
    // A page is a third of the columns that fit: a grid 684 pixels wide with 57-pixel columns
    // holds 12, so a page step moves 4. The test keeps a zero width out of the division.
    const int page = m_columnWidth > 0 ? m_gridRect.width() / (3 * m_columnWidth) : 0;
    m_firstColumn = Scrolled(code, pos, m_firstColumn, page, t->cellsPerRow - 1);
    m_horz->blockSignals(true);
    m_horz->setValue(m_firstColumn);
    m_horz->blockSignals(false);
    RedrawBuffer();
    InvalidateGrid();
}

// Moves by one row per event; the size of delta does not count, just its sign. Gives false without
// a repaint when there is no table or the end in that direction is reached.
bool CMemoryAnalyzerDlg::OnMouseWheel(int delta)
{
    m_foundFrameShown = false;
    const CMemGroupTable* t = m_model.GetCurrentTable();
    if (!t)
        return false;
    const int last = t->GetRowCount() - 1;
    if (delta > 0) {
        if (m_firstRow <= 0)
            return false;
        --m_firstRow;
    } else {
        if (m_firstRow >= last)
            return false;
        ++m_firstRow;
    }
    m_vert->blockSignals(true);
    m_vert->setValue(m_firstRow);
    m_vert->blockSignals(false);
    RedrawBuffer();
    InvalidateGrid();
    return true;
}

void CMemoryAnalyzerDlg::wheelEvent(QWheelEvent* e)
{
    OnMouseWheel(e->angleDelta().y());
    // Accepted even when nothing moved, so at the ends of the grid the event does not go on to
    // scroll a parent widget.
    e->accept();
}

void CMemoryAnalyzerDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape never close the window.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CMemoryAnalyzerDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        setFocus();
        m_foundFrameShown = false;
    }
    QWidget::mousePressEvent(e);
}

bool CMemoryAnalyzerDlg::MenuState(QPoint p, bool& enabled, int& checkedMode) const
{
    const QRect& g = m_gridRect;
    // The comparisons are strict, so the grid's leftmost column and top line do not count as
    // inside. QRect::right is the last pixel inside, hence the + 1 that keeps the last column in.
    if (!(g.left() < p.x() && p.x() < g.right() + 1 && g.top() < p.y() && p.y() < g.bottom() + 1))
        return false;
    const CMemGroupTable* t = m_model.GetCurrentTable();
    enabled = t != nullptr;
    // Without a table the menu still opens, but disabled, and -1 checks neither mode.
    checkedMode = t ? t->displayMode : -1;
    return true;
}

void CMemoryAnalyzerDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        m_foundFrameShown = false;
        bool enabled = false;
        int mode = -1;
        if (MenuState(e->position().toPoint(), enabled, mode)) {
            QMenu menu(this);
            QAction* compact = menu.addAction(QStringLiteral("Compact Mode"));
            QAction* complete = menu.addAction(QStringLiteral("Complete Mode"));
            compact->setCheckable(true);
            complete->setCheckable(true);
            compact->setChecked(mode == 0);
            complete->setChecked(mode == 1);
            compact->setEnabled(enabled);
            complete->setEnabled(enabled);
            // Blocks until the menu closes and gives null when it is dismissed, which matches
            // neither action. SetMode fetches the current table again, so it does not rely on the
            // state read before the menu opened.
            QAction* chosen = menu.exec(e->globalPosition().toPoint());
            if (chosen == compact)
                OnCompactMode();
            else if (chosen == complete)
                OnCompleteMode();
        }
    }
    QWidget::mouseReleaseEvent(e);
}

// Changes the shown table and the model's newTableMode; other existing tables keep their own mode.
void CMemoryAnalyzerDlg::SetMode(int mode)
{
    CMemGroupTable* t = m_model.GetCurrentTable();
    if (!t)
        return;
    m_foundFrameShown = false;
    m_model.newTableMode = static_cast<int16_t>(mode);
    m_displayMode = static_cast<int16_t>(mode);
    // This must be written too: ResetHorzScroll and RedrawBuffer read the mode back from the table
    // and would otherwise undo the change.
    t->displayMode = static_cast<int16_t>(mode);
    ResetHorzScroll();
    RedrawBuffer();
    InvalidateGrid();
}

// ---- tabs

bool CMemoryAnalyzerDlg::FillTabs()
{
    // Removing and adding tabs changes the current index; the signals of these passing states are
    // held back.
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    const auto& records = m_model.BusRecords();
    const size_t busTables = m_model.BusTables().size();
    const auto& imported = m_model.ImportedTables();
    if (busTables == 0 && imported.empty()) {
        m_tabs->addTab(QStringLiteral("blank"));
    } else {
        // Bus tabs come first and imported ones after them, the order OnTabClick relies on to turn
        // a tab number into a table. With two bus tables, tab 3 is imported table 1, labelled
        // Input2. A table without a record gets an empty label.
        for (size_t i = 0; i < busTables; ++i)
            m_tabs->addTab(QString::fromStdString(i < records.size() ? records[i]->displayName : std::string()));
        for (size_t i = 0; i < imported.size(); ++i)
            m_tabs->addTab(QStringLiteral("Input%1").arg(i + 1));
    }
    m_tabs->blockSignals(false);
    return true;
}

void CMemoryAnalyzerDlg::OnTabClick(int s)
{
    m_foundFrameShown = false;
    const auto& bus = m_model.BusTables();
    auto& imported = m_model.ImportedTables();
    if (bus.empty() && imported.empty()) {
        m_model.SetCurrentTable(nullptr);
        ResetHorzScroll();
        ResetVertScroll();
        return;
    }
    // The cast to int matters: -1, no tab, goes to the other branch and selects no table. In an
    // unsigned comparison it would count as a huge number and land among the imported tables.
    if (s >= static_cast<int>(bus.size())) {
        m_model.SetNotBusTable(true);
        const size_t k = static_cast<size_t>(s) - bus.size();
        m_model.SetCurrentTable(k < imported.size() ? imported[k].get() : nullptr);
    } else {
        m_model.SetNotBusTable(false);
        m_model.SetCurrentTable(s >= 0 ? bus[s].get() : nullptr);
    }
    ResetHorzScroll();
    ResetVertScroll();
    RedrawBuffer();
    InvalidateGrid();
}

// ---- painting

bool CMemoryAnalyzerDlg::RedrawBuffer()
{
    if (m_image.isNull())
        return true;
    // The whole grid is painted afresh on each call, back to front: white ground, left line,
    // header, rows, and the found frame on top.
    QPainter p(&m_image);
    p.setFont(Tahoma(10));
    p.fillRect(m_gridRect, Qt::white);
    p.setPen(Qt::black);
    VerticalLine(p, m_gridRect.left(), m_gridRect.top(), m_gridRect.bottom(), Qt::black);
    if (const CMemGroupTable* t = m_model.GetCurrentTable()) {
        m_selFirst = t->GetSelFirst();
        m_selLast = t->GetSelLast();
        // Mode and column width are copied from the table here and then used by the header, the
        // body, the scrolling and FindAddress, so those work with the table last painted.
        m_displayMode = t->displayMode;
        m_columnWidth = t->cellPixelWidth;
        // False means nothing was copied and the header has to be drawn directly.
        if (!HeaderBandFromCache(p, *t))
            DrawHeader(p, *t);
        if (m_displayMode == 0 || m_displayMode == 1)
            DrawBody(p, *t);
        if (m_foundFrameShown) {
            const int l = m_foundFrame.left(), tp = m_foundFrame.top(), r = m_foundFrame.right(),
                      b = m_foundFrame.bottom();
            const QColor blue = Ref(kFrameColor);
            p.setPen(QPen(blue, 2));
            p.drawLine(l, tp, r, tp);
            p.drawLine(l, b, r - 5, b);
            p.drawLine(l, tp, l, b);
            p.drawLine(r, tp, r, b - 6);
            p.fillRect(QRect(QPoint(r - 2, b - 3), QPoint(r + 1, b)), blue);
        }
    }
    return true;
}

void CMemoryAnalyzerDlg::DrawHeader(QPainter& p, const CMemGroupTable& t)
{
    const int L = kLeftMargin, w = m_columnWidth, n = t.cellsPerRow, f = m_firstColumn;
    // The legends stand at fixed places counted from the left margin, so they stay put when the
    // columns are scrolled.
    auto legends = [&](int top) {
        p.setPen(Ref(m_model.writeColor));
        p.drawText(QRect(L + w + 10, top, 4 * w, kRowHeight), Qt::AlignVCenter, QStringLiteral(" Write data"));
        p.setPen(Ref(m_model.readColor));
        p.drawText(QRect(L + 2 * w + 50, top, 4 * w, kRowHeight), Qt::AlignVCenter, QStringLiteral(" Read data"));
    };
    if (m_displayMode == 0) {
        HeaderBox(p, L, 54, L + w, 86);
        CentredText(p, L, 54, L + w, 86, "Address", Qt::black);
        // Spans the columns from the first visible one to the last: with 16 cells, a first column
        // of 4 and a width of 57 that is 12 columns, 684 pixels, to the right of the address box.
        HeaderBox(p, L + w, 54, L + (n + 1 - f) * w, 86);
        legends(54);
        p.setFont(Tahoma(9));
        // Columns are labelled with their index in the row and not their place on screen: scrolled
        // by 4, the first box reads 4, and index 10 reads A.
        for (int i = f; i < n; ++i) {
            const int x = L + w + (i - f) * w;
            if (x > m_image.width())
                break;
            HeaderBox(p, x, 70, x + w, 86);
            char text[16];
            std::snprintf(text, sizeof text, "%X", i);
            CentredText(p, x, 70, x + w, 86, text, Qt::black);
        }
        // The rows are painted later with the same painter and expect the 10-point font.
        p.setFont(Tahoma(10));
    } else if (m_displayMode == 1) {
        HeaderBox(p, L, 54, L + (n - f) * 2 * w, 70);
        legends(54);
        // Scrolling moves by whole address and data pairs, so the first visible box is an address
        // box and an even k stands for one.
        for (int k = 0; k < 2 * (n - f); ++k) {
            const int x = L + k * w;
            if (x > m_image.width())
                break;
            HeaderBox(p, x, 70, x + w, 86);
            CentredText(p, x, 70, x + w, 86, k % 2 == 0 ? "Address" : "Data", Qt::black);
        }
    }
    p.setPen(Qt::black);
}

// Copies a stored picture of the header when nothing it depends on has changed. Gives false when
// drawing in place is set or the header reaches outside its band; the caller then draws it.
bool CMemoryAnalyzerDlg::HeaderBandFromCache(QPainter& p, const CMemGroupTable& t)
{
    constexpr int kBandTop = 54, kBandRows = 32, kBelow = 16;
    if (s_drawInPlace)
        return false;
    // Holds what the header's picture depends on. A further value used in DrawHeader has to be
    // added here, or the old picture would be shown after that value changes.
    const std::vector<int64_t> key = {m_displayMode,       m_columnWidth,        t.cellsPerRow,
                                      m_firstColumn,       m_model.writeColor,   m_model.readColor,
                                      m_image.width(),     m_image.height(),     m_gridRect.left(),
                                      m_gridRect.top(),    m_gridRect.bottom()};
    if (key != m_headerKey) {
        m_headerKey = key;
        // The band as RedrawBuffer would leave it, on an image tall enough to see whether any of
        // the header's drawing lands outside the band.
        const int w = m_image.width(), h = kBandTop + kBandRows + kBelow;
        auto draw = [&](bool header) {
            QImage band(w, h, QImage::Format_RGB32);
            band.fill(Qt::white);
            QPainter bp(&band);
            bp.setFont(Tahoma(10));
            bp.fillRect(m_gridRect, Qt::white);
            bp.setPen(Qt::black);
            VerticalLine(bp, m_gridRect.left(), m_gridRect.top(), m_gridRect.bottom(), Qt::black);
            if (header)
                DrawHeader(bp, t);
            return band;
        };
        m_headerBand = draw(true);
        // The same picture without the header. A pixel that differs between the two was drawn by
        // DrawHeader, so comparing them shows where it painted.
        const QImage plain = draw(false);
        m_headerBandUsable = true;
        for (int y = 0; y < h && m_headerBandUsable; ++y) {
            const bool inBand = y >= kBandTop && y < kBandTop + kBandRows;
            const auto* a = reinterpret_cast<const QRgb*>(m_headerBand.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if ((!inBand || x < m_gridRect.left()) && a[x] != b[x]) {
                    m_headerBandUsable = false;
                    break;
                }
        }
    }
    if (!m_headerBandUsable)
        return false;
    const int l = m_gridRect.left();
    p.drawImage(QPoint(l, kBandTop), m_headerBand, QRect(l, kBandTop, m_image.width() - l, kBandRows));
    return true;
}

// Paints a box of text from a cache of finished pictures. The place is not part of the key, so a
// value repeated in many cells is rendered once. False means nothing was painted and the caller
// has to fill and write the box itself.
bool CMemoryAnalyzerDlg::TextBox(QPainter& p, int x, int y, int w, const std::string& text, uint32_t colour,
                                 uint32_t background)
{
    constexpr int kMargin = 8;
    if (s_drawInPlace || w <= 0)
        return false;
    // The text comes last, so blanks in it cannot be confused with the separators. A black 0X1F on
    // white in a 57-pixel box has the key "57 0 16777215 0X1F".
    std::string key = std::to_string(w);
    key += ' ';
    key += std::to_string(colour);
    key += ' ';
    key += std::to_string(background);
    key += ' ';
    key += text;
    auto it = m_textBoxes.find(key);
    if (it == m_textBoxes.end()) {
        // Bounds the memory: a full cache is emptied as a whole and refills from the boxes painted
        // next.
        if (m_textBoxes.size() >= 8192)
            m_textBoxes.clear();
        // Drawn with a margin of the background round the box: a text whose pixels reach the
        // margin is not kept, it is drawn in place every time.
        const int h = kRowHeight;
        QImage canvas(w + 2 * kMargin, h + 2 * kMargin, QImage::Format_RGB32);
        canvas.fill(Ref(background));
        {
            // The inner block ends the painter before the canvas's pixels are read.
            QPainter cp(&canvas);
            cp.setFont(Tahoma(10));
            CentredText(cp, kMargin, kMargin, kMargin + w, kMargin + h, text, Ref(colour));
        }
        const QRgb bg = Ref(background).rgb();
        bool inside = true;
        for (int cy = 0; cy < canvas.height() && inside; ++cy) {
            const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(cy));
            const bool inRows = cy >= kMargin && cy < kMargin + h;
            for (int cx = 0; cx < canvas.width(); ++cx)
                if ((!inRows || cx < kMargin || cx >= kMargin + w) && line[cx] != bg) {
                    inside = false;
                    break;
                }
        }
        // A null picture is stored for a text that reaches the margin, so the next call learns
        // from the entry that it must be drawn in place and skips the test.
        it = m_textBoxes.emplace(std::move(key), inside ? canvas.copy(kMargin, kMargin, w, h) : QImage()).first;
    }
    if (it->second.isNull())
        return false;
    p.drawImage(QPoint(x, y), it->second);
    return true;
}

void CMemoryAnalyzerDlg::DrawBody(QPainter& p, const CMemGroupTable& t)
{
    const int w = m_columnWidth, f = m_firstColumn;
    if (w <= 0)
        return;
    const int rowCount = t.GetRowCount();
    // A first row equal to the row count is let through; the loop then gets null from GetRow and
    // paints nothing.
    if (m_firstRow < 0 || m_firstRow > rowCount)
        return;
    // One more than the full rows that fit, for the row cut off at the bottom edge; the columns
    // are counted the same way.
    const int maxRows = m_gridRect.height() / kRowHeight + 1;
    const int maxColumns = m_gridRect.width() / w + 1;
    const bool compact = m_displayMode == 0;
    // A cell's box is white (the fill) or its own background where its text goes; the lines of
    // the cells beside it that a copied box covers are its own edges, drawn after it.
    auto emptyCell = [&](int x, int y, const std::string& text, uint32_t colour) {
        if (!TextBox(p, x, y, w, text, colour, CMemSlot::kWhite))
            CentredText(p, x, y, x + w, y + kRowHeight, text, Ref(colour));
        p.setPen(Qt::black);
        Edges(p, x, y, x + w, y + kRowHeight);
    };
    auto dataCell = [&](int x, int y, const CMemSlot& s) {
        // A slot without data gets its outline alone and stays white. In a filled slot kind 1
        // takes the write colour and other kinds the read colour, on the slot's own background.
        if (s.hasData) {
            const uint32_t colour = s.kind == 1 ? m_model.writeColor : m_model.readColor;
            if (!TextBox(p, x, y, w, s.text, colour, s.color)) {
                p.fillRect(QRect(x, y, w, kRowHeight), Ref(s.color));
                CentredText(p, x, y, x + w, y + kRowHeight, s.text, Ref(colour));
            }
        }
        p.setPen(Qt::black);
        Edges(p, x, y, x + w, y + kRowHeight);
    };
    for (int k = 0; k < maxRows; ++k) {
        const CMemRow* row = t.GetRow(m_firstRow + k);
        if (!row)
            break;
        const int y = 86 + k * kRowHeight;
        if (row->isCaption || row->isGap) {
            // Compact rows have one address box and a box per column, complete rows two boxes per
            // column. At a display width of 16, unscrolled and with 57-pixel boxes, that is 17
            // boxes or 969 pixels against 32 boxes or 1824 pixels.
            const int width = compact ? (m_model.displayWidth - f + 1) * w : (m_model.displayWidth - f) * 2 * w;
            const uint32_t background = row->isCaption ? kCaptionColor : kGapColor;
            const std::string& text = row->isCaption ? row->caption : row->gapText;
            if (!TextBox(p, 8, y, width, text, 0, background)) {
                p.fillRect(QRect(8, y, std::max(0, width), kRowHeight), Ref(background));
                CentredText(p, 8, y, 8 + width, y + kRowHeight, text, Qt::black);
            }
            p.setPen(Qt::black);
            Edges(p, 8, y, 8 + width, y + kRowHeight);
            continue;
        }
        const int cells = row->GetCellCount();
        // A row with fewer cells than the scroll position has nothing to show and its line stays
        // blank.
        if (f >= cells)
            continue;
        if (compact) {
            // The address box shows the address of cell 0 even when scrolled, because the column
            // headings count from the row's start.
            emptyCell(8, y, row->cells[0].addressSlot.text, m_model.addressColor);
            for (int c = f, col = 1; c < cells && col < maxColumns + 1; ++c, ++col)
                dataCell(8 + col * w, y, row->cells[c].dataSlot);
        } else {
            // Cells advance by one and boxes by two: with 57-pixel boxes the second visible cell
            // has its address at x 122 and its data at x 179.
            for (int c = f, col = 0; c < cells && col < maxColumns + 1; ++c, col += 2) {
                emptyCell(8 + col * w, y, row->cells[c].addressSlot.text, m_model.addressColor);
                dataCell(8 + (col + 1) * w, y, row->cells[c].dataSlot);
            }
        }
    }
}

// ---- Find

bool CMemoryAnalyzerDlg::NormalizeHexText(std::string& text)
{
    // Works on the caller's string, which is left in upper case even when the text is then
    // refused.
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool prefix = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'F'))
            continue;
        // An X is accepted at the second place alone, and the test below requires a 0 before it:
        // 0x1f becomes 1F, while 1X2 is refused.
        if (ch == 'X' && i == 1) {
            prefix = true;
            continue;
        }
        return false;
    }
    if (prefix) {
        if (text[0] != '0')
            return false;
        text = text.substr(2);
    }
    return true;
}

// Returns 0 on success. An empty text or a foreign character gives -1 and leaves value untouched,
// so the caller's starting value survives.
int CMemoryAnalyzerDlg::ParseHexText(const std::string& text, uint64_t& value)
{
    if (text.empty())
        return -1;
    uint64_t v = 0;
    for (char ch : text) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return -1;
        // Each digit moves the earlier ones up by four bits: 1F gives 1, then 16 + 15 = 31.
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    value = v;
    return 0;
}

void CMemoryAnalyzerDlg::OnFind()
{
    std::string text = m_findEdit->text().toStdString();
    if (text.empty()) {
        ShowText(kIdsSearchFailed, plat::MB_OK);
        return;
    }
    if (!NormalizeHexText(text) || !FindAddress(text)) {
        // The old frame is removed and the grid repainted before the message box, which blocks
        // until it is closed.
        m_foundFrameShown = false;
        RedrawBuffer();
        InvalidateGrid();
        ShowText(kIdsSearchFailed, plat::MB_ICONERROR);
    }
}

// Looks for the next data slot with this address, starting after the last hit, scrolls to it if
// needed and sets the frame that RedrawBuffer paints.
bool CMemoryAnalyzerDlg::FindAddress(const std::string& text)
{
    uint64_t value = 0;
    ParseHexText(text, value);
    CMemGroupTable* t = m_model.GetCurrentTable();
    if (!t)
        return false;
    // Keeps a zero column width out of the division below.
    const int cw = std::max(1, m_columnWidth);
    int lastColumn = m_gridRect.width() / cw + 1 + m_firstColumn;
    if (m_displayMode == 0) {
        if (lastColumn >= 1)
            --lastColumn;
    } else {
        lastColumn /= 2;
    }
    // Four rows fewer than are visible, so a hit close to the bottom edge counts as out of view
    // and is scrolled to. With 31 rows counted, the rows up to 27 below the first stay in place.
    int visibleRows = m_gridRect.height() / kRowHeight + 1;
    if (visibleRows >= 4)
        visibleRows -= 4;
    const int lastRow = m_firstRow + visibleRows;
    const int rows = t->GetRowCount();
    // The search goes on after the last hit, in row and cell order, and wraps once it found something.
    for (int pass = 0; pass < 2; ++pass) {
        // After a hit in row 3, cell 5 the search resumes at row 3, cell 6; later rows start at
        // cell 0.
        int startRow = m_findRow, startCell = m_findCell + 1;
        // The saved row may come from a longer table shown before; the search then starts from the
        // top.
        if (startRow < 0 || startRow >= rows) {
            startRow = 0;
            startCell = 0;
        }
        for (int i = startRow; i < rows; ++i) {
            const CMemRow* row = t->GetRow(i);
            if (row->isCaption)
                continue;
            for (int c = i == startRow ? startCell : 0; c < row->GetCellCount(); ++c) {
                if (static_cast<uint64_t>(row->cells[c].dataSlot.address) != value)
                    continue;
                ++m_findCount;
                m_foundFrameShown = true;
                m_findRow = i;
                m_findCell = c;
                bool scrolled = false;
                if (i < m_firstRow || i > lastRow || c < m_firstColumn || c > lastColumn) {
                    // A hit out of view is brought to the top left of the grid, with its row as
                    // the first row and its cell as the first column.
                    m_firstRow = i;
                    m_firstColumn = c;
                    m_vert->blockSignals(true);
                    m_vert->setValue(i);
                    m_vert->blockSignals(false);
                    m_horz->blockSignals(true);
                    m_horz->setValue(c);
                    m_horz->blockSignals(false);
                    scrolled = true;
                }
                // After scrolling, the hit's row is the first one, directly under the two header
                // rows.
                const int top = kHeaderTop + 2 * kRowHeight + (scrolled ? 0 : (i - m_firstRow) * kRowHeight);
                // The frame goes round the data box, past the address box in front of it. For the
                // first visible cell both modes give one column width from the margin: 57 in
                // compact mode, and 114 - 57 in complete mode.
                const int left = m_displayMode == 0 ? (c - m_firstColumn + 1) * m_columnWidth + kLeftMargin
                                                    : 2 * m_columnWidth * (c - m_firstColumn + 1) + kLeftMargin - m_columnWidth;
                m_foundFrame = QRect(QPoint(left, top), QPoint(left + m_columnWidth, top + kRowHeight));
                RedrawBuffer();
                InvalidateGrid();
                return true;
            }
        }
        // The counter holds the hits since the last wrap. With none there is no reason to start
        // over. Otherwise counter and position are reset and the second pass searches from the
        // top, so an address held by a single cell is found again by each further search.
        if (m_findCount < 1)
            return false;
        m_findRow = 0;
        m_findCell = -1;
        m_findCount = 0;
    }
    return false;
}

} // namespace velmora
