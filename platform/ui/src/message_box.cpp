// Message boxes: the installed handler or a QMessageBox, always run on the
// UI thread; stderr and the default button without a window system.
#include "platform/message_box.h"

#include "platform/ui_call.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Guards g_handler, which one thread may replace while another copies it in MessageBox.
std::mutex g_handlerMutex;
MessageBoxHandler g_handler;

struct ButtonSet {
    unsigned type;
    std::vector<int> answers;  // left to right
};

// The order within a row counts, since DefaultAnswer picks by position. The first row also serves
// types that are not listed.
const std::array<ButtonSet, 4> kButtonSets{{
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
}};

// Compares the type bits alone. An unlisted type gets the MB_OK row, so the list is never empty
// and callers may read its first element.
const std::vector<int>& AnswersOf(unsigned flags)
{
    for (const ButtonSet& set : kButtonSets) {
        if (set.type == (flags & MB_TYPEMASK))
            return set.answers;
    }
    return kButtonSets[0].answers;
}

struct IconEntry {
    unsigned flag;
    QMessageBox::Icon icon;
};

const std::array<IconEntry, 4> kIcons{{
    {MB_ICONERROR, QMessageBox::Critical},
    {MB_ICONQUESTION, QMessageBox::Question},
    {MB_ICONWARNING, QMessageBox::Warning},
    {MB_ICONINFORMATION, QMessageBox::Information},
}};

struct AnswerButton {
    int answer;
    QMessageBox::StandardButton button;
};

const std::array<AnswerButton, 4> kAnswerButtons{{
    {IDOK, QMessageBox::Ok},
    {IDCANCEL, QMessageBox::Cancel},
    {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
}};

QMessageBox::StandardButton ButtonOf(int answer)
{
    for (const AnswerButton& a : kAnswerButtons) {
        if (a.answer == answer)
            return a.button;
    }
    return QMessageBox::Ok;
}

int ShowReal(const MessageBoxRequest& request)
{
    // The cast also fails for a plain QCoreApplication, under which widgets cannot be made, and
    // when there is no application at all.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        return DefaultAnswer(request.flags);
    }
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(request.caption));
    box.setText(QString::fromStdString(request.text));
    for (const IconEntry& icon : kIcons) {
        if (icon.flag == (request.flags & MB_ICONMASK))
            box.setIcon(icon.icon);
    }
    QMessageBox::StandardButtons buttons;
    for (int answer : AnswersOf(request.flags))
        buttons |= ButtonOf(answer);
    box.setStandardButtons(buttons);
    box.setDefaultButton(ButtonOf(DefaultAnswer(request.flags)));
    if (request.flags & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    // The clicked button is turned back into an answer through the same table that made the
    // buttons. A box closed without a click matches none of them and ends in CancelledAnswer.
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (int answer : AnswersOf(request.flags)) {
        if (ButtonOf(answer) == clicked)
            return answer;
    }
    return CancelledAnswer(request.flags);
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    // The old handler leaves through the parameter, so a caller can restore it.
    std::swap(handler, g_handler);
    return handler;
}

int DefaultAnswer(unsigned flags)
{
    const std::vector<int>& answers = AnswersOf(flags);
    // The default button's index sits in the bits from 8 up. Index 1 of an MB_YESNO box gives
    // IDNO; index 2 is past its two answers and falls back to IDYES.
    const size_t index = (flags & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers[index] : answers[0];
}

int CancelledAnswer(unsigned flags)
{
    const std::vector<int>& answers = AnswersOf(flags);
    // IDCANCEL is looked for in the whole row before IDNO: MB_YESNOCANCEL gives IDCANCEL, MB_YESNO
    // gives IDNO, and MB_OK, having neither, gives IDOK.
    for (int wanted : {IDCANCEL, IDNO}) {
        for (int answer : answers) {
            if (answer == wanted)
                return answer;
        }
    }
    return IDOK;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags, unsigned helpId)
{
    const MessageBoxRequest request{text, caption, flags, helpId};
    MessageBoxHandler handler;
    {
        // Copied under the lock and called after it is released, so a handler may itself show a
        // box or set another handler without a deadlock.
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_handler;
    }
    // Blocks the calling thread until the answer is there. If the call is cancelled before that,
    // the caller gets the answer a user would give by backing out.
    return UiCall::SendFor<int>([&] { return handler ? handler(request) : ShowReal(request); },
                                CancelledAnswer(flags));
}

}  // namespace plat
