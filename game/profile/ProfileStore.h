#pragma once
// The player's profile: a persistent map from text keys to one int, float or text value each.
//
// All values are loaded into memory at open, so reads never touch the disk and are fine in per-frame
// code. Writes collect in memory and reach SQLite when the engine calls commitFrame() at the end of
// the frame (one transaction per frame, nothing at all when nothing changed) or when save() is called.
// A killed process loses at most the writes of its last, uncommitted frame; the file is never left
// corrupt. A damaged or foreign file is moved aside and replaced by a fresh store; a file that cannot
// be opened at all makes the store run in memory only. Problems are logged, never thrown.
// Use it from the game thread only. A moved-from store may only be destroyed or assigned to.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mopo {

enum class ProfileType { Absent, Int, Float, Text };

class ProfileStore {
 public:
  // Opens (or creates, with its parent folders) the store at path. Never returns null.
  static std::unique_ptr<ProfileStore> open(const std::string& path);
  // A store that keeps nothing after it is destroyed; handy for tests and tools.
  static std::unique_ptr<ProfileStore> openInMemory();

  // Closing commits whatever is still pending.
  ~ProfileStore();
  ProfileStore(ProfileStore&&) noexcept;
  ProfileStore& operator=(ProfileStore&&) noexcept;
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // Absent keys read as 0, 0.0f and "". A key holding another type also reads as the default,
  // logs one warning and keeps its value.
  std::int32_t getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  std::string getString(std::string_view key) const;

  // Replaces any earlier value of the key, whatever its type. Writing the value already stored is free.
  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  // The type a key holds now, so tools can pick the matching getter (and avoid the warning).
  ProfileType typeOf(std::string_view key) const;
  // Forgets one key; an absent key is left as it is (durable at the next commit like any write).
  void deleteKey(std::string_view key);
  // Forgets every key (durable at the next commit like any write).
  void deleteAll();

  // Commits all writes so far right now.
  void save();
  // Called by the engine once at the end of every frame; commits only when something changed.
  // A failed commit is logged once and its changes stay pending for the next try.
  void commitFrame();
  // True while some write has not been committed yet.
  bool dirty() const;

  // False for a store in memory: openInMemory(), or the fallback when the file could not be used.
  bool persistent() const;
  const std::string& path() const;

 private:
  struct Impl;
  explicit ProfileStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// $MOPO_PROFILE if set, else $XDG_DATA_HOME/mopo/profile.db, else $HOME/.local/share/mopo/profile.db.
std::string defaultProfilePath();

}  // namespace mopo
