// TGlobal's text and stream helpers (unit QZ.Global).
#pragma once
#include <string>

#include "rtl/ByteStream.h"

class TGlobalText {
public:
    // Escapes the Portuguese accented letters, "®" and "©" as HTML entities; nothing else is touched.
    static std::wstring FormataHtml(const std::wstring& text);
    // Every CR LF pair, then every remaining LF, becomes one blank; a lone CR stays.
    static std::wstring RemoveLineBreak(const std::wstring& Text);
    // Deletes every CR, LF, double quote and single quote from the caller's text.
    static void RemoveInvalidChar(std::wstring& Text);
    // A random code of 8 characters from a-z and 0-9, drawn from the system's cryptographic source.
    static std::wstring GeraSenha();
    // The character's code when it lies between 32 and 254, otherwise 255.
    static int AsciiToInt(wchar_t Caracter);
    // The whole stream (whatever its position) decoded with the system's ANSI code page; leaves the
    // position at the end. A null stream gives empty text.
    static std::wstring GetStreamToString(TStream* Stream);
    // Base64 (RFC 4648, padded, one line) of the bytes from the stream's position to its end.
    // A null stream gives empty text.
    static std::wstring GetStreamToBase64(TStream* Stream);
    // Image type ("jpeg", "png", "gif", "bmp", "tiff") named by a hexadecimal signature found in the
    // text at its second character or later; the last matching row of the table wins. Else empty text.
    static std::wstring GetExtensionToBase64(const std::wstring& Base64);
    // The last IPv4 address that the machine's host-name lookup lists, dotted; empty when it fails.
    static std::wstring GetIP();
    // Deliberately inert: the library's clipboard pair never touches the clipboard.
    static void SaveToClipBoard(const std::wstring& text);
    static std::wstring ReadFromClipBoard();
};
