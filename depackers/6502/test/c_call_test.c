/* c_call_test - a cc65 program run by sim65: expands a stream through crunch_depack and checks it
 * SPDX-License-Identifier: Zlib
 *
 *   sim65 c_call_test.prg STREAM EXPECTED
 *
 * Reads both files, calls crunch_depack(stream, output) and compares the output with EXPECTED
 * byte for byte. Exit status 0 when they are equal, 1 when they differ, 2 when a file cannot be
 * read or is too large for the buffers.
 */
#include <stdio.h>
#include <string.h>

#include "crunch_depack.h"

#define STREAM_MAX 4096
#define OUTPUT_MAX 8192

static unsigned char stream[STREAM_MAX];
static unsigned char expected[OUTPUT_MAX];
static unsigned char output[OUTPUT_MAX + 1];

static int load(const char *name, unsigned char *buffer, unsigned size, unsigned *length)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return 0;
    *length = fread(buffer, 1, size, file);
    fclose(file);
    return *length < size;
}

int main(int argc, char **argv)
{
    unsigned streamLength, expectedLength;
    if (argc != 3 || !load(argv[1], stream, STREAM_MAX, &streamLength) ||
        !load(argv[2], expected, OUTPUT_MAX, &expectedLength)) {
        puts("usage: c_call_test STREAM EXPECTED (files that fit the buffers)");
        return 2;
    }
    /* A marker past the expected end shows a routine that writes too far. */
    output[expectedLength] = 0xA5;
    crunch_depack(stream, output);
    if (memcmp(output, expected, expectedLength) != 0 || output[expectedLength] != 0xA5) {
        puts("crunch_depack: wrong output");
        return 1;
    }
    printf("crunch_depack: %u bytes from %u\n", expectedLength, streamLength);
    return 0;
}
