// console_session - the programs' arguments as UTF-8 and their standard streams as bytes, on every system.
// SPDX-License-Identifier: Zlib
#include "console_session.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#endif

namespace crunch {

namespace {

#ifdef _WIN32
std::string utf8From(const wchar_t* wide)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    return text;
}

// The command line split as the C runtime splits it, each word in UTF-8; empty on failure.
std::vector<std::string> utf8CommandLine()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {};
    }
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.push_back(utf8From(wide[i]));
    }
    LocalFree(wide);
    return words;
}
#endif

} // namespace

ConsoleSession::ConsoleSession(int argc, char** argv)
{
#ifdef _WIN32
    words = utf8CommandLine();
    // Streams and messages go both ways through the standard streams, reports also to standard
    // error: none may have its line ends changed.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR ||
        GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR) {
        const UINT current = GetConsoleOutputCP();
        if (current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
            previousOutputCodePage = current;
        }
    }
#endif
    if (words.empty()) {
        words.assign(argv, argv + argc);
    }
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
}

ConsoleSession::~ConsoleSession()
{
#ifdef _WIN32
    if (previousOutputCodePage != 0) {
        SetConsoleOutputCP(previousOutputCodePage);
    }
#endif
}

} // namespace crunch
