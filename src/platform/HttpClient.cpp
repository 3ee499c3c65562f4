#include "platform/HttpClient.h"

#include "rtl/Encoding.h"
#include "rtl/Text.h"

namespace {

// Asks twice: the first call, given no buffer, only reports the size needed, and the second
// fetches the text.
std::wstring QueryHeader(HINTERNET request, DWORD info) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    // The first call is expected to fail with this error; another one, such as that for an absent
    // header, ends in empty text.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return L"";
    // WinHTTP counts in bytes, hence the division; the extra character is spare room.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return L"";
    // After success the size no longer counts the terminating NUL, so this cuts off the NUL and
    // the spare room.
    value.resize(size / sizeof(wchar_t));
    return value;
}

// Letters, digits and * - . _ pass unchanged, a blank becomes a plus sign, and other bytes become
// % with two hex digits: the UTF-8 bytes C3 A9 give %C3%A9. The loop variable is unsigned so that
// bytes from 80 hex up do not produce a negative index into the digits.
void AppendPercentEncoded(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' ||
            c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// A carriage return or line feed would end a header line and let the rest start a header (or the body) of
// its own, and a NUL would cut the text short: WinHTTP joins header texts as they are given.
bool BreaksHeaderLine(std::wstring_view text) {
    // The length 3 is given explicitly because a view built from the literal alone would end
    // before its NUL.
    return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring_view::npos;
}

// The text for a message, its line breaks and NULs written as \r, \n and \0.
std::wstring Visible(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) out += c == L'\r' ? L"\\r" : c == L'\n' ? L"\\n" : c == L'\0' ? L"\\0" : std::wstring(1, c);
    return out;
}

// Refuses a header whose name or value could break out of its line, or whose name holds the separator.
void CheckHeader(const HttpHeader& header) {
    const wchar_t* problem = nullptr;
    if (BreaksHeaderLine(header.Name))
        problem = L"its name holds a line break or NUL";
    else if (header.Name.find(L':') != std::wstring::npos)
        problem = L"its name holds a colon";
    else if (BreaksHeaderLine(header.Value))
        problem = L"its value holds a line break or NUL";
    if (problem) RAISE(Exception, L"The HTTP header \"" + Visible(header.Name) + L"\" cannot be sent: " + problem);
}

// Text in the code page; characters it cannot hold become "&#N;" (N the Unicode code point).
std::string FormBytes(std::wstring_view text, unsigned codePage) {
    // UTF-8 can hold any code point, so the numeric references below are needed for other code
    // pages only.
    if (codePage == CP_UTF8) return Text::ToUtf8(text);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair is converted as one character; an unpaired surrogate is handled as a
        // single unit.
        size_t units = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
        if (std::optional<std::string> bytes = Text::TryToCodePageExact(text.substr(i, units), codePage)) {
            out += *bytes;
        } else {
            // Example: the pair D83D DE00 gives 10000 + (3D shifted left by 10) + 200 = 1F600 hex,
            // written as 128512.
            unsigned codePoint = units == 2 ? 0x10000u + ((text[i] - 0xD800u) << 10) + (text[i + 1] - 0xDC00u) : text[i];
            out += "&#" + std::to_string(codePoint) + ";";
        }
        // Skips the low surrogate of a pair already handled.
        i += units - 1;
    }
    return out;
}

}  // namespace

unsigned HttpResponse::CharsetCodePage() const { return ContentTypeCodePage(ContentType); }

unsigned ContentTypeCodePage(std::wstring_view contentType) {
    size_t at = Text::FindNoCase(contentType, L"charset=");
    if (at == std::wstring::npos) return 0;
    // Skips the 8 characters of "charset=": from "text/html; charset=utf-8; a=b" this keeps
    // "utf-8; a=b", and the cut at the semicolon leaves "utf-8".
    std::wstring name(contentType.substr(at + 8));
    size_t end = name.find(L';');
    if (end != std::wstring::npos) name.resize(end);
    return TEncoding::CodePageOfCharset(name);
}

HttpClient::HttpClient() = default;

void HttpClient::SetCustomHeader(std::wstring_view name, std::wstring_view value) {
    for (auto& h : FCustomHeaders)
        if (Text::SameText(h.Name, name)) {
            // Only the value changes; the header keeps its place and the spelling of its name.
            h.Value = value;
            return;
        }
    FCustomHeaders.push_back({std::wstring(name), std::wstring(value)});
}

std::wstring HttpClient::CustomHeader(std::wstring_view name) const {
    for (const auto& h : FCustomHeaders)
        if (Text::SameText(h.Name, name)) return h.Value;
    return L"";
}

std::string HttpClient::EncodeForm(const TStringList& fields, unsigned codePage) {
    std::string body;
    for (int i = 0; i < fields.Count(); ++i) {
        if (i > 0) body += '&';
        const std::wstring& line = fields[i];
        size_t eq = line.find(L'=');
        // Only the first equals sign separates, so "a=b=c" becomes "a=b%3Dc". Without one, eq is
        // npos, substr takes the whole line, and the name is sent with no equals sign after it.
        AppendPercentEncoded(body, FormBytes(line.substr(0, eq), codePage));
        if (eq != std::wstring::npos) {
            body += '=';
            AppendPercentEncoded(body, FormBytes(line.substr(eq + 1), codePage));
        }
    }
    return body;
}

HttpResponse HttpClient::Execute(std::wstring_view method, const std::wstring& url, std::string_view body,
                                 const HttpHeaders& extraHeaders) {
    // Every text that goes into the request head is checked before anything is sent.
    if (BreaksHeaderLine(FUserAgent))
        RAISE(Exception, L"The HTTP user agent \"" + Visible(FUserAgent) + L"\" cannot be sent: it holds a line break or NUL");
    for (const auto& h : FCustomHeaders) CheckHeader(h);
    for (const auto& h : extraHeaders) CheckHeader(h);

    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    THROW_WINHTTP_IF(!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts), "WinHttpCrackUrl");
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    unique_hinternet session(WinHttpOpen(FUserAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                         WINHTTP_NO_PROXY_BYPASS, 0));
    THROW_WINHTTP_IF(!session, "WinHttpOpen");
    THROW_WINHTTP_IF(!WinHttpSetTimeouts(session.get(), FConnectionTimeout, FConnectionTimeout, FResponseTimeout, FResponseTimeout),
                     "WinHttpSetTimeouts");
    unique_hinternet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    THROW_WINHTTP_IF(!connection, "WinHttpConnect");
    const std::wstring verb(method);
    unique_hinternet request(WinHttpOpenRequest(connection.get(), verb.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
    THROW_WINHTTP_IF(!request, "WinHttpOpenRequest");
    // The wait for the response headers has its own time-out, which WinHttpSetTimeouts leaves alone.
    DWORD responseTimeout = static_cast<DWORD>(FResponseTimeout);
    THROW_WINHTTP_IF(!WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                                       sizeof responseTimeout),
                     "WinHttpSetOption");

    HttpHeaders headers = FCustomHeaders;
    for (const auto& extra : extraHeaders) {
        bool replaced = false;
        for (auto& h : headers)
            if (Text::SameText(h.Name, extra.Name)) {
                h.Value = extra.Value;
                replaced = true;
            }
        if (!replaced) headers.push_back(extra);
    }
    std::wstring headerText;
    for (const auto& h : headers) headerText += h.Name + L": " + h.Value + L"\r\n";
    if (!headerText.empty())
        THROW_WINHTTP_IF(!WinHttpAddRequestHeaders(request.get(), headerText.c_str(), static_cast<DWORD>(headerText.size()),
                                                   WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE),
                         "WinHttpAddRequestHeaders");

    const DWORD length = static_cast<DWORD>(body.size());
    THROW_WINHTTP_IF(!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                         length ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA, length, length, 0),
                     "WinHttpSendRequest");
    THROW_WINHTTP_IF(!WinHttpReceiveResponse(request.get(), nullptr), "WinHttpReceiveResponse");

    HttpResponse response;
    DWORD status = 0, size = sizeof status;
    THROW_WINHTTP_IF(!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX),
                     "WinHttpQueryHeaders");
    response.StatusCode = status;
    response.ContentType = QueryHeader(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
    for (;;) {
        char buffer[16384];
        DWORD read = 0;
        THROW_WINHTTP_IF(!WinHttpReadData(request.get(), buffer, sizeof buffer, &read), "WinHttpReadData");
        if (read == 0) break;
        response.Body.append(buffer, read);
    }
    return response;
}
