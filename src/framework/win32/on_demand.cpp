#include "framework/win32/on_demand.h"

#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

void* OnDemandLibrary::Find(const char* exportName) {
    if (!module_) {
        // Only the system folder: a DLL of the same name beside the
        // executable or in the working directory must not be picked up.
        HMODULE module = LoadLibraryExA(name_, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Systems without that flag (before KB2533623) refuse it as invalid.
        if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryA(name_);
        module_ = module;
    }
    if (!module_) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), exportName));
}
