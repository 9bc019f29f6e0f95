// The material library: one shared state set per named material, with its diffuse colour held in
// one colour array that every geometry of the material shares, so a colour change shows at once on
// every object (placed proxies included).
#pragma once

#include <osg/Array>
#include <osg/Image>
#include <osg/StateSet>
#include <osg/TexMat>
#include <osg/Vec2>

#include <memory>
#include <string>
#include <vector>

class SceneMaterial {
 public:
  enum class Blending { opaque, additive, modulate, transparency };
  enum class TextureMode { modulate, blend };

  SceneMaterial(std::string name, osg::Image* picture, const osg::Vec4& diffuse, Blending blending,
                TextureMode textureMode, bool nearest);

  const std::string& name() const { return name_; }
  osg::StateSet* stateSet() const { return stateSet_.get(); }
  osg::Vec4Array* colours() const { return colours_.get(); }
  osg::Vec4 diffuse() const { return (*colours_)[0]; }
  // The colour the material was made with, which a hover highlight gives back.
  const osg::Vec4& ownDiffuse() const { return ownDiffuse_; }
  void setDiffuse(const osg::Vec4& colour);
  osg::Vec2 textureOffset() const { return offset_; }
  void setTextureOffset(const osg::Vec2& offset);
  void setTextureScale(const osg::Vec2& scale);

 private:
  void updateTexMat();

  std::string name_;
  osg::ref_ptr<osg::StateSet> stateSet_;
  osg::ref_ptr<osg::Vec4Array> colours_;
  osg::ref_ptr<osg::TexMat> texMat_;
  osg::Vec4 ownDiffuse_;
  osg::Vec2 offset_{0, 0};
  osg::Vec2 scale_{1, 1};
};

class MaterialLibrary {
 public:
  SceneMaterial* add(std::unique_ptr<SceneMaterial> material);
  SceneMaterial* find(const std::string& name) const;  // none when no material has that name
  SceneMaterial* at(std::size_t index) const { return materials_.at(index).get(); }

 private:
  std::vector<std::unique_ptr<SceneMaterial>> materials_;
};
