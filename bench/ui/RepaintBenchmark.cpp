// Repainting a 1024 x 768 window of 200 views: composing it whole from the
// views' cached drawings, drawing every view again, and repainting a 20 x 20
// dirty region.

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

namespace {

// A view with some ink of its own, as most screens' views have.
class Tile : public ui::View {
public:
    using View::View;
    void drawRect(gfx::Context& cx, gfx::Rect) override
    {
        cx.setStrokeColor(gfx::Color::white(0.2f));
        cx.setLineWidth(1);
        cx.strokeRect(bounds().insetBy(2, 2));
    }
};

// 20 columns x 10 rows of tiles, every fourth a label.
std::shared_ptr<ui::Window> MakeScreen()
{
    static const bool fonts = gfx::UseFontConfiguration(ORV_SOURCE_DIR "/resources/fonts/fonts.conf");
    (void)fonts;
    auto w = ui::Window::make({0, 0, 1024, 768});
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            gfx::Rect f{c * 51.2f, r * 76.8f, 51.2f, 76.8f};
            std::shared_ptr<ui::View> v;
            if ((r * 20 + c) % 4 == 0) {
                auto l = ui::View::make<ui::Label>(f);
                l->setText("Track " + std::to_string(r * 20 + c));
                l->setFont(gfx::Font::systemFont(11));
                v = l;
            } else {
                v = ui::View::make<Tile>(f);
            }
            v->setBackgroundColor(gfx::Color::rgba(float(c) / 20, float(r) / 10, 0.5f));
            w->addSubview(v);
        }
    w->displayIfNeeded();
    return w;
}

void BM_FullRepaintFromCaches(benchmark::State& state)
{
    auto w = MakeScreen();
    for (auto _ : state) {
        w->invalidateAll();
        w->displayIfNeeded();
    }
}
BENCHMARK(BM_FullRepaintFromCaches)->Unit(benchmark::kMillisecond);

void BM_FullRepaintRedrawingEveryView(benchmark::State& state)
{
    auto w = MakeScreen();
    for (auto _ : state) {
        for (auto& v : w->subviews()) v->setNeedsDisplay();
        w->displayIfNeeded();
    }
}
BENCHMARK(BM_FullRepaintRedrawingEveryView)->Unit(benchmark::kMillisecond);

void BM_DirtyRegion20x20(benchmark::State& state)
{
    auto w = MakeScreen();
    for (auto _ : state) {
        w->redisplayRegion({500, 370, 20, 20});
        w->displayIfNeeded();
    }
}
BENCHMARK(BM_DirtyRegion20x20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
