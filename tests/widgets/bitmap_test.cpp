// The bitmap control: what it shows without a picture, with the transparent colour in each mode and
// drawing type, the automatic back colour, its size, and its effects on the owned picture.
#include "widgets/bitmap.h"

#include <gtest/gtest.h>

using namespace ondrel::widgets;

namespace {

// The coordinates must lie inside the image, because QImage::pixel gives no meaningful value
// outside it. The pixel is turned into a TColor so that it compares directly with the cl
// constants.
TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// A 4 × 4 white picture with a red 2 × 2 square in its middle.
QImage redSquare()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

} // namespace

TEST(Bitmap, NewControlIsThirtyByThirtyAndWhite)
{
    TzBitmap bmp;
    EXPECT_EQ(bmp.size(), QSize(30, 30));
    EXPECT_TRUE(bmp.Transparent());
    EXPECT_FALSE(bmp.RealTransparent());
    EXPECT_FALSE(bmp.AutoBackColor());
    EXPECT_EQ(bmp.TransparentColor(), clWhite);
    EXPECT_EQ(bmp.DrawType(), bdDrawNormal);
    EXPECT_TRUE(bmp.BitMap().isNull());
    // Navy differs from the expected white, so the corners below prove that a control without a
    // picture is not filled with its own colour.
    bmp.SetColor(clNavy);
    const QImage image = bmp.render();
    EXPECT_EQ(at(image, 0, 0), clWhite);
    EXPECT_EQ(at(image, 29, 29), clWhite);
}

TEST(Bitmap, NormalDrawingTakesThePicturesSizeAndThirtyForAnEmptySide)
{
    TzBitmap bmp;
    // The start size is neither the picture's 4 × 4 nor the default 30 × 30, so each size checked
    // below must come from the assignment before it.
    bmp.resize(50, 50);
    bmp.SetBitMap(redSquare());
    EXPECT_EQ(bmp.size(), QSize(4, 4));
    bmp.SetBitMap(QImage());
    EXPECT_EQ(bmp.size(), QSize(30, 30));
    EXPECT_TRUE(bmp.BitMap().isNull());

    // Other drawing types keep the control's size.
    bmp.SetDrawType(bdDrawStretch);
    // This has to follow the change of drawing type: under bdDrawNormal the next SetBitMap would
    // shrink the control to 4 × 4.
    bmp.resize(12, 8);
    bmp.SetBitMap(redSquare());
    EXPECT_EQ(bmp.size(), QSize(12, 8));
}

TEST(Bitmap, TransparentPixelsShowTheControlsColourOrWhatLiesBehind)
{
    QWidget parent;
    parent.resize(40, 40);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    // The parent owns the control and deletes it. Navy behind, lime as the control's colour and
    // white in the picture let each checked pixel tell which of the three was drawn.
    auto* bmp = new TzBitmap(&parent);
    bmp->SetDrawType(bdDrawStretch);
    bmp->setGeometry(10, 10, 8, 8);
    bmp->SetBitMap(redSquare());
    bmp->SetColor(clLime);

    // Stretched twice: the red square covers 2…5, white around it shows the control's colour.
    QImage image = bmp->render();
    EXPECT_EQ(at(image, 3, 3), clRed);
    EXPECT_EQ(at(image, 0, 0), clLime);
    EXPECT_EQ(at(image, 7, 7), clLime);

    // Opaque: white stays white.
    bmp->SetTransparent(false);
    EXPECT_EQ(at(bmp->render(), 0, 0), clWhite);
    bmp->SetTransparent(true);
    bmp->SetTransparentColor(clBtnFace);
    EXPECT_EQ(at(bmp->render(), 0, 0), clWhite) << "a system transparent colour draws opaque";
    bmp->SetTransparentColor(clWhite);

    // Really transparent: the parent shows through the white pixels.
    bmp->SetRealTransparent(true);
    // The parent is grabbed because the pixels behind the control are its own. Parent coordinates
    // are the control's plus 10: (10, 10) and (17, 17) are its corners, and (13, 13) is its pixel
    // (3, 3) in the red square. (5, 5) lies outside the control and checks the background itself.
    const QImage screen = parent.grab().toImage();
    EXPECT_EQ(at(screen, 10, 10), clNavy);
    EXPECT_EQ(at(screen, 17, 17), clNavy);
    EXPECT_EQ(at(screen, 13, 13), clRed);
    EXPECT_EQ(at(screen, 5, 5), clNavy);
}

TEST(Bitmap, CentredPictureLiesOnTheTransparentColour)
{
    TzBitmap bmp;
    bmp.SetDrawType(bdDrawCenter);
    // A 3 × 3 picture in 9 × 9 starts at (9 − 3) / 2 = 3 and covers 3 to 5, so 2 and 6 are the
    // first pixels beside it. They show the control's colour.
    bmp.resize(9, 9);
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    bmp.SetBitMap(blue);
    bmp.SetColor(clYellow);
    const QImage image = bmp.render();
    EXPECT_EQ(at(image, 3, 3), clBlue);
    EXPECT_EQ(at(image, 5, 5), clBlue);
    EXPECT_EQ(at(image, 2, 4), clYellow);
    EXPECT_EQ(at(image, 6, 4), clYellow);

    // A picture larger than the control is centred too (div toward zero).
    bmp.resize(2, 2);
    // The offset is (2 − 4) / 2 = −1, so the control's pixel (0, 0) shows the picture's (1, 1),
    // the first red one.
    bmp.SetBitMap(redSquare());
    EXPECT_EQ(at(bmp.render(), 0, 0), clRed);
}

TEST(Bitmap, AutoBackColorTakesTheBottomLeftPixelUntilAColourIsWritten)
{
    TzBitmap bmp;
    QImage picture = redSquare();
    // Only this pixel is green, so the colour can come from no other place in the picture.
    picture.setPixel(0, 3, qRgb(0, 128, 0));
    bmp.SetBitMap(picture);
    bmp.SetAutoBackColor(true);
    EXPECT_EQ(bmp.TransparentColor(), RGBColor(0, 128, 0));
    bmp.SetColor(clYellow);
    EXPECT_EQ(at(bmp.render(), 0, 3), clYellow);

    // Effects refresh it first.
    picture.setPixel(0, 3, qRgb(0, 0, 255));
    bmp.SetBitMap(picture);
    EXPECT_EQ(bmp.TransparentColor(), RGBColor(0, 0, 255));

    // Writing the value already held leaves the automatic mode on; only the different colour
    // written next ends it. Red is then the transparent one, and the square shows the yellow set
    // earlier.
    bmp.SetTransparentColor(RGBColor(0, 0, 255));
    EXPECT_TRUE(bmp.AutoBackColor()) << "the same colour is no change";
    bmp.SetTransparentColor(clRed);
    EXPECT_FALSE(bmp.AutoBackColor());
    EXPECT_EQ(at(bmp.render(), 1, 1), clYellow);
}

TEST(Bitmap, EffectsChangeTheOwnedPictureAndLeaveAnEmptyOneAlone)
{
    TzBitmap bmp;
    bmp.SetBitMap(redSquare());
    // The square lies symmetrically in the picture, so mirroring moves no colour and the values
    // below come from the later effects. Darkening by 50 takes red from 255 to 127, half rounded
    // down.
    bmp.Mirror();
    bmp.Darken(true, 50);
    EXPECT_EQ(at(bmp.BitMap(), 1, 1), RGBColor(127, 0, 0));
    EXPECT_EQ(at(bmp.BitMap(), 0, 0), clWhite) << "the background kept";
    // A fixed draw makes the noise predictable: with 0, an amount of 20 takes 10 from each
    // channel, 127 to 117 and 255 to 245. Channels already at 0 stay there instead of wrapping
    // round.
    bmp.Random = [](int32_t) { return 0; };
    bmp.BWNoise(20);
    EXPECT_EQ(at(bmp.BitMap(), 1, 1), RGBColor(117, 0, 0));
    EXPECT_EQ(at(bmp.BitMap(), 0, 0), RGBColor(245, 245, 245));
    bmp.GaussianBlur(3);
    EXPECT_EQ(bmp.BitMap().size(), QSize(4, 4));

    // Rotation takes the control's size: none, no picture.
    bmp.resize(0, 0);
    bmp.Rotate(90);
    EXPECT_TRUE(bmp.BitMap().isNull());

    TzBitmap empty;
    // The plus sign turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one. Some arguments are extreme, such as a blur of
    // 100000, and must still leave a null picture null.
    for (auto effect : {+[](TzBitmap& b) { b.Rotate(45); }, +[](TzBitmap& b) { b.Lighten(false, 10); },
                        +[](TzBitmap& b) { b.Raster(Rast50); }, +[](TzBitmap& b) { b.BW(); },
                        +[](TzBitmap& b) { b.Flip(); }, +[](TzBitmap& b) { b.ReplaceColor(clWhite, clRed); },
                        +[](TzBitmap& b) { b.Sharpen(2); }, +[](TzBitmap& b) { b.Blur(100000); },
                        +[](TzBitmap& b) { b.Saturation(-9); }, +[](TzBitmap& b) { b.Contrast(9); },
                        +[](TzBitmap& b) { b.ColorNoise(9); }, +[](TzBitmap& b) { b.GreyScale(true); }}) {
        effect(empty);
        EXPECT_TRUE(empty.BitMap().isNull());
    }
    EXPECT_EQ(at(empty.render(), 5, 5), clWhite);
}
