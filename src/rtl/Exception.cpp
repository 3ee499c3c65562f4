/*
 * Prepares the UTF-8 message at construction, so what() merely returns it.
 */
#include "rtl/Exception.h"
#include "rtl/Text.h"

// FNarrow is built from FMessage, which must stay declared first.
Exception::Exception(std::wstring message) : FMessage(std::move(message)), FNarrow(Text::ToUtf8(FMessage)) {}
