#include "engine/core/Routine.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void Routine::promise_type::unhandled_exception() noexcept {
    // A throwing routine must not take the game down: it ends there, with a line saying why.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine ended by an unknown exception");
    }
}

}  // namespace engine
