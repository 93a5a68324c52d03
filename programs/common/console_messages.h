// console_messages - the fixed texts both programs print for failures beyond loading.
// SPDX-License-Identifier: Zlib
#pragma once

namespace crunch {

inline constexpr const char* writeFailedMessage = "Unable to write file";
inline constexpr const char* corruptInputMessage = "Corrupted input file";
inline constexpr const char* outOfMemoryMessage = "Not enough memory";

} // namespace crunch
