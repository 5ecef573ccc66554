/*
 * Answers message box calls by appending them to one shared list that tests read and clear.
 */
#include "message_hook.h"

std::vector<RecordedMessage>& RecordedMessages()
{
    static std::vector<RecordedMessage> messages;
    return messages;
}

extern "C" __attribute__((visibility("default"))) int VelmoraPlugInMessageBox(const char* text, const char* caption,
                                                                               unsigned)
{
    // A std::string must not be built from null.
    RecordedMessages().push_back({text ? text : "", caption ? caption : ""});
    return 1;
}
