// The map editor program: one form, the application's message loop, a screenshot mode that places a
// few elements of each kind and writes the window to a PNG file, and a level export without a window.
// The window keeps recovery copies of unsaved work, offers those of ended editors at the start, and
// writes its own at once when SIGTERM, SIGHUP or SIGINT ends it or the display goes.
//
//   plotwick                              run the editor
//   plotwick --help | --version           print the usage or the version and quit
//   plotwick MAP.snm | LEVEL.lvl          run the editor on a map or a level
//   plotwick --screenshot FILE            run for a moment with a sample board, write FILE and quit
//   plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl
//                                         write the map or level as a game level, as Save would: exit
//                                         0 written, 1 written with warnings, 2 nothing written
#include "Unit1.h"
#include "endings.h"
#include "files.h"
#include "language.h"
#include "mapdocument.h"
#include "recovery.h"
#include "scene/osgview.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Seconds the sample board runs before the picture, so particles have risen and the snake crawled.
constexpr int screenshotDelayMs = 2500;

void placeSampleBoard(TForm1& form) {
  const struct {
    int32_t kind, x, z;
  } sample[] = {{kindBrick, 4, 5},   {kindBrick, 5, 5},   {kindBrick, 6, 5},    {kindBrick, 6, 6},
                {kindBrick, 12, 14}, {kindBrick, 13, 14}, {kindTailer, 9, 9},   {kindTailer, 15, 4},
                {kindTailer, 3, 15}, {kindJumper, 10, 3}, {kindJumper, 16, 11}, {kindJumper, 7, 12}};
  for (const auto& element : sample) form.mapDocument().board().place(element.kind, element.x, element.z);
  // A sample, not the user's work: closing after the picture asks nothing.
  form.mapDocument().board().setClean();
}

// A text of the command line in the editor's language, as the terminal's encoding writes it.
QByteArray said(const char* text) { return QCoreApplication::translate("Plotwick", text).toLocal8Bit(); }

const char* const usage = QT_TRANSLATE_NOOP("Plotwick",
                                            "usage: plotwick [MAP.snm | LEVEL.lvl] [--screenshot FILE.png]\n"
                                            "       plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl\n"
                                            "       plotwick --help | --version\n");
const char* const exportUsage =
    QT_TRANSLATE_NOOP("Plotwick", "usage: plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl\n");

// Prints a line of the command line: "plotwick: " or "warning: " and the text, in the editor's language.
void tell(std::FILE* to, const char* prefix, const QString& text) {
  std::fprintf(to, "%s%s\n", said(prefix).constData(), text.toLocal8Bit().constData());
}

// What the command line asks of the window.
struct WindowOptions {
  QString screenshot;  // absolute, empty for none
  QString mapFile;     // absolute, empty for none
};

// Prints the usage, or a slip of the arguments (a template of the texts, its %1 `argument`) with the
// usage, in the terminal's language; returns the exit code.
int answerOnTerminal(int argc, char** argv, const char* slip = nullptr, const QString& argument = {}) {
  // Made only here: an application made and ended before the window's would leave its caption unset.
  QCoreApplication console(argc, argv);
  installEditorLanguage(console, terminalLanguage());
  if (!slip) {
    std::fputs(said(usage).constData(), stdout);
    return 0;
  }
  const QString text = QCoreApplication::translate("Plotwick", slip);
  tell(stderr, "", argument.isEmpty() ? text : text.arg(argument));
  std::fputs(said(usage).constData(), stderr);
  return 2;
}

// The editor's arguments, read before any display is opened: --help or --version anywhere is answered,
// and so is a slip of the arguments. The exit code when the program ends here.
std::optional<int> readArguments(int argc, char** argv, WindowOptions& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      ++i;  // its file name, whatever it looks like
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return answerOnTerminal(argc, argv);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("plotwick %s\n", PLOTWICK_VERSION);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    // Made absolute now: the form moves the working folder to the program's own.
    const bool screenshot = std::strcmp(argv[i], "--screenshot") == 0;
    if (screenshot && i + 1 < argc) {
      options.screenshot = QFileInfo(decodePath(argv[++i])).absoluteFilePath();
    } else if (screenshot) {
      return answerOnTerminal(argc, argv, QT_TRANSLATE_NOOP("Plotwick", "plotwick: --screenshot needs a file name"));
    } else if (argv[i][0] == '-') {
      return answerOnTerminal(argc, argv, QT_TRANSLATE_NOOP("Plotwick", "plotwick: unknown option %1"),
                              shownPath(decodePath(argv[i])));
    } else if (!options.mapFile.isEmpty()) {
      return answerOnTerminal(argc, argv, QT_TRANSLATE_NOOP("Plotwick", "plotwick: one map at a time: %1"),
                              shownPath(decodePath(argv[i])));
    } else {
      options.mapFile = QFileInfo(decodePath(argv[i])).absoluteFilePath();
    }
  }
  return std::nullopt;
}

// The export of the command line: no display, no GL; a core application only to carry the translators.
int exportLevelCommand(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  installEditorLanguage(app, terminalLanguage());
  if (argc != 4) {
    std::fputs(said(exportUsage).constData(), stderr);
    return 2;
  }
  const Result<> run = MapDocument::exportFile(decodePath(argv[2]), decodePath(argv[3]));
  if (!run) tell(stderr, QT_TRANSLATE_NOOP("Plotwick", "plotwick: "), run.error());
  for (const QString& line : run.notes()) tell(stdout, QT_TRANSLATE_NOOP("Plotwick", "warning: "), line);
  return exportExitCode(run);
}

// Seconds from a terminating signal to the end, whatever the main loop is doing.
constexpr unsigned signalDeadlineSeconds = 2;

// The window's recovery copies while its main loop runs. Qt ends the process with exit() when the
// display is lost, from inside the loop on the main thread: the work is kept on the way out.
RecoveryKeeper* keeperAtExit = nullptr;
void keepWorkAtExit() {
  if (keeperAtExit && QCoreApplication::instance() &&
      QThread::currentThread() == QCoreApplication::instance()->thread())
    (void)keeperAtExit->writeNow();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--export-level") == 0) return exportLevelCommand(argc, argv);
  WindowOptions options;
  if (const std::optional<int> code = readArguments(argc, argv, options)) return *code;
  useViewSurfaceFormat();
  QApplication app(argc, argv);
  installEditorLanguage(app);
  // Ties the window to its desktop entry and, once installed, to its icon.
  QGuiApplication::setDesktopFileName("org.vorlix.Plotwick");
  QApplication::setWindowIcon(QIcon::fromTheme("org.vorlix.Plotwick"));

  const QString &screenshot = options.screenshot, &mapFile = options.mapFile;
  TForm1 form;
  EndingSignals endings(signalDeadlineSeconds);
  QObject::connect(&endings, &EndingSignals::arrived, &form, &TForm1::endBySignal);
  form.show();
  int result = 0;
  if (screenshot.isEmpty()) {
    // A picture is no one's work: only the editor proper keeps and offers recovery copies.
    form.keepRecoveryCopies(recoveryFolder());
    keeperAtExit = form.recovery();
    std::atexit(keepWorkAtExit);
    // Asked from inside the loop, so a signal during the question ends the editor as at any other time.
    QTimer::singleShot(0, &form, [&form, mapFile] {
      if (!form.offerRecovery(mapFile) && !mapFile.isEmpty()) form.loadMapFrom(mapFile);
    });
  } else {
    if (!mapFile.isEmpty()) form.loadMapFrom(mapFile);
    else placeSampleBoard(form);
    QTimer::singleShot(screenshotDelayMs, &form, [&] {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      const Result<> written =
          grabWithViews(&form).save(&buffer, "PNG")
              ? writeFileAtomically(screenshot, png)
              : Failure{QCoreApplication::translate("Plotwick", "the picture could not be encoded")};
      if (!written) {
        tell(stderr, "",
             QCoreApplication::translate("Plotwick", "plotwick: cannot write %1: %2")
                 .arg(shownPath(screenshot), written.error()));
        result = 1;
      }
      form.close();
    });
  }
  const int loop = app.exec();
  keeperAtExit = nullptr;
  return result != 0 ? result : loop;
}
