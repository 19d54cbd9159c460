// Reading what OpenAL Soft's wave-file driver wrote, and the few measures the audio tests take of a signal:
// level, dominant frequency, beat period and how strongly a known clip shows up in a mix.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace audiotest {

struct Wav {
  int rate = 0;
  int channels = 0;
  std::vector<float> mono;  // the channels averaged, -1..1
  double Seconds(size_t i) const { return static_cast<double>(i) / rate; }
  size_t At(double seconds) const {
    return static_cast<size_t>(std::clamp(seconds * rate, 0.0, static_cast<double>(mono.size())));
  }
};

// 16-bit PCM WAV (plain or extensible format); a data size left open by a writer that stopped runs to
// the end of the file.
inline std::optional<Wav> ReadWav(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return std::nullopt;
  }
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = path + " is not a WAV file";
    return std::nullopt;
  }
  Wav w;
  int bits = 0;
  for (size_t p = 12; p + 8 <= b.size();) {
    const uint32_t size = u32(p + 4);
    if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && p + 24 <= b.size()) {
      w.channels = static_cast<int>(u16(p + 10));
      w.rate = static_cast<int>(u32(p + 12));
      bits = static_cast<int>(u16(p + 22));
    } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
      if (bits != 16 || w.channels <= 0) {
        *error = path + ": expected 16-bit PCM";
        return std::nullopt;
      }
      const size_t end = std::min(b.size(), p + 8 + static_cast<size_t>(size));
      const size_t frame = 2 * static_cast<size_t>(w.channels);
      for (size_t i = p + 8; i + frame <= end; i += frame) {
        float sum = 0;
        for (int c = 0; c < w.channels; ++c)
          sum += static_cast<float>(static_cast<int16_t>(u16(i + 2 * static_cast<size_t>(c)))) / 32768.0f;
        w.mono.push_back(sum / static_cast<float>(w.channels));
      }
      return w;
    }
    p += 8 + size + (size & 1);
  }
  *error = path + " has no data";
  return std::nullopt;
}

inline double Rms(const std::vector<float>& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline size_t FirstAbove(const std::vector<float>& x, float level) {
  for (size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i]) > level) return i;
  return x.size();
}

// The energy at `hz` over [from, to) (Hann-windowed Goertzel), for comparing tones of one signal.
inline double ToneEnergy(const std::vector<float>& x, size_t from, size_t to, int rate, double hz) {
  to = std::min(to, x.size());
  const double n = static_cast<double>(to - from);
  const double c = 2 * std::cos(6.283185307179586 * hz / rate);
  double q1 = 0, q2 = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 0.5 - 0.5 * std::cos(6.283185307179586 * static_cast<double>(i - from) / n);
    const double q0 = c * q1 - q2 + w * x[i];
    q2 = q1;
    q1 = q0;
  }
  return q1 * q1 + q2 * q2 - c * q1 * q2;
}

// The frequency in [lo, hi] Hz with the most energy (Hann-windowed Goertzel scan, `step` Hz apart).
inline double DominantFrequency(const std::vector<float>& x, size_t from, size_t to, int rate, double lo,
                                double hi, double step = 0.5) {
  to = std::min(to, x.size());
  const size_t n = to - from;
  std::vector<double> w(n);
  for (size_t i = 0; i < n; ++i)
    w[i] = x[from + i] *
           (0.5 - 0.5 * std::cos(6.283185307179586 * static_cast<double>(i) / static_cast<double>(n)));
  double best = -1, bestHz = lo;
  for (double hz = lo; hz <= hi; hz += step) {
    const double c = 2 * std::cos(6.283185307179586 * hz / rate);
    double q1 = 0, q2 = 0;
    for (double v : w) {
      const double q0 = c * q1 - q2 + v;
      q2 = q1;
      q1 = q0;
    }
    const double power = q1 * q1 + q2 * q2 - c * q1 * q2;
    if (power > best) best = power, bestHz = hz;
  }
  return bestHz;
}

// The period (seconds) of the strongest repetition of the signal's loudness between 0.75 and 1.3 times
// `nominal`: the beat, for music with a drum on every beat.
inline double BeatPeriod(const std::vector<float>& x, size_t from, size_t to, int rate, double nominal) {
  to = std::min(to, x.size());
  const size_t hop = static_cast<size_t>(rate / 500);  // 2 ms frames
  std::vector<double> env;
  for (size_t i = from; i + hop <= to; i += hop) env.push_back(Rms(x, i, i + hop));
  double mean = 0;
  for (double e : env) mean += e;
  mean /= static_cast<double>(env.size());
  for (double& e : env) e -= mean;
  const double frame = static_cast<double>(hop) / rate;
  const size_t lo = static_cast<size_t>(0.75 * nominal / frame),
               hi = static_cast<size_t>(1.3 * nominal / frame);
  std::vector<double> ac(hi + 2, 0);
  for (size_t lag = lo - 1; lag <= hi + 1 && lag < env.size(); ++lag) {
    double s = 0;
    for (size_t i = 0; i + lag < env.size(); ++i) s += env[i] * env[i + lag];
    ac[lag] = s / static_cast<double>(env.size() - lag);
  }
  size_t best = lo;
  for (size_t lag = lo; lag <= hi; ++lag)
    if (ac[lag] > ac[best]) best = lag;
  // Parabolic interpolation between the neighbouring lags.
  const double a = ac[best - 1], b = ac[best], c = ac[best + 1];
  const double denom = a - 2 * b + c;
  const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0;
  return (static_cast<double>(best) + std::clamp(shift, -0.5, 0.5)) * frame;
}

// Loudness in frames of `hop` samples over [from, to).
inline std::vector<double> Loudness(const std::vector<float>& x, size_t from, size_t to, size_t hop) {
  std::vector<double> env;
  for (size_t i = from; i + hop <= std::min(to, x.size()); i += hop) env.push_back(Rms(x, i, i + hop));
  return env;
}

// How fast a looping `clip` plays in the signal over [from, to): the speed (0.95..1.10, in steps of
// 0.0025) and start position (searched in [clipFrom, clipTo] seconds into the clip) whose stretched
// loudness curve best matches the signal's. A pitch shifter blurs single beats but not where the music
// has got to after a second, so this holds through a pitch correction too.
inline double PlaybackSpeed(const std::vector<float>& x, size_t from, size_t to, int rate,
                            const std::vector<float>& clip, double clipFrom, double clipTo) {
  const size_t hop = static_cast<size_t>(rate / 500);  // 2 ms
  const double frame = static_cast<double>(hop) / rate;
  const std::vector<double> heard = Loudness(x, from, to, hop);
  const std::vector<double> source = Loudness(clip, 0, clip.size(), hop);
  const size_t n = heard.size();
  double heardMean = 0;
  for (double h : heard) heardMean += h;
  heardMean /= static_cast<double>(n);
  double bestScore = -2, bestSpeed = 1;
  std::vector<double> stretched(n);
  for (double speed = 0.95; speed <= 1.1 + 1e-9; speed += 0.0025)
    for (double start = clipFrom; start <= clipTo; start += frame) {
      double mean = 0;
      for (size_t k = 0; k < n; ++k) {
        const double at = (start + speed * static_cast<double>(k) * frame) / frame;
        stretched[k] = source[static_cast<size_t>(at) % source.size()];
        mean += stretched[k];
      }
      mean /= static_cast<double>(n);
      double dot = 0, a2 = 0, b2 = 0;
      for (size_t k = 0; k < n; ++k) {
        const double a = heard[k] - heardMean, b = stretched[k] - mean;
        dot += a * b;
        a2 += a * a;
        b2 += b * b;
      }
      const double score = a2 > 0 && b2 > 0 ? dot / std::sqrt(a2 * b2) : -1;
      if (score > bestScore) bestScore = score, bestSpeed = speed;
    }
  return bestSpeed;
}

// The best normalised correlation of `clip` (its first `length` samples) with the signal at any start in
// [from, to): close to 1 where the clip sounds alone, near 0 where it doesn't sound.
inline double ClipPresence(const std::vector<float>& x, size_t from, size_t to,
                           const std::vector<float>& clip, size_t length) {
  length = std::min(length, clip.size());
  double clipNorm = 0;
  for (size_t i = 0; i < length; ++i) clipNorm += static_cast<double>(clip[i]) * clip[i];
  clipNorm = std::sqrt(clipNorm);
  double best = 0;
  for (size_t start = from; start < to && start + length <= x.size(); ++start) {
    double dot = 0, norm = 0;
    for (size_t i = 0; i < length; ++i) {
      dot += static_cast<double>(clip[i]) * x[start + i];
      norm += static_cast<double>(x[start + i]) * x[start + i];
    }
    if (norm > 0) best = std::max(best, dot / (clipNorm * std::sqrt(norm)));
  }
  return best;
}

}  // namespace audiotest
