// Programmer errors: a message that says what the caller did wrong, kept on in every build.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ENGINE_ASSERT(cond, msg)                                                      \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, msg); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
