// The boot splash as the device runs it: the real program on Qt's offscreen
// screen, seen through the framegrab plugin (framegrab.cpp).
#include "harness.h"
#include "paths.h"

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing_nvr::ProcResult;
using testing_nvr::run_process;
using testing_nvr::TempRoot;
using testing_nvr::write_file;

// The exit code with which framegrab ends the program's event loop.
constexpr int FRAMEGRAB_EXIT_CODE = 3;
// The size of the screen that Qt's offscreen platform gives.
const QSize SCREEN(800, 600);

// An opaque image whose pixels all differ, so that a tiling shifted or cut
// anywhere shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)));
    return image;
}

std::string encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes.toStdString();
}

QImage decode(const std::string &bytes)
{
    return QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<int>(bytes.size()));
}

// A JPEG of the pattern whose frame header claims another size.
std::string jpeg_claiming(int width, int height)
{
    std::string jpeg = encode(pattern(16, 16), "JPEG");
    size_t sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width);
    return jpeg;
}

// "" when the frame is the screen covered with `image` tiled from the
// top-left corner, else the first pixel that differs.
std::string tiling_difference(const QImage &frame, const QImage &image)
{
    if (frame.size() != SCREEN)
        return "frame of " + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            QRgb shown = frame.pixel(x, y), tile = image.pixel(x % image.width(), y % image.height());
            if ((shown ^ tile) & RGB_MASK)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       QString::number(shown & RGB_MASK, 16).toStdString() + ", not " +
                       QString::number(tile & RGB_MASK, 16).toStdString();
        }
    return "";
}

QImage black()
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    return pixel;
}

// The lines of the program's standard error that it wrote itself.
std::vector<std::string> own_lines(const std::string &err)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
        if (err.compare(start, 10, "logoview: ") == 0)
            lines.push_back(err.substr(start, end - start));
    return lines;
}

struct Splash {
    ProcResult proc;
    QImage frame1, frame2;
};

class Logoview : public ::testing::Test {
protected:
    // One run of the program until framegrab has seen the screen, with the
    // device's start options.
    Splash run(std::vector<std::string> env = {})
    {
        const std::string frames = root.at("/tmp/frames"), runtime = root.at("/tmp/runtime");
        fs::remove_all(frames);
        fs::create_directories(frames);
        fs::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        env.insert(env.end(), {root.env(), "QT_PLUGIN_PATH=" FRAMEGRAB_PLUGIN_PATH, "XDG_RUNTIME_DIR=" + runtime,
                               // Sanitizer build: the screen that Qt's offscreen platform leaks at
                               // exit is no fault of the program.  Full stacks let the suppression
                               // match that plugin's allocations and nothing else.
                               "LSAN_OPTIONS=suppressions=" QT_OFFSCREEN_LEAKS ":fast_unwind_on_malloc=0"});
        Splash splash;
        splash.proc = run_process({testing_nvr::bin_path("logoview"), "-qws", "-platform", "offscreen", "-plugin",
                                   "framegrab:" + frames},
                                  env, {}, 120000);
        splash.frame1.load(QString::fromStdString(frames + "/frame1.png"));
        splash.frame2.load(QString::fromStdString(frames + "/frame2.png"));
        return splash;
    }

    TempRoot root;
    const std::string logo = root.at(PATH_LOGO_IMAGE);
};

TEST_F(Logoview, TilesTheImageFromTheTopLeftCorner)
{
    const struct {
        const char *what;
        std::string file;
    } cases[] = {
        {"smaller than the screen, not a divisor of it", encode(pattern(307, 211), "PNG")},
        {"the screen's size", encode(pattern(SCREEN.width(), SCREEN.height()), "PNG")},
        {"larger than the screen", encode(pattern(1000, 700), "PNG")},
        {"1x1", encode(pattern(1, 1), "PNG")},
        {"as wide as allowed", encode(pattern(4096, 3), "PNG")},
        {"a real JPEG", encode(pattern(307, 211), "JPEG")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file(logo, c.file));
        Splash splash = run();
        EXPECT_FALSE(splash.proc.timed_out);
        EXPECT_EQ(splash.proc.status, FRAMEGRAB_EXIT_CODE) << splash.proc.err;
        EXPECT_TRUE(own_lines(splash.proc.err).empty()) << splash.proc.err;
        EXPECT_EQ(tiling_difference(splash.frame1, decode(c.file)), "");
    }
}

TEST_F(Logoview, ReplacingTheImageWhileRunningChangesNothing)
{
    const std::string shown = encode(pattern(307, 211), "JPEG"), replacement = encode(pattern(50, 40), "PNG");
    const std::string replacement_path = root.at("/tmp/replacement.png");
    ASSERT_TRUE(write_file(logo, shown));
    ASSERT_TRUE(write_file(replacement_path, replacement));

    Splash splash = run({"FRAMEGRAB_REWRITE=" + logo, "FRAMEGRAB_REWRITE_FROM=" + replacement_path});
    EXPECT_EQ(splash.proc.status, FRAMEGRAB_EXIT_CODE) << splash.proc.err;
    EXPECT_EQ(testing_nvr::read_file(logo), replacement);
    EXPECT_EQ(tiling_difference(splash.frame1, decode(shown)), "");
    EXPECT_EQ(tiling_difference(splash.frame2, decode(shown)), "");
}

TEST_F(Logoview, BadImageGivesOneErrorLineAndABlackScreen)
{
    const std::string jpeg = encode(pattern(307, 211), "JPEG"), png = encode(pattern(307, 211), "PNG");
    auto file = [this](std::string content) { return [this, content] { write_file(logo, content); }; };
    const struct {
        const char *what;
        std::function<void()> make; // puts the bad file in place
        const char *reason;
    } cases[] = {
        {"missing", [] {}, "No such file or directory"},
        {"empty", file(""), "empty file"},
        {"truncated JPEG", file(jpeg.substr(0, jpeg.size() / 2)), "premature end of data segment"},
        {"truncated PNG", file(png.substr(0, png.size() / 2)), "Unable to read image data"},
        {"not an image", file("this is not an image\n"), "Unsupported image format"},
        {"a directory", [this] { fs::create_directory(logo); }, "Is a directory"},
        {"cannot be read", [this] { fs::create_symlink("/proc/self/mem", logo); }, "Input/output error"},
        {"a FIFO, which must not block", [this] { mkfifo(logo.c_str(), 0644); }, "not a regular file"},
        {"header claims 60000x60000", file(jpeg_claiming(60000, 60000)), "image of 60000x60000 pixels is larger"},
        {"one pixel too wide", file(encode(pattern(4097, 1), "PNG")), "image of 4097x1 pixels is larger"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(logo);
        c.make();
        Splash splash = run();
        EXPECT_FALSE(splash.proc.timed_out);
        EXPECT_EQ(splash.proc.status, FRAMEGRAB_EXIT_CODE) << splash.proc.err;
        std::vector<std::string> lines = own_lines(splash.proc.err);
        ASSERT_EQ(lines.size(), 1u) << splash.proc.err;
        EXPECT_EQ(lines[0].rfind("logoview: cannot show " + logo + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(tiling_difference(splash.frame1, black()), "");
    }
}

} // namespace
