// consumer - a program outside the project: crunches, decodes and checks through the installed header.
// SPDX-License-Identifier: Zlib
#include <crunch/crunch.h>

#include <cstdio>
#include <string>

namespace {

// Builds a repetitive text in memory and, for each of two modes, crunches it, decodes it and then
// decodes a shortened stream. A failed check prints its text and adds to failures without
// stopping, so one run can report several. main turns that count into the exit status.
int failures = 0;

void check(bool holds, const char* what)
{
    if (!holds) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    std::string text;
    for (int line = 0; line < 400; ++line) {
        // The number repeats every 37 lines, so 400 lines hold ten full cycles and 30 lines more.
        text += "line " + std::to_string(line % 37) + " of a text that repeats itself, now and then\n";
    }
    const crunch::Bytes input(text.begin(), text.end());
    for (const crunch::Mode mode : {crunch::Mode::Lookahead, crunch::Mode::Optimal}) {
        crunch::Bytes stream;
        const crunch::CrunchResult crunched = crunch::crunch(input, stream, mode);
        check(crunched.status == crunch::Status::Ok, "crunch succeeds");
        check(stream.size() < input.size() / 4, "the stream is smaller than a quarter of the text");
        crunch::Bytes output;
        check(crunch::decode(stream, output) == crunch::Status::Ok, "decode succeeds");
        check(output == input, "the round trip gives the text back");
        // Cutting comes last because it alters stream. output still holds the text decoded above,
        // so finding it empty shows that the refused decode cleared it.
        stream.pop_back();
        stream.pop_back();
        check(crunch::decode(stream, output) == crunch::Status::Truncated, "a cut stream is refused as truncated");
        check(output.empty(), "a refused stream leaves no output");
    }
    std::printf("crunch %s: %s\n", crunch::version(), failures == 0 ? "round trip ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
