// uartmod's application object and string table (English where no
// translation is given).
#include "busmodule/plugin_app.h"

namespace {

const BusStringEntry kStrings[] = {
    {5, "PROTOCOL ANALYZER UART"},
    {41, "The Baud Rate can't match with the Sampling Rate, \nplease set the Sampling Rate to XXXX above."},
    {44, "Parity Error,should Low"},
    {47, "Parity Error,should High"},
};

CBusPlugInApp g_uartApp("uartmod", kStrings, sizeof kStrings / sizeof kStrings[0]);

} // namespace

// Keeps the application object linked into every image that uses the core.
const CBusPlugInApp* UartApp() { return &g_uartApp; }

// Text of a string id in the attached record's language.
std::string UartString(int id)
{
    (void)UartApp();
    return LoadStringById(id);
}
