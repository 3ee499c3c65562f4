/*
 * Helpers that prepare text for HTML or a single line, make random codes, turn streams into text
 * and recognise an image type from hexadecimal digits. They work independently of each other, and
 * the tables and constants at the top are read-only. RemoveInvalidChar edits the caller's string
 * in place, while the other text routines return a new one.
 */
#include "common/GlobalText.h"

#include <cstdint>

#include "platform/Base64.h"
#include "platform/HostAddress.h"
#include "platform/SecureRandom.h"
#include "rtl/Text.h"

namespace {

struct Replacement {
    const wchar_t* from;
    const wchar_t* to;
};

// Applied in this order, each to the whole text, matching case exactly.
constexpr Replacement kHtmlEntities[] = {
    {L"Á", L"&Aacute;"}, {L"á", L"&aacute;"}, {L"Â", L"&Acirc;"},  {L"â", L"&acirc;"},  {L"Ã", L"&Atilde;"},
    {L"ã", L"&atilde;"}, {L"À", L"&Agrave;"}, {L"à", L"&agrave;"}, {L"É", L"&Eacute;"}, {L"é", L"&eacute;"},
    {L"Ê", L"&Ecirc;"},  {L"ê", L"&ecirc;"},  {L"Í", L"&Iacute;"}, {L"í", L"&iacute;"}, {L"Ó", L"&Oacute;"},
    {L"ó", L"&oacute;"}, {L"Ô", L"&Ocirc;"},  {L"ô", L"&ocirc;"},  {L"Ú", L"&Uacute;"}, {L"ú", L"&uacute;"},
    {L"Ü", L"&Uuml;"},   {L"ü", L"&uuml;"},   {L"Ç", L"&Ccedil;"}, {L"ç", L"&ccedil;"}, {L"®", L"&reg;"},
    {L"©", L"&copy;"},
};

struct Signature {
    const wchar_t* hex;
    const wchar_t* type;
};

// Tested in this order; a later match overrides an earlier one.
constexpr Signature kImageSignatures[] = {
    {L"FFD8", L"jpeg"}, {L"89504E470D0A1A0A", L"png"}, {L"474946", L"gif"}, {L"424D", L"bmp"}, {L"4949", L"tiff"},
};

constexpr wchar_t kCodeAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
// Leaves out the terminating zero: 37 elements minus 1 gives 36, so an index below this size never
// picks it.
constexpr std::uint32_t kCodeAlphabetSize = sizeof kCodeAlphabet / sizeof kCodeAlphabet[0] - 1;
constexpr int kCodeLength = 8;

}  // namespace

std::wstring TGlobalText::FormataHtml(const std::wstring& text) {
    std::wstring result = text;
    // The entities are plain ASCII and hold none of the letters searched for, so no pass alters an
    // earlier one's output.
    for (const auto& r : kHtmlEntities) result = Text::ReplaceAll(result, r.from, r.to);
    return result;
}

std::wstring TGlobalText::RemoveLineBreak(const std::wstring& Text) {
    // Pairs go first so that a CR LF becomes one blank; in the reverse order the CR would stay
    // behind. The parameter does not hide the Text helper here, since a name before :: cannot be a
    // variable.
    return Text::ReplaceAll(Text::ReplaceAll(Text, L"\r\n", L" "), L"\n", L" ");
}

void TGlobalText::RemoveInvalidChar(std::wstring& Text) {
    std::erase_if(Text, [](wchar_t c) { return c == L'\r' || c == L'\n' || c == L'"' || c == L'\''; });
}

std::wstring TGlobalText::GeraSenha() {
    std::wstring code;
    code.reserve(kCodeLength);
    for (int i = 0; i < kCodeLength; ++i) code += kCodeAlphabet[SecureRandom::Uniform(kCodeAlphabetSize)];
    return code;
}

int TGlobalText::AsciiToInt(wchar_t Caracter) {
    const int code = static_cast<int>(Caracter);
    // The test is on the UTF-16 code, so the euro sign (U+20AC) gives 255.
    return code >= 32 && code <= 254 ? code : 255;
}

std::wstring TGlobalText::GetStreamToString(TStream* Stream) {
    if (Stream == nullptr) return {};
    // Rewinds so the whole stream is converted, wherever the caller left its position.
    Stream->SetPosition(0);
    return Text::FromAnsi(Stream->ReadToEnd());
}

std::wstring TGlobalText::GetStreamToBase64(TStream* Stream) {
    if (Stream == nullptr) return {};
    return Base64::Encode(Stream->ReadToEnd());
}

std::wstring TGlobalText::GetExtensionToBase64(const std::wstring& Base64) {
    // "00FFD8" has the mark at index 2 and gives jpeg; text without a match gives an empty result.
    std::wstring result;
    for (const auto& s : kImageSignatures) {
        // A signature at the very first character does not count.
        const size_t at = Base64.find(s.hex);
        if (at != std::wstring::npos && at >= 1) result = s.type;
    }
    return result;
}

std::wstring TGlobalText::GetIP() { return HostAddress::LastHostIPv4(); }

void TGlobalText::SaveToClipBoard(const std::wstring& /*text*/) {}

std::wstring TGlobalText::ReadFromClipBoard() { return {}; }
