// Draws every picture of the application that this generator owns into the
// repository given as the first argument (the pictures are committed):
//   glintwave-artwork /path/to/repository
// tools/make_artwork.py builds and runs it, together with the small Python
// generators of the remaining pictures.
#include "Buttons.h"
#include "HelpSlides.h"
#include "Pictures.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Text needs a font database, which needs a platform; no window opens.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s REPOSITORY\n", argv[0]);
        return 2;
    }
    Output out { QDir(QString::fromLocal8Bit(argv[1])) };
    makeStyleSheetButtons(out);
    makeFrameButtons(out);
    makeSocialButtons(out);
    makeNodeIcons(out);
    makeStartPicture(out);
    makeFlowMenuIcons(out);
    makeNoteEditorPictures(out);
    makeFramePictures(out);
    makeHelpSlides(out);
    return 0;
}
