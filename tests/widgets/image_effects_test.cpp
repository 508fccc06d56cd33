// The bitmap control's effects on small pictures: exact colour shifts with and without the kept
// background, the raster patterns, flips, mono conversion, colour replacement and rotation.
#include "widgets/image_effects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ondrel::widgets;

namespace {

using Grid = std::vector<std::vector<TColor>>;

QImage picture(const Grid& grid)
{
    // The width comes from the first row, so the grid needs at least one row, and the others must
    // not be longer than it.
    QImage image(int(grid[0].size()), int(grid.size()), QImage::Format_RGB32);
    for (size_t y = 0; y < grid.size(); ++y)
        for (size_t x = 0; x < grid[y].size(); ++x)
            image.setPixel(int(x), int(y), ToQRgb(grid[y][x]));
    return image;
}

// The reverse of picture: what picture builds comes back unchanged, so a difference after an
// effect is due to that effect alone.
Grid grid(const QImage& image)
{
    Grid g(size_t(image.height()), std::vector<TColor>(size_t(image.width())));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            g[size_t(y)][size_t(x)] = FromQRgb(image.pixel(x, y));
    return g;
}

// A 3 × 3 fixture: colours, the white background, black, grey and the primaries.
const Grid kFixture = {
    {RGBColor(10, 20, 30), RGBColor(200, 100, 40), clWhite},
    {clBlack, RGBColor(128, 128, 128), RGBColor(90, 180, 250)},
    {RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255)},
};

} // namespace

TEST(ImageEffects, ShiftsAndGreyGiveExactValues)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each one
        // carries its percentage and colours as constants.
        void (*apply)(QImage&);
        // The complete expected picture, not just the changed pixels, so an effect that touches a
        // neighbour by mistake also fails.
        Grid after;
    };
    // Shifts are a percentage of 255 added to or taken from each component, then clipped: 200,
    // 100, 40 less 128 gives 72, 0, 0. A kept background is left out only where the pixel equals
    // it exactly. Grey weighs red, green and blue by 0.30, 0.59 and 0.11: for 10, 20, 30 that is 3
    // + 11.8 + 3.3 = 18.1, so 18, and for 90, 180, 250 it is 160.7, so 161.
    const Case cases[] = {
        {"darken 50: less 128 (127.5 to even)",
         [](QImage& i) { DarkenImage(i, false, 50, clWhite); },
         {{clBlack, RGBColor(72, 0, 0), RGBColor(127, 127, 127)},
          {clBlack, clBlack, RGBColor(0, 52, 122)},
          {RGBColor(127, 0, 0), RGBColor(0, 127, 0), RGBColor(0, 0, 127)}}},
        {"darken 50 keeping the background",
         [](QImage& i) { DarkenImage(i, true, 50, clWhite); },
         {{clBlack, RGBColor(72, 0, 0), clWhite},
          {clBlack, clBlack, RGBColor(0, 52, 122)},
          {RGBColor(127, 0, 0), RGBColor(0, 127, 0), RGBColor(0, 0, 127)}}},
        {"darken 10: less 26 (25.5 to even)",
         [](QImage& i) { DarkenImage(i, false, 10, clWhite); },
         {{RGBColor(0, 0, 4), RGBColor(174, 74, 14), RGBColor(229, 229, 229)},
          {clBlack, RGBColor(102, 102, 102), RGBColor(64, 154, 224)},
          {RGBColor(229, 0, 0), RGBColor(0, 229, 0), RGBColor(0, 0, 229)}}},
        {"darken 30: less 76 (76.5 to even)",
         [](QImage& i) { DarkenImage(i, false, 30, clWhite); },
         {{clBlack, RGBColor(124, 24, 0), RGBColor(179, 179, 179)},
          {clBlack, RGBColor(52, 52, 52), RGBColor(14, 104, 174)},
          {RGBColor(179, 0, 0), RGBColor(0, 179, 0), RGBColor(0, 0, 179)}}},
        {"lighten 50",
         [](QImage& i) { LightenImage(i, false, 50, clWhite); },
         {{RGBColor(138, 148, 158), RGBColor(255, 228, 168), clWhite},
          {RGBColor(128, 128, 128), RGBColor(255, 255, 255), RGBColor(218, 255, 255)},
          {RGBColor(255, 128, 128), RGBColor(128, 255, 128), RGBColor(128, 128, 255)}}},
        {"lighten keeping black as the background",
         [](QImage& i) { LightenImage(i, true, 100, clBlack); },
         {{clWhite, clWhite, clWhite}, {clBlack, clWhite, clWhite}, {clWhite, clWhite, clWhite}}},
        {"percent below 0 is 0", [](QImage& i) { DarkenImage(i, false, -40, clWhite); }, kFixture},
        {"percent above 100 is 100",
         [](QImage& i) { DarkenImage(i, false, 1000, clWhite); },
         {{clBlack, clBlack, clBlack}, {clBlack, clBlack, clBlack}, {clBlack, clBlack, clBlack}}},
        {"grey",
         [](QImage& i) { GreyScaleImage(i, false, clWhite); },
         {{RGBColor(18, 18, 18), RGBColor(123, 123, 123), clWhite},
          {clBlack, RGBColor(128, 128, 128), RGBColor(161, 161, 161)},
          {RGBColor(76, 76, 76), RGBColor(150, 150, 150), RGBColor(28, 28, 28)}}},
        {"grey keeping the blue background",
         [](QImage& i) { GreyScaleImage(i, true, RGBColor(0, 0, 255)); },
         {{RGBColor(18, 18, 18), RGBColor(123, 123, 123), clWhite},
          {clBlack, RGBColor(128, 128, 128), RGBColor(161, 161, 161)},
          {RGBColor(76, 76, 76), RGBColor(150, 150, 150), RGBColor(0, 0, 255)}}},
        {"mono: the white background stays, all else is black",
         [](QImage& i) { BWImage(i); },
         {{clBlack, clBlack, clWhite}, {clBlack, clBlack, clBlack}, {clBlack, clBlack, clBlack}}},
        {"flip", [](QImage& i) { FlipImage(i); }, {kFixture[2], kFixture[1], kFixture[0]}},
        {"mirror",
         [](QImage& i) { MirrorImage(i); },
         {{clWhite, RGBColor(200, 100, 40), RGBColor(10, 20, 30)},
          {RGBColor(90, 180, 250), RGBColor(128, 128, 128), clBlack},
          {RGBColor(0, 0, 255), RGBColor(0, 255, 0), RGBColor(255, 0, 0)}}},
        {"replace black by yellow",
         [](QImage& i) { ReplaceColorImage(i, clBlack, clYellow); },
         {kFixture[0], {clYellow, kFixture[1][1], kFixture[1][2]}, kFixture[2]}},
    };
    for (const Case& c : cases) {
        // The effects change the image in place, so each case starts from a fresh copy of the
        // fixture and does not depend on the order of the table.
        QImage image = picture(kFixture);
        c.apply(image);
        EXPECT_EQ(grid(image), c.after) << c.name;
    }
}

TEST(ImageEffects, RasterPatternsPaintTheBackground)
{
    struct Case {
        TzRast pattern;
        // One string per image row, eight characters each, read as rows[y][x]; a string shorter
        // than the image is wide would be read past its end.
        std::vector<const char*> rows; // '#' where the background colour lands
    };
    // Rast25 marks one column in four and moves the marks by two on the next row: columns 1 and 5,
    // then 3 and 7. Rast50 is a chessboard that marks the pixels where x + y is odd, so the top
    // left corner stays free.
    const Case cases[] = {
        {Rast25, {".#...#..", "...#...#", ".#...#.."}},
        {Rast50, {".#.#.#.#", "#.#.#.#.", ".#.#.#.#"}},
        {Rast75, {".##..##.", ".#.###..", "...#...."}},
    };
    for (const Case& c : cases) {
        QImage image(8, 3, QImage::Format_RGB32);
        // Black differs from the red raster colour, so this also shows that pixels outside the
        // pattern keep what they had.
        image.fill(Qt::black);
        RasterImage(image, c.pattern, clRed);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(FromQRgb(image.pixel(x, y)), c.rows[size_t(y)][x] == '#' ? clRed : clBlack)
                    << "pattern " << int(c.pattern) << " at " << x << "," << y;
    }
}

TEST(ImageEffects, RotationByNinetyTurnsAboutTheCentres)
{
    // The centre of 5 × 5 is pixel (2, 2). Each mark has its own colour and, apart from the lower
    // right one, lies one step from the centre along an axis, so a turn the wrong way or a
    // mirrored result cannot pass.
    QImage source(5, 5, QImage::Format_RGB32);
    source.fill(Qt::black);
    source.setPixel(2, 3, qRgb(255, 0, 0)); // below the centre
    source.setPixel(3, 2, qRgb(0, 255, 0)); // right of it
    source.setPixel(2, 1, qRgb(0, 0, 255)); // above
    source.setPixel(1, 2, qRgb(255, 255, 0)); // left
    source.setPixel(3, 3, qRgb(255, 0, 255)); // lower right
    // A positive angle turns counter-clockwise as seen on screen. With y pointing down, an offset
    // (dx, dy) from the centre moves to (dy, -dx): red at (0, 1) goes to (1, 0), and the lower
    // right mark at (1, 1) to (1, -1).
    const QImage turned = RotatedImage(source, 5, 5, 90, clWhite);
    EXPECT_EQ(FromQRgb(turned.pixel(3, 2)), RGBColor(255, 0, 0)) << "below goes right";
    EXPECT_EQ(FromQRgb(turned.pixel(2, 1)), RGBColor(0, 255, 0)) << "right goes up";
    EXPECT_EQ(FromQRgb(turned.pixel(1, 2)), RGBColor(0, 0, 255)) << "above goes left";
    EXPECT_EQ(FromQRgb(turned.pixel(2, 3)), RGBColor(255, 255, 0)) << "left goes down";
    EXPECT_EQ(FromQRgb(turned.pixel(3, 1)), RGBColor(255, 0, 255)) << "lower right goes upper right";
    EXPECT_EQ(FromQRgb(turned.pixel(0, 0)), clWhite) << "beyond the turned square: the background";

    // Into a bigger target, about its own centre; from a picture bigger than the target.
    const QImage wide = RotatedImage(source, 9, 7, 90, clWhite);
    // The 9 × 7 target has its centre at (4, 3). Red, one step right of the centre after the turn,
    // is therefore at (5, 3), not at the (3, 2) of the smaller target.
    EXPECT_EQ(FromQRgb(wide.pixel(5, 3)), RGBColor(255, 0, 0));
    const QImage small = RotatedImage(source, 4, 4, 0, clWhite);
    // At 0 degrees the offset stays as it was: the 4 × 4 target is centred on (2, 2), so red
    // remains one row below, at (2, 3).
    EXPECT_EQ(FromQRgb(small.pixel(2, 3)), RGBColor(255, 0, 0));

    // A target without area gives a null image, while a null source still gives a full target
    // painted in the background colour. Callers can tell the two apart by isNull.
    EXPECT_TRUE(RotatedImage(source, 0, 5, 90, clWhite).isNull());
    EXPECT_EQ(RotatedImage(QImage(), 2, 2, 45, clRed).pixel(1, 1), ToQRgb(clRed));
}

TEST(ImageEffects, EmptyAndTinyPicturesAreLeftDefined)
{
    // A null image has no pixel memory, so each effect has to leave before asking for a row. It
    // must also stay null instead of being replaced by some default picture.
    QImage empty;
    DarkenImage(empty, true, 50, clWhite);
    LightenImage(empty, false, 50, clWhite);
    GreyScaleImage(empty, false, clWhite);
    RasterImage(empty, Rast75, clWhite);
    BWImage(empty);
    FlipImage(empty);
    MirrorImage(empty);
    ReplaceColorImage(empty, clBlack, clWhite);
    EXPECT_TRUE(empty.isNull());

    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    // The top left pixel is free in the Rast75 pattern, so a 1 × 1 picture stays black although
    // the raster ran.
    RasterImage(dot, Rast75, clRed);
    EXPECT_EQ(FromQRgb(dot.pixel(0, 0)), clBlack);
    // With one pixel, the first row is also the last and the first column also the last, so both
    // swaps have to leave it as it is.
    FlipImage(dot);
    MirrorImage(dot);
    EXPECT_EQ(FromQRgb(RotatedImage(dot, 1, 1, 33, clWhite).pixel(0, 0)), clWhite) << "no pixel within reach";
}
