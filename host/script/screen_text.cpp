// The screen-text reader behind waitfor and expect.
#include "host/script/screen_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "pc/font.h"
#include "pc/machine.h"

namespace host {

namespace {

std::uint64_t glyph_mask(const pc::Glyph& g) {
    std::uint64_t m = 0;
    for (int row = 0; row < 8; ++row) m = m << 8 | g[static_cast<std::size_t>(row)];
    return m;
}

// The font's glyphs by their masks: a table of open addressing, the first character of a mask
// kept (a lookup for every colour of every cell read).
class FontIndex {
  public:
    FontIndex() {
        for (int c = 33; c < 127; ++c) {
            const std::uint64_t m = glyph_mask(pc::glyph(static_cast<std::uint8_t>(c)));
            if (m == 0) continue;
            std::size_t i = slot(m);
            while (masks_[i] != 0 && masks_[i] != m) i = (i + 1) % kSlots;
            if (masks_[i] == 0) masks_[i] = m, chars_[i] = static_cast<char>(c);
        }
    }
    char find(std::uint64_t mask) const {
        for (std::size_t i = slot(mask);; i = (i + 1) % kSlots) {
            if (masks_[i] == 0) return kUnreadable;  // no glyph's mask is 0
            if (masks_[i] == mask) return chars_[i];
        }
    }

  private:
    static constexpr std::size_t kSlots = 256;  // more than twice the printable characters
    static std::size_t slot(std::uint64_t m) { return (m * 0x9E3779B97F4A7C15ull) >> 56; }
    std::array<std::uint64_t, kSlots> masks_{};
    std::array<char, kSlots> chars_{};
};

// The picture as the reader sees it: the native picture, or the 160x100 half-block screen.
struct View {
    int width = 0, height = 0;
    const std::uint32_t* pixels = nullptr;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Where `colour` is among a cell's 64 pixels (row by row): bit 63 for the first. Compared all at
// once, which the compiler turns into vector compares, then each row's eight flags gathered into
// a byte by one multiplication (no two of its products overlap).
std::uint64_t mask_of(const std::array<std::uint32_t, 64>& pixels, std::uint32_t colour) {
    std::array<std::uint8_t, 64> same{};
    for (std::size_t i = 0; i < 64; ++i) same[i] = pixels[i] == colour;
    std::uint64_t mask = 0;
    for (std::size_t row = 0; row < 64; row += 8) {
        std::uint64_t flags = 0;  // byte x is 1 where pixel x of the row has the colour
        for (std::size_t x = 0; x < 8; ++x) flags |= std::uint64_t{same[row + x]} << (8 * x);
        mask = mask << 8 | (flags * 0x8040201008040201ull) >> 56;
    }
    return mask;
}

char read_cell(const View& v, int x0, int y0, const FontIndex& font) {
    const std::size_t width = static_cast<std::size_t>(v.width);
    const std::uint32_t* top =
        v.pixels + static_cast<std::size_t>(y0) * width + static_cast<std::size_t>(x0);
    std::array<std::uint32_t, 64> pixels;
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x) pixels[y * 8 + x] = top[y * width + x];
    // Most cells are blank: one colour.
    const std::uint32_t first = pixels[0];
    std::uint32_t differ = 0;
    for (const std::uint32_t p : pixels) differ |= p ^ first;
    if (differ == 0) return ' ';
    // The pixels of each colour, the colours in the order they first appear (top left first):
    // one mask a colour, looked up in the font, rather than the font tried against the cell.
    std::uint64_t untried = ~std::uint64_t{0};
    while (untried != 0) {
        const std::uint32_t colour = pixels[static_cast<std::size_t>(std::countl_zero(untried))];
        const std::uint64_t mask = mask_of(pixels, colour);
        if (char ch = font.find(mask); ch != kUnreadable) return ch;
        untried &= ~mask;
    }
    return kUnreadable;
}

// The cell of 320x200 graphics at (8 column, 8 row), read as read_cell reads the picture, from
// video memory: `colour_pixels` holds, for each byte, its pixels of each colour (four bits, the
// leftmost pixel highest, in byte c of the word for colour c).
char read_graphics_cell(const std::array<std::uint8_t, pc::kVideoMemorySize>& memory,
                        const std::array<std::uint32_t, 256>& colour_pixels, int column, int row,
                        const FontIndex& font) {
    std::array<std::uint64_t, 4> masks{};  // by colour; bit 63 is the top left pixel
    for (int line = 0; line < 8; ++line) {
        const std::uint32_t at =
            pc::graphics_line_offset(row * 8 + line) + 2 * static_cast<std::uint32_t>(column);
        const std::uint32_t bits = colour_pixels[memory[at]] << 4 | colour_pixels[memory[at + 1]];
        for (std::size_t c = 0; c < 4; ++c) masks[c] = masks[c] << 8 | (bits >> (8 * c) & 0xFF);
    }
    // The colours present, in the order they first appear (top left first), as read_cell has
    // them.
    std::array<std::uint64_t, 4> present{};
    std::size_t count = 0;
    for (const std::uint64_t mask : masks) {
        if (mask == 0) continue;
        std::size_t at = count++;
        for (; at > 0 && std::countl_zero(present[at - 1]) > std::countl_zero(mask); --at)
            present[at] = present[at - 1];
        present[at] = mask;
    }
    if (count == 1) return ' ';
    for (std::size_t i = 0; i < count; ++i)
        if (char ch = font.find(present[i]); ch != kUnreadable) return ch;
    return kUnreadable;
}

// One pixel of each 4x2 block, or nothing when some block is not of one colour.
std::optional<std::vector<std::uint32_t>> half_block_screen(const pc::Picture& p) {
    if (p.width != 640 || p.height != 200) return std::nullopt;
    std::vector<std::uint32_t> out;
    out.reserve(160 * 100);
    for (int y = 0; y < p.height; y += 2) {
        const std::uint32_t* r0 = &p.pixels[static_cast<std::size_t>(y * p.width)];
        const std::uint32_t* r1 = r0 + p.width;
        for (int x = 0; x < p.width; x += 4) {
            const auto c = r0[x];
            for (int dx = 0; dx < 4; ++dx)
                if (r0[x + dx] != c || r1[x + dx] != c) return std::nullopt;
            out.push_back(c);
        }
    }
    return out;
}

const FontIndex& font_index() {
    static const FontIndex font;  // built once from the font in ROM; never changes
    return font;
}

void read_rows(const View& v, int step, std::vector<std::string>& rows, const FontIndex& font) {
    for (int y = 0; y + 8 <= v.height; y += step)
        for (int phase = 0; phase < 8; phase += step) {
            std::string row;
            for (int x = phase; x + 8 <= v.width; x += 8) row += read_cell(v, x, y, font);
            rows.push_back(std::move(row));
        }
}

}  // namespace

std::vector<std::string> read_screen_text(const pc::Picture& p) {
    const FontIndex& font = font_index();
    std::vector<std::string> rows;
    if (auto half = half_block_screen(p))
        read_rows(View{160, 100, half->data()}, 4, rows, font);
    else
        read_rows(View{p.width, p.height, p.pixels.data()}, 8, rows, font);
    return rows;
}

namespace {
constexpr int kHalfWidth = 160, kHalfHeight = 100;
// The cells of 320x200 graphics on the reader's grid.
constexpr int kGraphicsRows = pc::kGraphicsLines / 8, kGraphicsColumns = pc::kGraphicsWidth / 8;
constexpr std::size_t kWord = sizeof(std::uint64_t);
static_assert(kGraphicsRows * kGraphicsColumns <= 64 * 16);  // ScreenReader's bits of cells
// The grid of the reader: cells 8x8 at every `step` pixels down and across.
struct Grid {
    View view;
    int step;
    int phases() const { return 8 / step; }
    int stride() const { return view.width / 8; }  // the most cells a row has
};
}  // namespace

void ScreenReader::update_half_blocks(pc::Rect area) {
    const auto& p = native_.picture();
    const int bx1 = std::min(kHalfWidth, (area.x + area.w + 3) / 4);
    const int by1 = std::min(kHalfHeight, (area.y + area.h + 1) / 2);
    for (int by = area.y / 2; by < by1; ++by) {
        const std::uint32_t* r0 = &p.pixels[static_cast<std::size_t>(by * 2 * p.width)];
        const std::uint32_t* r1 = r0 + p.width;
        for (int bx = area.x / 4; bx < bx1; ++bx) {
            const int x = bx * 4;
            const auto c = r0[x];
            bool mixed = false;
            for (int dx = 0; dx < 4; ++dx) mixed = mixed || r0[x + dx] != c || r1[x + dx] != c;
            const auto i = static_cast<std::size_t>(by * kHalfWidth + bx);
            half_[i] = c;
            if (mixed != mixed_[i]) {
                mixed_[i] = mixed;
                mixed_count_ = mixed ? mixed_count_ + 1 : mixed_count_ - 1;
            }
        }
    }
}

void ScreenReader::read_all() {
    const auto& p = native_.picture();
    rows_.clear();
    if (half_view_)
        read_rows(View{kHalfWidth, kHalfHeight, half_.data()}, 4, rows_, font_index());
    else
        read_rows(View{p.width, p.height, p.pixels.data()}, 8, rows_, font_index());
    words_ = (static_cast<std::size_t>(p.width / 8) + 63) / 64;
    changed_cells_.assign(rows_.size() * words_, 0);
    changed_rows_.clear();
}

void ScreenReader::read_changes() {
    const auto& p = native_.picture();
    const Grid g = half_view_ ? Grid{View{kHalfWidth, kHalfHeight, half_.data()}, 4}
                              : Grid{View{p.width, p.height, p.pixels.data()}, 8};
    const int scale_x = half_view_ ? 4 : 1, scale_y = half_view_ ? 2 : 1;
    // The first multiple of the step at or after v.
    auto up = [&](int v) { return (std::max(v, 0) + g.step - 1) / g.step * g.step; };
    // First every cell of the grid that overlaps a changed area is marked, a row's run of them at
    // once (an area is often one line of pixels, and eight of them cross the same cells); then
    // each marked cell is read once.
    for (const pc::Rect& r : native_.changed()) {
        // The area in the reader's pixels; a cell at x overlaps it when x0 - 7 <= x < x1.
        const int x0 = r.x / scale_x, x1 = (r.x + r.w + scale_x - 1) / scale_x;
        const int y0 = r.y / scale_y, y1 = (r.y + r.h + scale_y - 1) / scale_y;
        const int last_y = std::min(y1 - 1, g.view.height - 8);
        const int last_x = std::min(x1 - 1, g.view.width - 8);
        for (int y = up(y0 - 7); y <= last_y; y += g.step)
            for (int phase = 0; phase < g.phases(); ++phase) {
                // The cells of this row lie at x = phase * step + 8 * column.
                const int offset = phase * g.step;
                const int first = (std::max(x0 - 7 - offset, 0) + 7) / 8;
                if (last_x < offset || first > (last_x - offset) / 8) continue;
                mark(static_cast<std::size_t>(y / g.step * g.phases() + phase),
                     static_cast<std::size_t>(first),
                     static_cast<std::size_t>((last_x - offset) / 8));
            }
    }
    for (const std::size_t row : changed_rows_) {
        const int y = static_cast<int>(row) / g.phases() * g.step;
        const int offset = static_cast<int>(row) % g.phases() * g.step;
        for (std::size_t w = 0; w < words_; ++w) {
            std::uint64_t& bits = changed_cells_[row * words_ + w];
            for (; bits != 0; bits &= bits - 1) {
                const std::size_t column =
                    w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                rows_[row][column] =
                    read_cell(g.view, offset + static_cast<int>(column) * 8, y, font_index());
            }
        }
    }
    changed_rows_.clear();
}

void ScreenReader::mark(std::size_t row, std::size_t first, std::size_t last) {
    std::uint64_t* words = &changed_cells_[row * words_];
    if (std::all_of(words, words + words_, [](std::uint64_t w) { return w == 0; }))
        changed_rows_.push_back(row);
    for (std::size_t w = first / 64; w <= last / 64; ++w) {
        const std::size_t lo = w == first / 64 ? first % 64 : 0;
        const std::size_t hi = w == last / 64 ? last % 64 : 63;
        words[w] |= (~std::uint64_t{0} >> (63 - hi)) & (~std::uint64_t{0} << lo);
    }
}

// Values of a pixel shown in one colour are one colour to the reader: each value's colour, as the
// first value of that colour.
std::array<std::uint8_t, 4> colour_classes(const pc::Adapter& a) {
    const auto colours = pc::graphics_colours(a.mode_control(), a.color_select());
    std::array<std::uint8_t, 4> of{};
    for (std::size_t v = 0; v < 4; ++v)
        of[v] = static_cast<std::uint8_t>(std::find(colours.begin(), colours.end(), colours[v]) -
                                          colours.begin());
    return of;
}

void ScreenReader::read_graphics_all(const pc::Adapter& a) {
    colour_pixels_.fill(0);
    for (std::size_t b = 0; b < 256; ++b)
        for (std::size_t pixel = 0; pixel < 4; ++pixel)
            colour_pixels_[b] |= (8u >> pixel) << (8 * colour_of_[(b >> (6 - 2 * pixel)) & 3]);
    memory_ = a.memory();
    rows_.assign(kGraphicsRows, std::string(kGraphicsColumns, ' '));
    const FontIndex& font = font_index();
    for (int row = 0; row < kGraphicsRows; ++row)
        for (int column = 0; column < kGraphicsColumns; ++column)
            rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                read_graphics_cell(memory_, colour_pixels_, column, row, font);
}

void ScreenReader::read_graphics_changes(const pc::Adapter& a) {
    const auto& mem = a.memory();
    for (std::size_t b = 0; b < pc::kVideoBlocks; ++b) {
        if (a.block_generation(b) <= seen_) continue;
        // A word at a time: most of a block changed is stored again as it was.
        for (std::size_t o = b * pc::kVideoBlockSize; o < (b + 1) * pc::kVideoBlockSize;
             o += kWord) {
            std::array<std::uint8_t, kWord> was{};
            std::memcpy(was.data(), &memory_[o], kWord);
            if (std::memcmp(was.data(), &mem[o], kWord) == 0) continue;
            std::memcpy(&memory_[o], &mem[o], kWord);
            for (std::size_t i = 0; i < kWord; ++i) {
                if (mem[o + i] == was[i]) continue;
                const std::size_t in_bank = (o + i) % pc::kOddLineBank;
                const std::size_t y =
                    in_bank / pc::kBytesPerGraphicsLine * 2 + (o + i) / pc::kOddLineBank;
                if (y >= static_cast<std::size_t>(pc::kGraphicsLines)) continue;  // not shown
                const std::size_t cell =
                    y / 8 * kGraphicsColumns + in_bank % pc::kBytesPerGraphicsLine / 2;
                changed_graphics_cells_[cell / 64] |= std::uint64_t{1} << (cell % 64);
            }
        }
    }
    const FontIndex& font = font_index();
    for (std::size_t w = 0; w < changed_graphics_cells_.size(); ++w)
        for (std::uint64_t& bits = changed_graphics_cells_[w]; bits != 0; bits &= bits - 1) {
            const std::size_t cell = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const int row = static_cast<int>(cell / kGraphicsColumns);
            const int column = static_cast<int>(cell % kGraphicsColumns);
            rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                read_graphics_cell(memory_, colour_pixels_, column, row, font);
        }
}

const std::vector<std::string>& ScreenReader::rows(const pc::Machine& m) {
    const pc::Adapter& a = m.adapter;
    // 320x200 graphics is read from video memory, cell by cell, in the picture's colours; the
    // picture itself is not rendered. A register change that keeps which values share a colour
    // (a flashing palette) changes no text.
    if (graphics_ && a.register_generation() <= seen_) {
        if (a.generation() != seen_) read_graphics_changes(a);
        seen_ = a.generation();
        return rows_;
    }
    if (pc::shows_320x200_graphics(m)) {
        const auto classes = colour_classes(a);
        if (graphics_ && classes == colour_of_) {
            read_graphics_changes(a);
        } else {
            colour_of_ = classes;
            read_graphics_all(a);
        }
        graphics_ = true;
        seen_ = a.generation();
        return rows_;
    }
    // Any other picture is rendered and read where it changed; after graphics, all of it.
    const bool after_graphics = std::exchange(graphics_, false);
    native_.update(m);
    const auto& p = native_.picture();
    const bool wide = p.width == 2 * kHalfWidth * 2 && p.height == 2 * kHalfHeight;
    if (native_.all_changed() || after_graphics) {
        mixed_count_ = 0;
        if (wide) {
            half_.assign(static_cast<std::size_t>(kHalfWidth * kHalfHeight), 0);
            mixed_.assign(half_.size(), false);
            update_half_blocks({0, 0, p.width, p.height});
        }
        half_view_ = wide && mixed_count_ == 0;
        read_all();
        return rows_;
    }
    if (native_.changed().empty()) return rows_;
    if (wide) {
        for (const pc::Rect& r : native_.changed()) update_half_blocks(r);
        if ((mixed_count_ == 0) != half_view_) {
            half_view_ = !half_view_;
            read_all();
            return rows_;
        }
    }
    read_changes();
    return rows_;
}

bool rows_contain(const std::vector<std::string>& rows, std::string_view text) {
    for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace host
