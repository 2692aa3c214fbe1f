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

// Where the box of output pixel Index of Count along a side of Source
// window pixels begins, and where it ends (one pixel at least).
int BoxStart(int Index, int Source, int Count)
{
    return int(int64_t(Index) * Source / Count);
}

int BoxEnd(int Index, int Source, int Count)
{
    return std::max(BoxStart(Index, Source, Count) + 1, BoxStart(Index + 1, Source, Count));
}

// The window pixels that the boxes of the part's output pixels cover.
FScreenPart SourceOf(FScreenPart Part, int WindowWidth, int WindowHeight, int FullWidth, int FullHeight)
{
    const int Left = BoxStart(Part.Left, WindowWidth, FullWidth);
    const int Top = BoxStart(Part.Top, WindowHeight, FullHeight);
    return {Left, Top, BoxEnd(Part.Left + Part.Width - 1, WindowWidth, FullWidth) - Left,
            BoxEnd(Part.Top + Part.Height - 1, WindowHeight, FullHeight) - Top};
}

// Each output pixel of the part averages the window pixels of its box,
// rounded to the nearest value; Rgb holds the window pixels of Source.
std::vector<uint8_t> Shrink(const std::vector<uint8_t>& Rgb, FScreenPart Source, int WindowWidth, int WindowHeight,
                            int FullWidth, int FullHeight, FScreenPart Part)
{
    std::vector<uint8_t> Out(size_t(Part.Width) * size_t(Part.Height) * 3);
    for (int Y = 0; Y < Part.Height; ++Y)
    {
        const int Top = BoxStart(Part.Top + Y, WindowHeight, FullHeight) - Source.Top;
        const int Bottom = BoxEnd(Part.Top + Y, WindowHeight, FullHeight) - Source.Top;
        for (int X = 0; X < Part.Width; ++X)
        {
            const int Left = BoxStart(Part.Left + X, WindowWidth, FullWidth) - Source.Left;
            const int Right = BoxEnd(Part.Left + X, WindowWidth, FullWidth) - Source.Left;
            std::array<uint32_t, 3> Sum{};
            for (int SourceY = Top; SourceY < Bottom; ++SourceY)
            {
                for (int SourceX = Left; SourceX < Right; ++SourceX)
                {
                    const uint8_t* Pixel = &Rgb[(size_t(SourceY) * size_t(Source.Width) + size_t(SourceX)) * 3];
                    Sum[0] += Pixel[0];
                    Sum[1] += Pixel[1];
                    Sum[2] += Pixel[2];
                }
            }
            const uint32_t Count = uint32_t((Bottom - Top) * (Right - Left));
            uint8_t* Target = &Out[(size_t(Y) * size_t(Part.Width) + size_t(X)) * 3];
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

std::vector<uint8_t> CaptureWindowPart(const std::string& DisplayName, const std::string& WindowId, int FullWidth,
                                       int FullHeight, FScreenPart Part)
{
    const Window Id = WindowOf(WindowId);
    const bool bInside = Part.Left >= 0 && Part.Top >= 0 && Part.Width > 0 && Part.Height > 0 &&
                         Part.Left + Part.Width <= FullWidth && Part.Top + Part.Height <= FullHeight;
    if (Id == 0 || !bInside)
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
    const FScreenPart Source = SourceOf(Part, Attributes.width, Attributes.height, FullWidth, FullHeight);
    const std::unique_ptr<XImage, FImageDestroyer> Image(XGetImage(Server.get(), Id, Source.Left, Source.Top,
                                                                   unsigned(Source.Width), unsigned(Source.Height),
                                                                   AllPlanes, ZPixmap));
    if (!Image || Image->width != Source.Width || Image->height != Source.Height)
    {
        return {};
    }
    return Shrink(ReadRgb(*Image), Source, Attributes.width, Attributes.height, FullWidth, FullHeight, Part);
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
