// Owns the order of start-up and shutdown.
#include "game/shell/game_init.h"

#include <cstdio>

#include "devices/motion_base.h"
#include "devices/music.h"
#include "devices/net_sync.h"
#include "devices/sound.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"
#include "game/choreography/camera_tracks.h"
#include "game/choreography/vcr_mode.h"
#include "game/flight/arcade_board.h"
#include "game/flight/craft.h"
#include "game/shell/arcade_cycle.h"
#include "game/shell/fatal_error.h"
#include "game/shell/frame_time_window.h"
#include "game/shell/game_state.h"
#include "game/shell/hall_of_fame.h"
#include "game/shell/mission.h"
#include "game/shell/node_registry.h"
#include "game/shell/overlay.h"
#include "game/shell/picture.h"
#include "game/shell/screen_fonts.h"
#include "game/worlds/catalogue.h"
#include "game/worlds/common_junk.h"
#include "game/worlds/world_table.h"

namespace {

constexpr float kDegreesToRadians = 6.28318f / 360.0f;
// About 40 degrees in radians: the left screen turns by +yaw, the right one by -yaw.
constexpr float kSideScreenYaw = 0.6981311f;

// Viewports by screen size: left, right, bottom, top.
constexpr float kViewports[4][4] = {
    {-1.0f, 1.0f, -1.0f, 1.0f},        // full screen
    {-1.0f, 1.0f, -0.8f, 0.8f},        // cinemascope
    {-0.5f, 0.5f, -0.5f, 0.5f},        // a quarter
    {-0.25f, 0.25f, -0.25f, 0.25f},    // a sixteenth
};

// Creates the handles only; connect_view links them once the channel, camera and light exist.
void make_fog_and_scene(ViewHandles &v)
{
    GV_fbf_create(&v.frameBuffer);
    GV_scn_create(&v.scene);
    GV_fog_create(&v.fog);
    GV_fog_set_type(v.fog, 2);  // exponential squared
    GV_fog_set_name(v.fog, "HAZE");
    GV_sys_set_state(GV_STATE_FOG, 1);
}

void make_channel(ViewHandles &v)
{
    GV_chn_create(&v.channel);
    GV_chn_set_name(v.channel, "volo");
    GV_chn_set_erase_state(v.channel, 1);
    GV_chn_set_near(v.channel, 0.1f);
    // Near 0.1 and far 800000 set the range drawn.
    GV_chn_set_far(v.channel, 800000.0f);
    int size = game.options.screenSize;
    // An out-of-range screenSize falls back to the full-screen viewport.
    GV_chn_set_viewport(v.channel, kViewports[size >= 0 && size < 4 ? size : 0]);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GV_chn_set_erase_color(v.channel, black);
}

// The camera's first node follows the observer; the second turns the view
// for the hat look.
void make_camera(ViewHandles &v)
{
    GV_cam_create(&v.camera);
    GV_cam_set_name(v.camera, "VIEWER");
    GV_cam_set_position(v.camera, 0, game.observer.position);
    GV_cam_set_rotation(v.camera, 0, game.observer.angles);
    GV_cam_add_transform(v.camera);
}

void make_sun(ViewHandles &v)
{
    GV_lsr_create(&v.light);
    GV_lsr_set_name(v.light, "SUN");
    const float direction[3] = {-1.0f, 0.37052f, 0.0f};
    const float colour[4] = {0.85f, 0.6f, 0.345f, 0.0f};
    const float ambient[4] = {0.172f, 0.176f, 0.1935f, 0.0f};
    GV_lsr_set_direction(v.light, direction);
    GV_lsr_set_color(v.light, colour);
    GV_lsr_set_ambient(v.light, ambient);
}

// Must run after the four make_ steps because it links their handles; it opens the window, and
// GameInit shows the starter picture only after it.
void connect_view(ViewHandles &v)
{
    GV_scn_add_light(v.scene, v.light);
    GV_scn_set_fog(v.scene, v.fog);
    GV_chn_set_camera(v.channel, v.camera);
    GV_chn_set_scene(v.channel, v.scene);
    GV_fbf_apply(v.frameBuffer, v.channel);  // opens the window
    GV_chn_set_final_routine(v.channel, ChannelFinalRoutine, nullptr);
}

// Sound effects and music, each when its option allows it; a device that
// cannot be opened leaves the game without it.
void start_sound_and_music()
{
    GameOptions &o = game.options;
    // A device that fails to open clears its option, so later code sees it off; CdPlay is still
    // called either way.
    if (o.soundOn && SoundInit() != 0) o.soundOn = 0;
    if (o.cdOn && CdInit() != 0) o.cdOn = 0;
    CdPlay(1);
}

// Prints the reason and returns -1, so each failing step in GameInit ends it in one line.
int refuse(const char *why)
{
    printf("volo: cannot start: %s\n", why);
    return -1;
}

} // namespace

// Needs game.view.channel, so it runs after connect_view; any role but single forces the reduced
// keyboard and starts the network sync, and a role that is neither left nor right gets a zero yaw
// offset.
void ApplyScreenRole()
{
    int role = game.options.screenRole;
    if (role == kScreenSingle) return;
    game.options.inputDevice = kInputKeyboardReduced;
    NetStart();  // on failure it says why, and the screen runs alone
    float yaw = role == kScreenLeft ? kSideScreenYaw : role == kScreenRight ? -kSideScreenYaw : 0.0f;
    const float offset[3] = {0.0f, yaw, 0.0f};
    GV_chn_set_view_offset(game.view.channel, offset);
}

// Only the last three steps report failure; what was built before a failure is not undone here,
// and GameInitRoutine turns -1 into ExitProgram(1).
int GameInit()
{
    start_sound_and_music();
    ViewHandles &v = game.view;
    make_fog_and_scene(v);
    make_channel(v);
    make_camera(v);
    make_sun(v);
    connect_view(v);
    ShowPicture("..\\junk\\starter.bin", 1);
    LoadCommonJunk();
    CraftSetup();
    MakeCountdownObject();
    CreateHud3D();
    FillWorldTable();
    CameraTracksLoadAll();
    CreateOverlayObjects();
    CreateScreenFonts();
    if (game.options.motionBase) MotionBaseStart(game.options.motionPort);  // without it the game goes on
    if (game.options.inputDevice == kInputBoard) GciStart();
    ApplyScreenRole();
    // The option is in degrees, e.g. 60 becomes about 1.047 radians.
    GV_cam_set_field_of_view(v.camera, game.options.viewAngle * kDegreesToRadians);
    if (CatalogueBuild() != 0) return refuse("the object catalogue could not be built");
    if (StartArcadeCycle() != 0) return refuse("the arcade cycle could not be built");
    if (FrameTimeWindowCreate() != 0) return refuse("the frame time window could not be made");
    return 0;
}

void GameInitRoutine()
{
    if (GameInit() != 0) ExitProgram(1);
}

// NetStop and MotionBaseStop mirror the conditions under which they were started, while GciStop,
// CdStop and SoundRelease run whatever the options say; the hall of fame is saved after the nodes
// are reset.
int GameShutdown()
{
    printf("SHUTDOWN-----------------------------------------------------\n");
    if (game.options.screenRole != kScreenSingle) NetStop();
    if (game.options.motionBase) MotionBaseStop();
    GciStop();
    CdStop();
    SoundRelease();
    CatalogueFree();
    if (game.options.vcrMode) VcrShutdown();
    ResetNodes();
    FrameTimeWindowFree();
    SaveHallOfFame();
    // -1 means no world was ever entered, as in enter_selected_world.
    if (EnteredWorld() != -1) UnloadWorld(EnteredWorld());
    FreeCommonJunk();
    FreeScreenFonts();
    fflush(stdout);
    return 0;
}

// The result, always 0, is dropped for the engine's routine signature.
void GameShutdownRoutine() { GameShutdown(); }
