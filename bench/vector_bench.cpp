// How long the art library takes to read and to rasterise, as the game does once at start.
#include <benchmark/benchmark.h>

#include "engine/render/vector/PictureLibrary.h"
#include "engine/render/vector/PictureRenderer.h"
#include "scenes/Assets.h"

namespace {

using mopo::vector::PictureLibrary;
using mopo::vector::PictureRenderer;

void BM_LoadArtLibrary(benchmark::State& state) {
  for (auto _ : state) {
    PictureLibrary library;
    library.loadFolder(mopo::artFolder());
    benchmark::DoNotOptimize(library.size());
  }
}
BENCHMARK(BM_LoadArtLibrary)->Unit(benchmark::kMillisecond);

// Every picture at one pixel size, bypassing the cache so each iteration does the full work.
void BM_RasteriseArtLibrary(benchmark::State& state) {
  PictureLibrary library;
  library.loadFolder(mopo::artFolder());
  PictureRenderer renderer(library.pictures());
  const int pixelSize = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (std::size_t i = 0; i < library.size(); ++i) {
      mopo::Image image = renderer.rasterise(i, pixelSize);
      benchmark::DoNotOptimize(image.data());
    }
  }
  state.counters["pictures"] = static_cast<double>(library.size());
}
BENCHMARK(BM_RasteriseArtLibrary)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
