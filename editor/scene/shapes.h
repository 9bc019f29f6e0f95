// Geometry of the editor's shapes, built once; every geometry takes its colour from its material's
// shared colour array and is drawn from client arrays so colour changes need no recompiling.
#pragma once

#include <osg/Geometry>

class SceneMaterial;

// Cube with edges of the given length, centred on the origin, texture 0..1 on every face.
osg::Geometry* makeCube(float size, SceneMaterial* material);
// Square frustum standing on y = 0: base side `base`, apex at `apexHeight`, cut at `cutHeight`;
// top and four sides, no bottom.
osg::Geometry* makeFrustum(float base, float apexHeight, float cutHeight, SceneMaterial* material);
// Arrow along +y: a body of `height` centred on the origin from `bottomRadius` to `topRadius`, a top
// head and a bottom head (cones), `slices` around.
struct ArrowSize {
  float height, bottomRadius, topRadius, topHeadHeight, topHeadRadius, bottomHeadHeight, bottomHeadRadius;
  int slices;
};
osg::Geometry* makeArrow(const ArrowSize& size, SceneMaterial* material);
// Plane facing up (y) in the x-z plane, `width` across x and `height` across z (the plane's up is
// −z), split into xTiles × zTiles texture repeats.
osg::Geometry* makePlane(float width, float height, int xTiles, int zTiles, SceneMaterial* material);
// A square of side 1 facing −y, for a billboard that turns it towards the eye.
osg::Geometry* makeSpriteQuad(SceneMaterial* material);
// The edges of a solid's flat faces as black-or-any-colour lines: the triangle edges where two faces
// meet or the solid ends, never the diagonals that split one face into triangles.
osg::Geometry* makeFaceEdges(const osg::Geometry* solid, const osg::Vec4& colour);
