/*
 * Runs a search from the bar's editing events, with setActive as the single switch for its start
 * and end. Starting puts an overlay over the contents view, with the dimming at the back and the
 * results table above it, hidden until barTextDidChange finds text. An overlay lives from
 * showOverlay to hideOverlay, while the one results table belongs to the controller and is lent to
 * each overlay in turn. Delegate calls may let go of the controller, so the methods that make them
 * first hold a shared pointer to it.
 */
#include "platform/ui/SearchDisplayController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"

namespace ui {

// What covers the list while the search is active: the dimming, and the
// results table above it once there is text.
class SearchDisplayController::Overlay : public View {
public:
    explicit Overlay(std::weak_ptr<SearchDisplayController> owner) : mOwner(std::move(owner)) { setOpaque(false); }
    std::string className() const override { return "SearchOverlay"; }

    // The dimming goes in first, at index 0, because showOverlay inserts the results table at
    // index 1 to have it on top.
    void awakeFromLayout() override
    {
        mDimming = View::make<Dimming>(mOwner);
        mDimming->setAutoresizingMask(FlexibleSize);
        addSubview(mDimming);
    }
    void layoutSubviews() override
    {
        // Hidden subviews are sized too, so the results table already fills the overlay when it is
        // revealed.
        for (auto& s : subviews()) s->setFrame(bounds());
    }
    View* dimming() const { return mDimming.get(); }

private:
    // A tap on the dimmed list ends the search.
    class Dimming : public View {
    public:
        explicit Dimming(std::weak_ptr<SearchDisplayController> owner) : mOwner(std::move(owner))
        {
            setBackgroundColor(gfx::Color::white(0, 0.4f));
            setOpaque(false);
        }
        std::string className() const override { return "SearchDimming"; }
        void touchesBegan(const TouchSet&, const Event*) override {}
        void touchesEnded(const TouchSet& touches, const Event*) override
        {
            // Only a release inside the dimming counts; a finger dragged off before lifting leaves
            // the search active.
            if (touches.empty() || !bounds().contains(touches.front()->locationInView(this))) return;
            if (auto o = mOwner.lock()) o->setActive(false, true);
        }

    private:
        std::weak_ptr<SearchDisplayController> mOwner;
    };

    // Weak because the controller owns the overlay; a shared pointer here would keep both alive
    // forever.
    std::weak_ptr<SearchDisplayController> mOwner;
    std::shared_ptr<View> mDimming;
};

// The controller has to be owned by a shared pointer: setActive calls shared_from_this, which
// throws without one.
std::shared_ptr<SearchDisplayController> SearchDisplayController::make(std::shared_ptr<SearchBar> bar,
                                                                       ViewController& contents)
{
    return std::make_shared<SearchDisplayController>(std::move(bar), contents);
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> bar, ViewController& contents)
    : mBar(std::move(bar)), mContents(contents.weak_from_this())
{
    mBar->mController = this;
    mResults = View::make<TableView>(gfx::Rect{}, TableViewStyle::Plain);
    mResults->setBackgroundColor(gfx::Color::white());
    mResults->setAutoresizingMask(FlexibleSize);
}

SearchDisplayController::~SearchDisplayController()
{
    // A later controller may have taken over the same bar, and its pointer must then stay.
    if (mBar->mController == this) mBar->mController = nullptr;
    hideOverlay(false);
}

View* SearchDisplayController::dimmingView() const { return mOverlay ? mOverlay->dimming() : nullptr; }

void SearchDisplayController::setActive(bool active, bool animated)
{
    // This also ends a loop: focusing the bar below begins editing, and barDidBeginEditing calls
    // setActive(true) again, which finds mActive already set.
    if (active == mActive) return;
    auto keep = shared_from_this();
    if (active) {
        if (mDelegate) mDelegate->searchDisplayControllerWillBeginSearch(*this);
        mActive = true;
        mBar->setShowsCancelButton(true, animated);
        showOverlay(animated);
        if (!mBar->isFirstResponder()) mBar->becomeFirstResponder();
        // Text already in the bar brings no change event, so its results are asked for here.
        if (!mBar->text().empty()) barTextDidChange();
        if (mDelegate) mDelegate->searchDisplayControllerDidBeginSearch(*this);
    } else {
        if (mDelegate) mDelegate->searchDisplayControllerWillEndSearch(*this);
        // Cleared before editing ends, so barTextDidChange ignores a text change that arrives
        // during the teardown.
        mActive = false;
        // The search is over whatever the bar's delegate thinks of ending the editing.
        mBar->mFocusWhenShown = false;
        mBar->endEditing(true);
        // Comes before hideOverlay, so the delegate hears of the hiding while the table is still
        // in its overlay.
        showResults(false);
        hideOverlay(animated);
        mBar->setShowsCancelButton(false, animated);
        mBar->setText("");
        if (mDelegate) mDelegate->searchDisplayControllerDidEndSearch(*this);
    }
}

void SearchDisplayController::showResults(bool show)
{
    // Each real transition gives one will/did pair: typing "a" and then "ab" shows the table once.
    // Without an overlay, as when the screen is gone, there is nowhere to show it.
    if (show == mShowingResults || (show && !mOverlay)) return;
    auto keep = shared_from_this();
    if (show) {
        if (mDelegate) mDelegate->searchDisplayControllerWillShowSearchResultsTableView(*this, *mResults);
        mShowingResults = true;
        mResults->setHidden(false);
        if (mDelegate) mDelegate->searchDisplayControllerDidShowSearchResultsTableView(*this, *mResults);
    } else {
        if (mDelegate) mDelegate->searchDisplayControllerWillHideSearchResultsTableView(*this, *mResults);
        mShowingResults = false;
        mResults->setHidden(true);
        if (mDelegate) mDelegate->searchDisplayControllerDidHideSearchResultsTableView(*this, *mResults);
    }
}

// The overlay covers the contents controller's view below the bar. A list
// (a scroll view) keeps it pinned over what it shows and stops scrolling
// under it; any other view simply holds it on top.
void SearchDisplayController::showOverlay(bool animated)
{
    auto contents = mContents.lock();
    if (!contents || mOverlay) return;
    auto host = contents->view();
    mOverlay = View::make<Overlay>(weak_from_this());
    mResults->setHidden(true);
    mOverlay->insertSubview(mResults, 1);
    std::weak_ptr<SearchBar> weakBar = mBar;
    View* hostView = host.get();
    // Takes the visible part of the host and cuts off what the bar covers. With y 0, height 480
    // and the bar ending at 44, the overlay gets y 44 and height 436. Scrolled to y 100, the bar
    // is out of sight and the full height is used, as it is for a bar outside the host.
    auto frameFor = [weakBar, hostView](gfx::Rect visible) {
        float top = visible.y();
        if (auto bar = weakBar.lock(); bar && bar->isDescendantOf(hostView))
            top = std::max(top, bar->convertRectToView(bar->bounds(), hostView).maxY());
        return gfx::Rect{visible.x(), top, visible.width(), std::max(0.0f, visible.maxY() - top)};
    };
    if (auto* list = dynamic_cast<ScrollView*>(host.get())) {
        // Remembered so that hideOverlay gives back the list's own setting; a list that did not
        // scroll before will not scroll after.
        mHostScrolled = list->isScrollEnabled();
        list->setScrollEnabled(false);
        list->setPinnedOverlay(mOverlay, frameFor);
    } else {
        mOverlay->setFrame(frameFor(host->bounds()));
        mOverlay->setAutoresizingMask(FlexibleSize);
        host->addSubview(mOverlay);
    }
    if (animated) {
        mOverlay->setAlpha(0);
        auto overlay = mOverlay;
        Animate(kFadeSeconds, [&] { overlay->setAlpha(1); });
    }
}

void SearchDisplayController::hideOverlay(bool animated)
{
    if (!mOverlay) return;
    // Emptying mOverlay first lets a new search build its own overlay while this one still fades.
    auto overlay = std::move(mOverlay);
    overlay->setUserInteractionEnabled(false);
    std::weak_ptr<View> weakList;
    if (auto* list = dynamic_cast<ScrollView*>(overlay->superview())) {
        // Restored at once and not after the fade, so a search begun meanwhile reads the list's
        // real setting into mHostScrolled.
        list->setScrollEnabled(mHostScrolled);
        weakList = list->weak_from_this();
    }
    // Captures what it needs and not the controller, so the fade can finish after the controller
    // is gone.
    auto remove = [overlay, weakList, results = mResults] {
        auto list = std::static_pointer_cast<ScrollView>(weakList.lock());
        // During the fade a new search may have pinned its own overlay and moved the table into
        // it. Both checks leave those alone. For a host that is no scroll view, weakList is empty
        // and the overlay is simply removed.
        if (list && list->pinnedOverlay() == overlay) list->setPinnedOverlay(nullptr);
        else overlay->removeFromSuperview();
        // The results table stays the controller's, for the next search.
        if (results->superview() == overlay.get()) results->removeFromSuperview();
    };
    if (animated && !AnimationsInstant()) {
        Animate(kFadeSeconds, [&] { overlay->setAlpha(0); }, [remove](bool) { remove(); });
    } else {
        remove();
    }
}

void SearchDisplayController::barDidBeginEditing() { setActive(true, true); }

void SearchDisplayController::barTextDidChange()
{
    if (!mActive) return;
    auto keep = shared_from_this();
    std::string text = mBar->text();
    if (text.empty()) {
        showResults(false);
        return;
    }
    // A delegate that answers false keeps the old rows, yet the table still shows. If it ended the
    // search in this call, the overlay is gone and showResults(true) does nothing.
    if (!mDelegate || mDelegate->searchDisplayControllerShouldReloadTableForSearchString(*this, text))
        mResults->reloadData();
    showResults(true);
}

// Gives up the keyboard only; the search stays active with its results.
void SearchDisplayController::barSearchButton() { mBar->resignFirstResponder(); }

} // namespace ui
