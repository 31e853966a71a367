/*
 * Turns a Replay into a compact byte form and back, and moves that form to and from disk. The
 * layout is a prefix of magic, format version and total length, then the start state and outcome,
 * the runs of frame lengths, the runs of pedal values and a closing CRC-32. Encoding does not
 * check values; decoding checks the envelope first, then reads the fields, and lets replayProblem
 * judge them as a whole. Writer and Reader must go through the fields in the same order and
 * widths, so a layout change touches both and the format version.
 */
#include "game/ride/Replay.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace mopo {

namespace {

constexpr char kMagic[8] = {'M', 'O', 'P', 'O', 'R', 'P', 'L', 'Y'};
// 8 + 2 + 4 = 14 bytes, so with the checksum no replay is shorter than 18.
constexpr std::size_t kPrefixBytes = sizeof kMagic + 2 + 4;  // magic, format version, file length
constexpr std::size_t kChecksumBytes = 4;

// ---- writing ------------------------------------------------------------------------------------

class Writer {
 public:
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // Lowest byte first whatever the host's byte order: the 16-bit 0x0102 is written as 02 01. The
  // unsigned copy keeps the shifts free of sign bits.
  template <class T>
  void le(T v) {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  // The bit pattern is kept, not a decimal form, so a played-back run gets exactly the same
  // numbers.
  void f32(float f) { le(std::bit_cast<std::uint32_t>(f)); }
  void f64(double d) { le(std::bit_cast<std::uint64_t>(d)); }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  // The loop body runs at least once, so 0 still takes one byte.
  void varint(std::uint64_t v) {
    do {
      std::uint8_t b = v & 0x7f;
      v >>= 7;
      out_.push_back(v ? static_cast<std::uint8_t>(b | 0x80) : b);
    } while (v);
  }
  std::vector<std::uint8_t>& out() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// ---- reading ------------------------------------------------------------------------------------

// Reads within the bytes it was given; running past their end marks it short and reads zeros.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  template <class T>
  T le() {
    using U = std::make_unsigned_t<T>;
    if (!have(sizeof(T))) return T{};
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(b_[at_ + i]) << (8 * i));
    at_ += sizeof(T);
    return static_cast<T>(u);
  }
  float f32() { return std::bit_cast<float>(le<std::uint32_t>()); }
  double f64() { return std::bit_cast<double>(le<std::uint64_t>()); }
  // An unsigned LEB128 of at most 5 bytes that fits 32 bits; anything else marks it bad.
  std::uint32_t varint() {
    // Five bytes carry up to 35 bits, so the sum is kept in 64 bits and tested against 32 bits at
    // the end.
    std::uint64_t v = 0;
    for (int i = 0; i < 5; ++i) {
      if (!have(1)) return 0;
      const std::uint8_t b = b_[at_++];
      v |= static_cast<std::uint64_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) {
        if (v > 0xffffffffu) bad_ = true;
        return static_cast<std::uint32_t>(v);
      }
    }
    // The fifth byte still announced another one.
    bad_ = true;
    return 0;
  }
  bool shortRead() const { return short_; }
  bool bad() const { return bad_; }
  std::size_t at() const { return at_; }

 private:
  // Every read passes through here first. The remaining length is found by subtraction, which
  // cannot wrap because at_ never passes the end. A failed read moves at_ to the end, so later
  // reads fail too and decodeReplay can test for it once, after all the fields.
  bool have(std::size_t n) {
    if (b_.size() - at_ < n) {
      short_ = true;
      at_ = b_.size();
      return false;
    }
    return true;
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  // Neither flag is ever cleared, so a single check at the end covers all the reads before it.
  bool short_ = false;
  bool bad_ = false;
};

ReplayRead failed(ReplayError e, std::string message) { return {std::nullopt, e, std::move(message)}; }

bool finite(float f) { return std::isfinite(f); }

}  // namespace

std::uint64_t Replay::frameCount() const {
  // Summed in 64 bits, since the counts of several runs together may pass what one count can hold.
  std::uint64_t n = 0;
  for (const FrameRun& f : frames) n += f.count;
  return n;
}

// The common reflected CRC-32, for which the text "123456789" gives CBF43926. The table is built
// on the first call and handles a whole byte in one lookup.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

// Values are narrowed and written unchecked; whatever replayProblem would refuse is refused when
// the bytes are read back.
std::vector<std::uint8_t> encodeReplay(const Replay& r) {
  Writer w;
  w.bytes(kMagic, sizeof kMagic);
  w.le<std::uint16_t>(kReplayFormatVersion);
  w.le<std::uint32_t>(0);  // the length, filled in below
  w.le<std::uint32_t>(r.simulationVersion);
  w.le<std::int32_t>(r.maa);
  w.le<std::int32_t>(r.mopo);
  for (int s : r.stages) w.le<std::uint8_t>(static_cast<std::uint8_t>(s));
  w.le<std::int32_t>(r.paivaon);
  w.le<std::uint64_t>(r.seed);
  w.f64(r.startTime);
  w.f64(r.startFixedTime);
  w.f32(r.fixedDeltaTime);
  w.le<std::uint8_t>(static_cast<std::uint8_t>(r.outcome.ending));
  w.f32(r.outcome.total);
  w.f32(r.outcome.distance);
  w.le<std::uint8_t>(r.outcome.passed ? 1 : 0);
  w.le<std::uint8_t>(static_cast<std::uint8_t>(r.outcome.stars));
  w.le<std::uint32_t>(r.outcome.frames);
  w.varint(r.frames.size());
  for (const FrameRun& f : r.frames) {
    w.f32(f.delta);
    w.varint(f.count);
  }
  // Pedal and count share one number, count * 3 + pedal + 1: throttle held for 40 frames is 40 * 3
  // + 2 = 122. The reader takes at most 32 bits, so the packed number has to fit them.
  w.varint(r.pedals.size());
  // A run of under 43 frames takes one byte.
  for (const PedalRun& p : r.pedals) w.varint(static_cast<std::uint64_t>(p.count) * 3 + static_cast<std::uint64_t>(p.pedal + 1));
  std::vector<std::uint8_t>& out = w.out();
  // The checksum is not appended yet but counts towards the length. The length is patched in at
  // offset 10 before the sum is taken, because the sum covers it.
  const auto length = static_cast<std::uint32_t>(out.size() + kChecksumBytes);
  for (std::size_t i = 0; i < 4; ++i) out[sizeof kMagic + 2 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  const std::uint32_t sum = crc32(out);
  for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
  return out;
}

// Returns the first rule the replay breaks, or nothing when it keeps them all. Besides the range
// of each value it checks that the frames, the pedals and the outcome agree with one another.
std::optional<std::string> replayProblem(const Replay& r) {
  if (r.maa < 0 || r.maa > kMaxReplayTrack) return "track " + std::to_string(r.maa) + " is not a single-player track";
  if (r.mopo < 0 || r.mopo > kMaxReplayBike) return "bike " + std::to_string(r.mopo) + " is out of range";
  for (int s : r.stages)
    if (s < 0 || s > 4) return "a part stage of " + std::to_string(s) + " is out of range 0..4";
  if (!std::isfinite(r.startTime) || !std::isfinite(r.startFixedTime) || r.startTime < 0 || r.startFixedTime < 0)
    return "the start clock is not a time";
  if (!finite(r.fixedDeltaTime) || r.fixedDeltaTime <= 0 || r.fixedDeltaTime > 0.1f)
    return "the fixed step is out of range";
  const ReplayOutcome& o = r.outcome;
  if (static_cast<int>(o.ending) < 0 || static_cast<int>(o.ending) > static_cast<int>(RunEnding::DailyWheelie))
    return "the run's ending is unknown";
  if (!finite(o.total) || !finite(o.distance) || o.stars < 0 || o.stars > 3) return "the run's result is out of range";
  std::uint64_t frames = 0, pedalled = 0;
  for (const FrameRun& f : r.frames) {
    // A frame of length 0 is allowed.
    if (!finite(f.delta) || f.delta < 0 || f.delta > kMaxReplayFrameDelta) return "a frame length is out of range";
    if (f.count == 0) return "an empty run of frames";
    frames += f.count;
  }
  for (const PedalRun& p : r.pedals) {
    if (p.pedal < -1 || p.pedal > 1) return "a pedal value is out of range -1..1";
    if (p.count == 0) return "an empty run of pedals";
    pedalled += p.count;
  }
  if (frames == 0) return "no frames";
  if (frames > kMaxReplayFrames) return "too many frames";
  // The two lists are split independently and only their totals must match: frame runs of 100 and
  // 20 go with pedal runs of 90 and 30, as both cover 120 frames.
  if (pedalled != frames) return "the pedals cover " + std::to_string(pedalled) + " frames of " + std::to_string(frames);
  if (o.frames != frames) return "the result's frame count differs from the frames";
  return std::nullopt;
}

// The checks go from the outside in, so the error names the real cause: size, magic, format,
// length, checksum, and only then the values. A replay is returned only when all of them pass.
ReplayRead decodeReplay(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxReplayBytes) return failed(ReplayError::TooLarge, "larger than any replay");
  // Tested before the minimum size, so a short file of another kind is reported as no replay
  // rather than as one cut short. Under 8 bytes there is no full magic to compare.
  if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return failed(ReplayError::NotAReplay, "not a replay file");
  if (bytes.size() < kPrefixBytes + kChecksumBytes) return failed(ReplayError::Truncated, "cut short inside its header");

  Reader in(bytes);
  in.le<std::uint64_t>();  // the magic, checked above
  const auto format = in.le<std::uint16_t>();
  // Tested before the length and checksum, as another format may lay out the rest differently.
  if (format != kReplayFormatVersion)
    return failed(ReplayError::UnknownFormat, "replay format " + std::to_string(format) + ", this game reads " +
                                                  std::to_string(kReplayFormatVersion));
  const auto length = in.le<std::uint32_t>();
  if (bytes.size() < length)
    return failed(ReplayError::Truncated, "cut short: " + std::to_string(bytes.size()) + " of " + std::to_string(length) + " bytes");
  // Fewer bytes than announced were reported as cut short above; what is left here is extra bytes.
  // The lower bound keeps the subtractions below from wrapping.
  if (bytes.size() != length || length < kPrefixBytes + kChecksumBytes)
    return failed(ReplayError::Damaged, "damaged: its length does not match");
  const auto body = bytes.first(length - kChecksumBytes);
  Reader tail(bytes.subspan(length - kChecksumBytes));
  if (crc32(body) != tail.le<std::uint32_t>()) return failed(ReplayError::Damaged, "damaged: the checksum does not match");

  // A new reader over the body alone, so that no run can take the checksum's bytes for its own.
  // The three reads below step over the 14 bytes of the prefix.
  Reader r(body);
  r.le<std::uint64_t>();
  r.le<std::uint16_t>();
  r.le<std::uint32_t>();
  Replay out;
  out.simulationVersion = r.le<std::uint32_t>();
  out.maa = r.le<std::int32_t>();
  out.mopo = r.le<std::int32_t>();
  for (int& s : out.stages) s = r.le<std::uint8_t>();
  out.paivaon = r.le<std::int32_t>();
  out.seed = r.le<std::uint64_t>();
  out.startTime = r.f64();
  out.startFixedTime = r.f64();
  out.fixedDeltaTime = r.f32();
  out.outcome.ending = static_cast<RunEnding>(r.le<std::uint8_t>());
  out.outcome.total = r.f32();
  out.outcome.distance = r.f32();
  const auto passed = r.le<std::uint8_t>();
  // Any byte other than 1 reads as false here; values above 1 are refused after the runs are read.
  out.outcome.passed = passed == 1;
  out.outcome.stars = r.le<std::uint8_t>();
  out.outcome.frames = r.le<std::uint32_t>();
  // Each run takes at least a byte, so a count above what is left is a lie, not a reason to allocate.
  const std::uint32_t frameRuns = r.varint();
  if (frameRuns > body.size() - std::min(body.size(), r.at())) return failed(ReplayError::BadValue, "more frame runs than bytes");
  out.frames.resize(frameRuns);
  for (FrameRun& f : out.frames) {
    f.delta = r.f32();
    f.count = r.varint();
  }
  const std::uint32_t pedalRuns = r.varint();
  if (pedalRuns > body.size() - std::min(body.size(), r.at())) return failed(ReplayError::BadValue, "more pedal runs than bytes");
  out.pedals.resize(pedalRuns);
  for (PedalRun& p : out.pedals) {
    const std::uint32_t v = r.varint();
    // Undoes the packing: 122 gives 122 % 3 - 1 = 1 and 122 / 3 = 40.
    p.pedal = static_cast<std::int8_t>(static_cast<int>(v % 3) - 1);
    p.count = v / 3;
  }
  // Must come before the values are judged: a short read yields zeros, which would otherwise be
  // reported as an empty run or a wrong total.
  if (r.shortRead()) return failed(ReplayError::BadValue, "its runs go past the end of the file");
  if (r.bad()) return failed(ReplayError::BadValue, "a run length is not a number");
  if (r.at() != body.size()) return failed(ReplayError::BadValue, "bytes left over after the pedal runs");
  if (passed > 1 || static_cast<int>(out.outcome.ending) > static_cast<int>(RunEnding::DailyWheelie))
    return failed(ReplayError::BadValue, "the run's ending is unknown");
  if (auto problem = replayProblem(out)) return failed(ReplayError::BadValue, *problem);
  return {std::move(out), ReplayError::None, {}};
}

ReplayRead readReplayFile(const std::string& path) {
  std::error_code ec;
  // Asked first because on some platforms a folder opens as a stream and fails only when read.
  if (std::filesystem::is_directory(path, ec)) return failed(ReplayError::Unreadable, path + " is a folder");
  std::ifstream f(path, std::ios::binary);
  if (!f) return failed(ReplayError::Unreadable, "cannot read " + path);
  std::vector<std::uint8_t> bytes;
  char buffer[4096];
  // The last block is usually partial: read then fails, but gcount still tells how much arrived. A
  // file of 5000 bytes comes as 4096 and 904, and the next read gives 0 and ends the loop.
  while (f.read(buffer, sizeof buffer) || f.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + f.gcount());
    // Tested while reading, so an oversized file is given up after at most one block beyond the
    // limit.
    if (bytes.size() > kMaxReplayBytes) return failed(ReplayError::TooLarge, path + " is larger than any replay");
  }
  if (f.bad()) return failed(ReplayError::Unreadable, "cannot read " + path);
  ReplayRead read = decodeReplay(bytes);
  if (!read.replay) read.message = path + ": " + read.message;
  return read;
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier file at the
// path as it was. The folder must already exist; on failure the temporary file is removed and
// error says why.
bool writeReplayFile(const std::string& path, const Replay& r, std::string& error) {
  const std::vector<std::uint8_t> bytes = encodeReplay(r);
  const std::string temp = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, which some platforms refuse for an open
    // file.
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out so that a full disk shows in the test below.
    f.flush();
    if (!f) {
      error = "cannot write " + temp;
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // The message is built first, because the remove below overwrites ec.
    error = "cannot replace " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace mopo
