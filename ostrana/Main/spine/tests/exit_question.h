// Window tests of the program: the main window's exit question, answered "Exit".
#pragma once
#include "modal_answer.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace spine_test {

// Arms the answer before the code that asks; `question` (when given) receives the box's text.
inline void AnswerExitQuestion(QString* question = nullptr)
{
    velmora_test::AnswerModal<QMessageBox>([question](QMessageBox& box) {
        if (question)
            *question = box.text();
        for (QAbstractButton* b : box.buttons())
            if (b->text() == "&Exit")
                b->click();
    });
}

} // namespace spine_test
