// The figures: drawn with shape strings, circles, fills and boxes, then captured as image blocks.
#include "trog/costs.h"
#include "trog/game.h"

namespace trog {

using services::BlockAction;

void Game::shapes(std::initializer_list<std::string_view> strings) {
    for (std::string_view s : strings) services_.shapes.draw_shape(s);
}

// Fills from the pen plus (dx, dy) up to the border of the same colour.
void Game::paint_from_pen(int dx, int dy, int colour) {
    services_.draw.paint_region(dx, dy, colour, colour, true);
}

// Each figure ends with its capture. The statements that draw a figure take their time, so the
// title picture builds up figure by figure.
void Game::capture(int x1, int y1, int x2, int y2, Image& image) {
    services_.draw.capture_block(x1, y1, x2, y2, image);
    machine_.charge(kWorkCosts.figure);
}

void Game::put(int x, int y, const Image& image, BlockAction action) {
    services_.draw.put_block(x, y, image, action);
}

void Game::box(int x1, int y1, int x2, int y2, int colour) {
    services_.draw.draw_line(x1, y1, x2, y2, colour, services::LineKind::FilledBox);
}

// The lower half of a circle with a flame above it; the flame's outline runs from the arc's left
// end over the top to its right end, since the pen starts at the circle's centre.
void Game::draw_fire_ball(int cx, int cy) {
    services_.draw.draw_circle(cx, cy, 6, 2, 3.14, 0.0);
    shapes({"s4c2bl6u2r1u2r2u2r2u3", "r2d3r2d2r2d2r1d2"});
    paint_from_pen(-2, 0, 2);
}

// Every figure stays on the screen: together they are the title picture. Later images are made
// from earlier ones, so the order matters.
void Game::make_sprites() {
    make_people();
    make_props();
    make_carriers();
    make_stage_two_figures();
}

// The ape, the player walking, jumping and falling, and the lady.
void Game::make_people() {
    shapes({"s12c3bm140,120", "u2e1u2g3u1e3r1h1e1r1f1g1r1", "f3d1h3d2f1d2l1u1h1l1g1d1l1"});
    services_.draw.paint_region(141, 119, 3, 3);
    capture(131, 93, 164, 123, img_ape);

    shapes({"s10c3bm80,120", "u3u2g2u1e2r1h1e1r1f1g1r1", "f2d1h2d2d3l1u2l1d2l1"});
    services_.draw.paint_region(81, 119, 3, 3);
    capture(73, 101, 93, 120, img_walker);

    shapes({"s10c3bm12,118", "u1r3u2l2u1r3h1e1r1f1g1r3", "d1l2d2r3d1l8"});
    paint_from_pen(4, -1, 3);
    capture(12, 105, 32, 118, img_jumper);

    shapes({"s10c3bm205,120", "u1l2e3l1d1l1u2e1r1h1e1r1f1g1r1", "f1d2l1u1l1f3l2d1l1u1l1d1l1"});
    services_.draw.paint_region(206, 119, 2, 3);
    capture(199, 101, 216, 120, img_lady);

    shapes({"s10c3bm270,100", "d3d2h2d1f2r1g1f1r1e1h1r1", "e2u1g2u2u3l1d2l1u2l1"});
    paint_from_pen(1, 3, 3);
    capture(264, 100, 282, 118, img_faller);
}

// The oil drum, a barrel, the ape with a barrel, a fire ball, a ladder and a girder.
void Game::make_props() {
    box(70, 62, 97, 73, 3);
    services_.screen.locate(9, 10);
    services_.screen.print_text({"OIL"});
    capture(70, 62, 97, 73, img_drum);

    services_.draw.draw_circle(208, 68, 6, 3, 0.0, 6.28);
    paint_from_pen(0, 0, 3);
    capture(202, 62, 214, 73, img_barrel);

    put(66, 144, img_ape, BlockAction::Pset);
    put(69, 156, img_drum, BlockAction::Pset);
    capture(66, 144, 99, 174, img_ape_barrel);

    draw_fire_ball(208, 160);
    capture(202, 150, 214, 165, img_fire_ball);

    shapes({"s4c1bm141,80", "u8r2d3r6u3r2d8l2u3l6d3l2"});
    paint_from_pen(1, -1, 1);
    capture(141, 72, 151, 80, img_ladder);
    put(141, 63, img_ladder, BlockAction::Pset);
    put(141, 54, img_ladder, BlockAction::Pset);

    shapes({"s4c1bm130,156", "r35d1l35bd2r35d1l35", "c2bu1br4u2r1d2r1u2br6d2r1u2r1d2",
            "br6u2r1d2r1u2br6d2r1u2r1d2"});
    capture(130, 156, 165, 160, img_girder);
}

// The player carrying the lady: a colour-2 shape over each of the player's figures.
void Game::make_carriers() {
    put(264, 58, img_walker);
    shapes({"s8c2bm268,75u3r1u1r3u2r1u2r1d6l5d2l1"});
    paint_from_pen(6, -6, 2);
    capture(264, 58, 284, 77, img_carrier);

    put(12, 60, img_jumper);
    shapes({"s8c2bm12,70r3u1r3u2r1u2r1d6l8u1"});
    paint_from_pen(10, -1, 2);
    capture(12, 60, 32, 73, img_carrier_jump);

    put(264, 148, img_faller);
    shapes({"s8c2bm267,165u6r5u2r1d3l1d1l3d2l1d2l1"});
    paint_from_pen(1, -8, 2);
    capture(264, 148, 282, 166, img_carrier_fall);
}

// Stage 2's block, the ape holding it and the ape holding a fire ball.
void Game::make_stage_two_figures() {
    box(19, 150, 30, 169, 3);
    capture(19, 150, 30, 169, img_block);

    put(6, 8, img_ape);
    put(10, 16, img_block, BlockAction::Or);
    capture(6, 8, 39, 38, img_ape_block);

    put(256, 8, img_ape);
    draw_fire_ball(266, 24);
    capture(256, 8, 289, 38, img_ape_fire);
}

}  // namespace trog
