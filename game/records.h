#pragma once
// records: the plain records shared by every module.

// Four 32-bit floats; a colour (r, g, b, a) or, where a caller says so, any quadruple.
struct RColor4 {
  float r = 0, g = 0, b = 0, a = 0;
};
