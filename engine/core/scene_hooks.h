// Scene membership as the instance module sees it. Scenes live in the scene
// module, which registers these hooks; until it does, they do nothing.
//
// Contract: the scene module counts, in *GVI_obi_scene_refs(obi), how many
// scenes hold each instance (add: +1, remove: -1). The instance module only
// calls the hooks for instances whose count is non-zero, so instances that no
// scene holds cost nothing.
#pragma once

struct GV_Obi;

struct GVI_SceneHooks {
    // Takes obi out of every scene that holds it (attach, free).
    void (*remove_from_all)(GV_Obi *obi);
    // Adds obi to every scene that holds `root` (detach: obi joins the
    // scenes of its former tree's root).
    void (*add_where_held)(GV_Obi *obi, GV_Obi *root);
    // obi's priority or view slot changed: the scenes re-sort it.
    void (*keys_changed)(GV_Obi *obi);
};

// Registers the hooks (copied); null removes them.
void GVI_scene_hooks_register(const GVI_SceneHooks *hooks);

// Called by the instance module.
void GVI_scene_remove_from_all(GV_Obi *obi);
void GVI_scene_add_where_held(GV_Obi *obi, GV_Obi *root);
void GVI_scene_keys_changed(GV_Obi *obi);
