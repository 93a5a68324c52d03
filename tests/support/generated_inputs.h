// generated_inputs - reproducible test inputs: random alphabets, periods and repeats at a distance.
// SPDX-License-Identifier: Zlib
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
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

// Runs of random length over a small alphabet: long equal stretches with many near-equal ones.
inline Bytes randomRuns(std::size_t size, std::uint32_t longestRun, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const auto run = 1 + random() % longestRun;
        bytes.insert(bytes.end(), std::min<std::size_t>(run, size - bytes.size()), static_cast<std::uint8_t>(random() % 3));
    }
    return bytes;
}

// A random pattern of the given period, repeated, with a few bytes changed so that matches at
// the period and at its neighbours end at different places.
inline Bytes periodicWithFewChanges(std::size_t size, std::size_t period, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const Bytes pattern = randomBytes(period, 256, seed);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = pattern[i % period];
    }
    for (int change = 0; change < 6; ++change) {
        bytes[random() % size] ^= 0x5A;
    }
    return bytes;
}

// A random pattern of the given period repeated to size bytes, with the byte at every multiple
// of changeEvery (none when 0) changed: matches at the period end at the changes.
inline Bytes periodicWithChanges(std::size_t period, std::size_t size, std::size_t changeEvery, std::uint32_t seed)
{
    Bytes bytes = periodicBytes(period, size, seed);
    for (std::size_t at = changeEvery; changeEvery != 0 && at < size; at += changeEvery) {
        bytes[at] ^= 0x5A;
    }
    return bytes;
}

// Two periodic stretches of stretch bytes each, one after the other (for stretches longer than
// the length cap: matches cut by the cap at two periods in turn).
inline Bytes twoPeriods(std::size_t first, std::size_t second, std::size_t stretch, std::uint32_t seed)
{
    Bytes bytes = periodicBytes(first, stretch, seed);
    const Bytes rest = periodicBytes(second, stretch, seed + 1);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// One random piece copied to several places: equally long matches at several distances, some
// short-form and some long-form, so the nearest must be chosen among them.
inline Bytes repeatedPieces(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes = randomBytes(size, 256, seed);
    const Bytes piece = randomBytes(40, 256, seed + 1);
    for (std::size_t at = 0; at + piece.size() < size; at += piece.size() + random() % 200) {
        std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

// 0, 1, 2, ... wrapping before 251, so that no short stretch repeats nearby.
inline std::string counting(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<char>(i % 251));
    }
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
