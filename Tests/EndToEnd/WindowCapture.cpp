#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <system_error>

namespace EndToEnd
{
namespace
{
// A window that closes between two calls is an answer, not a reason to end
// the test program, which is what Xlib's own handler does.
int IgnoreError(Display* /*Server*/, XErrorEvent* /*Error*/)
{
    return 0;
}

struct FDisplayCloser
{
    void operator()(Display* Server) const { XCloseDisplay(Server); }
};

struct FImageDestroyer
{
    void operator()(XImage* Image) const { XDestroyImage(Image); }
};

// One channel of the image's pixel values: where its mask starts and its
// largest value, found once an image rather than once a pixel.
struct FChannelMask
{
    unsigned long Mask = 0;
    int Shift = 0;
    unsigned long Top = 1;

    explicit FChannelMask(unsigned long InMask) : Mask(InMask)
    {
        if (Mask == 0)
        {
            return;
        }
        while (((Mask >> Shift) & 1) == 0)
        {
            ++Shift;
        }
        Top = Mask >> Shift;
    }

    // The channel of a pixel value, scaled to 0..255.
    uint8_t Of(unsigned long Pixel) const { return uint8_t(((Pixel & Mask) >> Shift) * 255 / Top); }
};

std::vector<uint8_t> ReadRgb(XImage& Image)
{
    const FChannelMask Red(Image.red_mask);
    const FChannelMask Green(Image.green_mask);
    const FChannelMask Blue(Image.blue_mask);
    std::vector<uint8_t> Rgb(size_t(Image.width) * size_t(Image.height) * 3);
    for (int Y = 0; Y < Image.height; ++Y)
    {
        for (int X = 0; X < Image.width; ++X)
        {
            const unsigned long Pixel = XGetPixel(&Image, X, Y);
            uint8_t* Out = &Rgb[(size_t(Y) * size_t(Image.width) + size_t(X)) * 3];
            Out[0] = Red.Of(Pixel);
            Out[1] = Green.Of(Pixel);
            Out[2] = Blue.Of(Pixel);
        }
    }
    return Rgb;
}

// Each output pixel averages the source pixels of its box, rounded to the
// nearest value.
std::vector<uint8_t> Shrink(const std::vector<uint8_t>& Rgb, int SourceWidth, int SourceHeight, int Width, int Height)
{
    std::vector<uint8_t> Out(size_t(Width) * size_t(Height) * 3);
    for (int Y = 0; Y < Height; ++Y)
    {
        const int Top = Y * SourceHeight / Height;
        const int Bottom = std::max(Top + 1, (Y + 1) * SourceHeight / Height);
        for (int X = 0; X < Width; ++X)
        {
            const int Left = X * SourceWidth / Width;
            const int Right = std::max(Left + 1, (X + 1) * SourceWidth / Width);
            std::array<uint32_t, 3> Sum{};
            for (int SourceY = Top; SourceY < Bottom; ++SourceY)
            {
                for (int SourceX = Left; SourceX < Right; ++SourceX)
                {
                    const uint8_t* Pixel = &Rgb[(size_t(SourceY) * size_t(SourceWidth) + size_t(SourceX)) * 3];
                    Sum[0] += Pixel[0];
                    Sum[1] += Pixel[1];
                    Sum[2] += Pixel[2];
                }
            }
            const uint32_t Count = uint32_t((Bottom - Top) * (Right - Left));
            uint8_t* Target = &Out[(size_t(Y) * size_t(Width) + size_t(X)) * 3];
            for (size_t C = 0; C < 3; ++C)
            {
                Target[C] = uint8_t((Sum[C] + Count / 2) / Count);
            }
        }
    }
    return Out;
}

// The window's X id, or 0 when the text is none.
Window WindowOf(const std::string& WindowId)
{
    Window Id = 0;
    const auto [End, Error] = std::from_chars(WindowId.data(), WindowId.data() + WindowId.size(), Id);
    return Error == std::errc() && End == WindowId.data() + WindowId.size() ? Id : 0;
}

std::unique_ptr<Display, FDisplayCloser> OpenServer(const std::string& DisplayName)
{
    XSetErrorHandler(IgnoreError);
    return std::unique_ptr<Display, FDisplayCloser>(XOpenDisplay(DisplayName.empty() ? nullptr : DisplayName.c_str()));
}
} // namespace

std::vector<uint8_t> CaptureWindow(const std::string& DisplayName, const std::string& WindowId, int Width, int Height)
{
    const Window Id = WindowOf(WindowId);
    if (Id == 0 || Width <= 0 || Height <= 0)
    {
        return {};
    }
    const std::unique_ptr<Display, FDisplayCloser> Server = OpenServer(DisplayName);
    if (!Server)
    {
        return {};
    }
    XWindowAttributes Attributes{};
    if (!XGetWindowAttributes(Server.get(), Id, &Attributes) || Attributes.map_state != IsViewable ||
        Attributes.width <= 0 || Attributes.height <= 0)
    {
        return {};
    }
    const std::unique_ptr<XImage, FImageDestroyer> Image(
        XGetImage(Server.get(), Id, 0, 0, unsigned(Attributes.width), unsigned(Attributes.height), AllPlanes, ZPixmap));
    if (!Image)
    {
        return {};
    }
    return Shrink(ReadRgb(*Image), Image->width, Image->height, Width, Height);
}

bool HasInputFocus(const std::string& DisplayName, const std::string& WindowId)
{
    const Window Id = WindowOf(WindowId);
    const std::unique_ptr<Display, FDisplayCloser> Server = OpenServer(DisplayName);
    Window Focus = 0;
    int RevertTo = 0;
    return Id != 0 && Server && XGetInputFocus(Server.get(), &Focus, &RevertTo) && Focus == Id;
}
} // namespace EndToEnd
