#include "Unit1.h"

#include "scene/shapes.h"

#include <osg/Billboard>
#include <osg/CullFace>
#include <osg/Depth>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/PolygonMode>
#include <osgFX/Scribe>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <cstring>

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

// Milliseconds between cadencer steps: smooth on screen without spinning an idle core.
constexpr int cadencerIntervalMs = 16;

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

// Solid faces with black edges, the look of the hidden-line shader.
osg::Node* scribed(osg::Node* node) {
  auto* scribe = new osgFX::Scribe;
  scribe->setWireframeColor(osg::Vec4(0, 0, 0, 1));
  scribe->setWireframeLineWidth(2);
  scribe->addChild(node);
  return scribe;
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
  buildScene();
  buildMenuAndViews();
  GLCadencer1 = new Cadencer(this);
  connect(GLCadencer1, &Cadencer::progress, this, [this](double dt, double t) {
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
  AsyncTimer1->start();
  GLCadencer1->setEnabled(true);
}

TForm1::~TForm1() {
  GLCadencer1->setEnabled(false);
  if (Form1 == this) Form1 = nullptr;
  elementInHand = nullptr;
  hoveredObject = nullptr;
  placingKind = 0;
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
  tiles = new SceneObject("tiles", true);
  tiles->setMaterial(m0);
  tiles->setShape(shapeWith(m0, geodeOf(makePlane(1, 1, 1, 1, m0))));
  floor->addChild(tiles);
  bricks = new SceneObject("bricks", false);
  tailers = new SceneObject("tailers", false);
  jumpers = new SceneObject("jumpers", false);
  for (SceneObject* container : {bricks, tailers, jumpers}) floor->addChild(container);

  snake_part = new SceneObject("snake_part", false);
  snake_part->setNodeMask(0);
  snake_hd = new SceneObject("snake_hd", true);
  snake_hd->setMaterial(m1);
  auto* sprite = new osg::Billboard;
  sprite->setMode(osg::Billboard::POINT_ROT_EYE);
  sprite->setNormal(osg::Vec3(0, -1, 0));
  sprite->addDrawable(makeSpriteQuad(m1));
  osg::Group* headShape = shapeWith(m1, sprite);
  noDepthWrites(headShape);
  snake_hd->setShape(headShape);
  snake_hd->setPosition(osg::Vec3(0, 1, 0));
  snake_sh = new SceneObject("snake_sh", true);
  snake_sh->setMaterial(m2);
  osg::Group* snakeShadow = shapeWith(m2, geodeOf(makePlane(1, 1, 1, 1, m2)));
  noDepthWrites(snakeShadow);
  snake_sh->setShape(snakeShadow);
  snake_sh->setPosition(osg::Vec3(0, 0.01f, 0));
  auto* snakePartShape = new osg::Group;
  snakePartShape->addChild(snake_hd);
  snakePartShape->addChild(snake_sh);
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
  brick = new SceneObject("brick", true);
  brick->setMaterial(m4);
  brick->setShape(shapeWith(m4, scribed(geodeOf(makeCube(1, m4)))));
  brick->setPosition(osg::Vec3(0, 3, 0));
  Elements->addChild(brick);
  tailer = new SceneObject("tailer", true);
  tailer->setMaterial(m3);
  tailer->setShape(shapeWith(m3, scribed(geodeOf(makeFrustum(1, 1, 0.5f, m3)))));
  particleSources_.emplace_back(tailer, GLPerlinPFXManager1, ParticleSourceSettings{});
  Elements->addChild(tailer);
  jumper = new SceneObject("jumper", false);
  jumper->setPosition(osg::Vec3(0, -3, 0));
  jumper_ar = new SceneObject("jumper_ar", true);
  jumper_ar->setMaterial(m5);
  jumper_ar->setShape(shapeWith(m5, outlined(geodeOf(makeArrow({1, 0.2f, 0.1f, 1, 0.3f, 0.5f, 0.2f, 4}, m5)))));
  jumper_sh = new SceneObject("jumper_sh", true);
  jumper_sh->setMaterial(m2);
  osg::Group* jumperShadow = shapeWith(m2, geodeOf(makePlane(1, 1, 1, 1, m2)));
  noDepthWrites(jumperShadow);
  jumper_sh->setShape(jumperShadow);
  jumper_sh->setPosition(osg::Vec3(0, -0.99f, 0));
  auto* jumperShape = new osg::Group;
  jumperShape->addChild(jumper_ar);
  jumperShape->addChild(jumper_sh);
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
  N3 = N1->addAction(QStringLiteral("Загрузить"), this, &TForm1::N3Click);
  N2 = N1->addAction(QStringLiteral("Сохранить"), this, &TForm1::N2Click);
  N4 = N1->addSeparator();
  N5 = N1->addAction(QStringLiteral("Выход"), this, &TForm1::N5Click);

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
  resize(8 + 128 + 10 + 647 + 8, 8 + 585 + 8 + MainMenu1->sizeHint().height());

  const QString filter = QStringLiteral("Карты для змейки (*.snm)");
  SaveDialog1 = new QFileDialog(this, QStringLiteral("Сохранение карты"), QString(), filter);
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  // Any name may be chosen when saving, a new one included; replacing a file is confirmed.
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  SaveDialog1->setDefaultSuffix(QStringLiteral("snm"));
  OpenDialog1 = new QFileDialog(this, QStringLiteral("Загрузка карты"), QString(), filter);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setDefaultSuffix(QStringLiteral("snm"));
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
  placingKind = 0;
  elementInHand = nullptr;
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
  if (placingKind != 0 && elementInHand) {
    const osg::Vec3 start = Camera.position;
    const osg::Vec3 direction = GLSceneViewer1->screenToVector(mouseX, GLSceneViewer1->height() - mouseY);
    // The board plane faces up through the tiles' origin; hits count within its 20 × 20 extent.
    const osg::Vec3 centre = tiles->absolutePosition();
    if (std::abs(direction.y()) > 1e-9f) {
      const float t = (centre.y() - start.y()) / direction.y();
      const osg::Vec3 hit = start + direction * t;
      const float half = boardSize / 2.0f;
      if (t >= 0 && std::abs(hit.x() - centre.x()) <= half && std::abs(hit.z() - centre.z()) <= half) {
        elementInHand->setAbsolutePosition(hit);
        const osg::Vec3 local = elementInHand->position();
        elementInHand->setPosition(osg::Vec3(std::nearbyint(local.x()), 0, std::nearbyint(local.z())));
      }
    }
  }
  GLSceneViewer1->update();
  GLSceneViewer2->update();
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
  setWindowTitle(QString::number(static_cast<long long>(std::trunc(GLSceneViewer1->framesPerSecond()))));
  GLSceneViewer1->resetPerformanceMonitor();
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
  QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  AsyncTimer1->stop();  // FormCloseQuery: closing is always allowed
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
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::GLSceneViewer1Click() { placingKind = 0; }

void TForm1::GLSceneViewer1MouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::MiddleButton) middleButtonDown = true;
  lastMouseX = x;
  lastMouseY = y;
}

void TForm1::GLSceneViewer1MouseMove(int x, int y) {
  mouseX = x;
  mouseY = y;
}

void TForm1::GLSceneViewer1MouseUp(Qt::MouseButton button) {
  if (button == Qt::MiddleButton) middleButtonDown = false;
}

void TForm1::GLSceneViewer2MouseMove(int x, int y) {
  const std::optional<osg::NodePath> path = GLSceneViewer2->pick(x, y);
  SceneObject* picked = path ? drawableObjectOn(*path) : nullptr;
  if (picked == hoveredObject) return;
  if (hoveredObject) {
    if (SceneMaterial* m = hoveredObject->material()) m->setDiffuse(osg::Vec4(1, 1, 1, 1));
    GLSceneViewer2->setCursor(Qt::ArrowCursor);
  }
  if (picked) {
    if (SceneMaterial* m = picked->material()) m->setDiffuse(osg::Vec4(1, 1, 0, 1));
    GLSceneViewer2->setCursor(Qt::PointingHandCursor);
  }
  hoveredObject = picked;
}

void TForm1::GLSceneViewer2Click() {
  if (placingKind != 0 && hoveredObject) {
    if (elementInHand) {
      for (osg::Group* parent : elementInHand->getParents()) parent->removeChild(elementInHand);
    }
    elementInHand = nullptr;
    placingKind = 0;
  } else if (hoveredObject) {
    placingKind = hoveredObject->tag();
  }
  elementInHand = createobject(placingKind);
}

void TForm1::N5Click() { close(); }

std::vector<MapRecord> TForm1::boardRecords() const {
  std::vector<MapRecord> records;
  const std::pair<SceneObject*, int32_t> containers[] = {{tailers, kindTailer}, {bricks, kindBrick}, {jumpers, kindJumper}};
  for (const auto& [container, kind] : containers) {
    for (unsigned i = 0; i < container->getNumChildren(); ++i) {
      auto* element = static_cast<SceneObject*>(container->getChild(i));
      records.push_back({kind, cellOfPosition(element->position().x(), element->position().z())});
    }
  }
  return records;
}

void TForm1::showFileError(const QString& title, const QString& path, const QString& reason) {
  QMessageBox::warning(this, title, QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), reason));
}

bool TForm1::saveMapTo(const QString& path) {
  const std::vector<uint8_t> bytes = writeMap(boardRecords());
  // Written beside the target and moved over it, so a failed save leaves any old file whole.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    showFileError(QStringLiteral("Не удалось сохранить карту"), path, file.errorString());
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  if (!file.commit()) {
    showFileError(QStringLiteral("Не удалось сохранить карту"), path, file.errorString());
    return false;
  }
  return true;
}

bool TForm1::loadMapFrom(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    showFileError(QStringLiteral("Не удалось загрузить карту"), path, file.errorString());
    return false;
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    showFileError(QStringLiteral("Не удалось загрузить карту"), path, file.errorString());
    return false;
  }
  const std::vector<MapRecord> records =
      readMap(std::span(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
  // The element in hand goes with the board; placing ends so it is never touched again.
  placingKind = 0;
  elementInHand = nullptr;
  for (SceneObject* container : {tailers, bricks, jumpers}) container->removeChildren(0, container->getNumChildren());
  for (const MapRecord& record : records) {
    if (SceneObject* element = createobject(record.kind)) {
      const CellCoords cell = cellCoords(record.cell);
      element->setPosition(osg::Vec3(static_cast<float>(cell.x), 0, static_cast<float>(cell.z)));
    }
  }
  return true;
}

void TForm1::N2Click() {
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return;
  saveMapTo(SaveDialog1->selectedFiles().constFirst());
}

void TForm1::N3Click() {
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return;
  loadMapFrom(OpenDialog1->selectedFiles().constFirst());
}
