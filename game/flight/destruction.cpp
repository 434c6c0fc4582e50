// Owns the destruction effects: burning with its wreck pieces and burning
// debris, shattering, removal, and the dispatch of a catalogue record's
// effect with its score.
#include "game/flight/destruction.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "devices/sound.h"
#include "engine/core/message.h"
#include "engine/core/obi.h"
#include "engine/media/trail.h"
#include "engine/scene/scene.h"
#include "game/flight/effects.h"
#include "game/flight/object_state.h"
#include "game/flight/projectiles.h"
#include "game/shell/game_state.h"
#include "game/worlds/catalogue.h"
#include "game/worlds/ground.h"
#include "game/worlds/instance_removal.h"
#include "game/worlds/world_table.h"

namespace {

constexpr int kPassThrough = 1;
constexpr float kBurnBlastSize = 4000.0f;
constexpr int kFramesAfterLanding = 200;
constexpr float kSinkingPieceScale = 0.1f, kDebrisScale = 0.6f;
constexpr float kWreckSpeed = 25.0f, kWreckGravity = 5.0f, kDebrisGravity = 6.0f;
// Each spread step lights two fires, so kShatterFires must stay 2 x kShatterSpread for
// shatter_fires to stay inside the fires array.
constexpr int kShatterFires = 20, kShatterSpread = 10;

enum WreckMode { kJitterAndSink = 0, kAlongNose = 1, kThrown = 2 };

// Sim data of one burn piece, stepped by wreck_step: speed is used only in kAlongNose mode,
// velocity only in kThrown mode, and fire refers to the fire sprite that follows the piece.
struct WreckPiece {
    double tag;                // kEffectStateTag
    float speed;
    float velocity[3];
    int done;
    int mode;                  // WreckMode
    InstanceRef fire;
    int framesLeft;            // once done
};

// Sim data for debris_step: velocity is in world units per frame and loses kDebrisGravity on y
// each frame, and a tenth of spin is added to the x rotation each frame.
struct Debris {
    double tag;                // kEffectStateTag
    float velocity[3];
    float spin;
    InstanceRef trail;
};

// counter counts the frames or spread steps of the current phase and restarts at 0 on each phase
// change; step is the offset between successive pairs of fires.
struct ShatterState {
    double tag;                // kEffectStateTag
    float hitPoint[3];
    int phase;                 // 0 fires spread, 1 waiting, 2 the blast, 3 done
    int counter;
    int axis;                  // 0 x, 1 y, 2 z
    float step[3];
    InstanceRef fires[kShatterFires];
};

// n must be positive; the result runs from 0 to n - 1.
int rnd(int n) { return rand() % n; }

// rand() % span, where a box side too thin for a span gives 0.
float random_within(float span)
{
    // Example: a span of 0.7 truncates to 0 and gives 0, and a negative span also gives 0.
    int n = (int)span;
    return n > 0 ? (float)(rand() % n) : 0.0f;
}

float world_floor() { return CurrentWorldRow().bounds[1]; }

bool at_or_below_ground(const float p[3])
{
    // GroundHeight writes into the copy, so p stays as given.
    float g[3] = {p[0], p[1], p[2]};
    GroundHeight(g);
    return p[1] <= g[1];
}

// A point of the box, as the burn throws its pieces from it.
void point_in_box(const float box[6], float p[3])
{
    p[0] = box[0] + random_within(box[1] - box[0]);
    // y is placed 130 below the sampled height.
    p[1] = box[2] + random_within(box[3] - box[2]) - 130.0f;
    p[2] = box[4] + random_within(box[5] - box[4]);
}

GV_Obi *burn_instance(const float position[3], const float rotation[3], float scale)
{
    GV_Obi *obi = nullptr;
    if (GV_obi_create_by_name("BURN", &obi) != 0) return nullptr;
    GV_obi_set_isect_mask(obi, kPassThrough);
    GV_obi_set_position(obi, position);
    GV_obi_set_rotation(obi, rotation);
    if (scale != 1.0f) {
        const float s[3] = {scale, scale, scale};
        GV_obi_set_scaling(obi, s);
    }
    return obi;
}

void land(GV_Obi *piece, WreckPiece *w, const float p[3])
{
    w->done = 1;
    w->framesLeft = kFramesAfterLanding;
    // Sinking pieces land without a bigger fire or smoke; the other modes enlarge their fire and,
    // half the time, puff smoke of strength 3 to 6.
    if (w->mode == kJitterAndSink) return;
    if (GV_Obi *fire = Live(w->fire)) {
        static const float big[3] = {200.0f, 400.0f, 200.0f};
        GV_obi_set_scaling(fire, big);
    }
    if (rnd(2) == 0) SmokePuff(p[0], p[1], p[2], (float)(rnd(4) + 3));
}

int wreck_step(GV_Obi *piece, void *data)
{
    WreckPiece *w = (WreckPiece *)data;
    // A landed piece no longer moves and removes itself when framesLeft runs out, 200 frames after
    // landing.
    if (w->done) {
        if (--w->framesLeft <= 0) RemoveInstance(piece);
        return 0;
    }
    float p[3], r[3];
    GV_obi_inq_position(piece, p);
    GV_obi_inq_rotation(piece, r);
    switch (w->mode) {
    case kJitterAndSink:
        // x and z jitter by -20..19, while y drops by 11..20 every frame, so this mode always
        // sinks.
        p[0] += (float)(rnd(40) - 20);
        p[1] += (float)(rnd(10) - 20);
        p[2] += (float)(rnd(40) - 20);
        break;
    case kAlongNose: {
        // The nose pitches down 0.01 rad per frame and the piece moves speed 25 along it. At pitch
        // 0 it moves 25 horizontally along heading r[1]; at pitch -0.01 it also drops about 0.25.
        r[0] -= 0.01f;
        float h = std::cos(r[0]) * w->speed;
        p[1] += std::sin(r[0]) * w->speed;
        p[0] += std::sin(-r[1]) * h;
        p[2] -= std::cos(-r[1]) * h;
        break;
    }
    default:
        for (int k = 0; k < 3; k++) p[k] += w->velocity[k];
        w->velocity[1] -= kWreckGravity;
        break;
    }
    GV_obi_set_position(piece, p);
    GV_obi_set_rotation(piece, r);
    if (GV_Obi *fire = Live(w->fire)) GV_obi_set_position(fire, p);
    // Either test lands the piece: it is below the world row's bounds[1], or it is at or below the
    // ground height under p.
    if (p[1] < world_floor() || at_or_below_ground(p)) land(piece, w, p);
    return 0;
}

void start_wreck_piece(GV_Obi *piece, const float position[3], const float rotation[3], int mode)
{
    // burn_instance can return null, and nothing is started then.
    if (!piece) return;
    WreckPiece *w = (WreckPiece *)NewStateBlock(sizeof(WreckPiece), kEffectStateTag);
    w->speed = kWreckSpeed;
    w->mode = mode;
    w->framesLeft = kFramesAfterLanding;
    // Only thrown pieces get a velocity, each component -20..19.
    if (mode == kThrown)
        for (float &v : w->velocity) v = (float)(rnd(40) - 20);
    // The fire is 30..129 in size and loops 5..34 times.
    float size = (float)(rnd(100) + 30);
    int loops = rnd(30) + 5;
    w->fire = RefTo(Fire(position, size, loops));
    GV_obi_set_position(piece, position);
    GV_obi_set_rotation(piece, rotation);
    GV_obi_set_sim_routine(piece, wreck_step);
    GV_obi_set_sim_data(piece, sizeof *w, w);
    GV_scn_add_object(game.view.scene, piece);
}

int debris_step(GV_Obi *piece, void *data)
{
    Debris *d = (Debris *)data;
    float p[3], r[3];
    GV_obi_inq_position(piece, p);
    GV_obi_inq_rotation(piece, r);
    for (int k = 0; k < 3; k++) p[k] += d->velocity[k];
    d->velocity[1] -= kDebrisGravity;
    r[0] += d->spin * 0.1f;
    GV_obi_set_position(piece, p);
    GV_obi_set_rotation(piece, r);
    // Debris tests only the world row floor, not the ground height; its trail is freed before the
    // piece is removed.
    if (p[1] < world_floor()) {
        if (GV_Obi *trail = Live(d->trail)) GVU_trail_free(trail);
        RemoveInstance(piece);
    }
    return 0;
}

void throw_debris(const float box[6], int count)
{
    for (int i = 0; i < count; i++) {
        float p[3];
        point_in_box(box, p);
        // Angles run from 0 to 6.27 rad, just under a full turn.
        const float rotation[3] = {(float)rnd(628) / 100.0f, (float)rnd(628) / 100.0f, 0.0f};
        GV_Obi *piece = burn_instance(p, rotation, kDebrisScale);
        // One failed instance ends the whole throw, so fewer than count pieces may fly.
        if (!piece) return;
        Debris *d = (Debris *)NewStateBlock(sizeof(Debris), kEffectStateTag);
        d->spin = (float)rnd(628) / 100.0f;
        // x and z speeds are -79..80 and y is -39..120, so most debris rises first.
        d->velocity[0] = (float)(80 - rnd(160));
        d->velocity[1] = (float)(120 - rnd(160));
        d->velocity[2] = (float)(80 - rnd(160));
        GV_scn_add_object(game.view.scene, piece);
        d->trail = RefTo(BurningTrail(piece));
        GV_obi_set_sim_routine(piece, debris_step);
        GV_obi_set_sim_data(piece, sizeof *d, d);
    }
}

// The axis along which a shattered part's fires spread: the first of x and
// y on which the triangle reaches more than 100, else z (no spread).
int shatter_axis(const float c[3][3])
{
    // Example: with corner x values 0, 150 and 20, |0 - 150| > 100 gives axis 0; a triangle that
    // stays within 100 on both x and y gives 2.
    for (int a = 0; a < 2; a++)
        if (std::fabs(c[0][a] - c[1][a]) > 100.0f || std::fabs(c[0][a] - c[2][a]) > 100.0f) return a;
    return 2;
}

void shatter_fires(ShatterState *s)
{
    // Call i fills slots 2i and 2i+1, with one fire on each side of the hit point at plus or minus
    // i steps, raised 40..59 and shifted 0..99 in x.
    int i = s->counter;
    float a[3] = {s->hitPoint[0] + i * s->step[0] + (float)rnd(100), s->hitPoint[1] + i * s->step[1] + (float)(rnd(20) + 40),
                  s->hitPoint[2] + i * s->step[2] + (float)rnd(2)};
    float b[3] = {s->hitPoint[0] - i * s->step[0] + (float)rnd(100), s->hitPoint[1] - i * s->step[1] + (float)(rnd(20) + 40),
                  s->hitPoint[2] - i * s->step[2] + (float)rnd(2)};
    s->fires[2 * i] = RefTo(Fire(a, (float)(rnd(200) + 50), 100));
    s->fires[2 * i + 1] = RefTo(Fire(b, (float)(rnd(200) + 50), 100));
}

// The shattered part's fires sink where they burn, each as a hidden piece
// with a fire of its own.
void sink_fires(ShatterState *s)
{
    static const float none[3] = {0, 0, 0};
    for (InstanceRef &ref : s->fires) {
        GV_Obi *fire = Live(ref);
        // Fires that are already gone are skipped.
        if (!fire) continue;
        float p[3];
        GV_obi_inq_position(fire, p);
        // Each fire is freed and replaced 120 lower by an invisible piece, which sinks in
        // kJitterAndSink mode and gets a new fire from start_wreck_piece.
        p[1] -= 120.0f;
        GV_obi_free(fire);
        GV_Obi *piece = burn_instance(p, none, 1.0f);
        if (!piece) continue;
        GV_obi_set_visible(piece, 0);
        start_wreck_piece(piece, p, none, kJitterAndSink);
    }
}

int shatter_step(GV_Obi *object, void *data)
{
    ShatterState *s = (ShatterState *)data;
    // The timeline runs 10 frames of spreading fires, then 30 frames of waiting ending in the
    // blast, then 7 frames before the object is hidden and removed, 47 frames in all; phase 3 does
    // nothing.
    switch (s->phase) {
    case 0:
        shatter_fires(s);
        if (++s->counter >= kShatterSpread) s->phase = 1, s->counter = 0;
        break;
    case 1:
        if (++s->counter >= 30) {
            Explosion(s->hitPoint, kBurnBlastSize, kSoundBurn);
            s->phase = 2, s->counter = 0;
        }
        break;
    case 2:
        if (++s->counter >= 7) {
            GV_obi_set_visible(object, 0);
            sink_fires(s);
            s->phase = 3;
            RemoveInstance(object);
        }
        break;
    default: break;
    }
    return 0;
}

} // namespace

void Burn(GV_Obi *object, int pieces, int blast)
{
    float position[3];
    // If the position query fails, the object is left untouched.
    if (GV_obi_inq_position(object, position) != 0) return;
    GV_obi_detach(object);
    float box[6] = {}, p[3];
    int status = 1;
    GV_obi_inq_world_bounding_box(object, box, &status);
    // Without a world bounding box, the box collapses to the object's position, so every piece
    // starts 130 below that point with no spread.
    if (status != 0) {
        GVI_obi_world_placement(object, position, p);
        for (int k = 0; k < 3; k++) box[2 * k] = box[2 * k + 1] = position[k];
    }
    PlayAt(kSoundBurn, position);
    // box and position were taken before this call, and nothing after it uses object.
    RemoveInstance(object);

    // With pieces 0, the sinking piece and the explosion sit at the box centre; otherwise each
    // thrown piece overwrites at, and they sit at the last thrown piece's point.
    float at[3] = {(box[0] + box[1]) * 0.5f, (box[2] + box[3]) * 0.5f, (box[4] + box[5]) * 0.5f};
    float rotation[3] = {0, 0, 0};
    for (int i = 0; i < pieces; i++) {
        point_in_box(box, at);
        rotation[0] = (float)rnd(600) / 100.0f;
        rotation[1] = (float)rnd(600) / 100.0f;
        start_wreck_piece(burn_instance(at, rotation, 1.0f), at, rotation, kThrown);
    }
    start_wreck_piece(burn_instance(at, rotation, kSinkingPieceScale), at, rotation, kJitterAndSink);
    if (blast == 0) return;
    // Example: complexity 2 and blast 3 give n = 9 and 4 debris pieces after integer halving;
    // blast 1 at complexity 0 gives none.
    int n = (game.options.complexity + 1) * blast;
    Explosion(at, kBurnBlastSize, kSoundBurn);
    throw_debris(box, n / 2);
}

void Shatter(GV_Obi *object, const float hitPoint[3], const float corners[3][3])
{
    ShatterState *s = (ShatterState *)NewStateBlock(sizeof(ShatterState), kEffectStateTag);
    memcpy(s->hitPoint, hitPoint, sizeof s->hitPoint);
    s->axis = shatter_axis(corners);
    if (s->axis < 2) {
        int a = s->axis;
        // The far corner is corner 1 when it lies at least 101 away from corner 0 on the axis,
        // else corner 2. The step is a twentieth of that edge on the axis and on z, so the ten
        // pairs of fires reach 9/20 of the edge each way; for example, an edge of 200 gives steps
        // of 10 and fires out to plus or minus 90.
        const float *far = (int)std::fabs(corners[0][a] - corners[1][a]) >= 101 ? corners[1] : corners[2];
        float e[3] = {corners[0][0] - far[0], corners[0][1] - far[1], corners[0][2] - far[2]};
        s->step[a] = e[a] / 20.0f;
        s->step[2] = e[2] / 20.0f;
    }
    GV_obi_detach(object);
    FreeHandedInBlocks(object);
    // From here the object's own sim routine runs the shatter until shatter_step removes the
    // object.
    GV_obi_set_sim_routine(object, shatter_step);
    GV_obi_set_sim_data(object, sizeof *s, s);
}

void RemoveObject(GV_Obi *object)
{
    GV_obi_detach(object);
    RemoveInstance(object);
}

int DispatchHitEffect(const CatalogueRecord *record, GV_Obi *object, const float hitPoint[3],
                      const float corners[3][3], GV_Obi *shooter)
{
    if (!record || !object) return 0;
    // Only the effect bits of flags choose the case; any other value returns 0, with no score and
    // no message.
    switch (record->flags & kCatalogueEffect) {
    case kCatalogueShatter: Shatter(object, hitPoint, corners); break;
    case kCatalogueRemove: RemoveObject(object); break;
    case kCatalogueBurn: Burn(object, (int)record->burnPieces, (int)record->blast); break;
    default: return 0;
    }
    // A null shooter never scores, and the message is logged whether or not the craft scored.
    bool byCraft = shooter && shooter == game.observer.instance;
    if (byCraft) game.run.score += (int)record->points;
    G_msg(stdout, G_MSG_SEV_DETAIL, G_MSG_FLAG_NONE, "%s destroyed %s, score %d\n", record->name,
          byCraft ? "by the craft" : "not by the craft", game.run.score);
    return 1;
}
