// Frame time and processor use of the editor's board view on the current GL (not a test): the editor's
// form at its own size, the empty board or a level loaded, run for a few seconds so the tailers' particles
// have risen, then either
//   frames: the form's clock stopped, N board frames one after another, each after one scene step as the
//           clock would make it; prints median / mean ms of the step and of the frame (draw and swap);
//   live:   the form left running as the editor runs it; prints the process's share of one processor
//           (every thread, Mesa's included) and the board frames drawn per second.
// Parts of the scene can be hidden from the board view, and the board's particles thinned to a share of
// them after each step (as a slower emission would keep fewer alive), to see what they cost.
// Usage: board_frames [--frames N | --live SECONDS] [--hide PART,...] [--particles SHARE] [LEVEL.lvl]
//   PART: particles snake ring tiles tailers bricks jumpers blocks openings placed (the batches of them all)
#include "Unit1.h"
#include "boardscene.h"
#include "scene/cadencer.h"
#include "scene/osgview.h"
#include "scene/particles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int warmUpMs = 3000;  // particles live 2 s: by then the board holds as many as it keeps

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs the event loop for ms milliseconds.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Figures {
  double median, mean;
};

Figures figuresOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  return {ms[ms.size() / 2], mean};
}

// Keeps `share` of the particles born since the system last aged (the step emits after ageing), so the
// board holds that share of what it would: the others die before they are drawn.
void thin(osgParticle::ParticleSystem* system, double share) {
  if (share >= 1) return;
  static long long born = 0;
  for (int i = 0; i < system->numParticles(); ++i) {
    osgParticle::Particle* particle = system->getParticle(i);
    if (!particle->isAlive() || particle->getAge() > 0) continue;
    ++born;
    if (static_cast<long long>(born * share) == static_cast<long long>((born - 1) * share)) particle->kill();
  }
  // A killed particle is drawn until the system next updates.
  stepParticles(system, 0);
}

// The first node of that name under `root`, or none.
osg::Node* nodeNamed(osg::Node* root, const std::string& name) {
  if (root->getName() == name) return root;
  if (osg::Group* group = root->asGroup())
    for (unsigned i = 0; i < group->getNumChildren(); ++i)
      if (osg::Node* found = nodeNamed(group->getChild(i), name)) return found;
  return nullptr;
}

int usage() {
  std::fputs(
      "usage: board_frames [--frames N | --live SECONDS] [--hide PART,...] [--particles SHARE] [LEVEL.lvl]\n"
      "  PART: particles snake ring tiles tailers bricks jumpers blocks openings placed\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300, liveSeconds = 0;
  double share = 1;
  std::string hide, level;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (std::strcmp(argv[i], "--frames") == 0 && more) frames = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--live") == 0 && more) liveSeconds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--hide") == 0 && more) hide = argv[++i];
    else if (std::strcmp(argv[i], "--particles") == 0 && more) share = std::clamp(std::atof(argv[++i]), 0.0, 1.0);
    else if (argv[i][0] != '-' && level.empty()) level = argv[i];
    else return usage();
  }
  // As the editor sets its GL up.
  useViewSurfaceFormat();
  QApplication app(argc, argv);
  // Now: the form moves the working folder to the program's own.
  const QString levelFile = level.empty() ? QString()
                                          : QFileInfo(QString::fromLocal8Bit(level.c_str())).absoluteFilePath();
  TForm1 form;
  form.show();
  // Through the document: a note on the level would wait in a message box.
  if (!level.empty()) {
    QElapsedTimer opening;
    opening.start();
    const Result<> loaded = form.mapDocument().load(levelFile);
    if (!loaded) {
      std::fprintf(stderr, "board_frames: %s\n", loaded.error().toLocal8Bit().constData());
      return 1;
    }
    const double loadMs = opening.nsecsElapsed() / 1e6;
    // The first frame that shows it, as the editor would draw it next.
    const long long before = form.boardView()->totalFrames();
    form.boardView()->redraw();
    while (form.boardView()->totalFrames() == before && opening.elapsed() < 600000)
      app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    std::printf("opened in %.0f ms, its first board frame drawn %.0f ms after the start of the opening\n", loadMs,
                opening.nsecsElapsed() / 1e6);
  }
  BoardScene& scene = form.boardScene();

  // The parts by the names the scene gives them; the batches of every placed element have none.
  const std::map<std::string, std::string> parts = {
      {"particles", "boardParticles"}, {"snake", "snake"},   {"ring", "ring"},       {"tiles", "tiles"},
      {"tailers", "tailers"},          {"bricks", "bricks"}, {"jumpers", "jumpers"}, {"blocks", "blocks"},
      {"openings", "openings"},        {"placed", ""}};
  for (size_t at = 0; at < hide.size();) {
    const size_t comma = std::min(hide.find(',', at), hide.size());
    const auto part = parts.find(hide.substr(at, comma - at));
    if (part == parts.end()) return usage();
    osg::Node* node = part->second.empty() ? scene.batches().root() : nodeNamed(scene.root(), part->second);
    if (!node) return usage();
    node->setNodeMask(0);
    at = comma + 1;
  }

  // After the form's own step, which is connected first.
  QObject::connect(form.clock(), &Cadencer::progress, &form, [&] { thin(&scene.boardParticles(), share); });
  runFor(warmUpMs);
  OsgView& view = *form.boardView();
  const auto particles = [&] {
    return scene.boardParticles().numParticles() - scene.boardParticles().numDeadParticles();
  };
  std::printf("board %s, view %dx%d, %d particles on the board\n", level.empty() ? "empty" : level.c_str(),
              view.width(), view.height(), particles());

  if (liveSeconds > 0) {
    const long long framesBefore = view.totalFrames();
    const double cpuBefore = processSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(liveSeconds * 1000);
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::printf("live: %.1f %% of one processor, %.1f board frames/s over %.1f s\n",
                100 * (processSeconds() - cpuBefore) / seconds,
                static_cast<double>(view.totalFrames() - framesBefore) / seconds, seconds);
    return 0;
  }

  // The clock stopped: nothing but the frames asked for here is drawn.
  form.clock()->setEnabled(false);
  form.FormKeyPress(QChar(' '));  // the demo snake paused, as Space pauses it
  std::vector<double> stepMs, frameMs;
  double t = form.clock()->currentTime();
  QElapsedTimer clock;
  for (int i = 0; i < frames; ++i) {
    clock.start();
    t += 0.05;
    scene.step(0.05, t);
    scene.animate(0.05);
    thin(&scene.boardParticles(), share);
    stepMs.push_back(clock.nsecsElapsed() / 1e6);
    clock.start();
    const long long before = view.totalFrames();
    view.redraw();
    QElapsedTimer patience;
    patience.start();
    // The frame is swapped within the same event that paints it.
    while (view.totalFrames() == before) {
      app.processEvents(QEventLoop::WaitForMoreEvents, 100);
      if (patience.elapsed() > 10000) {
        std::fputs("board_frames: the board view draws no frame\n", stderr);
        return 1;
      }
    }
    frameMs.push_back(clock.nsecsElapsed() / 1e6);
  }
  const Figures step = figuresOf(stepMs), frame = figuresOf(frameMs);
  const PlacedBatches::Drawn drawn = scene.batches().drawn();
  std::printf("blocks of cells drawn: %d in detail, %d as a picture\n", drawn.detailed, drawn.pictured);
  std::printf("step:  median %.2f ms, mean %.2f ms\n", step.median, step.mean);
  std::printf("frame: median %.2f ms, mean %.2f ms over %d frames\n", frame.median, frame.mean, frames);
  return 0;
}
