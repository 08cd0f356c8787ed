#pragma once
// Keeps an alert wrapper alive exactly as long as the alert controller it
// presented: the controller's action handlers hold a cell that is filled with
// the wrapper only when it is presented. A wrapper that is never presented
// is then not kept by its own controller's handlers (a reference cycle), and
// a presented one goes with the controller its presenter lets go.

#include <memory>

template <class Wrapper>
class ShownKeeper {
public:
    using Cell = std::shared_ptr<std::shared_ptr<Wrapper>>;

    // The cell the handlers capture; they reach the wrapper through it.
    Cell cell()
    {
        auto made = std::make_shared<std::shared_ptr<Wrapper>>();
        mCell = made;
        return made;
    }
    // At presentation: the handlers' cell now holds the wrapper.
    void keep(std::shared_ptr<Wrapper> wrapper)
    {
        if (auto c = mCell.lock()) *c = std::move(wrapper);
    }

private:
    std::weak_ptr<std::shared_ptr<Wrapper>> mCell;
};
