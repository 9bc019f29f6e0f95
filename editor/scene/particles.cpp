/*
 * Paints a noise sprite, builds a particle system textured with it, and feeds and ages that
 * system. ParticleSource::step only emits: it copies the system's default template and sets place,
 * velocity and spin. Ageing and motion happen in stepParticles, so both must be called as time
 * passes. Sources sharing one system need just one stepParticles call per step, or their particles
 * would age twice.
 */
#include "particles.h"

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Texture2D>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Deterministic lattice noise in 0..1.
float lattice(int x, int y, unsigned seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates and overflow still hash the
  // same way each time.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Blends the four surrounding lattice values. The weight 3f² − 2f³ is flat at 0 and 1, so cells
// join without creases; f = 0.25 gives 0.156.
float smoothNoise(float x, float y, unsigned seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
  const float c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

}  // namespace

osg::Image* makeNoiseSprite(int size, unsigned seed) {
  auto* image = new osg::Image;
  image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Pixel centres map into -1..1: with size 4, x = 0 gives -0.75 and x = 3 gives 0.75.
      const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
      const float r = std::sqrt(u * u + v * v);
      // Zero from the unit circle outwards, so the corners of the square stay fully transparent.
      const float fall = std::max(0.0f, 1 - r);
      float n = 0, amplitude = 0.5f, frequency = 4;
      for (int octave = 0; octave < 3; ++octave, amplitude *= 0.5f, frequency *= 2)
        n += amplitude * smoothNoise(x * frequency / size, y * frequency / size, seed + octave);
      // The octaves add up to at most 0.875, so the factor can reach 1.375; the clamp keeps the
      // byte conversion below in range.
      const float a = std::clamp(fall * fall * (0.5f + n), 0.0f, 1.0f);
      unsigned char* p = image->data(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(a * 255);
    }
  }
  return image;
}

osgParticle::ParticleSystem* makeNoiseParticleSystem(osg::Image* noise) {
  auto* system = new osgParticle::ParticleSystem;
  system->setDefaultAttributes("", true, false);
  system->setFreezeOnCull(false);
  osg::StateSet* state = system->getOrCreateStateSet();
  auto* texture = new osg::Texture2D(noise);
  state->setTextureAttributeAndModes(0, texture, osg::StateAttribute::ON);
  state->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE));
  // Tested against depth but not written to it: solids hide particles, while particles do not cut
  // holes in one another.
  state->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0, 1, false));
  state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);

  osgParticle::Particle& particle = system->getDefaultParticleTemplate();
  particle.setShape(osgParticle::Particle::QUAD);
  particle.setLifeTime(2);
  particle.setSizeRange(osgParticle::rangef(0.4f, 0.8f));
  particle.setAlphaRange(osgParticle::rangef(0.55f, 0));
  const osg::Vec4 inner(0.773f, 0.506f, 0.506f, 1);
  particle.setColorRange(osgParticle::rangev4(inner, osg::Vec4(inner.x(), inner.y() * 0.8f, inner.z() * 1.2f, 0)));
  return system;
}

ParticleSource::ParticleSource(SceneObject* owner, osgParticle::ParticleSystem* system,
                               const ParticleSourceSettings& settings, double head)
    : owner_(owner), system_(system), settings_(settings), carry_(head * settings.particleInterval) {}

void ParticleSource::step(double deltaTime, double rate) {
  osg::ref_ptr<SceneObject> owner;
  // The lock keeps the owner alive for this call. An interval of zero would never use up carry_ in
  // the loop below.
  if (!owner_.lock(owner) || settings_.particleInterval <= 0) return;
  carry_ += deltaTime * rate;
  if (carry_ < settings_.particleInterval) return;
  const osg::Matrix toWorld = owner->worldMatrix();
  const osgParticle::rangef place(-settings_.positionDispersion, settings_.positionDispersion);
  const osgParticle::rangef spread(-settings_.velocityDispersion, settings_.velocityDispersion);
  const osgParticle::rangef spin(-settings_.rotationDispersion, settings_.rotationDispersion);
  // A long stall emits at most one life's worth, not a burst of everything missed.
  carry_ = std::min<double>(carry_, 2.0);
  // With an interval of 0.05 and 0.12 s carried, two particles leave and about 0.02 s waits for
  // the next step.
  for (; carry_ >= settings_.particleInterval; carry_ -= settings_.particleInterval) {
    osgParticle::Particle* particle = system_->createParticle(nullptr);
    // The time not yet spent stays in carry_.
    if (!particle) return;
    const osg::Vec3 local =
        settings_.initialPosition + osg::Vec3(place.get_random(), place.get_random(), place.get_random());
    particle->setPosition(local * toWorld);
    const osg::Vec3 velocity =
        settings_.initialVelocity + osg::Vec3(spread.get_random(), spread.get_random(), spread.get_random());
    // Only the 3x3 part applies: a velocity takes the owner's rotation and scale but not its
    // position.
    particle->setVelocity(osg::Matrix::transform3x3(velocity, toWorld));
    particle->setAngularVelocity(osg::Vec3(0, 0, spin.get_random()));
  }
}

void stepParticles(osgParticle::ParticleSystem* system, double deltaTime) {
  osgParticle::ParticleSystem::ScopedWriteLock lock(*system->getReadWriteMutex());
  osg::NodeVisitor visitor;
  system->update(deltaTime, visitor);
}
