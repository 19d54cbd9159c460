// OpenALBackend: the voice pool, clip buffers, group gains and the EFX pitch correction.
#include "platform/openal/openal_backend.h"

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL has no effects (so no pitch correction) and names the float formats nowhere.
#define TWINCHOP_AL_EFX 0
// BufferFor uses these two only when the context reports AL_EXT_FLOAT32.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#else
// With 0 instead, `correction` stays false, so Route finds slot -1 for each voice and returns
// before any effect is needed.
#define TWINCHOP_AL_EFX 1
#include <AL/alext.h>
#include <AL/efx.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// Each slot serves one mixer group, however many voices that group has.
constexpr int kSlots = 4;  // pitch-corrected groups heard at once

// Drops the sign and keeps the pitch in a range AL accepts: -1.5 gives 1.5 and 0 gives 0.01. NaN
// and infinity give 1, the clip's own speed.
float SafePitch(float p) {
  p = std::fabs(p);
  return std::isfinite(p) ? std::clamp(p, 0.01f, 8.0f) : 1.0f;
}

// Cents of the pitch shift a group asks for, 0 when none.
int ShiftCents(const engine::AudioMixerGroup* group) {
  if (!group) return 0;
  const float shift = group->EffectivePitchShift();
  // Written as a negation so that NaN is turned away too; the logarithm below needs a finite value
  // above zero.
  if (!(shift > 0) || !std::isfinite(shift)) return 0;
  // 1200 cents make an octave: a shift of 0.5 gives -1200, 1.5 gives 702, and 1 gives 0, which
  // Route takes as no correction.
  return static_cast<int>(std::lround(1200.0 * std::log2(static_cast<double>(shift))));
}

#if TWINCHOP_AL_EFX
// The effect functions, looked up at run time since they belong to an extension of OpenAL.
struct Efx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALGENFILTERS GenFilters = nullptr;
  LPALDELETEFILTERS DeleteFilters = nullptr;
  LPALFILTERI Filteri = nullptr;
  LPALFILTERF Filterf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;

  // Answers true only when every function was found, so that callers need no null checks
  // afterwards. Open calls it once the context is current.
  bool Load() {
    GenEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
    DeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
    Effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
    GenFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    DeleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    Filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    Filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    GenSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
    DeleteSlots =
        reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
    Sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
    return GenEffects && DeleteEffects && Effecti && GenFilters && DeleteFilters && Filteri && Filterf &&
           GenSlots && DeleteSlots && Sloti;
  }
};
#else
// Empty, so that Impl can keep its `efx` member in both builds.
struct Efx {};
#endif

}  // namespace

// The state behind the backend. A play command turns its clip into an AL buffer (BufferFor), picks
// a voice from the fixed pool, and sets gain and routing from the voice's mixer group. Most
// changes to a source go through SourceF, SourceI and Change, which either call AL at once or
// queue the call for Flush. Finished voices are not reported by anything: they are noticed when
// Busy next looks at them.
struct OpenALBackend::Impl {
  struct Voice {
    ALuint source = 0;
    engine::AudioSourceId owner = 0;  // 0: free
    bool main = false;
    float volume = 1.0f;  // as sent by the source, one-shot scale included
    float scale = 1.0f;   // a one-shot's volume scale over its source's volume
    const engine::AudioMixerGroup* group = nullptr;
    std::shared_ptr<const engine::AudioClip> clip;  // kept while the voice may sound
    ALuint buffer = 0;                              // attached to the AL source
    uint64_t started = 0;
    int slot = -1;       // the pitch-shifter slot it is heard through, -1: heard dry
    ALint deferred = 0;  // the state its deferred calls leave it in (AL_PLAYING...), 0: none deferred
  };
  // An AL call on a voice's source, kept until Flush while deferring.
  struct Call {
    enum class Kind : uint8_t { Float, Int, Play, Stop, Pause };
    Kind kind = Kind::Play;
    ALuint source = 0;
    ALenum param = 0;
    float f = 0;
    ALint i = 0;
  };
  // An AL effect slot with a pitch shifter of its own, shared by all the voices of one group.
  struct Slot {
    const engine::AudioMixerGroup* group = nullptr;  // null: unused
    ALuint slot = 0;
    ALuint effect = 0;
    // The shift as asked for, before SetCents limits it.
    int cents = 0;
  };
  // Holds the clip weakly: the buffer does not keep the clip alive, and PurgeBuffers deletes it
  // once the clip is gone.
  struct Buffer {
    std::weak_ptr<const engine::AudioClip> clip;
    ALuint buffer = 0;
  };
  struct SourceInfo {
    engine::AudioSourceId id = 0;
    float volume = 1.0f;  // the last volume the source sent
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  bool floatBuffers = false;
  bool correction = false;
  bool efxObjects = false;  // effects, slots and the filter were made (and are deleted with us)
  Efx efx;
  ALuint muteFilter = 0;  // silences the dry path of a corrected voice
  std::vector<Voice> voices;
  std::array<Slot, kSlots> slots{};
  std::vector<Buffer> buffers;
  std::vector<SourceInfo> sources;
  std::vector<int16_t> scratch;  // int16 conversion when the device takes no float buffers
  // Counts the plays; each voice takes the next number as `started`, which is how OldestOneShot
  // compares ages.
  uint64_t serial = 0;
  bool deferring = false;
  std::vector<Call> calls;
  bool warnedEmptyClip = false;
  bool warnedSlots = false;

  // Deletes in order of use: the sources go first, because AL refuses to delete a buffer or an
  // effect slot that a source still holds, and each slot goes before the effect loaded in it.
  ~Impl() {
    // Without a context there is nothing to delete; Open closes the device itself in that case.
    if (!context) return;
    alcMakeContextCurrent(context);
    for (Voice& v : voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
    voices.clear();
#if TWINCHOP_AL_EFX
    if (efxObjects) {
      for (Slot& s : slots) {
        efx.DeleteSlots(1, &s.slot);
        efx.DeleteEffects(1, &s.effect);
      }
      efx.DeleteFilters(1, &muteFilter);
    }
#endif
    for (Buffer& b : buffers) alDeleteBuffers(1, &b.buffer);
    // A context has to stop being current before it is destroyed, and the device can close only
    // after its context is gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
  }

  // A voice is busy while its AL source plays or is paused; a finished one is let go here.
  bool Busy(Voice& v) {
    if (v.owner == 0) return false;
    const ALint state = State(v);
    // A paused voice counts as busy, or another sound would take its source and the pause could
    // not be undone.
    if (state == AL_PLAYING || state == AL_PAUSED) return true;
    Retire(v);
    return false;
  }

  // While calls are deferred the AL source has not heard of them yet, so the state they will lead
  // to comes before the one AL reports.
  ALint State(Voice& v) {
    if (v.deferred) return v.deferred;
    // If the query fails this value stands, and the voice counts as finished.
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state;
  }

  // Parameters share one queue with Play, Stop and Pause, so a deferred buffer change still lands
  // after the stop it needs and before the play that follows.
  void SourceF(Voice& v, ALenum param, float value) {
    if (deferring)
      calls.push_back(Call{Call::Kind::Float, v.source, param, value, 0});
    else
      alSourcef(v.source, param, value);
  }
  void SourceI(Voice& v, ALenum param, ALint value) {
    if (deferring)
      calls.push_back(Call{Call::Kind::Int, v.source, param, 0, value});
    else
      alSourcei(v.source, param, value);
  }
  // Play, stop or pause the voice's source (`kind` one of those three).
  void Change(Voice& v, Call::Kind kind) {
    if (deferring) {
      calls.push_back(Call{kind, v.source, 0, 0, 0});
      // The last deferred change wins: a Play followed by a Pause leaves AL_PAUSED here, so Busy
      // and UnPause already see the paused voice before Flush.
      v.deferred = kind == Call::Kind::Play ? AL_PLAYING : kind == Call::Kind::Pause ? AL_PAUSED : AL_STOPPED;
    } else if (kind == Call::Kind::Play) {
      alSourcePlay(v.source);
    } else if (kind == Call::Kind::Pause) {
      alSourcePause(v.source);
    } else {
      alSourceStop(v.source);
    }
  }

  // Sends the queued calls in the order they were made. Does no harm when the queue is empty.
  void Flush() {
    for (const Call& c : calls) switch (c.kind) {
        case Call::Kind::Float:
          alSourcef(c.source, c.param, c.f);
          break;
        case Call::Kind::Int:
          alSourcei(c.source, c.param, c.i);
          break;
        case Call::Kind::Play:
          alSourcePlay(c.source);
          break;
        case Call::Kind::Stop:
          alSourceStop(c.source);
          break;
        case Call::Kind::Pause:
          alSourcePause(c.source);
          break;
      }
    calls.clear();
    // From here on AL's own answer is up to date again, and State asks it.
    for (Voice& v : voices) v.deferred = 0;
  }

  // Clears the bookkeeping only and sends nothing to AL, so a sounding voice must be stopped
  // first, as Stop does. The buffer stays attached, which spares the next Play of the same clip
  // from setting it again. Letting go of the clip may leave its buffer to PurgeBuffers.
  void Retire(Voice& v) {
    v.owner = 0;
    v.main = false;
    v.group = nullptr;
    v.clip.reset();
  }

  // The reference holds only until `sources` next grows or shrinks.
  SourceInfo& Info(engine::AudioSourceId id) {
    for (SourceInfo& s : sources)
      if (s.id == id) return s;
    sources.push_back(SourceInfo{id, 1.0f});  // a source's first command only
    return sources.back();
  }

  // A source has one main voice at most, since Play takes this one again before looking for
  // another. It may have finished already: callers that care ask Busy or State.
  Voice* MainVoice(engine::AudioSourceId id) {
    for (Voice& v : voices)
      if (v.owner == id && v.main) return &v;
    return nullptr;
  }

  // Finished voices met on the way are retired by Busy, which is what makes them free.
  Voice* FreeVoice() {
    for (Voice& v : voices)
      if (!Busy(v)) return &v;
    return nullptr;
  }

  // Every voice is busy: the oldest one-shot makes way (main voices keep playing).
  Voice* OldestOneShot() {
    // Stays null when each voice is a main one.
    Voice* oldest = nullptr;
    for (Voice& v : voices)
      if (!v.main && (!oldest || v.started < oldest->started)) oldest = &v;
    return oldest;
  }

  // Volume 0.8 in a group with a gain of 0.5 sends 0.4. The group's gain is read anew each time,
  // so calling this again is enough after a mixer change. AL takes no negative gain, hence the
  // lower bound.
  void ApplyGain(Voice& v) {
    const float gain = v.volume * (v.group ? v.group->EffectiveGain() : 1.0f);
    SourceF(v, AL_GAIN, std::max(0.0f, gain));
  }

  void SetCents(Slot& s, int cents) {
    // Kept unclamped, because SlotFor compares it with the request; a clamped value would never
    // match a request of 1500 and the effect would be reloaded each time.
    s.cents = cents;
#if TWINCHOP_AL_EFX
    // The shifter takes 12 semitones plus 50 cents either way, 1250 in all.
    const int clamped = std::clamp(cents, -1250, 1250);
    // Nearest semitone first, the rest as fine tuning: -702 gives -7 and -2, 250 gives 3 and -50.
    // At 1250 the rounding yields 13, which is cut to 12 and leaves 50 for the fine part.
    const int coarse = std::clamp(static_cast<int>(std::lround(clamped / 100.0)),
                                  AL_PITCH_SHIFTER_MIN_COARSE_TUNE, AL_PITCH_SHIFTER_MAX_COARSE_TUNE);
    const int fine =
        std::clamp(clamped - coarse * 100, AL_PITCH_SHIFTER_MIN_FINE_TUNE, AL_PITCH_SHIFTER_MAX_FINE_TUNE);
    efx.Effecti(s.effect, AL_PITCH_SHIFTER_COARSE_TUNE, coarse);
    efx.Effecti(s.effect, AL_PITCH_SHIFTER_FINE_TUNE, fine);
    efx.Sloti(s.slot, AL_EFFECTSLOT_EFFECT,
              static_cast<ALint>(s.effect));  // an effect's change counts once reloaded
#endif
  }

  // Returns the group's slot, retuned if its shift has changed, or claims an unused one; -1 when
  // all are taken.
  int SlotFor(const engine::AudioMixerGroup* group, int cents) {
    int free = -1;
    for (int i = 0; i < kSlots; ++i) {
      Slot& s = slots[static_cast<size_t>(i)];
      // `group` is not null here, as ShiftCents gives 0 without a group, so an unused slot cannot
      // match.
      if (s.group == group) {
        if (s.cents != cents) SetCents(s, cents);
        return i;
      }
      // Only remembered for now: the group may still turn up in a later slot, and taking this one
      // at once would give it two.
      if (!s.group && free < 0) free = i;
    }
    if (free < 0) {
      if (!warnedSlots)
        engine::Log::Get().Warning(
            "audio: more pitch-corrected groups than effect slots; the rest play uncorrected");
      warnedSlots = true;
      return -1;
    }
    Slot& s = slots[static_cast<size_t>(free)];
    s.group = group;
    SetCents(s, cents);
    return free;
  }

  // Heard dry, or only through its group's pitch shifter while the group asks for a correction.
  void Route(Voice& v) {
    const int cents = correction ? ShiftCents(v.group) : 0;
    const int slot = cents != 0 ? SlotFor(v.group, cents) : -1;
    // A new shift on the same slot needs nothing more, since SlotFor has already retuned the
    // effect for all voices going through it.
    if (slot == v.slot) return;
    v.slot = slot;
#if TWINCHOP_AL_EFX
    // The direct path is silenced while the slot is fed, otherwise the unshifted sound would be
    // heard together with the shifted one.
    if (slot >= 0) {
      alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(muteFilter));
      alSource3i(v.source, AL_AUXILIARY_SEND_FILTER,
                 static_cast<ALint>(slots[static_cast<size_t>(slot)].slot), 0, AL_FILTER_NULL);
    } else {
      alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
      alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    }
#endif
  }

  // Slots that no sounding voice goes through are let go, so they never keep a group that may be gone.
  void ReleaseIdleSlots() {
    // The slot's AL objects stay as they are; a null group only marks it free for SlotFor.
    for (int i = 0; i < kSlots; ++i) {
      bool used = false;
      for (Voice& v : voices)
        if (v.slot == i && Busy(v)) used = true;
      if (!used) slots[static_cast<size_t>(i)].group = nullptr;
    }
  }

  // Returns the clip's AL buffer, uploading the samples on first use, or 0 when AL refuses. The
  // clip must not be null.
  ALuint BufferFor(const std::shared_ptr<const engine::AudioClip>& clip) {
    // Clips are matched by ownership and not by address: a new clip may lie where a dead one was,
    // but the weak pointer keeps the dead one's control block, so the two never compare equal.
    for (const Buffer& b : buffers)
      if (!b.clip.owner_before(clip) && !clip.owner_before(b.clip)) return b.buffer;
    Flush();  // buffers are made and deleted at once: what came before goes first
    PurgeBuffers();
    // Clears an older error, which the check below would otherwise blame on this buffer.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    const bool stereo = clip->channels() == 2;
    const auto& samples = clip->samples();
    if (floatBuffers) {
      alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
                   static_cast<ALsizei>(samples.size() * sizeof(float)), clip->frequency());
    } else {
      // Scaling by 32767 keeps both ends within int16: 1.0 gives 32767, -1.0 gives -32767 and 0.5
      // gives 16384. AL copies the data, so `scratch` can be used again for the next clip.
      scratch.resize(samples.size());
      for (size_t i = 0; i < samples.size(); ++i)
        scratch[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
      alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch.data(),
                   static_cast<ALsizei>(scratch.size() * sizeof(int16_t)), clip->frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
      engine::Log::Get().Error("audio: clip \"" + clip->name() + "\" could not be loaded into OpenAL");
      // A failed clip is not remembered, so the next request for it tries again.
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers.push_back(Buffer{clip, id});
    return id;
  }

  // Buffers of clips nobody holds any more; no voice can be playing them (a voice holds its clip).
  void PurgeBuffers() {
    std::erase_if(buffers, [this](const Buffer& b) {
      if (!b.clip.expired()) return false;
      for (Voice& v : voices)
        if (v.buffer == b.buffer) {
          // A retired voice can still have the buffer attached. It has to be stopped and detached
          // first, as AL does not delete a buffer in use.
          alSourceStop(v.source);
          alSourcei(v.source, AL_BUFFER, 0);
          // AL may hand out the same number again; a stale one here would make Play believe the
          // new buffer is already attached.
          v.buffer = 0;
        }
      alDeleteBuffers(1, &b.buffer);
      return true;
    });
  }
};

// Returns null on failure, with the reason in `error` if that is given. Whatever was made up to
// then is freed by Impl's destructor.
std::unique_ptr<OpenALBackend> OpenALBackend::Open(const OpenALOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<OpenALBackend>();
  };
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
  if (!impl->device)
    return fail(options.deviceName.empty() ? "no sound device"
                                           : "no sound device \"" + options.deviceName + "\"");
#if TWINCHOP_AL_EFX
  const bool efx = alcIsExtensionPresent(impl->device, "ALC_EXT_EFX") == ALC_TRUE;
  // One send per source is enough, as a voice goes through one slot at most.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
  impl->context = alcCreateContext(impl->device, efx ? attributes : nullptr);
#else
  impl->context = alcCreateContext(impl->device, nullptr);
#endif
  if (!impl->context) {
    // Closed by hand, since Impl's destructor does nothing without a context.
    alcCloseDevice(impl->device);
    impl->device = nullptr;
    return fail("the sound device refused a context");
  }
  if (alcMakeContextCurrent(impl->context) != ALC_TRUE)
    return fail("the sound context could not be made current");
  if (const ALCchar* n = alcGetString(impl->device, ALC_DEVICE_SPECIFIER)) impl->name = n;
  // Asked only now because the answer belongs to the current context.
  impl->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;

#if TWINCHOP_AL_EFX
  if (efx && options.pitchCorrection && impl->efx.Load()) {
    alGetError();
    // Set before the objects are made and apart from `correction`, so that they are deleted even
    // if the check below turns the correction off.
    impl->efxObjects = true;
    for (Impl::Slot& s : impl->slots) {
      impl->efx.GenEffects(1, &s.effect);
      impl->efx.Effecti(s.effect, AL_EFFECT_TYPE, AL_EFFECT_PITCH_SHIFTER);
      impl->efx.GenSlots(1, &s.slot);
      impl->efx.Sloti(s.slot, AL_EFFECTSLOT_AUXILIARY_SEND_AUTO, AL_FALSE);
    }
    impl->efx.GenFilters(1, &impl->muteFilter);
    impl->efx.Filteri(impl->muteFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // A gain of zero lets nothing through; Route puts this filter on the direct path.
    impl->efx.Filterf(impl->muteFilter, AL_LOWPASS_GAIN, 0.0f);
    // AL keeps an error until it is read, so this one check covers all the calls since the block
    // began.
    impl->correction = alGetError() == AL_NO_ERROR;  // false: EFX without a pitch shifter
  }
#endif

  const int wanted = std::clamp(options.voices, 2, 64);
  // The pool does not grow after Open, so the voice pointers that MainVoice, FreeVoice and
  // OldestOneShot return stay valid.
  impl->voices.reserve(static_cast<size_t>(wanted));
  for (int i = 0; i < wanted; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    // The sources made so far are kept and form a smaller pool.
    if (alGetError() != AL_NO_ERROR) break;  // the device's limit
    // Fixed to the listener's own position and without rolloff, so distance does not change the
    // volume.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    impl->voices.push_back(Impl::Voice{});
    impl->voices.back().source = source;
  }
  if (impl->voices.size() < 2) return fail("the sound device gave too few sources");
  impl->buffers.reserve(32);
  impl->calls.reserve(128);
  impl->sources.reserve(16);

  engine::Log::Get().Info("audio: OpenAL on \"" + impl->name + "\", " + std::to_string(impl->voices.size()) +
                          " voices, pitch correction " +
                          (impl->correction          ? "on (EFX pitch shifter)"
                           : options.pitchCorrection ? "not available: sped-up music sounds higher"
                                                     : "off"));
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs to delete it.
OpenALBackend::~OpenALBackend() = default;

// Finds the buffer, then a voice: a source's main sound restarts on the voice it already has,
// while a one-shot takes another and overlaps it. The voice is stopped, set up in full and only
// then started.
void OpenALBackend::Play(const engine::AudioPlayCommand& c) {
  Impl& m = *impl_;
  if (!c.clip || !c.clip->hasSamples()) {
    if (!m.warnedEmptyClip)
      engine::Log::Get().Warning("audio: clip \"" + (c.clip ? c.clip->name() : std::string()) +
                                 "\" has no samples; clips without samples are not played");
    m.warnedEmptyClip = true;
    return;
  }
  // Comes before the choice of a voice: it may purge buffers and change `buffer` in the voices,
  // and if it fails nothing that is playing has been disturbed.
  const ALuint buffer = m.BufferFor(c.clip);
  if (!buffer) return;
  Impl::Voice* v = c.oneShot ? nullptr : m.MainVoice(c.source);
  if (!v) v = m.FreeVoice();
  if (!v) v = m.OldestOneShot();
  if (!v) return;  // every voice is some source's main voice

  // AL does not change the buffer of a playing or paused source, and playing a paused one would
  // resume it where it was.
  m.Change(*v, Impl::Call::Kind::Stop);
  if (v->buffer != buffer) {
    m.SourceI(*v, AL_BUFFER, static_cast<ALint>(buffer));
    v->buffer = buffer;
  }
  Impl::SourceInfo& info = m.Info(c.source);
  v->owner = c.source;
  v->main = !c.oneShot;
  v->clip = c.clip;
  v->group = c.group;
  v->started = ++m.serial;
  v->volume = c.volume;
  if (c.oneShot) {
    // With the source at 0.5, a one-shot sent at 0.4 has a scale of 0.8, which SetVolume uses
    // later. A source at zero offers nothing to divide by, so 1 is used.
    v->scale = info.volume > 0 ? c.volume / info.volume : 1.0f;
  } else {
    info.volume = c.volume;
    v->scale = 1.0f;
  }
  m.SourceI(*v, AL_LOOPING, !c.oneShot && c.loop ? AL_TRUE : AL_FALSE);
  m.SourceF(*v, AL_PITCH, SafePitch(c.pitch));
  // Volume and group must be set by now; both the gain and the route are worked out from them.
  m.ApplyGain(*v);
  m.Route(*v);
  // An offset at or past the buffer's end is out of range: OpenAL Soft refuses it, and the browser's OpenAL
  // throws from inside the page's frame. A loop wraps round; anything else starts at the beginning.
  const float frames =
      static_cast<float>(c.clip->samples().size()) / static_cast<float>(std::max(1, c.clip->channels()));
  const float duration = frames / static_cast<float>(std::max(1, c.clip->frequency()));
  float start = std::max(0.0f, c.startTime);
  // For a clip of 10 seconds, a start at 25 becomes 5 when looping and 0 otherwise. The duration
  // check keeps fmod from dividing by zero.
  if (start >= duration) start = !c.oneShot && c.loop && duration > 0 ? std::fmod(start, duration) : 0.0f;
  // Set on the stopped source, so that the Play below begins there.
  if (start > 0.0f && start < duration) m.SourceF(*v, AL_SEC_OFFSET, start);
  m.Change(*v, Impl::Call::Kind::Play);
}

// Ends the source's one-shots as well as its main voice. The stop goes out before Retire clears
// the owner.
void OpenALBackend::Stop(engine::AudioSourceId source, engine::AudioStamp) {
  for (Impl::Voice& v : impl_->voices)
    if (v.owner == source) {
      impl_->Change(v, Impl::Call::Kind::Stop);
      impl_->Retire(v);
    }
}

// One-shots play on. The Busy test matters while deferring: a pause recorded for a finished voice
// would make it count as paused, and so as busy.
void OpenALBackend::Pause(engine::AudioSourceId source, engine::AudioStamp) {
  if (Impl::Voice* v = impl_->MainVoice(source); v && impl_->Busy(*v))
    impl_->Change(*v, Impl::Call::Kind::Pause);
}

// Only a paused voice is started, since playing one that already sounds would set it back to its
// beginning.
void OpenALBackend::UnPause(engine::AudioSourceId source, engine::AudioStamp) {
  Impl::Voice* v = impl_->MainVoice(source);
  if (v && impl_->State(*v) == AL_PAUSED) impl_->Change(*v, Impl::Call::Kind::Play);
}

// Reaches one-shots too. The pitch is not remembered for the source, as each play command brings
// its own.
void OpenALBackend::SetPitch(engine::AudioSourceId source, float pitch, engine::AudioStamp) {
  for (Impl::Voice& v : impl_->voices)
    if (v.owner == source) impl_->SourceF(v, AL_PITCH, SafePitch(pitch));
}

void OpenALBackend::SetVolume(engine::AudioSourceId source, float volume, engine::AudioStamp) {
  // Remembered even when nothing sounds, because the next one-shot's scale is measured against it.
  impl_->Info(source).volume = volume;
  for (Impl::Voice& v : impl_->voices)
    if (v.owner == source) {
      // One-shots keep their proportion: with a scale of 0.8, a new source volume of 1.0 gives
      // 0.8.
      v.volume = v.main ? volume : volume * v.scale;
      impl_->ApplyGain(v);
    }
}

// `change` only tells what kind of value moved. Each busy voice is refreshed, whichever group it
// belongs to, with the values read from its own group.
void OpenALBackend::SetMixerParameter(const engine::AudioMixerChange& change) {
  Impl& m = *impl_;
  if (change.target == engine::MixerTarget::Volume) {
    for (Impl::Voice& v : m.voices)
      if (m.Busy(v)) m.ApplyGain(v);
  } else if (change.target == engine::MixerTarget::PitchShift && m.correction) {
    // Done before the routing, so that groups that now need a correction can take the slots let go
    // here.
    m.ReleaseIdleSlots();
    for (Impl::Voice& v : m.voices)
      if (m.Busy(v)) m.Route(v);
  }
}

// Also forgets the volume; should the same id appear again, Info starts it at 1.
void OpenALBackend::ReleaseSource(engine::AudioSourceId source, engine::AudioStamp at) {
  Stop(source, at);
  std::erase_if(impl_->sources, [source](const Impl::SourceInfo& s) { return s.id == source; });
}

// Uploads ahead of the first Play. The clip is not kept alive by this: once its holders drop it, a
// later upload may purge the buffer.
void OpenALBackend::Preload(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (clip && clip->hasSamples()) impl_->BufferFor(clip);
}

void OpenALBackend::DeferCalls(bool on) {
  // Goes first, so that calls made directly from now on cannot overtake queued ones.
  if (!on) impl_->Flush();
  impl_->deferring = on;
}

void OpenALBackend::Flush() {
  impl_->Flush();
}

bool OpenALBackend::HasDeferredCalls() const {
  return !impl_->calls.empty();
}

OpenALStats OpenALBackend::Stats() const {
  OpenALStats s;
  s.voices = static_cast<int>(impl_->voices.size());
  s.buffers = static_cast<int>(impl_->buffers.size());
  s.pitchCorrection = impl_->correction;
  // Although the method is const, Busy retires finished voices here, as the state lies behind a
  // pointer.
  for (Impl::Voice& v : impl_->voices)
    if (impl_->Busy(v)) {
      ++s.sounding;
      if (v.slot >= 0) ++s.correctedVoices;
    }
  return s;
}

const std::string& OpenALBackend::deviceName() const {
  return impl_->name;
}

// Gives a backend in either case: a silent one stands in when OpenAL cannot be opened. `openal`,
// if given, receives a pointer that does not own the backend, null for the silent one.
std::unique_ptr<engine::AudioBackend> CreateDesktopAudio(const OpenALOptions& options,
                                                         OpenALBackend** openal) {
  std::string error;
  auto backend = OpenALBackend::Open(options, &error);
  // Taken before the return below moves the ownership out of `backend`.
  if (openal) *openal = backend.get();
  if (backend) return backend;
  engine::Log::Get().Warning("audio: " + error + "; the game plays without sound");
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace platform
