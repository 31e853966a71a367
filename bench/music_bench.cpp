// The game's tunes, held whole (the baseline) and streamed as they play.
//
//   BM_WholeTunes      makes all five loops whole, as the clip library once did at start
//   BM_PrepareTunes    gets all five streams ready to play (each measures its loop's peak in one pass)
//   BM_StreamBlock     makes one half-second block of a playing tune
// Counters: heap bytes held afterwards (glibc's mallinfo2 before and after), per tune.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <span>
#include <vector>

#include "engine/audio/MusicSequencer.h"
#include "scenes/sounds/GameSounds.h"
#include "scenes/sounds/Tunes.h"

namespace {

using namespace mopo;

double heapBytes() {
  return static_cast<double>(mallinfo2().uordblks);
}

void BM_WholeTunes(benchmark::State& state) {
  double held = 0;
  for (auto _ : state) {
    const double before = heapBytes();
    std::vector<audio::AudioClip> clips;
    for (std::size_t i = 0; i < sounds::kMusicCount; ++i) clips.push_back(audio::renderTune(sounds::tune(i), "t"));
    held = heapBytes() - before;
    benchmark::DoNotOptimize(clips.data());
  }
  state.counters["held_bytes_per_tune"] = held / sounds::kMusicCount;
}
BENCHMARK(BM_WholeTunes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrepareTunes(benchmark::State& state) {
  double held = 0;
  for (auto _ : state) {
    const double before = heapBytes();
    std::vector<audio::AudioClip> clips;
    for (std::size_t i = 0; i < sounds::kMusicCount; ++i) clips.push_back(sounds::synthesizeMusic(i));
    held = heapBytes() - before;
    benchmark::DoNotOptimize(clips.data());
  }
  state.counters["held_bytes_per_tune"] = held / sounds::kMusicCount;
}
BENCHMARK(BM_PrepareTunes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A tune playing: its stream plus the device's ring of four 16-bit half-second blocks and one block
// being made (what the OpenAL device holds per streamed voice).
void BM_StreamBlock(benchmark::State& state) {
  const double before = heapBytes();
  audio::TuneStream stream(sounds::tune(0));
  stream.prepare();
  std::vector<float> block(audio::kSampleRate / 2);
  const double held = heapBytes() - before + 4.0 * static_cast<double>(block.size()) * 2.0;
  std::size_t at = 0;
  for (auto _ : state) {
    stream.render(at, block);
    at += block.size();
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["held_bytes_playing"] = held;
}
BENCHMARK(BM_StreamBlock)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
