// Share link records: every text comes back byte for byte, a recording's inputs take two bytes
// each, and damaged records are refused.
#include "host/share/share_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/key_names.h"
#include "host/script/recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kLimit = 1 << 20;

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(ShareRecords, PackToTheseBytes) {
    const struct {
        std::string text;
        Bytes records;
    } cases[] = {
        {"", {}},
        // 43200 s; Space (59) 77 retraces on, let go 3 retraces later at the front of the list,
        // N (13) pressed 11 retraces on behind Space.
        {"time 12:00:00\nwait 1299ms\ndown Space\nwait 50ms\nup Space\nwait 183ms\ndown N\n",
         {0xF1, 0xC0, 0xD1, 0x02, 77, 59, 3, 0, 11, 14}},
        // Two inputs at one retrace (no wait between), a second press of a held key, the button
        // and the stick.
        {"wait 297ms\ndown LShift\ndown A\ndown A\nbutton down\nwait 17ms\nstick 0 255\n"
         "button up\n",
         {17, 62, 0, 1, 0, 0x54, 0, 0xA9, 1, 0xA8, 0, 255, 0, 0xAA}},
        // 2000 retraces on: beyond a byte.
        {"wait 297ms\ndown A\nwait 33377ms\nup A\n", {17, 0, 0xF0, 0xE0, 0x0D, 0}},
        // Waits the retraces cannot carry (5 ms before the first, a wait of 0), whose inputs are
        // lines; waits that follow one another; a wait at the end.
        {"wait 5ms\ndown A\nwait 0ms\nup A\nwait 7ms\nwait 9ms\nwait 3ms\n",
         {0xF2, 5,   0xF3, 'd', 'o', 'w',  'n',  ' ', 'A',  '\n', 0xF2, 0,
          0xF3, 'u', 'p',  ' ', 'A', '\n', 0xF2, 7,   0xF2, 9,    0xF2, 3}},
        // Lines the records do not know, as they are; the last without its '\n'.
        {"# a comment\npress Space\ndown Nothing\nstick 1 256\ntime 24:00:00\nwait 08ms\n\nend",
         bytes("\xF3# a comment\n\xF3press Space\n\xF3"
               "down Nothing\n\xF3stick 1 256\n\xF3time 24:00:00\n\xF3wait 08ms\n\xF3\n\xF4"
               "end")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::pack_records(c.text), c.records) << c.text;
        const auto back = host::unpack_records(c.records, kLimit);
        ASSERT_TRUE(back.value) << back.error;
        EXPECT_EQ(*back.value, c.text);
    }
}

// A recording as the recorder writes it, of every key name pressed and let go at retraces.
TEST(ShareRecords, ARecordingOfEveryKeyTakesTwoBytesAnInput) {
    constexpr std::uint64_t kFirstRetrace = 224 * 76, kFrame = 262 * 76;
    std::vector<host::Input> inputs;
    std::uint64_t retrace = 5;
    for (std::size_t i = 0; !host::key_name_at(i).empty(); ++i) {
        const auto key = *host::key_from_name(host::key_name_at(i));
        inputs.push_back(host::key_input(key, true, kFirstRetrace + retrace * kFrame));
        retrace += 1 + i % 30;
        inputs.push_back(host::key_input(key, false, kFirstRetrace + retrace * kFrame));
    }
    ASSERT_EQ(inputs.size(), 2u * 84);
    const auto text = host::recording_text(0, inputs, inputs.back().time);
    const auto records = host::pack_records(text);
    EXPECT_EQ(records.size(), 2 + inputs.size() * 2);  // "time 00:00:00", then no input a line
    EXPECT_EQ(host::unpack_records(records, kLimit).value, text);
}

TEST(ShareRecords, RefusesDamagedRecordsAndStopsAtTheBound) {
    const struct {
        Bytes records;
        const char* why;
    } cases[] = {
        {{0xF5}, "its records are damaged"},
        {{3}, "its records are damaged"},                                   // no input byte
        {{3, 0xAB}, "its records are damaged"},                             // an unknown input
        {{3, 0xA8, 1}, "its records are damaged"},                          // a stick cut short
        {{0xF1, 0xC0, 0xA3, 0x05}, "its records are damaged"},              // 86400 s
        {{0xF2, 0x80, 0x80, 0x80, 0x80, 0x10}, "its records are damaged"},  // 2^32
        {{0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
         "its records are damaged"},  // beyond ten days of time
        {{0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0}, "its records are damaged"},
        {{0xF3, 'a'}, "its records are damaged"},  // a line without its end
        {{0xF4, 'a', '\n'}, "its records are damaged"},
    };
    for (const auto& c : cases) {
        const auto r = host::unpack_records(c.records, kLimit);
        EXPECT_FALSE(r.value) << static_cast<int>(c.records[0]);
        EXPECT_EQ(r.error, c.why);
    }
    Bytes big(3 << 20, 0xF3);
    for (std::size_t i = 1; i < big.size(); i += 2) big[i] = '\n';
    const auto r = host::unpack_records(big, kLimit);
    EXPECT_EQ(r.error, "it unpacks to more than 1 MiB, the most a script may hold");
}

}  // namespace
