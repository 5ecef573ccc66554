// The "bitmap" folder beside the program holds the recorder's trigger-type images for every type
// and channel, as both recorder windows name them, at their size and at twice it.
#include "ostrana/images_bitmap.h"
#include "ostrana/recorder_reperes.h"
#include "ostrana/zoom_r.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(BitmapFolder, HoldsTheTriggerTypeImageOfEveryTypeAndChannelForBothRecorderWindows)
{
    const std::string program = VELMORA_BIN_DIR;
    ostrana::ZoomREnv().dossierImages = program;
    for (int type = 0; type <= 4; ++type) {
        for (int channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE("type " + std::to_string(type) + ", channel " + std::to_string(channel + 1));
            const std::string window = ostrana::CheminImage(program, ostrana::NomImageTypeTrig(type, channel));
            const std::string zoom = ostrana::ImageTypeTriggerZR(type, channel);
            for (const std::string& path : {window, zoom}) {
                QImage image(QString::fromStdString(path));
                ASSERT_FALSE(image.isNull()) << path;
                EXPECT_EQ(image.size(), QSize(10, 10));
                const QFileInfo info(QString::fromStdString(path));
                QImage large(info.path() + "/" + info.completeBaseName() + "@2x.bmp");
                EXPECT_EQ(large.size(), QSize(20, 20)) << path;
            }
        }
    }
    // Another channel's image of the same type is another picture (the channel's number and colour).
    EXPECT_NE(QImage(QString::fromStdString(ostrana::CheminImage(program, "Inf1.bmp"))),
              QImage(QString::fromStdString(ostrana::CheminImage(program, "Inf2.bmp"))));
}

}  // namespace
