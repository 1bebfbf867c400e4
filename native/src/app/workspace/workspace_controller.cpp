/*
 * Binds the controller to its neighbours; only references are stored, so all six arguments must
 * outlive it.
 */
#include "app/workspace/workspace_controller.h"

namespace qv::app {

WorkspaceController::WorkspaceController(SharedServices& services, WorkspaceRoads& roads, ModelController& model, PinsController& pins,
                                         TerminalController& terminal, PackagesController& packages)
    : services_(services), roads_(roads), model_(model), pins_(pins), terminal_(terminal), packages_(packages) {}

}  // namespace qv::app
