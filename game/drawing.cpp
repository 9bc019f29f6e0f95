#include "drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "background.h"
#include "font.h"
#include "global.h"
#include "models.h"
#include "objects.h"
#include "player.h"
#include "world.h"

void drawWorld() {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  drawBackground();
  drawField();
  const RSegment& head = thePlayer.segments[0];
  int32_t hx = roundEven(head.x), hy = roundEven(head.y);
  thePlayer.draw();
  drawObjects(hx, hy);
}

void drawField() {
  const RSegment& head = thePlayer.segments[0];
  const float hx = head.x;
  glPushMatrix();
  // The field lies just below the plane the snake and the objects move in.
  glTranslatef(0, 0, -0.1f);
  int32_t c0 = roundEven(hx);
  int32_t r0 = roundEven(fieldMaxY - head.y);
  for (int32_t i = c0 - viewRadiusX; i <= c0 + viewRadiusX; ++i) {
    if (i < 0 || i > fieldMaxX) continue;
    for (int32_t j = r0 - viewRadiusY; j <= r0 + viewRadiusY; ++j) {
      if (j < 0 || j > fieldMaxY) continue;
      glPushMatrix();
      float y = static_cast<float>(fieldMaxY - j);
      float m = lightFactor(static_cast<float>(i), y);
      float t = std::min(1.0f, static_cast<float>(std::sqrt(m / 50.0)));
      glColor4f(0.5f, 0.5f + t, 0.6f + t, m);
      bindCellTexture(fieldTextures[i][j]);
      setAdditiveBlend(false);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      int16_t kind = fieldCells[i][j];
      if (kind == 0 || kind == 2) {
        // Floor glows dimly below the walls.
        setAdditiveBlend(true);
        glColor4f(0.12f, t / 3, t / 3 + 0.05f, m);
        glTranslatef(0, 0, -0.2f);
      }
      // The bend: both rotations grow with the column's distance from the head.
      float bend = (i - hx) / 5;
      glRotatef(bend * bend, 1, 0, 0);
      glTranslatef(static_cast<float>(i), y, 0);
      glRotatef(-(i - hx), 0, 1, 0);
      drawModel(modelCube, 0);
      glPopMatrix();
    }
  }
  glPopMatrix();
}

void drawHud() {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const float b = hudBarHeight;
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  beginOrtho();
  glDisable(GL_BLEND);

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

  if (paused) {
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    printAt(50, screenHeight / 4, "game paused", 2);
  }
  if (messageTime > 0) {
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    printAt(50, screenHeight / 3, messageText, 2);
  }
  glDisable(GL_DEPTH_TEST);
  if (drawFps) {
    glColor4f(1, 1, 1, 1);
    printAt(20, 20, fpsText, 1);
  }
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  printAtRounded(20, h - b / 3, title, 2);
  printAtRounded(20, b / 1.5f, "SCORE: " + intToText(roundEven(thePlayer.score)), 2);
  glColor4f(1, 1, 1, 1);
  float column = w / 1.6f;
  printAtRounded(column, h - b / 2 * 1.5f, "time:   " + intToText(roundEven(gameTime / 1000)), 1);
  printAtRounded(column, h - b / 2,
           "targets:   " + intToText(thePlayer.targetsCollected) + "   of   " + intToText(levelTargets[levelInPlay]),
           1);
  printAtRounded(column, h - b / 2 * 0.5f, "lifes:   " + intToText(thePlayer.lives), 1);

  glEnable(GL_TEXTURE_2D);
  glPushMatrix();
  glTranslatef(w / 2, h - b / 1.5f, 0);
  float s = static_cast<float>(screenWidth * 140) / 1024;
  glScalef(s, s, 0.5f);
  glRotatef(40, 1, 0, 0);
  glRotatef(thePlayer.arrowAngle, 0, 0, 1);
  setAdditiveBlend(true);
  glEnable(GL_BLEND);
  bindTexture(texHead);
  glColor4f(0, 0.2f, 0.5f, 1);
  drawModel(modelArrow, 0);
  glScalef(1.1f, 1.1f, 1.1f);
  glColor4f(1, 1, 1, 0.3f);
  drawModel(modelArrow, 0);
  glPopMatrix();

  endOrtho();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
}
