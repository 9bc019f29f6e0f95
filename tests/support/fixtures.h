#pragma once
// Shared test fixtures: a fresh game state, a recorder for what the game asks of the machine, level files.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the game asked of the machine during a test.
struct ServiceLog {
  std::vector<std::string> sounds;         // effect names, in request order
  std::vector<std::string> shellRequests;  // targets opened
  std::vector<std::string> midiFiles;
  int displayRestores = 0;
  int contextReleases = 0;
};

// The GL state a test or the game's frames change: the attributes and the three matrices, taken by take and
// put back by restore, so that no test's drawing state reaches the next one.
class GLStateKeeper {
 public:
  void take();
  void restore();

 private:
  GLint attribDepth = 0, clientAttribDepth = 0, matrixMode = GL_MODELVIEW;
  GLfloat matrices[3][16] = {};
};

// Set by the test program's main once a GL context is current; without one no fixture calls GL.
extern bool testGLContext;

// Starts every test from a fresh game (resetGame), with services recorded and the working directory at a
// scratch folder holding the shipped levels (levels/*.lvl).
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes text to a file relative to the scratch folder.
  void writeFile(const std::string& path, const std::string& text);
  // Initialises the snake and progress as initGame does, then seeds the generator.
  void initHeadless(uint64_t seed = 1);
  // Sends one key-down message to the game window.
  void key(uint32_t code);
  // Runs frames of whole dt ms each as runFrame does, the clock advanced by dt, without drawing.
  void playFrames(int count, float dt);
  uint32_t clock = 0;  // the tick the game reads

  ServiceLog log;
  GLStateKeeper glState;
  std::string scratch;
  std::string previousDir;
};

// For a reader run in a death-test child: an alarm ends one that waits on a pipe, and outside the sanitizers
// (whose shadow memory takes terabytes of address space) a cap of one more gigabyte ends one that reads a
// device without end, or sizes a picture from a header that lies.
void limitChild(unsigned seconds = 10);

// The repository's data/levels folder.
std::string levelsDir();
