// Where a ray from the camera meets the board: a rectangle in a horizontal plane.
#pragma once

#include <osg/Vec3>

#include <optional>

// The point where a ray (start, direction) meets the up-facing rectangle of 2 x halfX across x and 2 x halfZ
// across z around centre, edges included; none when it runs parallel, points away or passes beside it.
std::optional<osg::Vec3> hitRectangle(const osg::Vec3& start, const osg::Vec3& direction, const osg::Vec3& centre,
                                      float halfX, float halfZ);
