/*
 * Drifts, spins and fades the cubes with the elapsed time and replaces those that leave the view.
 * initBackground places them all at the head, so the player's segments must exist first. Each
 * respawn takes eight draws from the shared random generator, so the number of respawns affects
 * every later random value in the game.
 */
#include "background.h"

#include <GL/gl.h>

#include "global.h"
#include "models.h"
#include "player.h"

RBackgroundCube backgroundCubes[51];

void respawnCube(int n) {
  RBackgroundCube& cube = backgroundCubes[n];
  const RSegment& head = thePlayer.segments[0];
  cube.x = head.x;
  cube.y = head.y;
  cube.z = static_cast<float>(-5 - 10 * randomReal());
  cube.speedX = static_cast<float>(0.004 * randomReal() - 0.002);
  cube.speedY = static_cast<float>(0.004 * randomReal() - 0.002);
  cube.angleX = static_cast<float>(randomInt(360));
  cube.angleY = static_cast<float>(randomInt(360));
  cube.angleZ = static_cast<float>(randomInt(360));
  float c = static_cast<float>(randomReal() / 2);
  // Alpha starts at 0, so a cube placed at the head fades in through updateBackground instead of
  // popping up.
  cube.colour = color4(c, c * 0.5f, 0.4f - c, 0);
  cube.size = static_cast<float>(3.5 * randomReal() + 2);
}

void initBackground() {
  if (!backgroundEnabled) return;
  for (int n = 1; n <= 50; ++n) respawnCube(n);
}

void updateBackground(float dt) {
  if (!backgroundEnabled) return;
  for (int n = 1; n <= 50; ++n) {
    RBackgroundCube& cube = backgroundCubes[n];
    cube.x += cube.speedX * dt;
    cube.y += cube.speedY * dt;
    // The step limits the fade speed: a dt of 16 changes alpha by at most 0.0112.
    approach(cube.colour.a, 0, 2 * lightFactor(cube.x, cube.y), 0.0007f * dt);
    cube.angleX += cube.speedX * dt * 10;
    cube.angleY += cube.speedY * dt * 10;
    cube.angleZ += cube.speedX * cube.speedY * dt * 100;
  }
}

bool cubeOutOfView(int n) {
  const RBackgroundCube& cube = backgroundCubes[n];
  const RSegment& head = thePlayer.segments[0];
  // With radii 12 and 8 the window reaches 24 and 16 from the head; a cube of size 3 is out beyond
  // 27 in x.
  float rx = static_cast<float>(2 * viewRadiusX), ry = static_cast<float>(2 * viewRadiusY);
  return cube.x < head.x - rx - cube.size || cube.x > head.x + rx + cube.size || cube.y < head.y - ry - cube.size ||
         cube.y > head.y + ry + cube.size;
}

void renewStrayCubes() {
  if (!backgroundEnabled) return;
  for (int n = 1; n <= 50; ++n) {
    bool stray = cubeOutOfView(n);
    if (stray) respawnCube(n);
    // Written for every cube, so last frame's flag is cleared too.
    backgroundCubes[n].bornThisFrame = stray;
  }
}

void drawBackground() {
  if (!backgroundEnabled) return;
  setAdditiveBlend(true);
  for (int n = 1; n <= 50; ++n) {
    const RBackgroundCube& cube = backgroundCubes[n];
    if (cube.bornThisFrame) continue;
    glPushMatrix();
    glTranslatef(cube.x, cube.y, cube.z);
    glRotatef(cube.angleX, 1, 0, 0);
    glRotatef(cube.angleY, 0, 1, 0);
    glRotatef(cube.angleZ, 0, 0, 1);
    glScalef(cube.size, cube.size, cube.size);
    glColor4f(cube.colour.r, cube.colour.g, cube.colour.b, cube.colour.a);
    bindTexture(texFree1);
    drawModel(modelCube, 0);
    glPopMatrix();
  }
}
