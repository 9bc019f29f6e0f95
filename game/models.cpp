#include "models.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "global.h"
#include "textures.h"

RModel scratchModel;
int32_t modelFrameCount, modelVertexCount, modelTexCoordCount, modelFaceCount;
std::vector<std::vector<uint32_t>> modelLists;

namespace {
struct Box {
  std::array<float, 3> low{}, high{};
  bool empty = true;
};
std::vector<std::vector<Box>> modelBoxes;  // by [id][variant], beside the lists
}  // namespace
std::string modelPath;

// The format's section keywords; the reader matches no line against them.
const char* const modelKeywords[8] = {"FRAMES", "VERTEXES", "FACES", "V", "VN", "T", "F", "FN"};

namespace {
constexpr int32_t modelFrameSlots = 5;

// Reads numbers the way the format is written: runs of characters above 32, separated by anything at or
// below 32, lines ending in LF (a CR before it is just a separator). Past the end every number is 0.
class NumberReader {
 public:
  NumberReader(const std::string& text, const std::string& fileName) : text_(text), fileName_(fileName) {}

  void skipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size()) {
      ++pos_;
      ++line_;
    }
  }

  int32_t readInt() { return readNumber<int32_t>(); }
  float readReal() { return static_cast<float>(readNumber<double>()); }

 private:
  // One number in decimal notation: an optional '+' before an optional '-', then a digit (or the point of
  // a real). from_chars alone would also take "inf" and "nan" as reals, which are no numbers here.
  template <typename Number>
  Number readNumber() {
    std::string_view token = nextToken();
    if (token.empty()) return 0;
    size_t start = token[0] == '+' && token.size() > 1 ? 1 : 0;
    size_t digit = start + (token[start] == '-' ? 1 : 0);
    if (digit >= token.size() || !(std::isdigit(static_cast<unsigned char>(token[digit])) || token[digit] == '.'))
      fail(token);
    Number value = 0;
    auto [end, error] = std::from_chars(token.data() + start, token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) fail(token);
    return value;
  }

  std::string_view nextToken() {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 32) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    size_t start = pos_;
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > 32) ++pos_;
    return std::string_view(text_).substr(start, pos_ - start);
  }

  [[noreturn]] void fail(std::string_view token) { fatalDataError(fileName_, line_, std::string(token)); }

  const std::string& text_;
  const std::string& fileName_;
  size_t pos_ = 0;
  int32_t line_ = 1;
};

bool countFits(int32_t count) { return count >= 0 && count <= modelCapacity; }
}  // namespace

bool parseModel(const std::string& text, const std::string& fileName, RModel& model) {
  NumberReader in(text, fileName);
  in.skipLine();
  in.skipLine();
  int32_t frames = in.readInt();
  int32_t vertices = in.readInt();
  int32_t texCoords = in.readInt();
  int32_t faces = in.readInt();
  in.skipLine();
  modelFrameCount = frames;
  modelVertexCount = vertices;
  modelTexCoordCount = texCoords;
  modelFaceCount = faces;
  // Larger models lie outside the format; they are refused whole rather than clipped.
  if (!countFits(vertices) || !countFits(texCoords) || !countFits(faces)) return false;

  model.frames.resize(modelFrameSlots);
  for (auto& frame : model.frames) frame.resize(modelCapacity);
  in.skipLine();
  for (int32_t i = 0; i < vertices; ++i) {
    for (float& c : model.frames[0][i]) c = in.readReal();
    in.skipLine();
  }
  in.skipLine();
  for (int32_t i = 0; i < vertices; ++i) {
    for (float& c : model.normals[i]) c = in.readReal();
    in.skipLine();
  }
  in.skipLine();
  for (int32_t i = 0; i < texCoords; ++i) {
    for (float& c : model.texCoords[i]) c = in.readReal();
    in.skipLine();
  }
  in.skipLine();
  bool inside = true;
  for (int32_t i = 0; i < faces; ++i) {
    for (int32_t k = 0; k < 6; ++k) {
      int32_t index = in.readInt();
      model.faces[i][k] = index;
      if (index < 0 || index >= (k < 3 ? vertices : texCoords)) inside = false;
    }
    in.skipLine();
  }
  return inside;
}

bool loadModelFile(const std::string& path, RModel& model) {
  std::string text;
  // A missing model is left out; a pipe, a device or a huge file there is a data error, and a file that fails
  // while being read is no shorter model: half a model would be drawn as if whole.
  if (!readOptionalFile(path, text)) return false;
  return parseModel(text, path, model);
}

void loadModel(const std::string& fileName, uint16_t id, int32_t variant) {
  if (variant < 0) return;
  std::string path = modelPath + fileName;
  if (modelLists.size() < static_cast<size_t>(id) + 1) modelLists.resize(static_cast<size_t>(id) + 1);
  std::vector<uint32_t>& variants = modelLists[id];
  if (variants.size() < static_cast<size_t>(variant) + 1) variants.resize(static_cast<size_t>(variant) + 1, 0);
  if (modelBoxes.size() < modelLists.size()) modelBoxes.resize(modelLists.size());
  if (modelBoxes[id].size() < variants.size()) modelBoxes[id].resize(variants.size());
  Box& box = modelBoxes[id][variant];
  box = Box{};
  if (!loadModelFile(path, scratchModel)) return;

  const RModel& m = scratchModel;
  GLuint list = glGenLists(1);
  variants[variant] = list;
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (int32_t f = 0; f < modelFaceCount; ++f) {
    for (int32_t corner = 2; corner >= 0; --corner) {
      const int32_t v = m.faces[f][corner];
      const int32_t t = m.faces[f][corner + 3];
      glTexCoord2d(m.texCoords[t][0], m.texCoords[t][1]);
      glNormal3fv(m.normals[v]);
      glVertex3fv(m.frames[0][v].data());
      for (int axis = 0; axis < 3; ++axis) {
        const float c = m.frames[0][v][axis];
        box.low[axis] = box.empty ? c : std::min(box.low[axis], c);
        box.high[axis] = box.empty ? c : std::max(box.high[axis], c);
      }
      box.empty = false;
    }
  }
  glEnd();
  glEndList();
}

bool modelBox(uint16_t id, int32_t variant, std::array<float, 3>& low, std::array<float, 3>& high) {
  if (id >= modelBoxes.size() || variant < 0 || static_cast<size_t>(variant) >= modelBoxes[id].size()) return false;
  const Box& box = modelBoxes[id][variant];
  low = box.low;
  high = box.high;
  return !box.empty;
}

void loadModels() {
  modelPath = "models/";
  loadModel("cube.vfm", modelCube, 0);
  loadModel("head.vfm", modelHead, 0);
  loadModel("body.vfm", modelBody, 0);
  loadModel("arrow.vfm", modelArrow, 0);
  loadModel("target.vfm", modelTarget, 0);
  loadModel("score.vfm", modelScore, 0);
  loadModel("life.vfm", modelLife, 0);
  loadModel("length.vfm", modelLength, 0);
  loadModel("timescale.vfm", modelTimescale, 0);
  loadModel("unknown.vfm", modelUnknown, 0);
}

void drawModel(uint16_t id, int32_t variant) {
  // An id or variant never loaded draws nothing, like a model whose file was missing.
  if (id >= modelLists.size() || variant < 0 || static_cast<size_t>(variant) >= modelLists[id].size()) return;
  glCallList(modelLists[id][variant]);
}
