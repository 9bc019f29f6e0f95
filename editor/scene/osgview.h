// One scene viewer: a widget showing the shared scene through its own embedded OSG view, with a camera
// placed the way the form places it (position, target, focal length, depth of view). It draws into a
// native child window of its own, so a new frame is swapped onto the screen by itself rather than
// composed with the whole form by Qt, which on software GL cost more than the scene.
#pragma once

#include <osg/Camera>
#include <osg/Node>
#include <osgViewer/Viewer>

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class SceneObject;
class OsgSurface;

// A camera of the scene: where it is, what it looks at, and how wide it sees.
struct SceneCamera {
  osg::Vec3 position;
  osg::Vec3 up{0, 1, 0};
  SceneObject* target = nullptr;
  float focalLength = 100;
  float depthOfView = 100;
  float sceneScale = 1;

  osg::Vec3 targetPosition() const;
  float distanceToTarget() const;
  // Moves along the line to the target so the distance becomes `factor` times the present one.
  void adjustDistanceToTarget(float factor);
  // Orbits the target, degrees: turn about the world's vertical axis, pitch about the camera's
  // horizontal axis (a positive pitch lowers the camera), its height held between minElevation and
  // maxElevation above the board, so the board never rolls or turns over.
  void moveAroundTarget(double pitch, double turn);
  static constexpr double minElevation = 5;
  static constexpr double maxElevation = 89;
  // Moves along the line to the target, the viewing angle kept, to the distance where every point shows
  // in a viewport of w × h pixels with `margin` pixels to spare on each side, none farther than needed.
  void frame(const std::vector<osg::Vec3>& points, int w, int h, int margin);
  osg::Matrix viewMatrix() const;
  // Perspective of a viewport of w × h pixels: the focal length is in millimetres on a 96-dpi
  // screen, the near plane follows from it and the far plane lies depthOfView beyond.
  osg::Matrix projectionMatrix(int w, int h) const;
};

// A picture of a window as the screen shows it: its widgets with the last frame of each view on top.
QImage grabWithViews(QWidget* window);

// The GL every view draws with, set before the application is made: the fixed-function pipeline (a
// compatibility profile), a depth buffer and a stencil.
void useViewSurfaceFormat();

class OsgView : public QWidget {
  Q_OBJECT
 public:
  OsgView(osg::Node* scene, unsigned cullMask, SceneCamera* camera, const osg::Vec4& background,
          QWidget* parent = nullptr);
  ~OsgView() override;

  SceneCamera* camera() const { return camera_; }
  // Frames drawn since the last reset, over the time since then.
  double framesPerSecond() const;
  void resetPerformanceMonitor();
  // Frames drawn since the view was made.
  long long totalFrames() const { return totalFrames_; }

  // Path from the scene root to the nearest shape drawn at a pixel (x, y from the top-left);
  // particles are not shapes and are looked through.
  std::optional<osg::NodePath> pick(int x, int y) const;
  // Paths to every shape drawn at a pixel, nearest first.
  std::vector<osg::NodePath> pickAll(int x, int y) const;
  // Direction from the camera through the pixel (x, y measured from the bottom), normalised.
  osg::Vec3 screenToVector(double x, double y) const;
  // Widget pixel (from the top-left) where a world point is drawn.
  QPointF project(const osg::Vec3& world) const;
  // Told the view's new size in pixels before the first frame and whenever it changes, before drawing.
  std::function<void(int w, int h)> resized;

  // Asks for a frame; frames asked for before the next one is drawn are drawn once.
  void redraw();
  // The last frame drawn, as the screen shows it.
  QImage grabFramebuffer();

 protected:
  bool event(QEvent* event) override;

 private:
  friend class OsgSurface;
  void initializeGL();
  void resizeGL(int w, int h);
  void paintGL(unsigned framebuffer);

  void applyCamera(osg::Camera* camera, int w, int h) const;

  osg::ref_ptr<osg::Node> scene_;
  unsigned cullMask_;
  SceneCamera* camera_;
  osg::Vec4 background_;
  osg::ref_ptr<osgViewer::Viewer> viewer_;
  osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> window_;
  OsgSurface* surface_;
  int frames_ = 0;
  long long totalFrames_ = 0;
  qint64 countingSince_ = 0;
};
