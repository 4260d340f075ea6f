// Program variables that shape and music strings may name: registration and three-character references.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace services {

struct Context;

// A reference is a type code (2 integer, 3 string, 4 single, 8 double) and a 16-bit handle, low
// byte first. The handle is the variable's index in this registry; variables must outlive it.
class Variables {
public:
    std::string ref(std::int16_t& v) { return make(2, &v); }
    std::string ref(std::string& v) { return make(3, &v); }
    std::string ref(float& v) { return make(4, &v); }
    std::string ref(double& v) { return make(8, &v); }

    using Target = std::variant<std::int16_t*, std::string*, float*, double*>;
    // The variable a reference names; fails with "Illegal function call" when unknown or malformed.
    Target lookup(Context& ctx, std::string_view reference) const;

private:
    template <typename T>
    std::string make(char code, T* p);
    std::vector<Target> targets_;
};

}  // namespace services
