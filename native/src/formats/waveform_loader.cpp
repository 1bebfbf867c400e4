#include "formats/waveform_loader.h"

#include "formats/waveform_formats.h"

namespace qv::formats {

Result<model::LoadedWaveform, LoadError> load_recording_file(const std::filesystem::path& path,
                                                             const std::optional<model::JtagDevice>& current_device,
                                                             LoadProgress& progress, const RecordingLoadLimits& limits) {
    const WaveformFormat* named = waveform_format_for_path(path);
    const WaveformFormat& format =
        named && named->read ? *named : waveform_format(WaveformFormatId::NativeRecording);
    return format.read(path, current_device, progress, limits);
}

}  // namespace qv::formats
