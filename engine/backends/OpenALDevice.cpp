/*
 * Plays clips through OpenAL, giving each active voice one source. An ordinary clip is uploaded
 * once into a buffer shared by its voices, while a streamed clip gets a small ring of blocks that
 * update() keeps refilling as they are played. Finished voices are noticed by polling, and their
 * sources go to an idle list for reuse. AL calls act on the current context, so the public entry
 * points make this device's context current before touching a source or buffer.
 */
#include "engine/backends/OpenALDevice.h"

#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/core/Log.h"

namespace mopo::audio {
namespace {

constexpr int kMaxErrorsLogged = 8;  // an AL fault every frame must not flood the log

void toPcm16(std::span<const float> samples, std::vector<std::int16_t>& pcm) {
  // resize() keeps the vector's capacity, so a stream that passes the same vector for each block
  // soon stops allocating.
  pcm.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  }
}

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
  std::vector<std::int16_t> pcm;
  toPcm16(samples, pcm);
  return pcm;
}

ALenum formatOf(const AudioClip& clip) {
  return clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// ALSA's error callback; its lines are about probing for a card and say nothing a player can act on.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, ALSA and OpenAL Soft print many lines to standard error while looking for
// one. The game says "no sound device" once in its own log instead. A user's ALSOFT_LOGLEVEL wins.
void quietSoundLibraries() {
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // The same shared ALSA library that OpenAL Soft opens; it stays loaded so the handler stays set.
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (!alsa) return;
  if (auto setHandler = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
    setHandler(&ignoreAlsaError);
  }
}

// OpenAL Soft reads its log level on its first call, whichever device that opens.
void quietSoundLibrariesOnce() {
  // A function-local static is initialised once, even with several threads, and the comma
  // expression runs the call as part of that.
  static const bool quiet = (quietSoundLibraries(), true);
  (void)quiet;
}

}  // namespace

// Returns null when no device or context can be had. On success the new object owns both and
// closes them in its destructor.
std::unique_ptr<OpenALDevice> OpenALDevice::openDefault() {
  quietSoundLibrariesOnce();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenALDevice>(new OpenALDevice(device, context, false));
}

std::unique_ptr<OpenALDevice> OpenALDevice::openLoopback() {
  quietSoundLibrariesOnce();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto openFn =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!openFn) return nullptr;
  ALCdevice* device = openFn(nullptr);
  if (!device) return nullptr;
  // Key and value pairs ended by a zero. They fix the output as stereo floats at kSampleRate, so
  // renderLoopback() writes two floats per frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               kSampleRate,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenALDevice>(new OpenALDevice(device, context, true));
}

OpenALDevice::OpenALDevice(ALCdevice* device, ALCcontext* context, bool loopback)
    : device_(device), context_(context), loopback_(loopback), voices_(kMaxVoices) {
  makeCurrent();
  alListenerf(AL_GAIN, 1.0f);
  const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  log::info(std::string("audio: OpenAL on ") + (name ? name : "unknown device") +
            (loopback_ ? " (loopback)" : ""));
}

// The order matters: releasing the voices detaches their buffers and moves their sources to the
// idle list, so one call deletes the sources, and only then can the shared buffers go. The context
// must stop being current before it is destroyed, and the device closes last.
OpenALDevice::~OpenALDevice() {
  makeCurrent();
  voices_.forEachActive([&](Table::Slot& slot) { releaseVoice(slot); });
  if (!idleSources_.empty()) alDeleteSources(static_cast<ALsizei>(idleSources_.size()), idleSources_.data());
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.name);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

void OpenALDevice::makeCurrent() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void OpenALDevice::checkError(const char* what) const {
  // Reading the error also clears it, so this happens even when the log limit has been reached;
  // otherwise a later check would report an old fault.
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR || errorsLogged_ >= kMaxErrorsLogged) return;
  ++errorsLogged_;
  log::warning(std::string("audio: OpenAL error in ") + what + ": " + alGetString(error));
}

void OpenALDevice::update(double) {
  makeCurrent();
  // Streams are refilled before finished voices are reclaimed. A streamed source that ran dry
  // reports AL_STOPPED, and reclaimFinished() would end it if refillStream() had not restarted it
  // first.
  voices_.forEachActive([&](Table::Slot& slot) {
    if (slot.payload.stream) refillStream(slot.payload);
  });
  reclaimFinished();
}

void OpenALDevice::startStream(Voice& voice, bool loop) {
  voice.stream = std::make_unique<Stream>();
  Stream& s = *voice.stream;
  s.loop = loop;
  alGenBuffers(static_cast<ALsizei>(kStreamBlocks), s.blocks.data());
  // A short clip that does not loop may fill only some of the blocks. The rest keep their names
  // and are deleted with the others in dropStream().
  for (ALuint block : s.blocks)
    if (!queueBlock(voice, block)) break;
  checkError("startStream");
}

// Makes the next block into `block` and queues it; false once a clip that does not loop has ended.
bool OpenALDevice::queueBlock(Voice& voice, ALuint block) {
  Stream& s = *voice.stream;
  const std::size_t length = voice.clip->frameCount();
  if (length == 0) return false;
  // Without looping it plays to the end of the pass it is in.
  const std::size_t passEnd = s.nextFrame == 0 ? length : (s.nextFrame + length - 1) / length * length;
  // nextFrame counts on across passes. With a length of 100 and nextFrame at 250, passEnd is 349 /
  // 100 * 100 = 300, so up to 50 frames remain; at 200 it is 200, so none remain and the sound
  // ends. Frame 0 needs its own case because the formula would give 0 and nothing would ever
  // start.
  const std::size_t frames = std::min(kStreamBlockFrames, s.loop ? kStreamBlockFrames : passEnd - s.nextFrame);
  if (frames == 0) return false;
  const auto channels = static_cast<std::size_t>(std::max(1, voice.clip->channels));
  streamFloats_.resize(frames * channels);
  voice.clip->stream->render(s.nextFrame % length, streamFloats_);
  toPcm16(streamFloats_, streamPcm_);
  alBufferData(block, formatOf(*voice.clip), streamPcm_.data(),
               static_cast<ALsizei>(streamPcm_.size() * sizeof(std::int16_t)), voice.clip->sampleRate);
  alSourceQueueBuffers(voice.source, 1, &block);
  // The block's length goes in the first free place of the ring, behind the queued ones. This
  // needs queued to be below kStreamBlocks, which holds because startStream() tries each block
  // once and refillStream() takes one off before adding one.
  s.frames[(s.oldest + s.queued) % kStreamBlocks] = frames;
  ++s.queued;
  s.nextFrame += frames;
  return true;
}

void OpenALDevice::refillStream(Voice& voice) {
  Stream& s = *voice.stream;
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && s.queued > 0; --processed) {
    ALuint block = 0;
    alSourceUnqueueBuffers(voice.source, 1, &block);
    // AL measures its sample offset from the oldest block still queued, so the frames of each
    // removed block are added here to keep voicePosition() continuous.
    s.playedFrom += s.frames[s.oldest];
    s.oldest = (s.oldest + 1) % kStreamBlocks;
    --s.queued;
    if (!queueBlock(voice, block)) continue;
  }
  // A source that ran dry (a long frame) stops; it goes on as long as there is sound to play.
  if (s.queued > 0 && !isPaused() && !voice.startOnResume && sourceState(voice.source) == AL_STOPPED)
    alSourcePlay(voice.source);
  checkError("refillStream");
}

// AL will not delete a buffer that is attached to a source, so callers stop the source and set its
// buffer to 0 first. Does nothing for a voice without a stream.
void OpenALDevice::dropStream(Voice& voice) {
  if (!voice.stream) return;
  alDeleteBuffers(static_cast<ALsizei>(kStreamBlocks), voice.stream->blocks.data());
  voice.stream.reset();
}

void OpenALDevice::reclaimFinished() {
  voices_.forEachActive([&](Table::Slot& slot) {
    // A voice started during a pause can sit on a reused source that still reports AL_STOPPED from
    // its last sound, so startOnResume protects it until it has been played.
    if (!slot.payload.startOnResume && sourceState(slot.payload.source) == AL_STOPPED) releaseVoice(slot);
  });
}

// Finds the clip's buffer by the clip's address and uploads the samples on first use. The stored
// data pointer and size show whether the clip has since been given other samples; if so,
// forgetClip() ends the voices using the old buffer and deletes it before a new one is made.
ALuint OpenALDevice::bufferFor(const AudioClip& clip) {
  auto found = buffers_.find(&clip);
  if (found != buffers_.end()) {
    if (found->second.data == clip.samples.data() && found->second.size == clip.samples.size()) {
      return found->second.name;
    }
    forgetClip(clip);
  }
  Buffer buffer{0, clip.samples.data(), clip.samples.size()};
  alGenBuffers(1, &buffer.name);
  const std::vector<std::int16_t> pcm = toPcm16(clip.samples);
  const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer.name, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
               clip.sampleRate);
  checkError("alBufferData");
  buffers_[&clip] = buffer;
  return buffer.name;
}

ALuint OpenALDevice::takeSource() {
  if (!idleSources_.empty()) {
    const ALuint source = idleSources_.back();
    idleSources_.pop_back();
    return source;
  }
  ALuint source = 0;
  alGenSources(1, &source);
  // Zero means no source could be made, as when the implementation's limit is reached.
  if (alGetError() != AL_NO_ERROR) return 0;
  // Game sounds are not positional: keep every source on the listener with no distance fade.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  return source;
}

// Stops and detaches the source before deleting any stream blocks, then keeps the source for
// takeSource(). The source name is copied first because voices_.release() resets the payload.
void OpenALDevice::releaseVoice(Table::Slot& slot) {
  const ALuint source = slot.payload.source;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  dropStream(slot.payload);
  idleSources_.push_back(source);
  voices_.release(slot);
}

VoiceId OpenALDevice::startVoice(const AudioClip& clip, const VoiceSettings& settings) {
  clip.waitUntilMade();
  if (clip.empty()) return {};
  makeCurrent();
  const VoiceSettings clean = sanitized(settings);
  // A streamed clip has no shared buffer, so 0 stands for none.
  const ALuint buffer = clip.stream ? 0 : bufferFor(clip);
  if (voices_.full()) reclaimFinished();  // take a finished voice's slot before stealing a live one
  ALuint source = 0;
  // When a live voice gives way, its source passes straight to the new voice instead of through
  // the idle list. If source is still 0 afterwards, the slot was free and a source has to be
  // found.
  const VoiceId id = voices_.acquire(clean.loop, [&](Table::Slot& stolen) {
    source = stolen.payload.source;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    dropStream(stolen.payload);
    stolen.payload = Voice{};
  });
  if (source == 0) source = takeSource();
  Table::Slot* slot = voices_.find(id);
  if (source == 0) {
    // acquire() has already marked the slot active, so it must be given back or it would count as
    // a voice without a source.
    voices_.release(*slot);
    checkError("alGenSources");
    return {};
  }
  // During a pause the voice is only marked, and applyPaused(false) starts it later.
  slot->payload = Voice{source, &clip, isPaused(), nullptr};
  // For a stream this sets buffer 0, which clears any earlier static buffer; AL refuses to queue
  // blocks on a source that has one.
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_GAIN, clean.gain);
  alSourcef(source, AL_PITCH, clean.pitch);
  // A stream loops by making the start again after the end; the source itself never loops.
  alSourcei(source, AL_LOOPING, clean.loop && !clip.stream ? AL_TRUE : AL_FALSE);
  // Blocks must be queued before the play call, since a source with nothing queued stops at once.
  if (clip.stream) startStream(slot->payload, clean.loop);
  if (!isPaused()) alSourcePlay(source);
  checkError("startVoice");
  return id;
}

void OpenALDevice::stopVoice(VoiceId id) {
  makeCurrent();
  if (auto* slot = voices_.find(id)) releaseVoice(*slot);
}

void OpenALDevice::updateVoice(VoiceId id, const VoiceSettings& settings) {
  auto* slot = voices_.find(id);
  if (!slot) return;
  makeCurrent();
  const VoiceSettings clean = sanitized(settings);
  slot->loop = clean.loop;
  const ALuint source = slot->payload.source;
  alSourcef(source, AL_GAIN, clean.gain);
  alSourcef(source, AL_PITCH, clean.pitch);
  if (slot->payload.stream) {
    // queueBlock() reads this flag for the next block it makes. Blocks already queued play on, and
    // switching looping off lets the stream run to the end of the pass it has reached.
    slot->payload.stream->loop = clean.loop;
  } else {
    alSourcei(source, AL_LOOPING, clean.loop ? AL_TRUE : AL_FALSE);
  }
  checkError("updateVoice");
}

ALint OpenALDevice::sourceState(ALuint source) const {
  // This value stands if the query fails, so a broken source counts as finished.
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// A voice held by the device's pause still counts as playing, including one that is waiting for
// its first start.
bool OpenALDevice::isSounding(const Table::Slot& slot) const {
  if (slot.payload.startOnResume) return true;
  const ALint state = sourceState(slot.payload.source);
  return state == AL_PLAYING || (state == AL_PAUSED && isPaused());
}

bool OpenALDevice::isVoicePlaying(VoiceId id) const {
  const auto* slot = voices_.find(id);
  if (!slot) return false;
  makeCurrent();
  return isSounding(*slot);
}

double OpenALDevice::voicePosition(VoiceId id) const {
  const auto* slot = voices_.find(id);
  if (!slot || slot->payload.startOnResume) return 0.0;
  makeCurrent();
  if (!isSounding(*slot)) return 0.0;
  if (const Stream* s = slot->payload.stream.get()) {
    ALint offset = 0;  // frames into the oldest queued block
    alGetSourcei(slot->payload.source, AL_SAMPLE_OFFSET, &offset);
    const std::size_t length = slot->payload.clip->frameCount();
    // With a length of 100, 240 frames in removed blocks and an offset of 30, the position is 270
    // % 100 = frame 70.
    const std::size_t frame = (s->playedFrom + static_cast<std::size_t>(std::max(0, offset))) % length;
    return static_cast<double>(frame) / slot->payload.clip->sampleRate;
  }
  ALfloat seconds = 0.0f;
  alGetSourcef(slot->payload.source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

std::size_t OpenALDevice::playingVoiceCount() const {
  makeCurrent();
  std::size_t count = 0;
  voices_.forEachActive([&](const Table::Slot& slot) { count += isSounding(slot) ? 1 : 0; });
  return count;
}

void OpenALDevice::preload(const AudioClip& clip) {
  clip.waitUntilMade();
  if (clip.empty() || clip.stream) return;  // a stream is made as it plays
  makeCurrent();
  (void)bufferFor(clip);
}

void OpenALDevice::forgetClip(const AudioClip& clip) {
  makeCurrent();
  voices_.forEachActive([&](Table::Slot& slot) {
    // Voices go first, because the buffer cannot be deleted while a source still uses it. This
    // also drops streamed voices, which have no entry in buffers_.
    if (slot.payload.clip == &clip) releaseVoice(slot);
  });
  auto found = buffers_.find(&clip);
  if (found == buffers_.end()) return;
  alDeleteBuffers(1, &found->second.name);
  checkError("alDeleteBuffers");
  buffers_.erase(found);
}

void OpenALDevice::applyPaused(bool paused) {
  makeCurrent();
  voices_.forEachActive([&](Table::Slot& slot) {
    Voice& voice = slot.payload;
    if (paused) {
      // Sources that have already finished are left stopped, so resuming does not replay them and
      // reclaimFinished() can still collect them.
      if (sourceState(voice.source) == AL_PLAYING) alSourcePause(voice.source);
    } else if (voice.startOnResume || sourceState(voice.source) == AL_PAUSED) {
      voice.startOnResume = false;
      alSourcePlay(voice.source);
    }
  });
  checkError("setPaused");
}

void OpenALDevice::applyListenerEnabled(bool enabled) {
  makeCurrent();
  // Only the output level changes; voices keep running, so they are further along when the
  // listener is switched back on.
  alListenerf(AL_GAIN, enabled ? 1.0f : 0.0f);
  checkError("setListenerEnabled");
}

bool OpenALDevice::renderLoopback(float* out, int frames) {
  // A loopback device mixes only when asked, so voices advance by the frames requested here. The
  // caller's array must hold two floats for each frame.
  if (!loopback_ || frames <= 0) return false;
  auto renderFn =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
  if (!renderFn) return false;
  renderFn(device_, out, frames);
  return true;
}

}  // namespace mopo::audio
