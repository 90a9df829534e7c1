// The golden bee: drawn from shapes in its own frame, so each heading is lit from the same
// side, with a ten-frame wing-beat loop; and the caught bee, dazed, with circling stars.
#include "tools/assetgen/palette.h"
#include "tools/assetgen/sprites.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// Where and how the bee is drawn: its centre, size and heading (unit vector, screen axes).
struct BeePose {
    double cx, cy;
    double scale;
    double hx, hy;
    double wing_phase; // 0..1 through the beat
    bool dazed;
};

bool in_ellipse(double u, double v, double cu, double cv, double ru, double rv) {
    double a = (u - cu) / ru, b = (v - cv) / rv;
    return a * a + b * b <= 1.0;
}

// Shading by screen position within a part: light towards the top left, dark bottom right.
Rgb lit(Rgb light, Rgb base, Rgb dark, double sx, double sy, double radius) {
    double s = (sx + sy) / radius;
    if (s < -0.55) return light;
    if (s > 0.6) return dark;
    return base;
}

// The body's colour at local (u across, v along the heading towards the head), or KEY. Parts
// are lit by each point's screen offset from the part's centre, the same for every heading.
Rgb body_colour(const BeePose& pose, double u, double v) {
    auto screen = [&](double cu, double cv, double* sx, double* sy) {
        // Screen offset of this point from the local point (cu, cv).
        double du = u - cu, dv = v - cv;
        *sx = du * -pose.hy + dv * pose.hx;
        *sy = du * pose.hx + dv * pose.hy;
    };
    double sx, sy;
    // Antennae: two short feelers with round tips.
    for (int32_t side = -1; side <= 1; side += 2) {
        double tu = side * 3.6, tv = 13.4;
        if (in_ellipse(u, v, tu, tv, 1.0, 1.0)) return BEE_EYE;
        for (double t = 0.0; t <= 1.0; t += 0.05) {
            double au = side * (1.2 + 2.2 * t), av = 10.6 + 2.6 * t;
            if (std::fabs(u - au) < 0.45 && std::fabs(v - av) < 0.45) return BEE_EYE;
        }
    }
    // Head, with two big dark eyes that glint (crosses when dazed).
    if (in_ellipse(u, v, 0.0, 8.6, 3.8, 3.5)) {
        for (int32_t side = -1; side <= 1; side += 2) {
            double eu = u - side * 2.1, ev = v - 9.2;
            if (pose.dazed) {
                if (std::fabs(std::fabs(eu) - std::fabs(ev)) < 0.55 && std::fabs(eu) < 1.4)
                    return BEE_SHINE;
                continue;
            }
            if (in_ellipse(eu, ev, 0.0, 0.0, 1.3, 1.7)) {
                screen(side * 2.1, 9.2, &sx, &sy);
                return (sx + sy < -0.6) ? BEE_SHINE : BEE_EYE;
            }
        }
        screen(0.0, 8.6, &sx, &sy);
        return lit(BEE_HEAD_LIGHT, BEE_HEAD, BEE_EYE, sx, sy, 3.6);
    }
    // Thorax: golden-brown fuzz.
    if (in_ellipse(u, v, 0.0, 4.0, 4.6, 4.0)) {
        screen(0.0, 4.0, &sx, &sy);
        return lit(BEE_FUZZ_LIGHT, BEE_FUZZ, BEE_FUZZ_DARK, sx, sy, 4.4);
    }
    // Abdomen: gold with dark bands and a dark tip.
    if (in_ellipse(u, v, 0.0, -4.2, 5.8, 7.6)) {
        if ((v > -2.9 && v < -1.3) || (v > -6.5 && v < -4.9) || v < -10.0) return BEE_BAND;
        screen(0.0, -4.2, &sx, &sy);
        return lit(BEE_GOLD_LIGHT, BEE_GOLD, BEE_GOLD_DARK, sx, sy, 6.0);
    }
    // Sting.
    if (std::fabs(u) < 0.5 && v < -11.6 && v > -13.2) return BEE_EYE;
    return KEY;
}

// Wings: two ellipses hinged at the thorax. Over the beat they sweep from lying back along
// the body to standing out sideways and shorten as they rise towards the viewer.
bool in_wing(const BeePose& pose, double u, double v) {
    double sweep, length;
    if (pose.dazed) {
        sweep = 70.0 * PI / 180.0;
        length = 6.0;
    } else {
        double beat = std::sin(2.0 * PI * pose.wing_phase);
        sweep = (38.0 + 30.0 * beat) * PI / 180.0;
        length = 6.4 - 1.2 * std::cos(2.0 * PI * pose.wing_phase);
    }
    for (int32_t side = -1; side <= 1; side += 2) {
        double root_u = side * 3.2, root_v = 5.0;
        double wu = side * std::cos(sweep), wv = -std::sin(sweep);
        double du = u - (root_u + wu * length), dv = v - (root_v + wv * length);
        double a = du * wu + dv * wv, b = -du * wv + dv * wu;
        if ((a * a) / (length * length) + (b * b) / (3.1 * 3.1) <= 1.0) return true;
    }
    return false;
}

void draw_bee(Image& image, const BeePose& pose) {
    Image bee = image_make(image.width, image.height);
    Image wings = image_make(image.width, image.height);
    // Shapes keep two pixels clear of the edges, where the outline and the rim go: the wing
    // tips of the widest beat are trimmed rather than left without a rim.
    const int32_t margin = 2;
    for (int32_t y = margin; y < image.height - margin; ++y)
        for (int32_t x = margin; x < image.width - margin; ++x) {
            double dx = (x + 0.5 - pose.cx) / pose.scale, dy = (y + 0.5 - pose.cy) / pose.scale;
            // Local axes: v along the heading, u to its right on screen.
            double v = dx * pose.hx + dy * pose.hy;
            double u = dx * -pose.hy + dy * pose.hx;
            Rgb body = body_colour(pose, u, v);
            bool wing = in_wing(pose, u, v);
            if (wing) image_set(wings, x, y, BEE_WING);
            if (!(body == KEY)) image_set(bee, x, y, body);
        }
    // The outline goes round body and wings together; the wings show the body through them.
    Image both = bee;
    image_blit_keyed(both, wings, 0, 0);
    image_outline(both, BEE_OUTLINE);
    // A light rim round the dark outline keeps the dark head, feelers and sting readable on
    // the dark path.
    image_outline(both, BEE_RIM);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            Rgb body = image_get(bee, x, y);
            bool wing = !(image_get(wings, x, y) == KEY);
            if (wing && !(body == KEY)) image_set(both, x, y, rgb_mix(body, BEE_WING, 0.6));
        }
    image_blit_keyed(image, both, 0, 0);
}

// A five-pointed star; the ones behind the head are smaller and dimmer.
void draw_star(Image& image, double x, double y, bool near) {
    const double radius = near ? 4.8 : 3.4;
    Rgb rim = near ? Rgb{255, 204, 40} : Rgb{214, 160, 44};
    Rgb heart = near ? Rgb{255, 252, 214} : Rgb{255, 230, 130};
    Image star = image_make(image.width, image.height);
    for (int32_t py = static_cast<int32_t>(y - radius) - 1; py <= y + radius + 1; ++py)
        for (int32_t px = static_cast<int32_t>(x - radius) - 1; px <= x + radius + 1; ++px) {
            double ox = px + 0.5 - x, oy = py + 0.5 - y;
            double r = std::sqrt(ox * ox + oy * oy);
            double theta = std::atan2(oy, ox) + PI / 2.0;
            double edge = radius * (0.5 + 0.5 * std::pow(std::fabs(std::cos(2.5 * theta)), 3.0));
            if (r > edge) continue;
            image_set(star, px, py, r < radius * 0.34 ? heart : rim);
        }
    image_outline(star, {70, 36, 20});
    image_outline(star, BEE_RIM);
    image_blit_keyed(image, star, 0, 0);
}

} // namespace

Image bee_sprite(int32_t heading, int32_t frame) {
    static const double headings[4][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
    BeePose pose;
    pose.hx = headings[heading][0];
    pose.hy = headings[heading][1];
    // The body runs from the sting (v -13) to the feelers (v 14): centre it in the tile.
    pose.cx = 16.0 - 0.5 * pose.hx;
    pose.cy = 16.0 - 0.5 * pose.hy;
    pose.scale = 1.0;
    pose.wing_phase = static_cast<double>(frame) / BEE_FRAMES;
    pose.dazed = false;
    Image image = image_make(32, 32);
    draw_bee(image, pose);
    return image;
}

// The caught bee faces up, a little larger and rocking, three stars circling its head.
Image dizzy_sprite(int32_t frame) {
    Image image = image_make(64, 64);
    const double orbit = 2.0 * PI * frame / 9.0; // the three stars turn by a third of their gap
    const double centre_x = 32.0, centre_y = 14.0, radius_x = 22.0, radius_y = 7.0;
    auto star_at = [&](int32_t k, double* x, double* y) {
        double a = orbit + 2.0 * PI * k / 3.0;
        *x = centre_x + radius_x * std::cos(a);
        *y = centre_y + radius_y * std::sin(a);
        return std::sin(a) > 0; // in front of the head
    };
    double x, y;
    for (int32_t k = 0; k < 3; ++k)
        if (!star_at(k, &x, &y)) draw_star(image, x, y, false);
    const double tilt = (frame - 1) * 8.0 * PI / 180.0;
    BeePose pose;
    pose.hx = std::sin(tilt);
    pose.hy = -std::cos(tilt);
    pose.cx = 32.0;
    pose.cy = 36.0;
    pose.scale = 1.15;
    pose.wing_phase = 0.0;
    pose.dazed = true;
    draw_bee(image, pose);
    for (int32_t k = 0; k < 3; ++k)
        if (star_at(k, &x, &y)) draw_star(image, x, y, true);
    return image;
}
