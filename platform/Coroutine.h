// The coroutine types under one name. Compilers whose C++ library still ships coroutines only as
// <experimental/coroutine> (the WebAssembly toolchain's) get them from there; everything else uses
// the standard header. Code names `coro::` and never the header itself.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace coro
#else
#error "this compiler's library has no coroutine header"
#endif
