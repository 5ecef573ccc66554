/*
 * Puts the input fields' messages into the program's string table and shows them in a warning box.
 * InputText registers the texts before it looks one up, so no other call has to come first.
 */
#include "input_strings.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

// The four run-time limits are one span: 30 days = 720 hours = 43200 minutes = 2592000 seconds.
const plat::StringEntry kInputStrings[] = {
    {kIdsVoltageRange, "Please enter a number between -6.0 and 6.0!", nullptr, nullptr},
    {kIdsRunSecondsRange, "Please enter the data between 1 and 2592000!", nullptr, nullptr},
    {kIdsRunMinutesRange, "Please enter the data between 1 and 43200!", nullptr, nullptr},
    {kIdsRunHoursRange, "Please enter the data between 1 and 720!", nullptr, nullptr},
    {kIdsRunDaysRange, "Please enter the data between 1 and 30!", nullptr, nullptr},
    {kIdsRunCountRange, "Please enter the data between 1 and 100000000!", nullptr, nullptr},
    {kIdsSingleCharKey, "can't set single char", nullptr, nullptr},
};

}  // namespace

void RegisterInputStrings()
{
    // The static's initializer runs once, so repeated calls register nothing twice.
    static const bool done = (plat::RegisterStrings(kInputStrings), true);
    (void)done;
}

QString InputText(unsigned id)
{
    RegisterInputStrings();
    return QString::fromStdString(plat::LoadString(id));
}

void ShowFieldWarning(QWidget*, unsigned textId)
{
    plat::MessageBox(InputText(textId).toStdString(), plat::kMessageBoxCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace velmora
