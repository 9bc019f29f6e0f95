#include "boardscene.h"

#include "scene/looks.h"
#include "scene/shapes.h"

#include <osg/Billboard>
#include <osg/Texture2D>

#include <algorithm>
#include <cmath>

namespace {
// As many tailers' worth of particles as the board shows at most.
constexpr double boardParticleSources = 4;

// The colour a material's picture averages to, in its own colour: what a cell of it looks like from afar.
osg::Vec4 averageColour(const SceneMaterial* material) {
  osg::Vec4 sum(0, 0, 0, 0);
  const auto* texture =
      dynamic_cast<const osg::Texture2D*>(material->stateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
  const osg::Image* picture = texture ? texture->getImage() : nullptr;
  if (picture && picture->getPixelFormat() == GL_RGBA && picture->getDataType() == GL_UNSIGNED_BYTE) {
    const size_t texels = static_cast<size_t>(picture->s()) * picture->t();
    for (size_t i = 0; i < texels; ++i)
      for (int c = 0; c < 3; ++c) sum[c] += picture->data()[i * 4 + c] / 255.0f;
    if (texels > 0) sum /= static_cast<float>(texels);
  } else {
    sum = osg::Vec4(1, 1, 1, 0);
  }
  const osg::Vec4 own = material->ownDiffuse();
  return {sum.x() * own.x(), sum.y() * own.y(), sum.z() * own.z(), 1};
}

// Kinds the batches draw: all but the jumper, whose arrow bounces and spins on its own.
bool batched(int32_t kind) {
  return kind == kindBrick || kind == kindTailer || kind == kindBlock || kind == kindOpening;
}
}  // namespace

// The library's materials the scene's parts draw with, in library order.
struct BoardScene::Materials {
  SceneMaterial *tiles, *glow, *shadow, *clouds, *stones, *bark, *highlight, *slate, *opening, *border, *mark, *chosen;
};

BoardScene::BoardScene(const Board& board) : board_(board) {
  GLScene1 = new osg::Group;
  noiseSprite_ = makeNoiseSprite(32, 5);
  const Materials m = addMaterials();
  buildBoard(m);
  buildDemoSnake(m);
  buildPalette(m);
  placeCameras();
  lookBatches();
}

void BoardScene::lookBatches() {
  // Each at the height its container stands at.
  batches_.setLook(kindBrick, brick->shape(), 0.52f, averageColour(brick->material()));
  batches_.setLook(kindTailer, tailer->shape(), 0.01f, averageColour(tailer->material()));
  batches_.setLook(kindBlock, block->shape(), 0.47f, averageColour(block->material()));
  batches_.setLook(kindOpening, opening->shape(), 0.015f, averageColour(opening->material()));
}

void BoardScene::showBatches() {
  std::vector<BoardElement> shown;
  shown.reserve(board_.elements().size());
  for (const BoardElement& e : board_.elements())
    if (!lifted_.count(e.id)) shown.push_back(e);
  batches_.show(laidOut_, -(laidOut_.width - 1) / 2.0f, -(laidOut_.height - 1) / 2.0f, shown);
}

BoardScene::Materials BoardScene::addMaterials() {
  using B = SceneMaterial::Blending;
  using T = SceneMaterial::TextureMode;
  auto add = [this](const char* name, osg::Image* picture, const osg::Vec4& diffuse, B blending, T mode, bool nearest) {
    return GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(name, picture, diffuse, blending, mode, nearest));
  };
  osg::ref_ptr<osg::Image> gradient = loadPicture(QStringLiteral("radial_gradient.png"));
  Materials m{};
  m.tiles = add("LibMaterial", loadPicture(QStringLiteral("marble_tiles.png")), osg::Vec4(0.706f, 0.682f, 0.612f, 1),
                B::opaque, T::modulate, false);
  m.tiles->setTextureScale(osg::Vec2(0.25f, 0.25f));
  m.glow = add("LibMaterial1", loadPicture(QStringLiteral("radial_gradient.png"), 2), osg::Vec4(0.110f, 0.627f, 1, 1),
               B::additive, T::modulate, true);
  m.shadow = add("LibMaterial2", gradient.get(), osg::Vec4(1, 1, 1, 1), B::modulate, T::blend, true);
  m.clouds = add("LibMaterial3", loadPicture(QStringLiteral("clouds.png")), osg::Vec4(1, 1, 1, 1), B::opaque,
                 T::modulate, true);
  m.stones = add("LibMaterial4", loadPicture(QStringLiteral("stone_bricks.png")), osg::Vec4(1, 1, 1, 1), B::opaque,
                 T::modulate, false);
  m.bark = add("LibMaterial5", loadPicture(QStringLiteral("bark.png")), osg::Vec4(1, 1, 1, 0.571f), B::transparency,
               T::modulate, true);
  // The cell under the mouse: a translucent square just above the tiles.
  m.highlight = add("CellCursor", nullptr, osg::Vec4(1, 0.85f, 0.2f, 0.4f), B::transparency, T::modulate, true);
  // A block: the bricks' stones gone cold and dark, so it reads as another wall at a glance.
  m.slate = add("BlockMaterial", loadPicture(QStringLiteral("stone_bricks.png"), 1.6f), osg::Vec4(0.55f, 0.72f, 1, 1),
                B::opaque, T::modulate, false);
  // An opening: a bright green gap in the border that leads off the field.
  m.opening = add("OpeningMaterial", loadPicture(QStringLiteral("marble_tiles.png")), osg::Vec4(0.35f, 1, 0.45f, 1),
                  B::opaque, T::modulate, false);
  // The border ring of a level: the game's walls, darker than anything placed.
  m.border = add("BorderMaterial", loadPicture(QStringLiteral("stone_bricks.png")), osg::Vec4(0.38f, 0.33f, 0.3f, 1),
                 B::opaque, T::modulate, false);
  // A cell the level checks name.
  m.mark = add("FindingMark", nullptr, osg::Vec4(1, 0.15f, 0.1f, 0.55f), B::transparency, T::modulate, true);
  m.chosen = add("ChosenFindingMark", nullptr, osg::Vec4(1, 0.85f, 0.1f, 0.9f), B::transparency, T::modulate, true);
  return m;
}

void BoardScene::buildBoard(const Materials& m) {
  // Board part, drawn only in the board view.
  Scene = new SceneObject("Scene", false);
  Scene->setNodeMask(boardViewMask);
  GLScene1->addChild(Scene);
  floor = new SceneObject("floor", false);
  Scene->addChild(floor);
  tiles = makeObject("tiles", m.tiles, geodeOf(makePlane(1, 1, 1, 1, m.tiles)), floor);
  bricks = new SceneObject("bricks", false);
  tailers = new SceneObject("tailers", false);
  jumpers = new SceneObject("jumpers", false);
  blocks = new SceneObject("blocks", false);
  openings = new SceneObject("openings", false);
  for (SceneObject* container : {bricks, tailers, jumpers, blocks, openings}) floor->addChild(container);
  ring = makeObject("ring", m.border, new osg::Group, floor);
  batches_.root()->setNodeMask(drawOnlyMask);
  floor->addChild(batches_.root());
  marks = new SceneObject("marks", false);
  floor->addChild(marks);
  // A mark shows over whatever stands in its cell (a brick, an opening): drawn last, through everything.
  osg::StateSet* overlay = marks->getOrCreateStateSet();
  overlay->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
  overlay->setRenderBinDetails(20, "DepthSortedBin");
  markShape_ = shapeWith(m.mark, geodeOf(makePlane(0.9f, 0.9f, 1, 1, m.mark)));
  // The chosen finding's cell: a bright frame under its mark, a little wider than the cell.
  chosenMark = makeObject("chosenMark", m.chosen, geodeOf(makePlane(1.3f, 1.3f, 1, 1, m.chosen)), floor, {}, false);
  chosenMark->getOrCreateStateSet()->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
  chosenMark->getOrCreateStateSet()->setRenderBinDetails(19, "DepthSortedBin");
  chosenMark->setNodeMask(0);
  cellCursor = makeObject("cellCursor", m.highlight, geodeOf(makePlane(1, 1, 1, 1, m.highlight)), floor, {}, false);
  cellCursor->setNodeMask(0);
  // What the board camera looks at: a floor point that zoom and pan move.
  lookAt = new SceneObject("lookAt", false);
  floor->addChild(lookAt);
}

void BoardScene::buildDemoSnake(const Materials& m) {
  snake_part = new SceneObject("snake_part", false);
  snake_part->setNodeMask(0);
  auto* sprite = new osg::Billboard;
  sprite->setMode(osg::Billboard::POINT_ROT_EYE);
  sprite->setNormal(osg::Vec3(0, -1, 0));
  sprite->addDrawable(makeSpriteQuad(m.glow));
  auto* snakePartShape = new osg::Group;
  snake_hd = makeObject("snake_hd", m.glow, sprite, snakePartShape, osg::Vec3(0, 1, 0), false);
  snake_sh = makeObject("snake_sh", m.shadow, geodeOf(makePlane(1, 1, 1, 1, m.shadow)), snakePartShape,
                        osg::Vec3(0, 0.01f, 0), false);
  snake_part->setShape(snakePartShape);
  Scene->addChild(snake_part);
  snake = new SceneObject("snake", false);
  Scene->addChild(snake);
}

void BoardScene::buildPalette(const Materials& m) {
  GLPerlinPFXManager1 = makeNoiseParticleSystem(noiseSprite_.get());
  GLPerlinPFXManager2 = makeNoiseParticleSystem(noiseSprite_.get());
  // Particles are kept in world coordinates, so their drawers sit under no transform; the view
  // masks stand for "drawn with the board" and "drawn with the palette".
  GLParticleFXRenderer2 = geodeOf(GLPerlinPFXManager2);
  GLParticleFXRenderer2->setName("boardParticles");
  GLParticleFXRenderer2->setNodeMask(boardViewMask);
  GLScene1->addChild(GLParticleFXRenderer2);

  // Palette part, drawn only in the palette view.
  Elements = new SceneObject("Elements", false);
  Elements->setNodeMask(paletteViewMask);
  GLScene1->addChild(Elements);
  brick = makeObject("brick", m.stones, scribed(makeCube(1, m.stones)), Elements, osg::Vec3(0, 3, 0));
  tailer = makeObject("tailer", m.clouds, scribed(makeFrustum(1, 1, 0.5f, m.clouds)), Elements);
  particleSources_.emplace_back(tailer, GLPerlinPFXManager1, ParticleSourceSettings{});
  jumper = new SceneObject("jumper", false);
  jumper->setPosition(osg::Vec3(0, -3, 0));
  auto* jumperShape = new osg::Group;
  jumper_ar = makeObject("jumper_ar", m.bark,
                         outlined(geodeOf(makeArrow({1, 0.2f, 0.1f, 1, 0.3f, 0.5f, 0.2f, 4}, m.bark))), jumperShape);
  jumper_sh = makeObject("jumper_sh", m.shadow, geodeOf(makePlane(1, 1, 1, 1, m.shadow)), jumperShape,
                         osg::Vec3(0, -0.99f, 0), false);
  jumper->setShape(jumperShape);
  Elements->addChild(jumper);
  // The level's own elements under the design's three.
  block = makeObject("block", m.slate, scribed(makeCube(0.9f, m.slate)), Elements, osg::Vec3(0, -6.2f, 0));
  opening =
      makeObject("opening", m.opening, scribed(makeFrustum(1, 1, 0.15f, m.opening)), Elements, osg::Vec3(0, -8.4f, 0));
  // What the palette camera looks at: the middle of the column.
  paletteMiddle = new SceneObject("paletteMiddle", false);
  paletteMiddle->setPosition(osg::Vec3(0, -2.5f, 0));
  Elements->addChild(paletteMiddle);
  GLParticleFXRenderer1 = geodeOf(GLPerlinPFXManager1);
  GLParticleFXRenderer1->setNodeMask(paletteViewMask);
  GLScene1->addChild(GLParticleFXRenderer1);
}

void BoardScene::placeCameras() {
  Camera.position = osg::Vec3(0, 4, 3);
  Camera.target = lookAt;
  Camera.focalLength = 100;
  Camera.depthOfView = 100;
  maper.position = osg::Vec3(0, 2, 10);
  maper.target = paletteMiddle;
  maper.focalLength = 100;
  maper.depthOfView = 100;
}

void BoardScene::framePalette(int w, int h) {
  // The column from the brick's top to the opening's foot, wide enough for any turn of its elements.
  std::vector<osg::Vec3> corners;
  for (float x : {-0.75f, 0.75f})
    for (float z : {-0.75f, 0.75f})
      for (float y : {3.8f, -8.5f}) corners.push_back(osg::Vec3(x, y, z));
  maper.frame(corners, w, h, 4);
}

void BoardScene::prepare() {
  layTiles();
  coilDemoSnake();
  distanceBoardCamera();
  placeContainers();
  tagPalette();
}

void BoardScene::fitShape() {
  if (board_.shape() == laidOut_) return;
  layTiles();
  placeContainers();
  if (viewWidth_ > 0 && viewHeight_ > 0) frameBoard(viewWidth_, viewHeight_);
  stale_ = true;
}

void BoardScene::layTiles() {
  const BoardShape& shape = board_.shape();
  laidOut_ = shape;
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  tiles->setShape(shapeWith(tiles->material(), geodeOf(makePlane(w, h, shape.width, shape.height, tiles->material()))));
  // The ring: four strips of border wall around the tiles, one cell wide.
  auto* strips = new osg::Group;
  if (shape.ring()) {
    SceneMaterial* wall = ring->material();
    const auto strip = [&](float across, float along, int xTiles, int zTiles, float x, float z) {
      auto* placed = new osg::MatrixTransform(osg::Matrix::translate(x, 0, z));
      placed->addChild(geodeOf(makePlane(across, along, xTiles, zTiles, wall)));
      strips->addChild(placed);
    };
    strip(w + 2, 1, shape.width + 2, 1, 0, -(h + 1) / 2);
    strip(w + 2, 1, shape.width + 2, 1, 0, (h + 1) / 2);
    strip(1, h, 1, shape.height, -(w + 1) / 2, 0);
    strip(1, h, 1, shape.height, (w + 1) / 2, 0);
  }
  ring->setShape(shapeWith(ring->material(), strips));
}

void BoardScene::coilDemoSnake() {
  for (int i = 0; i < 10; ++i) {
    auto* segment = new SceneObject("", false);
    segment->setShape(snake_part->shape());
    snake->addChild(segment);
  }
  demoSnake_.start();
}

void BoardScene::distanceBoardCamera() {
  Camera.sceneScale = 1;
  Camera.adjustDistanceToTarget(0.27f * boardSize);
  Camera.depthOfView = Camera.distanceToTarget() * 1.5f + 2 * boardSize;
}

void BoardScene::placeContainers() {
  // Every container has its first cell's centre at the same x and z: half a cell in from the corner.
  const float x = -(laidOut_.width - 1) / 2.0f, z = -(laidOut_.height - 1) / 2.0f;
  // The demo snake crawls the field's first 20 x 20 cells; a smaller field has no room for it.
  demoSnake_.snakeOffset = osg::Vec2(x, z);
  snake->setNodeMask(laidOut_.width >= boardSize && laidOut_.height >= boardSize ? ~0u : 0u);
  tailers->setPosition(osg::Vec3(x, 0.01f, z));
  jumpers->setPosition(osg::Vec3(x, 1.1f, z));
  bricks->setPosition(osg::Vec3(x, 0.52f, z));
  blocks->setPosition(osg::Vec3(x, 0.47f, z));
  openings->setPosition(osg::Vec3(x, 0.015f, z));
  marks->setPosition(osg::Vec3(x, 0.03f, z));
}

void BoardScene::tagPalette() {
  brick->setTag(kindBrick);
  tailer->setTag(kindTailer);
  jumper->setTag(kindJumper);
  jumper_ar->setTag(kindJumper);
  jumper_sh->setTag(kindJumper);
  block->setTag(kindBlock);
  opening->setTag(kindOpening);
}

SceneObject* BoardScene::createobject(int32_t kind) {
  SceneObject* master = nullptr;
  SceneObject* container = nullptr;
  switch (kind) {
    case kindTailer: master = tailer, container = tailers; break;
    case kindBrick: master = brick, container = bricks; break;
    case kindJumper: master = jumper, container = jumpers; break;
    case kindBlock: master = block, container = blocks; break;
    case kindOpening: master = opening, container = openings; break;
    default: return nullptr;
  }
  auto* proxy = new SceneObject(master->getName(), true);
  proxy->setMaterial(master->material());
  proxy->setShape(master->shape());
  // The placed tailer's source copies the palette tailer's settings and draws with the board; each starts
  // at its own point of the interval (golden-ratio steps), so a level's tailers, made at once, emit apart.
  if (kind == kindTailer) {
    const double head = std::fmod(0.618034 * static_cast<double>(particleSources_.size()), 1.0);
    particleSources_.emplace_back(proxy, GLPerlinPFXManager2, particleSources_.front().settings(), head);
  }
  container->addChild(proxy);
  container->setNodeMask(~0u);
  return proxy;
}

void BoardScene::step(double deltaTime, double newTime) {
  jumperProgress(deltaTime, newTime);
  snakeProgress();
  // Particles age and sources emit once per step, whichever views draw them; sources of removed
  // tailers are dropped.
  std::erase_if(particleSources_, [](const ParticleSource& source) { return !source.alive(); });
  stepParticles(GLPerlinPFXManager1, deltaTime);
  stepParticles(GLPerlinPFXManager2, deltaTime);
  // Blended sprites cost the board view most: only the tailers in view emit, and past a few of them the
  // board's share is held, each emitting that much less often.
  std::vector<char> seen(particleSources_.size(), 1);
  if (boardView_ && viewWidth_ > 0 && viewHeight_ > 0) {
    const osg::Matrix toClip = Camera.viewMatrix() * Camera.projectionMatrix(viewWidth_, viewHeight_);
    const osg::Vec3 corner = tailers->absolutePosition();
    const auto inView = [&](const osg::Vec3& p) {
      const osg::Vec4 clip = osg::Vec4(p * Camera.sceneScale, 1) * toClip;
      // A little beyond the edges: the particles rise and spread from their source.
      return clip.w() > 0 && std::abs(clip.x()) <= 1.1 * clip.w() && std::abs(clip.y()) <= 1.1 * clip.w();
    };
    for (size_t i = 1; i < particleSources_.size(); ++i) {
      const SceneObject* owner = particleSources_[i].owner();
      // A source of anything but the board's tailers always emits.
      const bool placedOne = owner && owner->getNumParents() > 0 && owner->getParent(0) == tailers;
      seen[i] = !placedOne || inView(corner + owner->position()) ||
                inView(corner + owner->position() + osg::Vec3(0, 3, 0));
    }
  }
  const double placed = static_cast<double>(std::count(seen.begin() + 1, seen.end(), 1));
  const double rate = placed > boardParticleSources ? boardParticleSources / placed : 1.0;
  for (size_t i = 0; i < particleSources_.size(); ++i)
    if (seen[i]) particleSources_[i].step(deltaTime, i == 0 ? 1.0 : rate);
}

void BoardScene::animate(double deltaTime) {
  Elements->turn(-20 * deltaTime);
  SceneMaterial* scrolling = GLMaterialLibrary2.find("LibMaterial3");
  const osg::Vec2 offset = scrolling->textureOffset();
  scrolling->setTextureOffset(osg::Vec2(offset.x() + deltaTime / 5, offset.y() - deltaTime / 10));
}

void BoardScene::snakeProgress() {
  for (unsigned i = 0; i < 10 && i < snake->getNumChildren(); ++i) {
    auto* segment = static_cast<SceneObject*>(snake->getChild(i));
    const CellCoords cell = cellCoords(demoSnake_.snakeCells[i]);
    const osg::Vec2& offset = demoSnake_.snakeOffset;
    segment->setPosition(osg::Vec3(cell.x + offset.x(), 0, cell.z + offset.y()));
    const float s = 1.0f / (10.0f / (10 - static_cast<float>(i))) + 0.2f;
    segment->setScale(osg::Vec3(s, s, s));
  }
}

void BoardScene::jumperProgress(double deltaTime, double newTime) {
  const float h = 0.5f * static_cast<float>(std::sin(10 * newTime));
  osg::Vec3 p = jumper_ar->position();
  p.y() = Elements->position().y() + h;
  jumper_ar->setPosition(p);
  const float s = jumper_ar->position().y() + 0.5f;
  jumper_sh->setScale(osg::Vec3(s, 1, s));
  jumper_ar->roll(-100 * deltaTime);
}

void BoardScene::showCursor(const std::optional<CellCoords>& cell) {
  stale_ = true;
  if (!cell) {
    cellCursor->setNodeMask(0);
    return;
  }
  const osg::Vec3 corner = bricks->position();
  cellCursor->setPosition(osg::Vec3(corner.x() + cell->x, 0.02f, corner.z() + cell->z));
  cellCursor->setNodeMask(~0u);
}

void BoardScene::snakeStep() {
  demoSnake_.step();
  stale_ = true;
}

void BoardScene::turnSnake(bool left, bool right) { demoSnake_.turn(left, right); }

SceneObject* BoardScene::containerOf(int32_t kind) const {
  switch (kind) {
    case kindTailer: return tailers;
    case kindBrick: return bricks;
    case kindJumper: return jumpers;
    case kindBlock: return blocks;
    case kindOpening: return openings;
    default: return nullptr;
  }
}

void BoardScene::sync() {
  // Held while the containers are emptied, so proxies that stay are not freed on the way.
  std::map<int32_t, osg::ref_ptr<SceneObject>> old(proxies_.begin(), proxies_.end());
  fitShape();
  for (SceneObject* container : {tailers, bricks, jumpers, blocks, openings})
    container->removeChildren(0, container->getNumChildren());
  proxies_.clear();
  const auto show = [&](const BoardElement& e, bool inHand) {
    SceneObject* proxy = nullptr;
    if (auto kept = old.find(e.id); kept != old.end()) {
      proxy = kept->second.get();
      containerOf(e.kind)->addChild(proxy);
    } else {
      proxy = createobject(e.kind);
    }
    proxy->setPosition(osg::Vec3(static_cast<float>(e.x), 0, static_cast<float>(e.z)));
    // A batch draws it; the proxy is still met by a pick and owns the tailer's particle source.
    proxy->setNodeMask(!inHand && batched(e.kind) && laidOut_.contains(e.x, e.z) ? pickOnlyMask : ~0u);
    proxies_[e.id] = proxy;
  };
  for (const BoardElement& e : board_.elements()) show(e, false);
  // The element in hand, last of its container: its proxy is the placed one's once it is placed.
  if (const std::optional<BoardElement>& inHand = board_.inHand()) show(*inHand, true);
  lifted_.clear();
  for (SceneObject* container : {tailers, bricks, jumpers, blocks, openings}) cullWhereUndrawn(container);
  showBatches();
  stale_ = true;
}

bool BoardScene::hoverPalette(SceneObject* picked) {
  if (picked == hoveredObject) return false;
  // Each material gets its own colour back, the arrow's translucency included.
  if (SceneMaterial* m = hoveredObject ? hoveredObject->material() : nullptr) m->setDiffuse(m->ownDiffuse());
  if (SceneMaterial* m = picked ? picked->material() : nullptr) m->setDiffuse(osg::Vec4(1, 1, 0, 1));
  hoveredObject = picked;
  stale_ = true;  // the board's elements share the palette's materials
  return true;
}

bool BoardScene::moves(bool carrying, bool orbiting) const {
  const auto* particles = GLPerlinPFXManager2;
  return carrying || orbiting || tailers->getNumChildren() > 0 ||
         particles->numParticles() > particles->numDeadParticles();
}

SceneObject* BoardScene::proxyOf(int32_t id) const {
  const auto proxy = proxies_.find(id);
  return proxy != proxies_.end() ? proxy->second : nullptr;
}

void BoardScene::showAt(int32_t id, const CellCoords& cell) {
  SceneObject* proxy = proxyOf(id);
  if (!proxy) return;
  proxy->setPosition(osg::Vec3(static_cast<float>(cell.x), 0, static_cast<float>(cell.z)));
  // A placed element shown away from its cell (a drag) leaves its batch and is drawn by its proxy.
  if (proxy->getNodeMask() == ~0u) return;
  proxy->setNodeMask(~0u);
  for (osg::Group* container : proxy->getParents()) container->setNodeMask(~0u);
  lifted_.insert(id);
  showBatches();
  stale_ = true;
}

void BoardScene::showMarks(const std::vector<CellCoords>& cells) {
  marks->removeChildren(0, marks->getNumChildren());
  for (const CellCoords& cell : cells) {
    auto* mark = new SceneObject("mark", false);
    mark->setShape(markShape_.get());
    mark->setPosition(osg::Vec3(static_cast<float>(cell.x), 0, static_cast<float>(cell.z)));
    marks->addChild(mark);
  }
  stale_ = true;
}

void BoardScene::showChosenMark(const std::optional<CellCoords>& cell) {
  chosenMark->setNodeMask(cell ? ~0u : 0u);
  // Beside the containers on the floor, whose first cell's centre it shares; just over the floor.
  const osg::Vec3 corner = bricks->position();
  if (cell) chosenMark->setPosition(osg::Vec3(corner.x() + cell->x, 0.025f, corner.z() + cell->z));
  stale_ = true;
}

void BoardScene::cullWhereUndrawn(SceneObject* container) {
  // The board view need not visit a proxy at all when no proxy of its container is drawn; the element in
  // hand, the last child, is looked at first.
  bool drawn = false;
  for (unsigned i = container->getNumChildren(); i-- > 0 && !drawn;)
    drawn = container->getChild(i)->getNodeMask() == ~0u;
  container->setNodeMask(drawn ? ~0u : pickOnlyMask);
}

osg::Vec3 BoardScene::paletteSpot(PalettePart part) const {
  switch (part) {
    case PalettePart::tailer: return tailer->absolutePosition();
    case PalettePart::brick: return brick->absolutePosition();
    case PalettePart::jumperArrow: return jumper_ar->absolutePosition();
    case PalettePart::jumperShadow: return jumper_sh->absolutePosition();
    case PalettePart::block: return block->absolutePosition();
    case PalettePart::opening: return opening->absolutePosition();
  }
  return {};
}

std::optional<BoardScene::PalettePart> BoardScene::hoveredPart() const {
  const std::pair<const SceneObject*, PalettePart> parts[] = {
      {tailer, PalettePart::tailer},          {brick, PalettePart::brick}, {jumper_ar, PalettePart::jumperArrow},
      {jumper_sh, PalettePart::jumperShadow}, {block, PalettePart::block}, {opening, PalettePart::opening}};
  for (const auto& [object, part] : parts)
    if (hoveredObject == object) return part;
  return std::nullopt;
}

std::optional<int32_t> BoardScene::hoveredKind() const {
  return hoveredObject ? std::optional<int32_t>(hoveredObject->tag()) : std::nullopt;
}

std::vector<const SceneObject*> BoardScene::proxiesOf(int32_t kind) const {
  std::vector<const SceneObject*> shown;
  if (const SceneObject* container = containerOf(kind))
    for (unsigned i = 0; i < container->getNumChildren(); ++i)
      shown.push_back(static_cast<const SceneObject*>(container->getChild(i)));
  return shown;
}

std::vector<osg::Vec3> BoardScene::marksShown() const {
  std::vector<osg::Vec3> cells;
  for (unsigned i = 0; i < marks->getNumChildren(); ++i)
    cells.push_back(static_cast<const SceneObject*>(marks->getChild(i))->position());
  return cells;
}

std::optional<osg::Vec3> BoardScene::cursorShown() const {
  return cellCursor->getNodeMask() != 0 ? std::optional<osg::Vec3>(cellCursor->absolutePosition()) : std::nullopt;
}

std::optional<osg::Vec3> BoardScene::chosenMarkShown() const {
  return chosenMark->getNodeMask() != 0 ? std::optional<osg::Vec3>(chosenMark->absolutePosition()) : std::nullopt;
}

std::vector<const SceneObject*> BoardScene::demoSnakeShown() const {
  std::vector<const SceneObject*> segments;
  for (unsigned i = 0; i < snake->getNumChildren(); ++i)
    segments.push_back(static_cast<const SceneObject*>(snake->getChild(i)));
  return segments;
}
