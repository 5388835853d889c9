// The headless backend: no window, a virtual clock, input only from a script.
//
// The clock moves a fixed step on every device read, so a run that polls and waits gives the
// same screens, timings and files every time.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/event_log.h"

namespace platform {
namespace {

constexpr double kTicksPerRead = 1.0 / 256.0;

class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(bool windowsAvailable, std::string noScreenCause)
        : windowsAvailable_(windowsAvailable), noScreenCause_(std::move(noScreenCause)) {}
    const char* Name() const override { return "headless"; }
    void Pump() override { ticks_ += kTicksPerRead; }
    void Idle() override { ticks_ += kTicksPerRead; }
    double Ticks() override { return ticks_; }
    void Sleep(double ticks) override { ticks_ += ticks; }
    bool HasOwnInput() const override { return false; }
    void Sound(int frequency) override {
        if (frequency != 0)
            LogEvent("sound %d Hz at tick %.0f", frequency, ticks_);
        else
            LogEvent("sound off at tick %.0f", ticks_);
    }
    bool ShowGraphics(int width, int height) override {
        if (windowsAvailable_) LogEvent("graphics %dx%d", width, height);
        return windowsAvailable_;
    }
    void ShowText() override {}
    void Present(const uint32_t*, int, int) override {}
    void SetTitle(const char* title) override { LogEvent("title %s", title); }
    std::string NoScreenCause() const override { return noScreenCause_; }

  private:
    bool windowsAvailable_ = true;
    std::string noScreenCause_;
    double ticks_ = 0.0;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(bool windowsAvailable, std::string noScreenCause) {
    return std::make_unique<HeadlessBackend>(windowsAvailable, std::move(noScreenCause));
}

}  // namespace platform
