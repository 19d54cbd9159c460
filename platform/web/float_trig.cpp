// The float sine and cosine of the browser build, bit for bit those of the desktop's C library (glibc 2.36
// on x86-64 with FMA), in place of Emscripten's: a spinning piece's rotation goes through them, and its
// placement is part of every state line, so a page and a headless run of one seed agree only with these.
//
// The same algorithm as the desktop's: below pi/4 the polynomials straight away, below 120 radians a fast
// reduction by pi/2 first, every multiply-add fused as the library's FMA build has it. Checked against the
// desktop's sinf and cosf for every float below 120 in magnitude: no difference (without the fused steps,
// 34 of those 2.2 billion differ: a desktop without FMA is that far from us). Beyond 120 radians, never met
// in play, and for infinities and NaN: the double-precision result rounded.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct SinCosTable {
  double sign[4];  // of the sine in quadrants 0..3
  double hpiInv;   // 2 / pi * 2^24
  double hpi;      // pi / 2
  double c0, c1, c2, c3, c4;
  double s1, s2, s3;
};

// The second is used in quadrants 2 and 3: the cosine's coefficients negated.
constexpr SinCosTable kTables[2] = {
    {{1.0, -1.0, -1.0, 1.0},
     0x1.45F306DC9C883p+23,
     0x1.921FB54442D18p0,
     0x1p0,
     -0x1.ffffffd0c621cp-2,
     0x1.55553e1068f19p-5,
     -0x1.6c087e89a359dp-10,
     0x1.99343027bf8c3p-16,
     -0x1.555545995a603p-3,
     0x1.1107605230bc4p-7,
     -0x1.994eb3774cf24p-13},
    {{1.0, -1.0, -1.0, 1.0},
     0x1.45F306DC9C883p+23,
     0x1.921FB54442D18p0,
     -0x1p0,
     0x1.ffffffd0c621cp-2,
     -0x1.55553e1068f19p-5,
     0x1.6c087e89a359dp-10,
     -0x1.99343027bf8c3p-16,
     -0x1.555545995a603p-3,
     0x1.1107605230bc4p-7,
     -0x1.994eb3774cf24p-13},
};

constexpr float kPiOver4 = 0x1.921FB6p-1f;
constexpr float kTiny = 0x1p-12f;
constexpr float kFastReductionLimit = 120.0f;

// The float's exponent and top mantissa bits, without the sign: the library's range tests.
uint32_t Top12(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return (u >> 20) & 0x7ff;
}

// n even: the sine's polynomial, n odd: the cosine's.
float Poly(double x, double x2, const SinCosTable& p, int n) {
  if ((n & 1) == 0) {
    const double x3 = x * x2;
    const double s1 = std::fma(x2, p.s3, p.s2);
    const double x7 = x3 * x2;
    const double s = std::fma(x3, p.s1, x);
    return static_cast<float>(std::fma(x7, s1, s));
  }
  const double x4 = x2 * x2;
  const double c2 = std::fma(x2, p.c4, p.c3);
  const double c1 = std::fma(x2, p.c1, p.c0);
  const double x6 = x4 * x2;
  const double c = std::fma(x4, p.c2, c1);
  return static_cast<float>(std::fma(x6, c2, c));
}

// x minus the nearest multiple n of pi/2, and n.
double Reduce(double x, int* n) {
  const double r = x * kTables[0].hpiInv;
  *n = (static_cast<int32_t>(r) + 0x800000) >> 24;
  return std::fma(-static_cast<double>(*n), kTables[0].hpi, x);
}

// `cosine` picks the function; false when x is out of the fast range (the caller rounds the double).
bool SinOrCos(float y, bool cosine, float* out) {
  const double x = y;
  if (Top12(y) < Top12(kPiOver4)) {
    if (Top12(y) < Top12(kTiny)) {
      *out = cosine ? 1.0f : y;
      return true;
    }
    *out = Poly(x, x * x, kTables[0], cosine ? 1 : 0);
    return true;
  }
  if (Top12(y) < Top12(kFastReductionLimit)) {
    int n = 0;
    const double r = Reduce(x, &n);
    const double s = kTables[0].sign[n & 3];
    const SinCosTable& p = kTables[(n & 2) ? 1 : 0];
    *out = Poly(r * s, r * r, p, cosine ? n ^ 1 : n);
    return true;
  }
  return false;
}

}  // namespace

extern "C" float sinf(float x) {
  float out;
  return SinOrCos(x, false, &out) ? out : static_cast<float>(std::sin(static_cast<double>(x)));
}

extern "C" float cosf(float x) {
  float out;
  return SinOrCos(x, true, &out) ? out : static_cast<float>(std::cos(static_cast<double>(x)));
}

// The compiler may join a sine and a cosine of one angle into this call.
extern "C" void sincosf(float x, float* s, float* c) {
  *s = sinf(x);
  *c = cosf(x);
}
