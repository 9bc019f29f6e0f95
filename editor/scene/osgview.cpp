#include "osgview.h"

#include "sceneobject.h"

#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <utility>

#include <osg/Geometry>
#include <osg/Viewport>

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Millimetres per inch over the dots per inch the focal length is measured against.
constexpr double millimetresPerPixel = 25.4 / 96.0;

osg::Matrix windowMatrix(int w, int h) {
  osg::ref_ptr<osg::Viewport> viewport = new osg::Viewport(0, 0, w, h);
  return viewport->computeWindowMatrix();
}

}  // namespace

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
  position = t + osg::Vec3(across * std::sin(newAzimuth), distance * std::sin(newElevation),
                           across * std::cos(newAzimuth));
  up = osg::Vec3(0, 1, 0);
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

OsgView::OsgView(osg::Node* scene, unsigned cullMask, SceneCamera* camera, const osg::Vec4& background,
                 QWidget* parent)
    : QOpenGLWidget(parent), scene_(scene), cullMask_(cullMask), camera_(camera), background_(background) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  // One viewer per widget: each embedded window gets a context id of its own, so textures and
  // buffers are made separately for each view's GL context.
  viewer_ = new osgViewer::Viewer;
  viewer_->setThreadingModel(osgViewer::Viewer::SingleThreaded);
  window_ = viewer_->setUpViewerAsEmbeddedInWindow(0, 0, std::max(width(), 1), std::max(height(), 1));
  viewer_->setSceneData(scene_.get());
  viewer_->setKeyEventSetsDone(0);
  viewer_->setQuitEventSetsDone(false);
  osg::Camera* cam = viewer_->getCamera();
  cam->setCullMask(cullMask_);
  cam->setClearColor(background_);
  cam->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  cam->setClearStencil(0);
  cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  cam->setCullingMode(cam->getCullingMode() & ~osg::CullSettings::SMALL_FEATURE_CULLING);
  countingSince_ = nowMs();
}

OsgView::~OsgView() {
  // Release the view's GL objects while its context still exists.
  makeCurrent();
  viewer_->setSceneData(nullptr);
  viewer_ = nullptr;
  doneCurrent();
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
}

void OsgView::applyCamera(osg::Camera* cam, int w, int h) const {
  cam->setViewMatrix(camera_->viewMatrix());
  cam->setProjectionMatrix(camera_->projectionMatrix(w, h));
}

void OsgView::paintGL() {
  // The widget draws into its own framebuffer object; OSG must bind that one, not the window's.
  window_->setDefaultFboId(defaultFramebufferObject());
  const osg::Viewport* vp = viewer_->getCamera()->getViewport();
  applyCamera(viewer_->getCamera(), vp ? static_cast<int>(vp->width()) : width(),
              vp ? static_cast<int>(vp->height()) : height());
  viewer_->advance();
  viewer_->renderingTraversals();
  ++frames_;
  ++totalFrames_;
  if (afterRender) afterRender();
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
  visitor.setTraversalMask(cullMask_);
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
  const osg::Matrix vpw = camera_->viewMatrix() * camera_->projectionMatrix(pw, ph) *
                          windowMatrix(pw, ph);
  const osg::Matrix inverse = osg::Matrix::inverse(vpw);
  const osg::Vec3 nearPoint = osg::Vec3(x * ratio, y * ratio, 0) * inverse;
  const osg::Vec3 farPoint = osg::Vec3(x * ratio, y * ratio, 1) * inverse;
  osg::Vec3 direction = farPoint - nearPoint;
  direction.normalize();
  return direction;
}

QPointF OsgView::project(const osg::Vec3& world) const {
  const osg::Matrix vpw = camera_->viewMatrix() * camera_->projectionMatrix(width(), height()) *
                          windowMatrix(width(), height());
  const osg::Vec3 p = world * vpw;
  return {p.x(), height() - p.y()};
}
