// generated_inputs - reproducible test inputs: random alphabets, periods and repeats at a distance.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace crunch::testing {

using Bytes = std::vector<std::uint8_t>;

// size bytes drawn uniformly from the first alphabetSize byte values.
inline Bytes randomBytes(std::size_t size, std::uint32_t alphabetSize, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::uint32_t> symbol(0, alphabetSize - 1);
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>('a' + symbol(generator));
    }
    return bytes;
}

// A random block of period bytes repeated up to size bytes: the matches sit at multiples of period.
inline Bytes periodicBytes(std::size_t period, std::size_t size, std::uint32_t seed)
{
    const Bytes block = randomBytes(period, 256, seed);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = block[i % period];
    }
    return bytes;
}

// A random block, random filler, the block again distance bytes after its first copy, then a
// random tail: the only long match is at exactly that distance.
inline Bytes repeatAtDistance(std::size_t blockSize, std::size_t distance, std::uint32_t seed)
{
    Bytes bytes = randomBytes(distance + blockSize + 64, 256, seed);
    for (std::size_t i = 0; i < blockSize; ++i) {
        bytes[distance + i] = bytes[i];
    }
    return bytes;
}

// Text-like input: words of 1..12 letters from a fixed random vocabulary, separated by spaces,
// so matches of many lengths and distances overlap.
inline Bytes randomWords(std::size_t size, std::size_t vocabularySize, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::size_t> wordLength(1, 12);
    std::uniform_int_distribution<std::size_t> pick(0, vocabularySize - 1);
    std::vector<Bytes> vocabulary;
    for (std::size_t i = 0; i < vocabularySize; ++i) {
        vocabulary.push_back(randomBytes(wordLength(generator), 26, seed + 1 + static_cast<std::uint32_t>(i)));
    }
    Bytes bytes;
    while (bytes.size() < size) {
        const Bytes& word = vocabulary[pick(generator)];
        bytes.insert(bytes.end(), word.begin(), word.end());
        bytes.push_back(' ');
    }
    bytes.resize(size);
    return bytes;
}

// Table-like input: fixed 16-byte records of a counter, fields drawn from small sets, and a few
// random bytes, so that long-distance matches of record-sized periods dominate.
inline Bytes recordBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::uint32_t> field(0, 5);
    std::uniform_int_distribution<std::uint32_t> noise(0, 255);
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t record[16] = {
            static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 0, 1,
            static_cast<std::uint8_t>('A' + field(generator)), static_cast<std::uint8_t>('K' + field(generator)), ',', ',',
            static_cast<std::uint8_t>(field(generator)), 0, 0, 0,
            static_cast<std::uint8_t>(noise(generator)), static_cast<std::uint8_t>(noise(generator)), '\r', '\n'};
        bytes.insert(bytes.end(), std::begin(record), std::end(record));
    }
    return bytes;
}

} // namespace crunch::testing
