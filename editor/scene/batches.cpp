/*
 * Elements pass from show into one list per block, from there into a picture shared by the blocks
 * and, on demand, into merged geometry. show compares each new list with the one kept in
 * contents_; for a changed block it repaints the texels and drops the detail, but merges nothing
 * itself. The cull traversal of a block picks picture or detail for that frame and calls back into
 * buildDetail when the detail is lacking. Number i means the same cells in contents_ and blocks_,
 * so layOut rebuilds both together, along with the picture, when the board's shape changes.
 */
#include "batches.h"

#include <osg/AlphaFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Texture2D>
#include <osgUtil/CullVisitor>

#include <algorithm>
#include <cmath>

namespace {

// The shape's geometry once for every place, in one geometry of the same arrays, modes and shared colour.
osg::Geometry* mergedGeometry(const osg::Geometry& source, const std::vector<osg::Vec3>& places) {
  const auto* vertices = dynamic_cast<const osg::Vec3Array*>(source.getVertexArray());
  const auto* normals = dynamic_cast<const osg::Vec3Array*>(source.getNormalArray());
  const auto* texCoords = dynamic_cast<const osg::Vec2Array*>(source.getTexCoordArray(0));
  if (!vertices) return nullptr;
  const size_t n = vertices->size();
  auto* v = new osg::Vec3Array;
  v->reserve(n * places.size());
  // The copies lie one after another, so vertex i of copy k is at k * n + i. A shape of 24
  // vertices at 3 places gives 72, with the last copy starting at 48.
  for (const osg::Vec3& place : places)
    for (const osg::Vec3& p : *vertices) v->push_back(p + place);
  auto* geometry = new osg::Geometry;
  geometry->setUseDisplayList(false);
  geometry->setUseVertexBufferObjects(false);
  geometry->setVertexArray(v);
  const auto repeated = [&](const auto* array) {
    using Array = std::remove_cv_t<std::remove_pointer_t<decltype(array)>>;
    auto* out = new Array;
    out->reserve(array->size() * places.size());
    for (size_t i = 0; i < places.size(); ++i) out->insert(out->end(), array->begin(), array->end());
    return out;
  };
  // Only an array with one item a vertex can be repeated in step with the positions; one of
  // another length is not carried over.
  if (normals && normals->size() == n) geometry->setNormalArray(repeated(normals), osg::Array::BIND_PER_VERTEX);
  if (texCoords && texCoords->size() == n) geometry->setTexCoordArray(0, repeated(texCoords));
  // The material's own colour array, so a hover colours the batch as it colours the palette.
  geometry->setColorArray(const_cast<osg::Array*>(source.getColorArray()),
                          source.getColorArray() ? source.getColorArray()->getBinding() : osg::Array::BIND_OFF);
  for (unsigned i = 0; i < source.getNumPrimitiveSets(); ++i) {
    const auto* arrays = dynamic_cast<const osg::DrawArrays*>(source.getPrimitiveSet(i));
    // Indexed primitive sets are passed over: a shape has to be drawn with DrawArrays to appear in
    // a batch.
    if (!arrays) continue;
    // One shape's arrays drawn whole merge into one draw of every copy; anything else draws copy by copy.
    if (arrays->getFirst() == 0 && static_cast<size_t>(arrays->getCount()) == n) {
      geometry->addPrimitiveSet(new osg::DrawArrays(arrays->getMode(), 0, static_cast<GLsizei>(n * places.size())));
    } else {
      // With n = 24, a set starting at vertex 4 starts at 4, 28 and 52 for the first three copies.
      for (size_t k = 0; k < places.size(); ++k)
        geometry->addPrimitiveSet(
            new osg::DrawArrays(arrays->getMode(), static_cast<GLint>(arrays->getFirst() + k * n), arrays->getCount()));
    }
  }
  return geometry;
}

// A copy of a shape's groups and geodes, sharing their states, with every geometry merged for the places.
osg::Node* merged(const osg::Node& node, const std::vector<osg::Vec3>& places) {
  // Geodes are asked for first because in OSG a geode can be a group as well, and the group branch
  // would not merge its geometries.
  if (const osg::Geode* geode = node.asGeode()) {
    auto* copy = new osg::Geode;
    copy->setStateSet(const_cast<osg::StateSet*>(geode->getStateSet()));
    for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
      if (const osg::Geometry* g = geode->getDrawable(i)->asGeometry())
        if (osg::Geometry* m = mergedGeometry(*g, places)) copy->addDrawable(m);
    return copy;
  }
  const osg::Group* group = node.asGroup();
  if (!group) return nullptr;
  osg::Group* copy = nullptr;
  // The matrix is copied as it stands, while the state set is shared: a later change to the
  // source's matrix reaches the batch only when the detail is built again.
  if (const auto* transform = dynamic_cast<const osg::MatrixTransform*>(group))
    copy = new osg::MatrixTransform(transform->getMatrix());
  else copy = new osg::Group;
  copy->setStateSet(const_cast<osg::StateSet*>(group->getStateSet()));
  for (unsigned i = 0; i < group->getNumChildren(); ++i)
    if (osg::Node* child = merged(*group->getChild(i), places)) copy->addChild(child);
  return copy;
}

}  // namespace

// A block of cells: its picture always at hand, its detail built the first time it is seen close enough.
class PlacedBatches::Block : public osg::Group {
 public:
  Block(const PlacedBatches& owner, size_t index, const osg::BoundingSphere& bound, osg::Node* picture)
      : owner_(owner), index_(index), bound_(bound), picture_(picture) {
    addChild(picture);
  }
  // A fixed bound, so that adding or removing the detail never changes when the block is culled.
  osg::BoundingSphere computeBound() const override { return bound_; }
  // The elements changed: the detail is built again when next needed.
  void forget() {
    if (detail_) removeChild(detail_.get());
    detail_ = nullptr;
  }
  bool drewDetail() const { return drewDetail_; }

  void traverse(osg::NodeVisitor& nv) override {
    auto* cull = dynamic_cast<osgUtil::CullVisitor*>(&nv);
    // Other visitors walk the children as usual and so meet the picture and, once built, the
    // detail as well.
    if (!cull) return osg::Group::traverse(nv);
    // Leaving before the frame is noted keeps empty blocks out of the counts of drawn.
    if (owner_.contents_[index_].empty()) return;
    lastFrame_ = (nv.getFrameStamp() ? nv.getFrameStamp()->getFrameNumber() : 0) + 1;
    // Pixels across one cell at the block's centre (the size of a sphere half a cell wide); from inside the
    // block every cell is close.
    const osg::Vec3 eye = cull->getEyeLocal();
    const bool inside = (eye - bound_.center()).length() <= bound_.radius();
    drewDetail_ = inside || cull->clampedPixelSize(bound_.center(), 0.5f) >= detailPixels;
    // Exactly one of the two children is accepted, as the picture would otherwise show among the
    // shapes.
    if (!drewDetail_) return picture_->accept(nv);
    // The detail is built inside the cull itself. Adding a child here upsets no loop, since this
    // path accepts a single child directly instead of walking the child list.
    if (!detail_) {
      detail_ = owner_.buildDetail(owner_.contents_[index_]);
      addChild(detail_.get());
    }
    detail_->accept(nv);
  }

  unsigned lastFrame_ = 0;  // one past the number of the last frame that culled the block, 0 for none

 private:
  // Read at each cull, so the owner has to outlive its blocks.
  const PlacedBatches& owner_;
  size_t index_;
  osg::BoundingSphere bound_;
  osg::ref_ptr<osg::Node> picture_;
  osg::ref_ptr<osg::Node> detail_;
  bool drewDetail_ = false;
};

PlacedBatches::PlacedBatches()
    : root_(new osg::MatrixTransform), picture_(new osg::Image), pictureState_(new osg::StateSet) {
  root_->setName("placed");
  auto* texture = new osg::Texture2D(picture_.get());
  // Without filtering each texel keeps the sharp edge of its cell; blending would mix the colours
  // and alphas of neighbouring cells.
  texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::NEAREST);
  texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::NEAREST);
  // Scaling the picture to a power of two would resample it, and texels would no longer match
  // cells.
  texture->setResizeNonPowerOfTwoHint(false);
  // The texture has to hold on to its image after the upload, because show paints into it and
  // uploads it again.
  texture->setUnRefImageDataAfterApply(false);
  pictureState_->setTextureAttributeAndModes(0, texture, osg::StateAttribute::ON);
  pictureState_->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  // Empty cells are clear: the tiles show through.
  pictureState_->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GREATER, 0.5f));
}

// Defined here, where Block is a complete type, as releasing the blocks requires.
PlacedBatches::~PlacedBatches() = default;

// Kinds outside looks_ are ignored. Looks belong before show: it skips elements whose kind has no
// shape yet, and it compares elements only, so a look changed later does not repaint or rebuild an
// unchanged block.
void PlacedBatches::setLook(int32_t kind, osg::Group* shape, float height, const osg::Vec4& colour) {
  if (kind < 0 || static_cast<size_t>(kind) >= looks_.size()) return;
  looks_[static_cast<size_t>(kind)] = {shape, height, colour};
}

// Starts over with empty contents, so that show then finds every block that has elements changed
// and paints it.
void PlacedBatches::layOut(const BoardShape& shape) {
  shape_ = shape;
  detailBuilds_ = 0;
  root_->removeChildren(0, root_->getNumChildren());
  blocks_.clear();
  const int cellsX = shape.lastColumn() - shape.first() + 1, cellsZ = shape.lastRow() - shape.first() + 1;
  // Rounded up, so a last, narrower block takes the remainder: 40 cells make (40 + 15) / 16 = 3
  // blocks, the third 8 cells wide.
  columns_ = (cellsX + blockCells - 1) / blockCells;
  rows_ = (cellsZ + blockCells - 1) / blockCells;
  contents_.assign(static_cast<size_t>(columns_) * rows_, {});
  picture_->allocateImage(cellsX, cellsZ, 1, GL_RGBA, GL_UNSIGNED_BYTE);
  std::fill(picture_->data(), picture_->data() + picture_->getTotalSizeInBytes(), 0);
  picture_->dirty();
  // The picture lies just above the tiles, each texel on its cell.
  constexpr float pictureHeight = 0.015f;
  for (int by = 0; by < rows_; ++by) {
    for (int bx = 0; bx < columns_; ++bx) {
      const int x0 = shape.first() + bx * blockCells, z0 = shape.first() + by * blockCells;
      // x1 and z1 are one past the last cell. With first() at 0 and 40 columns, the third block
      // has x0 = 32 and x1 = 40, thus edges at 31.5 and 39.5 and u from 0.8 to 1.
      const int x1 = std::min(x0 + blockCells, shape.lastColumn() + 1),
                z1 = std::min(z0 + blockCells, shape.lastRow() + 1);
      // Cell centres are whole units; a cell spans half a unit either way.
      const float left = x0 - 0.5f, right = x1 - 0.5f, near = z0 - 0.5f, far = z1 - 0.5f;
      auto* v = new osg::Vec3Array;
      auto* t = new osg::Vec2Array;
      const float u0 = static_cast<float>(x0 - shape.first()) / cellsX,
                  u1 = static_cast<float>(x1 - shape.first()) / cellsX;
      const float t0 = static_cast<float>(z0 - shape.first()) / cellsZ,
                  t1 = static_cast<float>(z1 - shape.first()) / cellsZ;
      // Counter-clockwise seen from above, so the quad's front faces up; t grows with z, as do the
      // image rows paint writes.
      v->push_back({left, pictureHeight, far}), t->push_back({u0, t1});
      v->push_back({right, pictureHeight, far}), t->push_back({u1, t1});
      v->push_back({right, pictureHeight, near}), t->push_back({u1, t0});
      v->push_back({left, pictureHeight, near}), t->push_back({u0, t0});
      auto* quad = new osg::Geometry;
      quad->setUseDisplayList(false);
      quad->setUseVertexBufferObjects(false);
      quad->setVertexArray(v);
      quad->setTexCoordArray(0, t);
      auto* white = new osg::Vec4Array(1);
      (*white)[0] = osg::Vec4(1, 1, 1, 1);
      quad->setColorArray(white, osg::Array::BIND_OVERALL);
      quad->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
      auto* geode = new osg::Geode;
      geode->setStateSet(pictureState_.get());
      geode->addDrawable(quad);
      // The tallest element (a jumper's arrow) reaches about two units up.
      const osg::BoundingBox box(left, 0, near, right, 2.2f, far);
      auto* block = new Block(*this, blocks_.size(), osg::BoundingSphere(box), geode);
      blocks_.push_back(block);
      root_->addChild(block);
    }
  }
}

// Checks neither the cell nor the kind: show passes only what it has filtered. A null `top` clears
// the texel.
void PlacedBatches::paint(int32_t x, int32_t z, const Entry* top) {
  const osg::Vec4 c = top ? looks_[static_cast<size_t>(top->kind)].colour : osg::Vec4(0, 0, 0, 0);
  unsigned char* texel = picture_->data(x - shape_.first(), z - shape_.first());
  // Rounded to the nearest byte. The alpha counts too: 0.4 becomes 102, which the alpha test drops
  // like an empty cell.
  for (int i = 0; i < 4; ++i) texel[i] = static_cast<unsigned char>(std::clamp(c[i], 0.0f, 1.0f) * 255 + 0.5f);
}

void PlacedBatches::show(const BoardShape& shape, float cornerX, float cornerZ,
                         const std::vector<BoardElement>& elements) {
  if (shape != shape_) layOut(shape);
  root_->setMatrix(osg::Matrix::translate(cornerX, 0, cornerZ));
  std::vector<std::vector<Entry>> now(contents_.size());
  for (const BoardElement& e : elements) {
    if (e.kind < 0 || static_cast<size_t>(e.kind) >= looks_.size() || !looks_[static_cast<size_t>(e.kind)].shape)
      continue;
    if (!shape.contains(e.x, e.z)) continue;
    const size_t bx = static_cast<size_t>((e.x - shape.first()) / blockCells),
                 by = static_cast<size_t>((e.z - shape.first()) / blockCells);
    // With first() at 0 and 3 columns of blocks, an element at (37, 20) has bx = 2 and by = 1 and
    // goes to block 5.
    now[by * static_cast<size_t>(columns_) + bx].push_back({e.kind, e.x, e.z});
  }
  bool repainted = false;
  for (size_t i = 0; i < now.size(); ++i) {
    // The order counts in this comparison, as it decides which element of a cell is on top.
    if (now[i] == contents_[i]) continue;
    // Every cell of the block painted again: the last element in a cell is the one on top.
    const int x0 = shape.first() + static_cast<int>(i % static_cast<size_t>(columns_)) * blockCells;
    const int z0 = shape.first() + static_cast<int>(i / static_cast<size_t>(columns_)) * blockCells;
    for (int z = z0; z < std::min(z0 + blockCells, shape.lastRow() + 1); ++z)
      for (int x = x0; x < std::min(x0 + blockCells, shape.lastColumn() + 1); ++x) paint(x, z, nullptr);
    for (const Entry& e : now[i]) paint(e.x, e.z, &e);
    // Moved only after the painting above has read the list.
    contents_[i] = std::move(now[i]);
    blocks_[i]->forget();
    repainted = true;
  }
  if (repainted) picture_->dirty();
}

// Places are in the root's coordinates, and the root's matrix adds the board's corner, so moving
// the board rebuilds nothing.
osg::Node* PlacedBatches::buildDetail(const std::vector<Entry>& entries) const {
  ++detailBuilds_;
  auto* group = new osg::Group;
  for (size_t kind = 0; kind < looks_.size(); ++kind) {
    if (!looks_[kind].shape) continue;
    std::vector<osg::Vec3> places;
    for (const Entry& e : entries)
      if (static_cast<size_t>(e.kind) == kind)
        places.emplace_back(static_cast<float>(e.x), looks_[kind].height, static_cast<float>(e.z));
    if (places.empty()) continue;
    if (osg::Node* batch = merged(*looks_[kind].shape, places)) group->addChild(batch);
  }
  return group;
}

PlacedBatches::Drawn PlacedBatches::drawn() const {
  Drawn d;
  unsigned latest = 0;
  for (const auto& block : blocks_) latest = std::max(latest, block->lastFrame_);
  for (const auto& block : blocks_) {
    // A block with an older frame was out of view or empty in the latest one: frames 41, 41 and 38
    // count two blocks. drewDetail is current only for the latest frame.
    if (latest == 0 || block->lastFrame_ != latest) continue;
    ++(block->drewDetail() ? d.detailed : d.pictured);
  }
  return d;
}
