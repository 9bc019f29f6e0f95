#pragma once
// An OpenGL context on an SDL window for the programs that draw with nobody watching: the tests, the
// screenshots, the benchmarks and the asset viewer. Header-only, so that each needs SDL and nothing more.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

struct GLWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// Starts SDL's video on its offscreen driver (Mesa) unless SDL_VIDEODRIVER names another, or on SDL's own
// choice where offscreen is false. On failure says why on stderr after the program's name.
inline bool startGLVideo(const char* program, bool offscreen = true) {
  if (offscreen && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  std::fprintf(stderr, "%s: no video: %s\n", program, SDL_GetError());
  return false;
}

// A width x height window (hidden unless flags say otherwise) with a current compatibility context, double
// buffered over a 24-bit depth buffer as the game's. An empty result (said on stderr) when there is none.
inline GLWindow openGLWindow(const char* program, int width, int height, Uint32 flags = SDL_WINDOW_HIDDEN) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  GLWindow result;
  result.window = SDL_CreateWindow(program, 0, 0, width, height, SDL_WINDOW_OPENGL | flags);
  result.context = result.window ? SDL_GL_CreateContext(result.window) : nullptr;
  if (result.context) return result;
  std::fprintf(stderr, "%s: no GL context: %s\n", program, SDL_GetError());
  if (result.window) SDL_DestroyWindow(result.window);
  return GLWindow{};
}

inline void closeGLWindow(GLWindow& gl) {
  if (gl.context) SDL_GL_DeleteContext(gl.context);
  if (gl.window) SDL_DestroyWindow(gl.window);
  gl = GLWindow{};
}
