// Soft noise particles rising from the tailers: one particle system per view (the palette's and
// the board's), and one source per tailer copying the palette tailer's settings.
#pragma once

#include <osg/Image>
#include <osgParticle/ModularEmitter>
#include <osgParticle/ParticleSystem>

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
// A source that emits into `system` at the place of whatever node holds it.
osgParticle::ModularEmitter* makeParticleSource(osgParticle::ParticleSystem* system,
                                                const ParticleSourceSettings& settings);
// A soft round blob of value noise, size × size, white with alpha falling off to the edge.
osg::Image* makeNoiseSprite(int size, unsigned seed);
