#pragma once
// Zero-filling of buffers that held captured data, access codes or conversation text.
// To zero-fill is to overwrite the used part, set the length to 0 and then overwrite the
// whole capacity. explicit_bzero keeps the compiler from dropping the stores.

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace qv::platform {

void zero_bytes(void* data, std::size_t size);

inline void zero_fill(std::string& text) {
    zero_bytes(text.data(), text.size());
    text.clear();
    zero_bytes(text.data(), text.capacity());
}

template <typename T>
    requires std::is_trivially_copyable_v<T>
void zero_fill(std::vector<T>& values) {
    zero_bytes(values.data(), values.size() * sizeof(T));
    values.clear();
    zero_bytes(values.data(), values.capacity() * sizeof(T));
}

}  // namespace qv::platform