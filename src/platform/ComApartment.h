// COM for the calling thread while the object lives (a single-threaded apartment); an apartment the thread
// already has is kept as it is.
#pragma once
#include <objbase.h>

class ComApartment {
public:
    ComApartment() : FInitialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (FInitialized) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool FInitialized;
};
