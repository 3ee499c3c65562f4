// The fair floor of the start-up benchmark: a plain program with the product's manifest (common controls 6,
// per-monitor DPI awareness) that reads what the IDE discovery must read from the registry (the vendor keys,
// each version key with its values, "Globals" and "Personalities", and the per-user key with the same: each key
// opened once) and then makes the same windows as the product's first page, of the same classes at the same
// depths, with the system's message font, shows them and runs a message loop until the window is closed.
//
// The windows come from a file named on the command line, one window per line, parents before children:
//   <depth> TAB <class> TAB <x> TAB <y> TAB <width> TAB <height> TAB <text>
// depth 0 is the main window. Classes that are not the system's are registered here, with the default
// window procedure.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const kVendorKeys[] = {L"SOFTWARE\\Borland\\Delphi", L"SOFTWARE\\Borland\\C++Builder",
                                      L"SOFTWARE\\Borland\\BDS", L"SOFTWARE\\CodeGear\\BDS",
                                      L"SOFTWARE\\Embarcadero\\BDS"};

size_t ReadValues(HKEY key) {
    size_t total = 0;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        BYTE data[8192];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        total += size;
    }
    return total;
}

// Reads the values of root\path and of its subkeys "Globals" and "Personalities", each key opened once.
size_t ReadVersionKey(HKEY root, const std::wstring& path) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return 0;
    size_t total = ReadValues(key);
    for (const wchar_t* sub : {L"Globals", L"Personalities"}) {
        HKEY child;
        if (RegOpenKeyExW(key, sub, 0, KEY_READ | KEY_WOW64_32KEY, &child) != ERROR_SUCCESS) continue;
        total += ReadValues(child);
        RegCloseKey(child);
    }
    RegCloseKey(key);
    return total;
}

size_t ScanInstallations() {
    size_t read = 0;
    for (const wchar_t* vendor : kVendorKeys) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, vendor, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) continue;
        std::vector<std::wstring> versions;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            versions.emplace_back(name, length);
        }
        RegCloseKey(key);
        for (const auto& version : versions) {
            const std::wstring path = std::wstring(vendor) + L"\\" + version;
            read += ReadVersionKey(HKEY_LOCAL_MACHINE, path);
            read += ReadVersionKey(HKEY_CURRENT_USER, path);
        }
    }
    return read;
}

struct TWindowLine {
    int Depth = 0;
    std::wstring Class, Text;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

std::vector<TWindowLine> ReadWindows(const wchar_t* path) {
    std::vector<TWindowLine> lines;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(got), text.data(), static_cast<int>(text.size())));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        std::vector<std::wstring> fields;
        for (size_t f = at; f <= end;) {
            size_t tab = text.find(L'\t', f);
            if (tab == std::wstring::npos || tab > end) tab = end;
            fields.push_back(text.substr(f, tab - f));
            f = tab + 1;
        }
        if (fields.size() >= 7) {
            TWindowLine line;
            line.Depth = _wtoi(fields[0].c_str());
            line.Class = fields[1];
            line.X = _wtoi(fields[2].c_str());
            line.Y = _wtoi(fields[3].c_str());
            line.Width = _wtoi(fields[4].c_str());
            line.Height = _wtoi(fields[5].c_str());
            line.Text = fields[6];
            lines.push_back(line);
        }
        at = end + 1;
    }
    return lines;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool SystemClass(const std::wstring& name) {
    WNDCLASSW wc;
    return GetClassInfoW(nullptr, name.c_str(), &wc) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    const size_t read = ScanInstallations();

    std::wstring spec = commandLine;
    if (spec.size() >= 2 && spec.front() == L'"') spec = spec.substr(1, spec.size() - 2);
    std::vector<TWindowLine> lines = ReadWindows(spec.c_str());
    if (lines.empty()) lines.push_back({0, L"BenchThemedWindow", L"", 0, 0, 834, 498});

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);

    std::vector<HWND> parents;  // the last window made at each depth
    HWND main = nullptr;
    for (const TWindowLine& line : lines) {
        if (!SystemClass(line.Class)) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = line.Depth == 0 ? MainProc : DefWindowProcW;
            wc.hInstance = instance;
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = line.Class.c_str();
            RegisterClassW(&wc);  // a second window of the class finds it registered
        }
        HWND window;
        if (line.Depth == 0) {
            const std::wstring title = line.Text + L" " + std::to_wstring(read);
            window = CreateWindowExW(0, line.Class.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                     CW_USEDEFAULT, CW_USEDEFAULT, line.Width, line.Height, nullptr, nullptr, instance,
                                     nullptr);
            main = window;
        } else {
            HWND parent = parents.at(line.Depth - 1);
            window = CreateWindowExW(0, line.Class.c_str(), line.Text.c_str(), WS_CHILD | WS_VISIBLE, line.X, line.Y,
                                     line.Width, line.Height, parent, nullptr, instance, nullptr);
        }
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        parents.resize(line.Depth);
        parents.push_back(window);
    }
    ShowWindow(main, showCommand);
    UpdateWindow(main);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(font);
    return 0;
}
