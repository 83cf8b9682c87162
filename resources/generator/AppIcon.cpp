// The application icon: a round face whose eye bulges under a magnifying lens. Drawn once
// as SVG (the scalable icon); the fixed sizes are rendered from it.
#include "AppIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt's SVG renderer has no clipping, so everything seen through the lens is drawn inside
// the lens's circle: the skin behind it (the same gradient, in the icon's coordinates),
// the enlarged eye and eyebrow, then the glass.
const char kIconSvg[] = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <title>Pindle</title>
  <defs>
    <radialGradient id="skin" gradientUnits="userSpaceOnUse" cx="44" cy="50" r="72">
      <stop offset="0" stop-color="#ffe6c2"/>
      <stop offset="1" stop-color="#ef9f55"/>
    </radialGradient>
  </defs>
  <circle cx="58" cy="68" r="50" fill="url(#skin)" stroke="#8a4b16" stroke-width="3"/>
  <path d="M27 47 Q35 41 44 45" fill="none" stroke="#6b3a12" stroke-width="3.5" stroke-linecap="round"/>
  <ellipse cx="36" cy="57" rx="5" ry="6" fill="#3b2412"/>
  <path d="M54 66 Q47 80 57 81" fill="none" stroke="#a8602a" stroke-width="3" stroke-linecap="round"/>
  <path d="M30 91 Q55 111 82 89" fill="none" stroke="#a3271a" stroke-width="4.5" stroke-linecap="round"/>
  <line x1="102" y1="70" x2="119" y2="87" stroke="#5a3414" stroke-width="11" stroke-linecap="round"/>
  <circle cx="82" cy="50" r="27" fill="url(#skin)"/>
  <path d="M67 33 Q82 24 97 33" fill="none" stroke="#6b3a12" stroke-width="5.5" stroke-linecap="round"/>
  <ellipse cx="82" cy="53" rx="14" ry="15" fill="#ffffff" stroke="#3b2412" stroke-width="2"/>
  <circle cx="84" cy="56" r="8.5" fill="#3b2412"/>
  <circle cx="87.5" cy="52" r="2.8" fill="#ffffff"/>
  <circle cx="82" cy="50" r="27" fill="#bfe3ff" fill-opacity="0.25"/>
  <path d="M63 44 Q66 31 78 27" fill="none" stroke="#ffffff" stroke-opacity="0.85" stroke-width="3" stroke-linecap="round"/>
  <circle cx="82" cy="50" r="27" fill="none" stroke="#2d3a55" stroke-width="6"/>
</svg>
)svg";

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

}  // namespace

void writeAppIcons(const QDir& root) {
    root.mkpath(QStringLiteral("icons"));
    const QDir icons(root.filePath(QStringLiteral("icons")));
    const QByteArray svg(kIconSvg);

    const QString svgName = icons.filePath(QStringLiteral("pindle.svg"));
    QFile file(svgName);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size())
        fail(QStringLiteral("cannot write ") + svgName);
    file.close();
    std::printf("%s\n", qPrintable(svgName));

    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) fail(QStringLiteral("the icon's SVG does not parse"));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter);
        painter.end();
        const QString name = icons.filePath(QStringLiteral("pindle-%1.png").arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(name))
            fail(QStringLiteral("cannot write ") + name);
        std::printf("%s\n", qPrintable(name));
    }
}
