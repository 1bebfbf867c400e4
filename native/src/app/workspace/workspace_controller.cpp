#include "app/workspace/workspace_controller.h"

namespace qv::app {

WorkspaceController::WorkspaceController(SharedServices& services, WorkspaceRoads& roads, PinsController& pins,
                                         TerminalController& terminal, PackagesController& packages)
    : services_(services), roads_(roads), pins_(pins), terminal_(terminal), packages_(packages) {}

}  // namespace qv::app
