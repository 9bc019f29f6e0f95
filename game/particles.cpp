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

void TParticleEngine::draw() {
  glDisable(GL_TEXTURE_2D);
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
  glEnable(GL_TEXTURE_2D);
}
