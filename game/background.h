#pragma once
// background: fifty drifting cubes below the field.

#include "records.h"

struct RBackgroundCube {
  float x = 0, y = 0, z = 0;
  float angleX = 0, angleY = 0, angleZ = 0;
  float speedX = 0, speedY = 0;
  RColor4 colour;
  float size = 0;
};

extern RBackgroundCube backgroundCubes[51];  // numbered 1..50; element 0 unused

void initBackground();
void respawnCube(int n);
void updateBackground(float dt);
// Draws the cubes near the head and gives the others a new birth at the head.
void drawBackground();
// True when cube n lies outside the window around the head.
bool cubeOutOfView(int n);
// The random half of drawBackground: every cube outside the window is reborn at the head (reborn[n] set).
// Headless runs call it where the frame would draw, so the random sequence stays the game's own.
void renewStrayCubes(bool reborn[51] = nullptr);
