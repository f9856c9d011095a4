// Renders the application icon from its SVG source into square PNG files, at build time:
//   archvane-icon-render SOURCE.svg SIZE:OUTPUT.png...
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        std::fputs("usage: archvane-icon-render SOURCE.svg SIZE:OUTPUT.png...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments.first());
    if (!renderer.isValid()) {
        std::fprintf(stderr, "archvane-icon-render: cannot read %s\n",
                     qPrintable(arguments.first()));
        return 1;
    }
    // Targets are handled in order, so files written before a bad target or a failed save stay on
    // disk.
    for (const QString &target : arguments.mid(1)) {
        // The first colon splits, so 64:a:b.png means size 64 and file a:b.png. A missing or
        // leading colon leaves isNumber false and ends in the usage error.
        const qsizetype colon = target.indexOf(QLatin1Char(':'));
        bool isNumber = false;
        const int size = colon > 0 ? target.left(colon).toInt(&isNumber) : 0;
        // The upper limit bounds memory: 4096 x 4096 pixels of 4 bytes take 64 MiB.
        if (!isNumber || size <= 0 || size > 4096) {
            std::fprintf(stderr, "archvane-icon-render: expected SIZE:FILE, got %s\n",
                         qPrintable(target));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing is
        // transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // Painting must be finished before the image is saved.
        painter.end();
        const QString output = target.mid(colon + 1);
        if (!image.save(output, "PNG")) {
            std::fprintf(stderr, "archvane-icon-render: cannot write %s\n", qPrintable(output));
            return 1;
        }
    }
    return 0;
}
