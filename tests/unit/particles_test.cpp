/*
 * Checks where the trail's particles appear, when they are renewed and how many random numbers a
 * renewal uses. The tests fill an engine through setCount and then look into particleList
 * directly, or compare the random sequence after a reseed.
 */
#include "particles.h"

#include <cmath>

#include "fixtures.h"
#include "global.h"

namespace {
class ParticlesTest : public GameTest {};
}  // namespace

TEST_F(ParticlesTest, NewParticlesLieOnTheirGridsAroundTheOrigin) {
  TParticleEngine engine;
  engine.origin = RVector3{-0.02f, 0, -0.5f};
  engine.setCount(200);
  for (const RParticle& p : engine.particleList) {
    EXPECT_GE(p.life, 0);
    EXPECT_LT(p.life, 200);
    // The x offsets are whole ninths, from -5/9 to 5/9, so multiplying by 9 must give an integer
    // up to float error.
    float kx = (p.mid.x - engine.origin.x) * 9;
    EXPECT_NEAR(kx, std::round(kx), 1e-4);
    EXPECT_LE(std::fabs(p.mid.x - engine.origin.x), 5.0f / 9 + 1e-6f);
    EXPECT_LE(p.mid.z, -0.5f);
    EXPECT_GT(p.mid.z, -0.7f);
    float tx = (p.tip.x - p.mid.x) * 10;
    EXPECT_NEAR(tx, std::round(tx), 1e-4);
    EXPECT_LE(std::fabs(p.tip.y - p.mid.y), 0.5f + 1e-6f);
    EXPECT_LE(p.tip.z, p.mid.z);
  }
}

TEST_F(ParticlesTest, LifeZeroSurvivesAStillFrameAndIsRenewedByTheNext) {
  TParticleEngine engine;
  engine.setCount(1);
  engine.particleList[0] = RParticle{{1, 1, 1}, {2, 2, 2}, 0};
  engine.update(0);
  EXPECT_FLOAT_EQ(engine.particleList[0].mid.x, 1) << "paused: the picture stands still";
  // A particle is renewed when its life falls below 0: a frame of 0 leaves it at 0, a frame of 1
  // takes it to -1.
  engine.update(1);
  EXPECT_NE(engine.particleList[0].mid.x, 1);
}

TEST_F(ParticlesTest, SetCountWithTheSameCountOnlyRenews) {
  TParticleEngine engine;
  engine.setCount(10);
  const RParticle* storage = engine.particleList.data();
  float before = engine.particleList[3].life;
  engine.setCount(10);
  EXPECT_EQ(engine.particleList.data(), storage);
  EXPECT_NE(engine.particleList[3].life, before);
  engine.setCount(4);
  EXPECT_EQ(engine.particleList.size(), 4u);
}

TEST_F(ParticlesTest, EachRenewalDrawsEightNumbers) {
  TParticleEngine engine;
  engine.setCount(1);
  seedRandom(11);
  engine.respawn(0);
  int32_t after = randomInt(1 << 30);
  seedRandom(11);
  // Replays the renewal's draws from the same seed. The range passed doesn't matter here, only the
  // number of calls, so an added or dropped draw in respawn shifts the sequence and the next
  // numbers differ.
  for (int i = 0; i < 8; ++i) randomInt(11);
  EXPECT_EQ(randomInt(1 << 30), after);
}
