// Helpers of the decoders' setup-window tests: a control by its id, and a
// modal slot run with a step that acts on its window once it shows.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>

#include "modal_answer.h"

namespace busui::testing {

// The child of parent whose object name is id (a failure when there is none).
template <class W>
W* Child(QWidget& parent, int id)
{
    W* w = parent.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Runs the slot with a step that acts on the modal window once it shows;
// a window the step left open is cancelled.
inline int RunModal(const std::function<int()>& slot, const std::function<void(QWidget&)>& step)
{
    velmora_test::AnswerModal<QWidget>([step](QWidget& w) {
        step(w);
        if (auto* dialog = qobject_cast<QDialog*>(&w); dialog && dialog->isVisible())
            dialog->reject();
    });
    return slot();
}

} // namespace busui::testing
