// How much slower than the optimised build this test binary runs: the sanitizer build checks every
// access, so the hang guards of the hostile-input tests widen by this factor there.
#pragma once

namespace tvtest {

#if defined(__SANITIZE_ADDRESS__)
constexpr double slow_build_factor = 25.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double slow_build_factor = 25.0;
#else
constexpr double slow_build_factor = 1.0;
#endif
#else
constexpr double slow_build_factor = 1.0;
#endif

}  // namespace tvtest
