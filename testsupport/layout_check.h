// The layout check of the window tests: every label, button, check box, combo box, edit and
// read-out of a window shows its whole text (the font's size of the text against the room the
// style leaves inside the control), no control sticks out of the widget that holds it, and no
// two visible sibling controls overlap unless an allowance names the pair.
#pragma once
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace velmora_test {

// Two sibling controls that are meant to lie on one another (one drawn over the other), by
// object name or by their shown text ("class:X" names a class); "*" stands for any characters,
// "[1-4]" for one of them. The window is the name given to CheckLayout, matched the same way.
// A reason is required.
struct OverlapAllowance {
    const char* window;
    const char* first;
    const char* second;
    const char* reason;
};

// A control whose text may be cut where the window's own design says so (for example a
// read-out that scrolls), by object name or shown text, with its reason.
struct ClipAllowance {
    const char* window;
    const char* control;
    const char* reason;
};

struct LayoutAllowances {
    std::vector<OverlapAllowance> overlaps;
    std::vector<ClipAllowance> clips;
};

// Checks `window` as it is shown now: its visible descendants, then every other page of each
// tab widget in it (turned to and back). The window is shown first when it is not. Gives one
// line per fault: "<windowName>: <control>: <what>".
std::vector<std::string> CheckLayout(QWidget& window, const std::string& windowName,
                                     const LayoutAllowances& allowed = {});

// Checks that the window `window` (as it is shown now) lies wholly inside the available area
// of its screen, its frame and title bar included: one line "<windowName>: leaves the screen's
// available area ..." when it does not, none when it does.
std::vector<std::string> CheckOnScreen(const QWidget& window, const std::string& windowName);

// The same, recorded as one GoogleTest failure that lists every fault.
void ExpectWholeLayout(QWidget& window, const std::string& windowName, const LayoutAllowances& allowed = {});

// One GoogleTest failure that lists these faults (none: nothing).
void ExpectNoLayoutFaults(const std::vector<std::string>& faults);

// How a control is named in the faults: its object name, else its class and shown text.
QString ControlName(const QWidget& control);

}  // namespace velmora_test
