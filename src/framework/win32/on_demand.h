// Rare paths load their system DLLs on first use, not at start-up.
#pragma once

// A system DLL loaded on first use and kept for the life of the process.
class OnDemandLibrary {
public:
    explicit OnDemandLibrary(const char* name) : name_(name) {}
    // The export, or null when the library or the export is missing.
    void* Find(const char* exportName);
    // The same as a function of the given type.
    template <typename Function>
    Function Get(const char* exportName) {
        return reinterpret_cast<Function>(Find(exportName));
    }
private:
    const char* name_;
    void* module_ = nullptr;
};
