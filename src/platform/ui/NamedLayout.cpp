/*
 * Maps names to builder functions and turns one into a connected view tree. LoadLayout runs the
 * builder with a fresh context that records views, outlets and actions, then connects these to the
 * owner, and wakes the views last so that their set-up can rely on the connections.
 */
#include "platform/ui/NamedLayout.h"

#include <cstdio>
#include <map>

namespace ui {

static std::map<std::string, LayoutBuilder>& Registry()
{
    // Built on first use, so a registration made during another source file's static
    // initialisation finds the map ready.
    static std::map<std::string, LayoutBuilder> r;
    return r;
}

void RegisterLayout(const std::string& name, LayoutBuilder builder) { Registry()[name] = std::move(builder); }

bool HasLayout(const std::string& name) { return Registry().count(name) != 0; }

std::shared_ptr<View> LoadLayout(const std::string& name, LayoutOwner* owner)
{
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        std::printf("LoadLayout()  no layout named \"%s\"\n", name.c_str());
        return nullptr;
    }
    LayoutContext cx(Device::current().profile());
    auto root = it->second(cx);
    if (!root) return nullptr;
    if (owner) {
        for (auto& [outlet, view] : cx.mOutlets) owner->connectOutlet(outlet, view);
        auto lifetime = owner->ownerLifetime();
        const std::weak_ptr<const void> none;
        // An empty weak pointer also counts as expired. Comparing ownership with an empty one
        // tells an owner that gave no lifetime from one that is gone, so only the latter's actions
        // are dropped.
        bool guarded = lifetime.owner_before(none) || none.owner_before(lifetime);
        for (auto& a : cx.mActions) {
            std::string actionName = a.name;
            a.control->addTarget(owner, [owner, actionName, lifetime, guarded](Control& sender, const Event* e) {
                if (guarded && lifetime.expired()) return;
                owner->connectAction(actionName, sender, e);
            }, a.events);
        }
    }
    for (auto& v : cx.mMade) v->awake();
    root->awake();
    return root;
}

} // namespace ui
