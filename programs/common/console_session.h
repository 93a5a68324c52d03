// console_session - the programs' arguments as UTF-8 and their standard streams as bytes, on every system.
// SPDX-License-Identifier: Zlib
//
// The programs treat names as the bytes of std::string and print them back exactly as given.
// POSIX systems hand over those bytes already. Windows hands a narrow main() only what the ANSI
// code page can spell ("café" may survive, "日本" cannot) and turns every "\n" written to
// standard output or error into "\r\n"; so there the arguments are read from the UTF-16 command
// line and converted to UTF-8 (utf8_path.h opens them), all three standard streams are made
// binary, and a console shows UTF-8 as UTF-8 while the program runs.
#pragma once

#include <string>
#include <vector>

namespace crunch {

class ConsoleSession {
public:
    // Reads the arguments and prepares the standard streams; argc and argv are main()'s.
    ConsoleSession(int argc, char** argv);
    // Gives the console back the code page it had.
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // The arguments as UTF-8 (POSIX: as given), the program's name first, in the form of main()'s:
    // argumentCount() pointers and a null after them, alive as long as this session.
    [[nodiscard]] int argumentCount() const { return static_cast<int>(words.size()); }
    [[nodiscard]] char** arguments() { return pointers.data(); }

private:
    std::vector<std::string> words;
    std::vector<char*> pointers;
    [[maybe_unused]] unsigned previousOutputCodePage = 0;  // Windows: 0 when the console's was not changed
};

} // namespace crunch
