#include "looks.h"

#include "shapes.h"

#include <osg/CullFace>
#include <osg/Depth>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/PolygonMode>
#include <osg/PolygonOffset>

#include <QImage>

#include <algorithm>
#include <cstring>

// A picture of the built-in material resources as an OSG image (rows bottom-up), its colours
// multiplied by `brightness`.
osg::Image* loadPicture(const QString& name, float brightness) {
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

namespace {

void noDepthWrites(osg::Node* node) {
  node->getOrCreateStateSet()->setAttribute(new osg::Depth(osg::Depth::LESS, 0, 1, false));
}

}  // namespace

// A drawable scene object: its material, and its drawing under the material's state, placed under a parent.
SceneObject* makeObject(const char* name, SceneMaterial* material, osg::Node* drawing, osg::Group* parent,
                        const osg::Vec3& position, bool depthWrites) {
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
