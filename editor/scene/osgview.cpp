#include "osgview.h"

#include "sceneobject.h"

#include <OpenThreads/Affinity>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <QCoreApplication>
#include <QDateTime>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QOpenGLWindow>
#include <QPainter>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <sched.h>

#include <osg/Geometry>
#include <osg/Viewport>

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The processors the form's thread may run on as the first view is made, before any viewer has moved it.
const OpenThreads::Affinity& startedOn() {
  static const OpenThreads::Affinity processors = [] {
    OpenThreads::Affinity allowed;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
      for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) allowed.add(cpu);
    return allowed;
  }();
  return processors;
}

// Millimetres per inch over the dots per inch the focal length is measured against.
constexpr double millimetresPerPixel = 25.4 / 96.0;

osg::Matrix windowMatrix(int w, int h) {
  osg::ref_ptr<osg::Viewport> viewport = new osg::Viewport(0, 0, w, h);
  return viewport->computeWindowMatrix();
}

}  // namespace

// The native window a view draws into. It never takes the keyboard focus, so the form's shortcuts keep
// working after a click on a view; its pointer events are handed to the view as if they were its own.
class OsgSurface : public QOpenGLWindow {
 public:
  explicit OsgSurface(OsgView* view) : view_(view) { setFlag(Qt::WindowDoesNotAcceptFocus); }

 protected:
  void initializeGL() override { view_->initializeGL(); }
  void resizeGL(int w, int h) override { view_->resizeGL(w, h); }
  void paintGL() override { view_->paintGL(defaultFramebufferObject()); }
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::Enter:
      case QEvent::Leave: {
        // The view's own position equals the window's: the window fills the view.
        std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(view_, copy.get());
        event->setAccepted(copy->isAccepted());
        return true;
      }
      default: return QOpenGLWindow::event(event);
    }
  }

 private:
  OsgView* view_;
};

osg::Vec3 SceneCamera::targetPosition() const { return target ? target->absolutePosition() : osg::Vec3(); }

float SceneCamera::distanceToTarget() const { return (position - targetPosition()).length(); }

void SceneCamera::adjustDistanceToTarget(float factor) {
  const osg::Vec3 t = targetPosition();
  position = t + (position - t) * factor;
}

void SceneCamera::moveAroundTarget(double pitch, double turn) {
  const osg::Vec3 t = targetPosition();
  const osg::Vec3 offset = position - t;
  const double distance = offset.length();
  if (distance < 1e-6) return;
  const double elevation = osg::RadiansToDegrees(std::asin(std::clamp(offset.y() / distance, -1.0, 1.0)));
  const double azimuth = osg::RadiansToDegrees(std::atan2(offset.x(), offset.z()));
  const double newElevation = osg::DegreesToRadians(std::clamp(elevation - pitch, minElevation, maxElevation));
  const double newAzimuth = osg::DegreesToRadians(azimuth + turn);
  const double across = distance * std::cos(newElevation);
  position =
      t + osg::Vec3(across * std::sin(newAzimuth), distance * std::sin(newElevation), across * std::cos(newAzimuth));
  up = osg::Vec3(0, 1, 0);
}

void SceneCamera::frame(const std::vector<osg::Vec3>& points, int w, int h, int margin) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  const osg::Vec3 t = targetPosition();
  osg::Vec3 away = position - t;
  if (away.normalize() < 1e-6f || points.empty()) return;
  // Inside by the margin, in normalised device coordinates, and in front; the depth of view is the caller's.
  const double insideX = std::max(0.0, 1 - 2.0 * margin / w), insideY = std::max(0.0, 1 - 2.0 * margin / h);
  const auto allShow = [&](float distance) {
    SceneCamera at = *this;
    at.position = t + away * distance;
    const osg::Matrix toClip = at.viewMatrix() * at.projectionMatrix(w, h);
    return std::all_of(points.begin(), points.end(), [&](const osg::Vec3& p) {
      const osg::Vec4 clip = osg::Vec4(p * sceneScale, 1) * toClip;
      return clip.w() > 0 && std::abs(clip.x()) <= insideX * clip.w() && std::abs(clip.y()) <= insideY * clip.w();
    });
  };
  // Every point shows from far enough away, and showing does not stop once it starts: halve the interval.
  float near = 0, far = std::max(distanceToTarget(), 1.0f);
  while (!allShow(far) && far < 1e6f) far *= 2;
  for (int i = 0; i < 40; ++i) {
    const float middle = (near + far) / 2;
    (allShow(middle) ? far : near) = middle;
  }
  position = t + away * far;
}

osg::Matrix SceneCamera::viewMatrix() const {
  return osg::Matrix::lookAt(position * sceneScale, targetPosition() * sceneScale, up);
}

osg::Matrix SceneCamera::projectionMatrix(int w, int h) const {
  w = std::max(w, 1);
  h = std::max(h, 1);
  // tan(half angle) = pixels x millimetresPerPixel / 4 / focalLength: a focal length of 100 shows
  // the 647-pixel board view about 46 degrees across; the near plane follows the larger side.
  const double maxDim = std::max(w, h);
  const double nearPlane = focalLength / (millimetresPerPixel * maxDim);
  const double halfW = 0.25 * w / maxDim, halfH = 0.25 * h / maxDim;
  return osg::Matrix::frustum(-halfW, halfW, -halfH, halfH, nearPlane, nearPlane + depthOfView);
}

OsgView::OsgView(osg::Node* scene, unsigned cullMask, SceneCamera* camera, const osg::Vec4& background, QWidget* parent)
    : QWidget(parent),
      scene_(scene),
      cullMask_(cullMask),
      camera_(camera),
      background_(background),
      surface_(new OsgSurface(this)) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  QWidget* container = QWidget::createWindowContainer(surface_, this, Qt::WindowDoesNotAcceptFocus);
  container->setFocusPolicy(Qt::NoFocus);
  container->setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container);
  // One viewer per widget: each embedded window gets a context id of its own, so textures and
  // buffers are made separately for each view's GL context.
  viewer_ = new osgViewer::Viewer;
  viewer_->setThreadingModel(osgViewer::Viewer::SingleThreaded);
  // The viewer would pin the thread it is realized on, the form's, to the first processor, or without a
  // choice of its own spread it over every one: that thread keeps the processors the editor was started on.
  viewer_->setUseConfigureAffinity(false);
  viewer_->setProcessorAffinity(startedOn());
  window_ = viewer_->setUpViewerAsEmbeddedInWindow(0, 0, std::max(width(), 1), std::max(height(), 1));
  viewer_->setSceneData(scene_.get());
  viewer_->setKeyEventSetsDone(0);
  viewer_->setQuitEventSetsDone(false);
  osg::Camera* cam = viewer_->getCamera();
  cam->setCullMask(cullMask_ | drawOnlyMask);
  cam->setClearColor(background_);
  cam->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  cam->setClearStencil(0);
  cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  cam->setCullingMode(cam->getCullingMode() & ~osg::CullSettings::SMALL_FEATURE_CULLING);
  countingSince_ = nowMs();
}

OsgView::~OsgView() {
  // Release the view's GL objects while its context still exists.
  if (surface_->context()) {
    surface_->makeCurrent();
    viewer_->setSceneData(nullptr);
    viewer_ = nullptr;
    surface_->doneCurrent();
  }
}

QImage grabWithViews(QWidget* window) {
  // Qt's own grab leaves native child windows out, and the views are drawn in such windows.
  QImage picture = window->grab().toImage();
  QPainter painter(&picture);
  for (OsgView* view : window->findChildren<OsgView*>()) {
    if (view->isVisible())
      painter.drawImage(QRect(view->mapTo(window, QPoint()), view->size()), view->grabFramebuffer());
  }
  return picture;
}

void OsgView::redraw() {
  // A window out of sight draws nothing; it is drawn afresh when it shows again.
  if (surface_->isExposed()) surface_->update();
}

QImage OsgView::grabFramebuffer() { return surface_->grabFramebuffer(); }

bool OsgView::event(QEvent* event) {
  if (event->type() == QEvent::CursorChange) surface_->setCursor(cursor());
  return QWidget::event(event);
}

double OsgView::framesPerSecond() const {
  const qint64 elapsed = nowMs() - countingSince_;
  return elapsed > 0 ? frames_ * 1000.0 / elapsed : 0.0;
}

void OsgView::resetPerformanceMonitor() {
  frames_ = 0;
  countingSince_ = nowMs();
}

void OsgView::initializeGL() { viewer_->realize(); }

void OsgView::resizeGL(int w, int h) {
  const qreal ratio = devicePixelRatioF();
  const int pw = static_cast<int>(w * ratio), ph = static_cast<int>(h * ratio);
  window_->resized(0, 0, pw, ph);
  viewer_->getCamera()->setViewport(0, 0, pw, ph);
  if (resized) resized(pw, ph);
}

void OsgView::applyCamera(osg::Camera* cam, int w, int h) const {
  cam->setViewMatrix(camera_->viewMatrix());
  cam->setProjectionMatrix(camera_->projectionMatrix(w, h));
}

void OsgView::paintGL(unsigned framebuffer) {
  // The surface may draw into a framebuffer object of its own; OSG must bind that one.
  window_->setDefaultFboId(framebuffer);
  const osg::Viewport* vp = viewer_->getCamera()->getViewport();
  applyCamera(viewer_->getCamera(), vp ? static_cast<int>(vp->width()) : width(),
              vp ? static_cast<int>(vp->height()) : height());
  viewer_->advance();
  viewer_->renderingTraversals();
  ++frames_;
  ++totalFrames_;
}

std::optional<osg::NodePath> OsgView::pick(int x, int y) const {
  std::vector<osg::NodePath> paths = pickAll(x, y);
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

std::vector<osg::NodePath> OsgView::pickAll(int x, int y) const {
  const qreal ratio = devicePixelRatioF();
  const int pw = static_cast<int>(width() * ratio), ph = static_cast<int>(height() * ratio);
  // A camera of our own for the pick, so picking works before the first frame has been drawn.
  osg::ref_ptr<osg::Camera> cam = new osg::Camera;
  cam->setViewport(0, 0, pw, ph);
  applyCamera(cam.get(), pw, ph);
  auto* picker =
      new osgUtil::LineSegmentIntersector(osgUtil::Intersector::WINDOW, (x + 0.5) * ratio, ph - (y + 0.5) * ratio);
  osgUtil::IntersectionVisitor visitor(picker);
  visitor.setTraversalMask(cullMask_ | pickOnlyMask);
  cam->addChild(scene_.get());
  cam->accept(visitor);
  cam->removeChildren(0, cam->getNumChildren());
  std::vector<osg::NodePath> paths;
  for (const auto& hit : picker->getIntersections()) {
    if (dynamic_cast<const osg::Geometry*>(hit.drawable.get())) paths.push_back(hit.nodePath);
  }
  return paths;
}

osg::Vec3 OsgView::screenToVector(double x, double y) const {
  const qreal ratio = devicePixelRatioF();
  const int pw = static_cast<int>(width() * ratio), ph = static_cast<int>(height() * ratio);
  const osg::Matrix vpw = camera_->viewMatrix() * camera_->projectionMatrix(pw, ph) * windowMatrix(pw, ph);
  const osg::Matrix inverse = osg::Matrix::inverse(vpw);
  const osg::Vec3 nearPoint = osg::Vec3(x * ratio, y * ratio, 0) * inverse;
  const osg::Vec3 farPoint = osg::Vec3(x * ratio, y * ratio, 1) * inverse;
  osg::Vec3 direction = farPoint - nearPoint;
  direction.normalize();
  return direction;
}

QPointF OsgView::project(const osg::Vec3& world) const {
  const osg::Matrix vpw =
      camera_->viewMatrix() * camera_->projectionMatrix(width(), height()) * windowMatrix(width(), height());
  const osg::Vec3 p = world * vpw;
  return {p.x(), height() - p.y()};
}

void useViewSurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);
}
