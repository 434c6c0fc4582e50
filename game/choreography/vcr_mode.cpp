// Owns the start-up, shutdown and frame of the track editor's mode.
#include "game/choreography/vcr_mode.h"

#include "game/choreography/actors.h"
#include "game/choreography/editor.h"
#include "game/choreography/editor_text.h"
#include "game/choreography/metatrack.h"
#include "game/choreography/vcr_player.h"
#include "game/shell/display_queue.h"
#include "game/shell/game_state.h"
#include "game/shell/mission.h"

int VcrStartup()
{
    MetatrackNew(game.options.world);
    VcrReset();
    EditorFontCreate();
    if (EditorSetup() != 0) return -1;
    ImportActorModels();
    game.options.godMode = 1;
    // The craft's instruments stay off: the view is the choreography's.
    SetHud(0);
    return 0;
}

void VcrShutdown()
{
    VcrReset();
    MetatrackFree();
    EditorShutdown();
    EditorFontFree();
}

void VcrTick()
{
    EditorInput(ReadEditorPointer());
    VcrFrameStep();
    QueueDraw(EditorOverlay);
}
