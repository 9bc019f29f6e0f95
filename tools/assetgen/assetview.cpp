// Draws every model lit with its texture, every texture flat and the three text sizes into one PPM
// picture, with the game's own loaders, so the generated assets can be looked at. Runs headless.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "font.h"
#include "global.h"
#include "light.h"
#include "models.h"
#include "platform/glwindow.h"
#include "textures.h"

namespace {
const int W = 1024, H = 768;

// Two rows of five, each seen from above and in front as the play camera does.
void drawModels() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glCullFace(GL_FRONT);
  setupLight(0);
  const uint32_t textureOf[11] = {0,        texWall1, texHead,  texBody,  texHead, texFree1,
                                  texFree1, texFree1, texFree1, texFree1, texFree1};
  const float spin[11] = {0, 0, -30, -30, 0, 30, 30, 30, 30, 30, 30};
  for (int id = 1; id <= 10; ++id) {
    int col = (id - 1) % 5, row = (id - 1) / 5;
    glViewport(col * 204, H - (row + 1) * 230, 204, 230);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(35, 204.0 / 230, 0.1, 50);
    gluLookAt(0.9, -1.9, 1.9, 0, 0, 0, 0, 0, 1);
    if (id >= 5) glRotatef(spin[id], 0, 1, 0);  // items spin about y in play
    else glRotatef(spin[id], 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureOf[id]);
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    drawModel(static_cast<uint16_t>(id), 0);
  }
}

// The textures flat in a row, then a line in each text size, in screen pixels.
void drawTexturesAndText() {
  glViewport(0, 0, W, H);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  screenWidth = W;
  screenHeight = H;
  beginOrtho();
  const uint32_t textures[8] = {texFree1, texFree2, texFree3, texWall1, texWall2, texWall3, texHead, texBody};
  glColor4f(1, 1, 1, 1);
  for (int i = 0; i < 8; ++i) {
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    float x = 4 + i * 127.5f, y = 470;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1), glVertex2f(x, y);
    glTexCoord2f(1, 1), glVertex2f(x + 124, y);
    glTexCoord2f(1, 0), glVertex2f(x + 124, y + 124);
    glTexCoord2f(0, 0), glVertex2f(x, y + 124);
    glEnd();
  }
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  printAt(20, 650, "SCORE: 1234   lifes:   3", 0);
  glColor4f(0.5f, 1, 0.5f, 1);
  printAt(20, 690, "time:   42   targets:   3   of   15   \x80 \xE9\xC4", 1);
  glColor4f(0.6f, 0.6f, 1, 1);
  printAt(20, 745, "Vorlix  game paused", 2);
  endOrtho();
}

// The picture read back as a binary PPM, top row first; false when it cannot be written whole.
bool writePpm(const std::string& path) {
  std::vector<unsigned char> pixels(static_cast<size_t>(W) * H * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fprintf(file, "P6\n%d %d\n255\n", W, H) > 0;
  for (int y = H - 1; y >= 0 && written; --y)
    written = std::fwrite(&pixels[static_cast<size_t>(y) * W * 3], 1, W * 3, file) == static_cast<size_t>(W) * 3;
  return std::fclose(file) == 0 && written;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR OUT.ppm\n", argv[0]);
    return 2;
  }
  if (!startGLVideo("assetview") || !openGLWindow("assetview", W, H).context) return 1;
  std::string out = argv[2];
  if (out[0] != '/') out = std::string(getcwd(nullptr, 0)) + "/" + out;
  if (chdir(argv[1]) != 0) return 1;

  loadTextures();
  loadModels();
  createFonts("impact", 30, 22);

  glClearColor(0.08f, 0.09f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawModels();
  drawTexturesAndText();
  return writePpm(out) ? 0 : 1;
}
