#include "accel_qt.h"

namespace velmora {

namespace {

struct CQtKeyRow {
    uint16_t vk;
    Qt::Key key;
};

// Virtual keys that are not a letter, a digit or a function key.
constexpr CQtKeyRow kQtKeys[] = {
    {3, Qt::Key_Cancel},      {8, Qt::Key_Backspace},  {9, Qt::Key_Tab},         {12, Qt::Key_Clear},
    {13, Qt::Key_Return},     {16, Qt::Key_Shift},     {17, Qt::Key_Control},    {18, Qt::Key_Alt},
    {19, Qt::Key_Pause},      {20, Qt::Key_CapsLock},  {27, Qt::Key_Escape},     {32, Qt::Key_Space},
    {33, Qt::Key_PageUp},     {34, Qt::Key_PageDown},  {35, Qt::Key_End},        {36, Qt::Key_Home},
    {37, Qt::Key_Left},       {38, Qt::Key_Up},        {39, Qt::Key_Right},      {40, Qt::Key_Down},
    {41, Qt::Key_Select},     {42, Qt::Key_Print},     {43, Qt::Key_Execute},    {44, Qt::Key_Print},
    {45, Qt::Key_Insert},     {46, Qt::Key_Delete},    {47, Qt::Key_Help},       {91, Qt::Key_Super_L},
    {92, Qt::Key_Super_R},    {93, Qt::Key_Menu},      {106, Qt::Key_Asterisk},  {107, Qt::Key_Plus},
    {108, Qt::Key_Comma},     {109, Qt::Key_Minus},    {110, Qt::Key_Period},    {111, Qt::Key_Slash},
    {144, Qt::Key_NumLock},   {145, Qt::Key_ScrollLock}, {250, Qt::Key_Play},    {251, Qt::Key_Zoom},
};

}  // namespace

Qt::Key VirtualKeyToQtKey(uint16_t key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return static_cast<Qt::Key>(key);
    if (key >= 96 && key <= 105)
        return static_cast<Qt::Key>(Qt::Key_0 + (key - 96));
    if (key >= 112 && key <= 135)
        return static_cast<Qt::Key>(Qt::Key_F1 + (key - 112));
    for (const CQtKeyRow& row : kQtKeys)
        if (row.vk == key)
            return row.key;
    return Qt::Key_unknown;
}

QKeySequence ToKeySequence(uint8_t flags, uint16_t key)
{
    const Qt::Key qtKey = VirtualKeyToQtKey(key);
    if (qtKey == Qt::Key_unknown)
        return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (flags & kAccelControl)
        mods |= Qt::ControlModifier;
    if (flags & kAccelAlt)
        mods |= Qt::AltModifier;
    if (flags & kAccelShift)
        mods |= Qt::ShiftModifier;
    if (key >= 96 && key <= 111)
        mods |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, qtKey));
}

std::vector<std::pair<QKeySequence, uint16_t>> ToKeySequences(const std::vector<CAccelEntry>& table)
{
    std::vector<std::pair<QKeySequence, uint16_t>> out;
    for (const CAccelEntry& e : table) {
        QKeySequence seq = ToKeySequence(e.flags, e.key);
        if (!seq.isEmpty())
            out.emplace_back(seq, e.command);
    }
    return out;
}

}  // namespace velmora
