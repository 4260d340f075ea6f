// Program variables that shape and music strings may name: registration and three-character
// references.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services {

struct Context;

// What ends a program whose "X" strings nest deeper than their interpreter allows.
inline constexpr std::string_view kNestingTooDeep = "Out of memory";

// A reference is a type code (2 integer, 3 string, 4 single, 8 double) and a 16-bit handle, low
// byte first. The handle is the variable's index in this registry; variables must outlive it.
// Registering a variable again gives the same reference.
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

// Reads a shape or music string by the rules both languages share: blanks and ";" skipped
// everywhere, letters as upper case, numbers with sign, digits or an "=" reference, and "X"
// strings read in place of their reference, as if they stood there.
class CommandReader {
  public:
    static constexpr int kEnd = -1;

    CommandReader(Context& ctx, const Variables& vars, std::string_view text, int max_nesting);

    int peek();  // the next character (upper case) without taking it; kEnd after the last
    int next();  // the same, taking it

    // A number: nullopt when the string ends or a letter comes next (the number is left out);
    // else the 16-bit value (wrapped) of an optional sign and digits or an "=" reference.
    std::optional<int> number();
    // Only digits, as after a note; nullopt when no digit comes next.
    std::optional<int> digits();
    // "X": reads the reference to a string variable and goes on reading inside that string.
    void enter_string();

  private:
    struct Frame {
        std::string_view text;
        std::size_t at = 0;
    };
    int raw();  // the next character as it stands, blanks included; kEnd after the last
    std::string reference();
    int read_digits();
    int reference_value();

    Context& ctx_;
    const Variables& vars_;
    int max_nesting_;
    std::vector<Frame> frames_;  // the outermost string first
};

}  // namespace services
