// The map editor program: one form, the application's message loop, and a screenshot mode that
// places a few elements of each kind and writes the window to a PNG file.
//
//   plotwick                      run the editor
//   plotwick --screenshot FILE    run for a moment with a sample board, write FILE and quit
#include "Unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Seconds the sample board runs before the picture, so particles have risen and the snake crawled.
constexpr int screenshotDelayMs = 2500;

void placeSampleBoard(TForm1& form) {
  const struct {
    int32_t kind, x, z;
  } sample[] = {{kindBrick, 4, 5},   {kindBrick, 5, 5},   {kindBrick, 6, 5},   {kindBrick, 6, 6},
                {kindBrick, 12, 14}, {kindBrick, 13, 14}, {kindTailer, 9, 9},  {kindTailer, 15, 4},
                {kindTailer, 3, 15}, {kindJumper, 10, 3}, {kindJumper, 16, 11}, {kindJumper, 7, 12}};
  for (const auto& element : sample) {
    if (SceneObject* placed = form.createobject(element.kind))
      placed->setPosition(osg::Vec3(static_cast<float>(element.x), 0, static_cast<float>(element.z)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);
  QApplication app(argc, argv);
  // Ties the window to its desktop entry and, once installed, to its icon.
  QGuiApplication::setDesktopFileName("org.vorlix.Plotwick");
  QApplication::setWindowIcon(QIcon::fromTheme("org.vorlix.Plotwick"));

  QString screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      // Made absolute now: the form moves the working folder to the program's own.
      screenshot = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
    } else {
      std::fprintf(stderr, "usage: plotwick [--screenshot FILE.png]\n");
      return 2;
    }
  }

  TForm1 form;
  form.show();
  int result = 0;
  if (!screenshot.isEmpty()) {
    placeSampleBoard(form);
    QTimer::singleShot(screenshotDelayMs, &form, [&] {
      if (!form.grab().save(screenshot, "PNG")) {
        std::fprintf(stderr, "plotwick: cannot write %s\n", qPrintable(screenshot));
        result = 1;
      }
      form.close();
    });
  }
  const int loop = app.exec();
  return result != 0 ? result : loop;
}
