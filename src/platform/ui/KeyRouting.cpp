#include "platform/ui/KeyRouting.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace ui {

namespace {

// Keys go only where a person could click.
bool OnScreen(const View& v)
{
    for (const View* p = &v; p; p = p->superview())
        if (!p->isReachable()) return false;
    return true;
}

// Front-most first: later subviews lie above earlier ones and their own subviews above them.
void CollectTargets(View& v, std::vector<std::shared_ptr<View>>& out)
{
    if (!v.isReachable()) return;
    const auto& subs = v.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) CollectTargets(**it, out);
    if (dynamic_cast<KeyTarget*>(&v)) out.push_back(v.shared_from_this());
}

View* ResponderView(Responder* r)
{
    if (auto* v = dynamic_cast<View*>(r)) return v;
    if (auto* c = dynamic_cast<ViewController*>(r); c && c->isViewLoaded()) return c->view().get();
    return nullptr;
}

// Held while a responder is asked: what the key does may let go of it (a
// field that goes away on Return), and the walk steps on from it after.
std::shared_ptr<const void> Kept(Responder* r)
{
    if (auto* c = dynamic_cast<ViewController*>(r)) return c->shared_from_this();
    View* v = ResponderView(r);
    return v ? v->shared_from_this() : nullptr;
}

struct Route {
    std::vector<std::shared_ptr<View>> targets;
    // Null when none is on screen, or a modal target or a presented controller stands in front of it.
    Responder* first = nullptr;
};

Route RouteIn(Window& w)
{
    Route route;
    CollectTargets(w, route.targets);
    Responder* first = w.firstResponder();
    View* firstView = ResponderView(first);
    if (!firstView || !OnScreen(*firstView)) first = nullptr;
    for (auto& t : route.targets) {
        if (!first || firstView->isDescendantOf(t.get())) break;
        auto& target = dynamic_cast<KeyTarget&>(*t);
        if (target.isModalForKeys()) {
            first = nullptr;
        } else if (const View* content = target.presentedContent()) {
            if (!firstView->isDescendantOf(content)) first = nullptr;
        } else {
            continue;
        }
        break;
    }
    route.first = first;
    return route;
}

} // namespace

bool Window::sendKey(const KeyEvent& key)
{
    auto keep = shared_from_this();
    Route route = RouteIn(*this);
    for (Responder* r = route.first; r;) {
        auto asked = Kept(r);
        if (r->keyDown(key)) return true;
        r = r->nextResponder();
    }
    for (auto& view : route.targets) {
        auto& target = dynamic_cast<KeyTarget&>(*view);
        if (target.handleKey(key)) return true;
        if (target.isModalForKeys()) {
            if (!key.isDesktopKey()) return false;
            break;
        }
        if (target.presentedContent()) break;
    }
    return Application::shared().handleKey(key);
}

bool Window::sendText(const std::string& text)
{
    auto keep = shared_from_this();
    Responder* first = RouteIn(*this).first;
    if (!first) return false;
    first->insertText(text);
    return true;
}

bool Window::sendComposition(const std::string& text, size_t caret)
{
    auto keep = shared_from_this();
    Responder* first = RouteIn(*this).first;
    if (!first) return false;
    first->setMarkedText(text, caret);
    return true;
}

} // namespace ui
