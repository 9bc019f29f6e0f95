#pragma once
// background: fifty drifting cubes below the field.

#include "records.h"

struct RBackgroundCube {
  float x = 0, y = 0, z = 0;
  float angleX = 0, angleY = 0, angleZ = 0;
  float speedX = 0, speedY = 0;
  RColor4 colour;
  float size = 0;
  bool bornThisFrame = false;  // reborn by the frame's renewal; drawn from the next frame on
};

extern RBackgroundCube backgroundCubes[51];  // numbered 1..50; element 0 unused

void initBackground();
void respawnCube(int n);
void updateBackground(float dt);
// Draws the cubes near the head but those reborn this frame; draws no random numbers.
void drawBackground();
// True when cube n lies outside the window around the head.
bool cubeOutOfView(int n);
// The last step of a play frame: every cube outside the window is reborn at the head (bornThisFrame set).
void renewStrayCubes();
