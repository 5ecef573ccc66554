// Ostrana: the oscilloscope box's control program, on the panel model shown with Qt Widgets.
//   ostrana [-ip A.B.C.D | -auto | -conf NAME.ini]
#include "ostrana/export_print_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication applied the desktop's locale; numbers stay with "." (instruments, files).
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName("Ostrana");
    cvi::View view;
    ostrana::RepProgramme = QCoreApplication::applicationDirPath().toStdString();
    ostrana::RepConfigCourant = ostrana::DataFolderSetting();
    ostrana::InstallerSelection();
    // Printing takes the pictures of the windows as the view shows them.
    ostrana::SetPanelCapture([&view](int panel) {
        view.Sync();
        QWidget* w = view.PanelWidget(panel);
        return w ? w->grab().toImage() : QImage();
    });
    return ostrana::OstranaMain(argc, argv);
}
