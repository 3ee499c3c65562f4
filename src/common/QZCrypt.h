// Unit QZ.Crypt: a reversible scrambler that turns a short text into hexadecimal digits and back.
#pragma once
#include <cstdint>
#include <string>

enum class TEncription : std::uint8_t { Encrypt = 0, Decrypt = 1 };

// Scrambled form: two hexadecimal digits of a random starting byte, then two digits per character,
// each depending on the one before; upper-case when produced, read in either case. Characters with
// codes 1 to 254 survive a round trip; code 0 comes back as 255 and higher codes keep only their
// value modulo 255.
class TCrypt {
public:
    // With the library's DefaultKey (a build setting).
    static std::wstring Crypt(TEncription Action, const std::wstring& Src);
    // With Key: at least one character, every one with a code below 256, else Exception is raised.
    // Empty Src gives empty text. Unscrambling raises EConvertError for a pair that is not hexadecimal,
    // for an empty pair, and so for any text of one or two characters.
    static std::wstring Crypt(TEncription Action, const std::wstring& Src, const std::wstring& Key);
};
