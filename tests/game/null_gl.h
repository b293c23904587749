// A GL function table whose every entry does nothing and returns zero, so that the game's
// per-frame code (scene drawing, mesh uploads, the 2D flush) runs without a context. Tests set
// recording fakes over single entries afterwards. The saved table comes back on destruction.
#pragma once

#include "foundation/gl.h"

namespace testing_support {

template <typename F>
struct NullGlEntry;
template <typename R, typename... A>
struct NullGlEntry<R (*)(A...)> {
    static R APIENTRY call(A...) { return R(); }
};

struct NullGl {
    GlFunctionTable saved = gl;
    NullGl() {
#define VELLMORA_GL_FN(name) gl.name = &NullGlEntry<decltype(gl.name)>::call;
#include "foundation/gl_functions.inc"
#undef VELLMORA_GL_FN
    }
    ~NullGl() { gl = saved; }
    NullGl(const NullGl&) = delete;
    NullGl& operator=(const NullGl&) = delete;
};

}  // namespace testing_support
