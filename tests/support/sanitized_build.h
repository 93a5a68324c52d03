// sanitized_build - whether the tests run under the sanitizers, where they shrink their largest inputs.
// SPDX-License-Identifier: Zlib
#pragma once

namespace crunch::testing {

#ifdef CRUNCH_SANITIZED_BUILD
inline constexpr bool sanitizedBuild = true;
#else
inline constexpr bool sanitizedBuild = false;
#endif

} // namespace crunch::testing
