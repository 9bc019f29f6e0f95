#include "particles.h"

#include <GL/gl.h>

#include "global.h"

void TParticleEngine::respawn(int32_t i) {
  RParticle& p = particleList[i];
  // Draw order matters: every module shares one random sequence.
  double r1 = randomReal();
  double r2 = randomReal();
  p.life = static_cast<float>(r1 * r2 * 200);
  int32_t k1 = randomInt(11);
  p.mid.x = static_cast<float>((k1 - 5) / 9.0 + origin.x);
  int32_t k2 = randomInt(11);
  p.mid.y = static_cast<float>((k2 - 5) / 9.0 + origin.y);
  p.mid.z = static_cast<float>(origin.z - randomReal() / 5);
  int32_t k3 = randomInt(11);
  p.tip.x = static_cast<float>((k3 - 5) / 10.0 + p.mid.x);
  int32_t k4 = randomInt(11);
  p.tip.y = static_cast<float>((k4 - 5) / 10.0 + p.mid.y);
  p.tip.z = static_cast<float>(p.mid.z - randomReal() / 5);
}

void TParticleEngine::resetAll() {
  for (size_t i = 0; i < particleList.size(); ++i) respawn(static_cast<int32_t>(i));
}

void TParticleEngine::setCount(int32_t n) {
  if (n < 0) n = 0;
  if (particleList.size() != static_cast<size_t>(n)) particleList.resize(n);
  resetAll();
}

void TParticleEngine::update(float dt) {
  for (size_t i = 0; i < particleList.size(); ++i) {
    particleList[i].life -= dt;
    if (particleList[i].life < 0) respawn(static_cast<int32_t>(i));
  }
}

namespace {
// One white texel: modulating by it leaves the line colours as they are, exactly, and the driver keeps the
// textured program the snake's segments use instead of switching programs twice per segment.
GLuint whiteTexture() {
  static GLuint name = 0;
  if (name == 0 || !glIsTexture(name)) {
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  }
  return name;
}
}  // namespace

void TParticleEngine::draw() {
  const bool textured = glIsEnabled(GL_TEXTURE_2D);
  if (textured) glBindTexture(GL_TEXTURE_2D, whiteTexture());
  setAdditiveBlend(true);
  glLineWidth(1);
  glBegin(GL_LINES);
  for (const RParticle& p : particleList) {
    glColor4f(1, 1, 1, 1);
    glVertex3f(0, 0, 0);
    glColor4f(0, 0.5f, 0.6f, 1);
    glVertex3f(p.mid.x, p.mid.y, p.mid.z);
    glVertex3f(p.mid.x, p.mid.y, p.mid.z);
    glColor4f(0, 0.1f, 0.3f, 1);
    glVertex3f(p.tip.x, p.tip.y, p.tip.z);
  }
  glEnd();
  // The caller binds its own texture before it draws textured again.
  if (!textured) glEnable(GL_TEXTURE_2D);
}
