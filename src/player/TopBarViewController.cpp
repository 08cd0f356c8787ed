#include "player/TopBarViewController.h"

#include "platform/graphics/Color.h"
#include "platform/ui/NamedLayout.h"
#include "platform/ui/Screen.h"

namespace {

// The bar is the top area's height (70 points, 90 on tall phones) plus the
// status bar's 20.
void RegisterTopBarLayout(const char* name, float height)
{
    if (ui::HasLayout(name)) return;
    ui::RegisterLayout(name, [height](ui::LayoutContext& layout) {
        auto v = layout.make<ui::View>(gfx::Rect{0, 0, ui::Screen::main().bounds().width(), height});
        v->setBackgroundColor(gfx::Color::black());
        v->setAutoresizingMask(ui::FlexibleWidth);
        return v;
    });
}

} // namespace

TopBarViewController::TopBarViewController(std::string layoutName)
{
    RegisterTopBarLayout("TopBarViewController_iOS7", 90);
    RegisterTopBarLayout("TopBarViewController_iPhone_6", 110);
    setLayoutName(std::move(layoutName));
}
