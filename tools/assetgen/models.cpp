// The ten game models as VFM text. Every triangle is written counter-clockwise seen from outside, with
// per-vertex normals pointing outwards; the shapes are about one unit across, centred on the origin.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assetgen.h"

namespace {

// Builds ten small solids in memory and writes each as a text model. A builder creates a Mesh with
// a texture mapping, adds shapes through helpers such as loft, prism and bevelBox, and calls write
// last, since write puts out only what has been gathered by then. Every triangle ends up in
// Mesh::tri, which settles the winding, drops slivers and merges equal corners, so the helpers
// need only supply a rough outward direction. No mesh is shared between models, and shapes within
// one model may simply overlap instead of being stitched together.
constexpr double pi = 3.14159265358979323846;

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
// A vector too short to have a direction becomes zero instead of dividing by almost nothing; the
// cap code in loft relies on this to recognise a ring that is a single point.
V3 normalize(V3 a) {
  double l = length(a);
  return l > 1e-12 ? a * (1 / l) : V3{0, 0, 0};
}

// A rigid placement: origin and three orthonormal axes (rotations only, so normals map like directions).
struct Frame {
  V3 o{0, 0, 0}, ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
  V3 point(V3 p) const { return o + ex * p.x + ey * p.y + ez * p.z; }
  V3 dir(V3 d) const { return ex * d.x + ey * d.y + ez * d.z; }
};
// Turns counter-clockwise seen from +z: at 90 degrees the x axis lands on y.
Frame rotZ(double degrees, V3 origin = {0, 0, 0}) {
  double a = degrees * pi / 180, c = std::cos(a), s = std::sin(a);
  return {origin, {c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}
// At 90 degrees z lands on x and x on -z. The axes stay right-handed, so a placed shape is turned
// and not mirrored.
Frame rotY(double degrees) {
  double a = degrees * pi / 180, c = std::cos(a), s = std::sin(a);
  return {{0, 0, 0}, {c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}
using P2 = std::pair<double, double>;

// Triangulates a simple polygon by ear clipping; returns index triples counter-clockwise.
std::vector<std::array<int, 3>> earClip(std::vector<P2> poly) {
  // Clipping works on a list of indices, so the triples refer to positions in the caller's polygon
  // even after the order is reversed. At least three points are required, because the last triple
  // is read without a check.
  std::vector<int> idx(poly.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P2& a = poly[i];
    const P2& b = poly[(i + 1) % poly.size()];
    // Sums to twice the signed area, which is negative for a clockwise outline.
    area += a.first * b.second - b.first * a.second;
  }
  if (area < 0) std::reverse(idx.begin(), idx.end());
  auto crossAt = [&](int a, int b, int c) {
    // Positive when a, b, c turn left; twice the signed area of that triangle.
    return (poly[b].first - poly[a].first) * (poly[c].second - poly[a].second) -
           (poly[b].second - poly[a].second) * (poly[c].first - poly[a].first);
  };
  std::vector<std::array<int, 3>> tris;
  while (idx.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      // A reflex or straight corner cannot be an ear.
      if (crossAt(a, b, c) <= 1e-12) continue;
      bool inside = false;
      for (int p : idx) {
        if (p == a || p == b || p == c) continue;
        // Points on the border count as inside, so an ear that touches another corner has to wait
        // until that corner is gone.
        if (crossAt(a, b, p) >= 0 && crossAt(b, c, p) >= 0 && crossAt(c, a, p) >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      tris.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    // A whole pass without an ear would repeat forever, for example on a self-crossing outline or
    // one with all points in line.
    if (!clipped) {
      std::fprintf(stderr, "imagegen: polygon cannot be triangulated\n");
      std::exit(1);
    }
  }
  tris.push_back({idx[0], idx[1], idx[2]});
  return tris;
}

// Gathers indexed triangles. Position and normal form one vertex under a shared index, while
// texture coordinates have an index of their own, so a corner can share one without the other.
class Mesh {
 public:
  explicit Mesh(std::function<P2(V3, V3)> uvOf) : uvOf_(std::move(uvOf)) {}

  // One triangle with the normals of its corners; flipped if its winding disagrees with `outward`.
  void tri(V3 a, V3 b, V3 c, V3 na, V3 nb, V3 nc, V3 outward) {
    // The length of g is twice the triangle's area, and its direction is the side from which the
    // corners run counter-clockwise.
    V3 g = cross(b - a, c - a);
    if (length(g) < 1e-10) return;  // degenerate, e.g. at a pole
    // Swapping two corners reverses the winding; their normals must move with them. Texture
    // coordinates are worked out afterwards and so follow by themselves.
    if (dot(g, outward) < 0) {
      std::swap(b, c);
      std::swap(nb, nc);
    }
    // The elements of a braced list are evaluated left to right, so new indices are given out in
    // the same order on each run.
    faces_.push_back(
        {vertex(a, na), vertex(b, nb), vertex(c, nc), tex(uvOf_(a, na)), tex(uvOf_(b, nb)), tex(uvOf_(c, nc))});
  }
  // The normal comes from the corners themselves and is turned to the outward side. A degenerate
  // triangle gets a zero normal here but is dropped in tri.
  void flatTri(V3 a, V3 b, V3 c, V3 outward) {
    V3 n = normalize(cross(b - a, c - a));
    if (dot(n, outward) < 0) n = n * -1;
    tri(a, b, c, n, n, n, outward);
  }
  // A convex planar polygon given in any order, facing `normal`.
  void flatPolygon(std::vector<V3> pts, V3 normal) {
    V3 centre{0, 0, 0};
    for (V3 p : pts) centre = centre + p;
    centre = centre * (1.0 / pts.size());
    // e1 and e2 span the polygon's plane. Sorting by angle about the centre puts the corners in
    // counter-clockwise order around the normal, which the fan below needs; an unsorted square
    // would give overlapping triangles.
    V3 e1 = normalize(pts[0] - centre), e2 = cross(normal, e1);
    std::sort(pts.begin(), pts.end(), [&](V3 a, V3 b) {
      return std::atan2(dot(a - centre, e2), dot(a - centre, e1)) <
             std::atan2(dot(b - centre, e2), dot(b - centre, e1));
    });
    for (size_t i = 1; i + 1 < pts.size(); ++i) tri(pts[0], pts[i], pts[i + 1], normal, normal, normal, normal);
  }

  void write(const std::string& path, const std::string& title) const {
    // Each table may hold at most 1001 entries. A larger model ends the generator before its file
    // is touched.
    if (positions_.size() > 1001 || uvs_.size() > 1001 || faces_.size() > 1001) {
      std::fprintf(stderr, "imagegen: %s too large (%zu vertices, %zu faces)\n", path.c_str(), positions_.size(),
                   faces_.size());
      std::exit(1);
    }
    std::string out = title + "\r\nvorlix model\r\n";
    char line[160];
    // The counts are in the order vertices, texture coordinates, faces. Normals have no count of
    // their own because there is one for each vertex.
    std::snprintf(line, sizeof line, "1 %zu %zu %zu\r\nV\r\n", positions_.size(), uvs_.size(), faces_.size());
    out += line;
    // At five decimals a tiny negative value would print as -0.00000, so anything that rounds to
    // nothing becomes plain zero.
    auto number = [](double v) { return std::fabs(v) < 5e-6 ? 0.0 : v; };
    for (const V3& p : positions_) {
      std::snprintf(line, sizeof line, "%.5f %.5f %.5f\r\n", number(p.x), number(p.y), number(p.z));
      out += line;
    }
    out += "VN\r\n";
    for (const V3& n : normals_) {
      std::snprintf(line, sizeof line, "%.5f %.5f %.5f\r\n", number(n.x), number(n.y), number(n.z));
      out += line;
    }
    out += "T\r\n";
    for (const P2& t : uvs_) {
      std::snprintf(line, sizeof line, "%.5f %.5f\r\n", number(t.first), number(t.second));
      out += line;
    }
    out += "F\r\n";
    for (const auto& f : faces_) {
      // Three vertex indices, then the three texture indices in the same corner order, all counted
      // from 0.
      std::snprintf(line, sizeof line, "%d %d %d %d %d %d\r\n", f[0], f[1], f[2], f[3], f[4], f[5]);
      out += line;
    }
    writeFileOrDie(path, std::vector<uint8_t>(out.begin(), out.end()));
  }

 private:
  // Rounds to the five decimals that are printed, so 0.123456 becomes 12346. Comparing these
  // integers merges points that differ only by rounding noise.
  static long q(double v) { return std::lround(v * 1e5); }
  // The normal is part of the key: corners at one place merge only if they also face the same way,
  // which keeps hard edges hard. Normalizing first lets callers pass directions of any length.
  int vertex(V3 p, V3 n) {
    n = normalize(n);
    std::array<long, 6> key{q(p.x), q(p.y), q(p.z), q(n.x), q(n.y), q(n.z)};
    // The size before the insertion is the index the new vertex will get; for a known key nothing
    // is inserted and the old index comes back.
    auto [it, added] = vertexIndex_.try_emplace(key, static_cast<int>(positions_.size()));
    if (added) {
      positions_.push_back(p);
      normals_.push_back(n);
    }
    return it->second;
  }
  int tex(P2 t) {
    std::pair<long, long> key{q(t.first), q(t.second)};
    auto [it, added] = texIndex_.try_emplace(key, static_cast<int>(uvs_.size()));
    if (added) uvs_.push_back(t);
    return it->second;
  }

  std::function<P2(V3, V3)> uvOf_;
  // Parallel arrays: they must grow together, as in vertex, because one index reads both.
  std::vector<V3> positions_, normals_;
  std::vector<P2> uvs_;
  std::vector<std::array<int, 6>> faces_;
  std::map<std::array<long, 6>, int> vertexIndex_;
  std::map<std::pair<long, long>, int> texIndex_;
};

// Texture coordinates: seen from above (x, y), stretched over a box of the given size.
std::function<P2(V3, V3)> topDown(double x0, double y0, double w, double h) {
  // Height and normal are ignored, so top and underside show the same picture. For the head, x
  // from -0.62 to 0.5 becomes 0 to 1.
  return [=](V3 p, V3) { return P2{(p.x - x0) / w, (p.y - y0) / h}; };
}
// Each point takes the picture of the box side its normal faces most.
std::function<P2(V3, V3)> boxMap(double size) {
  return [=](V3 p, V3 n) {
    double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties go to z first, then x, so the slanted corner of a box with normal (1,1,1) is painted
    // like its z side.
    if (az >= ax && az >= ay) return P2{p.x / size + 0.5, p.y / size + 0.5};
    if (ax >= ay) return P2{p.y / size + 0.5, p.z / size + 0.5};
    return P2{p.x / size + 0.5, p.z / size + 0.5};
  };
}

// smooth blends normals around and along the skin, aroundOnly leaves a crease at each ring, and
// flat gives each triangle its own normal.
enum class Shading { smooth, aroundOnly, flat };

// A skin through closed rings of equal point count, the rings following each other along an axis.
void loft(Mesh& m, const std::vector<std::vector<V3>>& rings, Shading shading, bool capFirst, bool capLast) {
  // Needs at least two rings with the same number of points; K - 1 is unsigned and the point loops
  // use the first ring's count throughout.
  const size_t K = rings.size(), N = rings[0].size();
  auto centroid = [&](size_t k) {
    V3 c{0, 0, 0};
    for (V3 p : rings[k]) c = c + p;
    return c * (1.0 / N);
  };
  // Quad normals from the diagonals, which stay valid where a ring shrinks to a point.
  std::vector<std::vector<V3>> qn(K - 1, std::vector<V3>(N));
  for (size_t k = 0; k + 1 < K; ++k) {
    V3 axisPoint = (centroid(k) + centroid(k + 1)) * 0.5;
    for (size_t i = 0; i < N; ++i) {
      size_t j = (i + 1) % N;
      V3 n = normalize(cross(rings[k + 1][j] - rings[k][i], rings[k + 1][i] - rings[k][j]));
      V3 mid = (rings[k][i] + rings[k][j] + rings[k + 1][i] + rings[k + 1][j]) * 0.25;
      // The normal is turned away from the middle of the band. This holds for outlines whose walls
      // all face away from their centroid; on a more folded one some walls would be turned
      // inwards.
      if (dot(n, mid - axisPoint) < 0) n = n * -1;
      qn[k][i] = n;
    }
  }
  auto vertexNormal = [&](size_t k, size_t i, size_t band) {
    size_t prev = (i + N - 1) % N;
    // Only the two quads of the same band are averaged, so neighbouring bands keep different
    // normals on the ring they share.
    if (shading == Shading::aroundOnly) return normalize(qn[band][prev] + qn[band][i]);
    V3 n{0, 0, 0};
    // For the first ring k - 1 wraps to the largest size_t, and for the last ring k equals K - 1;
    // the test below drops both. With four rings, ring 3 uses band 2 alone.
    for (size_t b : {k - 1, k})
      if (b < K - 1) n = n + qn[b][prev] + qn[b][i];
    return normalize(n);
  };
  for (size_t k = 0; k + 1 < K; ++k)
    for (size_t i = 0; i < N; ++i) {
      size_t j = (i + 1) % N;
      V3 a = rings[k][i], b = rings[k][j], c = rings[k + 1][j], d = rings[k + 1][i];
      if (shading == Shading::flat) {
        m.flatTri(a, b, c, qn[k][i]);
        m.flatTri(a, c, d, qn[k][i]);
        continue;
      }
      V3 na = vertexNormal(k, i, k), nb = vertexNormal(k, j, k), nc = vertexNormal(k + 1, j, k),
         nd = vertexNormal(k + 1, i, k);
      // Where one of the rings is a single point, one of these two triangles has no area and tri
      // drops it, leaving a proper fan.
      m.tri(a, b, c, na, nb, nc, qn[k][i]);
      m.tri(a, c, d, na, nc, nd, qn[k][i]);
    }
  auto cap = [&](size_t k, size_t neighbour) {
    V3 c = centroid(k);
    // Outward is away from the neighbouring ring, so the same code closes either end.
    V3 outward = normalize(c - centroid(neighbour));
    V3 e1 = normalize(rings[k][0] - c);
    // A ring shrunk to a point is closed already.
    if (length(e1) < 1e-9) return;
    // e1, e2 and outward are right-handed, so counter-clockwise in the flattened ring is also
    // counter-clockwise seen from outside.
    V3 e2 = cross(outward, e1);
    std::vector<P2> flat;
    for (V3 p : rings[k]) flat.push_back({dot(p - c, e1), dot(p - c, e2)});
    for (const auto& t : earClip(flat))
      m.tri(rings[k][t[0]], rings[k][t[1]], rings[k][t[2]], outward, outward, outward, outward);
  };
  if (capFirst) cap(0, 1);
  if (capLast) cap(K - 1, K - 2);
}

// A 2D outline (x, y) pushed out between z0 and z1, placed by a frame.
void prism(Mesh& m, const std::vector<P2>& outline, double z0, double z1, const Frame& f) {
  // The outline may run in either direction, since both the wall normals and earClip measure it.
  // It may be concave, but must not cross itself.
  std::vector<std::vector<V3>> rings(2);
  for (const P2& p : outline) {
    rings[0].push_back(f.point({p.first, p.second, z0}));
    rings[1].push_back(f.point({p.first, p.second, z1}));
  }
  // Side walls face away from the outline; their normal is the edge's outward perpendicular.
  double area = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const P2& a = outline[i];
    const P2& b = outline[(i + 1) % outline.size()];
    area += a.first * b.second - b.first * a.second;
  }
  double sign = area > 0 ? 1 : -1;
  for (size_t i = 0; i < outline.size(); ++i) {
    size_t j = (i + 1) % outline.size();
    double dx = outline[j].first - outline[i].first, dy = outline[j].second - outline[i].second;
    // On a counter-clockwise outline the outside lies to the right of each edge: a bottom edge
    // with dx = 1, dy = 0 gives (0, -1), pointing down. The sign turns this round for a clockwise
    // outline.
    V3 n = f.dir(normalize(V3{dy * sign, -dx * sign, 0}));
    m.tri(rings[0][i], rings[0][j], rings[1][j], n, n, n, n);
    m.tri(rings[0][i], rings[1][j], rings[1][i], n, n, n, n);
  }
  for (int side = 0; side < 2; ++side) {
    V3 n = f.dir({0, 0, side ? 1.0 : -1.0});
    // The triples are counter-clockwise seen from +z; on the lower side tri swaps them to match
    // the downward normal.
    for (const auto& t : earClip(outline)) m.tri(rings[side][t[0]], rings[side][t[1]], rings[side][t[2]], n, n, n, n);
  }
}

// The first point is not repeated at the end; users close the loop by wrapping the index.
std::vector<P2> circle(double r, int n, double phase = 0, P2 centre = {0, 0}) {
  std::vector<P2> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * pi * i / n + phase;
    pts.push_back({centre.first + r * std::cos(a), centre.second + r * std::sin(a)});
  }
  return pts;
}

// A ring of radius r about the y axis at height y (x-z plane).
std::vector<V3> ringY(double r, double y, int n, double phase = 0) {
  std::vector<V3> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * pi * i / n + phase;
    pts.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  return pts;
}

// A box with chamfered edges and corners, half-size h, chamfer b.
void bevelBox(Mesh& m, double h, double b, V3 centre = {0, 0, 0}) {
  // One box corner yields three points, one for each face meeting there: the coordinate on that
  // axis reaches h, the others stop at h - b. With h = 0.5 and b = 0.07, corner (1,1,1) on axis 0
  // is (0.5, 0.43, 0.43).
  auto point = [&](int sx, int sy, int sz, int axis) {
    double s[3] = {static_cast<double>(sx), static_cast<double>(sy), static_cast<double>(sz)};
    double c[3];
    for (int a = 0; a < 3; ++a) c[a] = s[a] * (a == axis ? h : h - b);
    return centre + V3{c[0], c[1], c[2]};
  };
  const int signs[2] = {-1, 1};
  for (int axis = 0; axis < 3; ++axis)
    for (int s : signs) {
      // The four corners come out row by row, not around the square; flatPolygon sorts them.
      std::vector<V3> pts;
      for (int u : signs)
        for (int v : signs) {
          int sv[3];
          sv[axis] = s;
          sv[(axis + 1) % 3] = u;
          sv[(axis + 2) % 3] = v;
          pts.push_back(point(sv[0], sv[1], sv[2], axis));
        }
      V3 n{0, 0, 0};
      (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = s;
      m.flatPolygon(pts, n);
    }
  for (int a = 0; a < 3; ++a)
    for (int b2 = a + 1; b2 < 3; ++b2)
      for (int sa : signs)
        for (int sb : signs) {
          // The axis numbers add up to 3, so this is the one along which the edge runs.
          int c = 3 - a - b2;
          std::vector<V3> pts;
          for (int sc : signs) {
            int sv[3];
            sv[a] = sa;
            sv[b2] = sb;
            sv[c] = sc;
            // The strip joins the two faces that meet at this edge, so each end gives one point on
            // each face.
            pts.push_back(point(sv[0], sv[1], sv[2], a));
            pts.push_back(point(sv[0], sv[1], sv[2], b2));
          }
          double nv[3] = {0, 0, 0};
          nv[a] = sa;
          nv[b2] = sb;
          m.flatPolygon(pts, normalize({nv[0], nv[1], nv[2]}));
        }
  for (int sx : signs)
    for (int sy : signs)
      for (int sz : signs)
        m.flatPolygon({point(sx, sy, sz, 0), point(sx, sy, sz, 1), point(sx, sy, sz, 2)},
                      normalize({static_cast<double>(sx), static_cast<double>(sy), static_cast<double>(sz)}));
}

// Rings along x for the head and body: each an ellipse across y and z, flatter underneath.
std::vector<std::vector<V3>> ellipseRings(const std::vector<std::array<double, 4>>& profile, int n) {
  std::vector<std::vector<V3>> rings;
  // Each entry holds the position along x, the half-width in y, the half-height in z and the
  // height of the centre. Zero half-sizes make a ring of equal points, which closes the tip
  // without a cap.
  for (const auto& [x, ry, rz, zc] : profile) {
    std::vector<V3> ring;
    for (int i = 0; i < n; ++i) {
      double a = 2 * pi * i / n, s = std::sin(a);
      // The lower half has 0.6 of the height: with rz 0.26 and zc 0.02 the ring reaches up to 0.28
      // but down only to -0.136.
      ring.push_back({x, ry * std::cos(a), zc + rz * (s < 0 ? 0.6 * s : s)});
    }
    rings.push_back(ring);
  }
  return rings;
}

void sphere(Mesh& m, V3 centre, double r, int stacks, int slices) {
  std::vector<std::vector<V3>> rings;
  for (int k = 0; k <= stacks; ++k) {
    // Runs from the bottom pole to the top one. Both end rings have practically no radius, so no
    // caps are needed; 6 stacks of 10 slices leave 100 triangles.
    double t = pi * k / stacks - pi / 2, z = r * std::sin(t), rr = r * std::cos(t);
    std::vector<V3> ring;
    for (int i = 0; i < slices; ++i) {
      double a = 2 * pi * i / slices;
      ring.push_back(centre + V3{rr * std::cos(a), rr * std::sin(a), z});
    }
    rings.push_back(ring);
  }
  loft(m, rings, Shading::smooth, false, false);
}

void cube(const std::string& dir) {
  Mesh m(boxMap(1.0));
  bevelBox(m, 0.5, 0.07);
  m.write(dir + "/cube.vfm", "cube");
}

// The mapping rectangle matches the extent of the profile, so moving the tips or widening the
// rings means adjusting it too. The eyes are whole balls sunk partly into the skin.
void head(const std::string& dir) {
  Mesh m(topDown(-0.62, -0.42, 1.12, 0.84));
  loft(m,
       ellipseRings({{-0.62, 0.0, 0.0, -0.02},
                     {-0.61, 0.07, 0.05, -0.02},
                     {-0.58, 0.13, 0.09, -0.02},
                     {-0.52, 0.18, 0.12, -0.015},
                     {-0.42, 0.23, 0.15, -0.01},
                     {-0.28, 0.29, 0.19, 0.0},
                     {-0.12, 0.36, 0.23, 0.01},
                     {0.05, 0.4, 0.26, 0.02},
                     {0.2, 0.39, 0.26, 0.02},
                     {0.32, 0.33, 0.22, 0.02},
                     {0.41, 0.24, 0.16, 0.015},
                     {0.47, 0.13, 0.09, 0.01},
                     {0.5, 0.0, 0.0, 0.01}},
                    20),
       Shading::smooth, false, false);
  // Bulging eyes where the picture puts them.
  for (double side : {-1.0, 1.0}) sphere(m, {-0.22, 0.22 * side, 0.12}, 0.085, 6, 10);
  m.write(dir + "/head.vfm", "head");
}

void body(const std::string& dir) {
  Mesh m(topDown(-0.5, -0.42, 1.0, 0.84));
  std::vector<std::array<double, 4>> profile;
  for (int k = 0; k <= 10; ++k) {
    // The exponent below one half makes the ends blunter than an ellipse: at x = 0.4 the factor is
    // about 0.7, not 0.6. The lower bound keeps a rounding error from giving pow a negative base.
    double x = -0.5 + k / 10.0, e = std::pow(std::max(0.0, 1 - (2 * x) * (2 * x)), 0.35);
    profile.push_back({x, 0.42 * e, 0.28 * e, 0});
  }
  loft(m, ellipseRings(profile, 18), Shading::smooth, false, false);
  m.write(dir + "/body.vfm", "body");
}

void arrow(const std::string& dir) {
  Mesh m(topDown(-0.45, -0.5, 0.9, 1.0));
  // Listed clockwise and concave where the head meets the shaft; prism accepts both.
  std::vector<P2> outline = {{0, 0.5},      {0.45, 0.02},  {0.17, 0.02}, {0.17, -0.5},
                             {-0.17, -0.5}, {-0.17, 0.02}, {-0.45, 0.02}};
  prism(m, outline, -0.06, 0.06, Frame{});
  m.write(dir + "/arrow.vfm", "arrow");
}

void target(const std::string& dir) {
  Mesh m(boxMap(1.0));
  const int n = 8;
  // The top ring is turned by half a step, so its facets interlock with the next ring. It needs a
  // cap, while the last ring is the closed tip.
  loft(m, {ringY(0.2, 0.3, n, pi / n), ringY(0.4, 0.14, n), ringY(0.4, 0.08, n), ringY(0.0, -0.5, n)}, Shading::flat,
       true, false);
  m.write(dir + "/target.vfm", "target");
}

std::vector<P2> star(double outer, double inner, int points) {
  std::vector<P2> pts;
  for (int i = 0; i < 2 * points; ++i) {
    // Starts at the top and alternates outer and inner points, ten of them at 36-degree steps for
    // a five-pointed star.
    double a = pi / 2 + pi * i / points, r = i % 2 ? inner : outer;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

void coin(const std::string& dir) {
  Mesh m(topDown(-0.45, -0.45, 0.9, 0.9));
  const int n = 28;
  std::vector<std::vector<V3>> rings;
  for (auto [r, z] : std::vector<P2>{{0.34, 0.055}, {0.42, 0.025}, {0.42, -0.025}, {0.34, -0.055}}) {
    std::vector<V3> ring;
    for (const P2& p : circle(r, n)) ring.push_back({p.first, p.second, z});
    rings.push_back(ring);
  }
  // Shading around only keeps the bevels of the rim crisp.
  loft(m, rings, Shading::aroundOnly, true, true);
  // The star starts at 0.05, just under the coin's face at 0.055, so no gap shows.
  prism(m, star(0.22, 0.09, 5), 0.05, 0.09, Frame{});
  // The half turn puts a second star on the back.
  prism(m, star(0.22, 0.09, 5), 0.05, 0.09, rotY(180));
  m.write(dir + "/score.vfm", "score");
}

void heart(const std::string& dir) {
  Mesh m(topDown(-0.45, -0.45, 0.9, 0.9));
  std::vector<P2> outline;
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    double t = 2 * pi * i / n;
    // A closed heart curve about 32 units wide; the factor 0.026 brings x to within 0.416 of the
    // centre, inside the mapped rectangle.
    double x = 16 * std::pow(std::sin(t), 3);
    double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    outline.push_back({x * 0.026, y * 0.026 + 0.06});
  }
  std::vector<std::vector<V3>> rings;
  for (auto [s, z] :
       std::vector<P2>{{0.72, 0.15}, {0.9, 0.12}, {1.0, 0.05}, {1.0, -0.05}, {0.9, -0.12}, {0.72, -0.15}}) {
    std::vector<V3> ring;
    // Shrinks the outline about the point (0, 0.02) instead of the origin, which rounds the heart
    // off towards both faces.
    for (const P2& p : outline) ring.push_back({p.first * s, (p.second - 0.02) * s + 0.02, z});
    rings.push_back(ring);
  }
  loft(m, rings, Shading::smooth, true, true);
  m.write(dir + "/life.vfm", "life");
}

void hourglass(const std::string& dir) {
  Mesh m(boxMap(1.0));
  const int n = 20;
  // The lower plate is the upper one mirrored in y. Its rings then run the other way, which loft
  // tolerates because it derives outward from the geometry.
  for (double side : {1.0, -1.0}) {
    std::vector<std::vector<V3>> plate;
    for (auto [r, y] : std::vector<P2>{{0.33, 0.5}, {0.38, 0.47}, {0.38, 0.43}, {0.33, 0.40}})
      plate.push_back(ringY(r, y * side, n));
    loft(m, plate, Shading::aroundOnly, true, true);
  }
  std::vector<std::vector<V3>> glass;
  for (int k = 0; k <= 16; ++k) {
    // s is 1 at both ends and 0 at the neck. The glass ends at 0.41, inside the plates that begin
    // at 0.40, so its open ends stay hidden.
    double y = 0.41 - 0.82 * k / 16, s = std::fabs(y) / 0.41;
    // Radius 0.05 at the neck, 0.31 at the widest and about 0.2 at the ends. The sine never gets
    // past half a turn, so pow is not given a negative base.
    glass.push_back(ringY(0.05 + 0.26 * std::pow(std::sin(s * pi * 0.82), 0.9), y, n));
  }
  loft(m, glass, Shading::smooth, false, false);
  for (int post = 0; post < 3; ++post) {
    double a = 2 * pi * post / 3 + pi / 6;
    V3 c{0.32 * std::cos(a), 0, 0.32 * std::sin(a)};
    std::vector<std::vector<V3>> rod;
    // The posts also end inside the plates and therefore need no caps.
    for (double y : {-0.42, 0.42}) {
      std::vector<V3> ring = ringY(0.025, y, 6);
      for (V3& p : ring) p = p + c;
      rod.push_back(ring);
    }
    loft(m, rod, Shading::aroundOnly, false, false);
  }
  m.write(dir + "/timescale.vfm", "timescale");
}

void scissors(const std::string& dir) {
  Mesh m(topDown(-0.45, -0.5, 0.9, 1.0));
  const std::vector<P2> blade = {{-0.045, -0.06}, {0.045, -0.06}, {0.055, 0.22}, {0.0, 0.56}, {-0.03, 0.22}};
  const std::vector<P2> arm = {{-0.03, -0.05}, {0.03, -0.05}, {0.035, -0.24}, {-0.035, -0.24}};
  for (double side : {1.0, -1.0}) {
    Frame f = rotZ(17 * side);
    // The halves lie on either side of z = 0 and touch there without sharing space where they
    // cross.
    double z0 = side > 0 ? 0.0 : -0.05, z1 = z0 + 0.05;
    // The blade of the upper half is mirrored so both cutting edges face each other.
    std::vector<P2> b = blade;
    if (side < 0)
      for (P2& p : b) p.first = -p.first;
    prism(m, b, z0, z1, f);
    prism(m, arm, z0, z1, f);
    // The finger ring at the end of the arm: outer and inner walls, top and bottom.
    const int n = 16;
    // The ring's outer edge reaches up to -0.21 and overlaps the arm, which ends at -0.24, while
    // the hole stops at -0.255 and stays clear of it.
    V3 centre = f.point({0, -0.33, 0});
    double ro = 0.12, ri = 0.075;
    for (int i = 0; i < n; ++i) {
      double a0 = 2 * pi * i / n, a1 = 2 * pi * (i + 1) / n;
      V3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0};
      V3 o0 = centre + d0 * ro, o1 = centre + d1 * ro, i0 = centre + d0 * ri, i1 = centre + d1 * ri;
      V3 up{0, 0, z1}, down{0, 0, z0};
      // Normals at the two ends of a wall piece point along their own radii, so the ring looks
      // round; the sum of both is only used to settle the winding.
      m.tri(o0 + down, o1 + down, o1 + up, d0, d1, d1, d0 + d1);
      m.tri(o0 + down, o1 + up, o0 + up, d0, d1, d0, d0 + d1);
      // The inner wall faces the middle of the hole, so its directions are negated.
      m.tri(i0 + down, i1 + up, i1 + down, d0 * -1, d1 * -1, d1 * -1, (d0 + d1) * -1);
      m.tri(i0 + down, i0 + up, i1 + up, d0 * -1, d0 * -1, d1 * -1, (d0 + d1) * -1);
      V3 pz{0, 0, 1}, nz{0, 0, -1};
      m.tri(i0 + up, o0 + up, o1 + up, pz, pz, pz, pz);
      m.tri(i0 + up, o1 + up, i1 + up, pz, pz, pz, pz);
      m.tri(i0 + down, o1 + down, o0 + down, nz, nz, nz, nz);
      m.tri(i0 + down, i1 + down, o1 + down, nz, nz, nz, nz);
    }
  }
  prism(m, circle(0.035, 10), -0.08, 0.08, Frame{});  // the pivot screw
  m.write(dir + "/length.vfm", "length");
}

void unknown(const std::string& dir) {
  Mesh m(boxMap(0.7));
  bevelBox(m, 0.34, 0.06);
  // The question mark: a hook, its stem and the dot, raised on four sides.
  std::vector<P2> hook;  // outer arc, then the inner one back
  const double R = 0.2, r = 0.1, cy = 0.1;
  const int steps = 9;
  for (int i = 0; i <= steps; ++i) {
    // Sweeps from 160 degrees over the top to -90 degrees, where the stem takes over.
    double a = (160 - 250.0 * i / steps) * pi / 180;
    hook.push_back({R * std::cos(a), cy + R * std::sin(a)});
  }
  // Going back along the inner arc keeps the outline one simple loop; running it forwards would
  // make it cross itself.
  for (int i = steps; i >= 0; --i) {
    double a = (160 - 250.0 * i / steps) * pi / 180;
    hook.push_back({r * std::cos(a), cy + r * std::sin(a)});
  }
  std::vector<P2> stem = {{-0.05, -0.16}, {0.05, -0.16}, {0.05, 0.0}, {-0.05, 0.0}};
  std::vector<P2> dot = {{-0.055, -0.31}, {0.055, -0.31}, {0.055, -0.21}, {-0.055, -0.21}};
  // Turning about y reaches the four upright sides and leaves top and bottom plain.
  for (double turn : {0.0, 90.0, 180.0, 270.0}) {
    Frame f = rotY(turn);
    // The box face is at 0.34, so the parts are rooted 0.01 deep and stand out by 0.04.
    for (const std::vector<P2>* part : {&hook, &stem, &dot}) prism(m, *part, 0.33, 0.38, f);
  }
  m.write(dir + "/unknown.vfm", "unknown");
}

}  // namespace

void writeModels(const std::string& dataDir) {
  const std::string dir = dataDir + "/models";
  cube(dir);
  head(dir);
  body(dir);
  arrow(dir);
  target(dir);
  coin(dir);
  heart(dir);
  hourglass(dir);
  scissors(dir);
  unknown(dir);
}
