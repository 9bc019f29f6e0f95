#include "drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "background.h"
#include "font.h"
#include "fullscreen.h"
#include "global.h"
#include "matrix.h"
#include "models.h"
#include "objects.h"
#include "player.h"
#include "world.h"

namespace {
// The world pass leaves out the rows that the HUD's opaque bars cover in full, since the bars overwrite them.
void clipWorldToHudWindow() {
  const float b = hudBarHeight;
  // A row counts as covered when its pixel centre lies at least a quarter pixel inside a bar.
  int32_t covered = 0;
  while (covered + 0.5f <= b - 0.25f) ++covered;
  glScissor(pictureX, pictureY + covered, screenWidth, std::max(0, screenHeight - 2 * covered));
  glEnable(GL_SCISSOR_TEST);
}

// glRotatef's matrix about the x axis (axis 0) or the y axis (axis 1).
RMatrix rotation(float degrees, int axis) {
  const double radians = degrees * matrixPi / 180;
  const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  if (axis == 0) return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

// Tells the field's cubes that would draw nothing: every corner of the cube's box lands, a pixel to spare,
// on one outer side of the box the scissor test keeps (the HUD bars' rows, mostly), or of the viewport.
class CubeSieve {
 public:
  CubeSieve() {
    const bool haveBox = modelBox(modelCube, 0, low, high);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint kept[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    // In feedback mode too, where no scissor test applies: what feedback shows is what the field sends.
    if (glIsEnabled(GL_SCISSOR_TEST)) glGetIntegerv(GL_SCISSOR_BOX, kept);
    // The field's transforms go onto the current matrix: the projection in play, the model-view the identity.
    // Onto a projection ahead of another model-view they would land elsewhere than followed here: all drawn then.
    RMatrix modelView{};
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    active = haveBox && (mode == GL_MODELVIEW || modelView == identityMatrix());
    projection = projection * modelView;
    for (int axis = 0; axis < 2; ++axis) {
      origin[axis] = static_cast<float>(viewport[axis]);
      halfSize[axis] = static_cast<float>(viewport[axis + 2]) / 2;
      lowEdge[axis] = static_cast<float>(std::max(kept[axis], viewport[axis])) - 1;
      const GLint end = std::min(kept[axis] + kept[axis + 2], viewport[axis] + viewport[axis + 2]);
      highEdge[axis] = static_cast<float>(end) + 1;
    }
  }
  const RMatrix& base() const { return projection; }
  // transform: the matrix the cube is drawn with, its corners offset by (0, dy, 0) first.
  bool drawsNothing(const RMatrix& transform, float dy) const {
    if (!active) return false;
    int below[2] = {0, 0}, above[2] = {0, 0};
    for (int corner = 0; corner < 8; ++corner) {
      const float p[3] = {corner & 1 ? high[0] : low[0], (corner & 2 ? high[1] : low[1]) + dy,
                          corner & 4 ? high[2] : low[2]};
      float clip[4];
      for (int row = 0; row < 4; ++row)
        clip[row] = transform[row] * p[0] + transform[4 + row] * p[1] + transform[8 + row] * p[2] + transform[12 + row];
      if (clip[3] <= 0) return false;  // behind the eye: left to the clipping
      for (int axis = 0; axis < 2; ++axis) {
        const float window = origin[axis] + (clip[axis] / clip[3] + 1) * halfSize[axis];
        below[axis] += window < lowEdge[axis];
        above[axis] += window > highEdge[axis];
      }
    }
    return below[0] == 8 || above[0] == 8 || below[1] == 8 || above[1] == 8;
  }

 private:
  bool active = false;
  std::array<float, 3> low{}, high{};
  RMatrix projection{};
  float origin[2] = {}, halfSize[2] = {}, lowEdge[2] = {}, highEdge[2] = {};
};
}  // namespace

void drawWorld() {
  clipWorldToHudWindow();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  markStage(DrawStage::background);
  drawBackground();
  markStage(DrawStage::field);
  drawField();
  // Hands the field to a software rasterizer's threads while the snake's many small draws are set up.
  glFlush();
  const RSegment& head = thePlayer.segments[0];
  int32_t hx = roundEven(head.x), hy = roundEven(head.y);
  markStage(DrawStage::snake);
  thePlayer.draw();
  markStage(DrawStage::objects);
  drawObjects(hx, hy);
  glDisable(GL_SCISSOR_TEST);
}

void drawField() {
  const RSegment& head = thePlayer.segments[0];
  const float hx = head.x;
  glPushMatrix();
  // The field lies just below the plane the snake and the objects move in.
  glTranslatef(0, 0, -0.1f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The blending mode changes only between a wall and a floor: every change costs the driver a new state.
  int additive = -1;
  int32_t c0 = roundEven(hx);
  int32_t r0 = roundEven(fieldMaxY - head.y);
  const CubeSieve sieve;
  const RMatrix wallBase = sieve.base() * translation(0, 0, -0.1f);
  const RMatrix floorBase = wallBase * translation(0, 0, -0.2f);
  for (int32_t i = c0 - viewRadiusX; i <= c0 + viewRadiusX; ++i) {
    if (i < 0 || i > fieldMaxX) continue;
    // The column's transforms below, but for the row: a shift along y, which the turn about y keeps.
    const float bend = (i - hx) / 5;
    const RMatrix column = rotation(bend * bend, 0) * translation(static_cast<float>(i), 0, 0) * rotation(-(i - hx), 1);
    const RMatrix wallColumn = wallBase * column, floorColumn = floorBase * column;
    for (int32_t j = r0 - viewRadiusY; j <= r0 + viewRadiusY; ++j) {
      if (j < 0 || j > fieldMaxY) continue;
      glPushMatrix();
      float y = static_cast<float>(fieldMaxY - j);
      float m = lightFactor(static_cast<float>(i), y);
      float t = std::min(1.0f, static_cast<float>(std::sqrt(m / 50.0)));
      bindCellTexture(fieldTextures[i][j]);
      int16_t kind = fieldCells[i][j];
      int floor = kind == 0 || kind == 2;
      if (floor != additive) setAdditiveBlend(floor);
      additive = floor;
      if (floor) {
        // Floor glows dimly below the walls.
        glColor4f(0.12f, t / 3, t / 3 + 0.05f, m);
        glTranslatef(0, 0, -0.2f);
      } else {
        glColor4f(0.5f, 0.5f + t, 0.6f + t, m);
      }
      // The bend: both rotations grow with the column's distance from the head.
      glRotatef(bend * bend, 1, 0, 0);
      glTranslatef(static_cast<float>(i), y, 0);
      glRotatef(-(i - hx), 0, 1, 0);
      // The colour, texture and blending are set all the same: the next cube and the snake start from them.
      if (!sieve.drawsNothing(floor ? floorColumn : wallColumn, y)) drawModel(modelCube, 0);
      glPopMatrix();
    }
  }
  glPopMatrix();
}

namespace {
// The top and the bottom bar: smooth-shaded quads from black at the picture's side to a dark tint at the edge.
void drawHudBars(float w, float h, float b) {
  glBegin(GL_QUADS);
  glColor4f(0, 0.1f, 0.2f, 1);
  glVertex2f(0, 0);
  glColor4f(0, 0, 0, 1);
  glVertex2f(0, b);
  glVertex2f(w, b);
  glColor4f(0, 0.2f, 0.1f, 1);
  glVertex2f(w, 0);
  glEnd();

  glBegin(GL_QUADS);
  glColor4f(0, 0, 0, 1);
  glVertex2f(0, h - b);
  glColor4f(0, 0.2f, 0.1f, 1);
  glVertex2f(0, h);
  glColor4f(0, 0.1f, 0.2f, 1);
  glVertex2f(w, h);
  glColor4f(0, 0, 0, 1);
  glVertex2f(w, h - b);
  glEnd();
}

// The white lines along the bars' inner edges, and the slow-motion gauge above the bottom one: as long as the
// picture is wide at full slow motion, nothing visible at none.
void drawHudLinesAndGauge(float w, float h, float b) {
  glColor4f(1, 1, 1, 1);
  glLineWidth(2);
  glBegin(GL_LINES);
  glVertex2f(0, b);
  glVertex2f(w, b);
  glVertex2f(0, h - b);
  glVertex2f(w, h - b);
  glVertex2f(0, h - b - 3);
  glVertex2f(w * slowMotion, h - b - 3);
  glEnd();
}

// The texts: the pause and pickup notes in mid-picture, the frame rate and the score in the top bar, the
// title, time, targets and lives in the bottom one. A row's colour holds for the rows after it.
void drawHudTexts(float w, float h, float b) {
  if (paused) {
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    printAt(50, screenHeight / 4, "game paused", 2);
  }
  if (messageTime > 0) {
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    printAt(50, screenHeight / 3, messageText, 2);
  }
  if (drawFps) {
    // At the top bar's right end: at the left it would run into the score on a small screen.
    glColor4f(1, 1, 1, 1);
    const RTextBox fps = textBox(0, 20, fpsText, 1);
    printAt(screenWidth - 20 - (fps.right - fps.left), 20, fpsText, 1);
  }
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  printAtRounded(20, h - b / 3, title, 2);
  printAtRounded(20, b / 1.5f, "SCORE: " + intToText(roundEven(thePlayer.score)), 2);
  glColor4f(1, 1, 1, 1);
  float column = w / 1.6f;
  printAtRounded(column, h - b / 2 * 1.5f, "time:   " + intToText(roundEven(gameTime / 1000)), 1);
  printAtRounded(
      column, h - b / 2,
      "targets:   " + intToText(thePlayer.targetsCollected) + "   of   " + intToText(levelTargets[levelInPlay]), 1);
  printAtRounded(column, h - b / 2 * 0.5f, "lifes:   " + intToText(thePlayer.lives), 1);
}

// The arrow towards the current target, in the bottom bar's middle, with a faint larger halo over it.
void drawHudArrow(float w, float h, float b) {
  glEnable(GL_TEXTURE_2D);
  glPushMatrix();
  glTranslatef(w / 2, h - b / 1.5f, 0);
  float s = static_cast<float>(screenWidth * 140) / 1024;
  glScalef(s, s, 0.5f);
  glRotatef(40, 1, 0, 0);
  // A turn about z goes clockwise in this y-down view, as the bearing does; the model's tip lies on its +y,
  // which is down here, so a half turn more brings it up at bearing 0.
  glRotatef(thePlayer.arrowAngle + 180, 0, 0, 1);
  setAdditiveBlend(true);
  glEnable(GL_BLEND);
  bindTexture(texHead);
  glColor4f(0, 0.2f, 0.5f, 1);
  drawModel(modelArrow, 0);
  glScalef(1.1f, 1.1f, 1.1f);
  glColor4f(1, 1, 1, 0.3f);
  drawModel(modelArrow, 0);
  glPopMatrix();
}
}  // namespace

void drawHud() {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const float b = hudBarHeight;
  markStage(DrawStage::hudBars);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // The overlay lies over all of the world: whatever depth the world pass left, none of it hides the HUD.
  glDisable(GL_DEPTH_TEST);
  beginOrtho();
  glDisable(GL_BLEND);
  drawHudBars(w, h, b);
  drawHudLinesAndGauge(w, h, b);
  markStage(DrawStage::hudText);
  drawHudTexts(w, h, b);
  markStage(DrawStage::hudBars);
  drawHudArrow(w, h, b);
  endOrtho();
  // The states the next frame's world pass starts from.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
}
