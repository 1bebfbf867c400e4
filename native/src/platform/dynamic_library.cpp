/*
 * Owns one loader handle: a move leaves the source null, and the destructor closes what is still
 * held. Addresses from symbol() stay usable only while the library is loaded.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace qv::platform {

Result<DynamicLibrary, std::string> DynamicLibrary::open(const std::string& name) {
    // Clears an older error, so the message read after a failure belongs to this dlopen.
    dlerror();
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        return err(message != nullptr ? std::string(message) : "unable to load " + name);
    }
    return DynamicLibrary(handle);
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) dlclose(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* DynamicLibrary::symbol(const std::string& name) const {
    if (handle_ == nullptr) return nullptr;
    return dlsym(handle_, name.c_str());
}

}  // namespace qv::platform
