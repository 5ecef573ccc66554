// The run-time's message popup: a title and a text shown to the user, who confirms it.
// The window layer installs the handler that shows a box; without one the popup prints
// "title: text" to stderr. Tests install a recorder.
#pragma once
#include <functional>
#include <string>

namespace cvi {

using MessageHandler = std::function<void(const std::string& title, const std::string& message)>;

// Shows the message; returns 0.
int MessagePopup(const std::string& title, const std::string& message);

// Installs a handler (an empty one puts back the stderr default); returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

// The bell of a refused key. The window layer installs the desktop's bell; without a
// handler it is silent. Tests install a recorder.
using BeepHandler = std::function<void()>;
void Beep();
// Installs a handler (empty: silent); returns the previous one.
BeepHandler SetBeepHandler(BeepHandler handler);

} // namespace cvi
