/*
 * Builds shapes by appending corners to parallel vertex, normal and texture arrays, which finish
 * wraps into one geometry. Solids are made of addQuad, addBand and addCap pieces as separate
 * triangles, with corners repeated so that each face keeps its flat normal; the plane and the
 * sprite are single GL quads. makeFaceEdges works backwards from a finished solid, matching
 * corners by position because the triangles share no indices.
 */
#include "shapes.h"

#include "materials.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The three arrays must be complete and of equal length: the draw count is taken from the vertices
// here, so points appended later would not be drawn. The geometry holds references to the arrays,
// which callers create and then leave to it.
osg::Geometry* finish(osg::Vec3Array* vertices, osg::Vec3Array* normals, osg::Vec2Array* texCoords,
                      SceneMaterial* material, GLenum mode) {
  auto* geometry = new osg::Geometry;
  geometry->setUseDisplayList(false);
  geometry->setUseVertexBufferObjects(false);
  geometry->setVertexArray(vertices);
  geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  geometry->setTexCoordArray(0, texCoords);
  geometry->setColorArray(material->colours(), osg::Array::BIND_OVERALL);
  geometry->addPrimitiveSet(new osg::DrawArrays(mode, 0, static_cast<GLsizei>(vertices->size())));
  return geometry;
}

// Appends one flat quad (corners counter-clockwise seen from outside) with texture 0..1.
void addQuad(osg::Vec3Array* v, osg::Vec3Array* n, osg::Vec2Array* t, const osg::Vec3 (&c)[4]) {
  // Diagonals give the normal even when two corners meet (a cone's tip).
  osg::Vec3 normal = (c[2] - c[0]) ^ (c[3] - c[1]);
  normal.normalize();
  const osg::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // When two neighbouring corners coincide, as at a cone's tip, one of these two triangles has no
  // area; makeFaceEdges skips it.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    v->push_back(c[i]);
    n->push_back(normal);
    t->push_back(uv[i]);
  }
}

// Ring point at angle index i of `slices`, starting on the diagonal so a 4-slice body is a square.
osg::Vec3 ring(int i, int slices, float radius, float y) {
  // With 4 slices the first point lies at 45 degrees, so radius 1.414 puts it at x = 1, z = -1.
  // The minus on z makes rising i run counter-clockwise seen from above, which the winding in
  // addBand and addCap relies on.
  const double angle = 2 * M_PI * (i + 0.5) / slices;
  return {static_cast<float>(radius * std::cos(angle)), y, static_cast<float>(-radius * std::sin(angle))};
}

// Side band between two rings, faces outward.
void addBand(osg::Vec3Array* v, osg::Vec3Array* n, osg::Vec2Array* t, int slices, float r0, float y0, float r1,
             float y1) {
  for (int i = 0; i < slices; ++i) {
    // The faces turn outward only if y0 lies below y1, so callers pass the lower ring first, even
    // for a cone pointing down.
    const osg::Vec3 c[4] = {ring(i, slices, r0, y0), ring(i + 1, slices, r0, y0), ring(i + 1, slices, r1, y1),
                            ring(i, slices, r1, y1)};
    addQuad(v, n, t, c);
  }
}

// Flat cap of a ring, facing up or down.
void addCap(osg::Vec3Array* v, osg::Vec3Array* n, osg::Vec2Array* t, int slices, float r, float y, bool up) {
  const osg::Vec3 centre(0, y, 0);
  for (int i = 0; i < slices; ++i) {
    osg::Vec3 a = ring(i, slices, r, y), b = ring(i + 1, slices, r, y);
    // Swapping the rim points reverses the winding, so a downward cap is counter-clockwise seen
    // from below.
    if (!up) std::swap(a, b);
    for (const osg::Vec3& p : {centre, a, b}) {
      v->push_back(p);
      n->push_back(osg::Vec3(0, up ? 1.0f : -1.0f, 0));
      // Maps the rim onto a circle of radius 0.5 around the texture's middle; r must be above zero
      // because it divides.
      t->push_back(osg::Vec2(0.5f + p.x() / (2 * r), 0.5f - p.z() / (2 * r)));
    }
  }
}

}  // namespace

osg::Geometry* makeCube(float size, SceneMaterial* material) {
  const float h = size / 2;
  auto* v = new osg::Vec3Array;
  auto* n = new osg::Vec3Array;
  auto* t = new osg::Vec2Array;
  const osg::Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  // Each row runs counter-clockwise seen from outside and starts at the corner that gets texture
  // (0, 0), so reordering a row turns its picture or flips its normal.
  const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
  for (const auto& f : faces) {
    const osg::Vec3 c[4] = {p[f[0]], p[f[1]], p[f[2]], p[f[3]]};
    addQuad(v, n, t, c);
  }
  return finish(v, n, t, material, GL_TRIANGLES);
}

osg::Geometry* makeFrustum(float base, float apexHeight, float cutHeight, SceneMaterial* material) {
  auto* v = new osg::Vec3Array;
  auto* n = new osg::Vec3Array;
  auto* t = new osg::Vec2Array;
  // Half the diagonal of the base, since ring measures to the corners: a base of 2 gives radius
  // 1.414 and sides at ±1.
  const float bottomRadius = base / std::sqrt(2.0f);
  // Similar triangles: an apex at 4 cut at 1 leaves three quarters of the bottom radius. The cut
  // must stay below the apex, or the cap's radius is no longer positive.
  const float topRadius = bottomRadius * (1 - cutHeight / apexHeight);
  addBand(v, n, t, 4, bottomRadius, 0, topRadius, cutHeight);
  addCap(v, n, t, 4, topRadius, cutHeight, true);
  return finish(v, n, t, material, GL_TRIANGLES);
}

osg::Geometry* makeArrow(const ArrowSize& s, SceneMaterial* material) {
  auto* v = new osg::Vec3Array;
  auto* n = new osg::Vec3Array;
  auto* t = new osg::Vec2Array;
  const float top = s.height / 2, bottom = -s.height / 2;
  // The body gets no caps of its own; the flat sides of the two heads cover its ends when they are
  // at least as wide.
  addBand(v, n, t, s.slices, s.bottomRadius, bottom, s.topRadius, top);
  // Top head: a cone from its base ring up to the tip, with its underside closed.
  addBand(v, n, t, s.slices, s.topHeadRadius, top, 0.0f, top + s.topHeadHeight);
  addCap(v, n, t, s.slices, s.topHeadRadius, top, false);
  // Bottom head: a cone pointing down, closed on top.
  addBand(v, n, t, s.slices, 0.0f, bottom - s.bottomHeadHeight, s.bottomHeadRadius, bottom);
  addCap(v, n, t, s.slices, s.bottomHeadRadius, bottom, true);
  return finish(v, n, t, material, GL_TRIANGLES);
}

osg::Geometry* makePlane(float width, float height, int xTiles, int zTiles, SceneMaterial* material) {
  auto* v = new osg::Vec3Array;
  auto* n = new osg::Vec3Array;
  auto* t = new osg::Vec2Array;
  const float w = width / 2, h = height / 2;
  const osg::Vec3 c[4] = {{-w, 0, h}, {w, 0, h}, {w, 0, -h}, {-w, 0, -h}};
  // Coordinates above 1 repeat the picture only where the texture's wrap mode is repeat.
  const osg::Vec2 uv[4] = {{0, 0}, {float(xTiles), 0}, {float(xTiles), float(zTiles)}, {0, float(zTiles)}};
  for (int i : {0, 1, 2, 3}) {
    v->push_back(c[i]);
    n->push_back(osg::Vec3(0, 1, 0));
    t->push_back(uv[i]);
  }
  return finish(v, n, t, material, GL_QUADS);
}

osg::Geometry* makeSpriteQuad(SceneMaterial* material) {
  auto* v = new osg::Vec3Array;
  auto* n = new osg::Vec3Array;
  auto* t = new osg::Vec2Array;
  // Counter-clockwise seen from below, matching the normal along −y.
  const osg::Vec3 c[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  const osg::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i : {0, 1, 2, 3}) {
    v->push_back(c[i]);
    n->push_back(osg::Vec3(0, -1, 0));
    t->push_back(uv[i]);
  }
  return finish(v, n, t, material, GL_QUADS);
}

// Collects each distinct edge with the normals of its triangles, then keeps the real ones. A
// cube's 12 triangles give 18 edges, of which the 6 diagonals drop out and 12 remain. Vertices of
// another array type, or primitives other than GL_TRIANGLES arrays such as makePlane's quads, add
// no lines.
osg::Geometry* makeFaceEdges(const osg::Geometry* solid, const osg::Vec4& colour) {
  const auto* vertices = dynamic_cast<const osg::Vec3Array*>(solid->getVertexArray());
  auto* lines = new osg::Vec3Array;
  if (vertices) {
    // Each triangle edge with the normals of the triangles that share it; an edge between two triangles
    // of one flat face (a quad's diagonal) is no edge of the shape.
    struct Edge {
      osg::Vec3 a, b;
      std::vector<osg::Vec3> normals;
    };
    std::vector<Edge> edges;
    // Matches within 0.00001 units, as ring's last point can differ from its first by rounding.
    const auto same = [](const osg::Vec3& p, const osg::Vec3& q) { return (p - q).length2() < 1e-10f; };
    for (unsigned p = 0; p < solid->getNumPrimitiveSets(); ++p) {
      const auto* triangles = dynamic_cast<const osg::DrawArrays*>(solid->getPrimitiveSet(p));
      if (!triangles || triangles->getMode() != GL_TRIANGLES) continue;
      const unsigned first = static_cast<unsigned>(triangles->getFirst());
      for (unsigned i = first; i + 2 < first + static_cast<unsigned>(triangles->getCount()); i += 3) {
        const osg::Vec3 corner[3] = {(*vertices)[i], (*vertices)[i + 1], (*vertices)[i + 2]};
        osg::Vec3 normal = (corner[1] - corner[0]) ^ (corner[2] - corner[0]);
        if (normal.normalize() == 0) continue;  // a degenerate triangle has no face
        for (int k = 0; k < 3; ++k) {
          const osg::Vec3 &a = corner[k], &b = corner[(k + 1) % 3];
          auto found = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) {
            // Neighbouring triangles run along their shared edge in opposite directions, so both
            // orders count as the same edge.
            return (same(e.a, a) && same(e.b, b)) || (same(e.a, b) && same(e.b, a));
          });
          if (found == edges.end()) edges.push_back({a, b, {normal}});
          else found->normals.push_back(normal);
        }
      }
    }
    for (const Edge& e : edges) {
      // A dot product above 0.9999 means normals within about 0.8 degrees. An edge with a single
      // normal, such as the frustum's open bottom, is kept.
      const bool inFace = e.normals.size() == 2 && e.normals[0] * e.normals[1] > 0.9999f;
      if (inFace) continue;
      lines->push_back(e.a);
      lines->push_back(e.b);
    }
  }
  auto* geometry = new osg::Geometry;
  geometry->setUseDisplayList(false);
  geometry->setUseVertexBufferObjects(false);
  geometry->setVertexArray(lines);
  // An array of its own, so recolouring the solid's material leaves the lines alone.
  auto* colours = new osg::Vec4Array(1);
  (*colours)[0] = colour;
  geometry->setColorArray(colours, osg::Array::BIND_OVERALL);
  geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines->size())));
  return geometry;
}
