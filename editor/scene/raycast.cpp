/*
 * Solves the ray for the height of the rectangle's plane, then checks that point against the half
 * sizes in x and z.
 */
#include "raycast.h"

#include <cmath>

std::optional<osg::Vec3> hitRectangle(const osg::Vec3& start, const osg::Vec3& direction, const osg::Vec3& centre,
                                      float halfX, float halfZ) {
  if (std::abs(direction.y()) < 1e-9f) return std::nullopt;
  const float t = (centre.y() - start.y()) / direction.y();
  // The negated test also turns away a t that is NaN.
  if (!(t >= 0)) return std::nullopt;
  osg::Vec3 hit = start + direction * t;
  hit.y() = centre.y();  // exactly on the plane, whatever the rounding of t
  if (std::abs(hit.x() - centre.x()) > halfX || std::abs(hit.z() - centre.z()) > halfZ) return std::nullopt;
  return hit;
}
