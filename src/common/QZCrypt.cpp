#include "common/QZCrypt.h"

#include "BuildSettings.h"
#include "platform/SecureRandom.h"
#include "rtl/Exception.h"

namespace {

// Hands out the key's characters in turn, going back to the first after the last.
class KeyCycle {
public:
    explicit KeyCycle(const std::wstring& key) : FKey(key) {}
    unsigned Next() {
        FPosition = FPosition == FKey.size() ? 1 : FPosition + 1;
        return FKey[FPosition - 1];
    }

private:
    const std::wstring& FKey;
    size_t FPosition = 0;
};

// A pair of the scrambled text (one or two characters) as a hexadecimal number.
unsigned ReadHexPair(const std::wstring& pair) {
    unsigned value = 0;
    for (wchar_t c : pair) {
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else RAISE(EConvertError, L"'" + pair + L"' is not a valid integer value");
        value = value * 16 + digit;
    }
    if (pair.empty()) RAISE(EConvertError, L"'' is not a valid integer value");
    return value;
}

// Two upper-case hexadecimal digits of a value below 256.
void AppendHexPair(std::wstring& text, unsigned value) {
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    text += digits[(value >> 4) & 0xF];
    text += digits[value & 0xF];
}

std::wstring Scramble(const std::wstring& src, const std::wstring& key) {
    KeyCycle keys(key);
    unsigned running = SecureRandom::Uniform(256);
    std::wstring result;
    result.reserve(2 * src.size() + 2);
    AppendHexPair(result, running);
    for (wchar_t c : src) {
        // Key codes are below 256 and the sum is below 255, so every value fits in two digits.
        const unsigned value = ((static_cast<unsigned>(c) + running) % 255) ^ keys.Next();
        AppendHexPair(result, value);
        running = value;
    }
    return result;
}

std::wstring Unscramble(const std::wstring& src, const std::wstring& key) {
    KeyCycle keys(key);
    unsigned running = ReadHexPair(src.substr(0, 2));
    std::wstring result;
    size_t position = 2;  // 0-based start of the second pair
    do {
        const unsigned pair = ReadHexPair(src.substr(position < src.size() ? position : src.size(), 2));
        const unsigned value = pair ^ keys.Next();
        const unsigned code = running < value ? value - running : value + 255 - running;
        result += static_cast<wchar_t>(code);
        running = pair;
        position += 2;
    } while (position + 1 < src.size());  // a last lone character of an odd-length text is ignored
    return result;
}

}  // namespace

std::wstring TCrypt::Crypt(TEncription Action, const std::wstring& Src) {
    return Crypt(Action, Src, BuildSettings::DefaultKey);
}

std::wstring TCrypt::Crypt(TEncription Action, const std::wstring& Src, const std::wstring& Key) {
    if (Src.empty()) return {};
    if (Key.empty()) RAISE(Exception, L"TCrypt.Crypt: a chave não pode ser vazia.");
    for (wchar_t c : Key)
        if (static_cast<unsigned>(c) > 255)
            RAISE(Exception, L"TCrypt.Crypt: a chave só pode conter caracteres de código menor que 256.");
    switch (Action) {
        case TEncription::Encrypt: return Scramble(Src, Key);
        case TEncription::Decrypt: return Unscramble(Src, Key);
        default: return {};
    }
}
