#pragma once

namespace quorvane {

// Answers "is the machine online" (IsInternetConnected).
class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual bool isInternetConnected() const = 0;
};

} // namespace quorvane
