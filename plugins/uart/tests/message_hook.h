// The host's message hook as the tests provide it: records every message.
#pragma once
#include <string>
#include <vector>

struct RecordedMessage {
    std::string text;
    std::string caption;
};
std::vector<RecordedMessage>& RecordedMessages();
