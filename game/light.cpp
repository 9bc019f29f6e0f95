#include "light.h"

#include <GL/gl.h>

namespace {
// The light records handed to GL, one per light number 0..7; setupLight fills the one it configures.
struct RLightRecord {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float spotDirection[3];
};
RLightRecord lights[8];
const float globalAmbient[4] = {0, 0, 0, 0};
}  // namespace

void setupLight(uint32_t number) {
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
  glEnable(GL_LIGHTING);
  // Numbers past 7 name no GL light; nothing more is done for them.
  if (number > 7) return;
  GLenum light = GL_LIGHT0 + number;
  RLightRecord& record = lights[number];
  for (int c = 0; c < 3; ++c) {
    record.diffuse[c] = 1;
    record.ambient[c] = 1;
    record.specular[c] = 1;
    record.spotDirection[c] = 1;
  }
  glLightfv(light, GL_DIFFUSE, record.diffuse);
  glLightfv(light, GL_AMBIENT, record.ambient);
  glLightfv(light, GL_SPECULAR, record.specular);
  glLightfv(light, GL_SPOT_DIRECTION, record.spotDirection);
  glLightf(light, GL_SPOT_EXPONENT, 0);
  glLightf(light, GL_CONSTANT_ATTENUATION, 1);
  glLightf(light, GL_LINEAR_ATTENUATION, 1);
  glLightf(light, GL_QUADRATIC_ATTENUATION, 1);
}
