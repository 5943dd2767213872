// xpm-to-png XPM PNG: writes the XPM image as a PNG of the same size, for desktops that no longer
// load XPM icons. Runs at build time.

#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpm-to-png XPM PNG\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]), "XPM");
    if (image.isNull()) {
        std::fprintf(stderr, "xpm-to-png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpm-to-png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
