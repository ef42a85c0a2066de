// Reads a screenshot of the main window with emulated units and says whether each unit's box
// and strips are drawn: every unit has a box framed in a colour of its own (its headers' frame,
// drawn over the whole width of its strips), and inside each box stand the meter bars of its
// strips. Not a blank or a half-drawn window.
//
//   velmar-shotcheck PNG UNITS BARS TOTAL
// exits 0 when UNITS boxes of different colours each hold at least BARS bars, and the picture
// holds at least TOTAL bars.
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMinFrameRun = 200;  // a box's top or bottom edge, in pixels
constexpr int kMinBarRun = 100;    // a bar's green zone
constexpr int kMinBarWidth = 4;
constexpr int kMaxBarWidth = 9;

bool Saturated(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) >= 60;
}

bool Same(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

bool MeterGreen(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return g >= 45 && g >= r + 40 && g >= b + 40;
}

struct BOX {
    QRgb colour;
    int left, right, top, bottom;
};

// Boxes: the extent of every long horizontal run of one saturated colour, by colour.
std::vector<BOX> FindBoxes(const QImage& image)
{
    std::vector<BOX> v;
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            const QRgb c = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && Same(image.pixel(end, y), c))
                ++end;
            if (end - x >= kMinFrameRun && Saturated(c)) {
                auto it = std::find_if(v.begin(), v.end(), [c](const BOX& b) { return Same(b.colour, c); });
                if (it == v.end())
                    v.push_back({c, x, end - 1, y, y});
                else {
                    it->left = std::min(it->left, x);
                    it->right = std::max(it->right, end - 1);
                    it->bottom = y;
                }
            }
            x = end;
        }
    }
    // A box has a top and a bottom edge some way apart.
    v.erase(std::remove_if(v.begin(), v.end(), [](const BOX& b) { return b.bottom - b.top < kMinBarRun; }),
            v.end());
    return v;
}

// The middle column of each meter bar: runs of columns holding a long green run.
std::vector<std::pair<int, int>> FindBars(const QImage& image)
{
    std::vector<int> vRunTop(image.width(), -1);
    for (int x = 0; x < image.width(); ++x) {
        int nRun = 0;
        for (int y = 0; y < image.height() && vRunTop[x] < 0; ++y) {
            nRun = MeterGreen(image.pixel(x, y)) ? nRun + 1 : 0;
            if (nRun >= kMinBarRun)
                vRunTop[x] = y - nRun + 1;
        }
    }
    std::vector<std::pair<int, int>> v;  // (x, y) of each bar's middle and its run's top
    int x = 0;
    while (x < image.width()) {
        if (vRunTop[x] < 0) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < image.width() && vRunTop[end] >= 0)
            ++end;
        if (end - x >= kMinBarWidth && end - x <= kMaxBarWidth)
            v.push_back({(x + end) / 2, vRunTop[(x + end) / 2]});
        x = end;
    }
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PNG UNITS BARS TOTAL\n", argv[0]);
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 2;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    const int nUnits = std::atoi(argv[2]);
    const int nBars = std::atoi(argv[3]);
    const int nTotal = std::atoi(argv[4]);

    const std::vector<BOX> vBoxes = FindBoxes(image);
    const auto vBars = FindBars(image);
    int nFull = 0;
    for (const BOX& b : vBoxes) {
        const auto n = std::count_if(vBars.begin(), vBars.end(), [&b](const std::pair<int, int>& p) {
            return p.first > b.left && p.first < b.right && p.second > b.top && p.second < b.bottom;
        });
        std::printf("box #%06x at %d,%d .. %d,%d holds %d bars\n", b.colour & 0xFFFFFF, b.left, b.top,
                    b.right, b.bottom, static_cast<int>(n));
        if (n >= nBars)
            ++nFull;
    }
    std::printf("%d of %d units drawn with at least %d bars; %d bars in all, %d wanted\n", nFull, nUnits,
                nBars, static_cast<int>(vBars.size()), nTotal);
    return nFull >= nUnits && static_cast<int>(vBars.size()) >= nTotal ? 0 : 1;
}
