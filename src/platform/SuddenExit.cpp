/*
 * Holds one heap copy of the save callback in a file-level pointer, which the atexit handler
 * takes, runs and frees, while the destructor frees it unrun.
 */
#include "platform/SuddenExit.h"

#include <cstdlib>
#include <utility>

namespace quorvane {

namespace {

std::function<void()> *g_save = nullptr;

void saveNow()
{
    if (std::function<void()> *save = std::exchange(g_save, nullptr)) {
        (*save)();
        delete save;
    }
}

} // namespace

SaveOnSuddenExit::SaveOnSuddenExit(std::function<void()> save)
{
    static const bool registered = std::atexit(saveNow) == 0;
    if (registered)
        g_save = new std::function<void()>(std::move(save));
}

SaveOnSuddenExit::~SaveOnSuddenExit() { delete std::exchange(g_save, nullptr); }

} // namespace quorvane
