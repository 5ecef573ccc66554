/*
 * Translates between virtual-key codes, their display names and Qt keys. The name table is built
 * once, on first use, and searched from the front. Letters, digits and function keys are converted
 * by arithmetic, the other keys by two constant tables. The two directions do not mirror one
 * another: several codes can share one Qt key, and on the way back the keypad flag or the row
 * order decides.
 */
#include "key_names.h"

#include <iterator>

namespace velmora {

namespace {

// Appends the groups in ascending code order: 30 + 10 + 26 + 3 + 10 + 6 + 24 + 11 = 120 rows. The
// rows point at string literals, so the names outlive this function.
std::vector<CKeyName> BuildKeyNames()
{
    static const CKeyName fixedHead[] = {
        {1, "VK_LBUTTON"}, {2, "VK_RBUTTON"}, {3, "VK_CANCEL"}, {4, "VK_MBUTTON"}, {8, "BACK"},
        {9, "TAB"}, {12, "VK_CLEAR"}, {13, "RETURN"}, {16, "SHIFT"}, {17, "CONTROL"},
        {18, "MENU"}, {19, "PAUSE"}, {20, "CAPITAL"}, {27, "ESCAPE"}, {32, "SPACE"},
        {33, "PRIOR"}, {34, "NEXT"}, {35, "END"}, {36, "HOME"}, {37, "LEFT"},
        {38, "UP"}, {39, "RIGHT"}, {40, "DOWN"}, {41, "VK_SELECT"}, {42, "PRINT"},
        {43, "EXECUTE"}, {44, "SNAPSHOT"}, {45, "INSERT"}, {46, "DELETE"}, {47, "VK_HELP"},
    };
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const numpad[] = {"NUMPAD0", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD4",
                                         "NUMPAD5", "NUMPAD6", "NUMPAD7", "NUMPAD8", "NUMPAD9"};
    static const char* const fkeys[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                        "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                        "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    static const CKeyName middle[] = {{91, "VK_LWIN"}, {92, "VK_RWIN"}, {93, "VK_APPS"}};
    static const CKeyName numOps[] = {{106, "MULTIPLY"}, {107, "ADD"}, {108, "SEPARATOR"},
                                      {109, "SUBTRACT"}, {110, "DECIMAL"}, {111, "DIVIDE"}};
    static const CKeyName tail[] = {{144, "NUMLOCK"}, {145, "VK_SCROLL"}, {246, "VK_ATTN"},
                                    {247, "VK_CRSEL"}, {248, "VK_EXSEL"}, {249, "VK_EREOF"},
                                    {250, "VK_PLAY"}, {251, "VK_ZOOM"}, {252, "VK_NONAME"},
                                    {253, "VK_PA1"}, {254, "VK_OEM_CLEAR"}};
    std::vector<CKeyName> t(std::begin(fixedHead), std::end(fixedHead));
    for (int i = 0; i < 10; ++i)
        t.push_back({static_cast<uint16_t>(48 + i), digits[i]});
    for (int i = 0; i < 26; ++i)
        t.push_back({static_cast<uint16_t>(65 + i), letters[i]});
    t.insert(t.end(), std::begin(middle), std::end(middle));
    for (int i = 0; i < 10; ++i)
        t.push_back({static_cast<uint16_t>(96 + i), numpad[i]});
    t.insert(t.end(), std::begin(numOps), std::end(numOps));
    for (int i = 0; i < 24; ++i)
        t.push_back({static_cast<uint16_t>(112 + i), fkeys[i]});
    t.insert(t.end(), std::begin(tail), std::end(tail));
    return t;
}

// One pair of codes. kQtKeys is read in both directions, kMoreQtKeys just from Qt key to virtual
// key.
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

// Qt keys that have a virtual-key code but are no row of the table above.
constexpr CQtKeyRow kMoreQtKeys[] = {
    {13, Qt::Key_Enter}, {9, Qt::Key_Backtab}, {18, Qt::Key_AltGr}, {91, Qt::Key_Meta},
    {186, Qt::Key_Semicolon}, {187, Qt::Key_Equal}, {188, Qt::Key_Comma}, {189, Qt::Key_Minus},
    {190, Qt::Key_Period}, {191, Qt::Key_Slash}, {192, Qt::Key_QuoteLeft}, {219, Qt::Key_BracketLeft},
    {220, Qt::Key_Backslash}, {221, Qt::Key_BracketRight}, {222, Qt::Key_Apostrophe}, {187, Qt::Key_Plus},
};

// Virtual keys 106..111 are the number pad's operators.
bool IsNumPadOperator(uint16_t vk) { return vk >= 106 && vk <= 111; }

}  // namespace

const std::vector<CKeyName>& KeyNameTable()
{
    // The vector does not change after this, so references and names handed out stay valid while
    // the program runs.
    static const std::vector<CKeyName> table = BuildKeyNames();
    return table;
}

const char* FindKeyName(uint16_t key)
{
    // Codes missing from the table, such as 5 or 94, end in nullptr, which the caller has to
    // expect.
    for (const CKeyName& k : KeyNameTable())
        if (k.code == key)
            return k.name;
    return nullptr;
}

Qt::Key VirtualKeyToQtKey(uint16_t key)
{
    // Qt's codes for these keys equal their ASCII values, as do the virtual-key codes, so the
    // number passes through.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return static_cast<Qt::Key>(key);
    // Number-pad digits give the same Qt keys as the top row: 98 and 50 both become Key_2, and the
    // keypad origin is lost.
    if (key >= 96 && key <= 105)
        return static_cast<Qt::Key>(Qt::Key_0 + (key - 96));
    // F5 is 116: 116 - 112 = 4 steps after Key_F1.
    if (key >= 112 && key <= 135)
        return static_cast<Qt::Key>(Qt::Key_F1 + (key - 112));
    for (const CQtKeyRow& row : kQtKeys)
        if (row.vk == key)
            return row.key;
    return Qt::Key_unknown;
}

uint16_t QtKeyToVirtualKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Key_5 gives 96 + 5 = 101 with the keypad flag, else 53.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(keypad ? 96 + (key - Qt::Key_0) : key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(112 + (key - Qt::Key_F1));
    // The print key is the screen-snapshot key (44), the later of its two rows.
    uint16_t found = 0;
    // There is no break, so a later row overrides an earlier one. Operator rows count only with
    // the keypad flag: Key_Minus gives 109 with it, and without it falls through to 189 in
    // kMoreQtKeys. Key_Asterisk has no row there, so without the flag it ends as 0.
    for (const CQtKeyRow& row : kQtKeys)
        if (row.key == key && (!IsNumPadOperator(row.vk) || keypad))
            found = row.vk;
    if (found)
        return found;
    // Reached when the first table gave nothing; here the first matching row wins. Key_Enter comes
    // out as 13, like Key_Return.
    for (const CQtKeyRow& row : kMoreQtKeys)
        if (row.key == key)
            return row.vk;
    return 0;
}

}  // namespace velmora
