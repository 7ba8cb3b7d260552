// Build tool: draws each tool bar picture from its SVG source into a PNG of the size the tool
// bar shows, so that the program reads plain PNGs and needs no SVG renderer at run time.
//   render_icons SIZE OUT_DIR SOURCE.svg...
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: render_icons SIZE OUT_DIR SOURCE.svg...\n");
    return 2;
  }
  QGuiApplication application(argc, argv);  // the fonts of a picture's text
  const int size = QString(argv[1]).toInt();
  const QString folder = argv[2];
  for (int i = 3; i < argc; ++i) {
    QSvgRenderer source{QString(argv[i])};
    if (!source.isValid()) {
      std::fprintf(stderr, "render_icons: cannot read %s\n", argv[i]);
      return 1;
    }
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    source.render(&painter);
    painter.end();
    const QString out = folder + "/" + QFileInfo(argv[i]).completeBaseName() + ".png";
    if (!picture.save(out, "PNG")) {
      std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(out));
      return 1;
    }
  }
  return 0;
}
