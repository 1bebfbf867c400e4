#include "app/cpu/cpu_bsdl_file.h"

#include "base/utf8.h"
#include "cpu_models/cpu_model_builder.h"
#include "platform/regular_file.h"
#include "platform/zero_fill.h"

#include <cstdio>

namespace qv::app {

Result<std::string, CpuBsdlFileError> read_cpu_bsdl_file(const std::filesystem::path& path) {
    auto opened = platform::open_regular_file_for_reading(path);
    if (!opened.ok()) {
        const bool not_regular = opened.error().code == 0 && opened.error().message == platform::kNotRegularFileText;
        return err(not_regular ? CpuBsdlFileError::NotRegularOrTooLarge : CpuBsdlFileError::CannotOpen);
    }
    std::FILE* file = opened.value().get();
    const std::uint64_t size = platform::open_file_size(file);
    if (size > cpu_models::kMaxCpuBsdlBytes) return err(CpuBsdlFileError::NotRegularOrTooLarge);

    // One byte more than the size tells a file that grew since its size was looked at; it is
    // refused rather than read past what was checked.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0 || got > size;
    text.resize(got);
    if (failed || !base::is_valid_utf8(text)) {
        platform::zero_fill(text);
        return err(failed ? CpuBsdlFileError::ReadFailed : CpuBsdlFileError::NotUtf8);
    }
    return text;
}

}  // namespace qv::app
