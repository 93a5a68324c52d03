// crunch_writer - writes tokens as a crunched stream, flag bytes interleaved with data bytes.
// SPDX-License-Identifier: Zlib
//
// A flag byte's place in the stream is fixed when its first bit is written: a byte is reserved
// there, data bytes follow it, and the completed flag byte is stored into the reserved place.
// Reservation is lazy (at the first bit of the next flag byte, not when the previous one fills)
// so data bytes written in between precede it, as the reader expects. Only that flag byte can
// still change, so everything before it is final and goes to the sink in large pieces: the
// stream is held only from the flag byte being filled onwards, and memory stays constant.
#include "crunch_writer.h"

#include "stream_format.h"

#include <algorithm>
#include <utility>

namespace crunch {

namespace {
constexpr std::size_t flushThresholdBytes = 1 << 16;
}

CrunchWriter::CrunchWriter(ByteSink deliverTo) : sink(std::move(deliverTo)) { pending.assign(1, 0); }

// Out of line, once per eight bits, so that writeBit itself is small enough to be inlined.
void CrunchWriter::startFlagByte()
{
    pending[placeholderIndex] = flagByte;
    if (pending.size() >= flushThresholdBytes) {
        deliver();
    }
    placeholderIndex = pending.size();
    pending.push_back(0);
    bitCount = 0;
}

void CrunchWriter::writeBit(std::uint32_t bit)
{
    if (bitCount == 8) [[unlikely]] {
        startFlagByte();
    }
    ++bitCount;
    flagByte = static_cast<std::uint8_t>((flagByte << 1) | (bit != 0 ? 1 : 0));
}

void CrunchWriter::writeByte(std::uint8_t byte) { pending.push_back(byte); }

void CrunchWriter::writeBits(std::uint32_t bit, std::int32_t count)
{
    const std::uint32_t ones = bit != 0 ? ~0U : 0U;
    for (; count > maxCodeBits; count -= maxCodeBits) {
        writeCode(ones, maxCodeBits);
    }
    writeCode(ones, count);
}

// Fills the flag byte with as many of the bits as it has room for at a time, instead of bit by
// bit; the bits land exactly where writeBit would put them.
void CrunchWriter::writeCode(std::uint32_t code, std::int32_t count)
{
    while (count > 0) {
        if (bitCount == 8) {
            startFlagByte();
        }
        const std::int32_t taken = std::min(8 - bitCount, count);
        count -= taken;
        const std::uint32_t piece = (code >> count) & ((1U << taken) - 1);
        flagByte = static_cast<std::uint8_t>((std::uint32_t{flagByte} << taken) | piece);
        bitCount += taken;
    }
}

void CrunchWriter::writeGamma(std::int32_t value)
{
    const std::int32_t k = gammaPrefixBits(value);
    // k one-bits and a zero, then the k bits of value + 1 below its top bit: in one piece for
    // every length a match can have.
    const std::uint32_t valueBits = (static_cast<std::uint32_t>(value) + 1) & ((1U << k) - 1);
    if (2 * k + 1 <= maxCodeBits) {
        writeCode((((1U << k) - 1) << (k + 1)) | valueBits, 2 * k + 1);
        return;
    }
    writeBits(1, k);
    writeBit(0);
    writeCode(valueBits, k);
}

void CrunchWriter::emitLiteral(std::uint8_t byte)
{
    writeBit(0);
    writeByte(byte);
}

void CrunchWriter::emitMatch(std::int32_t distance, std::int32_t length)
{
    const std::int32_t offset = distance - 1;
    writeBit(1);
    if (offset >= maxShortDistance) {
        writeByte(static_cast<std::uint8_t>((offset & 0x7F) | 0x80));
        writeCode(static_cast<std::uint32_t>(offset) >> 7, longOffsetExtraBits);
    } else {
        writeByte(static_cast<std::uint8_t>(offset));
    }
    writeGamma(length - minMatchLength);
}

void CrunchWriter::finish()
{
    // The end marker stops after the zero that ends its sixteen-one prefix.
    writeBit(1);
    writeByte(0);
    writeBits(1, endMarkerPrefixBits);
    writeBit(0);
    pending[placeholderIndex] = static_cast<std::uint8_t>(flagByte << (8 - bitCount));
    deliver();
}

void CrunchWriter::deliver()
{
    sink(pending);
    pending.clear();
}

} // namespace crunch
