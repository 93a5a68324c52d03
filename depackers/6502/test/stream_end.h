// stream_end - where a crunched stream ends: one past the byte that holds its end marker's last bit
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Walks the tokens of a stream without expanding them, taking flag bytes exactly when a flag bit
// is needed and the current one is used up. Returns the offset one past the last byte read (the
// end marker's closing zero bit may sit alone in a last flag byte), or nothing when the input
// ends first. Bytes after that point are not part of the stream.
[[nodiscard]] std::optional<std::size_t> streamEnd(std::span<const std::uint8_t> stream);
