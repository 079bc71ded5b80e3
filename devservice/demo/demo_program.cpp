// The demo assistant and installer stand-in that the local service serves on Windows. Started,
// it appends one line to a log file in the temporary folder, so that a test or a person can see
// that it ran and with which arguments, and ends.
//
// The service appends a trailer to the program's bytes (Windows ignores what follows the image):
//   "\n#tarnwick-demo <log file name>\t<text>\n"
// and the line written is "<yyyy-MM-dd HH:mm:ss> <text> <arguments>".
#include <windows.h>

#include <string>

namespace {

std::string trailer() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return {};
    const HANDLE file = CreateFileW(self, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    const LONGLONG tail = size.QuadPart < 4096 ? size.QuadPart : 4096;
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - tail;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    std::string bytes(size_t(tail), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), DWORD(tail), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    const size_t mark = bytes.rfind("\n#tarnwick-demo ");
    if (mark == std::string::npos) return {};
    std::string rest = bytes.substr(mark + 16);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
    return rest;
}

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// The command line without the program's own name.
std::string arguments() {
    const wchar_t* line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return utf8(line);
}

}  // namespace

int main() {
    std::string what = trailer();
    std::string logName = "tarnwick-demo-assistants.log";
    std::string text = "started";
    if (const size_t tab = what.find('\t'); tab != std::string::npos) {
        logName = what.substr(0, tab);
        text = what.substr(tab + 1);
    }
    wchar_t temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return 1;
    std::wstring path(temp, n);
    path += std::wstring(logName.begin(), logName.end());  // the service sends ASCII names

    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    wsprintfA(stamp, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
              now.wMinute, now.wSecond);
    std::string line = std::string(stamp) + " " + text;
    const std::string args = arguments();
    if (!args.empty()) line += " " + args;
    line += "\n";

    const HANDLE log =
        CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(log, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(log);
    return 0;
}
