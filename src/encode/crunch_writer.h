// crunch_writer - writes chosen tokens as a crunched stream, flag bytes interleaved.
#pragma once

#include "output_file.h"
#include "search_node.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace crunch {

class CrunchWriter {
public:
    // Creates or truncates the output: 0 on success, 1 when it cannot be opened.
    [[nodiscard]] std::int32_t open(const std::string& path);
    // Collects the stream in memory instead of a file, through the same code path, for tests
    // and fuzzing; after finish() bytes() holds the complete stream.
    void openMemory();
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return memory; }

    void writeBit(std::uint32_t bit);  // any non-zero bit counts as 1
    void writeByte(std::uint8_t byte);
    void writeBits(std::uint32_t bit, std::int32_t count);
    void writeGamma(std::int32_t value);  // value >= 0

    // Writes the tokens from the search root down to result (the node searchFrom returned).
    void emitPath(const SearchNode* result);
    void emitLiteral(std::uint8_t byte);
    void emitMatch(std::int32_t distance, std::int32_t length);

    // Writes the end marker, completes the last flag byte and closes the file. True only when
    // every byte reached the file (always true in memory); on false the caller decides what to
    // do with the remains.
    [[nodiscard]] bool finish();
    // Removes an incomplete output when it is a regular file.
    void discard();

private:
    void startStream();
    void startFlagByte();  // stores the full flag byte and reserves the next one
    // Writes the count (0..maxCodeBits) low bits of code, the most significant first.
    void writeCode(std::uint32_t code, std::int32_t count);
    static constexpr std::int32_t maxCodeBits = 31;
    void flushFinishedBytes();
    void deliver();  // hands every pending byte to the destination

    OutputFile stream;
    bool toMemory = false;
    std::vector<std::uint8_t> memory;  // the delivered stream when toMemory
    // Bytes not yet handed to the file: everything from the oldest flag byte still being
    // filled. Only that flag byte (at placeholderIndex) can still change, so the bytes before
    // it are final and are written out in large pieces instead of patched by seeking.
    std::vector<std::uint8_t> pending;
    std::size_t placeholderIndex = 0;
    std::uint8_t flagByte = 0;   // the newest bit in bit 0
    std::int32_t bitCount = 0;   // bits in flagByte, 0..8
};

} // namespace crunch
