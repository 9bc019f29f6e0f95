// The placed elements as the board view draws them: the board cut into square blocks of cells, each
// block drawing every element of one look inside it as one geometry, built when the block is first seen
// close enough and again only after its elements change; a block whose cells cover only a few pixels
// draws a picture of its cells instead (one texel a cell, in the colour of what stands there), and a
// block outside the view draws nothing.
#pragma once

#include "levelboard.h"

#include <osg/Group>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/Vec4>

#include <array>
#include <cstdint>
#include <vector>

class PlacedBatches {
 public:
  // Cells along a block's side.
  static constexpr int blockCells = 16;
  // Pixels across a cell below which a block draws the picture of its cells.
  static constexpr float detailPixels = 8;

  PlacedBatches();
  ~PlacedBatches();
  PlacedBatches(const PlacedBatches&) = delete;
  PlacedBatches& operator=(const PlacedBatches&) = delete;

  // The node to add to the scene, under the board's floor.
  osg::MatrixTransform* root() const { return root_.get(); }
  // What an element of a kind looks like: its shape, at the height its container stands at, and the one
  // colour the picture of the cells gives it. Kinds without a look are not drawn here.
  void setLook(int32_t kind, osg::Group* shape, float height, const osg::Vec4& colour);
  // Shows `elements` (those whose kind has a look) on a board of `shape` whose first cell's centre lies
  // at (cornerX, 0, cornerZ) under the floor. Only the blocks whose elements changed are built again.
  void show(const BoardShape& shape, float cornerX, float cornerZ, const std::vector<BoardElement>& elements);

  // What the blocks drew in the last frame that culled them, for the benchmarks and the tests.
  struct Drawn {
    int detailed = 0, pictured = 0;
  };
  Drawn drawn() const;
  // Blocks built in detail since the board was shown with its present shape.
  int detailBuilds() const { return detailBuilds_; }

 private:
  class Block;
  struct Entry {
    int32_t kind, x, z;
    bool operator==(const Entry&) const = default;
  };
  struct Look {
    osg::ref_ptr<osg::Group> shape;
    float height = 0;
    osg::Vec4 colour;
  };
  void layOut(const BoardShape& shape);
  osg::Node* buildDetail(const std::vector<Entry>& entries) const;
  void paint(int32_t x, int32_t z, const Entry* top);

  osg::ref_ptr<osg::MatrixTransform> root_;
  std::array<Look, 8> looks_{};
  BoardShape shape_{0, 0};
  int columns_ = 0, rows_ = 0;                // blocks across and down
  std::vector<osg::ref_ptr<Block>> blocks_;   // row by row
  std::vector<std::vector<Entry>> contents_;  // each block's elements as last shown
  osg::ref_ptr<osg::Image> picture_;          // one texel a cell of the board and its ring
  osg::ref_ptr<osg::StateSet> pictureState_;
  mutable int detailBuilds_ = 0;
  friend class Block;
};
