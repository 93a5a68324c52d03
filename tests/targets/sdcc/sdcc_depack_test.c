/* sdcc_depack_test - calls crunch_depack through its generated header and checks the result.
 * SPDX-License-Identifier: Zlib
 *
 * Built with SDCC for the Z80 and run in the test simulator: main returns 0 when every stream
 * decoded to its bytes and crunch_depack returned one past the last byte written, otherwise the
 * number of the first check that failed. CRUNCH_DEPACK_HEADER names the routine's header.
 */
#include CRUNCH_DEPACK_HEADER
#include "sdcc_test_streams.h"

#define OUTPUT_ROOM 8192

static unsigned char output[OUTPUT_ROOM];

int main(void)
{
    unsigned char i;
    for (i = 0; i < TEST_STREAM_COUNT; ++i) {
        const unsigned int size = test_streams[i].size;
        unsigned int j;
        unsigned char *end;
        if (size > OUTPUT_ROOM) {
            return 1;
        }
        end = crunch_depack(test_streams[i].stream, output);
        if (end != output + size) {
            return 2 + 2 * i;
        }
        for (j = 0; j < size; ++j) {
            if (output[j] != test_streams[i].bytes[j]) {
                return 3 + 2 * i;
            }
        }
    }
    return 0;
}
