#include "app/workspace/workspace_errors.h"

namespace qv::app {
namespace {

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
static_assert(base::in_kind_order(kEntries));

}  // namespace

std::span<const base::ErrorEntry<WorkspaceErrorKind>> error_entries(WorkspaceErrorKind) { return kEntries; }

}  // namespace qv::app
