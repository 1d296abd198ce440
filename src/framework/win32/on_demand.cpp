#include "framework/win32/on_demand.h"

#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

void* OnDemandLibrary::Find(const char* exportName) {
    if (!module_) {
        // The system folder only, so a DLL of that name beside the executable is never taken.
        module_ = LoadLibraryExA(name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Systems without the flag (before KB2533623) refuse it as invalid.
        if (!module_ && GetLastError() == ERROR_INVALID_PARAMETER) module_ = LoadLibraryA(name_);
        if (!module_) return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), exportName));
}
