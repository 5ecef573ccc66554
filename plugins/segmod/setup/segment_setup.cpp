// segmod's setup sheet and its pages.
#include "segment_setup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QStyle>
#include <QStyleOption>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "image_display.h"
#include "segment_editor.h"

namespace segmod {

namespace {

// Builds segmod's setup dialogs, a two-page sheet and a wizard, around one shared pin-assignment
// page. OnInitPage turns the module's stored channel numbers into list positions, the click
// handlers keep the check boxes, lists and use flags in step, and applying writes them back.
// ApplyPinAssignment has to succeed before ApplyOptions runs, so a repeated channel leaves the
// settings as they were. The character table is the exception: the polarity buttons and the
// defaults change it in the module at once, which is why both dialogs keep a copy to put back when
// the user backs out.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// Without a channel record the language falls back to 0.
int Language(const SegmentModule& m)
{
    return m.Record() ? m.Record()->m_nLanguage : 0;
}

QString Text(const SegmentModule& m, int id)
{
    return QString::fromStdString(m.LoadStringById(id));
}

// The controls of each role, in Role order: list id, check box or label id, its text.
struct RoleControls {
    int list;
    int check;
    const char* text;
    bool isCheck;
};
// The index is the role, so the rows must stay in Role order. Where isCheck is false, the check id
// names a plain label and the role has no check box.
constexpr RoleControls kRoleControls[kRoles] = {
    {1001, 1025, "COM0:", true},  {1003, 1002, "  A:", false}, {1005, 1004, "  B:", false},
    {1007, 1006, "  C:", false},  {1086, 1047, "  D:", false}, {1011, 1010, "  E:", false},
    {1016, 1015, "  F:", false},  {1018, 1017, "  G:", false}, {1020, 1021, "  DP:", true},
    {1009, 1027, "COM1:", true},  {1013, 1028, "COM2:", true}, {1019, 1036, "COM3:", true},
    {1008, 1026, "COM4:", true},  {1038, 1040, "COM5:", true}, {1042, 1044, "COM6:", true},
    {1014, 1032, "COM7:", true},
};
// Entry i belongs to the setting Colour + i: the digits 0 to 9 first, then the one colour shared
// by the letters.
constexpr int kColourIds[kColours] = {1031, 1065, 1067, 1029, 1033, 1035, 1037, 1039, 1041, 1043, 1090};

// The settings field holding a role's channel number.
int ChannelField(int role)
{
    // COM0 and DP have fields of their own and must be tested before the ranges; DP would
    // otherwise fall through to the segment formula. COM3, for example, gives ComChannel + 2, and
    // segment C gives SegmentChannel + 2.
    if (role == RoleCom0)
        return Com0Channel;
    if (role == RoleDp)
        return DpChannel;
    if (role >= RoleCom1)
        return ComChannel + role - RoleCom1;
    return SegmentChannel + role - RoleSegment;
}

// The role of COM line k.
int ComRole(int k)
{
    return k == 0 ? RoleCom0 : RoleCom1 + k - 1;
}

} // namespace

// ---------------------------------------------------------------- pin assignment

CSEGMENTSetupPage1::CSEGMENTSetupPage1(SegmentModule& m, const QString& caption, int anodeId, int cathodeId)
    : CSetupPage(caption), m_module(m)
{
    // Any stored level other than 1 counts as 0, the same reading OnInitPage uses for m_level.
    PolarityValue() = m.Checked(CommonLevel) == 1 ? 1 : 0;
    auto* top = new QVBoxLayout(this);
    auto* pins = new QGroupBox(QStringLiteral("Pin Assignment"), this);
    pins->setObjectName(QStringLiteral("1012"));
    auto* g = new QGridLayout(pins);
    for (int r = 0; r < kRoles; ++r) {
        const RoleControls& c = kRoleControls[r];
        QWidget* head;
        if (c.isCheck) {
            // Only COM0, DP and COM1 to COM7 get an entry in m_check. It stays null for the
            // segments, so code that walks all roles must not dereference it.
            m_check[r] = Named(new QCheckBox(QString::fromLatin1(c.text), pins), c.check);
            head = m_check[r];
        } else {
            head = Named(new QLabel(QString::fromLatin1(c.text), pins), c.check);
        }
        m_list[r] = Named(new busui::CXTipComboBox(pins), c.list);
        // Segments and DP in the first column pair, the COM lines in the second.
        const bool com = r == RoleCom0 || r >= RoleCom1;
        // Each COM line lands on the row of its own number, and A to G and DP fill rows 0 to 7
        // beside them.
        const int row = r == RoleCom0 ? 0 : (r >= RoleCom1 ? r - RoleCom1 + 1 : r - RoleSegment);
        g->addWidget(head, row, com ? 2 : 0);
        g->addWidget(m_list[r], row, com ? 3 : 1);
    }
    top->addWidget(pins);

    auto* property = new QGroupBox(QStringLiteral("Protocol Analyzer Property"), this);
    auto* p = new QHBoxLayout(property);
    m_anode = Named(new QRadioButton(QStringLiteral("Common Anode LED"), property), anodeId);
    m_cathode = Named(new QRadioButton(QStringLiteral("Common Cathode LED"), property), cathodeId);
    auto* polarity = new QButtonGroup(this);
    polarity->addButton(m_anode);
    polarity->addButton(m_cathode);
    p->addWidget(m_anode);
    p->addWidget(m_cathode);
    top->addWidget(property);

    auto* colours = new QGroupBox(QStringLiteral("Protocol Analyzer Color"), this);
    colours->setObjectName(QStringLiteral("1088"));
    auto* cg = new QGridLayout(colours);
    for (int i = 0; i < kColours; ++i) {
        m_colour[i] = Named(new busui::CColorButton(colours), kColourIds[i]);
        const QString label = i < 10 ? QString::number(i) : QStringLiteral("Letter");
        // Four colours to a band, each band being a label row above a button row. Colour 6 has its
        // label in row 2 and its button in row 3, both in column 2.
        cg->addWidget(new QLabel(label, colours), (i / 4) * 2, i % 4);
        cg->addWidget(m_colour[i], (i / 4) * 2 + 1, i % 4);
    }
    top->addWidget(colours);
    auto* decoding = Named(new QPushButton(QStringLiteral("Decoding Setting..."), this), 1117);
    // Keeps Enter from opening the editor when this button has the focus.
    decoding->setAutoDefault(false);
    top->addWidget(decoding, 0, Qt::AlignRight);

    // The handlers hang on clicked, which setChecked does not emit. Loading the page or restoring
    // defaults can therefore set the boxes and radio buttons without running OnDpCheck or
    // inverting the table.
    connect(m_check[RoleDp], &QCheckBox::clicked, this, [this] { OnDpCheck(); });
    for (int k = 0; k < kComLines; ++k)
        connect(m_check[ComRole(k)], &QCheckBox::clicked, this, [this, k] { OnComCheck(k); });
    connect(m_cathode, &QRadioButton::clicked, this, [this] { OnCathode(); });
    connect(m_anode, &QRadioButton::clicked, this, [this] { OnAnode(); });
    connect(decoding, &QPushButton::clicked, this, [this] { OnDecodingSetting(); });
}

int CSEGMENTSetupPage1::ChannelCount() const
{
    // No record counts as no channels, which leads to Mode7 with empty lists.
    return m_module.Record() ? m_module.Record()->GetChannelCount() : 0;
}

bool CSEGMENTSetupPage1::ComAvailable(int k) const
{
    // The segments and COM0 need eight channels and DP a ninth; what is left goes to COM1 upwards.
    // With ten channels, only COM1 fits while DP is used (10 >= 9 + 1), but COM1 and COM2 fit
    // without it (10 >= 8 + 2).
    const int n = ChannelCount();
    return m_dpUsed ? n >= 9 + k : n >= 8 + k;
}

int CSEGMENTSetupPage1::FindEntry(int role, int64_t number) const
{
    // Returns the list position of a channel number, or -1. The "NO CHANNEL" entry carries no data
    // and must be skipped by the isValid test, because an invalid value converts to 0 and would
    // pass for channel 0.
    const busui::CXTipComboBox* list = m_list[role];
    for (int e = 0; e < list->count(); ++e)
        if (list->itemData(e).isValid() && list->itemData(e).toLongLong() == number)
            return e;
    return -1;
}

int CSEGMENTSetupPage1::AddNoChannel(int role)
{
    // Returns the position of the "NO CHANNEL" entry and adds it only once, so repeated clicks on
    // DP do not pile up entries. It goes to the end, which leaves the positions of the channels
    // before it unchanged.
    busui::CXTipComboBox* list = m_list[role];
    const int at = list->findText(QString::fromLatin1(kNoChannel));
    if (at >= 0)
        return at;
    list->addItem(QString::fromLatin1(kNoChannel));
    // Never narrower than "NO CHANNEL" with the list's arrow beside it.
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    const QSize text(list->fontMetrics().horizontalAdvance(QString::fromLatin1(kNoChannel)) + 4,
                     list->fontMetrics().height());
    list->setMinimumWidth(std::max(list->minimumWidth(),
                                   list->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, list).width()));
    return list->count() - 1;
}

void CSEGMENTSetupPage1::Select(int role, int index)
{
    // An index outside the list clears the selection. Callers rely on this and pass positions that
    // may lie past the last channel.
    m_list[role]->setCurrentIndex(index >= 0 && index < m_list[role]->count() ? index : -1);
}

void CSEGMENTSetupPage1::ApplyModeChecks()
{
    QCheckBox* com0 = m_check[RoleCom0];
    QCheckBox* dp = m_check[RoleDp];
    // Seven channels are used up by the segments, so neither COM0 nor DP can be switched on.
    if (m_mode == Mode7) {
        for (int r : {RoleCom0, RoleDp}) {
            m_check[r]->setChecked(false);
            m_check[r]->setEnabled(false);
            m_list[r]->setEnabled(false);
        }
    } else if (m_mode == Mode8) {
        com0->setChecked(m_comUsed[0]);
        dp->setChecked(false);
        dp->setEnabled(false);
        m_list[RoleDp]->setEnabled(false);
    } else {
        dp->setChecked(m_dpUsed);
        m_list[RoleDp]->setEnabled(m_dpUsed);
        com0->setChecked(m_comUsed[0]);
        m_list[RoleCom0]->setEnabled(m_comUsed[0]);
    }
    // The radio buttons follow m_level, which must be loaded before this runs.
    m_anode->setChecked(m_level == 1);
    m_cathode->setChecked(m_level != 1);
}

void CSEGMENTSetupPage1::ApplyAvailability()
{
    // COM0 is left to ApplyModeChecks. Both m_dpUsed and m_comUsed must be current here, since the
    // first decides which lines fit and the second which of those are checked.
    for (int k = 1; k < kComLines; ++k) {
        const int r = ComRole(k);
        if (!ComAvailable(k)) {
            m_check[r]->setChecked(false);
            m_check[r]->setEnabled(false);
            m_list[r]->setEnabled(false);
        } else {
            m_check[r]->setEnabled(true);
            m_check[r]->setChecked(m_comUsed[k]);
            m_list[r]->setEnabled(m_comUsed[k]);
        }
    }
}

void CSEGMENTSetupPage1::OnInitPage()
{
    SegmentModule& m = m_module;
    int64_t number[kRoles];
    for (int r = 0; r < kRoles; ++r)
        number[r] = m.Setting(ChannelField(r));
    m_level = m.Checked(CommonLevel) == 1 ? 1 : 0;
    m_dpUsed = m.Setting(DpUsed) != 0;
    m_comUsed[0] = m.Setting(Com0Used) != 0;
    for (int k = 1; k < kComLines; ++k)
        m_comUsed[k] = m.Setting(ComUsed + k - 1) != 0;
    const int n = ChannelCount();
    // Seven or fewer channels give Mode7 and nine or more give Mode9; the exact count matters
    // again only for COM1 to COM7.
    m_mode = n <= 7 ? Mode7 : n == 8 ? Mode8 : Mode9;
    if (m_mode == Mode7)
        number[RoleCom0] = number[RoleDp] = -1;
    if (m_mode == Mode8)
        number[RoleDp] = -1;

    // Every list receives the same channels in the same order, so equal positions in two lists
    // mean the same channel. OnDpCheck and the duplicate test in ApplyPinAssignment depend on
    // this.
    for (busui::CXTipComboBox* list : m_list)
        list->clear();
    if (const CBPOParamters* record = m.Record())
        for (int c = 0; c < n; ++c)
            if (const CBPOSubItem* ch = record->GetChannel(c))
                for (busui::CXTipComboBox* list : m_list)
                    list->addItem(QString::fromStdString(ch->m_strName), ch->m_nChannel);
    int found[kRoles];
    for (int r = 0; r < kRoles; ++r)
        found[r] = FindEntry(r, number[r]);
    // The stored assignment is kept only if all seven segments still find their channel. One
    // missing segment replaces the whole set, because filling a single gap could reuse a channel
    // that another segment holds.
    auto segmentsFound = [&] {
        return std::all_of(found + RoleSegment, found + RoleSegment + kSegments, [](int e) { return e >= 0; });
    };
    auto defaultSegments = [&] {
        for (int j = 0; j < kSegments; ++j)
            found[RoleSegment + j] = j;
    };
    if (m_mode == Mode7 && !segmentsFound()) {
        defaultSegments();
        std::fill(m_comUsed, m_comUsed + kComLines, false);
        m_dpUsed = false;
        found[RoleCom0] = found[RoleDp] = -1;
    } else if (m_mode == Mode8 && (found[RoleCom0] < 0 || !segmentsFound())) {
        // Position 7 is the first one after the segments, which take 0 to 6.
        found[RoleCom0] = 7;
        defaultSegments();
        std::fill(m_comUsed + 1, m_comUsed + kComLines, false);
        m_dpUsed = false;
    } else if (m_mode == Mode9) {
        // A COM line without a channel matters only if it is in use, whereas DP has to be found
        // whether it is used or not.
        bool incomplete = (found[RoleCom0] < 0 && m_comUsed[0]) || !segmentsFound() || found[RoleDp] < 0;
        for (int k = 1; k < kComLines; ++k)
            incomplete = incomplete || (found[ComRole(k)] < 0 && m_comUsed[k]);
        if (incomplete) {
            std::fill(m_comUsed + 1, m_comUsed + kComLines, false);
            found[RoleCom0] = 8;
            defaultSegments();
            found[RoleDp] = 7;
            m_dpUsed = true;
            // The default order is segments 0 to 6, DP 7, COM0 8, then COM1 from 9. With ten
            // channels COM2 would get position 10, which Select turns into no selection; the loop
            // further down then gives it "NO CHANNEL".
            for (int k = 1; k < kComLines; ++k)
                found[ComRole(k)] = 8 + k;
        }
    }

    for (int r = 0; r < kRoles; ++r)
        Select(r, found[r]);
    if (m_mode == Mode7) {
        Select(RoleCom0, AddNoChannel(RoleCom0));
        Select(RoleDp, AddNoChannel(RoleDp));
    } else if (m_mode == Mode8) {
        Select(RoleDp, AddNoChannel(RoleDp));
    }
    for (int k = 1; k < kComLines; ++k)
        if (!ComAvailable(k))
            Select(ComRole(k), AddNoChannel(ComRole(k)));
    for (int i = 0; i < kColours; ++i)
        m_colour[i]->SetColor(static_cast<uint32_t>(m.Setting(Colour + i)));
    // Everything is enabled first and the two calls after it disable what the mode and the channel
    // count rule out. In the opposite order this loop would undo them.
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(true);
    ApplyModeChecks();
    ApplyAvailability();
}

void CSEGMENTSetupPage1::OnDpCheck()
{
    m_dpUsed = m_check[RoleDp]->isChecked();
    m_list[RoleDp]->setEnabled(m_dpUsed);
    // Only one COM line depends on DP: the last one that fits without it. With ten channels that
    // is COM2. At eight or fewer there is no such line, and from sixteen on all seven fit even
    // with DP.
    const int k = ChannelCount() - 8;
    if (k < 1 || k > 7)
        return;
    const int r = ComRole(k);
    if (m_dpUsed) {
        // DP takes the channel this line would need, so the line loses its selection, its check
        // and its use flag together.
        Select(r, AddNoChannel(r));
        m_check[r]->setChecked(false);
        m_check[r]->setEnabled(false);
        m_list[r]->setEnabled(false);
        m_comUsed[k] = false;
    } else {
        m_check[r]->setEnabled(true);
        // The line inherits the channel DP has just given up. Its box becomes available but stays
        // unchecked, and its list remains disabled until OnComCheck enables it.
        Select(r, m_list[RoleDp]->currentIndex());
    }
}

void CSEGMENTSetupPage1::OnComCheck(int k)
{
    const int r = ComRole(k);
    m_comUsed[k] = m_check[r]->isChecked();
    m_list[r]->setEnabled(m_comUsed[k]);
}

void CSEGMENTSetupPage1::OnCathode()
{
    // The table is inverted only on a real change of level. Clicking the button that is already
    // chosen would otherwise flip the table away from its polarity.
    if (m_level == 1)
        m_module.InvertTable();
    m_level = 0;
    PolarityValue() = 0;
}

void CSEGMENTSetupPage1::OnAnode()
{
    // The mirror of OnCathode: inverting on the way from 0 to 1 as well makes switching there and
    // back restore the table.
    if (m_level == 0)
        m_module.InvertTable();
    m_level = 1;
    PolarityValue() = 1;
}

void CSEGMENTSetupPage1::OnDecodingSetting()
{
    CDecodingSettingDlg editor(m_module);
    editor.exec();
}

bool CSEGMENTSetupPage1::Warn()
{
    // Always returns false, so that a failed check can show the message and end with one return.
    busui::ShowSetupMessage(this, kMessageCaption, m_module.LoadStringById(56));
    return false;
}

bool CSEGMENTSetupPage1::ApplyPinAssignment()
{
    // Compares list positions rather than channel numbers. Two lists without a selection both give
    // -1 and so count as a repetition too.
    auto repeated = [](const std::vector<int>& positions) {
        for (size_t a = 0; a < positions.size(); ++a)
            for (size_t b = a + 1; b < positions.size(); ++b)
                if (positions[a] == positions[b])
                    return true;
        return false;
    };
    // The use flags as the check boxes show them.
    m_dpUsed = m_check[RoleDp]->isChecked();
    for (int k = 0; k < kComLines; ++k)
        m_comUsed[k] = m_check[ComRole(k)]->isChecked();
    std::vector<int> positions;
    if (m_mode != Mode7) {
        if (m_dpUsed)
            positions.push_back(m_list[RoleDp]->currentIndex());
        if (m_comUsed[0])
            positions.push_back(m_list[RoleCom0]->currentIndex());
    }
    for (int j = 0; j < kSegments; ++j)
        positions.push_back(m_list[RoleSegment + j]->currentIndex());
    if (repeated(positions))
        return Warn();
    // The second pass takes in all used COM lines. If COM3 and segment B both stand at position 4,
    // the page warns here. Unused lines may share a channel, and nothing has been stored up to
    // this point.
    positions.clear();
    if (m_dpUsed)
        positions.push_back(m_list[RoleDp]->currentIndex());
    for (int k = 0; k < kComLines; ++k)
        if (m_comUsed[k])
            positions.push_back(m_list[ComRole(k)]->currentIndex());
    for (int j = 0; j < kSegments; ++j)
        positions.push_back(m_list[RoleSegment + j]->currentIndex());
    if (repeated(positions))
        return Warn();
    // A selected "NO CHANNEL" stores 0, a list without a selection -1.
    for (int r = 0; r < kRoles; ++r) {
        const busui::CXTipComboBox* list = m_list[r];
        const int64_t v = list->currentIndex() < 0 ? -1 : list->currentData().toLongLong();
        m_module.SetSetting(ChannelField(r), v);
    }
    return true;
}

bool CSEGMENTSetupPage1::ApplyOptions()
{
    // Relies on ApplyPinAssignment having accepted the channels, and has no check of its own that
    // could fail.
    SegmentModule& m = m_module;
    for (int i = 0; i < kColours; ++i)
        m.SetSetting(Colour + i, m_colour[i]->GetColor());
    m.SetSetting(DpUsed, m_check[RoleDp]->isChecked() ? 1 : 0);
    // The table was inverted with the radio buttons: the level it now belongs to goes with it.
    m.SetSetting(CommonLevel, m_anode->isChecked() ? 1 : 0);
    for (int k = 0; k < kComLines; ++k)
        m.SetSetting(k == 0 ? Com0Used : ComUsed + k - 1, m_check[ComRole(k)]->isChecked() ? 1 : 0);
    return true;
}

void CSEGMENTSetupPage1::RestoreDefaults()
{
    // Resets the controls only, with one exception: the character table is refilled in the module
    // straight away. The rest reaches the settings when the page is applied.
    for (int j = 0; j < kSegments; ++j)
        Select(RoleSegment + j, j);
    int com0 = 0;
    if (m_mode == Mode9) {
        Select(RoleDp, 7);
        com0 = 8;
    } else if (m_mode == Mode8) {
        Select(RoleDp, 7);
        com0 = m_list[RoleCom0]->count();
    } else {
        Select(RoleDp, m_list[RoleDp]->count());
        com0 = m_list[RoleCom0]->count();
    }
    Select(RoleCom0, com0);
    // The cap is the length of COM0's list. With ten channels COM1 gets position 9 and COM2 gets
    // min(10, 10) = 10, just past the channels: that is its "NO CHANNEL" entry if it has one,
    // otherwise the selection is cleared.
    for (int k = 1; k < kComLines; ++k)
        Select(ComRole(k), std::min(com0 + k, m_list[RoleCom0]->count()));
    for (int i = 0; i < kColours; ++i)
        m_colour[i]->SetColor(kDefaultColours[i]);
    m_dpUsed = m_mode == Mode9;
    m_comUsed[0] = m_mode != Mode7;
    if (m_mode == Mode9) {
        m_check[RoleDp]->setChecked(m_dpUsed);
        m_list[RoleDp]->setEnabled(m_dpUsed);
    }
    if (m_mode != Mode7) {
        m_check[RoleCom0]->setChecked(m_comUsed[0]);
        m_list[RoleCom0]->setEnabled(m_comUsed[0]);
    }
    // Setting the level here and refilling the table for 0 below keeps the two matched. Going
    // through OnCathode would invert the old table instead.
    m_level = 0;
    m_cathode->setChecked(true);
    m_anode->setChecked(false);
    std::fill(m_comUsed + 1, m_comUsed + kComLines, false);
    // Has to follow the changes to m_dpUsed and m_comUsed, which it reads.
    ApplyAvailability();
    m_module.FillDefaultTable(0);
    PolarityValue() = 0;
}

// ---------------------------------------------------------------- packet page

CPacketItemPage::CPacketItemPage(SegmentModule& m, const QString& caption) : CSetupPage(caption), m_module(m)
{
    auto* g = new QGridLayout(this);
    // These ids are unique only within a page: 1044 is also COM6's check box and 1017 the label of
    // segment G on the pin page. Look controls up from their page, not from the sheet.
    m_data = Named(new QCheckBox(QStringLiteral("Data"), this), 1044);
    m_describe = Named(new QCheckBox(QStringLiteral("Describe"), this), 1017);
    m_dataColour = Named(new busui::CColorButton(this), 1046);
    m_describeColour = Named(new busui::CColorButton(this), 1018);
    m_data->setChecked(true);
    m_describe->setChecked(true);
    g->addWidget(m_data, 0, 0);
    g->addWidget(m_dataColour, 0, 1);
    g->addWidget(m_describe, 1, 0);
    g->addWidget(m_describeColour, 1, 1);
}

void CPacketItemPage::LoadOptions()
{
    // Index 0 is the data and index 1 the description, for colours and shown flags alike; the save
    // methods use the same order.
    PacketPage& p = m_module.ListPage();
    m_dataColour->SetColor(p.ColourOf(0));
    m_data->setChecked(p.ShownOf(0) != 0);
    m_describeColour->SetColor(p.ColourOf(1));
    m_describe->setChecked(p.ShownOf(1) != 0);
    for (QWidget* w : {static_cast<QWidget*>(m_data), static_cast<QWidget*>(m_dataColour),
                       static_cast<QWidget*>(m_describe), static_cast<QWidget*>(m_describeColour)})
        w->setEnabled(true);
}

void CPacketItemPage::SaveColours()
{
    // ColourOf and ShownOf yield references, so these assignments write straight into the module's
    // list page.
    m_module.ListPage().ColourOf(0) = m_dataColour->GetColor();
    m_module.ListPage().ColourOf(1) = m_describeColour->GetColor();
}

void CPacketItemPage::SaveOptions()
{
    m_module.ListPage().ShownOf(0) = m_data->isChecked() ? 1 : 0;
    m_module.ListPage().ShownOf(1) = m_describe->isChecked() ? 1 : 0;
}

void CPacketItemPage::RestoreDefaults()
{
    // Changes the controls alone; the module's page keeps its values until the sheet applies this
    // one.
    m_dataColour->SetColor(0x33CC33);
    m_describeColour->SetColor(0xFF0505);
    m_data->setChecked(true);
    m_describe->setChecked(true);
}

// ---------------------------------------------------------------- sheet

CSEGMENTSetupSheet::CSEGMENTSetupSheet(SegmentModule& m, QWidget* parent) : CSetupSheet(Text(m, 47), parent)
{
    // A table that was never filled gets the default codes for the stored level, so the editor and
    // the polarity buttons start from a usable table.
    if (m.TableNeverFilled())
        m.FillDefaultTable(m.Checked(CommonLevel) == 1 ? 1 : 0);
    const int language = Language(m);
    const busui::DialogText captions[2] = {{"Configuration"}, {"Packet"}};
    m_setup = new CSEGMENTSetupPage1(m, captions[0].In(language));
    AddPage(m_setup);
    AddPage(new CPacketItemPage(m, captions[1].In(language)));
    SetActivePage(0);
    SetButtonTexts(Text(m, 26), Text(m, 29), Text(m, 32), Text(m, 17));
    // The handler holds the module by reference, so the module must outlive the sheet.
    SetHelpHandler([this, &m] { busui::OpenHelp(this, kMessageCaption, SegmentHelpPath(m)); });
}

std::string SegmentHelpPath(const SegmentModule& m, const char* file)
{
    // The module's own folder, wherever the library was loaded from.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunSegmentSetupSheet));
    return busui::HelpFilePath(folder, Language(m), file);
}

int32_t RunSegmentSetupSheet(SegmentModule& module)
{
    // Widgets need a QApplication. If there is none, or only a QCoreApplication, the call ends as
    // cancelled without showing anything.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return busui::kIdCancel;
    // Seven channels are the minimum, one for each segment.
    if (!module.Record() || module.Record()->GetChannelCount() < 7) {
        busui::ShowSetupMessage(nullptr, kMessageCaption, module.LoadStringById(14));
        return busui::kIdCancel;
    }
    // The polarity buttons and Default change the table at once; Cancel and
    // the close box put the block back as the sheet found it.
    const std::vector<uint8_t> opened(module.settingsBlock, module.settingsBlock + kSettingsSize);
    CSEGMENTSetupSheet sheet(module, QApplication::activeWindow());
    const int result = sheet.exec();
    if (result != busui::kIdOk)
        std::copy(opened.begin(), opened.end(), module.settingsBlock);
    return result;
}

// ---------------------------------------------------------------- wizard

CSegmentWizardDlg::CSegmentWizardDlg(SegmentModule& m, int32_t argument, QWidget* parent)
    : QDialog(parent), m_module(m), m_argument(argument), m_result(argument == 0 ? busui::kResultCancel : 1)
{
    // Unlike in the sheet, the default fill comes before the copy below, so backing out of the
    // wizard returns to the filled table and not to the empty one.
    if (m.TableNeverFilled())
        m.FillDefaultTable(m.Checked(CommonLevel) == 1 ? 1 : 0);
    for (int e = 0; e < kCharacters * kSegments; ++e)
        m_foundTable[e] = m.Setting(PatternTable + e);
    m_foundCharacterSet = m.Setting(CharacterSet);
    setWindowTitle(Text(m, 47));
    // The wizard gives the polarity buttons ids of their own, in place of the page's default 1022
    // and 1023.
    m_page = new CSEGMENTSetupPage1(m, windowTitle(), 1056, 1057);
    PolarityValue() = m.Checked(CommonLevel) == 1 ? 1 : 0;
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_page);
    // The wizard's form names the colour group by its format role.
    if (auto* colours = m_page->findChild<QGroupBox*>(QStringLiteral("1088")))
        colours->setTitle(QStringLiteral("Protocol Analyzer Format"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    const int language = Language(m);
    auto add = [&](int id, const busui::DialogText& text, void (CSegmentWizardDlg::*press)()) {
        auto* b = Named(new QPushButton(text.In(language), this), id);
        // With autoDefault off, Enter goes to the one button made default below and not to
        // whichever button has the focus.
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, press] { (this->*press)(); });
        return b;
    };
    QPushButton* back = add(1108, {"Back"}, &CSegmentWizardDlg::OnBack);
    QPushButton* next = add(1109, {"Next"}, &CSegmentWizardDlg::OnNext);
    QPushButton* navDefault = add(1101, {"Default"}, &CSegmentWizardDlg::OnDefault);
    QPushButton* navCancel = add(1110, {"Cancel"}, &CSegmentWizardDlg::OnNavigationCancel);
    QPushButton* ok = add(1111, {"Ok"}, &CSegmentWizardDlg::OnOk);
    QPushButton* cancel = add(1112, {"Cancel"}, &CSegmentWizardDlg::reject);
    QPushButton* plainDefault = add(1113, {"Default"}, &CSegmentWizardDlg::OnDefault);
    top->addLayout(row);
    // The dialog initialisation: the button set, then the page as the sheet shows it.
    const bool navigation = argument == 0;
    // All seven buttons are always created and one set is hidden, so Button finds the hidden ones
    // too.
    for (QPushButton* b : {back, next, navDefault, navCancel})
        b->setVisible(navigation);
    for (QPushButton* b : {ok, cancel, plainDefault})
        b->setVisible(!navigation);
    (navigation ? next : ok)->setDefault(true);
    m_page->EnsureInitialised();
    m_page->List(RoleDp)->setEnabled(m.Setting(DpUsed) != 0);
}

QPushButton* CSegmentWizardDlg::Button(int id) const
{
    // Returns null when no push button carries the id.
    return findChild<QPushButton*>(QString::number(id));
}

bool CSegmentWizardDlg::Store()
{
    // A repeated channel stops here with the wizard still open and m_result unchanged.
    if (!m_page->ApplyPinAssignment())
        return false;
    if (m_argument == 0)
        m_result = busui::kResultNext;
    m_page->ApplyOptions();
    // This editor is never shown; it is constructed only to run its CommitTable on the module.
    CDecodingSettingDlg(m_module).CommitTable();
    return true;
}

void CSegmentWizardDlg::RestoreTable()
{
    // Only the table, the character set and the polarity need putting back, since the page's other
    // values are not written before Store. CommonLevel is among those, so it still holds the level
    // that matches the saved table.
    for (int e = 0; e < kCharacters * kSegments; ++e)
        m_module.SetSetting(PatternTable + e, m_foundTable[e]);
    m_module.SetSetting(CharacterSet, m_foundCharacterSet);
    PolarityValue() = m_module.Checked(CommonLevel) == 1 ? 1 : 0;
}

void CSegmentWizardDlg::OnNext()
{
    if (Store())
        accept();
}

void CSegmentWizardDlg::OnOk()
{
    if (Store())
        accept();
}

void CSegmentWizardDlg::OnBack()
{
    // Back closes with accept although it discards the changes. The outcome travels in m_result,
    // not in the dialog's own return code.
    m_result = busui::kResultBack;
    RestoreTable();
    accept();
}

void CSegmentWizardDlg::OnNavigationCancel()
{
    m_result = busui::kResultCancel;
    RestoreTable();
    // Calls the base class directly, as the override would restore the table a second time.
    QDialog::reject();
}

void CSegmentWizardDlg::reject()
{
    // The plain Cancel, Escape and the close box all arrive here. m_result is left at the value it
    // already has.
    RestoreTable();
    QDialog::reject();
}

void CSegmentWizardDlg::OnDefault()
{
    // This refills the module's table at once; the copy taken in the constructor lets Back and
    // Cancel undo it.
    m_page->RestoreDefaults();
}

void CSegmentWizardDlg::OnHelp()
{
    busui::OpenHelp(this, kMessageCaption, SegmentHelpPath(m_module, "segmodModuleEx.chm"));
}

void CSegmentWizardDlg::keyPressEvent(QKeyEvent* e)
{
    // F1 is consumed here. Other keys must reach QDialog, which handles Enter and Escape.
    if (e->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

int32_t RunSegmentSetupWizard(SegmentModule& module, int32_t argument)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return busui::kResultCancel;
    CSegmentWizardDlg wizard(module, argument);
    // The return value of exec is ignored, because accept is used for Back as well as for Next and
    // Ok.
    wizard.exec();
    return wizard.Result();
}

void InstallSegmentSetup()
{
    // Registers the three entry points as function pointers, so this has to run before the module
    // can open any of them.
    SetSegmentSetupSheet(&RunSegmentSetupSheet);
    SetSegmentSetupWizard(&RunSegmentSetupWizard);
    SetSegmentImageDisplay(&RunSegmentImageDisplay);
}

} // namespace segmod
