#pragma once
// Loading a shared library by its name through the normal library search, and looking up its
// symbols. The library stays loaded while the DynamicLibrary lives; release() keeps it for good.

#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::platform {

class DynamicLibrary {
public:
    // dlopen with immediate binding and local symbols. The error is the loader's message.
    static Result<DynamicLibrary, std::string> open(const std::string& name);

    DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of an exported symbol, or nullptr.
    void* symbol(const std::string& name) const;

    // Keeps the library mapped for the rest of the process.
    void release() { handle_ = nullptr; }

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace qv::platform