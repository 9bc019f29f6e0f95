/*
 * Runs game tests against a fresh game whose services only log their calls, with a clock moved by
 * hand and a scratch copy of the levels as working directory. SetUp installs these and TearDown
 * undoes them; between the two, a test sends keys and steps frames. When testGLContext is set, the
 * GL state is saved first and put back at the end.
 */
#include "fixtures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "global.h"
#include "main.h"
#include "modules.h"
#include "objects.h"
#include "services.h"

namespace fs = std::filesystem;

// The alarm ends a hung process by SIGALRM; the address space may grow 1 GiB beyond its present
// size.
void limitChild(unsigned seconds) {
  alarm(seconds);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Sanitizers reserve huge shadow mappings, which an address space cap would break.
  return;
#endif
  long pages = 0;
  if (std::ifstream statm("/proc/self/statm"); !(statm >> pages)) return;
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
  rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
}

namespace {
const GLenum matrixModes[3] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
const GLenum matrixNames[3] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
}  // namespace

// The depths are read before the pushes, so restore() popping down to them also removes the
// keeper's own entry.
void GLStateKeeper::take() {
  // An error left by code outside any fixture would otherwise be blamed on this test.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  for (int i = 0; i < 3; ++i) glGetFloatv(matrixNames[i], matrices[i]);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientAttribDepth);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void GLStateKeeper::restore() {
  // Down to the keeper's own entry, whatever a failed test left pushed above it.
  GLint depth = 0;
  for (glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth); depth > attribDepth; --depth) glPopAttrib();
  for (glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth); depth > clientAttribDepth; --depth) glPopClientAttrib();
  // Attribute stacks don't hold matrix contents, hence the separate copies. Loading changes the
  // matrix mode, so the saved mode is set last.
  for (int i = 0; i < 3; ++i) {
    glMatrixMode(matrixModes[i]);
    glLoadMatrixf(matrices[i]);
  }
  glMatrixMode(static_cast<GLenum>(matrixMode));
  glRenderMode(GL_RENDER);
  while (glGetError() != GL_NO_ERROR) {
  }
}

std::string levelsDir() { return std::string(VORLIX_SOURCE_DIR) + "/data/levels"; }

bool testGLContext = false;

void GameTest::SetUp() {
  if (testGLContext) glState.take();
  resetGame();

  log = ServiceLog{};
  services = Services{};
  // For "sounds/bonus.wav", 16 characters, this takes 16 - 11 = 5 from index 7: "bonus".
  services.playWave = [this](const std::string& path) {
    // "sounds/" + name + ".wav" back to the name
    log.sounds.push_back(path.substr(7, path.size() - 11));
  };
  services.playMidi = [this](const std::string& path) {
    log.midiFiles.push_back(path);
    return true;
  };
  services.shellOpen = [this](const std::string& target, int) { log.shellRequests.push_back(target); };
  services.restoreDisplayMode = [this] { ++log.displayRestores; };
  services.releaseGLContext = [this] { ++log.contextReleases; };
  clock = 1000;
  services.tick = [this] { return clock; };
  resetFrameClock();

  char pattern[] = "/tmp/vorlix-test-XXXXXX";
  scratch = mkdtemp(pattern);
  previousDir = fs::current_path().string();
  fs::copy(levelsDir(), scratch + "/levels", fs::copy_options::recursive);
  fs::current_path(scratch);
}

void GameTest::TearDown() {
  if (testGLContext) glState.restore();
  clearObjects();
  // The lambdas capture this fixture, so they must not outlive it.
  services = Services{};
  fs::current_path(previousDir);
  fs::remove_all(scratch);
}

void GameTest::writeFile(const std::string& path, const std::string& text) {
  fs::path full = fs::path(scratch) / path;
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << text;
}

void GameTest::initHeadless(uint64_t seed) {
  initSimulation();
  seedRandom(seed);
}

void GameTest::key(uint32_t code) { windowProc(messageKeyDown, code, 0); }

// The clock moves before each frame, by whole milliseconds: ten frames of 16.7 add 160. A quit
// request ends the run early.
void GameTest::playFrames(int count, float dt) {
  for (int i = 0; i < count && !quitRequested; ++i) {
    clock += static_cast<uint32_t>(dt);
    runUndrawnFrame();
  }
}
