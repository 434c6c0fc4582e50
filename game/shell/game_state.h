// The facts every part of the game reads: the game clock, the options of the
// command line, the handles of the view, the control record, the player's
// craft (the observer) and the state of the current run. One record, `game`,
// holds them; each module keeps the rest of its state to itself.
#pragma once
#include <cstdint>

struct GV_Fbf;
struct GV_Scn;
struct GV_Fog;
struct GV_Chn;
struct GV_Cam;
struct GV_Lsr;
struct GV_Fnt;
struct GV_Obi;

// World indices (the `world` option and the rows of the world table).
enum World { kCanyon = 0, kTunnel = 1, kPrairie = 2, kWater = 3, kChicago = 4, kWorldCount = 5 };

// Control devices (the `inputDevice` option).
enum InputDevice {
    kInputKeyboardReduced = -1,  // side screens: keyboard at reduced strength
    kInputJoystick = 4,          // system joystick 0, with a throttle axis
    kInputBoard = 5,             // the arcade I/O board
    kInputSpaceball = 7,         // six-axis device, system joystick 1
    kInputKeyboard = 8,          // keyboard at full strength (the default)
};

// Screen roles of the three-screen cabinet.
enum ScreenRole { kScreenSingle = 0, kScreenCentre = 1, kScreenLeft = 2, kScreenRight = 3 };

// Settings from the command line. The parser writes them; start-up changes
// `inputDevice` for a screen role, a world start changes `world` and the
// playback start-up sets `godMode`.
struct GameOptions {
    int world = kPrairie;
    int complexity = 1;           // 1..5
    int playNow = 0;              // "-play"
    int soundOn = 0;              // wave sound effects allowed
    int cdOn = 0;                 // music allowed
    int buoysOn = 0;              // path dots drawn
    float viewAngle = 30.0f;      // horizontal view angle, degrees
    int screenRole = kScreenSingle;
    int billboard = 0;            // 0 none, 1 animal, 2 and 3 sponsor ads, 4 the "3dfx" ad
    int billboardFrames = 0;      // frames of the "3dfx" ad
    int motionBase = 0;
    int inputDevice = kInputKeyboard;
    int spaceballFlip = 0;
    int godMode = 0;              // the craft takes no damage
    int sissyMode = 0;            // no targets, no in-game overlay
    int screenSize = 0;           // 0 full, 1 cinemascope, 2 quarter, 3 sixteenth
    int vcrMode = 0;              // track playback and editing
    int motionPort = 0x3F8;       // motion base port: 0x3F8, 0x2F8 or 0x3E8
};

// Engine objects made at start-up and used everywhere.
struct ViewHandles {
    GV_Fbf *frameBuffer = nullptr;
    GV_Scn *scene = nullptr;
    GV_Fog *fog = nullptr;        // "HAZE"
    GV_Chn *channel = nullptr;
    GV_Cam *camera = nullptr;     // "VIEWER"; node 0 follows the observer, node 1 is the look offset
    GV_Lsr *light = nullptr;      // "SUN"
    GV_Fnt *fonts[4] = {};        // screen fonts 0 to 3
};

// Bits of ControlState::buttons.
enum ControlButton : uint32_t {
    kButtonGun = 0x1,
    kButtonMissile = 0x2,
    kButtonZoomIn = 0x4,
    kButtonZoomOut = 0x8,         // also faster translation on the spaceball
    kButtonSlower = 0x10,         // slower translation
    kButtonCalibrate = 0x20,      // zero calibration
    kButtonStart = 0x400,         // the board's start button
};

// The controls as read once a frame from the current device.
struct ControlState {
    int32_t transX = 0;           // sideways
    int32_t transY = 0;           // vertical
    int32_t transZ = 0;           // along the craft's forward axis (throttle)
    int32_t rotX = 0;             // pitch input
    int32_t rotY = 0;             // turn input
    int32_t rotZ = 0;             // roll input
    uint32_t buttons = 0;         // ControlButton bits
    int32_t hat = 0;              // 0..7, eighths of a turn clockwise from ahead; 0 also when centred
};

// Effects running on the craft (Observer::effectState).
enum CraftEffect { kEffectNone = 0, kEffectShake = 1, kEffectDeath = 3 };

inline constexpr int kMaxEnergy = 2500;
inline constexpr float kNoTargetHeading = 1000000.0f;
inline constexpr float kNoSpeedCap = -1.0f;

// The player's craft. Angles in radians (x pitch, y heading, z roll),
// distances in world units with y up, velocities per frame at 30 frames per
// second, times in seconds of the game clock.
struct Observer {
    float position[3] = {};
    float angles[3] = {};
    float velocity[3] = {};
    float angularVelocity[3] = {};  // pitch rate, heading rate, roll value of the joystick model
    float fallSpeed = 0.0f;         // extra vertical speed while not 0
    GV_Obi *instance = nullptr;     // the craft's scene instance "VEHICLEA"
    int32_t energy = kMaxEnergy;    // 0..2500
    int32_t effectState = kEffectNone;
    int32_t effectPhase = 0;        // death sequence: 1 (first 1.2 s), then 3
    float driftDir[3] = {};         // where the death sequence throws the craft
    int32_t effectWord = 0;
    float effectStart = 0.0f;
    float effectDuration = 0.0f;
    float effectAmplitude = 0.0f;   // shake amplitude, or the death's drift speed
    float shakePeriod = 0.0f;       // seconds per half-swing of the shake
    int32_t controlsEnabled = 1;
    float targetHeading = kNoTargetHeading;  // auto-turn target
    int32_t turnDirection = 1;      // +1 or -1: the sense of the auto-turn
    float deathTime = 0.0f;
};

// Values of RunState::playState.
enum PlayState { kPlayOver = 0, kPlayRunning = 1, kPlayTimeUp = -1 };

// The state of the current run that the flight, mission, world and overlay
// code share.
struct RunState {
    int32_t score = 0;
    int32_t hostile = 0;          // set when the player fires; threats hold fire until then
    int32_t playState = kPlayRunning;
    float speedCap = kNoSpeedCap; // sum of the absolute velocities allowed, or none
    int32_t restartRequested = 0; // a restart key was pressed
    int32_t portalReached = 0;    // one-shot: the portal was entered
    int32_t missileFired = 0;     // a missile left in this frame
    // The mission clock.
    float missionStart = 0.0f;    // `now` when the clock started (3 s ahead while armed)
    float remainingTime = 0.0f;   // on the clock; the game ends when it is exactly 0
    float timeBonus = 0.0f;       // seconds added (buoys) or taken (crashes) since the start
    uint32_t timeNotice = 0;      // pending "+N"/"-N": bits 0-14 N, bit 15 minus, bits 16-31 tenths shown (0: 2 s)
    int32_t buoysLeft = 0;        // power buoys still to take
    int32_t pathSegment = 0;      // the path dots show samples 20 (n - 1) on of the first camera track (n 0 counts as 1)
    // Desk switches.
    int32_t hudOn = 0;            // in-game overlay and compass shown
    int32_t statisticsOn = 0;
    int32_t helpOn = 0;
    int32_t freezeFlight = 0;     // the craft stands still
    int32_t freezeThreats = 0;    // projectiles and threats stand still
};

// The cabinet's money and game length: the arcade I/O board counts the coins
// and reads the price and the game time from its calibration file.
struct Cabinet {
    int32_t coins = 0;            // coins inserted and not yet spent (below 0 in free play)
    int32_t coinPrice = 4;        // coins per game
    int32_t gameTime = 90;        // seconds on the clock of a game
};

// Sound effects by their index in the sound table.
enum SoundEffect {
    kSoundTankEngine = 0,
    kSoundHelicopter = 1,
    kSoundBarn = 2,
    kSoundTrain = 3,
    kSoundBurn = 4,
    kSoundMissile = 5,
    kSoundGun = 6,
    kSoundPlane = 7,
    kSoundBillboardIntel = 8,
    kSoundBillboardMmx = 9,
    kSoundBuoy = 10,
    kSoundBirds = 11,
    kSoundWater = 12,
    kSoundCrow = 13,
    kSoundRooster = 14,
    kSoundCountdownFlash = 15,
    kSoundThunder = 16,
    kSoundBurst = 17,
    kSoundScrape = 18,
    kSoundTankGun = 19,
    kSoundDeath = 20,
    kSoundBriefing = 21,
    kSoundGameEnd = 23,
};

struct GameState {
    float now = 0.0f;             // game clock: the engine clock read once a frame
    float prevNow = 0.0f;         // `now` of the previous frame
    GameOptions options;
    ViewHandles view;
    ControlState controls;
    Observer observer;
    RunState run;
    Cabinet cabinet;
};

extern GameState game;
