// The scene the two views draw: the board with its proxies of the placed elements, the cell cursor,
// the demo snake and the palette with the jumper's animation and the tailer's particles. It follows
// the Board (proxies kept by element id) and answers what a pixel of the board view shows; the form
// decides when it steps and what the mouse does.
#pragma once

#include "board.h"
#include "demosnake.h"
#include "placingtool.h"
#include "scene/batches.h"
#include "scene/materials.h"
#include "scene/osgview.h"
#include "scene/particles.h"
#include "scene/sceneobject.h"

#include <osg/Geode>
#include <osg/Group>
#include <osgParticle/ParticleSystem>

#include <map>
#include <set>
#include <utility>
#include <optional>
#include <vector>

class BoardScene : public PlacingTool::View {
 public:
  explicit BoardScene(const Board& board);

  // Sets the scene up as the form starts: the board's tiles, the coiled demo snake, the board camera's
  // distance, the containers over the board and the palette's kinds.
  void prepare();
  // The view the board is drawn in, for what its pixels show.
  void setBoardView(OsgView* view) { boardView_ = view; }
  // Brings the board camera, from its own viewing angle, to where every cell of the board (its border
  // ring included) and what stands on them show in a board view of w x h pixels.
  void frameBoard(int w, int h);
  // Brings the board camera, from where it looks, towards (factor < 1) or away from what it shows,
  // the floor point under the pixel (x, y) staying under it; held between a few cells filling the view
  // and a little more than the whole board.
  void zoomAt(int x, int y, float factor);
  // Moves the view so the floor point under one pixel comes under another.
  void panPixels(int fromX, int fromY, int toX, int toY);
  // Moves the view so a floor point comes under the pixel (x, y): a drag holding the board.
  void dragTo(const osg::Vec3& grabbed, int x, int y);
  // Centres the view on a board cell, near enough to tell it among its neighbours.
  void frameCell(int32_t column, int32_t row);
  // The point of the board plane under a pixel of the board view (off the board too), none towards the sky.
  std::optional<osg::Vec3> floorPointAt(int x, int y) const;
  // Brings the palette camera to where the whole column of elements shows in a view of w x h pixels.
  void framePalette(int w, int h);
  // Lays the tiles, the border ring and the containers out for the board's size, and frames it again.
  void fitShape();
  // Marks cells the level checks name, or none.
  void showMarks(const std::vector<CellCoords>& cells);
  // Marks the cell of the finding chosen in the list above the others, or none.
  void showChosenMark(const std::optional<CellCoords>& cell);

  // New placed element of a kind 1..5 at local (0, 0, 0) as the last child of its container; kind 1
  // also gets a particle source; none for any other kind.
  SceneObject* createobject(int32_t kind);
  // Makes the proxies match the board: kept by element id, created or dropped as needed; the board's
  // element in hand is the last child of its container, drawn by its proxy.
  void sync();

  // The board cell under a pixel of the board view, if the mouse ray meets the board there.
  std::optional<CellCoords> boardCellAt(int x, int y) const;
  // The placed element a pixel of the board view shows: the first whose box (its kind's shape about its
  // cell) the mouse ray meets in front of the floor, the element `carried` looked through, else the one
  // on top in the board cell there.
  std::optional<BoardElement> elementAt(int x, int y, int32_t carried) const;
  // Where the element a pixel shows stands, else the board cell under it.
  std::optional<CellCoords> pointedCellAt(int x, int y, int32_t carried) const;
  // Highlights a board cell, or none.
  void showCursor(const std::optional<CellCoords>& cell);
  // Colours the palette object under the mouse yellow, giving the last one its own colour back; it
  // becomes the hovered one. False when it was already the one.
  bool hoverPalette(SceneObject* picked);

  // One clock step: the jumper bounces and spins, the demo snake is drawn where it is, particles age
  // and sources emit.
  void step(double deltaTime, double newTime);
  // The palette turns and the tailer's texture scrolls.
  void animate(double deltaTime);
  // The palette jumper bounces and spins; the placed jumpers draw its parts as they are.
  void jumperProgress(double deltaTime, double newTime);
  // The demo snake's segments go to its cells, smaller towards the tail.
  void snakeProgress();
  // The demo snake crawls one cell, turning back at the board's near and far rows.
  void snakeStep();
  // The demo snake turns with the held arrow keys.
  void turnSnake(bool left, bool right);

  // Something on the board view moves by itself or with the mouse: an element carried, the camera
  // orbiting, placed tailers (their particles and texture), particles still fading.
  bool moves(bool carrying, bool orbiting) const;
  // The board view shows something that changed since it was last asked; clears the mark.
  bool takeStale() { return std::exchange(stale_, false); }

  // The placed elements as the board view draws them.
  const PlacedBatches& batches() const { return batches_; }

  // The proxy showing an element, placed or in hand, or none.
  SceneObject* proxyOf(int32_t id) const;
  // The board view shows something new.
  void touched() { stale_ = true; }

  // The placing tool's view.
  void showAt(int32_t id, const CellCoords& cell) override;
  void resync() override { sync(); }

  // The scene both views draw, the board view's camera and the palette view's.
  osg::Node* root() const { return GLScene1.get(); }
  SceneCamera& boardCamera() { return Camera; }
  SceneCamera& paletteCamera() { return maper; }

  // What the scene shows, for pointing at it and telling what is drawn where.
  // The parts of the palette the mouse picks: an element of each kind, the jumper's arrow and its
  // shadow apart, as they are coloured apart.
  enum class PalettePart { tailer, brick, jumperArrow, jumperShadow, block, opening };
  // Where a part of the palette stands now (it turns and bounces), in world units.
  osg::Vec3 paletteSpot(PalettePart part) const;
  // The palette part under the mouse when it last moved there, or none; and the kind it takes up.
  std::optional<PalettePart> hoveredPart() const;
  std::optional<int32_t> hoveredKind() const;
  // The named materials the scene draws with, which hover colours, and the one the demo snake's
  // shadows draw with.
  const MaterialLibrary& materials() const { return GLMaterialLibrary2; }
  const SceneMaterial* demoSnakeShadow() const { return snake_sh->material(); }
  // The proxies of the elements of a kind on the board: the placed ones, then the element in hand.
  std::vector<const SceneObject*> proxiesOf(int32_t kind) const;
  // The cells the level checks' marks stand on, as (column, 0, row).
  std::vector<osg::Vec3> marksShown() const;
  // Where the highlight of the cell under the mouse, and the frame of the chosen finding, are drawn (world
  // units); none while hidden.
  std::optional<osg::Vec3> cursorShown() const;
  std::optional<osg::Vec3> chosenMarkShown() const;
  // The demo snake, and its ten segments as drawn, head first.
  DemoSnake& demoSnake() { return demoSnake_; }
  std::vector<const SceneObject*> demoSnakeShown() const;
  // The particles the board view draws: the placed tailers'.
  osgParticle::ParticleSystem& boardParticles() const { return *GLPerlinPFXManager2; }

 private:
  // The scene as it is built, part by part.
  struct Materials;
  Materials addMaterials();
  void buildBoard(const Materials& m);
  void buildDemoSnake(const Materials& m);
  void buildPalette(const Materials& m);
  void placeCameras();
  // The scene as the form starts, part by part.
  void layTiles();
  void coilDemoSnake();
  void distanceBoardCamera();
  void placeContainers();
  void tagPalette();

  SceneObject* containerOf(int32_t kind) const;
  // The board camera's view: the ray through a pixel's centre, the board's half size with its ring, the
  // depth of view for what it looks at, the farthest it goes, and moving what it looks at over the board.
  osg::Vec3 boardRay(int x, int y) const;
  osg::Vec2 boardHalfExtent() const;
  void seeAll();
  float farthestDistance() const;
  void moveView(const osg::Vec3& by);

  // What every batched kind looks like in the batches.
  void lookBatches();
  // The batches show the board's elements but those lifted off it.
  void showBatches();
  // A container the board view draws only while one of its proxies is drawn (in hand, dragged, a jumper).
  void cullWhereUndrawn(SceneObject* container);

  // The scene and its named objects.
  osg::ref_ptr<osg::Group> GLScene1;
  MaterialLibrary GLMaterialLibrary2;
  SceneCamera Camera;
  SceneCamera maper;
  SceneObject* Scene;
  SceneObject* floor;
  SceneObject* tiles;
  SceneObject* bricks;
  SceneObject* tailers;
  SceneObject* jumpers;
  SceneObject* blocks;
  SceneObject* openings;
  SceneObject* ring;        // the level's border cells around the tiles
  SceneObject* marks;       // the cells the level checks name
  SceneObject* chosenMark;  // the cell of the finding chosen in the list
  SceneObject* cellCursor;  // the highlight of the cell under the mouse
  SceneObject* lookAt;      // the floor point the board camera looks at
  SceneObject* snake_part;
  SceneObject* snake_hd;
  SceneObject* snake_sh;
  SceneObject* snake;
  SceneObject* Elements;
  SceneObject* brick;
  SceneObject* tailer;
  SceneObject* jumper;
  SceneObject* jumper_ar;
  SceneObject* jumper_sh;
  SceneObject* block;
  SceneObject* opening;
  SceneObject* paletteMiddle;
  osgParticle::ParticleSystem* GLPerlinPFXManager1;
  osgParticle::ParticleSystem* GLPerlinPFXManager2;
  osg::Geode* GLParticleFXRenderer1;
  osg::Geode* GLParticleFXRenderer2;
  // The palette object under the mouse when it last moved there, or none.
  SceneObject* hoveredObject = nullptr;
  DemoSnake demoSnake_;

  const Board& board_;
  PlacedBatches batches_;
  std::set<int32_t> lifted_;  // placed elements a drag shows away from their cells: drawn by their proxies
  OsgView* boardView_ = nullptr;
  std::vector<ParticleSource> particleSources_;  // the palette tailer's first, then placed tailers'
  osg::ref_ptr<osg::Image> noiseSprite_;
  std::map<int32_t, SceneObject*> proxies_;  // board element id (the one in hand's too) -> its proxy in the scene
  osg::ref_ptr<osg::Group> markShape_;       // what every mark of a finding draws
  BoardShape laidOut_{0, 0};                 // the shape the tiles were last laid for
  int viewWidth_ = 0, viewHeight_ = 0;       // the board view's size at the last framing
  float framedDistance_ = 0;                 // the board camera's distance at the last framing
  bool stale_ = true;
};
