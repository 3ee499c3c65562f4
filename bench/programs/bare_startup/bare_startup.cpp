// The bare baseline of the start-up benchmark: reads what the IDE discovery reads from the registry (the vendor
// keys, every version key with its values, "Globals" and "Personalities", and the per-user key with the same),
// then shows an empty window and runs a message loop until the window is closed. Nothing else.
#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const kVendorKeys[] = {L"SOFTWARE\\Borland\\Delphi", L"SOFTWARE\\Borland\\C++Builder",
                                      L"SOFTWARE\\Borland\\BDS", L"SOFTWARE\\CodeGear\\BDS",
                                      L"SOFTWARE\\Embarcadero\\BDS"};

// Reads every value of root\path (32-bit view); a missing key reads nothing.
size_t ReadValues(HKEY root, const std::wstring& path) {
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return 0;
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
    RegCloseKey(key);
    return total;
}

std::vector<std::wstring> SubKeys(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> names;
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    size_t read = 0;
    for (const wchar_t* vendor : kVendorKeys) {
        for (const auto& version : SubKeys(HKEY_LOCAL_MACHINE, vendor)) {
            const std::wstring key = std::wstring(vendor) + L"\\" + version;
            for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
                read += ReadValues(root, key);
                read += ReadValues(root, key + L"\\Globals");
                read += ReadValues(root, key + L"\\Personalities");
            }
        }
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"QZBenchBareWindow";
    RegisterClassW(&wc);
    const std::wstring title = L"bare " + std::to_wstring(read);
    HWND window = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  834, 498, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
