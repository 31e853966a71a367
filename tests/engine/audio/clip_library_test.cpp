// The clip library as a registry: names resolve to handles once, effects come from one recipe, tunes
// from one each, made in the background or on first use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/audio/ClipLibrary.h"
#include "engine/core/Log.h"

namespace mopo::audio {
namespace {

// The samples are all alike; the tests tell clips apart by name and length.
AudioClip tone(const std::string& name, std::size_t samples) {
  AudioClip c;
  c.name = name;
  c.samples.assign(samples, 0.25f);
  return c;
}

// Two effects and two tunes; counts how often each recipe ran.
struct Recipes {
  // Atomic because in background mode the recipes may run on worker threads while the test reads
  // the counts.
  std::atomic<int> effectRuns{0};
  std::atomic<int> tuneRuns{0};

  // The recipes capture this object, so it must outlive the library; the tests declare it first
  // for that reason. A smaller effectsMade makes the effects recipe return fewer clips than there
  // are names.
  ClipSet set(std::size_t effectsMade = 2) {
    ClipSet s;
    s.effectNames = {"beep", "boop"};
    s.makeEffects = [this, effectsMade] {
      ++effectRuns;
      std::vector<AudioClip> made = {tone("beep", 10), tone("boop", 20)};
      made.resize(effectsMade);
      return made;
    };
    for (const char* name : {"song1", "song2"})
      s.tunes.push_back({name, [this, name] {
                           // Capturing the pointer by value is enough, since it points to a string
                           // literal that outlasts the loop.
                           ++tuneRuns;
                           return tone(name, 100);
                         }});
    return s;
  }
};

TEST(ClipLibrary, NamesResolveToHandlesInRegistrationOrder) {
  Recipes r;
  ClipLibrary library(r.set(), MusicSynthesis::OnFirstUse);
  struct Case {
    const char* name;
    int index;
    std::size_t samples;
  };
  // Effects take the first indices and tunes follow: 0 and 1, then 2 and 3.
  for (Case c : {Case{"beep", 0, 10}, Case{"boop", 1, 20}, Case{"song1", 2, 100}, Case{"song2", 3, 100}}) {
    const ClipHandle h = library.find(c.name);
    EXPECT_EQ(h.index, c.index) << c.name;
    EXPECT_EQ(library.name(h), c.name);
    EXPECT_EQ(library.clip(h).samples.size(), c.samples) << c.name;
    // Compares addresses: looking up by name and by handle must reach the same stored clip, not
    // equal copies.
    EXPECT_EQ(&library.clip(c.name), &library.clip(h)) << "one clip per name";
  }
  EXPECT_EQ(library.size(), 4u);
  EXPECT_EQ(r.effectRuns, 1) << "the effects are made together, once";
}

TEST(ClipLibrary, UnknownNameWarnsAndGivesAnEmptyClip) {
  Recipes r;
  ClipLibrary library(r.set(), MusicSynthesis::OnFirstUse);
  const int warnings = log::warningCount();
  const ClipHandle h = library.find("nothing");
  EXPECT_FALSE(h.valid());
  EXPECT_EQ(log::warningCount(), warnings + 1);
  // An invalid handle can still be passed on: each lookup gives something empty, so callers need
  // no check of their own.
  EXPECT_TRUE(library.clip(h).empty());
  EXPECT_TRUE(library.handle(h).empty());
  EXPECT_FALSE(library.isReady(h));
  // The library holds four clips, so index 99 lies outside it and must be caught by a range check.
  EXPECT_TRUE(library.clip(ClipHandle{99}).empty()) << "a handle of another library";
}

TEST(ClipLibrary, EffectsRecipeThatMakesTooFewLeavesTheRestSilent) {
  Recipes r;
  // The recipe returns one clip for two names; the second name keeps an empty clip.
  ClipLibrary library(r.set(1), MusicSynthesis::OnFirstUse);
  EXPECT_EQ(library.clip("beep").samples.size(), 10u);
  EXPECT_TRUE(library.clip("boop").empty());
}

TEST(ClipLibrary, OnFirstUseMakesEachTuneOnlyWhenAsked) {
  Recipes r;
  ClipLibrary library(r.set(), MusicSynthesis::OnFirstUse);
  EXPECT_TRUE(library.isReady("beep"));
  EXPECT_FALSE(library.isReady("song1"));
  // handle() gives the entry without making its samples, while clip() makes them. The count is
  // still zero after this line.
  EXPECT_EQ(library.handle("song1").name, "song1") << "named before it is made";
  EXPECT_EQ(r.tuneRuns, 0);
  EXPECT_FALSE(library.clip("song1").empty());
  EXPECT_TRUE(library.isReady("song1"));
  EXPECT_FALSE(library.isReady("song2"));
  EXPECT_EQ(r.tuneRuns, 1);
}

TEST(ClipLibrary, BackgroundMakesNoTuneBeforeItIsStartedUnlessOneIsAskedFor) {
  Recipes r;
  {
    ClipLibrary library(r.set(), MusicSynthesis::Background);
    EXPECT_FALSE(library.clip("beep").empty());
    EXPECT_EQ(r.tuneRuns, 0) << "the effects are made, the tunes wait";
    EXPECT_FALSE(library.clip("song2").empty()) << "one asked for is made at once";
    EXPECT_EQ(r.tuneRuns, 1);
    library.startTunes();
    // A second start must not queue the tunes again.
    library.startTunes();
    // A worker or this call may make the tune, but either way it is made once, so the count below
    // does not depend on which comes first.
    EXPECT_FALSE(library.clip("song1").empty());
    EXPECT_EQ(r.tuneRuns, 2);
  }
  EXPECT_EQ(r.tuneRuns, 2) << "a tune made is not made again";
  // A library never started stops its workers without making the tunes.
  Recipes idle;
  { ClipLibrary library(idle.set(), MusicSynthesis::Background); }
  // Read after the library is destroyed, when no worker can still add to the count.
  EXPECT_EQ(idle.tuneRuns, 0);
}

TEST(ClipLibrary, ATuneAskedForAheadIsMadeByAWorkerBeforeTheOthersStart) {
  Recipes r;
  {
    ClipLibrary library(r.set(), MusicSynthesis::Background);
    library.prepareSoon("song2");
    library.prepareSoon("beep");  // not a tune: nothing to do
    // A bounded wait for the worker, not a timing check.
    for (int i = 0; i < 5000 && !library.isReady("song2"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(library.isReady("song2"));
    // startTunes() was not called, so the worker may make only the tune that was asked for.
    EXPECT_FALSE(library.isReady("song1")) << "the others wait for the first frame";
    EXPECT_FALSE(library.clip("song2").empty());
    EXPECT_EQ(r.tuneRuns, 1);
  }
  EXPECT_EQ(r.tuneRuns, 1);
  // On first use there are no workers, and asking ahead changes nothing.
  Recipes first;
  ClipLibrary library(first.set(), MusicSynthesis::OnFirstUse);
  library.prepareSoon("song1");
  EXPECT_EQ(first.tuneRuns, 0);
}

TEST(ClipLibrary, BackgroundMakesEverythingOnce) {
  Recipes r;
  {
    ClipLibrary library(r.set(), MusicSynthesis::Background);
    library.startTunes();
    // Asks in the reverse of registration order while the workers may be busy, so a request can
    // meet a tune that is half made or not begun. The counts are checked after the library is gone
    // and are final by then.
    EXPECT_FALSE(library.clip("song2").empty());
    EXPECT_FALSE(library.clip("song1").empty());
    EXPECT_FALSE(library.clip("boop").empty());
  }
  EXPECT_EQ(r.effectRuns, 1);
  EXPECT_EQ(r.tuneRuns, 2) << "a tune a worker made is not made again";
}

}  // namespace
}  // namespace mopo::audio
