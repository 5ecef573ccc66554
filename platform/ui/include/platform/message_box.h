// Message boxes with the program's caption, callable from any thread.
#pragma once
#include <functional>
#include <string>

namespace plat {

// Buttons, icons and default button (the familiar numbers).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// The box stays above every other window (also those of other programs).
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The caption of the program's message boxes.
inline constexpr const char* kMessageBoxCaption = "Vexora Logic Analyzer";

// What a box shows (UTF-8 texts).
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
    unsigned helpId = 0;
};

// Shows a box and gives the answer; replaces the real box (tests record and answer).
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs a handler (empty: the real box again); gives the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box on the UI thread and waits for the answer. From a worker thread the box goes
// through the blocking UI call; without a window system the text goes to stderr and the
// default button answers. A box cancelled at shutdown gives CancelledAnswer.
int MessageBox(const std::string& text, const std::string& caption = kMessageBoxCaption,
               unsigned flags = MB_OK, unsigned helpId = 0);

// The answer of the box's default button.
int DefaultAnswer(unsigned flags);
// The answer of a box that could not be shown to the end: Cancel, else No, else OK.
int CancelledAnswer(unsigned flags);

}  // namespace plat
