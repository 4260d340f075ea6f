// The player's keys and joystick as the machine's edges: repeats, aliases, layouts, focus loss,
// and the same edges in the recording.
#include "host/live/input_edges.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/base/key_names.h"
#include "host/keys/keyboard_layout.h"
#include "host/script/recorder.h"

namespace {

using pc::Scan;

// The held keys by their script names, as the machine sees them.
std::string held(const pc::Machine& m) {
    std::string out;
    // Walks the codes upward, so the names come out in scan code order and not in the order of
    // pressing: 3 pressed while LShift is down reads "3 LShift".
    for (int s = 1; s < 128; ++s) {
        if (!m.keyboard.is_down(static_cast<Scan>(s))) continue;
        if (!out.empty()) out += ' ';
        out += host::key_name(static_cast<Scan>(s));
    }
    return out;
}

TEST(InputEdges, KeysGoDownAndUpAsOneKeyAndReachTheRecording) {
    // Two host keys, kRight and kIns, thus hold the one model key Ins; it must stay down until
    // both are up.
    constexpr host::KeyAlias kAliases[] = {{Scan::Right, Scan::Ins}};
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("host_input_edges_" + std::to_string(::getpid()) + ".txt");
    pc::NullHost null_host;
    pc::Machine m({}, null_host);
    host::Recorder recorder(path.string(), 0);
    // The timeline gets the recorder's address and the callback below captures the timeline by
    // reference, so each must be declared before its user and outlive it.
    host::Timeline timeline(&recorder);
    // Every edge passes through the timeline, which is how a single call reaches both the machine
    // and the recording.
    host::InputEdges input(kAliases,
                           [&](pc::Machine& on, const host::Input& in) { timeline.apply(on, in); });
    // Host key ids: any number the host gives a physical key.
    enum : int { kA = 4, kB = 5, kZ = 29, k3 = 32, kRight = 79, kIns = 73, kLShift = 225 };
    using Step = std::function<void()>;
    // The rows run in order on one machine and one InputEdges, each starting from the keys the row
    // before left down. Adding or moving a row changes later held values and the recorded text at
    // the end.
    const struct {
        const char* what;
        Step step;
        // Model keys down after the step, as held() spells them; empty when none is.
        const char* held;
    } steps[] = {
        {"a down", [&] { input.key_down(m, kA, Scan::A); }, "A"},
        {"the host's repeat changes nothing", [&] { input.key_down(m, kA, Scan::A); }, "A"},
        {"its up", [&] { input.key_up(m, kA); }, ""},
        {"an up of a key not held changes nothing", [&] { input.key_up(m, kA); }, ""},
        {"a down after the up is a new press", [&] { input.key_down(m, kA, Scan::A); }, "A"},
        {"", [&] { input.key_up(m, kA); }, ""},
        {"the key chosen at the down (a layout's Y at Z's place)",
         [&] { input.key_down(m, kZ, Scan::Y); }, "Y"},
        {"is the key released, whatever comes with the up", [&] { input.key_up(m, kZ); }, ""},
        {"an alias", [&] { input.key_down(m, kRight, Scan::Right); }, "Ins"},
        {"and the key itself: still one key down", [&] { input.key_down(m, kIns, Scan::Ins); },
         "Ins"},
        {"up only with the last of them", [&] { input.key_up(m, kRight); }, "Ins"},
        {"", [&] { input.key_up(m, kIns); }, ""},
        {"", [&] { input.key_down(m, kA, Scan::A), input.key_down(m, kB, Scan::B); }, "A B"},
        {"the focus lost: all go up", [&] { input.release_all(m); }, ""},
        {"", [&] { input.key_down(m, kLShift, Scan::LShift); }, "LShift"},
        {"a key typed with the model's Shift let go, held again after",
         [&] { input.key_down(m, k3, Scan::K3, true); }, "3 LShift"},
        {"", [&] { input.key_up(m, k3), input.key_up(m, kLShift); }, ""},
        {"without Shift held nothing to let go", [&] { input.key_down(m, k3, Scan::K3, true); },
         "3"},
        {"", [&] { input.key_up(m, k3); }, ""},
        {"the stick where it starts changes nothing", [&] { input.stick(m, 128, 128); }, ""},
        {"", [&] { input.stick(m, 10, 200), input.stick(m, 10, 200); }, ""},
        {"", [&] { input.button(m, true), input.button(m, true); }, ""},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(held(m), s.held) << s.what;
    }
    // held() shows keys only, so the stick and button rows are checked here by their final state;
    // that their repeats add nothing shows in the recording.
    EXPECT_EQ(m.joystick.x, 10);
    EXPECT_EQ(m.joystick.y, 200);
    EXPECT_TRUE(m.joystick.button1);
    // The file is read back while the recorder still exists, so its destructor cannot be relied on
    // to complete the text.
    recorder.finish();

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The text is already in memory, so the file goes before the comparison and a mismatch leaves
    // nothing behind.
    std::filesystem::remove(path);
    // Only real changes appear: the first five rows give down A, up A, down A, with no line for
    // the repeat or the stray up. For 3 typed without Shift, LShift goes up just before down 3 and
    // comes back right after it, not at up 3. The stick's 128, 128 leaves no line.
    EXPECT_EQ(text.str(),
              "# Input recorded; replays the same game.\ntime 00:00:00\n"
              "down A\nup A\ndown A\nup A\ndown Y\nup Y\ndown Ins\nup Ins\n"
              "down A\ndown B\nup A\nup B\n"
              "down LShift\nup LShift\ndown 3\ndown LShift\nup 3\nup LShift\ndown 3\nup 3\n"
              "stick 10 200\nbutton down\n");
}

// The character wins only if the model can type it with Shift as held or let go. With Shift held
// at Comma, '.' gives Period with Shift let go, while '&' without Shift falls back to its
// position, K1. Letters match in either case.
TEST(KeyboardLayout, ATypedCharacterChoosesTheModelsKeyElseThePositionDoes) {
    using host::ModelKey;
    const struct {
        std::optional<char32_t> typed;  // with the modifiers held
        // Empty for a key with no place on the model; if the character finds no key either, the
        // result is empty too.
        std::optional<Scan> position;
        bool shift_held;
        // The second value of ModelKey, false when left out, says that the model's Shift must be
        // let go for this key, as key_down's last argument does above.
        std::optional<ModelKey> expected;
    } cases[] = {
        {U'y', Scan::Z, false, ModelKey{Scan::Y}},          // a German keyboard's Y
        {U'z', Scan::Y, false, ModelKey{Scan::Z}},          // and its Z
        {U'a', Scan::Q, false, ModelKey{Scan::A}},          // a French keyboard's A
        {U'Z', Scan::W, true, ModelKey{Scan::Z}},           // a capital: that letter's key
        {U'A', Scan::Q, false, ModelKey{Scan::A}},          // with Caps Lock: the model's own
        {U',', Scan::M, false, ModelKey{Scan::Comma}},      // unshifted punctuation
        {U'-', Scan::Slash, false, ModelKey{Scan::Minus}},  //
        {U'&', Scan::K1, false, ModelKey{Scan::K1}},  // typed with Shift on the model: by position
        {U'!', Scan::K1, true, ModelKey{Scan::K1}},   // Shift+1 on both
        {U'3', Scan::K3, true, ModelKey{Scan::K3, true}},         // French Shift+'"': Shift up
        {U'.', Scan::Comma, true, ModelKey{Scan::Period, true}},  // French Shift+';'
        {U'/', Scan::K7, true, ModelKey{Scan::Slash, true}},      // German Shift+7
        {U'?', Scan::Minus, true, ModelKey{Scan::Slash}},         // German Shift+'ß'
        {U'\u00f6', Scan::Semicolon, false, ModelKey{Scan::Semicolon}},  // not on the model
        {U' ', Scan::Space, true, ModelKey{Scan::Space}},
        {U'\r', Scan::Enter, false, ModelKey{Scan::Enter}},
        {std::nullopt, Scan::Up, true, ModelKey{Scan::Up}},  // types nothing
        {U'<', std::nullopt, false, std::nullopt},  // a key the model does not have, typing '<'
    };
    // The character is printed as its code number, 0 standing for a key that types nothing.
    for (const auto& c : cases)
        EXPECT_EQ(host::model_key(c.typed, c.position, c.shift_held), c.expected)
            << "typed " << static_cast<std::uint32_t>(c.typed.value_or(0));
}

}  // namespace
