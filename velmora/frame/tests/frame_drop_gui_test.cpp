// What the main window does with dropped files, and the menus the program
// gives it: the language sub-menu routed to the application's commands and
// the item texts the shortcut names are taken from.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "frame_fixture.h"

using namespace frametest;

namespace {

// Sends a drag and then a drop of the files to the window, as a person dragging them in does.
bool DropFiles(QWidget& target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    urls << QUrl("https://example.invalid/remote.qvs");  // not a local file: ignored
    data.setUrls(urls);
    const QPointF at(target.width() / 2.0, target.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

} // namespace

TEST_F(MainFrameTest, DroppedProjectOpensAndAnotherKindGetsTheMessage)
{
    CMainFrame& f = MakeFrame();
    f.setAcceptDrops(true);
    // A project saved by a document of this program.
    CFrameDocument* made = f.NewDocument();
    ASSERT_NE(made, nullptr);
    const QString project = m_dir.filePath("dropped.qvs");
    ASSERT_TRUE(made->GetDoc().OnSaveDocument(project.toStdString()));
    const QString text = m_dir.filePath("notes.txt");
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a capture\n");
    }
    const int before = f.GetDocumentCount();
    std::vector<std::string> handed;
    f.SetDropHandler([&](const std::string& path) {
        handed.push_back(path);
        return f.OpenDocumentFile(path) != nullptr;
    });

    ASSERT_TRUE(DropFiles(f, {project}));
    EXPECT_EQ(handed, std::vector<std::string>{project.toStdString()});
    ASSERT_EQ(f.GetDocumentCount(), before + 1);
    EXPECT_EQ(f.GetActiveDocument()->GetTitle(), "dropped.qvs");
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
    ASSERT_TRUE(WaitIdle(*f.GetActiveDocument()));

    ASSERT_TRUE(DropFiles(f, {text}));
    EXPECT_EQ(f.GetDocumentCount(), before + 1);  // nothing opened
    ASSERT_EQ(Boxes().size(), 1u);                // the document's own message
    EXPECT_FALSE(Boxes().front().empty());
}

TEST_F(MainFrameTest, LanguageMenuRoutesToTheApplicationAndKeepsItsMark)
{
    CMainFrame& f = MakeFrame();
    std::vector<unsigned> ran;
    plat::CCommandTarget app;
    for (unsigned id : {33082u, 33083u, 3392u, 33084u})
        app.OnCommand(id, [&ran, id] { ran.push_back(id); });
    f.SetApplicationTarget(&app);
    f.SetLanguageMenu({{"Chinese(Si)", 33082, false}, {"Chinese(Tr)", 33083, false}, {"Deutsch", 3392, false},
                       {"English", 33084, true}});
    f.SetLanguageMenu({{"Chinese(Si)", 33082, false}, {"Chinese(Tr)", 33083, false}, {"Deutsch", 3392, false},
                       {"English", 33084, true}});  // built again, not twice

    auto* menu = f.findChild<QMenu*>("LanguageMenu");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(texts, (QStringList{"Chinese(Si)", "Chinese(Tr)", "Deutsch", "English*"}));
    EXPECT_EQ(f.findChildren<QMenu*>("LanguageMenu").size(), 1);
    // In the File menu, just before Print.
    QMenu* file = f.menuBar()->actions().front()->menu();
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(menu->menuAction());
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, items.size());
    EXPECT_EQ(items[at + 2]->data().toUInt(), 57607u);  // "Print..."

    menu->actions()[2]->trigger();
    menu->actions()[0]->trigger();
    EXPECT_EQ(ran, (std::vector<unsigned>{3392, 33082}));
    // The mark stays with the language in use until the program starts again.
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[3]->isChecked());
}

TEST_F(MainFrameTest, MenuItemTextsWithoutMnemonics)
{
    CMainFrame& f = MakeFrame();
    // The keyboard map of the fixture gives Open no key: its text ends in the tab.
    EXPECT_EQ(f.MenuItemText(ID_FILE_OPEN), "Open...\t");
    EXPECT_EQ(f.MenuItemText(ID_FILE_SAVE_AS), "Save As...");
    EXPECT_EQ(f.MenuItemText(ID_SINGLE_RUN), "Single Run\tF5");
    EXPECT_EQ(f.MenuItemText(32806), "");  // not in these menus
}
