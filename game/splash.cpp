/*
 * Runs one timed screen, either the intro or a message, that fades in, holds, then runs backwards
 * four times faster and hands over to the menu. showMessage restarts the timer, updateIntro moves
 * it and drawIntro derives brightness and drift from it.
 */
#include "splash.h"

#include <GL/gl.h>

#include "font.h"
#include "global.h"

std::string introMessage;
float introTime = 0;
bool introFadingOut = false;

const char* const authorCredit = "made by the vorlix team";
const char* const eventCredit1 = "a snake in a glowing field";
const char* const eventCredit2 = "five levels, one life at a time";

void showMessage(const std::string& text) {
  introTime = 0;
  introActive = true;
  introMessage = text;
  introFadingOut = false;
}

void updateIntro(float dt) {
  if (introFadingOut) dt = -4 * dt;
  // introTime grows by a fifth of dt, so it turns just past 1100 after a dt total of 5500 and
  // falls back in 1375.
  introTime = introTime + dt / 5;
  if (introTime < 0) {
    introActive = false;
    openMenu();
  }
  if (introTime > 1100) introFadingOut = true;
}

namespace {
// A line fades in as its value v climbs from 0 to 1, then stays at full colour (r, g, b scaled).
void fadeColor(float v, float r, float g, float b) {
  if (v < 1) glColor4f(v * r, v * g, v * b, v);
  else glColor4f(r, g, b, 1);
}

}  // namespace

void drawIntro() {
  beginOrtho();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  setAdditiveBlend(true);
  glEnable(GL_BLEND);
  drawGradient(introTime);
  float a = introTime / 250;
  float cx = screenWidth / 2.0f;
  float cy = screenHeight / 2.0f;
  float u = screenWidth / 1024.0f * 30;
  if (!introMessage.empty()) {
    fadeColor(a, 1, 1, 1);
    printAtRounded(cx - 7 * u, cy, introMessage, 2);
  } else {
    fadeColor(a, 1, 1, 1);
    printAtRounded(cx - 3.5f * u, cy / 1.2f - 35 * a, title, 2);
    // Lines appear in turn: the title is full at introTime 250, the event credits at 500, this one
    // at 750.
    float b = a - 2;
    fadeColor(b, 1, 0.5f, 0);
    printAtRounded(cx - 7 * u, cy, authorCredit, 0);
    float c = a - 1;
    fadeColor(c, 1, 1, 1);
    printAtRounded(cx - 10 * u, 1.2f * cy + 35 * c, eventCredit1, 0);
    printAtRounded(cx - 6.5f * u, 1.3f * cy + 35 * c, eventCredit2, 1);
  }
  endOrtho();
}
