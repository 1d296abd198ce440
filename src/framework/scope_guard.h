// Releases a resource on every path out of a scope, without exceptions: the
// early returns of a function need no cleanup of their own.
#pragma once

// Runs the callable when the scope ends, unless dismissed first (the
// resource has been handed on).
//     HANDLE file = CreateFileW(...);
//     if (file == INVALID_HANDLE_VALUE) return false;
//     ScopeGuard closeFile([&] { CloseHandle(file); });
template <typename Release>
class ScopeGuard {
public:
    explicit ScopeGuard(Release release) : release_(release) {}
    ~ScopeGuard() {
        if (armed_) release_();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    void Dismiss() { armed_ = false; }

private:
    Release release_;
    bool armed_ = true;
};
