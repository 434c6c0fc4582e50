/*
 * Passes instance-module events to the hooks the scene module registered. Each call is skipped
 * when no hook is set or when no scene holds the instance, which is read from its scene reference
 * count.
 */
#include "engine/core/scene_hooks.h"

#include "engine/core/obi.h"

namespace {
struct SceneHookState {
    GVI_SceneHooks hooks = {nullptr, nullptr, nullptr};
};
SceneHookState g_scene_hooks;
} // namespace

void GVI_scene_hooks_register(const GVI_SceneHooks *hooks)
{
    g_scene_hooks.hooks = hooks ? *hooks : GVI_SceneHooks{nullptr, nullptr, nullptr};
}

void GVI_scene_remove_from_all(GV_Obi *obi)
{
    if (g_scene_hooks.hooks.remove_from_all && *GVI_obi_scene_refs(obi) > 0)
        g_scene_hooks.hooks.remove_from_all(obi);
}

void GVI_scene_add_where_held(GV_Obi *obi, GV_Obi *root)
{
    // The count checked is the root's, since obi joins only the scenes that already hold root.
    if (g_scene_hooks.hooks.add_where_held && *GVI_obi_scene_refs(root) > 0)
        g_scene_hooks.hooks.add_where_held(obi, root);
}

void GVI_scene_keys_changed(GV_Obi *obi)
{
    if (g_scene_hooks.hooks.keys_changed && *GVI_obi_scene_refs(obi) > 0)
        g_scene_hooks.hooks.keys_changed(obi);
}
