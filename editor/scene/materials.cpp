/*
 * Each material splits its look in two: a state set for texture, blending and texture matrix, and
 * a one-element colour array that geometries refer to. Lighting is off, so that array gives the
 * colour directly. The setters change these shared objects in place, which is how users of a
 * material see a change without being told. The library owns the materials and hands out plain
 * pointers.
 */
#include "materials.h"

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/TexEnv>
#include <osg/Texture2D>

SceneMaterial::SceneMaterial(std::string name, osg::Image* picture, const osg::Vec4& diffuse, Blending blending,
                             TextureMode textureMode, bool nearest)
    : name_(std::move(name)),
      stateSet_(new osg::StateSet),
      colours_(new osg::Vec4Array(1)),
      texMat_(new osg::TexMat),
      ownDiffuse_(diffuse) {
  (*colours_)[0] = diffuse;
  stateSet_->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  // Without a picture the texture matrix is never attached, so offset and scale have no visible
  // effect.
  if (picture) {
    auto* texture = new osg::Texture2D(picture);
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    if (nearest) {
      texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::NEAREST);
      texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::NEAREST);
    } else {
      texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
      texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    }
    stateSet_->setTextureAttributeAndModes(0, texture, osg::StateAttribute::ON);
    stateSet_->setTextureAttribute(0, texMat_.get());
    stateSet_->setTextureAttribute(0, new osg::TexEnv(textureMode == TextureMode::blend ? osg::TexEnv::BLEND
                                                                                        : osg::TexEnv::MODULATE));
  }
  switch (blending) {
    case Blending::opaque: break;
    case Blending::additive: stateSet_->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE)); break;
    case Blending::modulate: stateSet_->setAttributeAndModes(new osg::BlendFunc(GL_DST_COLOR, GL_ZERO)); break;
    case Blending::transparency:
      stateSet_->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
      break;
  }
  // Blending needs what lies behind to be drawn already, so these go to the bin drawn after the
  // opaque one.
  if (blending != Blending::opaque) stateSet_->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
}

void SceneMaterial::setDiffuse(const osg::Vec4& colour) {
  (*colours_)[0] = colour;
  colours_->dirty();
}

void SceneMaterial::setTextureOffset(const osg::Vec2& offset) {
  offset_ = offset;
  updateTexMat();
}

void SceneMaterial::setTextureScale(const osg::Vec2& scale) {
  scale_ = scale;
  updateTexMat();
}

void SceneMaterial::updateTexMat() {
  // Scale applies first, leaving the offset unscaled: scale 4 and offset 0.25 take u = 0.5 to
  // 2.25.
  texMat_->setMatrix(osg::Matrix::scale(scale_.x(), scale_.y(), 1) *
                     osg::Matrix::translate(offset_.x(), offset_.y(), 0));
}

SceneMaterial* MaterialLibrary::add(std::unique_ptr<SceneMaterial> material) {
  // Growing the vector moves only the owning pointers, so those handed out earlier stay valid.
  materials_.push_back(std::move(material));
  return materials_.back().get();
}

SceneMaterial* MaterialLibrary::find(const std::string& name) const {
  for (const auto& material : materials_)
    if (material->name() == name) return material.get();
  return nullptr;
}
