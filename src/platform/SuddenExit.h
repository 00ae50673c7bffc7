#pragma once

#include <functional>

namespace quorvane {

// Runs `save` should the process be ended by exit() from within while this object lives,
// as the X11 library of the window system does when the display goes away; a return from
// main, after this object is gone, runs nothing. `save` must not show anything: there may
// be no display left.
class SaveOnSuddenExit {
public:
    explicit SaveOnSuddenExit(std::function<void()> save);
    ~SaveOnSuddenExit();
    SaveOnSuddenExit(const SaveOnSuddenExit &) = delete;
    SaveOnSuddenExit &operator=(const SaveOnSuddenExit &) = delete;
};

} // namespace quorvane
