// A stand-in for powershell.exe in the Windows test runs (Wine has no PowerShell). It takes the
// client's command line, records the argument list, and does what the client's command asks of
// PowerShell: start the batch file named by "Start-Process -FilePath '…' -Verb RunAs" and end
// with 0, or with the system's error code when the start fails.
//
// Environment:
//   TARNWICK_POWERSHELL_LOG     a file that receives one line per call: the arguments, each
//                               ended by U+001E, as UTF-8
//   TARNWICK_POWERSHELL_ANSWER  a number: end with it without starting anything (1223 is what
//                               PowerShell ends with when the user declines the prompt)
//   TARNWICK_POWERSHELL_PROMPT  a file: the administrator prompt stays open until it exists
//                               (at most a minute), then the batch file is started as accepted
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void record(int argc, wchar_t** argv) {
    const std::wstring log = environment(L"TARNWICK_POWERSHELL_LOG");
    if (log.empty()) return;
    std::string line;
    for (int i = 1; i < argc; ++i) line += utf8(argv[i]) + "\x1e";
    line += "\n";
    const HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
}

// The single-quoted literal after "-FilePath " in the command, its doubled quotes undone.
bool filePath(const std::wstring& command, std::wstring* path) {
    const std::wstring key = L"-FilePath '";
    size_t at = command.find(key);
    if (at == std::wstring::npos) return false;
    at += key.size();
    path->clear();
    while (at < command.size()) {
        if (command[at] == L'\'') {
            if (at + 1 < command.size() && command[at + 1] == L'\'') {
                path->push_back(L'\'');
                at += 2;
                continue;
            }
            return true;
        }
        path->push_back(command[at++]);
    }
    return false;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 1;
    record(argc, argv);

    std::wstring command;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wcscmp(argv[i], L"-Command") == 0) command = argv[i + 1];
    std::wstring batch;
    if (!filePath(command, &batch) || command.find(L" -Verb RunAs") == std::wstring::npos) return 1;

    const std::wstring prompt = environment(L"TARNWICK_POWERSHELL_PROMPT");
    for (int waited = 0; !prompt.empty() && waited < 60000; waited += 50) {
        if (GetFileAttributesW(prompt.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(50);
    }

    const std::wstring answer = environment(L"TARNWICK_POWERSHELL_ANSWER");
    if (!answer.empty()) return int(std::wcstol(answer.c_str(), nullptr, 10));

    // Start-Process goes through the shell, as here; the shell runs a batch file with cmd /c.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = batch.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        return error ? int(error) : 1;
    }
    if (info.hProcess) {
        WaitForSingleObject(info.hProcess, 30000);
        CloseHandle(info.hProcess);
    }
    LocalFree(argv);
    return 0;
}
