// SoundBank: a small chiptune synthesiser and the game's music and effects written with it.
//
// Sections: [1] signal pieces (noise, oscillators, envelopes, filters, the render buffer)
//           [2] instruments and drums   [3] the sequencer (notes, chords, step patterns)
//           [4] the music tracks  [5] the effects  [6] the chop's voice  [7] SoundBank
#include "game/audio/sound_bank.h"

#include "game/audio/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = SoundBank::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// ---- [1] signal pieces ------------------------------------------------------------------------------

// White noise from a fixed seed, so every build of the bank gives the same samples.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {
    if (state == 0) state = 1;
  }
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
};

// Band-limited step correction, so pulse and saw waves don't alias into a hiss on the high notes.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

enum class Wave { Pulse, Triangle, Saw, Sine };

// One sample of a wave at `phase` (0..1) moving `dt` cycles per sample; the phase moves on.
template <Wave W>
inline float Step(double& phase, double duty, double dt) {
  double v = 0;
  if constexpr (W == Wave::Pulse) {
    v = (phase < duty ? 1.0 : -1.0) - (2.0 * duty - 1.0);  // centred: a narrow pulse carries no offset
    v += PolyBlep(phase, dt);
    double shifted = phase + 1.0 - duty;
    if (shifted >= 1.0) shifted -= 1.0;
    v -= PolyBlep(shifted, dt);
  } else if constexpr (W == Wave::Triangle) {
    v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
  } else if constexpr (W == Wave::Saw) {
    v = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
  } else {
    v = std::sin(kTwoPi * phase);
  }
  phase += dt;
  if (phase >= 1.0) phase -= 1.0;
  return static_cast<float>(v);
}

struct Oscillator {
  Wave wave = Wave::Pulse;
  double duty = 0.5;
  double phase = 0;  // 0..1

  float Next(double freq) {
    const double dt = std::min(freq / kRate, 0.5);
    switch (wave) {
      case Wave::Pulse:
        return Step<Wave::Pulse>(phase, duty, dt);
      case Wave::Triangle:
        return Step<Wave::Triangle>(phase, duty, dt);
      case Wave::Saw:
        return Step<Wave::Saw>(phase, duty, dt);
      case Wave::Sine:
        break;
    }
    return Step<Wave::Sine>(phase, duty, dt);
  }
};

// Attack, decay to a sustain level while held, release after; the level is 0 at the start and the end.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.05f;
  float Tail() const { return release; }
};

// Steps an envelope one sample at a time (a multiply per sample instead of an exp).
class EnvelopeRun {
 public:
  EnvelopeRun(const Envelope& e, float heldSeconds)
      : env_(e),
        attackSamples_(std::max(1.0f, e.attack * kRate)),
        heldSamples_(heldSeconds * kRate),
        releaseSamples_(std::max(1.0f, e.release * kRate)),
        fall_(static_cast<float>(std::exp(-3.0 / (std::max(1e-4f, e.decay) * kRate)))) {}

  float Next() {
    const float n = static_cast<float>(i_++);
    float level;
    if (n < heldSamples_) {
      if (n < attackSamples_) {
        level = n / attackSamples_;
      } else {
        level = env_.sustain + (1.0f - env_.sustain) * excess_;
        excess_ *= fall_;
      }
      releaseFrom_ = level;
      return level;
    }
    const float r = (n - heldSamples_) / releaseSamples_;
    return r >= 1.0f ? 0.0f : releaseFrom_ * (1.0f - r) * (1.0f - r);
  }

 private:
  Envelope env_;
  float attackSamples_, heldSamples_, releaseSamples_, fall_;
  float excess_ = 1.0f;  // how far above sustain the decay still is
  float releaseFrom_ = 0.0f;
  int64_t i_ = 0;
};

struct OnePoleLowpass {
  float a = 1.0f;
  float y = 0.0f;
  explicit OnePoleLowpass(float cutoffHz) {
    a = cutoffHz <= 0 ? 1.0f : 1.0f - static_cast<float>(std::exp(-kTwoPi * cutoffHz / kRate));
  }
  float Next(float x) { return y += a * (x - y); }
};

// A resonant band-pass (RBJ cookbook, constant peak gain), for the knocks and metal rings.
struct BandPass {
  float b0, b2, a1, a2;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(float centreHz, float q) {
    const double w = kTwoPi * centreHz / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = static_cast<float>(alpha / a0);
    b2 = static_cast<float>(-alpha / a0);
    a1 = static_cast<float>(-2.0 * std::cos(w) / a0);
    a2 = static_cast<float>((1.0 - alpha) / a0);
  }
  float Next(float x) {
    const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Where notes are mixed. A music buffer wraps around: tails that ring past the loop's end land at its
// start, so the loop joins without a click.
struct Buffer {
  std::vector<float> samples;
  bool wrap = false;

  Buffer(int64_t length, bool wraps) : samples(static_cast<size_t>(length), 0.0f), wrap(wraps) {}
  int64_t size() const { return static_cast<int64_t>(samples.size()); }
  void Add(int64_t i, float v) {
    if (wrap) {
      const int64_t n = size();
      while (i >= n) i -= n;
      while (i < 0) i += n;
      samples[static_cast<size_t>(i)] += v;
    } else if (i >= 0 && i < size())
      samples[static_cast<size_t>(i)] += v;
  }
  void Normalise(float peak) {
    float top = 0;
    for (float s : samples) top = std::max(top, std::fabs(s));
    if (top > 0)
      for (float& s : samples) s *= peak / top;
  }
  // A short fade at both ends of a one-shot: it starts and stops at silence whatever was drawn in it.
  void FadeEnds(float inSeconds, float outSeconds) {
    const int64_t in = static_cast<int64_t>(inSeconds * kRate);
    const int64_t out = static_cast<int64_t>(outSeconds * kRate);
    for (int64_t i = 0; i < in && i < size(); ++i)
      samples[static_cast<size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    for (int64_t i = 0; i < out && i < size(); ++i)
      samples[static_cast<size_t>(size() - 1 - i)] *= static_cast<float>(i) / static_cast<float>(out);
  }
};

int64_t Samples(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * kRate));
}

float MidiToHz(float midi) {
  return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

// ---- [2] instruments and drums ----------------------------------------------------------------------

struct Instrument {
  Wave wave = Wave::Pulse;
  double duty = 0.5;
  Envelope env;
  float gain = 0.2f;
  float cutoffHz = 0;         // one-pole low-pass on the note; 0: none
  float vibratoDepth = 0;     // semitones
  float vibratoRate = 5.5f;   // Hz
  float vibratoDelay = 0.2f;  // seconds before the vibrato fades in
  float detune = 0;           // semitones of a second, quieter oscillator (chorus); 0: none
};

template <Wave W>
void RenderNoteAs(Buffer& out, const Instrument& ins, int64_t start, float heldSeconds, float midi,
                  float velocity) {
  double phase = 0, phase2 = 0.25;
  OnePoleLowpass lp(ins.cutoffHz);
  EnvelopeRun env(ins.env, heldSeconds);
  const double dt = MidiToHz(midi) / kRate;
  const double dt2 = MidiToHz(midi + ins.detune) / kRate;
  const double bendPerSemitone = std::log(2.0) / 12.0;  // small bends: 2^(x/12) ~ 1 + x ln2 / 12
  const float gain = ins.gain * velocity;
  const int64_t n = Samples(heldSeconds + ins.env.Tail());
  // The vibrato's sine by recurrence: s[k+1] = 2 cos(w) s[k] - s[k-1].
  const double w = kTwoPi * ins.vibratoRate / kRate;
  const double twoCos = 2.0 * std::cos(w);
  double lfo = 0.0, lfoBefore = -std::sin(w);
  const int64_t vibratoFrom = Samples(ins.vibratoDelay);
  for (int64_t i = 0; i < n; ++i) {
    double bend = 1.0;
    if (ins.vibratoDepth > 0) {
      if (i > vibratoFrom) {
        const double fadeIn = std::min(1.0, static_cast<double>(i - vibratoFrom) / (0.2 * kRate));
        bend = 1.0 + ins.vibratoDepth * fadeIn * bendPerSemitone * lfo;
      }
      const double next = twoCos * lfo - lfoBefore;
      lfoBefore = lfo;
      lfo = next;
    }
    float v = Step<W>(phase, ins.duty, dt * bend);
    if (ins.detune != 0) v = 0.7f * v + 0.3f * Step<W>(phase2, ins.duty, dt2 * bend);
    if (ins.cutoffHz > 0) v = lp.Next(v);
    out.Add(start + i, v * env.Next() * gain);
  }
}

void RenderNote(Buffer& out, const Instrument& ins, int64_t start, float heldSeconds, float midi,
                float velocity) {
  switch (ins.wave) {
    case Wave::Pulse:
      return RenderNoteAs<Wave::Pulse>(out, ins, start, heldSeconds, midi, velocity);
    case Wave::Triangle:
      return RenderNoteAs<Wave::Triangle>(out, ins, start, heldSeconds, midi, velocity);
    case Wave::Saw:
      return RenderNoteAs<Wave::Saw>(out, ins, start, heldSeconds, midi, velocity);
    case Wave::Sine:
      break;
  }
  RenderNoteAs<Wave::Sine>(out, ins, start, heldSeconds, midi, velocity);
}

void Kick(Buffer& out, int64_t start, float gain) {
  const int64_t n = Samples(0.32);
  double phase = 0;
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double freq = 48.0 + 110.0 * std::exp(-t / 0.035);
    phase += freq / kRate;
    const double amp = std::min(1.0, t / 0.002) * std::exp(-t / 0.11);
    out.Add(start + i, static_cast<float>(std::sin(kTwoPi * phase) * amp) * gain);
  }
}

void Snare(Buffer& out, int64_t start, float gain, uint32_t seed) {
  Noise noise(seed);
  BandPass body(1800.0f, 0.7f);
  const int64_t n = Samples(0.22);
  double phase = 0;
  for (int64_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float attack = std::min(1.0f, t / 0.001f);
    const float rattle = body.Next(noise.Next()) * 1.6f * std::exp(-t / 0.06f);
    phase += 190.0 / kRate;
    const float tone = static_cast<float>(std::sin(kTwoPi * phase)) * 0.5f * std::exp(-t / 0.035f);
    out.Add(start + i, (rattle + tone) * attack * gain);
  }
}

void Hat(Buffer& out, int64_t start, float gain, bool open, uint32_t seed) {
  Noise noise(seed);
  BandPass sheen(8500.0f, 0.9f);
  const float decay = open ? 0.09f : 0.022f;
  const int64_t n = Samples(open ? 0.3 : 0.08);
  for (int64_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float v = sheen.Next(noise.Next()) * std::exp(-t / decay) * std::min(1.0f, t / 0.0005f);
    out.Add(start + i, v * gain);
  }
}

// ---- [3] the sequencer ------------------------------------------------------------------------------

std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '|' || c == '\n') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// "C5", "F#4", "Bb3" -> MIDI number (C4 = 60). Our own tables only, so a bad name is a programming error.
int NoteNumber(std::string_view name) {
  static constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  int n = kLetter[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') n += 1, ++i;
  if (i < name.size() && name[i] == 'b') n -= 1, ++i;
  const int octave = name[i] - '0';
  return 12 * (octave + 1) + n;
}

struct Chord {
  int root = 48;  // MIDI, in the third octave
  int third = 4;
  int fifth = 7;
  int seventh = 12;  // the octave unless it is a seventh chord
};

// "Am", "F", "E7", "G#m" -> its tones.
Chord ParseChord(std::string_view name) {
  Chord c;
  static constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};
  int root = kLetter[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') root += 1, ++i;
  if (i < name.size() && name[i] == 'b') root -= 1, ++i;
  c.root = 48 + root;
  if (i < name.size() && name[i] == 'm') c.third = 3, ++i;
  if (i < name.size() && name[i] == '7') c.seventh = 10;
  return c;
}

// One sixteenth note of a track, and the whole loop, in samples.
int64_t StepSamples(const MusicTrackInfo& track) {
  return int64_t{kRate} * 60 / (track.bpm * 4);
}
int64_t MusicSamples(const MusicTrackInfo& track) {
  return StepSamples(track) * 16 * track.bars;
}

struct Song {
  MusicTrackInfo info;
  int64_t stepSamples;  // one sixteenth note
  Buffer out;
  std::vector<Chord> chords;  // one per bar

  explicit Song(const MusicTrackInfo& track)
      : info(track), stepSamples(StepSamples(track)), out(MusicSamples(track), true) {}
  int steps() const { return info.bars * 16; }
  float StepSeconds() const { return static_cast<float>(stepSamples) / kRate; }
  const Chord& ChordAt(int step) const { return chords[static_cast<size_t>(step / 16) % chords.size()]; }
};

// A melody line: one token per `stepsPerToken` sixteenths; "-" holds the note before, "." is a rest.
void PlayLine(Song& song, const Instrument& ins, std::string_view line, int stepsPerToken, float velocity,
              int transpose = 0) {
  const std::vector<std::string> tokens = Tokens(line);
  int noteStart = -1;
  int noteMidi = 0;
  int step = 0;
  auto flush = [&](int end) {
    if (noteStart < 0) return;
    const float held = static_cast<float>(end - noteStart) * song.StepSeconds() - 0.015f;
    RenderNote(song.out, ins, noteStart * song.stepSamples, held, static_cast<float>(noteMidi + transpose),
               velocity);
    noteStart = -1;
  };
  for (const std::string& t : tokens) {
    if (t == "-") {
      step += stepsPerToken;
      continue;
    }
    flush(step);
    if (t != ".") {
      noteStart = step;
      noteMidi = NoteNumber(t);
    }
    step += stepsPerToken;
  }
  flush(step);
}

// A pattern of 16 steps played on the chord of each bar: R root, T third, F fifth, S seventh (or octave),
// O root an octave up, "-" holds, "." rests. `octave` shifts from the chord's third octave.
void PlayChordPattern(Song& song, const Instrument& ins, std::string_view pattern, int octave,
                      float velocity) {
  for (int bar = 0; bar < song.info.bars; ++bar) {
    for (int s = 0; s < 16; ++s) {
      const char c = pattern[static_cast<size_t>(s)];
      if (c == '-' || c == '.') continue;
      int len = 1;
      while (s + len < 16 && pattern[static_cast<size_t>(s + len)] == '-') ++len;
      const int step = bar * 16 + s;
      const Chord& ch = song.ChordAt(step);
      int midi = ch.root;
      if (c == 'T') midi += ch.third;
      if (c == 'F') midi += ch.fifth;
      if (c == 'S') midi += ch.seventh;
      if (c == 'O') midi += 12;
      const float held = static_cast<float>(len) * song.StepSeconds() - 0.01f;
      RenderNote(song.out, ins, step * song.stepSamples, held, static_cast<float>(midi + 12 * octave),
                 velocity);
    }
  }
}

struct DrumKit {
  std::string_view kick, snare, hat;     // 16 steps: 'x' loud, 'o' soft, '.' nothing; hat 'O' open
  std::string_view fillKick, fillSnare;  // the last bar of each 8-bar phrase (or of a shorter loop)
  float kickGain = 0.6f, snareGain = 0.3f, hatGain = 0.1f;
};

// Each drum is drawn once (four takes of the noisy ones, for a little life) and mixed in where it plays.
void PlayDrums(Song& song, const DrumKit& kit) {
  constexpr int kTakes = 4;
  auto take = [](auto draw, double seconds) {
    Buffer b(Samples(seconds), false);
    draw(b);
    return b.samples;
  };
  const std::vector<float> kick = take([](Buffer& b) { Kick(b, 0, 1.0f); }, 0.32);
  std::vector<std::vector<float>> snares, hats, openHats;
  for (uint32_t t = 0; t < kTakes; ++t) {
    snares.push_back(take([t](Buffer& b) { Snare(b, 0, 1.0f, 100 + t); }, 0.22));
    hats.push_back(take([t](Buffer& b) { Hat(b, 0, 1.0f, false, 200 + t); }, 0.08));
    openHats.push_back(take([t](Buffer& b) { Hat(b, 0, 1.0f, true, 300 + t); }, 0.3));
  }
  auto mix = [&song](const std::vector<float>& hit, int64_t at, float gain) {
    for (size_t i = 0; i < hit.size(); ++i) song.out.Add(at + static_cast<int64_t>(i), hit[i] * gain);
  };
  const auto level = [](char c) { return c == 'x' || c == 'O' ? 1.0f : c == 'o' ? 0.55f : 0.0f; };
  size_t n = 0;
  for (int bar = 0; bar < song.info.bars; ++bar) {
    const bool fill = (bar % 8 == 7) || bar == song.info.bars - 1;
    const std::string_view kicks = fill && !kit.fillKick.empty() ? kit.fillKick : kit.kick;
    const std::string_view snare = fill && !kit.fillSnare.empty() ? kit.fillSnare : kit.snare;
    for (int s = 0; s < 16; ++s, ++n) {
      const int64_t at = (bar * 16 + s) * song.stepSamples;
      const size_t i = static_cast<size_t>(s);
      if (float k = level(kicks[i]); k > 0) mix(kick, at, kit.kickGain * k);
      if (float v = level(snare[i]); v > 0) mix(snares[n % kTakes], at, kit.snareGain * v);
      if (float v = level(kit.hat[i]); v > 0)
        mix(kit.hat[i] == 'O' ? openHats[n % kTakes] : hats[n % kTakes], at, kit.hatGain * v);
    }
  }
}

void SetChords(Song& song, std::string_view chords) {
  for (const std::string& t : Tokens(chords)) song.chords.push_back(ParseChord(t));
}

std::shared_ptr<const engine::AudioClip> MakeClip(const char* name, Buffer&& buffer) {
  engine::AudioClipDef def;
  def.name = name;
  def.channels = 1;
  def.sampleRate = kRate;
  def.samples = std::move(buffer.samples);
  return engine::AudioClip::Create(std::move(def));
}

// ---- [4] the music tracks ---------------------------------------------------------------------------

Instrument Lead(double duty, float gain) {
  Instrument i;
  i.wave = Wave::Pulse;
  i.duty = duty;
  i.env = {0.006f, 0.18f, 0.55f, 0.09f};
  i.gain = gain;
  i.cutoffHz = 5200;
  i.vibratoDepth = 0.12f;
  i.detune = 0.08f;
  return i;
}

Instrument Bass(float gain) {
  Instrument i;
  i.wave = Wave::Pulse;
  i.duty = 0.5;
  i.env = {0.004f, 0.12f, 0.6f, 0.04f};
  i.gain = gain;
  i.cutoffHz = 900;
  return i;
}

Instrument Arp(float gain) {
  Instrument i;
  i.wave = Wave::Pulse;
  i.duty = 0.125;
  i.env = {0.003f, 0.07f, 0.25f, 0.05f};
  i.gain = gain;
  i.cutoffHz = 4000;
  return i;
}

Instrument Pad(float gain) {
  Instrument i;
  i.wave = Wave::Triangle;
  i.env = {0.12f, 0.6f, 0.7f, 0.5f};
  i.gain = gain;
  return i;
}

// The menu: an easy-going tune in C major.
std::shared_ptr<const engine::AudioClip> MenuMusic() {
  Song song(SoundBank::kMenuTrack);
  SetChords(song, "C Am F G C Am F G");
  PlayLine(song, Lead(0.5, 0.2f),
           "E5 - - G5 C6 - G5 - | A5 - - G5 E5 - C5 - | F5 - A5 - C6 - A5 G5 | G5 - - - D5 - . . |"
           "E5 - G5 - C6 - D6 - | E6 - D6 C6 A5 - C6 - | A5 - G5 F5 E5 - F5 - | G5 - - - - - . .",
           2, 1.0f);
  PlayChordPattern(song, Pad(0.07f), "R---------------", 0, 1.0f);
  PlayChordPattern(song, Pad(0.06f), "T---------------", 0, 1.0f);
  PlayChordPattern(song, Pad(0.06f), "F---------------", 0, 1.0f);
  PlayChordPattern(song, Arp(0.06f), "R.T.F.O.R.T.F.O.", 1, 1.0f);
  PlayChordPattern(song, Bass(0.22f), "R--.R.F.O--.F.R.", -1, 1.0f);
  PlayDrums(song, {"x.......x.o.....", "....o.......o...", "x.x.x.x.x.x.x.xO", "", "....o.......o.oo", 0.5f,
                   0.22f, 0.06f});
  song.out.Normalise(0.6f);
  return MakeClip(SoundBank::kMenuTrack.clipName, std::move(song.out));
}

// The run: a driving tune in A minor, two 8-bar phrases.
std::shared_ptr<const engine::AudioClip> PlayMusic() {
  Song song(SoundBank::kPlayTrack);
  SetChords(song, "Am F C G Am F G E | F G Em Am F G E E");
  PlayLine(song, Lead(0.25, 0.19f),
           "A5 . A5 C6 E6 - D6 C6 | C6 - A5 - F5 - A5 - | G5 . G5 C6 E6 - D6 C6 | D6 - B5 - G5 - B5 - |"
           "A5 . A5 C6 E6 - G6 - | F6 - E6 - C6 - A5 - | B5 - D6 - G6 - F6 - | E6 - - - G#5 - B5 - |"
           "A5 - C6 - . C6 A5 C6 | B5 - D6 - . D6 B5 D6 | G5 - B5 - E6 - D6 B5 | C6 - - - A5 - . . |"
           "F6 - E6 - D6 - C6 - | D6 - C6 - B5 - G5 - | G#5 - B5 - E6 - D6 - | B5 - - - G#5 - E5 .",
           2, 1.0f);
  PlayChordPattern(song, Arp(0.07f), "RTFORTFORTFORTFO", 1, 1.0f);
  PlayChordPattern(song, Bass(0.24f), "R.O.R.O.R.O.F.O.", -1, 1.0f);
  PlayDrums(song, {"x...x...x...x...", "....x.......x...", "..x...x...x...xO", "x...x...x.x.x.x.",
                   "....x.......xxxx", 0.62f, 0.3f, 0.09f});
  song.out.Normalise(0.6f);
  return MakeClip(SoundBank::kPlayTrack.clipName, std::move(song.out));
}

// After a run: calm and short, F G Em Am so that it turns back to its start.
std::shared_ptr<const engine::AudioClip> GameOverMusic() {
  Song song(SoundBank::kGameOverTrack);
  SetChords(song, "F G Em Am");
  Instrument lead = Lead(0.5, 0.2f);
  lead.wave = Wave::Triangle;
  lead.env = {0.01f, 0.4f, 0.6f, 0.25f};
  lead.vibratoDepth = 0.18f;
  PlayLine(song, lead, "A5 - - - C6 - A5 - | B5 - - - D6 - B5 - | G5 - - - B5 - E5 - | A5 - - - - - . .", 2,
           1.0f);
  PlayChordPattern(song, Pad(0.08f), "R---------------", 0, 1.0f);
  PlayChordPattern(song, Pad(0.07f), "T---------------", 0, 1.0f);
  PlayChordPattern(song, Pad(0.07f), "F---------------", 0, 1.0f);
  PlayChordPattern(song, Arp(0.045f), "R..T..F..O..F..T", 1, 1.0f);
  PlayChordPattern(song, Bass(0.2f), "R-------F---O---", -1, 1.0f);
  PlayDrums(song, {"x.......o.......", "........o.......", "o...o...o...o...", "", "", 0.45f, 0.18f, 0.05f});
  song.out.Normalise(0.55f);
  return MakeClip(SoundBank::kGameOverTrack.clipName, std::move(song.out));
}

// Rage mode's layer over the run's tune: the same chords, bars and tempo (so started with it, it stays on
// its beat), adding drive on top: sixteenth hats, claps on the backbeat, a buzzing octave bass and a bright
// arpeggio an octave above the tune's own.
std::shared_ptr<const engine::AudioClip> RageMusic() {
  Song song(SoundBank::kRageTrack);
  SetChords(song, "Am F C G Am F G E | F G Em Am F G E E");
  Instrument buzz = Bass(0.16f);
  buzz.wave = Wave::Saw;
  buzz.cutoffHz = 1400;
  PlayChordPattern(song, buzz, "RORORORORORORORO", -1, 1.0f);
  Instrument sparkle = Arp(0.06f);
  sparkle.duty = 0.25;
  sparkle.cutoffHz = 6000;
  PlayChordPattern(song, sparkle, "OFTROFTROFTROFTR", 2, 1.0f);
  PlayDrums(song, {"x.......x.......", "....x.......x...", "xoxoxoxoxoxoxoxo", "", "....x...x.x.xxxx", 0.4f,
                   0.32f, 0.1f});
  song.out.Normalise(0.4f);
  return MakeClip(SoundBank::kRageTrack.clipName, std::move(song.out));
}

// ---- [5] the effects --------------------------------------------------------------------------------

// Each effect's name and length: the synthesis and the placeholders (SoundBank::Placeholders) share them.
struct EffectClip {
  const char* name;
  double seconds;
};
constexpr EffectClip kButton{"button", 0.08};
constexpr EffectClip kWin{"win", 1.2};
constexpr EffectClip kLoseRight{"lose_right", 0.8};
constexpr EffectClip kLoseLeft{"lose_left", 0.8};
constexpr EffectClip kBuy{"buy", 0.4};
constexpr EffectClip kNotEnoughMoney{"not_enough_money", 0.4};
constexpr EffectClip kHit{"hit", 0.25};
constexpr EffectClip kComboLost{"combo_lost", 0.45};
constexpr double kCutSeconds = 0.14;      // every take at every combo level
constexpr double kComboUpSeconds = 0.42;  // every step up

std::string CutName(int combo, int take) {
  return "cut_" + std::to_string(combo) + "_" + std::to_string(take);
}
std::string ComboUpName(int combo) {
  return "combo_up_" + std::to_string(combo);
}

// A tone whose pitch glides from `fromHz` to `toHz` (exponentially) while its level decays.
void Glide(Buffer& out, int64_t start, double seconds, Wave wave, double duty, double fromHz, double toHz,
           float gain, float decay) {
  Oscillator osc{wave, duty, 0};
  const int64_t n = Samples(seconds);
  const double sweep = std::pow(toHz / fromHz, 1.0 / static_cast<double>(n));
  const float fall = static_cast<float>(std::exp(-1.0 / (decay * kRate)));
  double f = fromHz;
  float level = 1.0f;
  for (int64_t i = 0; i < n; ++i) {
    const float attack = std::min(1.0f, static_cast<float>(i) / (0.003f * kRate));
    out.Add(start + i, osc.Next(f) * attack * level * gain);
    f *= sweep;
    level *= fall;
  }
}

// Filtered noise ringing at `centreHz`: knocks, cracks and shimmer.
void Knock(Buffer& out, int64_t start, double seconds, float centreHz, float q, float gain, float decay,
           uint32_t seed) {
  Noise noise(seed);
  BandPass bp(centreHz, q);
  const int64_t n = Samples(seconds);
  for (int64_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    out.Add(start + i, bp.Next(noise.Next()) * std::exp(-t / decay) * std::min(1.0f, t / 0.0008f) * gain);
  }
}

std::shared_ptr<const engine::AudioClip> Finish(const char* name, Buffer&& b, float peak) {
  b.Normalise(peak);
  b.FadeEnds(0.002f, 0.012f);
  return MakeClip(name, std::move(b));
}

std::shared_ptr<const engine::AudioClip> ButtonSound() {
  Buffer b(Samples(kButton.seconds), false);
  Glide(b, 0, 0.08, Wave::Pulse, 0.25, 1500, 950, 0.6f, 0.018f);
  Glide(b, 0, 0.05, Wave::Sine, 0, 3000, 2400, 0.25f, 0.008f);
  return Finish(kButton.name, std::move(b), 0.7f);
}

std::shared_ptr<const engine::AudioClip> WinSound() {
  Buffer b(Samples(kWin.seconds), false);
  Instrument bright = Lead(0.25, 0.5f);
  bright.env = {0.004f, 0.08f, 0.6f, 0.05f};
  const float step = 0.085f;
  const char* rise[] = {"C5", "E5", "G5", "C6", "E6"};
  for (int i = 0; i < 5; ++i)
    RenderNote(b, bright, Samples(static_cast<float>(i) * step), step * 0.9f,
               static_cast<float>(NoteNumber(rise[i])), 1.0f);
  Instrument ring = Lead(0.5, 0.3f);
  ring.env = {0.006f, 0.5f, 0.35f, 0.25f};
  ring.vibratoDelay = 0.1f;
  ring.vibratoDepth = 0.2f;
  for (const char* n : {"C6", "E6", "G6"})
    RenderNote(b, ring, Samples(5 * step), 0.5f, static_cast<float>(NoteNumber(n)), 1.0f);
  Knock(b, Samples(5 * step), 0.6, 9000.0f, 2.0f, 0.25f, 0.18f, 77);  // sparkle
  return Finish(kWin.name, std::move(b), 0.85f);
}

// A knife snapping on metal: a bright crack with a ring of metal, then a sad slide down. The two knives
// differ in pitch so the player hears which one broke.
std::shared_ptr<const engine::AudioClip> LoseSound(const EffectClip& clip, float pitch, uint32_t seed) {
  Buffer b(Samples(clip.seconds), false);
  Knock(b, 0, 0.12, 3200.0f * pitch, 1.2f, 0.9f, 0.025f, seed);
  for (float partial : {1.0f, 1.47f, 2.09f})
    Glide(b, 0, 0.45, Wave::Sine, 0, 1750.0 * partial * pitch, 1700.0 * partial * pitch, 0.12f, 0.12f);
  Glide(b, Samples(0.1), 0.7, Wave::Pulse, 0.5, 440.0 * pitch, 110.0 * pitch, 0.35f, 0.35f);
  Glide(b, Samples(0.1), 0.7, Wave::Pulse, 0.5, 443.0 * pitch, 111.0 * pitch, 0.15f, 0.35f);
  return Finish(clip.name, std::move(b), 0.85f);
}

std::shared_ptr<const engine::AudioClip> BuySound() {
  Buffer b(Samples(kBuy.seconds), false);
  Instrument coin = Lead(0.5, 0.5f);
  coin.env = {0.002f, 0.15f, 0.3f, 0.06f};
  coin.vibratoDepth = 0;
  coin.detune = 0;
  RenderNote(b, coin, 0, 0.06f, static_cast<float>(NoteNumber("B5")), 1.0f);
  RenderNote(b, coin, Samples(0.065), 0.26f, static_cast<float>(NoteNumber("E6")), 1.0f);
  Knock(b, Samples(0.065), 0.3, 7000.0f, 3.0f, 0.3f, 0.08f, 5);
  return Finish(kBuy.name, std::move(b), 0.8f);
}

std::shared_ptr<const engine::AudioClip> NotEnoughMoneySound() {
  Buffer b(Samples(kNotEnoughMoney.seconds), false);
  Instrument buzz;
  buzz.wave = Wave::Saw;
  buzz.env = {0.004f, 0.08f, 0.8f, 0.04f};
  buzz.gain = 0.5f;
  buzz.cutoffHz = 2500;
  buzz.detune = 0.3f;
  RenderNote(b, buzz, 0, 0.11f, static_cast<float>(NoteNumber("G3")), 1.0f);
  RenderNote(b, buzz, Samples(0.16), 0.18f, static_cast<float>(NoteNumber("D3")), 1.0f);
  return Finish(kNotEnoughMoney.name, std::move(b), 0.75f);
}

// The knife thudding into a wooden board.
std::shared_ptr<const engine::AudioClip> HitSound() {
  Buffer b(Samples(kHit.seconds), false);
  Glide(b, 0, 0.25, Wave::Sine, 0, 190, 85, 0.9f, 0.06f);
  Knock(b, 0, 0.15, 850.0f, 4.0f, 1.2f, 0.03f, 11);
  Knock(b, 0, 0.05, 2600.0f, 1.0f, 0.5f, 0.006f, 12);
  return Finish(kHit.name, std::move(b), 0.85f);
}

// ---- [6] the chop's voice ---------------------------------------------------------------------------

// A blade through fruit: a short swish, a wet squelch and a low chop, all pitched up by `pitch`. The takes
// differ in their noise and a few per cent of pitch.
std::shared_ptr<const engine::AudioClip> CutSound(const std::string& name, float pitch, int take) {
  constexpr float kTakeShift[SoundBank::kCutVariants] = {1.0f, 1.07f, 0.94f};
  const float p = pitch * kTakeShift[take % SoundBank::kCutVariants];
  const uint32_t seed = 400u + static_cast<uint32_t>(take);
  Buffer b(Samples(kCutSeconds), false);
  Knock(b, 0, 0.06, 3400.0f * p, 1.4f, 0.7f, 0.018f, seed);                           // swish
  Knock(b, Samples(0.01), 0.1, 1100.0f * p, 3.0f, 1.0f, 0.028f, seed + 9);            // squelch
  Glide(b, Samples(0.008), 0.11, Wave::Sine, 0, 620.0 * p, 240.0 * p, 0.55f, 0.03f);  // chop
  return Finish(name.c_str(), std::move(b), 0.6f);
}

// A little bell for a combo step up: a struck note and its octave just after, higher at each step.
std::shared_ptr<const engine::AudioClip> ComboUpSound(const std::string& name, int combo) {
  constexpr const char* kNotes[SoundBank::kComboUpClips] = {"E6", "G6", "A6", "C7"};
  const double f = MidiToHz(static_cast<float>(NoteNumber(kNotes[combo - 2])));
  Buffer b(Samples(kComboUpSeconds), false);
  for (int strike = 0; strike < 2; ++strike) {
    const int64_t at = Samples(0.07 * strike);
    const double base = f * (strike + 1);
    const double left = kComboUpSeconds - 0.07 * strike;
    Glide(b, at, left, Wave::Sine, 0, base, base, 0.5f, 0.12f);
    Glide(b, at, left * 0.5, Wave::Sine, 0, base * 2.76, base * 2.76, 0.15f, 0.04f);  // the bell's clang
  }
  Knock(b, 0, 0.2, 9000.0f, 2.5f, 0.12f, 0.05f, 600u + static_cast<uint32_t>(combo));  // shimmer
  return Finish(name.c_str(), std::move(b), 0.65f);
}

// The combo lost: a deflating slide down, soft and hollow, nothing like the board's knock or metal's crack.
std::shared_ptr<const engine::AudioClip> ComboLostSound() {
  Buffer b(Samples(kComboLost.seconds), false);
  Glide(b, 0, 0.45, Wave::Triangle, 0, 620, 190, 0.7f, 0.2f);
  Glide(b, 0, 0.4, Wave::Pulse, 0.25, 312, 96, 0.18f, 0.15f);
  Glide(b, Samples(0.12), 0.3, Wave::Triangle, 0, 470, 150, 0.35f, 0.12f);
  return Finish(kComboLost.name, std::move(b), 0.7f);
}

static_assert(SoundBank::kCutVariants == SoundManager::kCutVariants &&
                  SoundBank::kComboLevels == SoundManager::kComboLevels,
              "the bank and the player count the cut takes and combo levels alike");

float CutPitch(int combo) {
  return std::pow(2.0f, 2.0f * static_cast<float>(combo - 1) / 12.0f);
}  // 2 semitones a step

// A clip known by name and length only. Its length is worked out as a clip of `samples` samples measures
// its own, so the placeholder and the synthesised clip are exactly as long.
SoundBank::Clip Placeholder(const std::string& name, int64_t samples) {
  engine::AudioClipDef def;
  def.name = name;
  def.channels = 1;
  def.sampleRate = kRate;
  def.lengthSeconds = static_cast<float>(static_cast<size_t>(samples)) / static_cast<float>(kRate);
  return engine::AudioClip::Create(std::move(def));
}

}  // namespace

// ---- [7] SoundBank ----------------------------------------------------------------------------------

SoundBank SoundBank::Build() {
  SoundBank bank;
  bank.musicMenu = MenuMusic();
  bank.musicPlay = PlayMusic();
  bank.musicGameOver = GameOverMusic();
  bank.button = ButtonSound();
  bank.win = WinSound();
  bank.loseRight = LoseSound(kLoseRight, 1.0f, 21);
  bank.loseLeft = LoseSound(kLoseLeft, 0.75f, 22);
  bank.buy = BuySound();
  bank.notEnoughMoney = NotEnoughMoneySound();
  bank.hit = HitSound();
  bank.musicRage = RageMusic();
  for (int combo = 1; combo <= kComboLevels; ++combo)
    for (int take = 0; take < kCutVariants; ++take)
      bank.cuts[static_cast<size_t>((combo - 1) * kCutVariants + take)] =
          CutSound(CutName(combo, take), CutPitch(combo), take);
  for (int combo = 2; combo <= kComboLevels; ++combo)
    bank.comboUp[static_cast<size_t>(combo - 2)] = ComboUpSound(ComboUpName(combo), combo);
  bank.comboLost = ComboLostSound();
  return bank;
}

SoundBank SoundBank::Placeholders() {
  SoundBank bank;
  bank.musicMenu = Placeholder(kMenuTrack.clipName, MusicSamples(kMenuTrack));
  bank.musicPlay = Placeholder(kPlayTrack.clipName, MusicSamples(kPlayTrack));
  bank.musicGameOver = Placeholder(kGameOverTrack.clipName, MusicSamples(kGameOverTrack));
  bank.musicRage = Placeholder(kRageTrack.clipName, MusicSamples(kRageTrack));
  SoundBank::Clip* effects[] = {&bank.button,         &bank.win, &bank.loseRight, &bank.loseLeft, &bank.buy,
                                &bank.notEnoughMoney, &bank.hit, &bank.comboLost};
  const EffectClip specs[] = {kButton, kWin, kLoseRight, kLoseLeft, kBuy, kNotEnoughMoney, kHit, kComboLost};
  for (size_t i = 0; i < std::size(specs); ++i)
    *effects[i] = Placeholder(specs[i].name, Samples(specs[i].seconds));
  for (int combo = 1; combo <= kComboLevels; ++combo)
    for (int take = 0; take < kCutVariants; ++take)
      bank.cuts[static_cast<size_t>((combo - 1) * kCutVariants + take)] =
          Placeholder(CutName(combo, take), Samples(kCutSeconds));
  for (int combo = 2; combo <= kComboLevels; ++combo)
    bank.comboUp[static_cast<size_t>(combo - 2)] = Placeholder(ComboUpName(combo), Samples(kComboUpSeconds));
  return bank;
}

void SoundBank::Fill(SoundManager& sound) const {
  sound.musicMenu = musicMenu;
  sound.musicPlay = musicPlay;
  sound.musicGameOver = musicGameOver;
  sound.buttonSound = button;
  sound.winSound = win;
  sound.loseRightSound = loseRight;
  sound.loseLeftSound = loseLeft;
  sound.buySound = buy;
  sound.notEnoughMoneySound = notEnoughMoney;
  sound.hitSound = hit;
  sound.musicRage = musicRage;
  sound.cutSounds = cuts;
  sound.comboUpSounds = comboUp;
  sound.comboLostSound = comboLost;
}

std::array<SoundBank::Clip, SoundBank::kClipCount> SoundBank::All() const {
  std::array<Clip, kClipCount> all{musicMenu, musicPlay, musicGameOver, musicRage,      button, win,
                                   loseRight, loseLeft,  buy,           notEnoughMoney, hit,    comboLost};
  std::copy(cuts.begin(), cuts.end(), all.begin() + kSingleClips);
  std::copy(comboUp.begin(), comboUp.end(), all.begin() + kSingleClips + kCutClips);
  return all;
}
