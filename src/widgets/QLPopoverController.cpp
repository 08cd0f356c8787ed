/*
 * Runs a popover through its life: settles size and frames, builds a fresh QLPopoverView for each
 * presentation, fades it, and matches the content controller's appearance calls to the fades. A
 * non-null mView means presented, and fade completions compare it with the view they captured to
 * notice that a later call overtook them. Values set by the owner are marked in a bit mask, so the
 * work-out steps fill in only the rest. Escape and outside taps go through dismissAsAsked, which
 * consults the delegate; dismissPopoverAnimated does not.
 */
#include "widgets/QLPopoverController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"

namespace {

bool IsZero(gfx::Size s)
{
    return s.width == 0 && s.height == 0;
}

// The size some content controllers report on the phone when they mean "no preference".
constexpr gfx::Size kPhoneNoAnswerSize{320, 1100};

// Runs `changes` over the fade time, or at once; `done` follows either way.
void Fade(bool animated, const std::function<void()>& changes, std::function<void()> done)
{
    // The finished flag is ignored, so an interrupted animation completes like a full one. Without
    // animation `done` runs before Fade returns, so callers must have their state in place first.
    if (animated) {
        ui::Animate(kQLPopoverFadeSeconds, changes, [done = std::move(done)](bool) { done(); });
    } else {
        changes();
        done();
    }
}

} // namespace

std::shared_ptr<QLPopoverController> QLPopoverController::make(std::shared_ptr<QLPopoverContentViewController> content)
{
    std::shared_ptr<QLPopoverController> popover(new QLPopoverController(std::move(content)));
    // The back pointer is raw; the destructor and setContentViewController clear it.
    if (popover->mContent) popover->mContent->setQlParentPopoverController(popover.get());
    return popover;
}

QLPopoverController::QLPopoverController(std::shared_ptr<QLPopoverContentViewController> content)
    : mContent(std::move(content))
{
    // Taken without setting the user-set bit, so each presentation asks the content again.
    if (mContent)
        if (auto size = mContent->contentSizeForViewInPopover()) mPopoverContentSize = *size;
}

QLPopoverController::~QLPopoverController()
{
    if (mView) {
        removeTapGesture();
        if (mContent) mContent->beginAppearanceTransition(false, false);
        mView->removeFromSuperview();
        if (mContent) mContent->endAppearanceTransition();
    }
    // The content may have been given to another popover since, whose pointer must stay.
    if (mContent && mContent->qlParentPopoverController() == this) mContent->setQlParentPopoverController(nullptr);
}

bool QLPopoverController::modal() const
{
    // The owner's choice comes first, then the content's answer, then false. The initial true in
    // mModal is not consulted until setModal has set the bit.
    if (didUserSetProperty(kQLUserSetModal)) return mModal;
    if (mContent)
        if (auto m = mContent->modalInPopover()) return *m;
    return false;
}

void QLPopoverController::setModal(bool modal)
{
    // Read when presenting; a popover already shown keeps the dismissal handlers it was given.
    mModal = modal;
    markPropertyAsUserSet(kQLUserSetModal);
}

void QLPopoverController::setClipFrame(gfx::Rect r)
{
    mClipFrame = r;
    markPropertyAsUserSet(kQLUserSetClipFrame);
}

void QLPopoverController::setDisplayFrame(gfx::Rect r)
{
    mDisplayFrame = r;
    markPropertyAsUserSet(kQLUserSetDisplayFrame);
}

void QLPopoverController::setOverlayFrame(gfx::Rect r)
{
    mOverlayFrame = r;
    markPropertyAsUserSet(kQLUserSetOverlayFrame);
}

void QLPopoverController::setPopoverContentSize(gfx::Size size, bool animated)
{
    // The mark changes before the equality check below, so setting a size equal to the worked-out
    // one still pins it against later work-outs.
    if (IsZero(size))
        unmarkPropertyAsUserSet(kQLUserSetContentSize);
    else
        markPropertyAsUserSet(kQLUserSetContentSize);
    if (size == mPopoverContentSize) return;
    mPopoverContentSize = size;
    if (!mView) return;
    auto view = mView;
    view->setAlpha(0);
    Fade(
        animated,
        [view, size] {
            view->setAlpha(1);
            view->setContentSize(size);
        },
        [] {});
}

void QLPopoverController::workOutDefaultContentSize()
{
    if (didUserSetProperty(kQLUserSetContentSize)) return;
    gfx::Size size;
    if (mContent) {
        if (auto answer = mContent->contentSizeForViewInPopover()) {
            // Off the iPad, exactly 320 by 1100 counts as no answer and the content view's bounds
            // are tried next; on the iPad the same size is used as given.
            const bool phoneNoAnswer = !ui::Device::current().isPad() && *answer == kPhoneNoAnswerSize;
            if (!phoneNoAnswer) size = *answer;
        }
        if (IsZero(size)) size = mContent->view()->bounds().size;
    }
    // PlacePopover adds margins and insets back to the content width, so they come off here to
    // keep the whole box 320 wide. With side margins of 10 and side insets of 5, the content gets
    // 320 - 10 - 5 - 5 - 10 = 290. The height is not reduced this way.
    if (IsZero(size)) {
        QLPopoverViewProperties look;
        const QLPopoverViewProperties& p = mProperties ? *mProperties : look;
        size = {320 - p.margins.left - p.contentInsets.left - p.contentInsets.right - p.margins.right,
                ui::Device::current().isPad() ? 800.0f : 400.0f};
    }
    mPopoverContentSize = size;
}

bool QLPopoverController::isPassthrough(const ui::View* view) const
{
    // Matches the view itself, not its ancestors, unlike QLPopoverView::isPassthroughView.
    for (const auto& p : mPassthroughViews)
        if (p.lock().get() == view) return true;
    return false;
}

void QLPopoverController::workOutDefaultFrames(ui::View& presenting)
{
    // The display frame must be settled first, because the clip frame defaults to it. An empty
    // overlay for a passthrough presenting view shrinks the popover view to its box, leaving
    // touches outside to the views below.
    if (!didUserSetProperty(kQLUserSetDisplayFrame)) mDisplayFrame = presenting.bounds();
    if (!didUserSetProperty(kQLUserSetClipFrame)) mClipFrame = mDisplayFrame;
    if (!didUserSetProperty(kQLUserSetOverlayFrame))
        mOverlayFrame = isPassthrough(&presenting) ? gfx::Rect{} : presenting.bounds();
}

void QLPopoverController::presentPopoverFromRect(gfx::Rect rect, ui::View& presenting, unsigned permittedArrowDirections,
                                                 bool animated)
{
    if (mView) dismissPopoverAnimated(false);
    workOutDefaultFrames(presenting);
    workOutDefaultContentSize();

    auto view = ui::View::make<QLPopoverView>();
    view->setMbDisplayArrow(mDisplayArrow);
    view->setAnchor(rect);
    view->setClipFrame(mClipFrame);
    view->setContentSize(mPopoverContentSize);
    if (mContent) view->setContentView(mContent->view());
    view->setDisplayFrame(mDisplayFrame);
    view->setOverlayFrame(mOverlayFrame);
    view->setPassthroughViews(mPassthroughViews);
    view->setPermittedArrowDirections(permittedArrowDirections);
    view->setProperties(mProperties);

    if (!modal()) {
        // Escape is a tap outside; a modal popover closes only by its owner.
        std::weak_ptr<QLPopoverController> weakOwner = shared_from_this();
        // The view stores this action and the popover owns the view, so a strong capture would
        // form a cycle.
        view->setEscapeAction([weakOwner] {
            if (auto self = weakOwner.lock()) self->dismissAsAsked();
        });
        // With an overlay the popover view itself receives outside taps; without one it covers
        // only the box, so the presenting view must carry the recogniser. If that view is
        // passthrough, no recogniser is added and outside taps do not dismiss.
        ui::View* target = mOverlayFrame.isEmpty() ? &presenting : static_cast<ui::View*>(view.get());
        if (!isPassthrough(target)) {
            std::weak_ptr<QLPopoverController> weakSelf = shared_from_this();
            mTapGesture = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
                if (auto self = weakSelf.lock()) self->dismissOnTap(g);
            });
            mTapGesture->setCancelsTouchesInView(false);
            target->addGestureRecognizer(mTapGesture);
            mTapGestureView = target->shared_from_this();
        }
    }
    presenting.addSubview(view);
    view->layoutIfNeeded();
    // Must precede Fade: an unanimated completion runs at once and gives up unless mView is this
    // view.
    mView = view;
    if (mContent) mContent->beginAppearanceTransition(true, animated);

    view->setUserInteractionEnabled(false);
    view->setAlpha(0);
    std::weak_ptr<QLPopoverController> weakSelf = shared_from_this();
    Fade(animated, [view] { view->setAlpha(1); }, [weakSelf, view] {
        auto self = weakSelf.lock();
        if (!self || self->mView != view) return;  // dismissed or presented again meanwhile
        self->mPopoverVisible = true;
        if (self->mContent) self->mContent->endAppearanceTransition();
        view->setUserInteractionEnabled(true);
    });
}

void QLPopoverController::removeTapGesture()
{
    if (auto view = mTapGestureView.lock(); view && mTapGesture) view->removeGestureRecognizer(mTapGesture.get());
    mTapGesture.reset();
    mTapGestureView.reset();
}

void QLPopoverController::dismissPopoverAnimated(bool animated)
{
    if (!mView) return;
    removeTapGesture();
    if (mContent) {
        // A fade-in still running ends first, so the calls stay paired.
        if (mContent->appearState() == ui::ViewController::AppearState::Appearing) mContent->endAppearanceTransition();
        mContent->beginAppearanceTransition(false, animated);
    }
    mView->setUserInteractionEnabled(false);
    mPopoverVisible = false;
    // Strong captures let the fade-out finish its clean-up even if the popover is destroyed or its
    // content replaced meanwhile.
    auto view = mView;
    auto content = mContent;
    std::weak_ptr<QLPopoverController> weakSelf = weak_from_this();
    Fade(animated, [view] { view->setAlpha(0); }, [weakSelf, view, content] {
        view->removeFromSuperview();
        // Content presented again during the fade is no longer Disappearing, so its new transition
        // is not ended here.
        if (auto self = weakSelf.lock(); self && self->mView == view) self->mView.reset();
        if (content && content->appearState() == ui::ViewController::AppearState::Disappearing)
            content->endAppearanceTransition();
    });
    if (!animated) mView.reset();
}

gfx::Rect QLPopoverController::popoverFrame() const
{
    return mView ? mView->popoverFrame() : gfx::Rect{};
}

void QLPopoverController::dismissOnTap(ui::GestureRecognizer& tap)
{
    if (!mView || !mView->superview()) return;
    // Both sides are in the presenting view's coordinates. The box includes margins and arrow, so
    // taps on those do not dismiss either.
    if (popoverFrame().contains(tap.locationInView(mView->superview()))) return;
    dismissAsAsked();
}

// The person's dismissal (a tap outside, Escape): the delegate may refuse it, and hears of it.
void QLPopoverController::dismissAsAsked()
{
    if (!mView) return;
    if (mDelegate && !mDelegate->popoverControllerShouldDismissPopover(*this)) return;
    auto keep = shared_from_this();  // delegates usually let us go in the call below
    dismissPopoverAnimated(true);
    // Called as the fade-out starts, not when it ends, so the view may still be on screen.
    if (mDelegate) mDelegate->popoverControllerDidDismissPopover(*this);
}

void QLPopoverController::setContentViewController(std::shared_ptr<QLPopoverContentViewController> content,
                                                   bool animated)
{
    if (content == mContent) return;
    auto old = mContent;
    const bool shown = mView != nullptr;
    if (old) {
        if (shown) old->beginAppearanceTransition(false, animated);
        // Released before the new content is attached, and only if still ours.
        if (old->qlParentPopoverController() == this) old->setQlParentPopoverController(nullptr);
    }
    mContent = std::move(content);
    if (mContent) {
        mContent->setQlParentPopoverController(this);
        if (shown) mContent->beginAppearanceTransition(true, animated);
    }
    // An owner-set size survives the swap; otherwise the new content, or the fallback when it is
    // null, decides.
    workOutDefaultContentSize();
    if (!shown) return;
    auto view = mView;
    auto next = mContent;
    const gfx::Size size = mPopoverContentSize;
    // The completion uses the captured controllers, since mContent may have changed again by then.
    Fade(animated,
         [view, next, size] {
             view->setContentSize(size);
             view->setContentView(next ? next->view() : nullptr);
         },
         [old, next] {
             if (old) old->endAppearanceTransition();
             if (next) next->endAppearanceTransition();
         });
}
