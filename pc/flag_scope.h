// A flag that is set while a scope runs.
#pragma once

namespace pc {

// Sets a flag for the life of the scope and clears it at the end, also when the scope is left by
// an exception (the host ending the run, a handler ending the program).
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace pc
