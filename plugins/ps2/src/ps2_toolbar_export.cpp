// ps2mod's toolbar plug-in: Keyboard and Mouse switch the interpretation of
// the decoded bytes, the two direction buttons filter the packet list.
#include <cstring>

#include "busmodule/module_identity.h"
#include "busmodule/toolbar_buttons.h"
#include "ps2_module.h"

namespace ps2mod {
namespace {

// Adds four toolbar buttons, with static tables giving the ToolbarButtons base their commands,
// pictures and filter kinds. The class itself decides how a button first appears and what a press
// of Keyboard or Mouse does. Both steps work on the shared Ps2Module: the first look is read from
// its settings, while a press changes its toolbar state. DeviceDecoding is written to the settings
// at once, but the chosen device waits in the toolbar state until the module merges it.
enum : int32_t { kKeyboardCommand = 50000, kMouseCommand = 50001 };

// InitButtonState gets an index into this table, so row order matters. The second number of a row
// is the id under which kFaces holds its picture; change both together.
constexpr ToolbarButtonRecord kButtons[] = {
    {kKeyboardCommand, 11012, 0, "Keyboard", 1, {}},
    {kMouseCommand, 11013, 1, "Mouse", 1, {}},
    {50002, 11011, 2, "HOST TO DEVICE", 0, {}},
    {50003, 11010, 3, "DEVICE TO HOST", 0, {}},
};

constexpr ToolbarFilterKind kFilters[] = {{50002, kind::HostToDevice}, {50003, kind::DeviceToHost}};

// Captions of Keyboard and Mouse by language word (1 Simplified, 2 Traditional Chinese).
struct TranslatedCaption {
    // Captions are matched by command id, not by row position. The two direction buttons have no
    // entry, so their captions stay as they are.
    int32_t commandId;
    const char* simplified;
    const char* traditional;
};
constexpr TranslatedCaption kTranslations[] = {
    {kKeyboardCommand, "键盘", "鍵盤"},
    {kMouseCommand, "鼠标", "滑鼠"},
};

// Each picture is 16 strings of 17 characters, and an edited row must keep that length.
constexpr ToolbarFace kFaces[] = {
    {11012, {  // Keyboard
        ".................",
        ".................",
        ".................",
        ".................",
        ".ddddddddddddddd.",
        ".dwawawawawawawd.",
        ".daaaaaaaaaaaaad.",
        ".dawawawawawawad.",
        ".daaaaaaaaaaaaad.",
        ".dawawwwwwwwawad.",
        ".daaaaaaaaaaaaad.",
        ".ddddddddddddddd.",
        ".................",
        ".................",
        ".................",
        ".................",
    }},
    {11013, {  // Mouse
        ".......kk........",
        "........k........",
        ".....ddddddd.....",
        "....dwwwdwwwd....",
        "....dwwwdwwwd....",
        "....dwwwdwwwd....",
        "....ddddddddd....",
        "....daaaaaaad....",
        "....daaaaaaad....",
        "....daaaaaaad....",
        "....daaaaaaad....",
        "....daaaaaaad....",
        ".....daaaaad.....",
        "......ddddd......",
        ".................",
        ".................",
    }},
    {11011, {  // HOST TO DEVICE
        ".................",
        "..ppppppppppppp..",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmwmwmwmmmwwmmp.",
        ".pmwmwmmwmmwmwmp.",
        ".pmwwwmmmwmwmwmp.",
        ".pmwmwmmwmmwmwmp.",
        ".pmwmwmwmmmwwmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        "..ppppppppppppp..",
        ".................",
    }},
    {11010, {  // DEVICE TO HOST
        ".................",
        "..nnnnnnnnnnnnn..",
        ".ncccccccccccccn.",
        ".ncccccccccccccn.",
        ".ncccccccccccccn.",
        ".ncwwccwcccwcwcn.",
        ".ncwcwccwccwcwcn.",
        ".ncwcwcccwcwwwcn.",
        ".ncwcwccwccwcwcn.",
        ".ncwwccwcccwcwcn.",
        ".ncccccccccccccn.",
        ".ncccccccccccccn.",
        ".ncccccccccccccn.",
        ".ncccccccccccccn.",
        "..nnnnnnnnnnnnn..",
        ".................",
    }},
};

class Ps2Toolbar : public ToolbarButtons {
public:
    Ps2Toolbar() : ToolbarButtons(FindModuleIdentity("ps2mod")->internalName, kButtons, kFilters, kFaces) {}

protected:
    bool InitButtonState(int index, char* caption, int* checked) override
    {
        Ps2Module& m = Ps2Module::Instance();
        const int32_t id = kButtons[index].commandId;
        bool on = false;
        if (m.Setting(DeviceDecoding) != 0) {
            // Checked turns a DeviceKind outside 0 to 1 into its default 0, so a stored 7 counts
            // as mouse.
            const bool keyboard = m.Checked(DeviceKind) == 1;
            on = (id == kKeyboardCommand && keyboard) || (id == kMouseCommand && !keyboard);
            if (on && checked)
                *checked = 1;
        } else if (checked) {
            *checked = 0;
        }
        const CBPOParamters* record = m.Record();
        for (const TranslatedCaption& t : kTranslations)
            if (t.commandId == id && record && caption) {
                // A language word other than 1 or 2 gives null, and the caption passed in is left
                // alone.
                const char* text = record->m_nLanguage == 1 ? t.simplified
                                   : record->m_nLanguage == 2 ? t.traditional
                                                               : nullptr;
                if (text)
                    CopyCaption(caption, text);
            }
        return on;
    }

    // The two buttons exclude each other, and pressing the checked one switches decoding off. With
    // Keyboard on, a press of Mouse gives mouse 1, keyboard 0 and decoding 1; a second press of
    // Mouse gives 0 for all three.
    void OnCmdMsg(int id, int, void*, void*) override
    {
        Ps2Module& m = Ps2Module::Instance();
        Ps2ToolbarState& s = m.Toolbar();
        int32_t* pressed = id == kKeyboardCommand ? &s.keyboardChecked : id == kMouseCommand ? &s.mouseChecked : nullptr;
        if (!pressed)
            return;
        // Before the first attach the state is not yet taken from the settings: take it now,
        // so that the press toggles what the button shows.
        if (!s.stateValid)
            m.SyncToolbar();
        s.stateValid = 1;
        // A button shows checked only while device decoding is on; a press of an unchecked one switches it on.
        const int32_t on = *pressed == 1 && s.decodingOn == 1 ? 0 : 1;
        // The new value must be worked out before these two lines, because pressed points at one
        // of the fields they clear.
        s.keyboardChecked = 0;
        s.mouseChecked = 0;
        *pressed = on;
        // DeviceKind is not written here; it follows from keyboardChecked and mouseChecked when
        // the toolbar state is merged.
        m.SetSetting(DeviceDecoding, on);
        s.decodingOn = on;
    }

private:
    static void CopyCaption(char* caption, const char* text)
    {
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand.
        std::strncpy(caption, text, kPlugInCaptionSize - 1);
        caption[kPlugInCaptionSize - 1] = '\0';
    }
};

Ps2Toolbar& Toolbar()
{
    static Ps2Toolbar toolbar;
    return toolbar;
}

} // namespace
} // namespace ps2mod

TOOLBAR_PLUGIN_EXPORTS(ps2mod::Toolbar());
