// The looks of the editor's objects: pictures from the built-in material resources, the hidden-line
// and outline effects, and drawable scene objects made of a material and a drawing.
#pragma once

#include "materials.h"
#include "sceneobject.h"

#include <osg/Drawable>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Image>

#include <QString>

// A picture of the built-in material resources as an OSG image (rows bottom-up), its colours
// multiplied by `brightness`; none when there is no such picture.
osg::Image* loadPicture(const QString& name, float brightness = 1);

osg::Geode* geodeOf(osg::Drawable* drawable);

// The shape group of an object: the material's state set over its drawing.
osg::Group* shapeWith(SceneMaterial* material, osg::Node* drawing);

// Solid faces with black lines on their edges, the look of the hidden-line shader.
osg::Node* scribed(osg::Geometry* solid);

// A dark outline around the silhouette, the look of the outline shader.
osg::Node* outlined(osg::Node* node);

// A drawable scene object: its material, and its drawing under the material's state, placed under a
// parent; without depth writes for translucent flat things that lie on others.
SceneObject* makeObject(const char* name, SceneMaterial* material, osg::Node* drawing, osg::Group* parent,
                        const osg::Vec3& position = {}, bool depthWrites = true);

// The first drawable scene object on a picked path, from the drawn leaf upwards; none when the first
// scene object met is a group.
SceneObject* drawableObjectOn(const osg::NodePath& path);
