// A private X display for the tests of the real backend (Xvfb, 1280x1024, 24 bits) and
// screenshots of it taken the way a user would, with xwd.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

struct RGB {
    uint8_t r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const RGB& o) const { return !(*this == o); }
};

struct SHOT {
    int nW = 0;
    int nH = 0;
    std::vector<RGB> pixels;
    RGB At(int x, int y) const { return pixels[static_cast<size_t>(y) * nW + x]; }
};

// Starts Xvfb on a free display and sets DISPLAY; false with a message when it cannot.
bool StartXvfb(std::string& sError);
void StopXvfb();
// One more Xvfb of the same kind, for a program the test takes the display away from. DISPLAY
// stays as it is.
class OTHERXVFB {
  public:
    OTHERXVFB();
    ~OTHERXVFB();
    OTHERXVFB(const OTHERXVFB&) = delete;
    OTHERXVFB& operator=(const OTHERXVFB&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& Display() const { return sDisplay; }
    // The server dies at once, as a crashed one does.
    void Kill();

  private:
    pid_t pid = -1;
    std::string sDisplay;
};
// The whole screen as xwd sees it; an empty shot when xwd or convert fail.
SHOT Screenshot();
