// Benchmarks of the simulation's hot paths: one play frame, reading a full-size level, spawning on a
// crowded field. Run from the build folder: bench/sim_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "global.h"
#include "main.h"
#include "modules.h"
#include "objects.h"
#include "player.h"
#include "world.h"

namespace fs = std::filesystem;

namespace {
// The spacing of body segments once the snake has made its first move (half of segmentSize 0.8).
constexpr float segmentSpacing = 0.4f;
// One frame at 60 frames per second, in ms.
constexpr float frameMs = 1000.0f / 60;

// A level of width x height interior cells with the start at interior cell (startA, startB) and the
// given records after it; nothing else.
LevelData openLevel(int32_t width, int32_t height, int32_t startA, int32_t startB) {
  LevelData level;
  level.width = width;
  level.height = height;
  level.records.push_back(LevelRecord{startA, startB, -1, 3});
  return level;
}

// A fresh game with the snake and progress prepared, as initGame leaves them, without touching the level files.
void freshGame() {
  resetGame();
  initSimulation();
}

// Lays the snake out as a serpentine it could have crawled: the head at (x0, yTop) running up, the
// body down that column, then across by gap and up the next column, and so on, rightwards.
void layOutSerpentine(int32_t count, float x0, float yBottom, float yTop, float gap) {
  std::vector<RSegment>& segments = thePlayer.segments;
  segments.assign(static_cast<size_t>(count), RSegment{});
  float column = yTop - yBottom;
  float period = column + gap;  // one column and the step across to the next
  for (int32_t k = 0; k < count; ++k) {
    float d = k * segmentSpacing;  // distance behind the head along the path
    int32_t c = static_cast<int32_t>(d / period);
    float along = d - c * period;
    bool upColumn = c % 2 == 0;  // columns 0, 2, ... run up; 1, 3, ... run down
    RSegment& s = segments[static_cast<size_t>(k)];
    if (along <= column) {
      s.x = x0 + c * gap;
      s.y = upColumn ? yTop - along : yBottom + along;
      s.direction = upColumn ? directionUp : directionDown;
    } else {
      // On the step across, moving left towards the previous column.
      s.x = x0 + c * gap + (along - column);
      s.y = upColumn ? yBottom : yTop;
      s.direction = directionLeft;
    }
    s.yaw = directionOf(s.direction).yaw;
  }
  thePlayer.segmentSize = 0.8f;
}

// The full grid with a snake of state.range(0) segments in its lower left corner, a target and two
// bonuses far from it.
void setUpFrame(int32_t count) {
  freshGame();
  applyLevel(openLevel(499, 499, 19, 29));
  thePlayer.speed = 0.002f;
  layOutSerpentine(count, 20, 20, 470, 2);
  spawnObject(400, 100, objectTarget);
  spawnObject(300, 300, objectScore);
  spawnObject(450, 450, objectSlowMotion);
}

// One play frame of the snake and the objects. The head runs up an open column; every batch of frames
// puts the snake and the objects back before the head gets near the wall, outside the timing.
void BM_Frame(benchmark::State& state) {
  int32_t count = static_cast<int32_t>(state.range(0));
  setUpFrame(count);
  const TPlayer saved = thePlayer;
  const int32_t objects = objectCount;
  constexpr int batch = 500;  // 500 frames move the head about 17 cells
  int frame = 0;
  for (auto _ : state) {
    thePlayer.update(frameMs);
    updateObjects(frameMs);
    if (++frame == batch) {
      state.PauseTiming();
      // A collision or a pickup would have cut the frame short or changed its work.
      if (thePlayer.lives != saved.lives || thePlayer.segments.size() != saved.segments.size() ||
          objectCount != objects) {
        state.SkipWithError("the snake hit something or picked something up");
        break;
      }
      thePlayer.segments = saved.segments;
      thePlayer.turnTime = saved.turnTime;
      thePlayer.pulseTime = saved.pulseTime;
      for (int32_t slot = 1; slot <= objectCount; ++slot) fieldObjects[slot]->life = objectLifetime;
      frame = 0;
      state.ResumeTiming();
    }
  }
  if (thePlayer.lives != saved.lives || thePlayer.segments.size() != saved.segments.size())
    state.SkipWithError("the snake hit something");
  state.SetItemsProcessed(state.iterations());
  clearObjects();
}
BENCHMARK(BM_Frame)->Arg(3)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Writes a 500 x 500 level to a scratch folder; walls either as a maze of broken rows or on every cell.
std::string writeBigLevel(bool everyCell) {
  char pattern[] = "/tmp/vorlix-bench-XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::string path = dir + "/big.lvl";
  std::ofstream out(path, std::ios::binary);
  const int32_t size = 499;
  out << size << "\r\n" << size << "\r\n";
  out << 0 << "\r\n" << 0 << "\r\n" << -1 << "\r\n";
  for (int32_t b = 0; b < size; ++b) {
    for (int32_t a = 0; a < size; ++a) {
      bool wall = b % 4 == 3 && a % 10 != 5;  // every fourth row walled, with a gap every ten cells
      if (!everyCell && !wall) continue;
      if (a == 0 && b == 0) continue;
      out << a << "\r\n" << b << "\r\n" << (wall ? 1 : 0) << "\r\n";
    }
  }
  return path;
}

// Reading, parsing and applying a 500 x 500 level file.
void BM_LoadLevel(benchmark::State& state, bool everyCell) {
  freshGame();
  std::string path = writeBigLevel(everyCell);
  state.counters["bytes"] = static_cast<double>(fs::file_size(path));
  for (auto _ : state) {
    RStartPosition start = loadLevel(path);
    benchmark::DoNotOptimize(start);
  }
  if (fieldMaxX != 500 || fieldMaxY != 500) state.SkipWithError("the level did not fill the grid");
  fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK_CAPTURE(BM_LoadLevel, maze, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, everyCell, true)->Unit(benchmark::kMillisecond);

// The two halves of loadLevel on their own, to tell where its time goes.
void BM_ParseLevel(benchmark::State& state, bool everyCell) {
  std::string path = writeBigLevel(everyCell);
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LevelData level;
  LevelError error;
  for (auto _ : state) {
    if (!parseLevel(text, level, error)) state.SkipWithError("the level did not parse");
    benchmark::DoNotOptimize(level);
  }
  fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK_CAPTURE(BM_ParseLevel, maze, false)->Unit(benchmark::kMillisecond);

void BM_ApplyLevel(benchmark::State& state, bool everyCell) {
  freshGame();
  std::string path = writeBigLevel(everyCell);
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LevelData level;
  LevelError error;
  parseLevel(text, level, error);
  for (auto _ : state) {
    RStartPosition start = applyLevel(level);
    benchmark::DoNotOptimize(start);
  }
  fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK_CAPTURE(BM_ApplyLevel, maze, false)->Unit(benchmark::kMillisecond);

// Spawning a bonus where free cells are rare. Spawned objects pile up and are cleared every few spawns.
void spawnLoop(benchmark::State& state) {
  int spawned = 0;
  for (auto _ : state) {
    spawnRandomObject(objectScore);
    if (++spawned == 64) {
      state.PauseTiming();
      clearObjects();
      spawned = 0;
      state.ResumeTiming();
    }
  }
  clearObjects();
}

// The full grid walled up but for state.range(0) free cells in a row; a three-segment snake.
void BM_SpawnAmongWalls(benchmark::State& state) {
  freshGame();
  int32_t free = static_cast<int32_t>(state.range(0));
  LevelData level = openLevel(499, 499, 0, 0);
  for (int32_t b = 0; b < 499; ++b)
    for (int32_t a = 0; a < 499; ++a)
      if (b != 250 || a >= free) level.records.push_back(LevelRecord{a, b, 1, 0});
  applyLevel(level);
  layOutSerpentine(3, 1, 1, 2, 2);
  spawnLoop(state);
}
BENCHMARK(BM_SpawnAmongWalls)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

// An open 40 x 40 field almost covered by a snake of state.range(0) segments: every floor cell a draw
// lands on is tested against the body.
void BM_SpawnAroundSnake(benchmark::State& state) {
  freshGame();
  applyLevel(openLevel(40, 40, 0, 0));
  layOutSerpentine(static_cast<int32_t>(state.range(0)), 3, 3, 38, 3.4f);
  spawnLoop(state);
}
BENCHMARK(BM_SpawnAroundSnake)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
