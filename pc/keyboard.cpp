// Our BIOS keyboard handler: shift and toggle flags, translation, the key ring, typematic repeat.
#include "pc/keyboard.h"

#include "pc/bios_data.h"

namespace pc {

namespace {

// What a key does in the handler.
enum class KeyKind : std::uint8_t {
    None,      // nothing stored
    Char,      // a character key: normal or shifted character
    Letter,    // like Char, but Caps Lock inverts the shift
    Extended,  // stored with character 0
    Keypad,    // a digit when Num Lock (inverted by shift) is on, else extended
    Shift,     // held-state key: a bit of 0040:0017
    Toggle,    // Caps Lock, Num Lock, Scroll Lock: toggles a bit of 0040:0017 on its first make
};

// For a Keypad key `normal` holds the digit or point and `shifted` is not read; Extended, Shift
// and Toggle keys use neither. A Char key may have 0 as its shifted character: Shift+Tab is then
// stored as 0F00h, which readers take as an extended key.
struct KeyInfo {
    KeyKind kind;
    char normal;
    char shifted;
};

// scan code -> kind, character without shift, character with shift
constexpr KeyInfo kKeys[0x54] = {
    {KeyKind::None, 0, 0},       {KeyKind::Char, 27, 27},     {KeyKind::Char, '1', '!'},
    {KeyKind::Char, '2', '@'},   {KeyKind::Char, '3', '#'},   {KeyKind::Char, '4', '$'},
    {KeyKind::Char, '5', '%'},   {KeyKind::Char, '6', '^'},   {KeyKind::Char, '7', '&'},
    {KeyKind::Char, '8', '*'},   {KeyKind::Char, '9', '('},   {KeyKind::Char, '0', ')'},
    {KeyKind::Char, '-', '_'},   {KeyKind::Char, '=', '+'},   {KeyKind::Char, 8, 8},
    {KeyKind::Char, 9, 0},       {KeyKind::Letter, 'q', 'Q'}, {KeyKind::Letter, 'w', 'W'},
    {KeyKind::Letter, 'e', 'E'}, {KeyKind::Letter, 'r', 'R'}, {KeyKind::Letter, 't', 'T'},
    {KeyKind::Letter, 'y', 'Y'}, {KeyKind::Letter, 'u', 'U'}, {KeyKind::Letter, 'i', 'I'},
    {KeyKind::Letter, 'o', 'O'}, {KeyKind::Letter, 'p', 'P'}, {KeyKind::Char, '[', '{'},
    {KeyKind::Char, ']', '}'},   {KeyKind::Char, 13, 13},     {KeyKind::Shift, 0, 0},
    {KeyKind::Letter, 'a', 'A'}, {KeyKind::Letter, 's', 'S'}, {KeyKind::Letter, 'd', 'D'},
    {KeyKind::Letter, 'f', 'F'}, {KeyKind::Letter, 'g', 'G'}, {KeyKind::Letter, 'h', 'H'},
    {KeyKind::Letter, 'j', 'J'}, {KeyKind::Letter, 'k', 'K'}, {KeyKind::Letter, 'l', 'L'},
    {KeyKind::Char, ';', ':'},   {KeyKind::Char, '\'', '"'},  {KeyKind::Char, '`', '~'},
    {KeyKind::Shift, 0, 0},      {KeyKind::Char, '\\', '|'},  {KeyKind::Letter, 'z', 'Z'},
    {KeyKind::Letter, 'x', 'X'}, {KeyKind::Letter, 'c', 'C'}, {KeyKind::Letter, 'v', 'V'},
    {KeyKind::Letter, 'b', 'B'}, {KeyKind::Letter, 'n', 'N'}, {KeyKind::Letter, 'm', 'M'},
    {KeyKind::Char, ',', '<'},   {KeyKind::Char, '.', '>'},   {KeyKind::Char, '/', '?'},
    {KeyKind::Shift, 0, 0},      {KeyKind::Char, '*', '*'},   {KeyKind::Shift, 0, 0},
    {KeyKind::Char, ' ', ' '},   {KeyKind::Toggle, 0, 0},     {KeyKind::Extended, 0, 0},
    {KeyKind::Extended, 0, 0},   {KeyKind::Extended, 0, 0},   {KeyKind::Extended, 0, 0},
    {KeyKind::Extended, 0, 0},   {KeyKind::Extended, 0, 0},   {KeyKind::Extended, 0, 0},
    {KeyKind::Extended, 0, 0},   {KeyKind::Extended, 0, 0},   {KeyKind::Extended, 0, 0},
    {KeyKind::Toggle, 0, 0},     {KeyKind::Toggle, 0, 0},     {KeyKind::Keypad, '7', 0},
    {KeyKind::Keypad, '8', 0},   {KeyKind::Keypad, '9', 0},   {KeyKind::Char, '-', '-'},
    {KeyKind::Keypad, '4', 0},   {KeyKind::Keypad, '5', 0},   {KeyKind::Keypad, '6', 0},
    {KeyKind::Char, '+', '+'},   {KeyKind::Keypad, '1', 0},   {KeyKind::Keypad, '2', 0},
    {KeyKind::Keypad, '3', 0},   {KeyKind::Keypad, '0', 0},   {KeyKind::Keypad, '.', 0},
};

constexpr KeyInfo info(Scan s) {
    const auto code = static_cast<std::size_t>(s);
    // Codes past the end of the table count as None: they store nothing and do not repeat, but
    // their make still reaches the hook and still ends a hold.
    return code < std::size(kKeys) ? kKeys[code] : KeyInfo{KeyKind::None, 0, 0};
}

// The flag bit a shift or toggle key owns in 0040:0017.
constexpr std::uint8_t flag_of(Scan s) {
    // Ins is a Keypad key in the table, yet it owns a state bit as the toggles do. Keys without a
    // bit give 0, so make can ask for the bit of whatever key it gets.
    switch (s) {
        case Scan::RShift:
            return kbd_flag::kRightShift;
        case Scan::LShift:
            return kbd_flag::kLeftShift;
        case Scan::Ctrl:
            return kbd_flag::kCtrl;
        case Scan::Alt:
            return kbd_flag::kAlt;
        case Scan::ScrollLock:
            return kbd_flag::kScrollLock;
        case Scan::NumLock:
            return kbd_flag::kNumLock;
        case Scan::CapsLock:
            return kbd_flag::kCapsLock;
        case Scan::Ins:
            return kbd_flag::kInsert;
        default:
            return 0;
    }
}

// The held bit of 0040:0018 for toggle keys: the same bit position as their state bit.
constexpr std::uint8_t held_bit_of(Scan s) {
    // Caps Lock gives 40h and Ins 80h, which match kCapsLockHeld and kInsHeld.
    return flag_of(s);
}

constexpr bool repeats(Scan s) {
    // Ins repeats, being of kind Keypad, so make has to keep its repeats from flipping the insert
    // state.
    const KeyKind k = info(s).kind;
    return k != KeyKind::Shift && k != KeyKind::Toggle && k != KeyKind::None;
}

constexpr std::uint16_t next_slot(std::uint16_t offset) {
    const auto next = static_cast<std::uint16_t>(offset + 2);
    // The last slot is 3Ch: 3Ch + 2 = 3Eh is the end, so the ring goes on at 1Eh.
    return next >= bda::kKbdBufferEnd ? bda::kKbdBuffer : next;
}

}  // namespace

// The ring's head and tail live in the BIOS data and are not set here; the Machine's constructor
// points both at kKbdBuffer before a key can arrive.
Keyboard::Keyboard(BiosData& bios) : bios_(bios) {}

bool Keyboard::is_down(Scan s) const {
    const auto code = static_cast<std::size_t>(s);
    return code < down_.size() && down_[code];
}

void Keyboard::press(Scan s, std::uint64_t now) {
    const auto code = static_cast<std::size_t>(s);
    // A press of a key that is already down is dropped, so repeats come only from repeat_due and a
    // key needs a release before it can be pressed again.
    if (s == Scan::None || code >= down_.size() || down_[code]) return;
    down_[code] = true;
    // The keyboard repeats only the most recently pressed key.
    if (repeats(s)) {
        repeating_ = s;
        next_repeat_ = now + kRepeatDelayClocks;
    } else {
        // A shift or lock key pressed while another key is held stops that key's repeat, and
        // releasing it does not start the repeat again.
        repeating_ = Scan::None;
        next_repeat_ = UINT64_MAX;
    }
    // Last, so that a hook called from make already sees the key as down and its repeat scheduled.
    make(s, false);
}

void Keyboard::release(Scan s, std::uint64_t) {
    const auto code = static_cast<std::size_t>(s);
    if (code >= down_.size() || !down_[code]) return;
    down_[code] = false;
    // Releasing some other key leaves the current repeat running.
    if (repeating_ == s) {
        repeating_ = Scan::None;
        next_repeat_ = UINT64_MAX;
    }
    const KeyKind kind = info(s).kind;
    if (kind == KeyKind::Shift) {
        // Left and right Shift own separate bits, so releasing one while the other is held still
        // leaves the keyboard shifted.
        bios_.write8(bda::kKbdFlags, bios_.read8(bda::kKbdFlags) & ~flag_of(s) & 0xFF);
    } else if (kind == KeyKind::Toggle || s == Scan::Ins) {
        // Only the held bit goes, which lets the next press toggle again; the toggled state in
        // 0040:0017 stays.
        bios_.write8(bda::kKbdFlags2, bios_.read8(bda::kKbdFlags2) & ~held_bit_of(s) & 0xFF);
    }
}

void Keyboard::release_all(std::uint64_t now) {
    for (std::size_t code = 0; code < down_.size(); ++code) {
        // Going through release also clears the shift and held bits in the BIOS data, not just
        // down_.
        if (down_[code]) release(static_cast<Scan>(code), now);
    }
}

void Keyboard::repeat_due(std::uint64_t now) {
    while (repeating_ != Scan::None && next_repeat_ <= now) {
        // Moved on before make, because the hook may release or press keys and so set next_repeat_
        // itself. Counting from the due time rather than from `now` keeps the rate even and
        // delivers each repeat missed in a long step.
        next_repeat_ += kRepeatPeriodClocks;
        make(repeating_, true);
    }
}

void Keyboard::make(Scan s, bool repeat) {
    const KeyInfo key = info(s);
    std::uint8_t flags = bios_.read8(bda::kKbdFlags);
    // The hold state ends at the next key other than a shift or lock key (Pause again too).
    if (holding_ && key.kind != KeyKind::Shift && key.kind != KeyKind::Toggle) {
        holding_ = false;
        return;
    }
    // Returning here leaves the Num Lock state as it was and keeps the key from the hook.
    if (s == Scan::Pause || (s == Scan::NumLock && (flags & kbd_flag::kCtrl) != 0 && !repeat)) {
        holding_ = true;
        return;
    }
    const std::uint8_t bit = flag_of(s);
    const bool shifted = (flags & (kbd_flag::kLeftShift | kbd_flag::kRightShift)) != 0;
    // Shift inverts Num Lock: either one alone gives digits, both together or neither give the
    // extended key.
    const bool numeric = ((flags & kbd_flag::kNumLock) != 0) != shifted;

    // Flags first: they are kept even when the hook takes the key.
    std::uint16_t word = 0;
    bool store_it = false;
    const auto scan = static_cast<std::uint16_t>(static_cast<std::uint16_t>(s) << 8);
    switch (key.kind) {
        case KeyKind::None:
            break;
        case KeyKind::Shift:
            bios_.write8(bda::kKbdFlags, flags | bit);
            break;
        case KeyKind::Toggle:
            // The held bit is set at the first make and cleared by release, so one press flips the
            // state once.
            if (!repeat && (bios_.read8(bda::kKbdFlags2) & held_bit_of(s)) == 0) {
                bios_.write8(bda::kKbdFlags, flags ^ bit);
                bios_.write8(bda::kKbdFlags2, bios_.read8(bda::kKbdFlags2) | held_bit_of(s));
            }
            break;
        case KeyKind::Keypad:
            if (numeric) {
                // Keypad 7 has scan code 47h and gives 4737h as a digit, 4700h as an extended key.
                word = scan | static_cast<std::uint8_t>(key.normal);
                store_it = true;
            } else if (s == Scan::Ins) {
                // Repeats of Ins are stored like the first make but leave the insert state alone.
                if (!repeat) {
                    bios_.write8(bda::kKbdFlags, flags ^ bit);
                    bios_.write8(bda::kKbdFlags2, bios_.read8(bda::kKbdFlags2) | held_bit_of(s));
                }
                word = scan;
                store_it = true;
            } else if (s != Scan::Keypad5) {
                word = scan;
                store_it = true;
            }
            break;
        case KeyKind::Extended:
            word = scan;
            store_it = true;
            break;
        case KeyKind::Char:
        case KeyKind::Letter: {
            const bool caps = key.kind == KeyKind::Letter && (flags & kbd_flag::kCapsLock) != 0;
            // Caps Lock and Shift cancel out: with both, A gives 'a'. For a Char key `caps` is
            // false, so Shift alone decides.
            char c = (shifted != caps) ? key.shifted : key.normal;
            if ((flags & kbd_flag::kCtrl) != 0 && key.kind == KeyKind::Letter) {
                // Ctrl+C gives 'c' - 'a' + 1 = 3. It starts from `normal`, so Shift and Caps Lock
                // make no difference, and it comes before the Alt test, so Ctrl wins when both are
                // held.
                c = static_cast<char>(key.normal - 'a' + 1);
            } else if ((flags & kbd_flag::kAlt) != 0) {
                // Alt+A becomes 1E00h, which Dos hands out as 0 and then 1Eh.
                c = 0;
            }
            word = scan | static_cast<std::uint8_t>(c);
            store_it = true;
            break;
        }
    }
    if (holding_) return;  // a shift or lock key in the hold state: only its flags
    if (hook_ && hook_(s, repeat)) return;
    if (store_it) store(word);
}

void Keyboard::store(std::uint16_t word) {
    const std::uint16_t tail = bios_.read16(bda::kKbdTail);
    const std::uint16_t next = next_slot(tail);
    // Head equal to tail means empty, so one slot stays unused and the 16 words hold at most 15
    // keys.
    if (next == bios_.read16(bda::kKbdHead)) return;  // full: the key is lost
    bios_.write16(tail, word);
    bios_.write16(bda::kKbdTail, next);
}

bool Keyboard::key_available() const {
    return bios_.read16(bda::kKbdHead) != bios_.read16(bda::kKbdTail);
}

std::uint16_t Keyboard::peek_key() const {
    // The inner read fetches the head offset, the outer one the word stored there; the head does
    // not move.
    return key_available() ? bios_.read16(bios_.read16(bda::kKbdHead)) : 0;
}

std::uint16_t Keyboard::read_key() {
    if (!key_available()) return 0;
    const std::uint16_t head = bios_.read16(bda::kKbdHead);
    const std::uint16_t word = bios_.read16(head);
    // Only the head moves here and only the tail in store; the word itself stays in its slot until
    // a later key overwrites it.
    bios_.write16(bda::kKbdHead, next_slot(head));
    return word;
}

}  // namespace pc
