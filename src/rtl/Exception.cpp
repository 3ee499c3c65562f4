#include "rtl/Exception.h"
#include "rtl/Text.h"

// FNarrow is built from FMessage, which must stay declared first.
Exception::Exception(std::wstring message) : FMessage(std::move(message)), FNarrow(Text::ToUtf8(FMessage)) {}

std::wstring ExceptionText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Text::FromUtf8(e.what());
    } catch (...) {
    }
    return L"Unknown error";
}
