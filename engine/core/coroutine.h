// <coroutine> where the standard library has it, <experimental/coroutine> on the web toolchain's libc++.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace engine {
namespace coro = std::experimental;
}
#endif
