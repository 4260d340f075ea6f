// Share links: what goes in comes out, and every damaged, foreign or oversized link is refused
// with its reason.
#include "host/share/share_link.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/script/recorder.h"

namespace {

// Scripts are packed into links of the form game.html#run=version.game.data and unpacked again,
// for both link versions. decode_share_link is told which game it serves and how large a script
// may become, and returns either the script or the reason for refusing. The damaged links are made
// by cutting up or altering good ones, so that each gets as far as the check under test. This
// limit is roomy enough that only the test of the bound, which passes its own, runs into it.
constexpr std::size_t kLimit = 8 * 1024 * 1024;
// The waits land on retraces: 1299 ms is the 77th after the first (17,024 + 77 * 19,912 clocks),
// then come 3 and 11 more. Version 2 can therefore pack these lines as inputs and not as plain
// text.
const std::string kScript =
    "time 12:00:00\nwait 1299ms\ndown Space\nwait 50ms\nup Space\nwait 183ms\ndown N\n";

// The last dot ends the header, since base64url has no dot among its characters. A string without
// any dot comes back whole, as npos + 1 is 0.
std::string data_of(const std::string& link) {
    return link.substr(link.rfind('.') + 1);
}

TEST(ShareLink, CarriesTheScriptForItsGameOnly) {
    // The scripts cover nothing at all, a recording, a long run of one letter, and a last line
    // without its newline.
    for (const int version : {1, 2})
        for (const std::string& script : {std::string(), kScript, std::string(300'000, 'x'),
                                          std::string("press Space\nwait 1s\nend")}) {
            const auto link = host::share_link("trog", script, version);
            EXPECT_TRUE(link.starts_with("trog.html#run=" + std::to_string(version) + ".trog."))
                << link;
            EXPECT_TRUE(host::is_share_link(link));
            const auto back = host::decode_share_link(link, "trog", kLimit);
            ASSERT_TRUE(back.value) << back.error;
            EXPECT_EQ(*back.value, script);
            // Whatever comes before the mark: the site's address.
            const auto there =
                host::decode_share_link("https://example.org/a/" + link, "trog", kLimit);
            // An empty optional is unequal to any string, even the empty script, so a refusal
            // fails here without an ASSERT.
            EXPECT_EQ(there.value, script);
        }
    // Without a version argument the link is of version 2.
    EXPECT_TRUE(host::share_link("trog", kScript).starts_with("trog.html#run=2.trog."));
    EXPECT_FALSE(host::is_share_link(kScript));
    // A space before the mark is enough to make it plain text.
    EXPECT_FALSE(host::is_share_link("trog.html #run=1"));
}

// Links made by earlier versions read as they did then.
TEST(ShareLink, LinksOfEachVersionStillRead) {
    // The links are spelled out, not built by share_link: if packing and unpacking changed
    // together, a round trip would still pass while links already handed out stopped working.
    for (const char* link : {"trog.html#run=1.trog."
                             "eNorycxNVTA0sjIwACKu8sTMEiDP0jK3mCslvzxPIbggMTkVImxqABQsLUAWMrQwhin0"
                             "4wIAPuwWfSEa8NE",
                             "trog.html#run=2.trog.eNr7eOAik681MwM3HwAZ7wMpoNUjYA"}) {
        const auto r = host::decode_share_link(link, "trog", kLimit);
        EXPECT_EQ(r.value, kScript) << link << ": " << r.error;
    }
}

// A recording of inputs at retraces, at random gaps and of random keys as a monkey's, packs to
// less than half as many characters in version 2.
TEST(ShareLink, ARecordingsLinkIsShorterInVersion2) {
    // 17,024 clocks to the first retrace and 19,912 between retraces. Inputs off this grid would
    // be stored as lines of text and spoil the comparison.
    constexpr std::uint64_t kFirstRetrace = 224 * 76, kFrame = 262 * 76;
    constexpr pc::Scan kKeys[] = {pc::Scan::Left, pc::Scan::Right, pc::Scan::Up,   pc::Scan::Down,
                                  pc::Scan::F1,   pc::Scan::Enter, pc::Scan::Space};
    std::vector<host::Input> inputs;
    std::set<pc::Scan> held;
    std::uint64_t state = 7, retrace = 0;
    for (int i = 0; i < 1000; ++i) {
        // Unsigned arithmetic wraps at 2^64 by definition, so the sequence is the same everywhere.
        // The values are taken from the upper bits because the low bits of such a generator repeat
        // after short periods.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The gap is 1 to 23 retraces, so no two inputs share one.
        retrace += 1 + (state >> 33) % 23;
        const auto key = kKeys[(state >> 50) % std::size(kKeys)];
        // insert reports whether the key was newly added: if so this is a press, otherwise the key
        // was held and is let go.
        const bool down = held.insert(key).second;
        if (!down) held.erase(key);
        inputs.push_back(host::key_input(key, down, kFirstRetrace + retrace * kFrame));
    }
    const auto script = host::recording_text(43'200, inputs, inputs.back().time + kFrame);
    const auto v1 = host::share_link("trog", script, 1), v2 = host::share_link("trog", script);
    EXPECT_LT(v2.size() * 2, v1.size()) << v1.size() << " " << v2.size();
    // The shorter link counts only if the same text comes out of it.
    EXPECT_EQ(host::decode_share_link(v2, "trog", kLimit).value, script);
}

// Twenty characters are five whole base64 groups, so that cut still decodes and the checksum has
// to catch it. Bytes packed as version 1 carry a good checksum, which is how the damaged records
// get as far as the record reader.
TEST(ShareLink, RefusesWhatItCannotTrustWithItsReason) {
    const auto link = host::share_link("trog", kScript);
    const std::string head = "trog.html#run=2.trog.";
    const struct {
        std::string link;
        const char* why;
    } cases[] = {
        {"trog.html#run=99.trog." + data_of(link),
         "the link is of version 99, which this program (link version 2) does not know"},
        {"trog.html#run=0.trog." + data_of(link),
         "the link is of version 0, which this program (link version 2) does not know"},
        // Records of version 2 that no version 2 writes: the bytes as a version 1 link packs them.
        {"trog.html#run=2.trog." + data_of(host::share_link("trog", "\xF5", 1)),
         "the link's recording is refused: its records are damaged"},
        {"trog.html#run=2.trog." + data_of(host::share_link("trog", std::string(1, '\0'), 1)),
         "the link's recording is refused: its records are damaged"},
        {"boxhops.html#run=1.boxhops." + data_of(link),
         "the link is a run of boxhops, not of trog"},
        {head + data_of(link).substr(0, 20),
         "the link was changed or cut short (its checksum does not match)"},
        {link.substr(0, link.size() - 1), "the link was changed or cut short (not base64url)"},
        {head, "the link is cut short (no recording)"},
        {"trog.html#run=1.trog", "the link is cut short (no recording)"},
        {"trog.html#run=", "the link is cut short (no version and game)"},
        {head + data_of(link) + "!", "the link was changed or cut short (not base64url)"},
        {head + data_of(link) + "AAAA",
         "the link was changed or cut short (its checksum does not match)"},
        {"trog.html", "not a share link (no #run=)"},
        {head + std::string(host::kMaxShareLinkBytes, 'A'),
         "the link is longer than 8 MiB; refused"},
    };
    for (const auto& c : cases) {
        const auto r = host::decode_share_link(c.link, "trog", kLimit);
        // One of the links is over 8 MiB long, so a failure prints its start and its size.
        EXPECT_FALSE(r.value) << c.link.substr(0, 80);
        EXPECT_EQ(r.error, c.why) << c.link.substr(0, 80) << " (" << c.link.size() << ")";
    }
}

TEST(ShareLink, EveryChangedCharacterOfTheDataIsRefused) {
    const auto link = host::share_link("trog", kScript);
    const auto from = link.rfind('.') + 1;
    for (std::size_t i = from; i < link.size(); ++i) {
        for (const char other : {'A', 'z', '-', '_', '0'}) {
            // Putting back the same character would leave a good link, which is rightly accepted.
            if (other == link[i]) continue;
            auto changed = link;
            changed[i] = other;
            const auto r = host::decode_share_link(changed, "trog", kLimit);
            // The reason is left open: a changed character may break the packing itself or only
            // the checksum.
            EXPECT_FALSE(r.value) << "character " << i << " made " << other;
        }
    }
}

TEST(ShareLink, UnpackingStopsAtTheBound) {
    // Two megabytes of one letter pack to a few kilobytes: a small link, a large script.
    constexpr std::size_t kMiB = 1024 * 1024;
    const auto link = host::share_link("trog", std::string(2 * kMiB, 'x'));
    // A link this small passes the limit on link length, so the bound has to be kept on what comes
    // out.
    EXPECT_LT(link.size(), 4'000u);
    const auto r = host::decode_share_link(link, "trog", kMiB);
    EXPECT_FALSE(r.value);
    EXPECT_EQ(r.error,
              "the link's recording is refused: it unpacks to more than 1 MiB, the most "
              "a script may hold");
    // The bound itself is allowed: exactly 2 MiB unpacks under a limit of 2 MiB.
    EXPECT_TRUE(host::decode_share_link(link, "trog", 2 * kMiB).value);
}

}  // namespace
