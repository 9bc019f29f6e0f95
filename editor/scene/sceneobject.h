// A scene object of the editor: a transform with a name, a Tag, a place, a scale and a turn, the
// way the form handles its objects. Groups draw nothing; proxies hold their master's shape as a
// shared child.
#pragma once

#include <osg/MatrixTransform>
#include <osg/Quat>
#include <osg/Vec3>

#include <string>

class SceneMaterial;

// Node mask bits: each view culls with its own bit.
inline constexpr unsigned boardViewMask = 1u;
inline constexpr unsigned paletteViewMask = 2u;
// Met by a pick but never drawn (a placed element a batch draws), and drawn but never picked (the batch).
inline constexpr unsigned pickOnlyMask = 4u;
inline constexpr unsigned drawOnlyMask = 8u;

class SceneObject : public osg::MatrixTransform {
 public:
  SceneObject(const std::string& name, bool drawable);

  bool isDrawable() const { return drawable_; }  // a shape the palette can pick, not a group
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // The library material the object draws with, the one hover colours.
  SceneMaterial* material() const { return material_; }
  void setMaterial(SceneMaterial* material) { material_ = material; }

  const osg::Vec3& position() const { return position_; }
  void setPosition(const osg::Vec3& position);
  const osg::Vec3& scale() const { return scale_; }
  void setScale(const osg::Vec3& scale);
  const osg::Quat& rotation() const { return rotation_; }
  // Turns about the object's own up axis (y), degrees.
  void turn(double degrees);
  // Rolls about the object's own direction axis, degrees; the arrow points along its up axis (y).
  void roll(double degrees);

  // Position in world units through every parent transform (the first parent path).
  osg::Vec3 absolutePosition() const;
  // The object's own frame to world units.
  osg::Matrix worldMatrix() const { return getMatrix() * parentToWorld(); }

  // The node a proxy of this object draws: the object's own shape, without its placement.
  osg::Group* shape() const { return shape_.get(); }
  void setShape(osg::Group* shape);

 private:
  osg::Matrix parentToWorld() const;
  void update();

  bool drawable_;
  int tag_ = 0;
  SceneMaterial* material_ = nullptr;
  osg::Vec3 position_;
  osg::Vec3 scale_{1, 1, 1};
  osg::Quat rotation_;
  osg::ref_ptr<osg::Group> shape_;
};
