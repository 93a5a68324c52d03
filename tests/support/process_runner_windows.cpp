// process_runner_windows - runProgram on Windows: CreateProcessW and a pipe read with a deadline.
// SPDX-License-Identifier: Zlib
//
// Arguments are UTF-8 and become one UTF-16 command line, quoted so that the C runtime of the
// started program splits it back into exactly the same words. Its standard output is a pipe
// and so binary: the bytes arrive as the program wrote them.
#include "process_runner.h"

#include <chrono>
#include <stdexcept>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace crunch::testing {

namespace {

std::wstring widened(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime reads it back: quotes around it when it holds blanks or quotes,
// a backslash before each quote, and backslashes doubled only where a quote follows them.
std::wstring quotedArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// Closes a handle when it goes out of scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE owned) : handle(owned) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE* out() { return &handle; }
    [[nodiscard]] HANDLE get() const { return handle; }
    void reset()
    {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }

private:
    HANDLE handle = nullptr;
};

// Appends whatever the pipe holds now, without waiting; false once the writer has closed it.
bool drainAvailable(HANDLE pipe, std::string& output)
{
    char buffer[65536];
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            return true;
        }
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) {
            return false;
        }
        output.append(buffer, got);
    }
}

} // namespace

bool terminalsAvailable() { return false; }

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, const StandardStreams& streams,
                         int timeoutSeconds)
{
    using Errors = StandardStreams::Errors;
    if (streams.errors == Errors::OnTerminal) {
        throw std::runtime_error("no pseudo-terminals on Windows");
    }
    // The program's own name is read without backslash rules: plain quotes suffice.
    std::wstring commandLine = L"\"" + widened(program) + L"\"";
    for (const std::string& arg : args) {
        commandLine += L" " + quotedArgument(widened(arg));
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle readEnd;
    OwnedHandle writeEnd;
    if (!CreatePipe(readEnd.out(), writeEnd.out(), &inheritable, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    const std::wstring inputName = streams.input.empty() ? std::wstring(L"NUL") : streams.input.wstring();
    OwnedHandle input(CreateFileW(inputName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                  OPEN_EXISTING, 0, nullptr));
    OwnedHandle errorRead;
    OwnedHandle errorOutput;
    if (streams.errors == Errors::Captured) {
        if (!CreatePipe(errorRead.out(), errorOutput.out(), &inheritable, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(errorRead.get(), HANDLE_FLAG_INHERIT, 0);
    } else {
        DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), errorOutput.out(),
                        0, TRUE, DUPLICATE_SAME_ACCESS);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = errorOutput.get() != nullptr ? errorOutput.get() : writeEnd.get();
    PROCESS_INFORMATION started{};
    const std::wstring folder = workingDirectory.wstring();
    ProcessResult result;
    if (!CreateProcessW(widened(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
        result.exitStatus = 127;
        return result;
    }
    result.started = true;
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    // Only the child holds the write ends now, so the pipes break when it exits.
    writeEnd.reset();
    if (streams.errors == Errors::Captured) {
        errorOutput.reset();
    }
    const auto drainBoth = [&] {
        const bool open = drainAvailable(readEnd.get(), result.output);
        if (streams.errors == Errors::Captured) {
            drainAvailable(errorRead.get(), result.errors);
        }
        return open;
    };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const bool open = drainBoth();
        if (WaitForSingleObject(process.get(), 5) == WAIT_OBJECT_0) {
            if (open) {
                drainBoth();
            }
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
            result.timedOut = true;
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    // Codes with both top bits set are exceptions (an access violation, say), not exit calls.
    if (!result.timedOut && (code & 0xC0000000u) != 0xC0000000u) {
        result.exitStatus = static_cast<int>(code);
    }
    return result;
}

} // namespace crunch::testing
