// Owns the placing of the camera at the observer.
#include "game/shell/viewer.h"

#include "engine/scene/camera.h"
#include "game/shell/game_state.h"

void SetViewerFromObserver()
{
    if (game.view.camera)
        GV_cam_set_position_rotation(game.view.camera, 0, game.observer.position, game.observer.angles);
}
