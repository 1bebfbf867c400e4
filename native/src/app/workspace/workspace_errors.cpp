#include "app/workspace/workspace_errors.h"

#include "base/error_table.h"

namespace qv::app {

using K = WorkspaceErrorKind;
constexpr base::ErrorEntry<K> kEntries[] = {
    {K::WriteFailed, "workspace_write_failed", "Unable to write {detail}"},
    {K::ReadFailed, "workspace_read_failed", "Unable to read {detail}"},
    {K::InvalidWorkspace, "workspace_invalid", "Invalid Quellmar workspace JSON"},
    {K::UnsupportedSchema, "workspace_unsupported_schema", "Unsupported workspace schema: {detail}"},
    {K::NoDevices, "workspace_no_devices", "Workspace contains no JTAG devices"},
    {K::InvalidPinConfig, "pin_config_invalid", "Invalid Quellmar pin config JSON"},
    {K::UnsupportedPinConfigSchema, "pin_config_unsupported_schema", "Unsupported pin config schema: {detail}"},
    {K::PinConfigEmpty, "pin_config_empty", "Pin config contains no pins"},
};
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kEntries); }

std::string failure_reason(const WorkspaceError& error) {
    // The reader's text already names the path: "<path>: <system error>", "<path> is larger
    // than 16 MiB", "<path> is not a regular file".
    if (error.kind == K::ReadFailed && !error.cause.empty()) return error.cause;
    return error.message();
}

}  // namespace qv::app
