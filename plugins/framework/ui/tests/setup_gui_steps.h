// Helpers of the decoders' setup-window tests: a control by its id, and a
// modal slot run with a step that acts on its window once it shows.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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

// A group box a dialog lays out: its title, the ids of the controls inside it and its labels.
struct GroupBoxLayout {
    const char* title;
    std::vector<int> ids;
    std::vector<QString> labels;
};

// The dialog holds exactly these group boxes, each with its controls and labels inside it.
inline void ExpectGroupBoxes(QWidget& dialog, const std::vector<GroupBoxLayout>& groups)
{
    const QList<QGroupBox*> boxes = dialog.findChildren<QGroupBox*>();
    EXPECT_EQ(boxes.size(), static_cast<qsizetype>(groups.size()));
    for (const GroupBoxLayout& g : groups) {
        SCOPED_TRACE(g.title);
        QGroupBox* box = nullptr;
        for (QGroupBox* b : boxes)
            if (b->title() == QString::fromLatin1(g.title))
                box = b;
        ASSERT_NE(box, nullptr);
        for (int id : g.ids)
            EXPECT_NE(box->findChild<QWidget*>(QString::number(id)), nullptr) << id;
        QStringList texts;
        for (QLabel* l : box->findChildren<QLabel*>())
            texts << l->text();
        for (const QString& l : g.labels)
            EXPECT_TRUE(texts.contains(l)) << l.toStdString();
    }
}

} // namespace busui::testing
