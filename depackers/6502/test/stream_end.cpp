// stream_end - where a crunched stream ends: one past the byte that holds its end marker's last bit
// SPDX-License-Identifier: Zlib
#include "stream_end.h"

namespace {

// Reads flag bits and data bytes from one shared cursor, so a flag byte lies in the stream just
// where its first bit is needed, even in the middle of a token.
class TokenWalker {
public:
    explicit TokenWalker(std::span<const std::uint8_t> stream) : stream_(stream) {}

    std::optional<std::size_t> walk()
    {
        for (;;) {
            if (!bit())
                return std::nullopt;
            if (!flag_) { // a literal: its byte
                if (!byte())
                    return std::nullopt;
                continue;
            }
            if (!byte())
                return std::nullopt;
            // Kept before the loop because bit() may load a new flag byte through byte(), which
            // overwrites last_.
            const bool longOffset = last_ >= 0x80;
            for (int i = 0; longOffset && i < 4; ++i)
                if (!bit())
                    return std::nullopt;
            int width = 0;
            for (;;) { // the gamma prefix; sixteen ones and a zero end the stream
                if (!bit())
                    return std::nullopt;
                if (!flag_)
                    break;
                ++width;
            }
            // Tested only after the closing zero is read, so position_ already counts the flag
            // byte holding that zero.
            if (width == 16)
                return position_;
            // The prefix length is also the number of value bits to skip: 1110 is followed by
            // three.
            for (int i = 0; i < width; ++i)
                if (!bit())
                    return std::nullopt;
        }
    }

private:
    bool byte()
    {
        if (position_ >= stream_.size())
            return false;
        last_ = stream_[position_++];
        return true;
    }
    bool bit()
    {
        // Refilling any earlier, when the eighth bit is taken, could push position_ one byte past
        // the true end.
        if (bitsLeft_ == 0) {
            if (!byte())
                return false;
            flags_ = last_;
            bitsLeft_ = 8;
        }
        --bitsLeft_;
        // Highest bit first: after loading 0x80, the first call gives 1 and the next seven give 0.
        flag_ = (flags_ >> bitsLeft_) & 1;
        return true;
    }

    std::span<const std::uint8_t> stream_;
    std::size_t position_ = 0;
    std::uint8_t last_ = 0, flags_ = 0;
    int bitsLeft_ = 0;
    bool flag_ = false;
};

} // namespace

std::optional<std::size_t> streamEnd(std::span<const std::uint8_t> stream)
{
    return TokenWalker(stream).walk();
}
