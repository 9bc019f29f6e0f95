/*
 * Place, scale and turn are kept apart, and each setter rebuilds the node's matrix from them,
 * overwriting one set directly.
 */
#include "sceneobject.h"

SceneObject::SceneObject(const std::string& name, bool drawable) : drawable_(drawable) {
  setName(name);
  setDataVariance(osg::Object::DYNAMIC);
}

void SceneObject::setPosition(const osg::Vec3& position) {
  position_ = position;
  update();
}

void SceneObject::setScale(const osg::Vec3& scale) {
  scale_ = scale;
  update();
}

void SceneObject::turn(double degrees) {
  // The new turn is the left factor, so it applies before the present rotation and keeps to the
  // object's own y.
  rotation_ = osg::Quat(osg::DegreesToRadians(degrees), osg::Vec3(0, 1, 0)) * rotation_;
  update();
}

void SceneObject::roll(double degrees) {
  // The arrow's direction axis is its local y, so the roll is about the same local axis as a turn.
  turn(degrees);
}

osg::Matrix SceneObject::parentToWorld() const {
  const osg::NodePathList paths = getParentalNodePaths();
  if (paths.empty()) return osg::Matrix::identity();
  osg::NodePath path = paths.front();
  path.pop_back();  // the object itself
  return osg::computeLocalToWorld(path);
}

osg::Vec3 SceneObject::absolutePosition() const { return position_ * parentToWorld(); }

void SceneObject::setShape(osg::Group* shape) {
  // shape_ still holds its reference here, so passing the current shape again does not delete it.
  if (shape_.valid()) removeChild(shape_.get());
  shape_ = shape;
  if (shape_.valid()) addChild(shape_.get());
}

void SceneObject::update() {
  // OSG multiplies row vectors from the left: scale acts first, translation last.
  setMatrix(osg::Matrix::scale(scale_) * osg::Matrix::rotate(rotation_) * osg::Matrix::translate(position_));
}
