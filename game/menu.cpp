#include "menu.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "font.h"
#include "global.h"
#include "models.h"
#include "splash.h"

float menuTime = 0;
const char* const lockedLevelNotice = "locked  -  pass the other four levels first";

void updateMenu(float dt) { menuTime = menuTime + dt / 5; }

namespace {
// Layout state of one drawMenu: the current row and the pixel row of the current item.
struct MenuLayout {
  float cx = 0, row = 0, y = 0;
  int32_t u = 0;
  // How far the highlighted item drops: 5 pixels at 768 lines, as the rest of the menu in proportion,
  // so on a small screen the level line does not run into the line under it.
  float drop = 5;

  void setItemColor(int32_t item) {
    if (item == menuSelection) {
      y = row + drop;
      glColor4f(1, 1, 1, 1);
    } else {
      y = row;
      glColor4f(0.5f, 0.5f, 0.5f, 1);
    }
    if (item == menuItemLevel && currentLevel == 5) glColor4f(1, 0, 0, 1);
  }
};

const char* const difficultyLabels[6] = {
    "", "i can win [1/5]", "bring it on [2/5]", "hurt me plenty [3/5]", "hardcore [4/5]", "nightmare! [5/5]"};

// The showpiece model of each menu item, indexed by the item.
const uint16_t itemModels[menuItemCount + 1] = {0,         modelArrow,   modelArrow, modelTarget, modelTimescale,
                                                modelLife, modelUnknown, modelScore, modelLength};

const char* const bottomCredit = "vorlix - steer with the arrows, catch the targets";

// The title, the credit and the address at the top, the hint at the bottom.
void drawMenuHeading(const MenuLayout& m) {
  const float cx = m.cx;
  const float u = static_cast<float>(m.u);
  // The title stands on the credit line's cell, never into it, whatever the font's ascent and descent.
  const int32_t creditY = roundEven(0.25f * m.row);
  const int32_t titleY =
      std::min(roundEven(0.2f * m.row), textBox(0, creditY, authorCredit, 1).top - textBox(0, 0, title, 2).bottom);
  glColor4f(1, 1, 1, 1);
  printAt(roundEven(cx - 8 * u), titleY, title, 2);
  glColor4f(0.3f, 0.3f, 0.3f, 1);
  printAt(roundEven(cx - 6.2f * u), creditY, authorCredit, 1);
  printAtRounded(cx - 6.2f * u, 0.3f * m.row, homePageAddress, 1);
  glColor4f(0.1f, 0.1f, 0.1f, 1);
  printAtRounded(cx - 8 * u, 1.97f * m.row, bottomCredit, 1);
}

// The level's targets and the levels passed, then the two choices: the level (marked when passed) and the
// difficulty.
void drawMenuChoices(MenuLayout& m) {
  const float cx = m.cx;
  const float u = static_cast<float>(m.u);
  m.row = m.row * 0.6f;
  glColor4f(0.3f, 0.3f, 0.3f, 1);
  printAtRounded(cx - 5 * u, 1.1f * m.row, intToText(levelTargets[currentLevel]) + " targets", 1);
  printAtRounded(cx - 5 * u, 1.2f * m.row, intToText(levelsPassed) + " of " + "5" + " levels passed", 1);

  std::string levelLine = "level: " + levelNames[currentLevel] + " [" + intToText(currentLevel) + "/" + "5" + "]";
  if (levelPassed[currentLevel]) levelLine += "  -  passed";
  m.setItemColor(menuItemLevel);
  printAtRounded(cx - 8 * u, m.y, levelLine, 1);

  int32_t shownDifficulty = difficulty >= 1 && difficulty <= 5 ? difficulty : 0;
  m.row = m.row * 1.3f;
  m.setItemColor(menuItemDifficulty);
  printAtRounded(cx - 8 * u, m.y, std::string("difficulty: ") + difficultyLabels[shownDifficulty], 1);

  // Under the choices, in the red of the locked level's line, above the showpiece.
  if (!menuNotice.empty()) {
    glColor4f(1, 0, 0, 1);
    printAtRounded(cx - 8 * u, m.row * 1.15f, menuNotice, 1);
  }
}

// The six commands in two rows of three; "play" is dark on a passed level and "continue" without a game.
void drawMenuCommands(MenuLayout& m) {
  const float cx = m.cx;
  m.row = m.row * 2.1f;
  m.setItemColor(menuItemPlay);
  if (levelPassed[currentLevel]) glColor4f(0.3f, 0.3f, 0.3f, 1);
  printAtRounded(0.2f * cx, m.y, "play", 0);
  m.setItemColor(menuItemContinue);
  if (!gameInProgress) glColor4f(0.3f, 0.3f, 0.3f, 1);
  printAtRounded(0.7f * cx, m.y, "continue", 0);
  m.setItemColor(menuItemReset);
  printAtRounded(1.4f * cx, m.y, "reset", 0);

  m.row = m.row * 1.1f;
  m.setItemColor(menuItemHelp);
  printAtRounded(0.2f * cx, m.y, "help", 0);
  m.setItemColor(menuItemHomepage);
  printAtRounded(0.7f * cx, m.y, "homepage", 0);
  m.setItemColor(menuItemExit);
  printAtRounded(1.4f * cx, m.y, "exit", 0);
}

// The selected item's showpiece, turning and breathing below the middle: dark solid, then a dark shell and
// its wire frame.
void drawMenuModel(const MenuLayout& m) {
  const float u = static_cast<float>(m.u);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTranslatef(screenWidth / 2.0f, screenHeight / 1.7f, 0);
  float s = static_cast<float>((1.2 + std::sin(menuTime / 200.0) / 10) * 5 * u);
  glScalef(s, s, 0.1f);
  glRotatef(0.2f * menuTime, 0, 1, 0);
  bindTexture(texBody);
  uint16_t model = menuSelection >= menuItemLevel && menuSelection <= menuItemCount ? itemModels[menuSelection]
                                                                                    : modelTarget;
  glRotatef(180, 1, 0, 0);
  glDisable(GL_CULL_FACE);
  glColor4f(0.01f, 0.02f, 0.03f, 1);
  drawModel(model, 0);
  glScalef(1.05f, 1.05f, 1.05f);
  glColor4f(0.01f, 0.01f, 0.01f, 1);
  drawModel(model, 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  drawModel(model, 0);
  glLineWidth(2);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
}  // namespace

void drawMenu() {
  beginOrtho();
  MenuLayout m;
  m.cx = screenWidth / 2.0f;
  m.row = screenHeight / 2.0f;
  m.u = roundEven(screenWidth * 0.029296875);
  m.drop = static_cast<float>(roundEven(5.0 * screenHeight / 768));

  // The texts, additive over the moving gradient, then the model pass.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  setAdditiveBlend(true);
  glEnable(GL_BLEND);
  drawGradient(menuTime);
  drawMenuHeading(m);
  drawMenuChoices(m);
  drawMenuCommands(m);
  drawMenuModel(m);
  endOrtho();
}
