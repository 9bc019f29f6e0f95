// The time one recovery copy of unsaved work takes to write, whole and synced, on the main thread, for
// boards from a full map to the largest level full (not a test): bench/recovery_bench in the build
// folder, the copies going to a temporary folder beside $TMPDIR's.
#include "mapdocument.h"
#include "recovery.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void writeCopy(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<BoardElement> bricks;
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) bricks.push_back({0, kindBrick, x, z});
  // Unsaved: the whole board is one edit.
  MapDocument document;
  document.board().replace(bricks, BoardShape{side, side, side == boardSize ? BoardFormat::map : BoardFormat::level},
                           QStringLiteral("fill"), QString());
  QTemporaryDir folder;
  RecoveryKeeper keeper(document, folder.path());
  for (auto _ : state)
    if (!keeper.writeNow()) state.SkipWithError("the copy was not written");
  state.counters["elements"] = static_cast<double>(document.board().elements().size());
}
BENCHMARK(writeCopy)->Arg(boardSize)->Arg(100)->Arg(largestFieldSize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
