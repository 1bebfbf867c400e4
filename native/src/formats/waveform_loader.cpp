#include "formats/waveform_loader.h"

#include "formats/waveform_formats.h"

namespace qv::formats {

Result<model::LoadedWaveform, LoadError> load_recording_file(const std::filesystem::path& path,
                                                             const std::optional<model::JtagDevice>& current_device,
                                                             LoadProgress& progress, const RecordingLoadLimits& limits) {
    const WaveformFormat* named = waveform_format_for_path(path);
    const WaveformFormat& format =
        named && named->read ? *named : waveform_format(WaveformFormatId::NativeRecording);
    auto loaded = format.read(path, current_device, progress, limits);
    // A recording saved under a CSV name still loads; a file that is not one is most likely
    // what the name says, which this program only writes: say so rather than blame its JSON.
    if (!loaded && named && !named->read && loaded.error().kind == LoadErrorKind::InvalidRecordingJson)
        return err(LoadError{LoadErrorKind::FormatNotLoadable, std::string(named->display_name), loaded.error().cause});
    return loaded;
}

}  // namespace qv::formats
