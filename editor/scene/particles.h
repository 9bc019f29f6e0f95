// Soft noise particles rising from the tailers: one particle system per view (the palette's and
// the board's), and one source per tailer copying the palette tailer's settings.
#pragma once

#include <osg/Image>
#include <osg/observer_ptr>
#include <osgParticle/ParticleSystem>

#include "sceneobject.h"

// Settings of a particle source, in the owner's frame.
struct ParticleSourceSettings {
  osg::Vec3 initialPosition{0, 0.5f, 0};
  osg::Vec3 initialVelocity{0, 1, 0};
  float velocityDispersion = 0.1f;
  float positionDispersion = 0.1f;
  float particleInterval = 0.05f;  // seconds between particles
  float rotationDispersion = 1;
};

// A particle system with the look of the noise particle managers: size 0.4 growing to twice that
// over a life of 2 s, inner colour (0.773, 0.506, 0.506), fading out, added to what lies behind.
osgParticle::ParticleSystem* makeNoiseParticleSystem(osg::Image* noise);
// A source owned by a scene object: emits into its system at the owner's place, in world units,
// and stops for good once the owner is gone. Stepped by the form's cadencer, so particles move
// once per step however many views draw them.
class ParticleSource {
 public:
  // `head`: the share of an interval already gone at the start, so sources made together emit apart.
  ParticleSource(SceneObject* owner, osgParticle::ParticleSystem* system, const ParticleSourceSettings& settings,
                 double head = 0);
  bool alive() const { return owner_.valid(); }
  // The scene object it emits from, none once that is gone.
  const SceneObject* owner() const { return owner_.get(); }
  const ParticleSourceSettings& settings() const { return settings_; }
  // Emits for deltaTime seconds at `rate` times the settings' own pace.
  void step(double deltaTime, double rate = 1);

 private:
  osg::observer_ptr<SceneObject> owner_;
  osg::ref_ptr<osgParticle::ParticleSystem> system_;
  ParticleSourceSettings settings_;
  double carry_ = 0;  // time since the last particle
};

// Ages and moves every particle of a system by deltaTime seconds.
void stepParticles(osgParticle::ParticleSystem* system, double deltaTime);
// A soft round blob of value noise, size × size, white with alpha falling off to the edge.
osg::Image* makeNoiseSprite(int size, unsigned seed);
