// logoview: the boot splash.  Shows the maker's logo on the local display,
// tiled from the top-left corner across the whole screen, until the process
// is ended.
//
// The device's Qt 4 program set the window-system server's desktop
// background.  Qt 5 has no such server, so one frameless full-screen window
// stands in for it: it stays below every other window and takes neither
// focus nor input.
#include "logo.h"
#include "paths.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

constexpr const char PROGRAM_NAME[] = "logoview";

int main(int argc, char **argv)
{
    // Qt takes its own options (-platform, -plugin, ...) from the command
    // line.  The device's start script still passes Qt 4's -qws, which Qt 5
    // leaves alone and this program ignores.
    QApplication app(argc, argv);

    // A bad logo never stops the splash: the screen stays black instead.
    const std::string path = device_path(PATH_LOGO_IMAGE);
    QImage logo;
    std::string reason;
    if (load_logo(path, logo, reason) != 0)
        std::fprintf(stderr, "%s: cannot show %s: %s\n", PROGRAM_NAME, path.c_str(), reason.c_str());

    QWidget background(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                                    Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    background.setAttribute(Qt::WA_ShowWithoutActivating);
    // A pixmap brush tiles from the window's top-left corner; the decoded
    // image is kept only inside the brush.
    QPalette palette = background.palette();
    palette.setBrush(QPalette::Window, logo.isNull() ? QBrush(Qt::black) : QBrush(QPixmap::fromImage(std::move(logo))));
    background.setPalette(palette);
    background.setAutoFillBackground(true);
    // showFullScreen() would also ask for focus: set the state, then show.
    background.setWindowState(Qt::WindowFullScreen);
    background.show();

    return app.exec();
}
