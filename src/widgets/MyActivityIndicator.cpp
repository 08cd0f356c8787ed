/*
 * Ties a platform spinner to this object's lifetime: the constructor centres and starts it, and
 * the destructor stops and detaches it, even when someone else still holds the shared view.
 */
#include "widgets/MyActivityIndicator.h"

#include "platform/foundation/RunLoop.h"

namespace {
constexpr float kIndicatorSide = 31;
}

MyActivityIndicator::MyActivityIndicator(ui::View* superview, gfx::Point position)
    : mActivityIndicator(ui::View::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray))
{
    // `position` is the centre, not the corner: {100, 50} puts the frame's origin at {84.5, 34.5}.
    mActivityIndicator->setFrame({position.x - kIndicatorSide / 2, position.y - kIndicatorSide / 2, kIndicatorSide,
                                  kIndicatorSide});
    mActivityIndicator->setAutoresizingMask(ui::FlexibleMargins);
    if (superview) superview->addSubview(mActivityIndicator);
    mActivityIndicator->startAnimating();
}

MyActivityIndicator::~MyActivityIndicator()
{
    mActivityIndicator->stopAnimating();
    mActivityIndicator->removeFromSuperview();
}

void MyActivityIndicator::setStyle(ui::ActivityIndicatorStyle style)
{
    mActivityIndicator->setStyle(style);
}

void MyActivityIndicator::setCenter(gfx::Point p)
{
    mActivityIndicator->setCenter(p);
}

void MyActivityIndicator::update()
{
    fnd::RunLoop::main().runOnce(0);
}
