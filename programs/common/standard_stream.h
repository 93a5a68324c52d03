// standard_stream - the file name "-", which stands for standard input or standard output.
// SPDX-License-Identifier: Zlib
#pragma once

namespace crunch {

// As an input, standard input read to its end; as an output, standard output.
inline constexpr const char* standardStreamName = "-";

} // namespace crunch
