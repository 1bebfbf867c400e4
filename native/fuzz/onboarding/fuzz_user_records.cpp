// Feeds arbitrary bytes to every per-user record read at start-up (tour, agreement, installed
// package, agent connection) through the files they are read from: each gives its record or
// treats it as damaged, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "agent/connection_file.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "onboarding/tour_record.h"

namespace {

// A per-user folder of this run's own, removed when the run ends.
struct RecordFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qv-fuzz-user-records-" + std::to_string(::getpid()));
    RecordFolder() { std::filesystem::create_directories(package()); }
    ~RecordFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path package() const {
        return path / "extensions" / std::string(qv::onboarding::WAVEFORM_CONVERTER_PACKAGE.id);
    }
};

void write(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const RecordFolder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    write(folder.path / qv::onboarding::TOUR_FILE_NAME, bytes);
    write(folder.path / qv::onboarding::ACCEPTANCE_FILE_NAME, bytes);
    write(folder.package() / "installed.json", bytes);
    write(folder.path / std::string(qv::agent::CONNECTION_FILE_NAME), bytes);
    (void)qv::onboarding::read_tour_at_startup(folder.path);
    (void)qv::onboarding::read_acceptance_at_startup(folder.path);
    (void)qv::onboarding::read_installed_extension(folder.path / "extensions",
                                                   qv::onboarding::WAVEFORM_CONVERTER_PACKAGE.id,
                                                   qv::onboarding::WAVEFORM_CONVERTER_PACKAGE.expected_version);
    (void)qv::agent::load_or_create_mcp_connection(folder.path);
    return 0;
}
