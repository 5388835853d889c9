// The terminal backend of an unattended render: no window and no display, the host's own
// clock (so the times a run shows are real), keys only from the terminal or a script.
#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/event_log.h"

namespace platform {
namespace {

constexpr double kTicksPerSecond = 18.206482;

class TerminalBackend final : public Backend {
  public:
    const char* Name() const override { return "terminal"; }
    void Pump() override {}
    void Idle() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
    double Ticks() override {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
        return since.count() * kTicksPerSecond;
    }
    void Sleep(double ticks) override {
        std::this_thread::sleep_for(std::chrono::duration<double>(ticks / kTicksPerSecond));
    }
    bool HasOwnInput() const override { return false; }
    void Sound(int frequency) override {
        if (frequency != 0)
            LogEvent("sound %d Hz", frequency);
        else
            LogEvent("sound off");
    }
    bool ShowGraphics(int, int) override { return false; }
    void ShowText() override {}
    void Present(const uint32_t*, int, int) override {}

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<Backend> CreateTerminalBackend() {
    return std::make_unique<TerminalBackend>();
}

}  // namespace platform
