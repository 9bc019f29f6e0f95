#include "Unit1.h"

#include "levelmap.h"
#include "play.h"
#include "scene/raycast.h"
#include "scene/shapes.h"

#include <osg/Billboard>
#include <osg/CullFace>
#include <osg/Depth>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/PolygonMode>
#include <osg/PolygonOffset>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

TForm1* Form1 = nullptr;
int32_t placingKind = 0;
SceneObject* elementInHand = nullptr;
SceneObject* hoveredObject = nullptr;
int32_t mouseX = 0, mouseY = 0;
int32_t lastMouseX = 0, lastMouseY = 0;
bool middleButtonDown = false;
std::array<int32_t, 10> snakeCells{};
int32_t snakeHeadX = 0, snakeHeadZ = 0;
int32_t snakeDirection = 0;
osg::Vec2 snakeOffset;

// The material pictures live in the form's library, which is linked statically.
static void initMaterialResources() { Q_INIT_RESOURCE(materials); }

namespace {

// Milliseconds between cadencer steps: smooth on screen without spinning an idle core. The palette
// draws at every step; the board view only when something on it changed or moves.
constexpr int cadencerIntervalMs = 50;

// A picture of the built-in material resources as an OSG image (rows bottom-up), its colours
// multiplied by `brightness`.
osg::Image* loadPicture(const QString& name, float brightness = 1) {
  QImage picture(QStringLiteral(":/materials/") + name);
  if (picture.isNull()) return nullptr;
  picture = picture.convertToFormat(QImage::Format_RGBA8888).mirrored();
  if (brightness != 1) {
    for (int y = 0; y < picture.height(); ++y) {
      uchar* row = picture.scanLine(y);
      for (int x = 0; x < picture.width() * 4; ++x)
        if (x % 4 != 3) row[x] = static_cast<uchar>(std::min(255.0f, row[x] * brightness));
    }
  }
  auto* image = new osg::Image;
  image->allocateImage(picture.width(), picture.height(), 1, GL_RGBA, GL_UNSIGNED_BYTE);
  for (int y = 0; y < picture.height(); ++y)
    std::memcpy(image->data(0, y), picture.constScanLine(y), static_cast<std::size_t>(picture.width()) * 4);
  return image;
}

osg::Geode* geodeOf(osg::Drawable* drawable) {
  auto* geode = new osg::Geode;
  geode->addDrawable(drawable);
  return geode;
}

// The shape group of an object: the material's state set over its drawing.
osg::Group* shapeWith(SceneMaterial* material, osg::Node* drawing) {
  auto* group = new osg::Group;
  group->setStateSet(material->stateSet());
  group->addChild(drawing);
  return group;
}

// Solid faces with black lines on their edges, the look of the hidden-line shader: the faces are
// pushed back a little so the lines win the depth test where they lie on them, and edges behind the
// solid stay hidden.
osg::Node* scribed(osg::Geometry* solid) {
  auto* group = new osg::Group;
  osg::Geode* faces = geodeOf(solid);
  faces->getOrCreateStateSet()->setAttributeAndModes(new osg::PolygonOffset(1, 1));
  group->addChild(faces);
  osg::Geode* edges = geodeOf(makeFaceEdges(solid, osg::Vec4(0, 0, 0, 1)));
  osg::StateSet* state = edges->getOrCreateStateSet();
  state->setAttributeAndModes(new osg::LineWidth(2));
  state->setTextureMode(0, GL_TEXTURE_2D, osg::StateAttribute::OFF);
  state->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
  group->addChild(edges);
  return group;
}

// A dark outline around the silhouette, the look of the outline shader: the shape as it is, then
// its back faces as wide black lines, which show only along the edges of the solid.
osg::Node* outlined(osg::Node* node) {
  auto* outline = new osg::Group;
  outline->addChild(node);
  auto* lines = new osg::Group;
  osg::StateSet* state = lines->getOrCreateStateSet();
  const auto forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
  state->setAttributeAndModes(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::LINE), forced);
  state->setAttributeAndModes(new osg::LineWidth(2), forced);
  state->setAttributeAndModes(new osg::CullFace(osg::CullFace::FRONT), forced);
  state->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL), forced);
  // Lit with nothing but a black emission: the lines are black whatever the shape's colour.
  auto* black = new osg::Material;
  black->setColorMode(osg::Material::OFF);
  black->setAmbient(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
  black->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
  black->setSpecular(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
  black->setEmission(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
  state->setAttributeAndModes(black, forced);
  state->setMode(GL_LIGHTING, forced);
  state->setTextureMode(0, GL_TEXTURE_2D, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
  state->setMode(GL_BLEND, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
  lines->addChild(node);
  outline->addChild(lines);
  return outline;
}

void noDepthWrites(osg::Node* node) {
  node->getOrCreateStateSet()->setAttribute(new osg::Depth(osg::Depth::LESS, 0, 1, false));
}

// A drawable scene object: its material, and its drawing under the material's state, placed under a parent.
SceneObject* makeObject(const char* name, SceneMaterial* material, osg::Node* drawing, osg::Group* parent,
                        const osg::Vec3& position = {}, bool depthWrites = true) {
  auto* object = new SceneObject(name, true);
  object->setMaterial(material);
  osg::Group* shape = shapeWith(material, drawing);
  if (!depthWrites) noDepthWrites(shape);
  object->setShape(shape);
  object->setPosition(position);
  parent->addChild(object);
  return object;
}

// The first drawable scene object on a picked path, from the drawn leaf upwards.
SceneObject* drawableObjectOn(const osg::NodePath& path) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (auto* object = dynamic_cast<SceneObject*>(*it)) return object->isDrawable() ? object : nullptr;
  }
  return nullptr;
}

}  // namespace

Cadencer::Cadencer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(cadencerIntervalMs);
  connect(timer_, &QTimer::timeout, this, &Cadencer::step);
}

void Cadencer::setEnabled(bool enabled) {
  if (enabled && !timer_->isActive()) {
    clock_.start();
    lastTime_ = 0;
    timer_->start();
  } else if (!enabled) {
    timer_->stop();
  }
}

void Cadencer::step() {
  const double now = clock_.nsecsElapsed() / 1e9;
  const double delta = now - lastTime_;
  lastTime_ = now;
  emit progress(delta, now);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  Form1 = this;
  initMaterialResources();
  setWindowTitle(QStringLiteral("Blank GLScene Application"));
  setFocusPolicy(Qt::StrongFocus);
  document = new MapDocument(this);
  board = &document->board();
  // The element in hand goes with the board; placing ends so it is never touched again.
  placing = std::make_unique<PlacingTool>(*board, static_cast<PlacingTool::View&>(*this));
  connect(document, &MapDocument::aboutToReplace, this, [this] { placing->cancel(); });
  buildScene();
  buildMenuAndViews();
  GLCadencer1 = new Cadencer(this);
  connect(GLCadencer1, &Cadencer::progress, this, [this](double dt, double t) {
    // Covered or on another desktop: nothing to show, nothing to step.
    if (windowHandle() && !windowHandle()->isExposed()) return;
    sceneProgress(dt, t);
    GLCadencer1Progress(dt, t);
  });
  AsyncTimer1 = new QTimer(this);
  AsyncTimer1->setInterval(1000);
  connect(AsyncTimer1, &QTimer::timeout, this, &TForm1::AsyncTimer1Timer);
  AsyncTimer2 = new QTimer(this);
  AsyncTimer2->setInterval(100);
  connect(AsyncTimer2, &QTimer::timeout, this, &TForm1::AsyncTimer2Timer);
  FormCreate();
  updateCaption();
  updateStatus();
  AsyncTimer1->start();
  GLCadencer1->setEnabled(true);
}

TForm1::~TForm1() {
  GLCadencer1->setEnabled(false);
  // The undo stack tells of its clean state as it goes; the half-destroyed form must not hear it.
  board->undoStack()->disconnect(this);
  board->disconnect(this);
  board = nullptr;
  delete std::exchange(document, nullptr);
  if (Form1 == this) Form1 = nullptr;
  placing->reset();
  hoveredObject = nullptr;
}

void TForm1::buildScene() {
  GLScene1 = new osg::Group;
  noiseSprite_ = makeNoiseSprite(32, 5);

  using B = SceneMaterial::Blending;
  using T = SceneMaterial::TextureMode;
  osg::ref_ptr<osg::Image> gradient = loadPicture(QStringLiteral("radial_gradient.png"));
  SceneMaterial* m0 = GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(
      "LibMaterial", loadPicture(QStringLiteral("marble_tiles.png")), osg::Vec4(0.706f, 0.682f, 0.612f, 1), B::opaque,
      T::modulate, false));
  m0->setTextureScale(osg::Vec2(0.25f, 0.25f));
  SceneMaterial* m1 = GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(
      "LibMaterial1", loadPicture(QStringLiteral("radial_gradient.png"), 2), osg::Vec4(0.110f, 0.627f, 1, 1),
      B::additive, T::modulate, true));
  SceneMaterial* m2 = GLMaterialLibrary2.add(
      std::make_unique<SceneMaterial>("LibMaterial2", gradient.get(), osg::Vec4(1, 1, 1, 1), B::modulate, T::blend, true));
  SceneMaterial* m3 = GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(
      "LibMaterial3", loadPicture(QStringLiteral("clouds.png")), osg::Vec4(1, 1, 1, 1), B::opaque, T::modulate, true));
  SceneMaterial* m4 = GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(
      "LibMaterial4", loadPicture(QStringLiteral("stone_bricks.png")), osg::Vec4(1, 1, 1, 1), B::opaque, T::modulate,
      false));
  SceneMaterial* m5 = GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(
      "LibMaterial5", loadPicture(QStringLiteral("bark.png")), osg::Vec4(1, 1, 1, 0.571f), B::transparency,
      T::modulate, true));

  // Board part, drawn only in the board view.
  Scene = new SceneObject("Scene", false);
  Scene->setNodeMask(boardViewMask);
  GLScene1->addChild(Scene);
  floor = new SceneObject("floor", false);
  Scene->addChild(floor);
  tiles = makeObject("tiles", m0, geodeOf(makePlane(1, 1, 1, 1, m0)), floor);
  bricks = new SceneObject("bricks", false);
  tailers = new SceneObject("tailers", false);
  jumpers = new SceneObject("jumpers", false);
  for (SceneObject* container : {bricks, tailers, jumpers}) floor->addChild(container);
  // The cell under the mouse: a translucent square just above the tiles.
  SceneMaterial* highlight = GLMaterialLibrary2.add(std::make_unique<SceneMaterial>(
      "CellCursor", nullptr, osg::Vec4(1, 0.85f, 0.2f, 0.4f), B::transparency, T::modulate, true));
  cellCursor = makeObject("cellCursor", highlight, geodeOf(makePlane(1, 1, 1, 1, highlight)), floor, {}, false);
  cellCursor->setNodeMask(0);

  snake_part = new SceneObject("snake_part", false);
  snake_part->setNodeMask(0);
  auto* sprite = new osg::Billboard;
  sprite->setMode(osg::Billboard::POINT_ROT_EYE);
  sprite->setNormal(osg::Vec3(0, -1, 0));
  sprite->addDrawable(makeSpriteQuad(m1));
  auto* snakePartShape = new osg::Group;
  snake_hd = makeObject("snake_hd", m1, sprite, snakePartShape, osg::Vec3(0, 1, 0), false);
  snake_sh = makeObject("snake_sh", m2, geodeOf(makePlane(1, 1, 1, 1, m2)), snakePartShape, osg::Vec3(0, 0.01f, 0), false);
  snake_part->setShape(snakePartShape);
  Scene->addChild(snake_part);
  snake = new SceneObject("snake", false);
  Scene->addChild(snake);

  GLPerlinPFXManager1 = makeNoiseParticleSystem(noiseSprite_.get());
  GLPerlinPFXManager2 = makeNoiseParticleSystem(noiseSprite_.get());
  // Particles are kept in world coordinates, so their drawers sit under no transform; the view
  // masks stand for "drawn with the board" and "drawn with the palette".
  GLParticleFXRenderer2 = geodeOf(GLPerlinPFXManager2);
  GLParticleFXRenderer2->setNodeMask(boardViewMask);
  GLScene1->addChild(GLParticleFXRenderer2);

  // Palette part, drawn only in the palette view.
  Elements = new SceneObject("Elements", false);
  Elements->setNodeMask(paletteViewMask);
  GLScene1->addChild(Elements);
  brick = makeObject("brick", m4, scribed(makeCube(1, m4)), Elements, osg::Vec3(0, 3, 0));
  tailer = makeObject("tailer", m3, scribed(makeFrustum(1, 1, 0.5f, m3)), Elements);
  particleSources_.emplace_back(tailer, GLPerlinPFXManager1, ParticleSourceSettings{});
  jumper = new SceneObject("jumper", false);
  jumper->setPosition(osg::Vec3(0, -3, 0));
  auto* jumperShape = new osg::Group;
  jumper_ar = makeObject("jumper_ar", m5, outlined(geodeOf(makeArrow({1, 0.2f, 0.1f, 1, 0.3f, 0.5f, 0.2f, 4}, m5))),
                         jumperShape);
  jumper_sh = makeObject("jumper_sh", m2, geodeOf(makePlane(1, 1, 1, 1, m2)), jumperShape, osg::Vec3(0, -0.99f, 0), false);
  jumper->setShape(jumperShape);
  Elements->addChild(jumper);
  GLParticleFXRenderer1 = geodeOf(GLPerlinPFXManager1);
  GLParticleFXRenderer1->setNodeMask(paletteViewMask);
  GLScene1->addChild(GLParticleFXRenderer1);

  Camera.position = osg::Vec3(0, 4, 3);
  Camera.target = floor;
  Camera.focalLength = 100;
  Camera.depthOfView = 100;
  maper.position = osg::Vec3(0, 4.5f, 10);
  maper.target = Elements;
  maper.focalLength = 100;
  maper.depthOfView = 100;
}

void TForm1::buildMenuAndViews() {
  MainMenu1 = menuBar();
  N1 = MainMenu1->addMenu(QStringLiteral("Файл"));
  NNew = N1->addAction(QStringLiteral("Новая карта"), QKeySequence::New, this, &TForm1::NNewClick);
  N3 = N1->addAction(QStringLiteral("Загрузить"), QKeySequence::Open, this, &TForm1::N3Click);
  N2 = N1->addAction(QStringLiteral("Сохранить"), QKeySequence::Save, this, &TForm1::N2Click);
  NSaveAs = N1->addAction(QStringLiteral("Сохранить как..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                          [this] { saveAs(); });
  N1->addSeparator();
  NImport = N1->addAction(QStringLiteral("Импорт уровня..."), this, &TForm1::NImportClick);
  NExport = N1->addAction(QStringLiteral("Экспорт уровня..."), this, &TForm1::NExportClick);
  NPlay = N1->addAction(QStringLiteral("Играть"), QKeySequence(Qt::Key_F5), this, &TForm1::NPlayClick);
  N4 = N1->addSeparator();
  N5 = N1->addAction(QStringLiteral("Выход"), this, &TForm1::N5Click);
  NEdit = MainMenu1->addMenu(QStringLiteral("Правка"));
  NUndo = NEdit->addAction(QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z), board->undoStack(), &QUndoStack::undo);
  NRedo = NEdit->addAction(QStringLiteral("Повторить"), board->undoStack(), &QUndoStack::redo);
  NRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  NUndo->setEnabled(false);
  NRedo->setEnabled(false);
  connect(board->undoStack(), &QUndoStack::canUndoChanged, NUndo, &QAction::setEnabled);
  connect(board->undoStack(), &QUndoStack::canRedoChanged, NRedo, &QAction::setEnabled);
  connect(board->undoStack(), &QUndoStack::cleanChanged, this, &TForm1::updateCaption);
  connect(board, &Board::changed, this, [this] {
    syncScene();  // marks the board view stale
    updateStatus();
    updateCaption();  // the file the board belongs to follows undo and redo
  });

  StatusCell = new QLabel(this);
  StatusCounts = new QLabel(this);
  statusBar()->addWidget(StatusCell);
  statusBar()->addPermanentWidget(StatusCounts);

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(10);
  GLSceneViewer2 = new OsgView(GLScene1.get(), paletteViewMask, &maper, osg::Vec4(19 / 255.0f, 20 / 255.0f, 28 / 255.0f, 1),
                               central);
  GLSceneViewer2->setFixedWidth(128);
  GLSceneViewer2->setMinimumHeight(200);
  GLSceneViewer1 = new OsgView(GLScene1.get(), boardViewMask, &Camera, osg::Vec4(0, 0, 0, 1), central);
  GLSceneViewer1->setMinimumSize(200, 200);
  GLSceneViewer1->resize(647, 585);
  GLSceneViewer2->resize(128, 585);
  layout->addWidget(GLSceneViewer2);
  layout->addWidget(GLSceneViewer1, 1);
  setCentralWidget(central);
  GLSceneViewer1->installEventFilter(this);
  GLSceneViewer2->installEventFilter(this);
  GLSceneViewer1->afterRender = [] {};
  move(195, 107);
  resize(8 + 128 + 10 + 647 + 8, 8 + 585 + 8 + MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());

  // A save dialog takes any name, a new one included (replacing a file is confirmed); an open dialog an existing file.
  auto fileDialog = [this](const QString& title, const QString& filter, bool save, const QString& suffix) {
    auto* dialog = new QFileDialog(this, title, QString(), filter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
    return dialog;
  };
  const QString filter = QStringLiteral("Карты для змейки (*.snm)");
  SaveDialog1 = fileDialog(QStringLiteral("Сохранение карты"), filter, true, QStringLiteral("snm"));
  OpenDialog1 = fileDialog(QStringLiteral("Загрузка карты"), filter, false, QStringLiteral("snm"));
  const QString levelFilter = QStringLiteral("Уровни змейки (*.lvl)");
  ExportDialog = fileDialog(QStringLiteral("Экспорт уровня"), levelFilter, true, QStringLiteral("lvl"));
  ImportDialog = fileDialog(QStringLiteral("Импорт уровня"), levelFilter, false, QString());
  // Never the program's own folder, where the form's working folder lies.
  lastFolder_ = QDir::homePath();
}

void TForm1::FormCreate() {
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  tiles->setShape(shapeWith(tiles->material(), geodeOf(makePlane(20, 20, 20, 20, tiles->material()))));
  snakeOffset = osg::Vec2(-9.5f, -9.5f);
  for (int i = 0; i < 10; ++i) {
    auto* segment = new SceneObject("", false);
    segment->setShape(snake_part->shape());
    snake->addChild(segment);
  }
  snakeDirection = 3;
  snakeHeadX = 1;
  snakeHeadZ = 2;
  snakeCells.fill(cellOf(1, 2));
  AsyncTimer2->setInterval(50);
  Camera.sceneScale = 1;
  Camera.adjustDistanceToTarget(0.27f * boardSize);
  Camera.depthOfView = Camera.distanceToTarget() * 1.5f + 2 * boardSize;
  tailers->setPosition(osg::Vec3(-9.5f, 0.01f, -9.5f));
  jumpers->setPosition(osg::Vec3(-9.5f, 1.1f, -9.5f));
  bricks->setPosition(osg::Vec3(-9.5f, 0.52f, -9.5f));
  mouseX = GLSceneViewer1->width() / 2;
  mouseY = GLSceneViewer1->height() / 2;
  placing->reset();
  hoveredObject = nullptr;
  brick->setTag(kindBrick);
  tailer->setTag(kindTailer);
  jumper->setTag(kindJumper);
  jumper_ar->setTag(kindJumper);
  jumper_sh->setTag(kindJumper);
  AsyncTimer2->start();
}

SceneObject* TForm1::createobject(int32_t kind) {
  SceneObject* master = nullptr;
  SceneObject* container = nullptr;
  switch (kind) {
    case kindTailer: master = tailer, container = tailers; break;
    case kindBrick: master = brick, container = bricks; break;
    case kindJumper: master = jumper, container = jumpers; break;
    default: return nullptr;
  }
  auto* proxy = new SceneObject(master->getName(), true);
  proxy->setMaterial(master->material());
  proxy->setShape(master->shape());
  // The placed tailer's source copies the palette tailer's settings and draws with the board.
  if (kind == kindTailer) particleSources_.emplace_back(proxy, GLPerlinPFXManager2, particleSources_.front().settings());
  container->addChild(proxy);
  return proxy;
}

void TForm1::CheckControls() {
  if (middleButtonDown) Camera.moveAroundTarget(lastMouseY - mouseY, lastMouseX - mouseX);
  lastMouseX = mouseX;
  lastMouseY = mouseY;
}

void TForm1::sceneProgress(double deltaTime, double newTime) {
  jumperProgress(deltaTime, newTime);
  snakeProgress();
  // Particles age and sources emit once per step, whichever views draw them; sources of removed
  // tailers are dropped.
  std::erase_if(particleSources_, [](const ParticleSource& source) { return !source.alive(); });
  stepParticles(GLPerlinPFXManager1, deltaTime);
  stepParticles(GLPerlinPFXManager2, deltaTime);
  for (ParticleSource& source : particleSources_) source.step(deltaTime);
}

void TForm1::GLCadencer1Progress(double deltaTime, double /*newTime*/) {
  Elements->turn(-20 * deltaTime);
  CheckControls();
  SceneMaterial* scrolling = GLMaterialLibrary2.find("LibMaterial3");
  const osg::Vec2 offset = scrolling->textureOffset();
  scrolling->setTextureOffset(osg::Vec2(offset.x() + deltaTime / 5, offset.y() - deltaTime / 10));
  // The element in hand jumps to the last mouse position over the board even while the mouse is over
  // the palette; the cell under the mouse is looked up again as the camera may have moved.
  if (placingKind != 0) placing->follow(boardCellAt(mouseX, mouseY));
  // Carrying an element, the cell it lands in; else the cell of what the mouse shows.
  const bool carrying = placing->carrying();
  const std::optional<CellCoords> underMouse = !mouseOverBoard_ ? std::nullopt
                                               : carrying       ? boardCellAt(mouseX, mouseY)
                                                                : pointedCellAt(mouseX, mouseY);
  if (underMouse != mouseCell_) {
    mouseCell_ = underMouse;
    updateCursor();
    updateStatus();
  }
  if (boardStale_ || boardMoves()) {
    boardStale_ = false;
    GLSceneViewer1->redraw();
  }
  GLSceneViewer2->redraw();
}

bool TForm1::boardMoves() const {
  const auto* particles = GLPerlinPFXManager2;
  return placing->carrying() || middleButtonDown || tailers->getNumChildren() > 0 ||
         particles->numParticles() > particles->numDeadParticles();
}

void TForm1::followMinimised() {
  if (isMinimized() == minimised_) return;
  minimised_ = isMinimized();
  GLCadencer1->setEnabled(!minimised_);
  // The demo snake waits where it was; one paused by the user stays paused.
  if (minimised_) {
    snakeRanBeforeMinimised_ = AsyncTimer2->isActive();
    AsyncTimer2->stop();
  } else if (snakeRanBeforeMinimised_) {
    AsyncTimer2->start();
  }
}

void TForm1::snakeProgress() {
  for (unsigned i = 0; i < 10 && i < snake->getNumChildren(); ++i) {
    auto* segment = static_cast<SceneObject*>(snake->getChild(i));
    const CellCoords cell = cellCoords(snakeCells[i]);
    segment->setPosition(osg::Vec3(cell.x + snakeOffset.x(), 0, cell.z + snakeOffset.y()));
    const float s = 1.0f / (10.0f / (10 - static_cast<float>(i))) + 0.2f;
    segment->setScale(osg::Vec3(s, s, s));
  }
}

void TForm1::jumperProgress(double deltaTime, double newTime) {
  const float h = 0.5f * static_cast<float>(std::sin(10 * newTime));
  osg::Vec3 p = jumper_ar->position();
  p.y() = Elements->position().y() + h;
  jumper_ar->setPosition(p);
  const float s = jumper_ar->position().y() + 0.5f;
  jumper_sh->setScale(osg::Vec3(s, 1, s));
  jumper_ar->roll(-100 * deltaTime);
}

void TForm1::AsyncTimer1Timer() {
  fpsText_ = QString::number(static_cast<long long>(std::trunc(GLSceneViewer1->framesPerSecond())));
  updateCaption();
  GLSceneViewer1->resetPerformanceMonitor();
}

void TForm1::updateCaption() {
  // The file, a mark while the board differs from it, then the frame rate once there is one.
  const QString name = document->name();
  setWindowModified(document->modified());
  setWindowTitle(fpsText_.isEmpty() ? name + QStringLiteral("[*]") : name + QStringLiteral("[*] — ") + fpsText_);
}

void TForm1::updateStatus() {
  StatusCell->setText(mouseCell_ ? QStringLiteral("Клетка: %1, %2").arg(mouseCell_->x).arg(mouseCell_->z)
                                 : QStringLiteral("Клетка: —"));
  StatusCounts->setText(QStringLiteral("Кирпичи: %1   Тейлеры: %2   Джамперы: %3")
                            .arg(board->count(kindBrick))
                            .arg(board->count(kindTailer))
                            .arg(board->count(kindJumper)));
}

void TForm1::updateCursor() {
  if (!mouseCell_) {
    cellCursor->setNodeMask(0);
    boardStale_ = true;
    return;
  }
  const osg::Vec3 corner = bricks->position();
  cellCursor->setPosition(osg::Vec3(corner.x() + mouseCell_->x, 0.02f, corner.z() + mouseCell_->z));
  cellCursor->setNodeMask(~0u);
  boardStale_ = true;
}

void TForm1::AsyncTimer2Timer() {
  for (int i = 9; i > 0; --i) snakeCells[i] = snakeCells[i - 1];
  if (snakeHeadZ > 17) snakeDirection -= 2;
  if (snakeHeadZ < 2) snakeDirection += 2;
  switch (snakeDirection) {
    case 1: --snakeHeadZ; break;
    case 2: ++snakeHeadX; break;
    case 3: ++snakeHeadZ; break;
    case 4: --snakeHeadX; break;
    default: break;
  }
  snakeCells[0] = cellOf(snakeHeadX, snakeHeadZ);
  boardStale_ = true;
}

void TForm1::turnSnake() {
  if (rightArrowDown_) snakeDirection += 1;
  if (leftArrowDown_) snakeDirection -= 1;
  if (snakeDirection > 4) snakeDirection = 1;
  if (snakeDirection < 1) snakeDirection = 4;
}

void TForm1::FormKeyDown(int /*key*/) { turnSnake(); }

void TForm1::FormKeyPress(QChar key) {
  if (key == QChar(' ')) {
    if (AsyncTimer2->isActive()) AsyncTimer2->stop();
    else AsyncTimer2->start();
  } else if (key == QChar(27)) {
    close();
  }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left) leftArrowDown_ = true;
  if (event->key() == Qt::Key_Right) rightArrowDown_ = true;
  FormKeyDown(event->key());
  // Delete removes the element under the mouse.
  if (event->key() == Qt::Key_Delete && mouseCell_) {
    placing->remove(elementAt(mouseX, mouseY));
  }
  if (event->key() == Qt::Key_Escape) FormKeyPress(QChar(27));
  else if (event->key() == Qt::Key_Space) FormKeyPress(QChar(' '));
  event->accept();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Left) leftArrowDown_ = false;
  if (event->key() == Qt::Key_Right) rightArrowDown_ = false;
}

void TForm1::changeEvent(QEvent* event) {
  // Keys released while another window had the keyboard never reach us.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) leftArrowDown_ = rightArrowDown_ = false;
  if (event->type() == QEvent::WindowStateChange) followMinimised();
  QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // FormCloseQuery: closing waits for an answer about unsaved work.
  if (!maybeKeepWork()) {
    event->ignore();
    return;
  }
  AsyncTimer1->stop();
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const bool board = watched == GLSceneViewer1, palette = watched == GLSceneViewer2;
  if (!board && !palette) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      if (board) {
        GLSceneViewer1MouseDown(mouse->button(), at.x(), at.y());
        if (mouse->button() == Qt::LeftButton) boardPressed_ = true;
      } else if (mouse->button() == Qt::LeftButton) {
        palettePressed_ = true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* widget = static_cast<QWidget*>(watched);
      // A click is a left press and release over the same view.
      const bool inside = widget->rect().contains(mouse->position().toPoint());
      if (board) {
        GLSceneViewer1MouseUp(mouse->button());
        if (mouse->button() == Qt::LeftButton && boardPressed_ && inside) GLSceneViewer1Click();
        if (mouse->button() == Qt::LeftButton) boardPressed_ = false;
      } else if (mouse->button() == Qt::LeftButton) {
        if (palettePressed_ && inside) GLSceneViewer2Click();
        palettePressed_ = false;
      }
      break;
    }
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (board) GLSceneViewer1MouseMove(at.x(), at.y());
      else GLSceneViewer2MouseMove(at.x(), at.y());
      break;
    }
    case QEvent::Enter:
      if (board) mouseOverBoard_ = true;
      break;
    case QEvent::Leave:
      if (board) mouseOverBoard_ = false;
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

std::optional<CellCoords> TForm1::boardCellAt(int x, int y) const {
  const osg::Vec3 direction = GLSceneViewer1->screenToVector(x, GLSceneViewer1->height() - y);
  const std::optional<osg::Vec3> hit = hitSquare(Camera.position, direction, tiles->absolutePosition(), boardSize / 2.0f);
  if (!hit) return std::nullopt;
  // Every container has its corner cell's centre at the same x and z.
  const osg::Vec3 corner = bricks->absolutePosition();
  return CellCoords{snapToBoard(hit->x() - corner.x()), snapToBoard(hit->z() - corner.z())};
}

int32_t TForm1::elementOnPath(const osg::NodePath& path) const {
  for (const osg::Node* node : path) {
    for (const auto& [id, proxy] : proxies_)
      if (proxy == node) return id;
  }
  return 0;
}

std::optional<BoardElement> TForm1::elementAt(int x, int y) const {
  for (const osg::NodePath& path : GLSceneViewer1->pickAll(x, y)) {
    // The floor in front: nothing stands out here, the board cell decides.
    if (std::find(path.begin(), path.end(), tiles) != path.end()) break;
    const int32_t id = elementOnPath(path);
    if (id != 0 && id != placing->dragged()) return board->byId(id);
  }
  const std::optional<CellCoords> cell = boardCellAt(x, y);
  return cell ? board->topAt(cell->x, cell->z) : std::nullopt;
}

std::optional<CellCoords> TForm1::pointedCellAt(int x, int y) const {
  if (const std::optional<BoardElement> element = elementAt(x, y)) return CellCoords{element->x, element->z};
  return boardCellAt(x, y);
}

SceneObject* TForm1::containerOf(int32_t kind) const {
  switch (kind) {
    case kindTailer: return tailers;
    case kindBrick: return bricks;
    case kindJumper: return jumpers;
    default: return nullptr;
  }
}

void TForm1::syncScene() {
  // Held while the containers are emptied, so proxies that stay are not freed on the way.
  std::map<int32_t, osg::ref_ptr<SceneObject>> old(proxies_.begin(), proxies_.end());
  osg::ref_ptr<SceneObject> inHand = placingKind != 0 ? elementInHand : nullptr;
  for (SceneObject* container : {tailers, bricks, jumpers}) container->removeChildren(0, container->getNumChildren());
  proxies_.clear();
  for (const BoardElement& e : this->board->elements()) {
    SceneObject* proxy = nullptr;
    if (auto kept = old.find(e.id); kept != old.end()) {
      proxy = kept->second.get();
      containerOf(e.kind)->addChild(proxy);
    } else {
      proxy = createobject(e.kind);
    }
    proxy->setPosition(osg::Vec3(static_cast<float>(e.x), 0, static_cast<float>(e.z)));
    proxies_[e.id] = proxy;
  }
  // The element in hand stays the last child of its container.
  if (inHand) containerOf(placingKind)->addChild(inHand.get());
  placing->boardChanged();
  boardStale_ = true;
}

void TForm1::GLSceneViewer1Click() { placing->commit(); }

void TForm1::GLSceneViewer1MouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::MiddleButton) middleButtonDown = true;
  lastMouseX = x;
  lastMouseY = y;
  mouseX = x;
  mouseY = y;
  // A right press deletes the element under the mouse; a left press on one picks it up for a drag.
  if (button == Qt::RightButton) placing->remove(elementAt(x, y));
  else if (button == Qt::LeftButton && placingKind == 0) placing->press(elementAt(x, y));
}

void TForm1::GLSceneViewer1MouseMove(int x, int y) {
  mouseX = x;
  mouseY = y;
  boardStale_ = true;
  mouseOverBoard_ = true;
  if (placing->dragged() != 0) placing->move(boardCellAt(x, y));
}

void TForm1::GLSceneViewer1MouseUp(Qt::MouseButton button) {
  if (button == Qt::MiddleButton) middleButtonDown = false;
  if (button == Qt::LeftButton && placing->dragged() != 0) placing->release(boardCellAt(mouseX, mouseY));
}

void TForm1::GLSceneViewer2MouseMove(int x, int y) {
  const std::optional<osg::NodePath> path = GLSceneViewer2->pick(x, y);
  SceneObject* picked = path ? drawableObjectOn(*path) : nullptr;
  if (picked == hoveredObject) return;
  if (hoveredObject) {
    // Each material gets its own colour back, the arrow's translucency included.
    if (SceneMaterial* m = hoveredObject->material()) m->setDiffuse(m->ownDiffuse());
    GLSceneViewer2->setCursor(Qt::ArrowCursor);
  }
  if (picked) {
    if (SceneMaterial* m = picked->material()) m->setDiffuse(osg::Vec4(1, 1, 0, 1));
    GLSceneViewer2->setCursor(Qt::PointingHandCursor);
  }
  hoveredObject = picked;
  boardStale_ = true;  // the board's elements share the palette's materials
}

void TForm1::GLSceneViewer2Click() {
  placing->paletteClick(hoveredObject ? std::optional<int32_t>(hoveredObject->tag()) : std::nullopt);
}

SceneObject* TForm1::makeElement(int32_t kind) { return createobject(kind); }

SceneObject* TForm1::proxyOf(int32_t id) const {
  const auto proxy = proxies_.find(id);
  return proxy != proxies_.end() ? proxy->second : nullptr;
}

void TForm1::adopt(int32_t id, SceneObject* proxy) { proxies_[id] = proxy; }

void TForm1::resync() { syncScene(); }

void TForm1::touched() { boardStale_ = true; }

void TForm1::N5Click() { close(); }

std::vector<MapRecord> TForm1::boardRecords() const { return document->records(placing->inHand()); }

bool TForm1::failed(const Outcome& outcome, const QString& title) {
  if (outcome.done) return false;
  // Also on stderr, for whoever started the editor from a terminal or a script.
  std::fprintf(stderr, "plotwick: %s\n", outcome.error.toLocal8Bit().constData());
  QMessageBox::warning(this, title, outcome.error);
  return true;
}

bool TForm1::saveMapTo(const QString& path) {
  // On failure the old file is as it was and the work unsaved: the caption keeps its mark.
  if (failed(document->save(path, placing->inHand()), QStringLiteral("Не удалось сохранить карту"))) return false;
  updateCaption();
  return true;
}

bool TForm1::loadMapFrom(const QString& path) {
  const Outcome loaded = document->load(path);
  if (failed(loaded, QStringLiteral("Не удалось загрузить карту"))) return false;
  updateCaption();
  if (!loaded.notes.isEmpty())
    QMessageBox::information(this, QStringLiteral("Карта загружена не вся"),
                             QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + loaded.notes.join(QChar('\n')));
  return true;
}

bool TForm1::exportLevelTo(const QString& path) {
  const Outcome exported = document->exportLevel(path, placing->inHand());
  if (failed(exported, QStringLiteral("Не удалось экспортировать уровень"))) return false;
  if (!exported.notes.isEmpty()) {
    QMessageBox::information(this, QStringLiteral("Уровень записан с предупреждениями"),
                             QDir::toNativeSeparators(path) + QStringLiteral("\n\n") + exported.notes.join(QChar('\n')));
  } else {
    statusBar()->showMessage(QStringLiteral("Уровень записан: %1").arg(QDir::toNativeSeparators(path)), 5000);
  }
  return true;
}

bool TForm1::importLevelFrom(const QString& path) {
  const Outcome imported = document->importLevel(path);
  if (failed(imported, QStringLiteral("Не удалось импортировать уровень"))) return false;
  if (!imported.notes.isEmpty())
    QMessageBox::information(this, QStringLiteral("Уровень импортирован"), imported.notes.join(QChar('\n')));
  return true;
}

bool TForm1::maybeKeepWork() {
  if (!document->modified()) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Несохранённые изменения"),
                  QStringLiteral("Карта изменена. Сохранить изменения?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
  box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return save();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

QString TForm1::chooseFile(QFileDialog* dialog, const QString& suggested) {
  dialog->setDirectory(lastFolder_);
  if (!suggested.isEmpty()) dialog->selectFile(suggested);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  const QString chosen = dialog->selectedFiles().constFirst();
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return chosen;
}

bool TForm1::save() { return board->file().isEmpty() ? saveAs() : saveMapTo(board->file()); }

bool TForm1::saveAs() {
  const QString path = chooseFile(SaveDialog1);
  return !path.isEmpty() && saveMapTo(path);
}

void TForm1::N2Click() { save(); }

void TForm1::N3Click() {
  if (!maybeKeepWork()) return;
  const QString path = chooseFile(OpenDialog1);
  if (!path.isEmpty()) loadMapFrom(path);
}

void TForm1::NNewClick() {
  if (!maybeKeepWork()) return;
  document->clear();
  updateCaption();
}

void TForm1::NImportClick() {
  if (!maybeKeepWork()) return;
  const QString path = chooseFile(ImportDialog);
  if (!path.isEmpty()) importLevelFrom(path);
}

namespace {

// With no start the game is lost at once; with several, only the last counts. True to go on.
bool startIsWanted(QWidget* parent, const std::vector<MapRecord>& records) {
  const QStringList notes = exportNotes(levelTextOf(records));
  const int jumpers = static_cast<int>(std::count_if(records.begin(), records.end(),
                                                     [](const MapRecord& r) { return r.kind == kindJumper; }));
  if (jumpers == 1) return true;
  return QMessageBox::question(parent, QStringLiteral("Старт змейки"),
                               notes.constFirst() + QStringLiteral("\n\nВсё равно продолжить?")) == QMessageBox::Yes;
}

}  // namespace

void TForm1::NExportClick() {
  if (!startIsWanted(this, boardRecords())) return;
  const QString path = chooseFile(ExportDialog, levelNameFor(board->file()));
  if (!path.isEmpty()) exportLevelTo(path);
}

bool TForm1::play() {
  QStringList looked;
  const std::optional<GameLocation> game = findGame(QCoreApplication::applicationDirPath(), &looked);
  if (!game) {
    QMessageBox::warning(this, QStringLiteral("Игра не найдена"),
                         QStringLiteral("Игра не найдена. Искали здесь:\n") + looked.join(QChar('\n')));
    return false;
  }
  QString error;
  const QString folder = preparePlayFolder(*game, boardRecords(), QDir::tempPath(), &error);
  GameRun* run = folder.isEmpty() ? nullptr : GameRun::start(*game, folder, this, &error);
  if (!run) {
    QMessageBox::warning(this, QStringLiteral("Не удалось запустить игру"), error);
    return false;
  }
  connect(run, &GameRun::ended, this, [this, run](bool failed, const QString& message) {
    run->deleteLater();
    if (!failed) {
      statusBar()->showMessage(message, 5000);
      return;
    }
    // Kept in the status bar until the next message, and shown without holding up the editor.
    statusBar()->showMessage(message);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Игра завершилась с ошибкой"), message,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
  statusBar()->showMessage(QStringLiteral("Игра запущена на этой карте"), 5000);
  return true;
}

void TForm1::NPlayClick() {
  if (startIsWanted(this, boardRecords())) play();
}
