/*
 * Builds the main frame's toolbars, fills them with buttons, labels and boxes, keeps them in two
 * fixed rows and stores which of them are shown. Create must run first: it makes the bars, Build
 * turns the button tables into actions and empty slots, CreateControls puts the controls into
 * those slots through PlaceControl, and DockToolbars lays out the rows. Whether a bar is shown is
 * decided by its flag in the profile: a toggle writes the flag, LoadToolbarState applies it to the
 * bars, and the menu's check marks read it back.
 */
#include "main_toolbars.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "doc_host.h"
#include "platform/number_typing.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "toolbar_lists.h"
#include "toolbar_strings.h"

namespace velmora {

// What a toolbar place holds (named, since CMainToolbars::Button carries it).
namespace toolbar_parts {
// A placeholder reserves a position while the bar is built; PlaceControl later replaces it with a
// label, box or edit.
enum ButtonKind { kButton, kSeparator, kPlaceholder };
}  // namespace toolbar_parts
using namespace toolbar_parts;

namespace {

constexpr const char* kAreaDataModeSection = "AreaDataMode";

// Display Mode button images: time, sampling site, frequency, hidden column (normal, disabled).
constexpr unsigned kModeImages[4][2] = {{458, 464}, {459, 465}, {461, 467}, {460, 466}};

}  // namespace

// One entry of a toolbar, from left to right. Build reads text only for a real button, as the
// string to translate, and reads neither id nor text for a separator, so those may be 0 and null.
struct CMainToolbars::Button {
    ButtonKind kind;
    unsigned id;
    const char* text;
};

// Toggle ids run in toolbar order, so the first id plus 3 is toolbar 3. The contrast screen has
// its own id outside that run and is mapped by hand; other ids give -1. ToolbarMenu does the
// reverse mapping and has to agree with this.
int ToolbarIndexOfToggle(unsigned id)
{
    if (id >= ID_TOOLBAR_TOGGLE_FIRST && id <= ID_TOOLBAR_TOGGLE_LAST)
        return static_cast<int>(id - ID_TOOLBAR_TOGGLE_FIRST);
    return id == ID_TOOLBAR_CONTRAST_SCREEN ? kTbContrastScreen : -1;
}

// Creates no widgets yet. The strings are registered here so that the titles and labels loaded in
// Create can be found. Frame and profile are kept by reference and must outlive this object.
CMainToolbars::CMainToolbars(QMainWindow& frame, plat::CProfile& profile, ActionMaker makeAction)
    : m_frame(frame), m_profile(profile), m_makeAction(std::move(makeAction))
{
    RegisterToolbarStrings();
}

// Meant to run once. The order of its steps is fixed: bars, then their slots, then images and
// drop-down menus, then the controls, and the docking last.
void CMainToolbars::Create()
{
    static const Button kStandard[] = {{kButton, 57600, "New"}, {kButton, 57601, "Open"}, {kButton, 57603, "Save"},
                                       {kSeparator, 0, nullptr}, {kButton, 57607, "Print"}};
    static const Button kTrigger[] = {
        {kButton, 32798, "Sampling Setup"}, {kButton, 32773, "Channels Setup"}, {kButton, 32934, "Signal Filter Setup"},
        {kSeparator, 0, nullptr}, {kButton, 32810, "Bus Trigger Setup"}, {kButton, 32857, "Channel Trigger Setup"},
        {kButton, 32897, "Trigger Property"}, {kSeparator, 0, nullptr}, {kButton, 33074, "Compression"}};
    static const Button kRunStop[] = {
        {kButton, 32795, "Single Run"}, {kButton, 32796, "Repetitive Run"}, {kButton, 32797, "Stop"}};
    static const Button kSampling[] = {
        {kPlaceholder, ID_RAM_SIZE_BOX, "RAM Size"}, {kButton, ID_RAM_SIZE_UP, "Up"}, {kButton, ID_RAM_SIZE_NEXT, "Next"},
        {kSeparator, 0, nullptr}, {kPlaceholder, ID_CLOCK_BOX, "Internal Clock"}, {kButton, ID_CLOCK_UP, "Up"},
        {kButton, ID_CLOCK_NEXT, "Next"}};
    static const Button kTriggerContent[] = {
        {kPlaceholder, ID_TRIGGER_POS_BOX, "Trigger Position"}, {kButton, ID_TRIGGER_POS_UP, "Up"},
        {kButton, ID_TRIGGER_POS_NEXT, "Next"}, {kPlaceholder, ID_PAGE_LABEL, nullptr},
        {kPlaceholder, ID_TRIGGER_PAGE_BOX, "Trigger Page"}, {kPlaceholder, ID_COUNT_LABEL, nullptr},
        {kPlaceholder, ID_TRIGGER_COUNT_BOX, "Trigger Count"}};
    static const Button kDisplayMode[] = {{kButton, ID_DISPLAY_MODE_BUTTON, "Waveform Display Mode"}};
    static const Button kWindows[] = {{kButton, 32771, "Waveform Display"}, {kSeparator, 0, nullptr},
                                      {kButton, 32772, "Listing Display"}, {kSeparator, 0, nullptr},
                                      {kButton, 33126, "Bus Packet List..."}};
    static const Button kMouse[] = {{kButton, 32995, "Normal"}, {kButton, 32994, "Zoom"}, {kButton, 33055, "Hand"},
                                    {kButton, 33088, "Statistics Window..."}};
    static const Button kZoom[] = {{kButton, ID_SHOW_ALL_DATA, "Show all Data"}, {kSeparator, 0, nullptr},
                                   {kPlaceholder, ID_ZOOM_BOX, "Zoom"}, {kButton, 32802, "Zoom Out"},
                                   {kButton, 32801, "Zoom In"}};
    static const Button kData[] = {{kButton, 33070, "Delete Bar"}, {kButton, 32845, "A Bar"}, {kButton, 32846, "B Bar"},
                                   {kButton, 32847, "T Bar"}, {kButton, 33063, "Add Bar"}, {kSeparator, 0, nullptr},
                                   {kButton, 32799, "Find Data Value"}, {kButton, 32984, "Previous Edge"},
                                   {kButton, 32985, "Next Edge"}};
    static const Button kHeight[] = {{kButton, 33075, "Bus Property"}, {kButton, 33089, "Refresh Protocol Analyzer"},
                                     {kSeparator, 0, nullptr}, {kPlaceholder, ID_HEIGHT_LABEL, nullptr},
                                     {kPlaceholder, ID_HEIGHT_BOX, "Height"}};
    // The blank button between label and edit is the only entry here with an action in its image
    // slot; the two placeholders get null slots.
    static const Button kDelay[] = {{kPlaceholder, ID_TRIGGER_DELAY_LABEL, nullptr}, {kButton, ID_NO_COMMAND, " "},
                                    {kPlaceholder, ID_TRIGGER_DELAY_EDIT, "Trigger Delay"}};
    static const Button kFont[] = {{kPlaceholder, ID_FONT_SIZE_LABEL, nullptr}, {kButton, ID_NO_COMMAND, " "},
                                   {kPlaceholder, ID_FONT_SIZE_BOX, "Font Size"}};
    static const Button kContrast[] = {{kButton, 33159, "Up"}, {kButton, 33160, "Next"}, {kSeparator, 0, nullptr},
                                       {kButton, 33186, "Double Screen Display"},
                                       {kButton, 33184, "First Screen Display"},
                                       {kButton, 33185, "Second Screen Display"}};

    // These six bars have classes of their own because they carry pointers to their controls. They
    // are owned by the frame and also entered in m_bars, so that code working by index reaches
    // every bar alike.
    m_zoom = new CZoomToolBar(QString(), &m_frame);
    m_sampling = new CSamplingToolBar(QString(), &m_frame);
    m_trigger = new CTriggerContentToolBar(QString(), &m_frame);
    m_height = new CHeightToolBar(QString(), &m_frame);
    m_font = new CFontSizeToolBar(QString(), &m_frame);
    m_delay = new CTriggerDelayToolBar(QString(), &m_frame);
    m_bars[kTbZoom] = m_zoom;
    m_bars[kTbSampling] = m_sampling;
    m_bars[kTbTriggerContent] = m_trigger;
    m_bars[kTbHeight] = m_height;
    m_bars[kTbFontSize] = m_font;
    m_bars[kTbTriggerDelay] = m_delay;
    // Fills only the places still empty, so the special bars set above are not replaced.
    for (int i = 0; i < kMainToolbarCount; ++i)
        if (!m_bars[static_cast<size_t>(i)])
            m_bars[static_cast<size_t>(i)] = new CTrueColorToolBar(QString(), &m_frame);

    // Creation order, each with its buttons and its normal / disabled bitmaps (0: none).
    struct Order {
        int index;
        const Button* buttons;
        size_t count;
        unsigned normal, disabled;
    };
// Passes an array together with its length, so a table can grow without a count to keep in step.
// It works for real arrays only, not for pointers.
#define VM_BUTTONS(a) a, std::size(a)
    const Order order[] = {
        {kTbStandard, VM_BUTTONS(kStandard), 260, 259},       {kTbTrigger, VM_BUTTONS(kTrigger), 263, 262},
        {kTbSampling, VM_BUTTONS(kSampling), 272, 271},       {kTbZoom, VM_BUTTONS(kZoom), 284, 283},
        {kTbData, VM_BUTTONS(kData), 287, 286},               {kTbDisplayMode, VM_BUTTONS(kDisplayMode), 0, 0},
        {kTbWindows, VM_BUTTONS(kWindows), 290, 289},         {kTbRunStop, VM_BUTTONS(kRunStop), 266, 265},
        {kTbMousePattern, VM_BUTTONS(kMouse), 278, 277},      {kTbTriggerContent, VM_BUTTONS(kTriggerContent), 269, 268},
        {kTbHeight, VM_BUTTONS(kHeight), 281, 280},           {kTbContrastScreen, VM_BUTTONS(kContrast), 452, 451},
        {kTbTriggerDelay, VM_BUTTONS(kDelay), 299, 0},        {kTbFontSize, VM_BUTTONS(kFont), 401, 0},
    };
#undef VM_BUTTONS
    // Build comes before the images so that the image slots exist when the bitmaps are loaded. The
    // standard bar with 260 and 259 loads 260 for the first two states and 259 for disabled; the
    // trigger delay bar with 299 and 0 takes the plain list; the display mode bar gets its images
    // from the stored mode.
    for (const Order& o : order) {
        Build(o.index, o.buttons, o.count);
        CTrueColorToolBar* bar = Toolbar(o.index);
        if (o.index == kTbDisplayMode)
            UpdateDisplayModeButton();
        else if (o.disabled == 0)
            bar->SetColorImageList(CTrueColorToolBar::kNormalImages, o.normal, 16);  // plain images
        else
            bar->LoadColorImages(16, o.normal, o.normal, o.disabled);
    }
    // The two drop-down buttons: "Show all Data" (menu 352) and the Display Mode button (menu 501).
    const std::pair<QToolBar*, unsigned> dropDowns[] = {{m_zoom, ID_SHOW_ALL_DATA},
                                                        {Toolbar(kTbDisplayMode), ID_DISPLAY_MODE_BUTTON}};
    for (const auto& [bar, id] : dropDowns) {
        // Owned by its toolbar, so it goes away with it.
        auto* menu = new QMenu(bar);
        if (id == ID_SHOW_ALL_DATA) {
            m_makeAction(menu, QString::fromStdString(plat::TranslateText("Adjust display to Ds-Dp range")), ID_ADJUST_DS_DP);
            m_makeAction(menu, QString::fromStdString(plat::TranslateText("Show all Data")), ID_SHOW_ALL_DATA_ITEM);
        } else {
            m_makeAction(menu, QString::fromStdString(plat::TranslateText("Sampling Site Display")), ID_SAMPLING_SITE_DISPLAY);
            m_makeAction(menu, QString::fromStdString(plat::TranslateText("Time Display")), ID_TIME_DISPLAY);
            m_makeAction(menu, QString::fromStdString(plat::TranslateText("Frequency Display")), ID_FREQUENCY_DISPLAY);
            m_makeAction(menu, QString::fromStdString(plat::TranslateText("Hide time of waveform")), ID_HIDE_TIME);
        }
        // The button is found by the id in its action's data, so this relies on m_makeAction
        // storing the id there.
        for (QAction* a : bar->actions())
            if (a->data().toUInt() == id)
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                    button->setMenu(menu);
                    // In this mode a click on the button still runs its own command, and only the
                    // arrow beside it opens the menu.
                    button->setPopupMode(QToolButton::MenuButtonPopup);
                }
    }
    // Needs the placeholders that Build recorded, so it cannot move above the loop over the
    // tables.
    CreateControls();
    DockToolbars();
}

// Turns one table into the contents of one bar. The object name uses the same key under which the
// bar's shown flag is stored.
void CMainToolbars::Build(int index, const Button* buttons, size_t count)
{
    CTrueColorToolBar* bar = Toolbar(index);
    const MainToolbarEntry& entry = kMainToolbars[static_cast<size_t>(index)];
    bar->setWindowTitle(QString::fromStdString(plat::LoadString(entry.titleId)));
    bar->setObjectName(QString("Toolbar_%1").arg(entry.key));
    for (size_t i = 0; i < count; ++i) {
        const Button& b = buttons[i];
        if (b.kind == kSeparator) {
            bar->addSeparator();
        } else if (b.kind == kPlaceholder) {
            // An empty action holds the position and is remembered with its id under this toolbar.
            // Its image slot is null, as the control that replaces it draws no toolbar image.
            QAction* slot = bar->addAction(QString());
            m_placeholders[static_cast<size_t>(index)].emplace_back(b.id, slot);
            bar->AddImageSlot(nullptr);
        } else {
            bar->AddImageSlot(m_makeAction(bar, QString::fromStdString(plat::TranslateText(b.text)), b.id));
        }
    }
}

// Puts a control where its placeholder stands and takes charge of it: on success the toolbar owns
// the control, on false it has been deleted and the pointer must not be used again.
bool CMainToolbars::PlaceControl(int index, unsigned placeholder, QWidget* control, int width)
{
    for (auto& [id, slot] : m_placeholders[static_cast<size_t>(index)]) {
        if (id != placeholder || !slot)
            continue;
        CTrueColorToolBar* bar = Toolbar(index);
        // A label is never narrower than its text.
        if (auto* label = qobject_cast<CToolbarLabel*>(control))
            width = std::max(width, label->TextWidth() + 4);
        // The control is made 2 pixels narrower than the place. A box given 95 becomes 93 wide; a
        // label given 40 whose text takes 50 is first widened to 54 and becomes 52, which still
        // holds the text.
        control->setFixedWidth(width - 2);
        // The control goes in before the slot is removed, since the slot marks the position
        // between its neighbours.
        QAction* action = bar->insertWidget(slot, control);
        // The toolbar makes a new action for the control, without an id; storing it here lets
        // ControlAction find the control later.
        action->setData(placeholder);
        bar->removeAction(slot);
        delete slot;
        // A null slot marks the place as used, so a second call with the same id does not touch
        // the deleted action.
        slot = nullptr;
        return true;
    }
    delete control;  // a toolbar without the placeholder goes without the control
    return false;
}

// Creates each control, places it and gives it its first content. Values that belong to a document
// stay unselected or at a default until one is active.
void CMainToolbars::CreateControls()
{
    // Stays null while there is no host or its model options are not loaded; the list helpers
    // below are then called with null.
    const CModelOptions* options = nullptr;
    if (const IDocumentHost* host = GetDocumentHost(); host && host->GetModelOptions().IsLoaded())
        options = &host->GetModelOptions();
    auto makeLabel = [](unsigned textId, unsigned id) {
        auto* label = new CToolbarLabel(QString::fromStdString(plat::LoadString(textId)));
        // Label looks for exactly this name, so the two patterns must stay the same.
        label->setObjectName(QString("Label%1").arg(id));
        label->setFixedHeight(20);
        return label;
    };
    // Returns the pointer with its own type, so one helper can name every kind of box and the
    // result still fits its typed member.
    auto named = [](auto* box, unsigned id) {
        box->setObjectName(QString("Box%1").arg(id));
        return box;
    };

    // The zoom, the rate and the trigger delay are decimal numbers with their units: a typed
    // "," is their ".".
    m_zoom->zoomBox = named(new CToolbarCombo, ID_ZOOM_BOX);
    plat::FollowNumberRule(m_zoom->zoomBox->Edit(), plat::NumberKind::Decimal);
    PlaceControl(kTbZoom, ID_ZOOM_BOX, m_zoom->zoomBox, 95);

    m_sampling->ramSizeBox = named(new QComboBox, ID_RAM_SIZE_BOX);
    PlaceControl(kTbSampling, ID_RAM_SIZE_BOX, m_sampling->ramSizeBox, 60);
    // Fills m_sampling->ramSizeBox, so the member has to be set before. False asks for the list
    // with its top size; the frame refills it once a document's settings are known.
    FillRamSizeList(false);
    m_sampling->ramSizeBox->setCurrentIndex(-1);
    m_sampling->rateBox = named(new CToolbarCombo, ID_CLOCK_BOX);
    plat::FollowNumberRule(m_sampling->rateBox->Edit(), plat::NumberKind::Decimal);
    PlaceControl(kTbSampling, ID_CLOCK_BOX, m_sampling->rateBox, 90);
    for (const char* t : kRateTexts)
        m_sampling->rateBox->addItem(t);
    // Adding the first rate selected it, so selection and text are cleared to show no rate until
    // one is set.
    m_sampling->rateBox->setCurrentIndex(-1);
    m_sampling->rateBox->setEditText(QString());

    m_trigger->posBox = named(new CTriggerPosCombo, ID_TRIGGER_POS_BOX);
    PlaceControl(kTbTriggerContent, ID_TRIGGER_POS_BOX, m_trigger->posBox, 60);
    const bool shortList = IsShortTriggerPosList(options);
    // The short list leaves out the first text and takes entries 1 to 9 of the table, nine in all;
    // otherwise the whole table is used.
    for (size_t i = shortList ? 1 : 0; i < (shortList ? 10 : kTriggerPosTexts.size()); ++i)
        m_trigger->posBox->addItem(kTriggerPosTexts[i]);
    // Both cases start on the same text: place 4 of the short list is table entry 1 + 4 = 5, which
    // is also place 5 of the full list.
    m_trigger->posBox->setCurrentIndex(shortList ? 4 : 5);

    m_trigger->pageLabel = makeLabel(kIdsPageLabel, ID_PAGE_LABEL);
    PlaceControl(kTbTriggerContent, ID_PAGE_LABEL, m_trigger->pageLabel, 40);
    m_trigger->pageBox = named(new CPageCountCombo, ID_TRIGGER_PAGE_BOX);
    PlaceControl(kTbTriggerContent, ID_TRIGGER_PAGE_BOX, m_trigger->pageBox, 70);
    // The model decides how many entries from the start of kPageCounts are offered as pages, so
    // PageChoiceCount must not exceed the table. The trigger count box below gets the whole table.
    for (int i = 0; i < PageChoiceCount(options); ++i)
        m_trigger->pageBox->addItem(QString::number(kPageCounts[static_cast<size_t>(i)]));
    m_trigger->pageBox->setCurrentIndex(0);

    m_delay->label = makeLabel(kIdsTbTriggerDelay, ID_TRIGGER_DELAY_LABEL);
    PlaceControl(kTbTriggerDelay, ID_TRIGGER_DELAY_LABEL, m_delay->label, 70);
    m_delay->delayEdit = named(new CToolbarEdit, ID_TRIGGER_DELAY_EDIT);
    m_delay->delayEdit->setAlignment(Qt::AlignCenter);
    plat::FollowNumberRule(m_delay->delayEdit, plat::NumberKind::Decimal);
    PlaceControl(kTbTriggerDelay, ID_TRIGGER_DELAY_EDIT, m_delay->delayEdit, 70);

    m_trigger->countLabel = makeLabel(kIdsCountLabel, ID_COUNT_LABEL);
    PlaceControl(kTbTriggerContent, ID_COUNT_LABEL, m_trigger->countLabel, 53);
    m_trigger->countBox = named(new CTriggerCountCombo, ID_TRIGGER_COUNT_BOX);
    PlaceControl(kTbTriggerContent, ID_TRIGGER_COUNT_BOX, m_trigger->countBox, 70);
    for (int c : kPageCounts)
        m_trigger->countBox->addItem(QString::number(c));
    m_trigger->countBox->setCurrentIndex(0);

    m_height->label = makeLabel(kIdsHeightLabel, ID_HEIGHT_LABEL);
    PlaceControl(kTbHeight, ID_HEIGHT_LABEL, m_height->label, 60);
    m_height->heightBox = named(new CItemHeightCombo, ID_HEIGHT_BOX);
    PlaceControl(kTbHeight, ID_HEIGHT_BOX, m_height->heightBox, 60);
    for (int i = 0; i < HeightChoiceCount(options); ++i)
        m_height->heightBox->addItem(QString::number(kRowHeights[static_cast<size_t>(i)]));
    // The stored height need not be one of the offered ones, so it is shown as text with no entry
    // selected. Clearing the selection comes first, as it would wipe the text.
    m_height->heightBox->setCurrentIndex(-1);
    m_height->heightBox->setEditText(QString::fromStdString(
        HeightBoxText(m_profile.GetInt(kSettingSectionName, kItemHeightKey, kDefaultItemHeight), options)));

    m_font->label = makeLabel(kIdsTbFontSize, ID_FONT_SIZE_LABEL);
    PlaceControl(kTbFontSize, ID_FONT_SIZE_LABEL, m_font->label, 60);
    m_font->fontBox = named(new CFontSizeCombo, ID_FONT_SIZE_BOX);
    PlaceControl(kTbFontSize, ID_FONT_SIZE_BOX, m_font->fontBox, 60);
    for (int f : kFontSizes)
        m_font->fontBox->addItem(QString::number(f));
    // As with the height, the stored font size is shown as text, whether or not the list has it.
    m_font->fontBox->setCurrentIndex(-1);
    m_font->fontBox->setEditText(
        QString::fromStdString(FontSizeBoxText(m_profile.GetInt(kSettingSectionName, kFontSizeKey, kDefaultFontSize))));
}

// Returns the first action with this id that has a widget on a bar, a button as well as a box.
// Labels carry ids too and are passed over. Every bar is used without a null check, so Create must
// have run.
QAction* CMainToolbars::ControlAction(unsigned id) const
{
    for (CTrueColorToolBar* bar : m_bars)
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) && a->data().toUInt() == id && !qobject_cast<CToolbarLabel*>(bar->widgetForAction(a)))
                return a;
    return nullptr;
}

// Finds a label by the name it got when it was made: id 5 would look for "Label5". An id of
// another control gives null.
CToolbarLabel* CMainToolbars::Label(unsigned id) const
{
    for (CToolbarLabel* l : {m_trigger->pageLabel, m_trigger->countLabel, m_height->label, m_font->label, m_delay->label})
        if (l && l->objectName() == QString("Label%1").arg(id))
            return l;
    return nullptr;
}

// Refills the list and leaves it without a selection, so the caller has to choose an entry
// afterwards. Before the box exists the call does nothing.
void CMainToolbars::FillRamSizeList(bool withoutTop)
{
    QComboBox* box = m_sampling ? m_sampling->ramSizeBox : nullptr;
    if (!box)
        return;
    // Emptying and filling would otherwise report index changes that nobody chose.
    box->blockSignals(true);
    box->clear();
    // The length depends on the connected model's number of sizes and on whether the top one is
    // dropped; the entries are the first n of kRamSizeTexts, so n must stay within that table.
    const int n = RamSizeListCount(CurrentIdentity().GetRamSizeChoiceCount(), withoutTop);
    for (int i = 0; i < n; ++i)
        box->addItem(kRamSizeTexts[static_cast<size_t>(i)]);
    box->setCurrentIndex(-1);
    box->blockSignals(false);
}

// Lays out both rows afresh and keeps each bar shown or hidden as it was.
void CMainToolbars::DockToolbars()
{
    // The frame calls this at every resize, and moving bars can change the layout again; the flag
    // stops such a nested call. An empty first place means that Create has not made the bars yet.
    if (m_docking || !m_bars[0])
        return;
    m_docking = true;
    // Every toolbar back into its row, in order; a floated or moved one comes back too.
    std::array<bool, kMainToolbarCount> shown{};
    for (int i = 0; i < kMainToolbarCount; ++i) {
        // isHidden tells the bar's own state. isVisible would be false for all bars as long as the
        // frame itself is not on the screen, and they would all end up hidden.
        shown[static_cast<size_t>(i)] = !Toolbar(i)->isHidden();
        // Breaks from an earlier docking are taken out first, so that only the one set below
        // divides the rows.
        m_frame.removeToolBarBreak(Toolbar(i));
    }
    for (int i : kToolbarRow1)
        m_frame.addToolBar(Qt::TopToolBarArea, Toolbar(i));
    // Bars added after this break start the second row, so it has to stand between the two loops.
    m_frame.addToolBarBreak(Qt::TopToolBarArea);
    for (int i : kToolbarRow2)
        m_frame.addToolBar(Qt::TopToolBarArea, Toolbar(i));
    for (int i = 0; i < kMainToolbarCount; ++i)
        Toolbar(i)->setVisible(shown[static_cast<size_t>(i)]);
    m_docking = false;
}

// Applies the stored flags to the bars: 0 hides, any other value shows. A bar that is already
// shown is left alone.
void CMainToolbars::LoadToolbarState()
{
    for (int i = 0; i < kMainToolbarCount; ++i) {
        CTrueColorToolBar* bar = Toolbar(i);
        if (ReadToolbarShown(m_profile, i) == 0)
            bar->hide();
        else if (bar->isHidden())
            bar->show();
    }
}

// Flips the stored flag and then applies all flags, so the profile and the bars agree. A stored 1
// is written back as 0 and the bar disappears; a stored 0 becomes 1 and it returns. Ids that
// belong to no toolbar are ignored.
void CMainToolbars::OnToolbarToggle(unsigned id)
{
    const int index = ToolbarIndexOfToggle(id);
    if (index < 0)
        return;
    const int current = ReadToolbarShown(m_profile, index);
    m_profile.WriteInt(kToolbarSection, kMainToolbars[static_cast<size_t>(index)].key, current != 0 ? 0 : 1);
    LoadToolbarState();
}

// Answers from the profile and not from the widget, so the check mark follows the same value that
// the next toggle will flip.
bool CMainToolbars::IsToggleChecked(unsigned id) const
{
    const int index = ToolbarIndexOfToggle(id);
    return index >= 0 && ReadToolbarShown(m_profile, index) != 0;
}

// Built at the first request and reused after that; the frame owns it.
QMenu* CMainToolbars::ToolbarMenu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(&m_frame);
    m_menu->setObjectName("ToolbarMenu");
    for (int i = 0; i < kMainToolbarCount; ++i) {
        // Turns the toolbar index back into its toggle id: index 2 gives the first id plus 2, and
        // only the contrast screen has a separate one.
        const unsigned id = i == kTbContrastScreen ? ID_TOOLBAR_CONTRAST_SCREEN : ID_TOOLBAR_TOGGLE_FIRST + i;
        QAction* a = m_makeAction(m_menu, QString::fromStdString(plat::LoadString(kMainToolbars[static_cast<size_t>(i)].titleId)), id);
        // Needed for the check mark that the frame's update handler sets on each toggle.
        a->setCheckable(true);
    }
    return m_menu;
}

// Picks the button's images from the stored mode. Create calls it after the bar's buttons are
// built, and it can be called again once the stored values have changed.
void CMainToolbars::UpdateDisplayModeButton()
{
    CTrueColorToolBar* bar = Toolbar(kTbDisplayMode);
    if (!bar)
        return;
    int state = -1;
    // A stored 0 here overrides the mode and gives the hidden column image, the last row of
    // kModeImages. Otherwise modes 1 to 3 use rows 0 to 2. With neither value stored both default
    // to 2, which gives row 1 and the images 459 and 465.
    if (m_profile.GetInt(kAreaDataModeSection, "IndexModeShow", 2) == 0)
        state = 3;
    else
        switch (m_profile.GetInt(kAreaDataModeSection, "IndexMode", 2)) {
        case 1: state = 0; break;
        case 2: state = 1; break;
        case 3: state = 2; break;
        default: break;  // the image stays
        }
    // An unknown mode, such as 7, leaves the state at -1 and the present images in place.
    if (state >= 0) {
        bar->LoadColorImages(16, kModeImages[state][0], kModeImages[state][0], kModeImages[state][1]);
        bar->update();
    }
}

}  // namespace velmora
