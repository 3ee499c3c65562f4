#include "install/ErrorPlace.h"

#include <string_view>

#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {

// The source file from the project's source folder on ("ide/Registry.cpp"), whatever folder it was built in.
std::wstring SourceFile(const char* file) {
    std::string_view path(file ? file : "");
    for (const std::string_view marker : {"/src/", "\\src\\"}) {
        const size_t at = path.rfind(marker);
        if (at != std::string_view::npos) {
            path.remove_prefix(at + marker.size());
            break;
        }
    }
    std::wstring text = Text::FromUtf8(std::string(path));
    for (wchar_t& c : text)
        if (c == L'\\') c = L'/';
    return text;
}

}  // namespace

std::wstring StoppingErrorLine(std::exception_ptr Error) {
    std::wstring line = L"ERRO: " + ExceptionText(Error);
    try {
        if (Error) std::rethrow_exception(Error);
    } catch (const Win32Error& e) {
        line += L" [origem: " + SourceFile(e.Place().File) + L":" + std::to_wstring(e.Place().Line) + L"; " + e.Call() +
                L", código " + std::to_wstring(e.Code()) + L"]";
    } catch (const Exception& e) {
        if (e.Place().Line > 0)
            line += L" [origem: " + SourceFile(e.Place().File) + L":" + std::to_wstring(e.Place().Line) + L"]";
    } catch (...) {
    }
    return line;
}
